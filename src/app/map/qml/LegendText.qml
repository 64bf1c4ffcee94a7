import QtQuick
import Orvel.Kit

// A text of a legend sheet: 12 points in the app's text colour, wrapping on as many lines as it
// needs, `lineSpacing` points between its lines.
SpacedText {
    font: Theme.font(12, Font.Normal)
    color: Theme.colors.appTextColor
    wrapMode: Text.WordWrap
}
