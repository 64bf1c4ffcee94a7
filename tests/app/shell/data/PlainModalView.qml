import QtQuick

// A modal view with no keyboard handling of its own.
Rectangle {
    objectName: "plainModalView"
    property string label: ""
    color: "white"
    width: 200
    height: 100
}
