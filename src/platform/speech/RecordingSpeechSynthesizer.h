#pragma once

#include "platform/speech/SpeechSynthesizer.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace orvel::speech {

// A synthesizer for tests and headless runs: it records every call and says nothing. An
// utterance stays "being said" until finishCurrent() (or stopSpeaking()) ends it, so tests decide
// when speech ends.
class RecordingSpeechSynthesizer final : public SpeechSynthesizer {
public:
    void speak(const Utterance& utterance) override;
    void stopSpeaking() override;
    void pauseSpeaking() override;
    void continueSpeaking() override;
    bool isSpeaking() const override { return speaking(); }
    std::optional<QString> setAudioActive(bool active) override;

    // Ends the utterance being said and reports it finished; false when nothing is being said.
    bool finishCurrent();
    // Makes isSpeaking() answer `speaking` regardless of the pending texts (nullopt: follow them).
    void forceSpeaking(std::optional<bool> speaking) { m_forcedSpeaking = speaking; }

    // Every text given to speak(), in order.
    std::vector<Utterance> spoken;
    int stopCount = 0;
    int pauseCount = 0;
    int continueCount = 0;
    // Every setAudioActive() call, in order.
    std::vector<bool> audioActivations;
    // The error setAudioActive() reports, when set.
    std::optional<QString> audioError;
    bool paused = false;

    // Whether isSpeaking() answers from the pending texts or from forceSpeaking().
    bool speaking() const { return m_forcedSpeaking.value_or(!m_pending.empty()); }

private:
    std::vector<Utterance> m_pending;
    std::optional<bool> m_forcedSpeaking;
};

} // namespace orvel::speech
