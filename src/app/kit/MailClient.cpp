/*
 * Encodes a mail's fields into one mailto link and passes it to UrlOpener, with the provider read
 * before and cleared after.
 */
#include "MailClient.h"

#include "app/common/UrlOpener.h"

namespace orvel::kit {

QString MailClientContent::id() const {
    return recipients.join(QString()) + subject.value_or(QString()) + body.value_or(QString());
}

QUrl MailClient::mailtoUrl(const MailClientContent& content) {
    // Only unreserved characters stay raw in the values; "@" stays readable in the addressees.
    auto encode = [](const QString& text, const QByteArray& keep = {}) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
    };
    QStringList to;
    for (const QString& recipient : content.recipients)
        to << encode(recipient, "@");
    QStringList query;
    // Presence counts, not length: an empty subject still adds "subject=", an absent one adds
    // nothing.
    if (content.subject)
        query << QStringLiteral("subject=") + encode(*content.subject);
    if (content.body)
        query << QStringLiteral("body=") + encode(*content.body);
    // The commas added here stay raw, while one inside an addressee has become %2C, so the two
    // can't be confused.
    QString text = QStringLiteral("mailto:") + to.join(u',');
    if (!query.isEmpty())
        text += u'?' + query.join(u'&');
    // The text is already percent-encoded, so strict parsing takes it without tolerant mode's
    // repairs.
    return QUrl(text, QUrl::StrictMode);
}

bool MailClient::compose(MailClientContentProvider& provider) {
    const MailClientContent content = provider.mailClientContent().value_or(MailClientContent{});
    const bool opened = UrlOpener::tryOpen(mailtoUrl(content));
    provider.setMailClientContent(std::nullopt);
    return opened;
}

} // namespace orvel::kit
