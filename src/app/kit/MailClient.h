#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace orvel::kit {

// A mail to write: the addressees, an optional subject and body. Its identity is the addressees
// joined without a separator, then the subject, then the body; the HTML flag takes no part.
struct MailClientContent {
    QStringList recipients;
    std::optional<QString> subject;
    std::optional<QString> body;
    bool isHTML = false;

    QString id() const;
};

// Who offers a mail to write, and is told when the traveller is done with it.
class MailClientContentProvider {
public:
    virtual ~MailClientContentProvider() = default;
    virtual std::optional<MailClientContent> mailClientContent() const = 0;
    virtual void setMailClientContent(std::optional<MailClientContent> content) = 0;
};

// The desktop's mail composer is the traveller's mail application, reached through a "mailto:"
// link with the addressees, subject and body. The content is read once; handing it over ends the
// composing as far as the app can tell, so the provider's content is cleared whatever the outcome.
class MailClient {
public:
    // "mailto:a@x.org,b@y.org?subject=...&body=..." with every value percent-encoded so no "&",
    // "=", "?", "#" or "+" in a text can break the link. An HTML body is handed over as its text.
    static QUrl mailtoUrl(const MailClientContent& content);

    // Opens the composer for the provider's content (an empty composer when there is none), then
    // clears the content. Returns whether the desktop took the link; raises no alert, the caller
    // tells the traveller.
    static bool compose(MailClientContentProvider& provider);
};

} // namespace orvel::kit
