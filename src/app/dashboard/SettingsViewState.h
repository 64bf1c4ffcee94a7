#pragma once

#include "app/kit/MailClient.h"
#include "app/kit/WebViewItem.h"
#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/Published.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvel {

// The one sheet the settings menu shows over itself: an in-app web page, the deactivate-account
// mail or the problem-report mail.
enum class SettingsSheet { webView, deactivateAccount, reportABug };
QString toRaw(SettingsSheet sheet);

// The settings menu's own state while it is open: which sheet shows and what it shows. Views set
// the content (a web page or a mail); the sheet follows it, and when the sheet goes, however it
// goes, both contents are cleared. One instance lives as long as one opening of the menu, so
// nothing the traveller does in it is lost when the screen around it is rebuilt.
//
// Three rules keep it consistent, each run inside the assignment that triggers it, each ignoring a
// value equal to the one it replaces. The sheet rule runs before the sheet holds its new value;
// the content rules run after the content is stored, so the sheet they open shows it:
// - sheet gone: both contents cleared;
// - a web page set: the web sheet shows; the page cleared while the web sheet shows: no sheet;
// - a mail set: its mail sheet shows; the mail cleared while a mail sheet shows: no sheet.
class SettingsViewState : public QObject, public kit::MailClientContentProvider {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the map screen's actions")
    // The sheet's raw name ("webView", "deactivateAccount", "reportABug") or empty; writing empty
    // dismisses it.
    Q_PROPERTY(
        QString presentedSheet READ presentedSheetValue WRITE setPresentedSheet NOTIFY presentedSheetChanged)
    Q_PROPERTY(QString webPageTitle READ webPageTitle NOTIFY contentChanged)
    Q_PROPERTY(QUrl webPageUrl READ webPageUrl NOTIFY contentChanged)

public:
    explicit SettingsViewState(QObject* parent = nullptr);
    ~SettingsViewState() override;

    rx::Published<std::optional<SettingsSheet>> sheet;
    rx::Published<std::optional<kit::WebViewItem>> webViewItem;
    rx::Published<std::optional<kit::MailClientContent>> mailClientContentProperty;
    // The raw name of `sheet`, for the views and scripted sessions.
    rx::Published<QString> presentedSheet;

    std::optional<kit::MailClientContent> mailClientContent() const override {
        return mailClientContentProperty.get();
    }
    void setMailClientContent(std::optional<kit::MailClientContent> content) override {
        if (content)
            m_mailSheet = SettingsSheet::deactivateAccount;
        mailClientContentProperty = std::move(content);
    }

    // Sets a mail shown on the mail sheet `mailSheet` (setMailClientContent shows the
    // deactivate-account one).
    void setMail(kit::MailClientContent content, SettingsSheet mailSheet);

    QString presentedSheetValue() const { return presentedSheet.get(); }
    void setPresentedSheet(const QString& value);
    QString webPageTitle() const { return webViewItem.get() ? webViewItem.get()->displayTitle() : QString(); }
    QUrl webPageUrl() const { return webViewItem.get() ? webViewItem.get()->url : QUrl(); }
    // The sheet's close control.
    Q_INVOKABLE void dismissSheet() { sheet = std::nullopt; }

Q_SIGNALS:
    void presentedSheetChanged();
    void contentChanged();

private:
    SettingsSheet m_mailSheet = SettingsSheet::deactivateAccount;
    rx::CancellableSet m_cancellables;
};

} // namespace orvel
