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
    // The fade needs a per-pixel mask, which the software renderer does not draw: there the chips
    // show whole.
    readonly property bool fades: GraphicsInfo.api !== GraphicsInfo.Software
                                  && GraphicsInfo.api !== GraphicsInfo.Unknown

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
        anchors.fill: flick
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

    Flickable {
        id: flick
        objectName: "filterFlick"
        anchors.fill: parent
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

    // The wheel scrolls the row, vertical turns included; clicks go through to the chips.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const delta = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
                ? (wheel.pixelDelta.x !== 0 ? wheel.pixelDelta.x : wheel.pixelDelta.y)
                : (wheel.angleDelta.x !== 0 ? wheel.angleDelta.x : wheel.angleDelta.y) / 2;
            const last = Math.max(0, flick.contentWidth - flick.width);
            flick.contentX = Math.max(0, Math.min(last, flick.contentX - delta));
            wheel.accepted = true;
        }
    }

    function reportSize() {
        if (row.width > 0 && row.height > 0)
            root.store.overlayControlsViewSize = Qt.size(row.width, row.height);
    }
}
