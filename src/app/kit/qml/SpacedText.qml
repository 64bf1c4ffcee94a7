import QtQuick
import Orvel.Kit

// A text that wraps with `lineSpacing` points between its lines: n lines stand n line heights plus
// n - 1 spacings high, and one line as high as a plain text of its font.
//
// A text that shrinks to fit (`fontSizeMode`) shrinks its spacing with its type: its lines keep
// the proportion of line height to spacing that the full size has. The last line's spacing is
// taken back at the full size: the fit then measures the room the text needs at its own size
// exactly, so a text that fits is never shrunk (taking back less, as the drawn size would, makes
// the fit shrink the text a step further each time it measures).
Text {
    id: root

    property real lineSpacing: 5

    readonly property bool fitsItsType: fontSizeMode !== Text.FixedSize
    readonly property real fullLineHeight: Theme.spacedLineHeight(font, 0)

    // Each line carries its spacing below its glyphs; the negative bottom padding takes the last
    // line's back, so the spacing lies only between lines. Room below the text therefore goes
    // outside it, not into its bottom padding. A lineLaidOut handler would make Qt put the room
    // above each line instead, so none is given here.
    lineHeightMode: fitsItsType ? Text.ProportionalHeight : Text.FixedHeight
    // (Qt lays a proportional line out on its whole-point height, so the proportion is taken of
    // that height.)
    lineHeight: fitsItsType ? (Math.ceil(fullLineHeight) + lineSpacing) / Math.ceil(fullLineHeight)
                            : Theme.spacedLineHeight(font, lineSpacing)
    bottomPadding: -root.lineSpacing
}
