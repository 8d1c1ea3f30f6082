#pragma once
// Music banks streamed under a compiled music script. Main thread only.
// Calls marked "For now" do nothing yet: their stand-ins carry STANDIN(audio2).
#include <cstdint>

// Stops and releases the music stream. For now: stops the stream channels.
void music_Close();
// Global variable n of the running music script; nothing while none runs. For now: nothing.
void music_SetVar(int32_t n, int32_t value);
// Per-frame streaming while the menu music is open. For now: nothing.
void music_Update();
// Opens a music bank (".SBF") and its compiled script (".BIN") and starts the
// named script; the volumes become 255.
void music_Open(const char* bank, const char* script, const char* name);
// Music volume 0..255 (negative: 0).
void music_SetVolume(int32_t volume);
