import QtQuick
import Orvel.Kit

// The one-point divider between rows and sections: the favourites' light grey line, made faint
// on a dark background, where the light grey would glare. Callers set its width.
Rectangle {
    height: 1
    color: Theme.colors.Favourite_lineSeparateColor
    opacity: Theme.dark ? 0.15 : 1
}
