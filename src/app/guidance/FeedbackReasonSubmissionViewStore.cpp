/*
 * Collects the end-of-trip rating, reason and free text and sends them to the feedback backend.
 * The update methods change the published fields and recompute whether Submit is allowed; submit()
 * and submitPerfect() both go through send(), which lets one request run at a time. Its completion
 * either opens the thank-you or sets an error text and leaves the input for another try. The
 * published fields all report through the one changed() signal.
 */
#include "guidance/FeedbackReasonSubmissionViewStore.h"

#include "app/backend/NetworkManager.h"
#include "app/backend/TBTFeedbackDataSource.h"
#include "app/common/DebugLog.h"
#include "app/common/LocalizedString.h"
#include "guidance/GuidanceSettings.h"
#include "platform/reactive/AnyPublisher.h"

#include <QVariantMap>

namespace orvel {

// The values match the enum's numbers, but a plain cast would also let 7 through; here it gives
// none, and setFeedbackScoreValue() then keeps the old score.
std::optional<FeedbackScore> feedbackScoreFromRaw(qint64 raw) {
    switch (raw) {
    case 0:
        return FeedbackScore::bad;
    case 5:
        return FeedbackScore::fine;
    case 10:
        return FeedbackScore::perfect;
    default:
        return std::nullopt;
    }
}

namespace {

std::vector<FeedbackReasonCode> configuredReasons() {
    return GuidanceSettings().reasonCodes();
}

// What the traveller reads about a failed send: no connection, or the app's generic error. The
// transport's or the backend's own wording goes to the log only.
QString failureText(const AnyError& failure) {
    // Null is possible, so any other kind of failure falls through to the generic text.
    const net::UrlError* transport = failure.urlError();
    if (transport && transport->kind == net::UrlError::Kind::notConnectedToInternet)
        return LocalizedString::lookup(QStringLiteral("error_no_network_detected_heading"));
    return LocalizedString::lookup(QStringLiteral("error_generic_message"));
}

} // namespace

FeedbackReasonSubmissionViewStore::FeedbackReasonSubmissionViewStore(
    std::vector<FeedbackReasonCode> reasonCodes, TBTFeedbackDataSource* dataSource, QObject* parent)
    : QObject(parent)
    , reasons(std::move(reasonCodes))
    , m_dataSource(dataSource) {
    const auto notify = [this] { Q_EMIT changed(); };
    feedbackScore.setNotify(notify);
    otherText.setNotify(notify);
    showOtherReasonInput.setNotify(notify);
    showThankyou.setNotify(notify);
    reasonID.setNotify(notify);
    ableToSubmit.setNotify(notify);
    isSubmitting.setNotify(notify);
    submitError.setNotify(notify);
}

FeedbackReasonSubmissionViewStore::FeedbackReasonSubmissionViewStore()
    : FeedbackReasonSubmissionViewStore(configuredReasons()) {}

FeedbackReasonSubmissionViewStore::~FeedbackReasonSubmissionViewStore() {
    print(QStringLiteral("deinit FeedbackReasonSubmissionViewStore"));
}

void FeedbackReasonSubmissionViewStore::setFeedbackScoreValue(int raw) {
    if (const auto score = feedbackScoreFromRaw(raw))
        feedbackScore = *score;
}

QVariantList FeedbackReasonSubmissionViewStore::reasonList() const {
    QVariantList list;
    for (const FeedbackReasonCode& reason : reasons)
        list.append(QVariantMap{{QStringLiteral("code"), reason.code},
                                {QStringLiteral("codeDescription"), reason.codeDescription}});
    return list;
}

void FeedbackReasonSubmissionViewStore::updateFocusReasonId(const QString& id) {
    reasonID = id;
    // Set before updateSubmitPermission(), which reads it. With reasons A, B, C, choosing C opens
    // the box and Submit waits for text; going on to B closes it and allows Submit at once. With
    // no configured reasons the box stays closed.
    showOtherReasonInput = !reasons.empty() && id == reasons.back().code;
    updateSubmitPermission();
}

void FeedbackReasonSubmissionViewStore::updateOrderReasonText(const QString& text) {
    otherText = text;
    updateSubmitPermission();
}

void FeedbackReasonSubmissionViewStore::updateSubmitPermission() {
    ableToSubmit = showOtherReasonInput.get() ? !otherText.get().isEmpty() : true;
}

QString FeedbackReasonSubmissionViewStore::commentToSend() const {
    const bool catchAll = !reasons.empty() && reasonID.get() == reasons.back().code;
    return catchAll ? otherText.get() : QString();
}

void FeedbackReasonSubmissionViewStore::submit() {
    send(feedbackScore.get(), reasonID.get(), commentToSend());
}

void FeedbackReasonSubmissionViewStore::submitPerfect() {
    feedbackScore = FeedbackScore::perfect;
    send(FeedbackScore::perfect, QString(), QString());
}

void FeedbackReasonSubmissionViewStore::send(FeedbackScore score, const QString& code,
                                             const QString& comment) {
    // Drops a second tap while a request runs, and any send after the thank-you, so one store
    // delivers at most one accepted feedback.
    if (isSubmitting.get() || showThankyou.get())
        return;
    // Set before subscribing, so that it cannot overwrite the result of a completion delivered at
    // once.
    isSubmitting = true;
    submitError = QString();
    // Looked up at each send, so the shared client is touched only when no source was given.
    TBTFeedbackDataSource& source = m_dataSource ? *m_dataSource : NetworkManager::sharedInstance();
    m_request = source.feedback(static_cast<int>(score), code, comment)
                    .sink(
                        [this](const rx::Completion<AnyError>& completion) {
                            isSubmitting = false;
                            if (completion.failure) {
                                print(QStringLiteral("feedback failed:"), completion.failure->description());
                                submitError = failureText(*completion.failure);
                                return;
                            }
                            // Success is the completion without a failure; the body is ignored.
                            // isSubmitting is already false, but showThankyou now blocks further
                            // sends.
                            showOtherReasonInput = false;
                            showThankyou = true;
                        },
                        [](const QByteArray&) {});
}

} // namespace orvel

#include "moc_FeedbackReasonSubmissionViewStore.cpp"
