import QtQuick

// An image from the network, with one placeholder while its bytes are awaited and another when
// they cannot be had or are no image. Scaled to fill with its own aspect ratio: it may reach
// beyond its frame, so callers that need a tidy edge clip it.
Item {
    id: root

    required property url source
    required property url loadingImage
    required property url failureImage
    readonly property int loadState: // 0 loading, 1 loaded, 2 failed
         remote.status === Image.Ready ? 1 : (remote.status === Image.Error ? 2 : 0)

    Image {
        id: remote
        anchors.fill: parent
        source: root.source
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        visible: root.loadState === 1
    }
    Image {
        anchors.fill: parent
        source: root.loadState === 2 ? root.failureImage : root.loadingImage
        fillMode: Image.PreserveAspectCrop
        visible: root.loadState !== 1
    }
}
