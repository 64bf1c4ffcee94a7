#pragma once

#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel {

namespace rx {
class Scheduler;
}

// A text with a limit of `limit` user-perceived characters, kept by the map screen for every
// favourite card so a typed nickname survives the card's rebuilds. A text over the limit that
// replaces one within it is put back to the previous text on the next turn of the main loop (so
// the over-long text shows for one pass). Main thread.
class LimitedTextModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the map screen")
    Q_PROPERTY(QString text READ textValue WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool shouldkeepPrevious READ shouldkeepPreviousValue WRITE setShouldkeepPrevious NOTIFY
                   shouldkeepPreviousChanged)

public:
    LimitedTextModel(int limit, rx::Scheduler& scheduler, QObject* parent = nullptr);

    // Set once the traveller touched the field; while set, building a card keeps `text`.
    rx::Published<bool> shouldkeepPrevious{false};
    const int limit;
    rx::Published<QString> text;

    QString textValue() const { return text.get(); }
    void setText(const QString& value) { text = value; }
    bool shouldkeepPreviousValue() const { return shouldkeepPrevious.get(); }
    void setShouldkeepPrevious(bool value) { shouldkeepPrevious = value; }

Q_SIGNALS:
    void textChanged();
    void shouldkeepPreviousChanged();

private:
    rx::Scheduler& m_scheduler;
    rx::AnyCancellable m_restore;
};

} // namespace orvel
