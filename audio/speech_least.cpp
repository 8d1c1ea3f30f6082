#include "audio/speech.h"

#include "audio/sound.h"

// Only scripted speech (mixer channel 0, whose level the talking channel reads) has a
// source object; dialog lines name no speaker.
dcb* speech_Object() { return sound_SpeechObject(); }
