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
//
// A text that shrinks to fit and has a `maximumLineCount` shrinks, in whole pixels from its font's
// size down to `minimumPixelSize`, to the largest size at which it takes no more than that many
// lines of its width; it is cut only when it takes more even at the smallest. (Qt's own fitting
// counts a text cut by its line limit as fitting, so it would cut a long text at its full size;
// the lines are counted here, on a hidden copy of the text.) Qt's fitting then shrinks it further
// only if that size does not fit its height.
Text {
    id: root

    property real lineSpacing: 5

    readonly property bool fitsItsType: fontSizeMode !== Text.FixedSize
    // The line height of the font at its full size, also while the text is drawn smaller.
    readonly property real fullLineHeight: Theme.spacedLineHeight(_shrunk ? _fullFont : font, 0)

    // Each line carries its spacing below its glyphs; the negative bottom padding takes the last
    // line's back, so the spacing lies only between lines. Room below the text therefore goes
    // outside it, not into its bottom padding. A lineLaidOut handler would make Qt put the room
    // above each line instead, so none is given here.
    lineHeightMode: fitsItsType ? Text.ProportionalHeight : Text.FixedHeight
    // (Qt lays a proportional line out on its whole-point height, so the proportion is taken of
    // that height. A text fitted to a line limit takes the exact line height of the size it is
    // drawn at and the spacing scaled to it from that, so its lines stand as a fixed size's do.)
    lineHeight: !fitsItsType ? Theme.spacedLineHeight(font, lineSpacing)
                : _fitsItsLines ? (_lineHeight + _spacing) / Math.ceil(_lineHeight)
                : (Math.ceil(fullLineHeight) + lineSpacing) / Math.ceil(fullLineHeight)
    bottomPadding: -root._spacing

    // Qt's default line limit is none (the largest int).
    readonly property bool _fitsItsLines: fitsItsType && maximumLineCount < 2147483647
    // The font as given, kept while the text is drawn at a smaller size.
    property font _fullFont
    property int _fittedSize: 0
    property bool _shrunk: false
    // The line height of the size drawn at, and the spacing scaled to it.
    readonly property real _lineHeight: Theme.spacedLineHeight(font, 0)
    readonly property real _spacing: _shrunk ? lineSpacing * _fittedSize / _fullFont.pixelSize : lineSpacing
    property bool _fitting: false
    // Fitting starts once the text is complete: the font given then is the full one.
    property bool _complete: false

    // The smaller size stands over the font as given until the next fit (a change of text, width,
    // padding, wrapping, line limit or fitting), which brings the font as given back first; a font
    // whose binding changes while the text is drawn smaller is taken at that next fit.
    Binding on font.pixelSize {
        value: root._fittedSize
        when: root._shrunk
    }

    // The fit holds no closure over a block's values: Qt 6.4's engine can crash collecting garbage
    // in a compiled function that writes a property (here `_shrunk`, whose change runs bindings)
    // and then enters a block whose constants a closure captures.
    function _fit() {
        if (_fitting || !_complete)
            return;
        _fitting = true;
        // Dropping the smaller size brings the font as given back.
        _shrunk = false;
        if (_fitsItsLines && font.pixelSize > 0)
            _fitToLines(font);
        _fitting = false;
    }

    // Shrinks the text from its font as given, `full`, to the largest size that keeps it within
    // its line limit.
    function _fitToLines(full) {
        // Given here rather than bound: this may run before bindings on the same change do.
        probe.width = Math.max(0, width - leftPadding - rightPadding);
        probe.textFormat = textFormat;
        probe.wrapMode = wrapMode;
        probe.text = text;
        let small = Math.min(Math.max(minimumPixelSize, 1), full.pixelSize);
        let large = full.pixelSize;
        if (_probeLines(full, large) > maximumLineCount) {
            while (small < large) {
                const size = Math.ceil((small + large) / 2);
                if (_probeLines(full, size) <= maximumLineCount)
                    small = size;
                else
                    large = size - 1;
            }
            _fullFont = full;
            _fittedSize = small;
            _shrunk = true;
        }
        probe.text = "";
    }

    // The lines the text takes in `full` at `size` pixels.
    function _probeLines(full, size) {
        probe.font = full;
        probe.font.pixelSize = size;
        return probe.lineCount;
    }

    onFontChanged: _fit()
    onTextChanged: _fit()
    onWidthChanged: _fit()
    onLeftPaddingChanged: _fit()
    onRightPaddingChanged: _fit()
    onWrapModeChanged: _fit()
    onTextFormatChanged: _fit()
    onMaximumLineCountChanged: _fit()
    onMinimumPixelSizeChanged: _fit()
    onFontSizeModeChanged: _fit()
    Component.onCompleted: {
        _complete = true;
        _fit();
    }

    // The copy whose lines are counted: the text as wrapped at the width it is drawn in.
    Text {
        id: probe
        visible: false
    }
}
