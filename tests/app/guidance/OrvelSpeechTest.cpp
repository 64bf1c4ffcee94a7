#include "guidance/OrvelSpeech.h"
#include "app/common/DebugLog.h"
#include "platform/reactive/VirtualScheduler.h"
#include "platform/speech/QtSpeechSynthesizer.h"
#include "platform/speech/RecordingSpeechSynthesizer.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

struct SpeechWorld {
    std::shared_ptr<speech::RecordingSpeechSynthesizer> synth =
        std::make_shared<speech::RecordingSpeechSynthesizer>();
    OrvelSpeech speech{synth};
    QStringList spoken() const {
        QStringList texts;
        for (const auto& u : synth->spoken)
            texts.append(u.text);
        return texts;
    }
};

} // namespace

TEST(OrvelSpeech, TextsAreSaidOneAfterAnotherInTheAustralianVoiceAtTheSlowerRate) {
    SpeechWorld w;
    w.speech.textToSpeech("one", false, false);
    w.speech.textToSpeech("two", false, false);
    EXPECT_EQ(w.spoken(), QStringList{"one"});
    EXPECT_EQ(w.speech.speechTextList(), (QStringList{"one", "two"}));
    ASSERT_TRUE(w.synth->finishCurrent());
    EXPECT_EQ(w.spoken(), (QStringList{"one", "two"}));
    EXPECT_EQ(w.synth->spoken[1].language, QStringLiteral("en-AU"));
    EXPECT_FLOAT_EQ(w.synth->spoken[1].rate, 0.45f);
    ASSERT_TRUE(w.synth->finishCurrent());
    EXPECT_TRUE(w.speech.speechTextList().isEmpty());
    // The last one releases the sound output.
    EXPECT_FALSE(w.synth->audioActivations.back());
}

TEST(OrvelSpeech, SkippableAndImmediateTexts) {
    struct Case {
        const char* name;
        bool busy;
        bool immediately;
        bool canSkip;
        QStringList queueAfter;
        QStringList spokenAfter;
    };
    const std::vector<Case> cases{
        {"skippable while busy is dropped", true, false, true, {"a", "b"}, {"a"}},
        {"skippable and immediate while busy is dropped", true, true, true, {"a", "b"}, {"a"}},
        {"skippable when idle is said", false, false, true, {"x"}, {"x"}},
        {"immediate cuts in and empties the queue", true, true, false, {"x"}, {"a", "x"}},
        {"plain waits at the end", true, false, false, {"a", "b", "x"}, {"a"}},
    };
    for (const Case& c : cases) {
        SpeechWorld w;
        if (c.busy) {
            w.speech.textToSpeech("a", false, false);
            w.speech.textToSpeech("b", false, false);
        }
        w.speech.textToSpeech("x", c.immediately, c.canSkip);
        EXPECT_EQ(w.speech.speechTextList(), c.queueAfter) << c.name;
        EXPECT_EQ(w.spoken(), c.spokenAfter) << c.name;
        EXPECT_EQ(w.synth->stopCount, c.immediately && !c.canSkip ? 1 : 0) << c.name;
    }
}

TEST(OrvelSpeech, SoundSwitchOffSaysNothingAndDoesNotClaimTheOutput) {
    SpeechWorld w;
    w.speech.textToSpeech("a", false, false);
    w.speech.textToSpeech("b", false, false);
    const auto activations = w.synth->audioActivations.size();
    w.speech.setPlaySoundOpen(false);
    EXPECT_TRUE(w.speech.speechTextList().isEmpty());
    EXPECT_EQ(w.synth->stopCount, 1);
    EXPECT_FALSE(w.synth->isSpeaking());
    w.speech.textToSpeech("c", false, false);
    EXPECT_EQ(w.synth->audioActivations.size(), activations);
    EXPECT_EQ(w.spoken(), QStringList{"a"});
    w.speech.setPlaySoundOpen(true);
    w.speech.textToSpeech("d", false, false);
    EXPECT_EQ(w.spoken(), (QStringList{"a", "d"}));
}

TEST(OrvelSpeech, OutputIsReleasedOnlyWhenTheSynthesizerIsQuiet) {
    SpeechWorld w;
    w.speech.textToSpeech("a", false, false);
    w.synth->forceSpeaking(true);
    const auto before = w.synth->audioActivations.size();
    w.synth->finishCurrent();
    EXPECT_EQ(w.synth->audioActivations.size(), before);
    w.synth->forceSpeaking(std::nullopt);
    w.speech.textToSpeech("b", false, false);
    w.synth->finishCurrent();
    EXPECT_FALSE(w.synth->audioActivations.back());
}

