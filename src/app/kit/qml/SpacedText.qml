import QtQuick

// A text that wraps with `lineSpacing` points between its lines: n lines stand n line heights plus
// n - 1 spacings high, and one line as high as a plain text of its font.
Text {
    id: root

    property real lineSpacing: 5
    // One line's height at the text's own size: n lines stand n * fontLineHeight + (n - 1) *
    // lineSpacing high.
    readonly property real fontLineHeight: metrics.height

    // Each line carries its spacing below its glyphs; the negative bottom padding takes the last
    // line's back, so the spacing lies only between lines. Room below the text therefore goes
    // outside it, not into its bottom padding. A lineLaidOut handler would make Qt put the room
    // above each line instead, so none is given here.
    // A text that shrinks to fit its height keeps each line's height in proportion to its type, so
    // that a smaller type takes less room (a fixed line height would never let it fit): at its own
    // size the lines stand exactly as above, and the spacing shrinks with the type.
    readonly property bool _fitsHeight: root.fontSizeMode === Text.Fit || root.fontSizeMode === Text.VerticalFit
    lineHeightMode: root._fitsHeight ? Text.ProportionalHeight : Text.FixedHeight
    // (A proportion scales the laid-out line, which Qt measures in whole points.)
    lineHeight: root._fitsHeight ? (Math.ceil(metrics.height) + root.lineSpacing) / Math.ceil(metrics.height)
                                 : metrics.height + root.lineSpacing
    bottomPadding: -root.lineSpacing

    FontMetrics {
        id: metrics
        font: root.font
    }
}
