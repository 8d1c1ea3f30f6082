#pragma once
// Fatal errors of the audio code: broken audio data ("AUDIOMGR:", "REVERB:")
// and a sound buffer that cannot be made. Neither returns.

// The program-error box with the text, then the program ends (exit code -1).
[[noreturn]] void audiomgr_Fatal(const char* text);
// The "Software Error" box with the text, then the program ends (exit code -1).
[[noreturn]] void audiomgr_FatalSoftware(const char* text);
