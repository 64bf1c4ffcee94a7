/*
 * Says one utterance at a time through a speech engine and turns the engine's state changes into
 * finished or cancelled reports to a delegate. speak() fills m_current and raises m_generation;
 * onStateChanged() notes which generation was spoken and ends the utterance on the matching ready.
 * Texts that cannot be said end through finishCurrentLater() instead. Each of these paths empties
 * m_current before it calls the delegate, so the delegate can start the next text from inside the
 * callback.
 */
#include "platform/speech/QtSpeechSynthesizer.h"

#include "platform/reactive/Scheduler.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSpeech, "orvel.speech")

namespace orvel::speech {

namespace {

// QTextToSpeech as the synthesizer's engine.
class QtEngine final : public SpeechEngine {
public:
    QtEngine()
        : m_tts(new QTextToSpeech(this)) {
        // Connected after the QTextToSpeech is built, so a state reached during its construction
        // is not signalled; the synthesizer reads state() once to catch that.
        connect(m_tts, &QTextToSpeech::stateChanged, this,
                [this](QTextToSpeech::State state) { Q_EMIT stateChanged(fromQt(state)); });
        qCInfo(lcSpeech).noquote() << "speech engine loaded:" << m_tts->engine();
    }
    State state() const override { return fromQt(m_tts->state()); }
    QString errorString() const override { return m_tts->errorString(); }
    QStringList localeNames() const override {
        QStringList names;
        const QList<QLocale> locales = m_tts->availableLocales();
        for (const QLocale& locale : locales)
            names.append(locale.name());
        return names;
    }
    void setLocaleName(const QString& name) override { m_tts->setLocale(QLocale(name)); }
    void setRate(double rate) override { m_tts->setRate(rate); }
    void say(const QString& text) override { m_tts->say(text); }
    // Immediate cuts the speech off where it is instead of letting the engine reach the end of a
    // word or sentence.
    void stop() override { m_tts->stop(QTextToSpeech::BoundaryHint::Immediate); }
    void pause() override { m_tts->pause(QTextToSpeech::BoundaryHint::Immediate); }
    void resume() override { m_tts->resume(); }

private:
    // Whatever is not speaking, paused or an error counts as ready, which onStateChanged() may
    // take for the end of an utterance.
    static State fromQt(QTextToSpeech::State state) {
        switch (state) {
        case QTextToSpeech::Speaking:
            return State::speaking;
        case QTextToSpeech::Paused:
            return State::paused;
        case QTextToSpeech::Error:
            return State::error;
        default:
            return State::ready;
        }
    }

