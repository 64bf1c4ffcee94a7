// The start-up screens' logic: the walkthrough's button and its events, the welcome screen's two
// ways on, and the animated GIF's timing and decoding (hostile files included).
#include "RecordingAnalytics.h"

#include "app/backend/UserStore.h"
#include "app/common/DebugLog.h"
#include "onboarding/AnimatedGif.h"
#include "onboarding/UserOnboardingController.h"

#include "../signin/SignInTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A GIF of 1 x 1 frames with the given delays in hundredths of a second; a frame with a negative
// delay has no graphic control block. With `localTables` every frame brings its own colours.
QByteArray gifWithDelays(const std::vector<int>& centiseconds, bool localTables = false) {
    // Builds the file block by block: header and tables once, then for each delay an optional
    // control block, an image descriptor, a colour table or none, and the pixel data. The final
    // byte ends the file.
    QByteArray gif("GIF89a");
    // The lengths are passed explicitly because the blocks contain zero bytes, at which a plain C
    // string append would stop.
    gif.append("\x01\x00\x01\x00\x80\x00\x00", 7);                 // 1 x 1, a global table of two colours
    gif.append("\x00\x00\x00\xff\xff\xff", 6);                     // black, white
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    for (const int delay : centiseconds) {
        if (delay >= 0) {
            gif.append("\x21\xf9\x04\x00", 4); // graphic control
            // The delay is stored low byte first: 300 hundredths are written as 0x2c, 0x01.
            gif.append(char(delay & 0xff)).append(char((delay >> 8) & 0xff));
            gif.append("\x00\x00", 2);
        }
        gif.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00", 9); // image at 0,0, 1 x 1
        // The descriptor above lacks its last byte, the flags, which either branch supplies. With
        // the local table flag set, the six colour bytes must follow directly.
        if (localTables)
            gif.append("\x80\xff\x00\x00\x00\x00\xff", 7); // two colours of its own: red, blue
        else
            gif.append('\x00');
        gif.append("\x02\x02\x44\x01\x00", 5); // LZW: clear, colour 0, end
    }
    gif.append('\x3b');
    return gif;
}

TEST(AnimatedGifTiming, FramesAreRepeatedByTheirShareOfTheCommonDivisor) {
    struct Case {
        std::vector<int> delays;
        std::vector<int> repeats;
        int frameMs;
        int durationMs;
    };
    // Delays are in milliseconds. The frame time is their greatest common divisor, and each repeat
    // is a delay divided by it: 30 and 45 share 15, giving 2 and 3 repeats and 5 * 15 = 75 ms in
    // total. Zero and negative delays are replaced by 100 before the division, so {0, 50} is
    // treated as {100, 50}.
    const Case cases[] = {
        {{50, 100, 150}, {1, 2, 3}, 50, 300},
        {{100, 100, 100, 100}, {1, 1, 1, 1}, 100, 400},
        {{30, 45}, {2, 3}, 15, 75},
        // No delay can be 0: a 0 or sub-millisecond delay plays as 100 ms instead of dividing by 0.
        {{0, 50}, {2, 1}, 50, 150},
        {{0}, {1}, 100, 100},
        {{-20, 100}, {1, 1}, 100, 200},
        {{}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto timing = AnimatedGif::timing(c.delays);
        EXPECT_EQ(timing.repeats, c.repeats);
        EXPECT_EQ(timing.frameMs, c.frameMs);
        EXPECT_EQ(timing.durationMs, c.durationMs);
    }
}

TEST(AnimatedGifDecoding, ThreeDelaysGiveSixFramesOverThreeTenths) {
    // 5, 10 and 15 hundredths are 50, 100 and 150 ms. Their divisor is 50, so the frames repeat 1,
    // 2 and 3 times: six entries covering 300 ms.
    const auto gif = AnimatedGif::fromData(gifWithDelays({5, 10, 15}));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->frames.size(), 6);
    EXPECT_EQ(gif->frameMs, 50);
    EXPECT_EQ(gif->durationMs, 300);
}

