#include "SettingsViewState.h"

#include "platform/reactive/WeakOwner.h"

namespace orvel {

QString toRaw(SettingsSheet sheet) {
    switch (sheet) {
    case SettingsSheet::webView:
        return QStringLiteral("webView");
    case SettingsSheet::deactivateAccount:
        return QStringLiteral("deactivateAccount");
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

    // Sheet rule.
    sheet.publisher()
        .removeDuplicates()
        .sink(rx::weakly(this,
                         [](SettingsViewState& self, const Sheet& value) {
                             self.presentedSheet = value ? toRaw(*value) : QString();
                             if (value)
                                 return;
                             self.webViewItem = std::nullopt;
                             self.mailClientContentProperty = std::nullopt;
                         }))
        .store(m_cancellables);
    // Web-page rule: pages are the same page when their addresses are.
    webViewItem.publisher()
        .removeDuplicates([](const Page& a, const Page& b) {
            return (!a && !b) || (a && b && a->url.toString() == b->url.toString());
        })
        .sink(rx::weakly(this,
                         [](SettingsViewState& self, const Page& value) {
                             if (value)
                                 self.sheet = SettingsSheet::webView;
                             else if (self.sheet.get() == SettingsSheet::webView)
                                 self.sheet = std::nullopt;
                         }))
        .store(m_cancellables);
    // Mail rule: mails are the same mail when their ids are.
    mailClientContentProperty.publisher()
        .removeDuplicates(
            [](const Mail& a, const Mail& b) { return (!a && !b) || (a && b && a->id() == b->id()); })
        .sink(rx::weakly(this,
                         [](SettingsViewState& self, const Mail& value) {
                             if (value)
                                 self.sheet = SettingsSheet::deactivateAccount;
                             else if (self.sheet.get() == SettingsSheet::deactivateAccount)
                                 self.sheet = std::nullopt;
                         }))
        .store(m_cancellables);
}

SettingsViewState::~SettingsViewState() = default;

void SettingsViewState::setPresentedSheet(const QString& value) {
    if (value.isEmpty() && sheet.get())
        sheet = std::nullopt;
    else
        presentedSheet = value;
}

} // namespace orvel
