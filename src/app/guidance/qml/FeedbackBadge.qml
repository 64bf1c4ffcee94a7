import QtQuick
import Orvel.Kit

// A round badge of the feedback sheets: the art centred in a disc (the rating buttons: 40 points
// of art in a 57-point disc; the thank-you: 63 x 83 in 115).
Rectangle {
    id: root

    required property string art
    // The badges' mask, top to bottom: black, white and #F1F1F2. A mask keeps what it covers by
    // its colours' opacity, and every one of these is opaque, so the masked disc is the disc itself:
    // it is drawn as it is, with no mask pass.
    readonly property var gradientRatingColors: ["#000000", "#ffffff", "#f1f1f2"]
    property real artWidth: 40
    property real artHeight: 40

    width: 57
    height: width
    radius: width / 2
    antialiasing: true
    color: (Theme.dark, Theme.color("TurnByTurn.Feedback.close"))

    OrvelIcon {
        objectName: root.objectName + "Art"
        anchors.centerIn: parent
        width: root.artWidth
        height: root.artHeight
        name: root.art
        fillMode: Image.PreserveAspectCrop
    }
}
