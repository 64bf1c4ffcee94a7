import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The row of filter chips at the top of the map: public transport and cycling (cycling first in
// the "zelvi" build), then parking once the launch configuration offers it. Its implicit width is
// what all its chips need; given less, it scrolls sideways. Reports its size to the map store.
Item {
    id: root

    required property MapStore store
    // The width the chips are sized for.
    property real barWidth: width
    readonly property var filters: MapChrome.filterList(Theme.flavour, MapChrome.parkingEnabled)
    readonly property real marginTop: 20

    // The room the bar leaves on its leading side (for the settings button). The fade reckons with
    // it: measured across the padded bar, the chips are invisible left of 1/7 of its width, fade in
    // up to 3/14 and are whole from there on.
    property real leadingPadding: 0
    readonly property real paddedWidth: leadingPadding + width
    readonly property real fadeStart: paddedWidth / 7 - leadingPadding
    readonly property real fadeEnd: paddedWidth * 3 / 14 - leadingPadding
    // Where shaders are drawn the chips are shown through the mask below; the software renderer
    // draws no shader, and there the ramp is drawn in narrow strips of the chips, each a step more
    // opaque (`softwareFade`).
    readonly property bool fades: GraphicsInfo.api !== GraphicsInfo.Software
                                  && GraphicsInfo.api !== GraphicsInfo.Unknown
    // Strips of the software ramp: two pixels or less each on the narrowest bar.
    readonly property int fadeSteps: 16

    implicitWidth: row.width
    implicitHeight: row.height
    // What the fade effect shows the chips through.
    readonly property Item fadeMaskItem: fadeMask
    // The effect by name, so its module loads only where it is used; the bar owns it (the layer
    // keeps no reference the script engine would see).
    readonly property Component fadeEffect: fades
        ? Qt.createComponent("FilterFadeEffect.qml", Component.PreferSynchronous, root) : null

    // The mask: clear, then a ramp from clear to opaque, then opaque to the trailing edge.
    Item {
        id: fadeMask
        objectName: "filterFadeMask"
        anchors.fill: parent
        visible: false

        Rectangle {
            objectName: "fadeRamp"
            x: root.fadeStart
            width: Math.max(0, root.fadeEnd - root.fadeStart)
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "black" }
            }
        }
        Rectangle {
            objectName: "fadeOpaque"
            x: root.fadeEnd
            width: Math.max(0, parent.width - x)
            height: parent.height
            color: "black"
        }
    }

    // All of the bar, or where the renderer draws no mask, the part right of the fade's ramp.
    Item {
        id: shownPart
        x: root.fades ? 0 : Math.max(0, Math.round(root.fadeEnd))
        width: root.width - x
        height: root.height
        clip: !root.fades

        Flickable {
            id: flick
            x: -shownPart.x
            width: root.width
            height: root.height
            contentWidth: row.width
            contentHeight: row.height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            layer.enabled: root.fades
            layer.effect: root.fadeEffect

            Row {
                id: row
                objectName: "filterRow"
                spacing: 10
                leftPadding: 10
                rightPadding: 10
                topPadding: root.marginTop
                bottomPadding: 10

                onWidthChanged: root.reportSize()
                onHeightChanged: root.reportSize()

                Repeater {
                    id: chips
                    model: root.filters
                    FilterItemView {
                        required property int modelData
                        objectName: "chip_" + modelData
                        filterItem: modelData
                        store: root.store
                        totalFilters: root.filters.length
                        barWidth: root.barWidth
                    }
                }
            }
        }
    }

    // The same fade where the renderer draws no mask: right of the ramp the bar shows its chips
    // (`shownPart` clips them there), and across the ramp narrow strips draw the chips' faces, each
    // strip a step more opaque. The strips only draw; the chips under them keep the clicks and the
    // focus. Made once the first frame is up.
    Loader {
        objectName: "softwareFade"
        active: !root.fades
        asynchronous: true
        anchors.fill: parent
        sourceComponent: Item {
            Repeater {
                model: root.fadeSteps
                Item {
                    id: strip
                    required property int index
                    // Whole pixels, so neighbouring strips neither overlap nor leave a seam.
                    readonly property real step: (root.fadeEnd - root.fadeStart) / root.fadeSteps
                    x: Math.max(0, Math.round(root.fadeStart + index * step))
                    width: Math.max(0, Math.round(root.fadeStart + (index + 1) * step) - x)
                    height: parent.height
                    visible: width > 0
                    clip: true
                    opacity: (index + 0.5) / root.fadeSteps

                    Repeater {
                        model: root.filters
                        FilterChipFace {
                            required property int index
                            required property int modelData
                            readonly property Item chip: chips.count > index ? chips.itemAt(index) : null
                            visible: chip !== null
                            x: chip ? chip.x - flick.contentX - strip.x : 0
                            y: chip ? chip.y - flick.contentY : 0
                            width: chip ? chip.width : 0
                            height: chip ? chip.height : 0
                            filterItem: modelData
                            store: root.store
                        }
                    }
                }
            }
        }
    }

    // The keyboard's ring round the chip that has the keys, over the fade: the fade dims the
    // chips at the bar's leading side, never the ring that shows where the keyboard is.
    FocusRing {
        id: chipRing
        objectName: "chipFocusRing"
        readonly property Item chip: {
            for (let i = 0; i < chips.count; ++i) {
                const item = chips.itemAt(i);
                if (item && item.keyboardFocused)
                    return item;
            }
            return null;
        }
        visible: chip !== null
        x: chip ? chip.x - flick.contentX - 3 : 0
        y: chip ? chip.y - flick.contentY - 3 : 0
        width: chip ? chip.width + 6 : 0
        height: chip ? chip.height + 6 : 0
        radius: chip ? chip.radius : 0
    }

    // Clicks on the chips' faded part, left of `shownPart`, which clips them from its children;
    // the other buttons and the wheel stop there too, as on the chips themselves.
    MouseArea {
        id: fadedPart
        x: Math.max(0, root.fadeStart)
        width: Math.max(0, shownPart.x - x)
        height: root.height
        enabled: !root.fades
        acceptedButtons: Qt.AllButtons
        onPressed: mouse => mouse.accepted = root.chipAt(mouse.x + fadedPart.x, mouse.y) !== null
        onClicked: mouse => {
            const chip = root.chipAt(mouse.x + fadedPart.x, mouse.y);
            if (chip && mouse.button === Qt.LeftButton)
                chip.clicked();
        }
        onWheel: wheel => wheel.accepted = root.chipAt(wheel.x + fadedPart.x, wheel.y) !== null
    }

    // The wheel scrolls the row, vertical turns included; clicks go through to the chips.
    // Only over a chip where it shows: around the chips the wheel is the map's.
    SidewaysWheel {
        flickable: flick
        containmentMask: QtObject {
            function contains(point: point): bool {
                return point.x >= root.fadeStart && root.chipAt(point.x, point.y) !== null;
            }
        }
    }

    // The chosen chip is brought into view whenever the filter changes, whoever changed it, and
    // when the bar's width changes: whole and clear of the fade where the row can scroll that far.
    Connections {
        target: root.store
        function onFilterActiveChanged() { Qt.callLater(root.showChosenChip); }
    }
    onWidthChanged: Qt.callLater(root.showChosenChip)
    Component.onCompleted: Qt.callLater(root.showChosenChip)

    FocusInView { id: reveal; follows: false }

    // Whole, clear of the fade and a chip gap from either end of the bar.
    function showChosenChip() {
        const at = root.filters.indexOf(root.store.filterActive);
        const chip = at >= 0 && chips.count > at ? chips.itemAt(at) : null;
        if (chip)
            reveal.bringIntoView(chip, { left: Math.max(0, root.fadeEnd) + row.spacing,
                                         right: row.spacing });
    }

    function chipAt(x, y) {
        for (let i = 0; i < chips.count; ++i) {
            const chip = chips.itemAt(i);
            const p = root.mapToItem(chip, x, y);
            if (chip && chip.contains(p))
                return chip;
        }
        return null;
    }

    function reportSize() {
        if (row.width > 0 && row.height > 0)
            root.store.overlayControlsViewSize = Qt.size(row.width, row.height);
    }
}
