import QtQuick
import Orvel.Kit
import Orvel.Stops

// One route chip: the route capsule on a pressable surface, filled while its route is chosen. Its
// accessible value says whether it is chosen or offered as a filter. `chip` is one of the maps a
// stop's route chips are listed as (name, colours, night service, chosen, favourite mark).
PressableArea {
    id: root

    required property var chip
    // Choosing a favourite's routes: the capsule marks the chosen routes as such.
    property bool isForFavouriteSelection: false

    width: capsule.width
    height: capsule.height
    radius: height / 2
    showsPress: false
    accessibleName: capsule.Accessible.name
    Accessible.description: Strings.text(root.chip.selected ? "accessibility_selected"
                                                            : "accessibility_filter")

    RouteCapsule {
        id: capsule
        width: implicitWidth
        height: implicitHeight
        name: root.chip.name
        color: Theme.dark ? root.chip.colorDark : root.chip.color
        isNightService: root.chip.nightService
        isFilled: root.chip.selected
        isForFavouriteSelection: root.isForFavouriteSelection
        showFavIndicator: root.chip.favourite
        font: Theme.font(15, Font.Bold)
        padding: Qt.size(8, 6)
    }
}
