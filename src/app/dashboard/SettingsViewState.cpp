#include "SettingsViewState.h"

#include "platform/reactive/WeakOwner.h"

namespace orvel {

QString toRaw(SettingsSheet sheet) {
    switch (sheet) {
    case SettingsSheet::webView:
        return QStringLiteral("webView");
    case SettingsSheet::deactivateAccount:
        return QStringLiteral("deactivateAccount");
    case SettingsSheet::reportABug:
        return QStringLiteral("reportABug");
    }
    return {};
}

SettingsViewState::SettingsViewState(QObject* parent)
    : QObject(parent) {
    presentedSheet.setNotify([this] { Q_EMIT presentedSheetChanged(); });
    webViewItem.setNotify([this] { Q_EMIT contentChanged(); });
    mailClientContentProperty.setNotify([this] { Q_EMIT contentChanged(); });

    using Sheet = std::optional<SettingsSheet>;
    using Page = std::optional<kit::WebViewItem>;
    using Mail = std::optional<kit::MailClientContent>;

    // Sheet rule: the contents go with the sheet. The views learn of the new sheet once it is
    // stored, so whatever they do on it (hand the mail over, close it) sees the sheet they follow.
    sheet.publisher()
        .removeDuplicates()
        .sink(rx::weakly(this,
                         [](SettingsViewState& self, const Sheet& value) {
                             if (value)
                                 return;
                             self.webViewItem = std::nullopt;
                             self.mailClientContentProperty = std::nullopt;
                         }))
        .store(m_cancellables);
    sheet.setDidSet([this](const Sheet& old) {
        if (old != sheet.get())
            presentedSheet = sheet.get() ? toRaw(*sheet.get()) : QString();
    });
    // The content rules run once the content is stored, so that a sheet opening on them finds
    // the page's address or the mail already there.
    // Web-page rule: pages are the same page when their addresses are.
    webViewItem.setDidSet([this](const Page& old) {
        const Page& value = webViewItem.get();
        if ((!old && !value) || (old && value && old->url.toString() == value->url.toString()))
            return;
        if (value)
            sheet = SettingsSheet::webView;
        else if (sheet.get() == SettingsSheet::webView)
            sheet = std::nullopt;
    });
    // Mail rule: mails are the same mail when their ids are.
    mailClientContentProperty.setDidSet([this](const Mail& old) {
        const Mail& value = mailClientContentProperty.get();
        if ((!old && !value) || (old && value && old->id() == value->id()))
            return;
        if (value)
            sheet = m_mailSheet;
        else if (sheet.get() == SettingsSheet::deactivateAccount || sheet.get() == SettingsSheet::reportABug)
            sheet = std::nullopt;
    });
}

SettingsViewState::~SettingsViewState() = default;

void SettingsViewState::setMail(kit::MailClientContent content, SettingsSheet mailSheet) {
    m_mailSheet = mailSheet;
    mailClientContentProperty = std::move(content);
}

void SettingsViewState::setPresentedSheet(const QString& value) {
    if (value.isEmpty() && sheet.get())
        sheet = std::nullopt;
    else
        presentedSheet = value;
}

} // namespace orvel

#include "moc_SettingsViewState.cpp"
