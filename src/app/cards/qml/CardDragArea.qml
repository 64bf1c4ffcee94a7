import QtQuick
import Orvel.Cards

// Reports vertical drags over its parent card, measured in the scene from where the press began
// (so the card moving under the pointer does not change them). A press becomes a drag after
// 20 points; the card's own buttons and lists keep their presses and the wheel.
DragHandler {
    id: handler

    signal moved(real translation)
    signal released(real translation)

    property real _last: 0

    target: null
    xAxis.enabled: false
    dragThreshold: 20
    acceptedButtons: Qt.LeftButton

    readonly property real _translation: centroid.scenePosition.y - centroid.scenePressPosition.y
    on_TranslationChanged: {
        if (active) {
            _last = _translation;
            moved(_translation);
        }
    }
    onActiveChanged: {
        if (active) {
            _last = _translation;
            moved(_translation);
        } else {
            released(_last);
        }
    }
}
