import QtQuick
import Orvel.Kit

// The drop shadow of a modal card floating over the dimmed app (the legend sheets, the disruption
// alerts): the card shadow colour, blurred 1.5 points, 5 points down. Place it behind the card
// with the same geometry and give it the card's corner radius.
CardShadow {
    layers: 3
    shadowRadius: 1.5
    offsetY: 5
    color: Theme.colors.cardDropShadow
}