TEST(AnimatedGifDecoding, EachFrameShowsForTheDelayItsFileGivesOrATenth) {
    // 1/100 s stays 1/100 s; a delay of 0 and a frame without a delay of its own show for 0.1 s,
    // not for the delay of the frame before.
    for (const bool localTables : {false, true}) {
        SCOPED_TRACE(localTables ? "frames with their own colours" : "one colour table");
        // Covers a minimal delay, a long one, a frame without a control block, an explicit zero
        // and an uneven value. The frame without a block directly follows the 0.3 s one, so a
        // delay carried over from it would show.
        const QByteArray file = gifWithDelays({1, 30, -1, 0, 7}, localTables);
        // Delays for a single frame are reported in seconds, unlike the millisecond timing of the
        // whole animation.
        const double expected[] = {0.01, 0.3, 0.1, 0.1, 0.07};
        for (int i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ(AnimatedGif::delayForImageAtIndex(i, file), expected[i]) << "frame " << i;
        // An index past the end or below zero gets the default tenth of a second, not an error.
        EXPECT_DOUBLE_EQ(AnimatedGif::delayForImageAtIndex(5, file), 0.1) << "no such frame";
        EXPECT_DOUBLE_EQ(AnimatedGif::delayForImageAtIndex(-1, file), 0.1) << "no such frame";

        const auto gif = AnimatedGif::fromData(file);
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->frameMs, 10);
        EXPECT_EQ(gif->durationMs, 10 + 300 + 100 + 100 + 70);
        // At 10 ms per entry the five frames take 1 + 30 + 10 + 10 + 7 = 58 entries.
        EXPECT_EQ(gif->frames.size(), 58);
        // 15 / 10 is entry 1, the first copy of the second frame. That frame fills entries 1 to
        // 30, so 315 ms falls on entry 31, where the third begins.
        EXPECT_EQ(gif->frameAt(15), 1) << "the second frame follows the first after 10 ms";
        EXPECT_EQ(gif->frameAt(315), 31) << "the third frame follows after 300 ms more";
    }
    EXPECT_DOUBLE_EQ(AnimatedGif::delayForImageAtIndex(0, QByteArray("not a picture")), 0.1);
}

TEST(AnimatedGifDecoding, ZeroDelaysAndBadBytesNeverCrash) {
    ScopedPrintCapture capture;
    // Both zero delays become 100 ms, which is also their divisor, so each frame appears once.
    const auto zero = AnimatedGif::fromData(gifWithDelays({0, 0}));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->frames.size(), 2);
    EXPECT_EQ(zero->durationMs, 200);

    EXPECT_FALSE(AnimatedGif::fromData(QByteArray()));
    EXPECT_FALSE(AnimatedGif::fromData(QByteArray("GIF89a"))); // a header, no frame
    EXPECT_FALSE(AnimatedGif::fromData(QByteArray("not a picture at all")));
    QByteArray cut = gifWithDelays({5, 10});
    // Twelve bytes take away the end byte, five bytes of pixel data, the flags byte and five bytes
    // of the descriptor. The second frame's control block survives, so its delay is still in the
    // file although its picture is not.
    cut.chop(12); // the second frame's image data is cut off
    // What was readable before the cut plays; the frame list stays paired with its timing.
    const auto partial = AnimatedGif::fromData(cut);
    ASSERT_TRUE(partial) << "the first frame was whole";
    // Only the first frame is guaranteed, so the exact count is left open. The next check holds
    // for whatever count results: entries times frame time must equal the duration.
    EXPECT_GE(partial->frames.size(), 1);
    EXPECT_EQ(partial->frames.size(), static_cast<int>(partial->durationMs / partial->frameMs));
    EXPECT_FALSE(AnimatedGif::named(QStringLiteral("no-such-animation")));
}

TEST(AnimatedGifDecoding, BundledSplashLogosPlayOnceWithinTheirSplash) {
    struct Case {
        const char* name;
        const char* flavour;
        int copies; // short frames once each, the held last frame repeated
        QSize size;
    };
    // The copies add up to 30 entries for the first logo and 22 for the second; at 50 ms each that
    // is 1500 and 1100 ms, of which the last 700 and 500 hold the final frame.
    const Case cases[] = {
        {"zelvi_animation_logo", "zelvi", 16 + 700 / 50, QSize(320, 320)},
        {"splash-wayloom-transparent", "pell", 12 + 500 / 50, QSize(390, 844)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gif = AnimatedGif::named(QString::fromLatin1(c.name));
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->frameMs, 50);
        EXPECT_EQ(gif->frames.size(), c.copies);
        // The logo has drawn itself in and holds when its splash ends.
        EXPECT_EQ(gif->durationMs, animatedSplashMilliseconds(QString::fromLatin1(c.flavour)));
        const QImage& last = gif->frames.constLast();
        EXPECT_EQ(last.size(), c.size);
        // Transparent round the logo, so the launch picture shows; the logo drawn opaque.
        EXPECT_EQ(qAlpha(last.pixel(0, 0)), 0);
        // Sampling every second pixel in both directions visits a quarter of the picture.
        int opaque = 0;
        for (int y = 0; y < last.height(); y += 2)
            for (int x = 0; x < last.width(); x += 2)
                opaque += qAlpha(last.pixel(x, y)) == 255;
        EXPECT_GT(opaque, 500);
        // An eighth of all pixels is half of those sampled. For 320 x 320 that means fewer than
        // 12800 opaque samples out of 25600, and more than 500 so that a blank frame fails.
        EXPECT_LT(opaque, last.width() * last.height() / 8);
        // Frames differ as the logo draws itself.
        EXPECT_NE(gif->frames.constFirst(), last);
    }
}

