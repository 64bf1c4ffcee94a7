import QtQuick

// A modal view that takes the keyboard itself, with two controls Tab reaches.
Rectangle {
    objectName: "twoControlModalView"
    property string label: ""
    color: "white"
    width: 200
    height: 100
    focus: true
    Component.onCompleted: forceActiveFocus()
    Rectangle {
        objectName: "firstControl"
        width: 80
        height: 40
        activeFocusOnTab: true
    }
    Rectangle {
        objectName: "secondControl"
        x: 100
        width: 80
        height: 40
        activeFocusOnTab: true
    }
}
