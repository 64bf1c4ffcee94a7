import QtQuick
import QtQuick.Layouts
import Orvel.Kit

// An asset of the image catalogue, drawn for the current appearance. Glyph assets take `tint`;
// leave it unset for their own colour.
//
// The icon is `size` points square (or the width and height given) wherever it sits, layouts
// included. The source size is given in points: the image engine asks the catalogue for it at the
// screen's pixel ratio itself, so the art stays sharp at 2x without growing.
Image {
    id: root

    required property string name
    property var tint: undefined
    property real size: 24

    width: size
    height: size
    // In a layout the icon keeps the size it was given.
    Layout.preferredWidth: width
    Layout.preferredHeight: height
    sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
    source: name === "" ? "" : Images.url(name, Theme.dark, tint)
    fillMode: Image.PreserveAspectFit
    smooth: true
}