TEST(AnimatedGifDecoding, UrlsOfLocalFilesAndResourcesPlayOthersGiveALine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("three.gif"));
    {
        // The inner scope closes the file, flushing its bytes to disk before any URL reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gifWithDelays({5, 10, 15}));
    }
    // Taken from the lookup by name, so the resource URL is compared with the same GIF and not
    // with a fixed number.
    const int bundledFrames =
        static_cast<int>(AnimatedGif::named(QStringLiteral("zelvi_animation_logo"))->frames.size());
    struct Case {
        QString url;
        int frames; // 0: no image
        // Part of the one line expected when no image results; null for the cases that play, which
        // must print nothing.
        const char* line;
    };
    // An empty or malformed URL, such as the one with an unclosed bracket, is reported as not
    // existing. One that parses but names nothing readable as a local file or resource is reported
    // as not convertible to data.
    const Case cases[] = {
        {QUrl::fromLocalFile(path).toString(), 6, nullptr},
        {QStringLiteral("qrc:/gif/zelvi_animation_logo.gif"), bundledFrames, nullptr},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.gif"))).toString(), 0,
         "cannot be turned into data"},
        {QUrl::fromLocalFile(dir.path()).toString(), 0, "cannot be turned into data"}, // a folder
        {QStringLiteral("https://example.invalid/logo.gif"), 0, "cannot be turned into data"},
        {QStringLiteral("logo.gif"), 0, "cannot be turned into data"}, // no scheme, no place
        {QStringLiteral("http://[::1/logo.gif"), 0, "does not exist"},
        {QString(), 0, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        ScopedPrintCapture capture;
        const auto gif = AnimatedGif::fromUrl(c.url);
        if (c.frames == 0) {
            EXPECT_FALSE(gif);
            // Must stop the test on a mismatch, since constFirst below needs a line to read.
            ASSERT_EQ(capture.lines().size(), 1);
            EXPECT_TRUE(capture.lines().constFirst().contains(QLatin1String(c.line)))
                << capture.text().toStdString();
        } else {
            ASSERT_TRUE(gif);
            EXPECT_EQ(gif->frames.size(), c.frames);
            EXPECT_TRUE(capture.lines().isEmpty());
        }
    }
    // Bytes that are no GIF at a readable place: no image, and the decoder says why.
    QFile text(dir.filePath(QStringLiteral("note.gif")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // Started after the file is written, so the single line counted comes from the load itself.
    ScopedPrintCapture capture;
    EXPECT_FALSE(AnimatedGif::fromUrl(QUrl::fromLocalFile(text.fileName()).toString()));
    EXPECT_EQ(capture.lines().size(), 1);
}

TEST(AnimatedGifPlayer, LoadsAGifLaterInPlaceOfWhatItShowed) {
    // By the bundled GIF's name and by the catalogue's data asset of that name.
    const std::pair<const char*, void (AnimatedGifView::*)(const QString&)> loaders[] = {
        {"bundled", &AnimatedGifView::loadGif},
        {"asset", &AnimatedGifView::loadGifAsset},
    };
    // Decoded directly on this thread as the reference for both asynchronous loaders.
    const auto expected = AnimatedGif::named(QStringLiteral("splash-wayloom-transparent"));
    ASSERT_TRUE(expected);
    for (const auto& [kind, load] : loaders) {
        SCOPED_TRACE(kind);
        AnimatedGifView view;
        // Connected before the load starts, so the change signal can't be missed.
        QSignalSpy changed(&view, &AnimatedGifView::imageChanged);
        (view.*load)(QStringLiteral("splash-wayloom-transparent"));
        // No event loop has run since the load call, so a finished worker can't have delivered its
        // result yet. The wait below turns the loop until the signal arrives or five seconds pass.
        EXPECT_FALSE(view.hasImage()) << "decoded on a worker; shown on a later turn of this thread";
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_TRUE(view.hasImage());
        EXPECT_EQ(view.frameCount(), expected->frames.size());
        EXPECT_EQ(view.frameMs(), expected->frameMs);
        EXPECT_EQ(view.durationMs(), expected->durationMs);

        // A name with nothing behind it empties the view.
        ScopedPrintCapture capture;
        (view.*load)(QStringLiteral("no-such-animation"));
        // Emptying the view emits the same signal as filling it, so the failed load can be waited
        // for in the same way.
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_FALSE(view.hasImage());
        EXPECT_EQ(view.frameCount(), 0);
        EXPECT_EQ(capture.lines().size(), 1);

        // A view gone before its GIF is decoded is left alone.
        auto* gone = new AnimatedGifView;
        (gone->*load)(QStringLiteral("zelvi_animation_logo"));
        delete gone;
        // Lets the pool's jobs finish after the view is deleted, then delivers events still queued
        // for this thread. A result that still reached for the view would do so here, inside the
        // test.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

TEST(AnimatedGifDecoding, CatalogueAssetsPlayAsTheBundledGifsAndAMissingOneGivesALine) {
    for (const char* name : {"zelvi_animation_logo", "splash-wayloom-transparent"}) {
        SCOPED_TRACE(name);
        const auto bundled = AnimatedGif::named(QString::fromLatin1(name));
        ASSERT_TRUE(bundled);
        ScopedPrintCapture capture;
        const auto asset = AnimatedGif::fromAsset(QString::fromLatin1(name));
        ASSERT_TRUE(asset);
        EXPECT_TRUE(capture.lines().isEmpty());
        EXPECT_EQ(asset->frameMs, bundled->frameMs);
        EXPECT_EQ(asset->durationMs, bundled->durationMs);
        // Compares the images themselves, entry by entry, so equal timing with different pictures
        // would fail.
        EXPECT_EQ(asset->frames, bundled->frames);
    }
    // Assets go by name alone: no extension, no path out of the catalogue's data.
    for (const char* name :
         {"no-such-animation", "zelvi_animation_logo.gif", "", "../fonts/materialdesignicons-webfont.ttf"}) {
        SCOPED_TRACE(name);
        ScopedPrintCapture capture;
        EXPECT_FALSE(AnimatedGif::fromAsset(QString::fromLatin1(name)));
        // Each rejected name prints exactly one line, the empty name included.
        ASSERT_EQ(capture.lines().size(), 1);
        EXPECT_TRUE(
            capture.lines().constFirst().contains(QLatin1String("cannot be turned into a data asset")))
            << capture.text().toStdString();
    }
}

TEST(AnimatedGifPlayer, FollowsTheClockLoopingAndPlacesByContentMode) {
    const auto gif = AnimatedGif::fromData(gifWithDelays({5, 10, 15}));
    ASSERT_TRUE(gif);
    // The loop has six entries of 50 ms, 300 ms in all. Elapsed time wraps round it: 650 leaves
    // 50, which is entry 1, and 300 is back at entry 0. An entry begins exactly on its multiple of
    // 50, and a negative time shows the first one.
    const std::pair<qint64, int> at[] = {{0, 0},   {49, 0},  {50, 1},  {149, 2}, {150, 3},
                                         {299, 5}, {300, 0}, {650, 1}, {-5, 0}};
    for (const auto& [elapsed, frame] : at)
        EXPECT_EQ(gif->frameAt(elapsed), frame) << elapsed << " ms";

    // The square could grow 4 times by width or 2 times by height. Fit takes the smaller factor,
    // giving 200 x 200 centred with 100 free on the left. Fill takes the larger, giving 400 x 400
    // that overhangs the top by 100.
    const QRectF wide(0, 0, 400, 200);
    EXPECT_EQ(AnimatedGifView::placement(QSizeF(100, 100), wide, AnimatedGifView::ScaleAspectFit),
              QRectF(100, 0, 200, 200));
    EXPECT_EQ(AnimatedGifView::placement(QSizeF(100, 100), wide, AnimatedGifView::ScaleAspectFill),
              QRectF(0, -100, 400, 400));
    // An empty picture or an empty area gives an empty rectangle, so neither scale is computed by
    // dividing by a zero size.
    EXPECT_TRUE(AnimatedGifView::placement(QSizeF(), wide, AnimatedGifView::ScaleAspectFit).isEmpty());
    EXPECT_TRUE(
        AnimatedGifView::placement(QSizeF(10, 10), QRectF(), AnimatedGifView::ScaleAspectFill).isEmpty());
}

TEST(Walkthrough, ButtonReadsSkipThenDoneAndLogsAfterEnding) {
    test::RecordingAnalytics analytics;
    WalkthroughContent content(analytics);
    // Pages count from 0. The label changes on index 2, the last of the three pages.
    EXPECT_EQ(content.buttonText(0), QStringLiteral("SKIP"));
    EXPECT_EQ(content.buttonText(1), QStringLiteral("SKIP"));
    EXPECT_EQ(content.buttonText(2), QStringLiteral("GET STARTED"));

    content.buttonPressed(0);
    content.buttonPressed(2);
    // Stops the test unless exactly these two events came, in this order, because the checks below
    // index into the list. Each event carries the label the button showed on the page where it was
    // pressed.
    ASSERT_EQ(analytics.named, (QStringList{QStringLiteral("onboarding_screens_skipped"),
                                            QStringLiteral("onboarding_completed")}));
    EXPECT_EQ(analytics.events[0].second->value(QStringLiteral("button_label")), QStringLiteral("SKIP"));
    EXPECT_EQ(analytics.events[1].second->value(QStringLiteral("button_label")),
              QStringLiteral("GET STARTED"));
}

TEST(Walkthrough, PagesJoinTheirRunsWithTheBoldOnesMarked) {
    const QStringList pages = WalkthroughContent().pageTexts();
    ASSERT_EQ(pages.size(), 3);
    // Spaces belong to the runs, so they may fall inside or outside the bold tags: the first page
    // has them outside, the third has one before its closing tag.
    EXPECT_EQ(pages[0],
              QStringLiteral("Plan every trip <b>in one place</b> – by train, tram, bus, bike or car."));
    EXPECT_EQ(pages[1], QStringLiteral("Live departures <b>for every stop near you.</b>"));
    EXPECT_EQ(pages[2], QStringLiteral("<b>Find parking </b>with prices and free spaces before you arrive."));
}

TEST(Welcome, SignInAsksForTheSheetAndGuestSetsTheFlagBeforeLogging) {
    test::SignInWorld world;
    test::RecordingAnalytics analytics;
    UserOnboardingController welcome(world.userStore, analytics);

    welcome.signIn();
    // One request was made, with true as its argument. Asking to sign in leaves the guest flag
    // unset.
    EXPECT_EQ(world.requests, std::vector<bool>{true});
    EXPECT_FALSE(world.userStore.isGuestUser());
    ASSERT_EQ(analytics.named, QStringList{QStringLiteral("signin_onboarding")});
    EXPECT_EQ(analytics.events[0].second->value(QStringLiteral("button_label")),
              QStringLiteral("SIGN IN WITH YOUR MOBILE"));

    bool guestWhenLogged = false;
    // Runs whenever the flag is published. Only the sign-in event has been logged by then if the
    // flag comes first; were the guest event logged earlier, the count would already be 2 and the
    // result false.
    auto guestSeen = world.userStore.isGuestUserProperty.publisher().sink(
        [&](bool guest) { guestWhenLogged = guest && analytics.named.size() == 1; });
    welcome.continueAsGuest();
    EXPECT_TRUE(guestWhenLogged) << "the flag is set before the event";
    EXPECT_TRUE(world.userStore.isGuestUser());
    // The choice is also written to the stored defaults under the guest key, not just held in
    // memory.
    EXPECT_TRUE(world.defaults.boolValue(QLatin1String(UserStore::guestUserKey)));
    ASSERT_EQ(analytics.named.size(), 2);
    EXPECT_EQ(analytics.named[1], QStringLiteral("cont_as_guest"));
    EXPECT_EQ(analytics.events[1].second->value(QStringLiteral("button_label")),
              QStringLiteral("CONTINUE AS GUEST"));
    EXPECT_EQ(welcome.orText(), QStringLiteral("OR"));
}

TEST(Welcome, RecordsTheSplashEachTimeItShowsAndItsOwnScreen) {
    test::SignInWorld world;
    UserOnboardingController welcome(world.userStore, world.analytics);
    // Two appearances must give two entries: repeats are not merged. The welcome screen's own
    // appearance is recorded under a different name.
    welcome.splashAppeared();
    welcome.splashAppeared();
    welcome.appeared();
    EXPECT_EQ(world.analytics.states,
              (QStringList{QStringLiteral("orvel:splash:home"), QStringLiteral("orvel:splash:home"),
                           QStringLiteral("orvel:introduction:home")}));
}

} // namespace
