import QtQuick
import Orvel.Kit
import Orvel.AppMap

// The cycling legend: four levels of route line with their titles and, outside the "orvel"
// build, a description each; levels 3 and 4 draw dashed and dotted there.
LegendSheet {
    id: root

    readonly property bool orvel: Theme.isOrvelFlavour

    title: Strings.text("map_bikeLegend_title")
    boldTitle: true
    floorHeight: orvel ? 320 : 480
    verticalMargin: 40
    rowSpacing: 8
    rowsLeading: 24
    rowsTrailing: 0
    headerLeading: 26

    Repeater {
        model: 4
        Column {
            required property int index
            readonly property int level: index + 1
            objectName: "level_" + level
            width: root.rowWidth
            spacing: 8

            // The line sample: one bar, or dashes (level 3) and dots (level 4) outside "orvel".
            Row {
                readonly property int bars: root.orvel || level <= 2 ? 1 : (level === 3 ? 5 : 8)
                readonly property real barWidth: root.orvel || level <= 2 ? 61 : (level === 3 ? 8 : 5)
                spacing: level === 3 ? 8 : 4
                Repeater {
                    model: parent.bars
                    Rectangle {
                        width: parent.barWidth
                        height: 5
                        radius: 2.5
                        color: root.orvel ? Theme.color("Map.Cycle.OrvelLegend.lts" + level)
                                          : Theme.color("Map.Cycle.Legend.lts" + level)
                    }
                }
            }
            // The room under a text lies outside it: its own bottom padding keeps its line spacing
            // off the last line.
            Item {
                objectName: "titleBlock"
                width: parent.width
                height: title.height + (root.orvel ? 16 : 0)
                LegendText {
                    id: title
                    objectName: "title"
                    width: parent.width
                    rightPadding: 20
                    text: Strings.text("map_bikeLegend_title" + level)
                    font: Theme.font(12, Font.Bold)
                }
            }
            Item {
                objectName: "description"
                visible: !root.orvel
                width: parent.width
                height: description.height + 16
                LegendText {
                    id: description
                    objectName: "descriptionText"
                    width: parent.width
                    rightPadding: 20
                    text: Strings.text("map_bikeLegend_desc" + level)
                }
            }
        }
    }
}
