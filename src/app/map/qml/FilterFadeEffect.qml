import QtQuick
import Qt5Compat.GraphicalEffects

// The fade of the filter bar's chips: the bar's layer shown through its mask. The bar creates it
// by name and only where it is drawn (the software renderer draws no mask), so a start-up that
// never shows it does not load the effects library.
OpacityMask {
    maskSource: parent ? parent.fadeMaskItem : null
}
