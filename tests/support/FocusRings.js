.pragma library

// The kit's focus rings a window shows now: rings that are visible, not faded out and not empty.
function shownRings(root) {
    const rings = [];
    const opaque = item => {
        for (let at = item; at; at = at.parent) {
            if (at.opacity <= 0)
                return false;
        }
        return true;
    };
    const walk = item => {
        if (!item || !item.visible)
            return;
        if (String(item).startsWith("FocusRing_") && item.width > 0 && opaque(item))
            rings.push(item);
        const children = item.children || [];
        for (let i = 0; i < children.length; ++i)
            walk(children[i]);
    };
    walk(root);
    return rings;
}

// Whether the keyboard's focus shows on `focused`: text fields show it by their caret; anything
// else by exactly one ring, laid round it. Returns "" when it does, else what is wrong.
function focusShowsOn(root, focused) {
    const rings = shownRings(root);
    const name = item => item ? (item.objectName || String(item)) : "nothing";
    const isTextField = focused && focused.cursorVisible !== undefined;
    if (isTextField && rings.length === 0)
        return focused.cursorVisible ? "" : name(focused) + " shows no caret";
    if (rings.length !== 1)
        return rings.length + " rings show with the focus on " + name(focused) + ": "
                + rings.map(r => name(r.parent)).join(", ");
    const ring = rings[0].mapToItem(null, 0, 0);
    const at = focused.mapToItem(null, focused.width / 2, focused.height / 2);
    if (at.x < ring.x - 1 || at.x > ring.x + rings[0].width + 1 || at.y < ring.y - 1
            || at.y > ring.y + rings[0].height + 1)
        return "the ring lies away from " + name(focused);
    return "";
}
