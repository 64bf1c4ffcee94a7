import QtQuick
import Orvel.Kit

// A spinner of eight fading spokes: still but visible while `isAnimating` is false. Its style
// and colour are taken once, when it is made; later changes of either are not drawn.
Item {
    id: root

    property bool isAnimating: true
    property string style: "medium"     // "medium" (20) or "large" (37)
    property color color: Theme.colors.secondaryAppTextColor

    property string _drawnStyle: "medium"
    property color _drawnColor: "transparent"
    Component.onCompleted: {
        _drawnStyle = style;
        _drawnColor = color;
    }

    implicitWidth: _drawnStyle === "large" ? 37 : 20
    implicitHeight: implicitWidth

    Item {
        id: wheel
        anchors.fill: parent

        Repeater {
            model: 8
            Rectangle {
                required property int index
                x: (wheel.width - width) / 2
                y: 0
                width: Math.max(2, wheel.width / 9)
                height: wheel.height * 0.28
                radius: width / 2
                color: root._drawnColor
                opacity: 0.25 + 0.75 * (index / 7)
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: wheel.height / 2
                    angle: index * 45
                }
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.isAnimating && root.visible
        }
    }
}
