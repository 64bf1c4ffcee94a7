#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvel::kit {

// One link to show as a web page: an optional title and the page's address. Two items with the
// same address are the same item, whatever their titles.
struct WebViewItem {
    Q_GADGET
    QML_VALUE_TYPE(webViewItem)
    Q_PROPERTY(QString title READ displayTitle)
    Q_PROPERTY(QUrl url MEMBER url)
    Q_PROPERTY(QString id READ id)

public:
    std::optional<QString> title;
    QUrl url;

    QString id() const { return url.toString(QUrl::FullyEncoded); }
    QString displayTitle() const { return title.value_or(QString()); } // absent: an empty title
    friend bool operator==(const WebViewItem& a, const WebViewItem& b) { return a.id() == b.id(); }
};

} // namespace orvel::kit

Q_DECLARE_METATYPE(orvel::kit::WebViewItem)
