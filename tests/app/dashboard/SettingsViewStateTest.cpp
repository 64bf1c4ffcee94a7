// The settings menu's sheet coordinator: the sheet follows the content set, and however the sheet
// goes, both contents go with it.
#include "dashboard/SettingsViewState.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Runs short sequences of writes against the sheet coordinator and compares the sheet and the
// presence of both contents with the expected end. The page and mail builders supply the contents,
// stateOf condenses the coordinator into a comparable State, and the table of steps covers the
// transitions. A second test counts what the sheet publishes, to show which contents are treated
// as equal.
kit::WebViewItem page(const char* url, const char* title = "Terms") {
    return kit::WebViewItem{QString::fromUtf8(title), QUrl(QString::fromUtf8(url))};
}

kit::MailClientContent mail(const char* body = "Please deactivate", bool html = false) {
    return kit::MailClientContent{QStringList{QStringLiteral("support@example.org")},
                                  QStringLiteral("Deactivate"), QString::fromUtf8(body), html};
}

// Holds whether each content is present and not what it says, which is all the transition rules
// depend on.
struct State {
    std::optional<SettingsSheet> sheet;
    bool page = false;
    bool mail = false;
    friend bool operator==(const State&, const State&) = default;
};

State stateOf(const SettingsViewState& s) {
    return {s.sheet.get(), s.webViewItem.get().has_value(), s.mailClientContentProperty.get().has_value()};
}

TEST(SettingsSheets, EachStepMovesTheSheetAndContentsAsTheRulesSay) {
    using Step = std::function<void(SettingsViewState&)>;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        State end;
    };
    // The steps write the properties a view or menu would write and never touch the sheet
    // directly, except for dismiss.
    const Step setPage = [](SettingsViewState& s) { s.webViewItem = page("https://example.org/terms"); };
    const Step setMail = [](SettingsViewState& s) { s.setMailClientContent(mail()); };
    const Step dismiss = [](SettingsViewState& s) { s.sheet = std::nullopt; };
    const Step clearPage = [](SettingsViewState& s) { s.webViewItem = std::nullopt; };
    const Step composerDone = [](SettingsViewState& s) { s.setMailClientContent(std::nullopt); };
    // The content set last decides the sheet. Clearing the content behind the shown sheet closes
    // it, and closing clears both: page, then mail, then composer done ends with nothing, though
    // the page was never cleared itself. Clearing the content that is not shown leaves the sheet
    // alone.
    const std::vector<Case> cases = {
        {"a new instance", {}, {std::nullopt, false, false}},
        {"a page shows the web sheet", {setPage}, {SettingsSheet::webView, true, false}},
        {"closing the web sheet clears the page", {setPage, dismiss}, {std::nullopt, false, false}},
        {"the composer finishing closes the mail sheet",
         {setMail, composerDone},
         {std::nullopt, false, false}},
        {"a mail replaces the web sheet, the page stays",
         {setPage, setMail},
         {SettingsSheet::deactivateAccount, true, true}},
        {"the mail done after a page clears both",
         {setPage, setMail, composerDone},
         {std::nullopt, false, false}},
        {"clearing the page under the mail sheet leaves it",
         {setPage, setMail, clearPage},
         {SettingsSheet::deactivateAccount, false, true}},
        {"clearing the mail under the web sheet leaves it",
         {setMail, setPage, composerDone},
         {SettingsSheet::webView, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsViewState state;
        for (const Step& step : c.steps)
            step(state);
        EXPECT_EQ(stateOf(state), c.end);
        // The name the view binds to follows the sheet, and is empty when there is none.
        EXPECT_EQ(state.presentedSheet.get(), c.end.sheet ? toRaw(*c.end.sheet) : QString());
    }
}

TEST(SettingsSheets, TheSameAddressOrTheSameMailIsOneValue) {
    SettingsViewState state;
    std::vector<std::optional<SettingsSheet>> sheets;
    auto token =
        state.sheet.publisher().sink([&](const std::optional<SettingsSheet>& s) { sheets.push_back(s); });
    state.webViewItem = page("https://example.org/terms", "Terms");
    state.webViewItem = page("https://example.org/terms", "Other title");
    // Two entries: the empty sheet delivered on subscribing, then the web sheet for the first
    // page.
    EXPECT_EQ(sheets.size(), 2u) << "the second page with the same address changes nothing";
    state.webViewItem = page("https://example.org/privacy");
    EXPECT_EQ(state.sheet.get(), SettingsSheet::webView);

    state.setMailClientContent(mail());
    // The count is taken after the first mail, so a further entry could come only from the second
    // one.
    const std::size_t afterMail = sheets.size();
    state.setMailClientContent(mail("Please deactivate", true));
    EXPECT_EQ(sheets.size(), afterMail) << "a mail differing only in its HTML flag is the same mail";
    state.setMailClientContent(mail("Another body"));
    EXPECT_EQ(state.sheet.get(), SettingsSheet::deactivateAccount);

    // The view's close writes the empty name.
    state.setPresentedSheet(QString());
    // Both contents were set at this point, so closing by name has to clear the page as well as
    // the mail.
    EXPECT_EQ(stateOf(state), (State{std::nullopt, false, false}));
}

} // namespace
} // namespace orvel
