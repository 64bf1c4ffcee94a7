import QtQuick
import Orvel
import Orvel.Kit

// The animated splash. In zelvi and pell: the flavour's launch picture with its animated logo
// (fitted in zelvi, filling the screen in pell) and, in zelvi only, the "by" mark. In any other
// flavour it is the static splash. The root container ends it after the flavour's time, wherever
// the animation has got to.
Item {
    id: root

    required property string flavour
    readonly property bool pell: flavour === "pell"
    readonly property bool zelvi: flavour === "zelvi"
    // The static splash shown here came on screen (it records its screen state again).
    signal staticSplashAppeared()

    Loader {
        anchors.fill: parent
        sourceComponent: root.zelvi || root.pell ? animated : staticSplash
    }

    Component {
        id: staticSplash
        StaticSplashScreen { onAppeared: root.staticSplashAppeared() }
    }

    Component {
        id: animated
        Item {
            Rectangle {
                anchors.fill: parent
                color: root.zelvi ? "#1D2D5A" : "#3558C8" // under the picture while it is drawn
            }
            // The picture's frame is the window's width and 16 taller than the window, centred on
            // it: 8 lie above the window and 8 below.
            Image {
                id: picture
                objectName: "splashPicture"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: parent.height + 16
                source: Images.url(root.zelvi ? "zelvi_launchscreen_bg" : "pell_launchscreen_bg", false)
                sourceSize: Qt.size(width, height)
                fillMode: Image.PreserveAspectCrop
            }
            // The "by" mark: 123 by 24, 64 above the picture's bottom edge, lifted by 16.
            Image {
                objectName: "splashByMark"
                visible: root.zelvi
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: picture.bottom
                anchors.bottomMargin: 64 + 16
                width: 123
                height: 24
                readonly property string logo: Images.member("SplashScreen.by_corvanta_logo")
                source: visible ? Images.url(logo, false) : ""
                sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio),
                                    Math.ceil(height * Screen.devicePixelRatio))
                fillMode: Image.Stretch
            }
            // The logo plays in a phone-wide column, however wide the window.
            AnimatedGIFView {
                objectName: "splashAnimation"
                anchors.centerIn: parent
                width: Math.min(parent.width, 430)
                height: parent.height
                gifName: root.zelvi ? "zelvi_animation_logo" : "splash-wayloom-transparent"
                contentMode: root.pell ? AnimatedGIFView.ScaleAspectFill : AnimatedGIFView.ScaleAspectFit
            }
        }
    }
}