TEST(OrvelSpeech, ATextThatCouldNotBeSaidIsToldWhenItEndsOnce) {
    // The output was claimed without complaint; the engine then failed on the text itself and
    // reported it finished. The failure is told then, alone or with a text waiting behind it, and
    // only once however many texts follow.
    for (const bool another : {false, true}) {
        SpeechWorld w;
        QStringList told;
        w.speech.setUnavailableHandler([&told](const QString& reason) { told.append(reason); });
        w.speech.textToSpeech("first", false, false);
        if (another)
            w.speech.textToSpeech("second", false, false);
        ASSERT_TRUE(told.isEmpty()) << another;
        w.synth->audioError = QStringLiteral("No audio device available");
        ASSERT_TRUE(w.synth->finishCurrent());
        EXPECT_EQ(told, QStringList{"No audio device available"}) << another;
        // A queue of texts never stalls on it.
        EXPECT_EQ(w.spoken().size(), another ? 2 : 1) << another;
        while (w.synth->finishCurrent()) {
        }
        w.speech.textToSpeech("later", false, false);
        w.synth->finishCurrent();
        EXPECT_EQ(told.size(), 1) << another;
    }
}

namespace {
QStringList g_qtMessages;
} // namespace

// Without a way to be heard (no speech engine here), the app's log says that speech failed and why,
// and never holds an instruction: one may name the house the traveller rides to.
TEST(OrvelSpeech, WithoutSoundTheLogTellsWhySpeechFailedAndHoldsNoInstruction) {
    g_qtMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { g_qtMessages << text; });
    QString printed;
    {
        ScopedPrintCapture log;
        rx::VirtualScheduler scheduler;
        OrvelSpeech speech(std::make_shared<speech::QtSpeechSynthesizer>(scheduler, nullptr));
        speech.textToSpeech(QStringLiteral("Turn left onto Wattle Street"), false, false);
        speech.textToSpeech(QStringLiteral("Arrive at 194 Pemberly Close"), false, false);
        scheduler.runPending();
        scheduler.runPending();
        EXPECT_TRUE(speech.speechTextList().isEmpty());
        printed = log.text();
    }
    qInstallMessageHandler(previous);
    const QString written = printed + g_qtMessages.join(QLatin1Char('\n'));
    EXPECT_TRUE(printed.contains(QStringLiteral("SPEECH TO TEXT ERROR: no speech engine")))
        << written.toStdString();
    EXPECT_EQ(g_qtMessages.filter(QStringLiteral("a text was not said: no speech engine")).size(), 2)
        << written.toStdString();
    for (const char* instruction : {"Wattle", "Pemberly"})
        EXPECT_FALSE(written.contains(QLatin1String(instruction))) << written.toStdString();
}

// Trips share the process's one synthesizer: a new trip's speech takes it over from an earlier
// trip still speaking, and neither trip's end disturbs the other's texts.
TEST(OrvelSpeech, ASecondTripTakesTheSynthesizerOverFromTheFirst) {
    auto synth = std::make_shared<speech::RecordingSpeechSynthesizer>();
    auto first = std::make_unique<OrvelSpeech>(synth);
    first->textToSpeech("first trip, one", false, false);
    first->textToSpeech("first trip, two", false, false);

    OrvelSpeech second(synth);
    // The earlier trip's text was stopped and its queue emptied: none of it is said any more.
    EXPECT_EQ(synth->stopCount, 1);
    EXPECT_FALSE(synth->isSpeaking());
    EXPECT_TRUE(first->speechTextList().isEmpty());

    second.textToSpeech("second trip, one", false, false);
    second.textToSpeech("second trip, two", false, false);
    // The earlier trip going away leaves the new trip's speech alone.
    first.reset();
    EXPECT_EQ(synth->stopCount, 1);
    ASSERT_TRUE(synth->finishCurrent());
    EXPECT_EQ(second.speechTextList(), QStringList{"second trip, two"});
    EXPECT_EQ(synth->spoken.back().text, QStringLiteral("second trip, two"));
}

// A trip that goes while it holds the synthesizer stops its own text and lets go of it.
TEST(OrvelSpeech, ATripThatGoesStopsWhatItWasSaying) {
    auto synth = std::make_shared<speech::RecordingSpeechSynthesizer>();
    {
        OrvelSpeech trip(synth);
        trip.textToSpeech("turn left", false, false);
        EXPECT_TRUE(synth->isSpeaking());
    }
    EXPECT_FALSE(synth->isSpeaking());
    EXPECT_EQ(synth->delegate(), nullptr);
}
