#include "audio/speech.h"

dcb* speech_Object() { return nullptr; } // STANDIN(audio2): no dialog line names a speaker yet
