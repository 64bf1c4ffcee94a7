import QtQuick
import Orvel.Kit
import Orvel.AppMap
import Orvel.Parking

// A horizontal slider that moves in fixed steps between two bounds: a track, a fill up to the
// value and a thumb that follows the pointer, with an optional label before and after it. Drag the
// thumb or click the track, or focus it with Tab (or a click) and use the Left/Right (or Up/Down)
// keys or the wheel to step. The arithmetic lives in CustomSliderState.
FocusScope {
    id: root

    property real value: 0
    property real from: 0
    property real to: 1
    property real stepSize: 0.1
    // The box the thumb is laid out in and travels by.
    property size thumbSize: Qt.size(24, 24)
    property color trackColor: Qt.rgba(0.9, 0.9, 0.9, 1)
    property color fillColor: Theme.colors.blue
    property real trackHeight: 5
    property string thumbSource: ""
    // The thumb's shadow, round the thumb's drawn circle, fading out `thumbShadowRadius` beyond it.
    property color thumbShadowColor: Qt.rgba(0, 0, 0, 0.33)
    property real thumbShadowRadius: 30
    property string accessibleName: ""
    // Shown before and after the slider area; none when empty.
    property string minimumValueLabel: ""
    property string maximumValueLabel: ""
    property real labelSpacing: Defaults.spacing

    // The traveller moved the value.
    signal moved(real value)
    // True when a drag starts, false when it ends.
    signal editingChanged(bool editing)

    implicitHeight: Math.max(trackHeight, thumbSize.height)
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: root.accessibleName

    onValueChanged: state.value = root.value

    CustomSliderState {
        id: state
        lower: root.from
        upper: root.to
        step: root.stepSize
        thumbWidth: root.thumbSize.width
        Component.onCompleted: value = root.value
        onMoved: v => root.moved(v)
        onEditingChanged: editing => root.editingChanged(editing)
    }

    Keys.onRightPressed: state.stepBy(1)
    Keys.onUpPressed: state.stepBy(1)
    Keys.onLeftPressed: state.stepBy(-1)
    Keys.onDownPressed: state.stepBy(-1)


    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => state.stepBy(event.angleDelta.y > 0 ? 1 : -1)
    }

    Text {
        id: minLabel
        objectName: "sliderMinimumLabel"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.minimumValueLabel !== ""
        width: visible ? implicitWidth : 0
        text: root.minimumValueLabel
        font: Theme.font(14, Font.Normal)
        color: Theme.colors.appTextColor
    }
    Text {
        id: maxLabel
        objectName: "sliderMaximumLabel"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: root.maximumValueLabel !== ""
        width: visible ? implicitWidth : 0
        text: root.maximumValueLabel
        font: Theme.font(14, Font.Normal)
        color: Theme.colors.appTextColor
    }

    // The slider area between the labels: track, fill and thumb.
    Item {
        id: area
        objectName: "sliderArea"
        x: minLabel.visible ? minLabel.width + root.labelSpacing : 0
        width: root.width - x - (maxLabel.visible ? maxLabel.width + root.labelSpacing : 0)
        height: root.height

        // A click on the track takes the keyboard and moves the thumb's centre to the click.
        TapHandler {
            onTapped: (eventPoint, button) => {
                root.forceActiveFocus();
                const thumbCentre = thumb.x + thumb.width / 2;
                state.dragChanged(0);
                state.dragChanged(eventPoint.position.x - thumbCentre);
                state.dragEnded();
            }
        }

        Rectangle {
            id: track
            objectName: "sliderTrack"
            anchors.verticalCenter: parent.verticalCenter
            width: area.width
            height: root.trackHeight
            radius: height / 2
            color: root.trackColor
            onWidthChanged: state.measureTrack(width)
            Component.onCompleted: state.measureTrack(width)
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: state.fillWidth
            height: root.trackHeight
            radius: height / 2
            color: root.fillColor
        }
        Item {
            id: thumb
            objectName: "sliderThumb"
            x: state.xOffset
            anchors.verticalCenter: parent.verticalCenter
            width: root.thumbSize.width
            height: root.thumbSize.height

            // The image's circle fills its 32-point frame less a point on every side.
            CardShadow {
                objectName: "sliderThumbShadow"
                anchors.centerIn: parent
                width: thumbImage.visible ? thumbImage.width - 2 : parent.width
                height: width
                radius: width / 2
                layers: 10
                shadowRadius: root.thumbShadowRadius
                offsetY: 0
                color: root.thumbShadowColor
            }
            Image {
                id: thumbImage
                anchors.centerIn: parent
                width: 32
                height: 32
                source: root.thumbSource
                sourceSize: Qt.size(64, 64)
                visible: root.thumbSource !== ""
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "white"
                border.color: Qt.rgba(0, 0, 0, 0.2)
                visible: root.thumbSource === ""
            }
            DragHandler {
                id: drag
                target: null
                dragThreshold: 0
                xAxis.enabled: true
                yAxis.enabled: false
                onActiveChanged: {
                    if (active) {
                        root.forceActiveFocus();
                        state.dragChanged(0);
                    } else {
                        state.dragEnded();
                    }
                }
                onTranslationChanged: if (active) state.dragChanged(translation.x)
            }
        }
    }
    FocusRing {
        x: area.x + thumb.x
        y: area.y + thumb.y
        width: thumb.width
        height: thumb.height
        radius: thumb.width / 2
        visible: root.activeFocus && Theme.keyboardFocusVisible
    }
}
