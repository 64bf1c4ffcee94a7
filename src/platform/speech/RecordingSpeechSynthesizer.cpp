/*
 * Keeps a queue in m_pending whose front is the utterance being said: speak() appends,
 * finishCurrent() removes the front and stopSpeaking() empties it, and the last two then tell the
 * delegate.
 */
#include "platform/speech/RecordingSpeechSynthesizer.h"

namespace orvel::speech {

void RecordingSpeechSynthesizer::speak(const Utterance& utterance) {
    spoken.push_back(utterance);
    m_pending.push_back(utterance);
}

void RecordingSpeechSynthesizer::stopSpeaking() {
    ++stopCount;
    paused = false;
    if (m_pending.empty())
        return;
    // Copied because clear() destroys the element. Clearing comes before the callback, so a
    // speak() from inside it is kept; utterances still waiting get no callback.
    const Utterance current = m_pending.front();
    m_pending.clear();
    if (m_delegate)
        m_delegate->speechSynthesizerDidCancel(*this, current);
}

void RecordingSpeechSynthesizer::pauseSpeaking() {
    ++pauseCount;
    paused = true;
}

void RecordingSpeechSynthesizer::continueSpeaking() {
    ++continueCount;
    paused = false;
}

std::optional<QString> RecordingSpeechSynthesizer::setAudioActive(bool active) {
    audioActivations.push_back(active);
    return audioError;
}

bool RecordingSpeechSynthesizer::finishCurrent() {
    if (m_pending.empty())
        return false;
    const Utterance current = m_pending.front();
    m_pending.erase(m_pending.begin());
    if (m_delegate)
        m_delegate->speechSynthesizerDidFinish(*this, current);
    return true;
}

} // namespace orvel::speech