    QTextToSpeech* m_tts;
};

// Returns null when no engine is installed; the synthesizer accepts that and reports each text as
// finished without saying it.
std::unique_ptr<SpeechEngine> systemEngine() {
    if (QTextToSpeech::availableEngines().isEmpty()) {
        qCInfo(lcSpeech) << "no speech engine installed; nothing is said";
        return nullptr;
    }
    return std::make_unique<QtEngine>();
}

} // namespace

QtSpeechSynthesizer::QtSpeechSynthesizer(rx::Scheduler& scheduler)
    : QtSpeechSynthesizer(scheduler, systemEngine()) {}

QtSpeechSynthesizer::QtSpeechSynthesizer(rx::Scheduler& scheduler, std::unique_ptr<SpeechEngine> engine,
                                         QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_tts(std::move(engine)) {
    if (!m_tts)
        return;
    // This is the only place that sets m_engineFailed, so a failed start holds for the life of the
    // object. Errors that come later are handled for each utterance, and the engine is tried again
    // with the next one.
    if (m_tts->state() == SpeechEngine::State::error) {
        qCInfo(lcSpeech) << "speech engine failed to start:" << m_tts->errorString();
        m_engineFailed = true;
    }
    connect(m_tts.get(), &SpeechEngine::stateChanged, this, &QtSpeechSynthesizer::onStateChanged);
}

QtSpeechSynthesizer::~QtSpeechSynthesizer() {
    // The engine is destroyed after this body and may still signal a state change while it stops;
    // with no delegate set, that reaches nobody.
    m_delegate = nullptr;
}

std::shared_ptr<QtSpeechSynthesizer> QtSpeechSynthesizer::systemShared(rx::Scheduler& scheduler) {
    // A weak pointer, so the cache itself does not keep the engine loaded. While a synthesizer is
    // held, the scheduler passed by a later caller is not used.
    static std::weak_ptr<QtSpeechSynthesizer> shared;
    if (auto held = shared.lock())
        return held;
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<QtSpeechSynthesizer> made(new QtSpeechSynthesizer(scheduler));
    shared = made;
    return made;
}

// For "en-AU" the name looked for is "en_AU". If only "en_US" and "en_GB" exist, the result is
// "en_GB"; with "en_US" alone it is "en_US". The last step works for other languages too: "de-AT"
// finds "de_DE", while a list without German gives an empty string.
QString QtSpeechSynthesizer::closestVoiceLocale(const QString& language, const QStringList& available) {
    QString wanted = language;
    wanted.replace(QLatin1Char('-'), QLatin1Char('_'));
    const auto has = [&](const QString& name) { return available.contains(name, Qt::CaseInsensitive); };
    if (has(wanted))
        return wanted;
    const QString base = wanted.section(QLatin1Char('_'), 0, 0);
    if (base == QLatin1String("en") && has(QStringLiteral("en_GB")))
        return QStringLiteral("en_GB");
    const auto same = std::find_if(available.begin(), available.end(), [&](const QString& name) {
        return name.section(QLatin1Char('_'), 0, 0).compare(base, Qt::CaseInsensitive) == 0;
    });
    if (same != available.end())
        return *same;
    return {};
}

void QtSpeechSynthesizer::applyVoice(const QString& language) {
    if (!m_tts || language == m_voiceLanguage)
        return;
    // Remembered even when no voice fits, so the voices are searched and the miss is logged once
    // per change of language, not for each text.
    m_voiceLanguage = language;
    const QString chosen = closestVoiceLocale(language, m_tts->localeNames());
    if (chosen.isEmpty()) {
        qCInfo(lcSpeech) << "no voice for" << language << "; using the engine's default voice";
        return;
    }
    m_tts->setLocaleName(chosen);
}

void QtSpeechSynthesizer::speak(const Utterance& utterance) {
    if (m_current) {
        // One at a time: the caller's queue hands over the next text when this one ends.
        qCWarning(lcSpeech) << "speak while speaking; the earlier text is replaced";
    }
    m_current = utterance;
    // Raised before the engine is touched, because say() may signal states before it returns. If
    // utterance 1 was spoken and stopped, this makes 2 while m_speakingGeneration is still 1, so a
    // late ready is ignored; once the engine reports speaking, both are 2 and the next ready
    // counts.
    ++m_generation;
    // A text that cannot be said is logged as failed with the reason, never with the text itself:
    // an instruction may name the traveller's destination.
    if (!m_tts || m_engineFailed) {
        qCInfo(lcSpeech).noquote() << "a text was not said:"
                                   << (m_tts ? QStringLiteral("the speech engine failed to start: ") +
                                                   m_tts->errorString()
                                             : QStringLiteral("no speech engine"));
        finishCurrentLater();
        return;
    }
    applyVoice(utterance.language);
    // 0.5 becomes 0, 0.75 becomes 0.5 and 0 becomes -1; a rate of 1.5 would give 2 and is clamped
    // to 1.
    m_tts->setRate(std::clamp((static_cast<double>(utterance.rate) - 0.5) * 2.0, -1.0, 1.0));
    m_tts->say(utterance.text);
    // An engine already in the error state may not signal a change, so the state is read here as
    // well. m_current is checked again because say() may have ended the utterance through
    // onStateChanged().
    if (m_current && m_tts->state() == SpeechEngine::State::error) {
        qCInfo(lcSpeech).noquote() << "a text was not said: speech failed:" << m_tts->errorString();
        finishCurrentLater();
    }
}

void QtSpeechSynthesizer::finishCurrentLater() {
    // The handle is kept so that stopSpeaking() can cancel the report. The closure checks
    // m_current because the utterance may have ended in another way by the time it runs.
    m_pendingFinish = m_scheduler.schedule([this] {
        if (!m_current)
            return;
        const Utterance done = *std::exchange(m_current, std::nullopt);
        if (m_delegate)
            m_delegate->speechSynthesizerDidFinish(*this, done);
    });
}

void QtSpeechSynthesizer::onStateChanged(SpeechEngine::State state) {
    // After stopSpeaking() nothing is current, so the engine's ready for the stopped text ends
    // here.
    if (!m_current)
        return;
    if (state == SpeechEngine::State::speaking) {
        m_speakingGeneration = m_generation;
        return;
    }
    if (state == SpeechEngine::State::paused)
        return;
    if (state == SpeechEngine::State::error) {
        // Reported on a later turn: an engine may fail inside say() itself.
        qCInfo(lcSpeech).noquote() << "a text was not said: speech engine error:" << m_tts->errorString();
        finishCurrentLater();
        return;
    }
    // Ready: the end of the current utterance only once the engine has spoken it; before that it
    // is the late end of one stopped earlier.
    if (m_speakingGeneration != m_generation)
        return;
    const Utterance done = *std::exchange(m_current, std::nullopt);
    if (m_delegate)
        m_delegate->speechSynthesizerDidFinish(*this, done);
}

void QtSpeechSynthesizer::stopSpeaking() {
    // Cancelled first: a report left waiting would otherwise end the next utterance as soon as one
    // was started.
    m_pendingFinish.cancel();
    if (!m_current)
        return;
    // Emptied before stop(), since the engine may signal ready from inside that call and the
    // utterance would then be reported as finished as well as cancelled.
    const Utterance cancelled = *std::exchange(m_current, std::nullopt);
    if (m_tts && !m_engineFailed)
        m_tts->stop();
    if (m_delegate)
        m_delegate->speechSynthesizerDidCancel(*this, cancelled);
}

// m_current is kept, so isSpeaking() stays true during a pause and the utterance can still finish
// or be cancelled.
void QtSpeechSynthesizer::pauseSpeaking() {
    if (m_tts && !m_engineFailed)
        m_tts->pause();
}

void QtSpeechSynthesizer::continueSpeaking() {
    if (m_tts && !m_engineFailed)
        m_tts->resume();
}

// Changes nothing in the engine: it only tells whether speech could be heard, with an empty result
// meaning yes. Deactivating succeeds even without an engine. The first test must stay ahead of the
// second, which uses m_tts unchecked.
std::optional<QString> QtSpeechSynthesizer::setAudioActive(bool active) {
    if (active && (!m_tts || m_engineFailed))
        return QStringLiteral("no speech engine");
    // An engine that failed to say a text (no sound device) cannot be heard either.
    if (active && m_tts->state() == SpeechEngine::State::error)
        return QStringLiteral("speech failed: ") + m_tts->errorString();
    return std::nullopt;
}

} // namespace orvel::speech

#include "moc_QtSpeechSynthesizer.cpp"
