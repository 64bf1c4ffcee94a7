#include "guidance/OrvelSpeech.h"

#include "app/common/DebugLog.h"

namespace orvel {

OrvelSpeech::OrvelSpeech(std::shared_ptr<speech::SpeechSynthesizer> speaker)
    : m_speaker(std::move(speaker)) {
    // The synthesizer is the process's one (a second engine would crash the first): a trip started
    // while another trip's text is still being said stops that text, and the earlier trip hears of
    // it, before this one takes the synthesizer over.
    if (m_speaker->isSpeaking())
        m_speaker->stopSpeaking();
    m_speaker->setDelegate(this);
    claimAudio();
}

void OrvelSpeech::claimAudio() {
    const auto error = m_speaker->setAudioActive(true);
    if (!error)
        return;
    print(QStringLiteral("SPEECH TO TEXT ERROR: ") + *error);
    if (!m_unavailable)
        m_unavailable = *error;
    if (m_onUnavailable && !m_toldUnavailable) {
        m_toldUnavailable = true;
        m_onUnavailable(*m_unavailable);
    }
}

void OrvelSpeech::setUnavailableHandler(std::function<void(const QString&)> handler) {
    m_onUnavailable = std::move(handler);
    if (m_onUnavailable && m_unavailable && !m_toldUnavailable) {
        m_toldUnavailable = true;
        m_onUnavailable(*m_unavailable);
    }
}

OrvelSpeech::~OrvelSpeech() {
    // The synthesizer outlives its trips: what this trip was saying ends with it.
    if (m_speaker->delegate() != this)
        return;
    m_speaker->setDelegate(nullptr);
    m_speaker->stopSpeaking();
}

void OrvelSpeech::textToSpeech(const QString& text, bool isSpeechImmediately, bool isCanSkip) {
    if (!isPlaySoundOpen)
        return;
    claimAudio();
    if (isCanSkip && !m_queue.isEmpty())
        return;
    if (isSpeechImmediately) {
        m_speaker->stopSpeaking();
        m_queue.clear();
    }
    if (!m_queue.isEmpty()) {
        m_queue.append(text);
        return;
    }
    m_queue.append(text);
    speakFirst();
}

void OrvelSpeech::speakFirst() {
    m_speaker->speak(speech::Utterance{m_queue.first(), kLanguage, kRate});
}

void OrvelSpeech::stopSound() {
    m_speaker->stopSpeaking();
    m_queue.clear();
}

void OrvelSpeech::pauseSound() {
    m_speaker->pauseSpeaking();
}

void OrvelSpeech::resumeSound() {
    m_speaker->continueSpeaking();
}

void OrvelSpeech::setPlaySoundOpen(bool open) {
    isPlaySoundOpen = open;
    stopSound();
}

void OrvelSpeech::speechSynthesizerDidFinish(speech::SpeechSynthesizer&, const speech::Utterance&) {
    // A text that could not be said (its engine failed on it: no sound device) ends as finished
    // too. Asking for the output again at once tells that failure with this text, not with the
    // next one, which may come many seconds later.
    if (!m_queue.isEmpty()) {
        m_queue.removeFirst();
        if (!m_queue.isEmpty()) {
            claimAudio();
            speakFirst();
            return;
        }
    }
    if (!m_speaker->isSpeaking()) {
        if (!m_toldUnavailable)
            claimAudio();
        m_speaker->setAudioActive(false);
    }
}

void OrvelSpeech::speechSynthesizerDidCancel(speech::SpeechSynthesizer&, const speech::Utterance&) {
    m_queue.clear();
}

} // namespace orvel
