/*
 * Pins down how a property that publishes its assignments behaves. A new subscriber gets the
 * current value at once, and an assignment first runs the subscribers, then stores, then notifies,
 * then runs didSet. The first tests use single properties, with handlers that assign again or
 * destroy the owner midway. The later ones drive SheetCoordinator, whose three properties write to
 * one another, and read its log to see which rules ran and what they still saw. Clearing that log
 * after the setup leaves only the step of interest.
 */
#include "platform/reactive/Published.h"
#include "platform/reactive/AnyPublisher.h"

#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace orvel::rx;
using ::testing::ElementsAre;

namespace {

TEST(Published, emitsCurrentValueOnSubscribeThenEveryAssignmentEqualValuesIncluded) {
    Published<int> flag(7);
    std::vector<int> seen;
    auto token = flag.publisher().sink([&](int v) { seen.push_back(v); });
    // Equal to the stored value and still delivered: the first 7 in the list is the replay, the
    // second is this assignment.
    flag = 7;
    flag = 8;
    flag.set(8);
    EXPECT_THAT(seen, ElementsAre(7, 7, 8, 8));
}

TEST(Published, anAssignmentMadeByTheFirstHandlerReachesTheNewSubscriber) {
    // The subscriber is registered before its first value goes out, so an assignment made while
    // handling that value reaches it too.
    Published<int> count(2);
    std::vector<int> seen;
    // The nested assignment happens while sink is still running, before token is set. The v > 0
    // test stops the recursion: 2 assigns 0, and 0 assigns nothing.
    auto token = count.publisher().sink([&](int v) {
        seen.push_back(v);
        if (v > 0)
            count = 0;
    });
    EXPECT_THAT(seen, ElementsAre(2, 0));
    EXPECT_EQ(count.get(), 0);
}

TEST(Published, runsWillSetSubscribersThenStoresThenNotifiesThenDidSet) {
    std::vector<std::string> log;
    Published<int> value(1);
    value.setNotify([&] { log.push_back("notify get=" + std::to_string(value.get())); });
    value.setDidSet([&](const int& old) {
        log.push_back("didSet old=" + std::to_string(old) + " get=" + std::to_string(value.get()));
    });
    // dropFirst removes the replay of 1, so the log starts with the first assignment. The sink
    // receives v=2 while get() still returns 1.
    auto token = value.publisher().dropFirst().sink(
        [&](int v) { log.push_back("sink v=" + std::to_string(v) + " get=" + std::to_string(value.get())); });

    value = 2;
    // An equal assignment goes through every step again; only the old value differs, now 2.
    value = 2;
    EXPECT_THAT(log, ElementsAre("sink v=2 get=1", "notify get=2", "didSet old=1 get=2", //
                                 "sink v=2 get=2", "notify get=2", "didSet old=2 get=2"));
}

TEST(Published, notifyGivenAtConstructionRunsAfterStoring) {
    int notified = 0;
    std::optional<Published<std::string>> text;
    // The callback reads the property through text, so the optional has to exist before the
    // property is built in it. Construction does not notify: the one call counted comes from the
    // assignment.
    text.emplace("", [&] {
        ++notified;
        EXPECT_EQ(text->get(), "x");
    });
    *text = "x";
    EXPECT_EQ(notified, 1);
}

TEST(Published, ownerReleasedByAWillSetHandlerStopsTheAssignmentSafely) {
    struct Owner {
        Published<int> value{0};
        int notified = 0;
    };
    auto owner = std::make_unique<Owner>();
    // Captures a raw pointer, valid only while the owner lives, so this callback must not run once
    // the owner has been released.
    owner->value.setNotify([o = owner.get()] { ++o->notified; });
    // dropFirst keeps the replay from releasing the owner during subscription. The release then
    // happens inside the assignment, before the value would be stored.
    AnyCancellable token = owner->value.publisher().dropFirst().sink([&](int) { owner.reset(); });
    owner->value = 1; // must neither crash nor touch the released owner
    EXPECT_EQ(owner, nullptr);
}

TEST(Published, assignWritesIntoAnotherPropertyUntilTheTargetIsGone) {
    Published<int> source(1);
    auto target = std::make_unique<Published<int>>(0);
    // The source replays on subscription, so the target goes from 0 to 10 before any assignment is
    // made.
    auto token = source.publisher().map([](int v) { return v * 10; }).assign(*target);
    EXPECT_EQ(target->get(), 10);
    source = 2;
    EXPECT_EQ(target->get(), 20);
    target.reset();
    source = 3; // no target any more: nothing happens
}

// A coordinator of three properties whose rules re-enter each other during an assignment: each
// rule sees the new value before it is stored, and nested assignments run their rules at once.
class SheetCoordinator {
public:
    enum class Sheet { webView, mail };
    struct WebItem {
        std::string title;
        std::string url;
    };
    struct Mail {
        std::string id;
        bool isHtml = false;
    };

    Published<std::optional<Sheet>> sheet;
    Published<std::optional<WebItem>> webItem;
    Published<std::optional<Mail>> mail;
    std::vector<std::string> log;

