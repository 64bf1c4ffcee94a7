#pragma once

#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>

#include <optional>

namespace orvel {

// The traveller's rating of a finished trip while it is being written: a score, a reason and a
// free text. Sending it comes with the feedback card.
class FeedbackReasonSubmissionViewStore : public QObject {
    Q_OBJECT

public:
    explicit FeedbackReasonSubmissionViewStore(QObject* parent = nullptr)
        : QObject(parent) {}

    rx::Published<std::optional<int>> score;
    rx::Published<std::optional<QString>> reason;
    rx::Published<QString> text;
};

} // namespace orvel
