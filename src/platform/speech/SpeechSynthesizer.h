#pragma once

#include <QString>

#include <optional>

namespace orvel::speech {

// One text to say, with the voice's language ("en-AU") and a rate on a 0..1 scale where 0.5 is
// the engine's normal speed.
struct Utterance {
    QString text;
    QString language;
    float rate = 0.5f;

    friend bool operator==(const Utterance&, const Utterance&) = default;
};

class SpeechSynthesizer;

// Told when an utterance ends. Both calls come on the main thread.
class SpeechSynthesizerDelegate {
public:
    virtual ~SpeechSynthesizerDelegate() = default;
    // The utterance was said to its end (or could not be said at all: a missing engine or sound
    // device counts as finished, so a queue of texts never stalls).
    virtual void speechSynthesizerDidFinish(SpeechSynthesizer& synthesizer, const Utterance& utterance) = 0;
    // The utterance was stopped by stopSpeaking(). Reported synchronously, inside stopSpeaking().
    virtual void speechSynthesizerDidCancel(SpeechSynthesizer& synthesizer, const Utterance& utterance) = 0;
};

// Says texts one at a time. speak() while another text is being said stops nothing: the new text
// waits inside the synthesizer (callers keep their own queue and speak one at a time).
//
// The audio side: setAudioActive() claims or releases the sound output for spoken texts; on the
// desktop there is no other audio to duck, so it only reports whether output is possible.
// It returns an error text when it is not.
// Main thread only.
class SpeechSynthesizer {
public:
    virtual ~SpeechSynthesizer() = default;

    void setDelegate(SpeechSynthesizerDelegate* delegate) { m_delegate = delegate; }
    SpeechSynthesizerDelegate* delegate() const { return m_delegate; }

    virtual void speak(const Utterance& utterance) = 0;
    // Stops at once; the utterance being said is reported cancelled before this returns.
    virtual void stopSpeaking() = 0;
    virtual void pauseSpeaking() = 0;
    virtual void continueSpeaking() = 0;
    virtual bool isSpeaking() const = 0;
    virtual std::optional<QString> setAudioActive(bool active) = 0;

protected:
    SpeechSynthesizerDelegate* m_delegate = nullptr;
};

} // namespace orvel::speech
