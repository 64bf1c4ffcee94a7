#pragma once

#include "app/backend/AnyError.h"
#include "app/backend/FeedbackReasonCode.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace orvel {

class TBTFeedbackDataSource;

// The rating of a finished trip and the number the backend receives for it.
namespace FeedbackScores {
Q_NAMESPACE
QML_NAMED_ELEMENT(FeedbackScore)
enum class FeedbackScore { bad = 0, fine = 5, perfect = 10 };
Q_ENUM_NS(FeedbackScore)
} // namespace FeedbackScores
using FeedbackScore = FeedbackScores::FeedbackScore;
// Exactly 0, 5 and 10 give a score.
std::optional<FeedbackScore> feedbackScoreFromRaw(qint64 raw);

// The end-of-trip feedback while the traveller gives it: the rating, the chosen reason, the free
// text of the last (catch-all) reason, and whether it has been received.
//
// - Choosing the last reason (by code) opens the free-text box; Submit then needs some text.
// - The free text is sent only with the catch-all reason: text typed there and then left for
//   another reason is kept on screen but not sent with that reason.
// - submit() / submitPerfect() send once; the thank-you shows only after the backend accepted the
//   feedback. A failure keeps everything as it was, shows the app's own text for it (no
//   connection, or the generic error; the detail goes to the log) and allows Submit again.
// Main thread.
class FeedbackReasonSubmissionViewStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the guidance store or the map screen")
    Q_PROPERTY(int feedbackScore READ feedbackScoreValue WRITE setFeedbackScoreValue NOTIFY changed)
    Q_PROPERTY(QString otherText READ otherTextValue NOTIFY changed)
    Q_PROPERTY(bool showOtherReasonInput READ showOtherReasonInputValue NOTIFY changed)
    Q_PROPERTY(bool showThankyou READ showThankyouValue NOTIFY changed)
    Q_PROPERTY(QString reasonID READ reasonIDValue NOTIFY changed)
    Q_PROPERTY(bool ableToSubmit READ ableToSubmitValue NOTIFY changed)
    Q_PROPERTY(bool isSubmitting READ isSubmittingValue NOTIFY changed)
    Q_PROPERTY(QString submitError READ submitErrorValue NOTIFY changed)
    Q_PROPERTY(QVariantList reasonList READ reasonList CONSTANT)

public:
    // `reasons`: the configured reasons; `dataSource`: where feedback goes (nullptr: the shared
    // backend client at send time).
    explicit FeedbackReasonSubmissionViewStore(std::vector<FeedbackReasonCode> reasons,
                                               TBTFeedbackDataSource* dataSource = nullptr,
                                               QObject* parent = nullptr);
    // The reasons of the shared launch configuration of this moment.
    FeedbackReasonSubmissionViewStore();
    ~FeedbackReasonSubmissionViewStore() override;

    rx::Published<FeedbackScore> feedbackScore{FeedbackScore::perfect};
    rx::Published<QString> otherText;
    rx::Published<bool> showOtherReasonInput{false};
    rx::Published<bool> showThankyou{false};
    rx::Published<QString> reasonID;
    rx::Published<bool> ableToSubmit{false};
    rx::Published<bool> isSubmitting{false};
    rx::Published<QString> submitError;
    const std::vector<FeedbackReasonCode> reasons;

    Q_INVOKABLE void updateFocusReasonId(const QString& id);
    Q_INVOKABLE void updateOrderReasonText(const QString& text);
    // Sends score, reason and comment; the comment only for the catch-all reason.
    Q_INVOKABLE void submit();
    // The top rating: sends score 10 with no reason and no comment.
    Q_INVOKABLE void submitPerfect();
    // The comment Submit sends.
    QString commentToSend() const;

    int feedbackScoreValue() const { return static_cast<int>(feedbackScore.get()); }
    void setFeedbackScoreValue(int raw);
    QString otherTextValue() const { return otherText.get(); }
    bool showOtherReasonInputValue() const { return showOtherReasonInput.get(); }
    bool showThankyouValue() const { return showThankyou.get(); }
    QString reasonIDValue() const { return reasonID.get(); }
    bool ableToSubmitValue() const { return ableToSubmit.get(); }
    bool isSubmittingValue() const { return isSubmitting.get(); }
    QString submitErrorValue() const { return submitError.get(); }
    QVariantList reasonList() const;

Q_SIGNALS:
    void changed();

private:
    void updateSubmitPermission();
    void send(FeedbackScore score, const QString& code, const QString& comment);

    TBTFeedbackDataSource* m_dataSource;
    rx::AnyCancellable m_request;
};

} // namespace orvel
