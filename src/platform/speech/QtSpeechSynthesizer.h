#pragma once

#include "platform/reactive/AnyCancellable.h"
#include "platform/speech/SpeechSynthesizer.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QTextToSpeech;

namespace orvel::rx {
class Scheduler;
}

namespace orvel::speech {

// Speaks through QTextToSpeech (the flite engine offline, speech-dispatcher where it runs).
//
// - Voice: the engine's voice of the asked language ("en-AU"); when it has none, the closest
//   English one (British, then any other English), else the engine's default voice.
// - Rate: the 0..1 scale with 0.5 as normal speed maps onto the engine's -1..1 scale.
// - No engine, or an engine that fails (no sound device): the text is logged, nothing is said,
//   and the utterance is reported finished on a later turn of the scheduler, so callers never
//   wait for speech that cannot come.
// - stopSpeaking() reports the cancelled utterance at once; the engine's later "ready" state for
//   it is not reported again.
// Main thread only.
class QtSpeechSynthesizer final : public QObject, public SpeechSynthesizer {
    Q_OBJECT

public:
    // `engine`: a QTextToSpeech engine name, or empty for the default engine.
    explicit QtSpeechSynthesizer(rx::Scheduler& scheduler, const QString& engine = {},
                                 QObject* parent = nullptr);
    ~QtSpeechSynthesizer() override;

    void speak(const Utterance& utterance) override;
    void stopSpeaking() override;
    void pauseSpeaking() override;
    void continueSpeaking() override;
    bool isSpeaking() const override { return m_current.has_value(); }
    std::optional<QString> setAudioActive(bool active) override;

    // Whether a speech engine loaded at all.
    bool hasEngine() const { return m_tts != nullptr; }
    // The voice picked for `language` among `available` (names like "en_AU"): the exact locale,
    // else "en_GB", else any English one; empty when none fits.
    static QString closestVoiceLocale(const QString& language, const QStringList& available);

private:
    void onStateChanged(int state);
    void finishCurrentLater();
    void applyVoice(const QString& language);

    rx::Scheduler& m_scheduler;
    QTextToSpeech* m_tts = nullptr;
    std::optional<Utterance> m_current;
    QString m_voiceLanguage;
    bool m_engineFailed = false;
    rx::AnyCancellable m_pendingFinish;
};

} // namespace orvel::speech
