// The Qt speech wrapper over a scripted engine whose state reports come when the test says, as a
// real engine's do: late, and without telling which text they belong to.
#include "platform/speech/QtSpeechSynthesizer.h"
#include "platform/reactive/VirtualScheduler.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::speech;

namespace {

// An engine that does nothing by itself: say and stop only keep a record, and the state moves when
// a test calls report or sets failsInSay. That lets a test put a state change before or after any
// call of the synthesizer.
class ScriptedEngine final : public SpeechEngine {
public:
    State state() const override { return m_state; }
    // The text is given only while the state is error, so a reason read in any other state comes
    // out empty.
    QString errorString() const override { return m_state == State::error ? error : QString(); }
    QStringList localeNames() const override { return {QStringLiteral("en_AU")}; }
    void setLocaleName(const QString&) override {}
    void setRate(double) override {}
    // With failsInSay the state changes without a stateChanged signal. Whoever calls say learns of
    // this failure only by asking state() afterwards.
    void say(const QString& text) override {
        said.append(text);
        if (failsInSay)
            m_state = State::error;
    }
    void stop() override { ++stops; }
    void pause() override {}
    void resume() override {}

    // The state is stored before the signal goes out, so a slot that asks state() sees the same
    // value it was sent.
    void report(State state) {
        m_state = state;
        Q_EMIT stateChanged(state);
    }

    QStringList said;
    int stops = 0;
    QString error = QStringLiteral("no audio output device");
    bool failsInSay = false;

private:
    State m_state = State::ready;
};

// Writes finishes and cancellations into one list, so their order relative to each other is
// checked along with the texts.
struct Reports final : SpeechSynthesizerDelegate {
    void speechSynthesizerDidFinish(SpeechSynthesizer&, const Utterance& u) override {
        log.append(QStringLiteral("finished ") + u.text);
    }
    void speechSynthesizerDidCancel(SpeechSynthesizer&, const Utterance& u) override {
        log.append(QStringLiteral("cancelled ") + u.text);
    }
    QStringList log;
};

Utterance text(const char* t) {
    return Utterance{QString::fromLatin1(t), QStringLiteral("en-AU"), 0.45f};
}

} // namespace

// Engine reports carry no text, so a "ready" after two says could belong to either. The cases vary
// what the engine had reported before the stop and when its "ready" comes; the expected log is the
// same for each.
TEST(QtSpeech, AStoppedUtterancesLateReadyIsNotTheEndOfTheNextOne) {
    using S = SpeechEngine::State;
    struct Case {
        const char* name;
        // Whether the engine had begun speaking the first text when it was stopped, and whether its
        // "ready" for it comes after the second text was handed over.
        bool firstStarted;
        bool lateReady;
    };
    const Case cases[] = {
        {"stopped while speaking, ready after the next say", true, true},
        {"stopped while speaking, ready at once", true, false},
        {"stopped before it began, ready after the next say", false, true},
    };
    for (const Case& c : cases) {
        rx::VirtualScheduler scheduler;
        auto owned = std::make_unique<ScriptedEngine>();
        // Taken before ownership moves away. The synthesizer owns the engine from then on, so the
        // reference is good only while the synthesizer lives.
        ScriptedEngine& engine = *owned;
        QtSpeechSynthesizer synthesizer(scheduler, std::move(owned));
        Reports reports;
        synthesizer.setDelegate(&reports);

        synthesizer.speak(text("first"));
        if (c.firstStarted)
            engine.report(S::speaking);
        // The cancellation is reported for the stopped text, whether or not the engine had begun
        // it; the log check below expects it in all cases.
        synthesizer.stopSpeaking();
        EXPECT_EQ(engine.stops, 1) << c.name;
        if (!c.lateReady)
            engine.report(S::ready);
        synthesizer.speak(text("second"));
        if (c.lateReady)
            engine.report(S::ready); // the stopped text's end, arriving late
        // In the late cases a "ready" has just arrived while "second" is waiting to begin. Taking
        // it for the end of "second" would make this false and add a finish to the log.
        EXPECT_TRUE(synthesizer.isSpeaking()) << c.name;
        EXPECT_EQ(reports.log, QStringList{"cancelled first"}) << c.name;

        // Now the engine really begins "second", so the "ready" that follows is its own end.
        engine.report(S::speaking);
        engine.report(S::ready);
        EXPECT_FALSE(synthesizer.isSpeaking()) << c.name;
        EXPECT_EQ(reports.log, (QStringList{"cancelled first", "finished second"})) << c.name;
        EXPECT_EQ(engine.said, (QStringList{"first", "second"})) << c.name;
    }
}

