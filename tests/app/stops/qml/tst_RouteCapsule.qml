import QtQuick
import QtTest
import Orvel.Kit
import Orvel.Stops

// The route badge as drawn: colours, outline, night icon, favourite mark, padding and the name
// that shrinks before it is cut short.
TestCase {
    id: test
    name: "RouteCapsule"
    width: 400
    height: 200
    visible: true
    when: windowShown

    Component {
        id: capsuleComponent
        RouteCapsule {
            name: "42"
            color: "#1C2F5E"
            font: Theme.font(13, Font.DemiBold)
            padding: Qt.size(8, 4)
        }
    }

    function findNamed(item, objectName) {
        if (item.objectName === objectName)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], objectName);
            if (found)
                return found;
        }
        return null;
    }

    function make(props) {
        const c = createTemporaryObject(capsuleComponent, test, props);
        verify(c);
        return c;
    }

    function test_colours_data() {
        return [
            { tag: "filled black: white text", fill: "#000000", filled: true, text: "#ffffff" },
            { tag: "filled white: dark text", fill: "#ffffff", filled: true, text: "#000000" },
            { tag: "filled mid grey: white text", fill: "#808080", filled: true, text: "#ffffff" },
            { tag: "outlined: grey text", fill: "#000000", filled: false, text: "#aeaeb2" },
        ];
    }

    function test_colours(data) {
        const c = make({ color: data.fill, isFilled: data.filled });
        const label = findNamed(c, "capsuleName");
        compare(label.color.toString(), data.text);
        const fill = findNamed(c, "capsuleFill");
        if (data.filled)
            compare(fill.color.toString(), data.fill);
        else
            compare(fill.color.a, 0);
    }

    function test_outline() {
        const outlined = make({ isFilled: false });
        const outline = findNamed(outlined, "capsuleOutline");
        verify(outline.visible);
        fuzzyCompare(outline.border.width, 1.1, 0.001);
        fuzzyCompare(outline.y, 1.1, 0.001);
        fuzzyCompare(outline.height, outlined.height - 2.2, 0.001);

        const filled = make({ isFilled: true });
        compare(filled.outlineWidth, 0);
        verify(!findNamed(filled, "capsuleOutline").visible);
    }

    function test_night_service() {
        const day = make({ name: "N5", isNightService: false });
        const night = make({ name: "N5", isNightService: true, color: "#000000" });
        const icon = findNamed(night, "capsuleNightIcon");
        verify(icon.visible);
        verify(icon.width > 0);
        // The kit's night-service image, tinted like the name (white on a black capsule).
        compare(icon.name, "POI_Night_Service");
        compare(Qt.color(icon.tint), Qt.color("white"));
        verify(!findNamed(day, "capsuleNightIcon").visible);
        // The mark comes after the name and widens the capsule by its own width.
        const label = findNamed(night, "capsuleName");
        verify(icon.x >= label.x + label.width - 0.5);
        fuzzyCompare(night.implicitWidth, day.implicitWidth + icon.width, 0.5);
        compare(night.Accessible.name, "N5, Night Service");
        compare(day.Accessible.name, "N5");
    }

    function test_favourite_mark_and_padding_data() {
        return [
            { tag: "plain filled", filled: true, selection: false, fav: false, extra: 1, mark: false },
            { tag: "favourite filled", filled: true, selection: false, fav: true, extra: 6, mark: true,
              tint: "#ffffff" },
            { tag: "favourite outlined", filled: false, selection: false, fav: true, extra: 6, mark: true,
              tint: "#a4acbf" },
            { tag: "selection chip outlined", filled: false, selection: true, fav: false, extra: 1,
              mark: false },
            { tag: "selection chip filled", filled: true, selection: true, fav: false, extra: 6, mark: true,
              tint: "#ffffff" },
        ];
    }

    function test_favourite_mark_and_padding(data) {
        const c = make({ isFilled: data.filled, isForFavouriteSelection: data.selection,
                         showFavIndicator: data.fav });
        const plain = make({ isFilled: data.filled });
        compare(c.extraPadding, data.extra);
        // The extra padding is added on both sides.
        fuzzyCompare(c.implicitWidth - plain.implicitWidth, 2 * (data.extra - 1), 0.01);
        const mark = findNamed(c, "capsuleFavouriteMark");
        compare(mark.visible, data.mark);
        if (data.mark) {
            compare(Qt.colorEqual(mark.tint, data.tint), true);
            // At the trailing end, 4 in from the edge.
            fuzzyCompare(mark.x + mark.width, c.width - 4, 0.01);
        }
    }

    function test_long_name_shrinks_then_truncates() {
        const natural = make({ name: "Airport Express" });
        const naturalWidth = natural.implicitWidth;
        // A little narrower: the name shrinks instead of being cut.
        const squeezed = make({ name: "Airport Express", width: naturalWidth * 0.75 });
        const squeezedLabel = findNamed(squeezed, "capsuleName");
        tryVerify(() => squeezedLabel.fontInfo.pixelSize < squeezed.font.pixelSize);
        verify(squeezedLabel.fontInfo.pixelSize >= Math.floor(squeezed.font.pixelSize / 2));
        verify(!squeezedLabel.truncated);
        // Far too narrow: shrunk to half, then cut short on its one line.
        const tiny = make({ name: "Airport Express", width: 40 });
        const tinyLabel = findNamed(tiny, "capsuleName");
        tryVerify(() => tinyLabel.truncated);
        compare(tinyLabel.lineCount, 1);
    }

    function test_max_width_changes_nothing() {
        const a = make({ name: "12", maxWidth: 10 });
        const b = make({ name: "12", maxWidth: 1000 });
        compare(a.implicitWidth, b.implicitWidth);
        compare(a.implicitHeight, b.implicitHeight);
    }
}
