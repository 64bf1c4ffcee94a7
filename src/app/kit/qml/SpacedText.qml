import QtQuick

// A text that wraps with `lineSpacing` points between its lines; on one line it is as high as a
// plain text of its font.
Text {
    id: root

    property real lineSpacing: 5

    lineHeightMode: Text.FixedHeight
    lineHeight: root.lineCount > 1 ? metrics.height + root.lineSpacing : metrics.height

    FontMetrics {
        id: metrics
        font: root.font
    }
}
