#include "platform/speech/SpeechSynthesizer.h"