TEST(QtSpeech, TextsFinishInTurnAndAFailingEngineFinishesLater) {
    using S = SpeechEngine::State;
    rx::VirtualScheduler scheduler;
    auto owned = std::make_unique<ScriptedEngine>();
    ScriptedEngine& engine = *owned;
    QtSpeechSynthesizer synthesizer(scheduler, std::move(owned));
    Reports reports;
    synthesizer.setDelegate(&reports);

    synthesizer.speak(text("one"));
    // Going through paused and back to speaking must not end the text; only "ready" does, hence a
    // single finish.
    engine.report(S::speaking);
    engine.report(S::paused);
    engine.report(S::speaking);
    engine.report(S::ready);
    EXPECT_EQ(reports.log, QStringList{"finished one"});

    // An engine error ends the text on a later turn, so a queue never stalls.
    synthesizer.speak(text("two"));
    engine.report(S::error);
    // Still one entry: the error has been reported, but the finish of "two" waits in the scheduler
    // until runPending.
    EXPECT_EQ(reports.log.size(), 1);
    scheduler.runPending();
    EXPECT_EQ(reports.log, (QStringList{"finished one", "finished two"}));
    EXPECT_FALSE(synthesizer.isSpeaking());
}

namespace {

// Global because Qt's message handler is a plain function pointer, and the lambda installed below
// cannot capture an object.
QStringList g_messages;

// Every message of the process's log while it lives.
class LogCapture {
public:
    // Empties the shared list and remembers the handler it replaces for the destructor to put
    // back. Two captures alive at once would share and clear the same list.
    LogCapture() {
        g_messages.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { g_messages << text; });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString text() const { return g_messages.join(QLatin1Char('\n')); }

private:
    QtMessageHandler m_previous;
};

} // namespace

// A text that cannot be said is logged as not said, with why, and never with the text: an
// instruction may name the house the traveller rides to. It still finishes, so a queue goes on.
TEST(QtSpeech, ATextNotSaidIsLoggedWithTheReasonAndWithoutTheText) {
    using S = SpeechEngine::State;
    // Four moments of failure: no engine at all, an error before the synthesizer exists, an error
    // left behind by say without a signal, and an error signalled after say.
    enum class Failure { noEngine, failedAtStart, failsInSay, reportsAnError };
    const struct {
        const char* name;
        Failure failure;
        const char* why;
    } cases[] = {
        {"no engine", Failure::noEngine, "no speech engine"},
        {"an engine that failed to start", Failure::failedAtStart, "no audio output device"},
        {"an engine that fails in say", Failure::failsInSay, "no audio output device"},
        {"an engine that reports an error later", Failure::reportsAnError, "no audio output device"},
    };
    const Utterance instruction{QStringLiteral("Arrive at 194 Pemberly Close"), QStringLiteral("en-AU"),
                                0.45f};
    for (const auto& c : cases) {
        // Declared first, so it also catches what is logged while the synthesizer is built and,
        // later, destroyed.
        LogCapture log;
        rx::VirtualScheduler scheduler;
        std::unique_ptr<ScriptedEngine> owned;
        if (c.failure != Failure::noEngine)
            owned = std::make_unique<ScriptedEngine>();
        // Null in the "no engine" case, where the synthesizer is handed an empty pointer; uses of
        // `engine` below are guarded or limited to cases that have one.
        ScriptedEngine* engine = owned.get();
        // Reported before the synthesizer is built, so the signal reaches no listener and the
        // failure can be seen only in the engine's state.
        if (c.failure == Failure::failedAtStart)
            engine->report(S::error);
        if (engine)
            engine->failsInSay = c.failure == Failure::failsInSay;
        QtSpeechSynthesizer synthesizer(scheduler, std::move(owned));
        Reports reports;
        synthesizer.setDelegate(&reports);

        synthesizer.speak(instruction);
        if (c.failure == Failure::reportsAnError)
            engine->report(S::error);
        // The finish comes on a later turn, so the log is read after the queue has run.
        scheduler.runPending();
        EXPECT_EQ(reports.log, QStringList{"finished Arrive at 194 Pemberly Close"}) << c.name;
        const QString written = log.text();
        EXPECT_FALSE(written.contains(QStringLiteral("Pemberly"))) << c.name << ": " << written.toStdString();
        EXPECT_TRUE(written.contains(QStringLiteral("a text was not said")))
            << c.name << ": " << written.toStdString();
        EXPECT_TRUE(written.contains(QLatin1String(c.why))) << c.name << ": " << written.toStdString();
    }
}
