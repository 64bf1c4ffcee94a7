#pragma once

#include "platform/speech/SpeechSynthesizer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// The spoken guidance instructions of one trip: a queue of texts said one at a time in an
// Australian English voice (the closest English voice where that one is missing).
//
// textToSpeech(text, immediately, canSkip):
// - nothing when the sound switch is off (the audio output is not even claimed);
// - a skippable text is dropped while anything is queued (checked before `immediately`);
// - an immediate text stops what is being said and empties the queue first;
// - otherwise the text waits at the end of the queue; the first one of an empty queue is said.
// A finished text makes room for the next; after the last one the audio output is released.
// When the audio output cannot be had (no speech engine, no sound device), the unavailability
// handler hears of it once, with the reason, however often speech is tried afterwards.
// A cancelled text empties the queue (the synthesizer reports it inside stopSpeaking(), before the
// text that caused the stop is queued, so the queue always mirrors what is said).
// The synthesizer may be shared with an earlier trip's speech: a new one takes it over, stopping
// what the earlier one was saying; one destroyed while it holds the synthesizer stops its own text.
// Main thread only.
class OrvelSpeech final : private speech::SpeechSynthesizerDelegate {
public:
    static constexpr float kRate = 0.45f;
    static inline const QString kLanguage = QStringLiteral("en-AU");

    explicit OrvelSpeech(std::shared_ptr<speech::SpeechSynthesizer> speaker);
    ~OrvelSpeech() override;
    OrvelSpeech(const OrvelSpeech&) = delete;
    OrvelSpeech& operator=(const OrvelSpeech&) = delete;

    bool isPlaySoundOpen = true;
    const QStringList& speechTextList() const { return m_queue; }
    speech::SpeechSynthesizer& speaker() const { return *m_speaker; }

    void textToSpeech(const QString& text, bool isSpeechImmediately, bool isCanSkip);
    void stopSound();
    void pauseSound();
    void resumeSound();
    // The sound switch changed: take the value, stop at once and empty the queue.
    void setPlaySoundOpen(bool open);
    // Told once that speech cannot be heard; called at once when that is already known.
    void setUnavailableHandler(std::function<void(const QString& reason)> handler);

private:
    void speechSynthesizerDidFinish(speech::SpeechSynthesizer& synthesizer,
                                    const speech::Utterance& utterance) override;
    void speechSynthesizerDidCancel(speech::SpeechSynthesizer& synthesizer,
                                    const speech::Utterance& utterance) override;
    void speakFirst();
    void claimAudio();

    std::shared_ptr<speech::SpeechSynthesizer> m_speaker;
    QStringList m_queue;
    std::optional<QString> m_unavailable;
    bool m_toldUnavailable = false;
    std::function<void(const QString&)> m_onUnavailable;
};

} // namespace orvel
