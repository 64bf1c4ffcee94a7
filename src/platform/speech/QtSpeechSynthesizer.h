#pragma once

#include "platform/reactive/AnyCancellable.h"
#include "platform/speech/SpeechSynthesizer.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvel::rx {
class Scheduler;
}

namespace orvel::speech {

// The text-to-speech engine under QtSpeechSynthesizer: QTextToSpeech in the app, a scripted one
// in tests. It reports its state changes; a "ready" may come late, after the next say().
class SpeechEngine : public QObject {
    Q_OBJECT

public:
    enum class State { ready, speaking, paused, error };

    using QObject::QObject;
    virtual State state() const = 0;
    virtual QString errorString() const = 0;
    // The voices' locales, by name ("en_AU").
    virtual QStringList localeNames() const = 0;
    virtual void setLocaleName(const QString& name) = 0;
    // -1 (slowest) .. 1 (fastest), 0 normal.
    virtual void setRate(double rate) = 0;
    virtual void say(const QString& text) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;

Q_SIGNALS:
    void stateChanged(orvel::speech::SpeechEngine::State state);
};

// Speaks through QTextToSpeech (the flite engine offline, speech-dispatcher where it runs).
//
// - Voice: the engine's voice of the asked language ("en-AU"); when it has none, the closest
//   English one (British, then any other English), else the engine's default voice.
// - Rate: the 0..1 scale with 0.5 as normal speed maps onto the engine's -1..1 scale.
// - No engine, or an engine that fails (no sound device): nothing is said, the log says that a
//   text was not said and why (never the text: an instruction may name where the traveller goes),
//   and the utterance is reported finished on a later turn of the scheduler, so callers never
//   wait for speech that cannot come.
// - stopSpeaking() reports the cancelled utterance at once. The engine's later "ready" for it is
//   not taken for the end of the next utterance: each utterance has its generation, and a "ready"
//   ends the current one only after the engine has reported speaking it.
// The system's engine is one per process: use systemShared() (see there), never two at once.
// Main thread only.
class QtSpeechSynthesizer final : public QObject, public SpeechSynthesizer {
    Q_OBJECT

public:
    // Over the given engine (none: no engine, nothing is said).
    QtSpeechSynthesizer(rx::Scheduler& scheduler, std::unique_ptr<SpeechEngine> engine,
                        QObject* parent = nullptr);
    ~QtSpeechSynthesizer() override;

    // The synthesizer over the system's engine, shared by every caller while any of them holds it;
    // made afresh once none does. The flite engine keeps its voices process-wide and synthesizes
    // on a worker thread of its own: two engines alive at once (one synthesizing while another
    // starts, or unloads its voices as it goes) crash inside the library, so the process never
    // runs more than one.
    static std::shared_ptr<QtSpeechSynthesizer> systemShared(rx::Scheduler& scheduler);

    void speak(const Utterance& utterance) override;
    void stopSpeaking() override;
    void pauseSpeaking() override;
    void continueSpeaking() override;
    bool isSpeaking() const override { return m_current.has_value(); }
    std::optional<QString> setAudioActive(bool active) override;

    // Whether a speech engine loaded at all.
    bool hasEngine() const { return m_tts != nullptr; }
    // The engine the texts go to (nullptr without one).
    SpeechEngine* engine() const { return m_tts.get(); }
    // The voice picked for `language` among `available` (names like "en_AU"): the exact locale,
    // else "en_GB", else any English one; empty when none fits.
    static QString closestVoiceLocale(const QString& language, const QStringList& available);

private:
    // Over the system's default engine: only systemShared() makes one.
    explicit QtSpeechSynthesizer(rx::Scheduler& scheduler);
    void onStateChanged(SpeechEngine::State state);
    void finishCurrentLater();
    void applyVoice(const QString& language);

    rx::Scheduler& m_scheduler;
    std::unique_ptr<SpeechEngine> m_tts;
    std::optional<Utterance> m_current;
    // The generation of the current utterance, and the last one the engine reported speaking.
    quint64 m_generation = 0;
    quint64 m_speakingGeneration = 0;
    QString m_voiceLanguage;
    bool m_engineFailed = false;
    rx::AnyCancellable m_pendingFinish;
};

} // namespace orvel::speech
