import QtQuick
import Orvel.Kit

// An image whose bytes come from the network. The view only shows its loader's state: the
// loading image while the bytes are awaited, the image the bytes hold once they are here, and the
// failure image when they could not be had or hold no image. The bytes are decoded anew whenever
// the loader changes, away from the main loop and only to the pixels the view's size needs; the
// loading image stays until they are.
//
// The image shown keeps its own aspect ratio and fills the space the view is given, centred, so
// it reaches beyond two of the view's edges when the ratios differ: a caller that needs a tidy
// edge clips it.
Item {
    id: root

    required property RemoteImageLoader loader
    // Shown while the bytes are awaited.
    required property url loading
    // Shown when the bytes could not be had or hold no image.
    required property url failure

    readonly property int loadState: root.loader ? root.loader.state : RemoteImageLoader.LoadState.loading
    // The image drawn, and the scale that makes it cover the view.
    readonly property Item shown: decoded.decoded ? decoded : placeholder
    readonly property real fillScale: shown.implicitWidth > 0 && shown.implicitHeight > 0
                                      ? Math.max(width / shown.implicitWidth, height / shown.implicitHeight)
                                      : 0

    DecodedImage {
        id: decoded
        objectName: "decodedImage"
        anchors.centerIn: parent
        width: implicitWidth * root.fillScale
        height: implicitHeight * root.fillScale
        visible: decoded.decoded
        coverSize: Qt.size(root.width, root.height)
        bytes: root.loadState === RemoteImageLoader.LoadState.success ? root.loader.data : new ArrayBuffer(0)
    }

    Image {
        id: placeholder
        objectName: "placeholder"
        anchors.centerIn: parent
        width: implicitWidth * root.fillScale
        height: implicitHeight * root.fillScale
        visible: !decoded.decoded
        // Asked at the view's size: drawn art comes back covering it at its own ratio and stays
        // sharp; any image keeps its ratio, which is all the fill above needs.
        sourceSize: Qt.size(root.width, root.height)
        source: root.loadState === RemoteImageLoader.LoadState.loading || decoded.decoding
                ? root.loading : root.failure
    }
}