    // Subscribing runs each rule at once with nil. The sheet rule comes first, so its clearing
    // writes meet no other rules yet. The rules capture this, so the coordinator must not be
    // copied or moved.
    SheetCoordinator() {
        sheet.publisher()
            .removeDuplicates()
            .sink([this](const std::optional<Sheet>& value) {
                log.push_back(std::string("sheet rule: ") + name(value));
                // These writes run the web and mail rules before the new sheet value is stored, so
                // those rules still read the old sheet.
                if (!value) {
                    webItem = std::nullopt;
                    mail = std::nullopt;
                }
            })
            .store(m_cancellables);
        webItem.publisher()
            .removeDuplicates([](const std::optional<WebItem>& a, const std::optional<WebItem>& b) {
                // Only the URL counts. A new title alone does not run the rule, yet the property
                // still stores it.
                return (!a && !b) || (a && b && a->url == b->url);
            })
            .sink([this](const std::optional<WebItem>& value) {
                log.push_back("web rule: " + (value ? value->url : "nil") + ", sheet=" + name(sheet.get()));
                // An item puts up its own sheet, while nil closes the sheet only if it is the web
                // one, so clearing a web item leaves a mail sheet alone.
                if (value)
                    sheet = Sheet::webView;
                else if (sheet.get() == Sheet::webView)
                    sheet = std::nullopt;
            })
            .store(m_cancellables);
        mail.publisher()
            .removeDuplicates([](const std::optional<Mail>& a, const std::optional<Mail>& b) {
                return (!a && !b) || (a && b && a->id == b->id);
            })
            .sink([this](const std::optional<Mail>& value) {
                log.push_back("mail rule: " + (value ? value->id : "nil") + ", sheet=" + name(sheet.get()));
                if (value)
                    sheet = Sheet::mail;
                else if (sheet.get() == Sheet::mail)
                    sheet = std::nullopt;
            })
            .store(m_cancellables);
        log.clear(); // the nil values delivered at installation change nothing
    }

    static const char* name(const std::optional<Sheet>& sheet) {
        return !sheet ? "nil" : *sheet == Sheet::webView ? "web" : "mail";
    }

private:
    // Destroyed before the properties and the log, so the subscriptions end before the data their
    // handlers use.
    CancellableSet m_cancellables;
};

TEST(PublishedNesting, closingTheWebSheetClearsEverythingThroughNestedRules) {
    SheetCoordinator c;
    c.webItem = SheetCoordinator::WebItem{"Terms", "https://example.org/terms"};
    EXPECT_EQ(c.sheet.get(), SheetCoordinator::Sheet::webView);
    c.log.clear();

    // The filter must remember nil before passing it on, or the nested write of nil would start
    // the sheet rule again. Storing happens from the inside out: the nested sheet write, webItem,
    // mail, then this assignment.
    c.sheet = std::nullopt; // the user swipes the sheet away

    // The web rule still reads sheet == web (will-set) and writes nil again, which the sheet rule
    // drops as a repeat; the mail nil is a repeat too.
    EXPECT_THAT(c.log, ElementsAre("sheet rule: nil", "web rule: nil, sheet=web"));
    EXPECT_FALSE(c.sheet.get());
    EXPECT_FALSE(c.webItem.get());
    EXPECT_FALSE(c.mail.get());
}

TEST(PublishedNesting, finishingTheMailClosesTheSheetAndDropsTheRepeatedNil) {
    SheetCoordinator c;
    c.mail = SheetCoordinator::Mail{"deactivate"};
    EXPECT_EQ(c.sheet.get(), SheetCoordinator::Sheet::mail);
    c.log.clear();

    // The mail rule closes the sheet, whose rule writes nil to both items again. Both are repeats,
    // so the log gets two lines.
    c.mail = std::nullopt; // the composer finished

    EXPECT_THAT(c.log, ElementsAre("mail rule: nil, sheet=mail", "sheet rule: nil"));
    EXPECT_FALSE(c.sheet.get());
    EXPECT_FALSE(c.mail.get());
}

TEST(PublishedNesting, sameUrlIsOneChangeAndANewUrlKeepsTheSheetUp) {
    SheetCoordinator c;
    c.webItem = SheetCoordinator::WebItem{"Terms", "https://example.org/terms"};
    c.log.clear();
    c.webItem = SheetCoordinator::WebItem{"Other title", "https://example.org/terms"};
    EXPECT_TRUE(c.log.empty());

    // The web rule runs for the new URL and sets the sheet to web again, which the sheet rule
    // drops as a repeat.
    c.webItem = SheetCoordinator::WebItem{"FAQ", "https://example.org/faq"};
    EXPECT_THAT(c.log, ElementsAre("web rule: https://example.org/faq, sheet=web"));
    EXPECT_EQ(c.sheet.get(), SheetCoordinator::Sheet::webView);
    EXPECT_EQ(c.webItem.get()->title, "FAQ");
}

TEST(PublishedNesting, mailOverAWebPageThenClosingClearsBoth) {
    SheetCoordinator c;
    c.webItem = SheetCoordinator::WebItem{"Terms", "https://example.org/terms"};
    // Switches the sheet to mail without clearing the web item, because the sheet rule clears only
    // on nil.
    c.mail = SheetCoordinator::Mail{"deactivate", false};
    EXPECT_EQ(c.sheet.get(), SheetCoordinator::Sheet::mail);
    c.mail = SheetCoordinator::Mail{"deactivate", true}; // differs only in isHtml: a repeat
    EXPECT_EQ(c.mail.get()->isHtml, true);

    c.webItem = std::nullopt; // sheet is mail: the web rule leaves it
    EXPECT_EQ(c.sheet.get(), SheetCoordinator::Sheet::mail);

    // The nil in between makes the same URL count as a change again, so the sheet goes back to
    // web.
    c.webItem = SheetCoordinator::WebItem{"Terms", "https://example.org/terms"};
    c.mail = std::nullopt; // sheet is web: the mail rule leaves it
    EXPECT_EQ(c.sheet.get(), SheetCoordinator::Sheet::webView);

    c.mail = SheetCoordinator::Mail{"deactivate"};
    // The sheet is mail this time, so the mail rule closes it, and the sheet rule then clears the
    // web item left underneath.
    c.mail = std::nullopt;
    EXPECT_FALSE(c.sheet.get());
    EXPECT_FALSE(c.webItem.get()) << "the sheet rule cleared the old web item";
}

} // namespace
