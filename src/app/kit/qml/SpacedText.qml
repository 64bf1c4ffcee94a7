import QtQuick

// A text that wraps with `lineSpacing` points between its lines: n lines stand n line heights plus
// n - 1 spacings high, and one line as high as a plain text of its font.
Text {
    id: root

    property real lineSpacing: 5

    // Each fixed-height line carries its spacing below its glyphs; the negative bottom padding
    // takes the last line's back, so the spacing lies only between lines. Room below the text
    // therefore goes outside it, not into its bottom padding. A lineLaidOut handler would make Qt
    // put the room above each line instead, so none is given here.
    lineHeightMode: Text.FixedHeight
    lineHeight: metrics.height + root.lineSpacing
    bottomPadding: -root.lineSpacing

    FontMetrics {
        id: metrics
        font: root.font
    }
}
