import QtQuick
import Orvel.Kit

// An asset of the image catalogue, drawn for the current appearance. Glyph assets take `tint`;
// leave it unset for their own colour.
Image {
    id: root

    required property string name
    property var tint: undefined
    property real size: 24

    width: size
    height: size
    sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
    source: name === "" ? "" : Images.url(name, Theme.dark, tint)
    fillMode: Image.PreserveAspectFit
    smooth: true
}
