import QtQuick
import Orvel.Kit

// The map screen's place in the window until the map and its cards arrive: the region's streets
// and river drawn as a quiet backdrop, the traveller's position, and the home card's outline
// loading at the bottom.
Item {
    id: root
    objectName: "mapScreen"

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.mapAreaBackground
    }
    Canvas {
        id: streets
        anchors.fill: parent
        renderTarget: Canvas.Image
        property bool dark: Theme.dark
        onDarkChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const minor = dark ? "#232A33" : "#FFFFFF";
            const major = dark ? "#2E3742" : "#F6D98A";
            const water = dark ? "#16324A" : "#A9D3F0";
            const park = dark ? "#1C2E24" : "#CFE8C8";
            ctx.fillStyle = park;
            ctx.fillRect(width * 0.08, height * 0.12, width * 0.26, height * 0.14);
            ctx.fillRect(width * 0.62, height * 0.48, width * 0.3, height * 0.12);
            ctx.strokeStyle = water;
            ctx.lineWidth = 26;
            ctx.beginPath();
            ctx.moveTo(-20, height * 0.62);
            ctx.bezierCurveTo(width * 0.3, height * 0.52, width * 0.55, height * 0.78, width + 20, height * 0.66);
            ctx.stroke();
            for (let i = 0; i < 12; ++i) {
                ctx.strokeStyle = i % 4 === 0 ? major : minor;
                ctx.lineWidth = i % 4 === 0 ? 7 : 4;
                const x = (i + 0.5) * width / 8 - 20;
                ctx.beginPath(); ctx.moveTo(x, 0); ctx.lineTo(x + 40, height); ctx.stroke();
                const y = (i + 0.5) * height / 11;
                ctx.beginPath(); ctx.moveTo(0, y); ctx.lineTo(width, y - 30); ctx.stroke();
            }
        }
    }

    // The traveller, at the centre of the region.
    Rectangle {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -80
        width: 64
        height: 64
        radius: 32
        color: Qt.rgba(0.18, 0.42, 1.0, 0.18)
        Rectangle {
            anchors.centerIn: parent
            width: 20
            height: 20
            radius: 10
            color: Theme.colors.blue
            border.width: 3
            border.color: "white"
        }
    }

    // The home card, loading.
    Item {
        id: card
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 250
        CardShadow { anchors.fill: parent; radius: 20 }
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -20
            radius: 20
            color: Theme.colors.cardHeaderViewBackground
        }
        OrvelIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 8
            name: "icnHandle_inactive"
            width: 36
            height: 5
            fillMode: Image.Stretch
        }
        ShimmerView {
            anchors.fill: parent
            anchors.topMargin: 28
            anchors.margins: 20
            content: Component {
                Column {
                    spacing: 14
                    Rectangle { width: parent.width; height: 44; radius: 22; color: Theme.colors.searchbarBackground }
                    Row {
                        spacing: 12
                        Repeater {
                            model: 3
                            Rectangle { width: 110; height: 72; radius: 14; color: Theme.colors.searchbarBackground }
                        }
                    }
                    Rectangle { width: parent.width * 0.6; height: 14; radius: 7; color: Theme.colors.searchbarBackground }
                    Rectangle { width: parent.width * 0.4; height: 14; radius: 7; color: Theme.colors.searchbarBackground }
                }
            }
        }
    }
}
