#pragma once
// The cinematic player as the main loop and the game session reach it.
#include <cstdint>

// 1 while the player skips a cinematic or a dialog line: the main loop then
// runs ticks back to back and draws nothing.
extern int32_t cine_SkipActive;

// The cinematic render target (512 x 256), and its release.
void cine_CreateTarget();
void cine_DestroyTarget();
// Frees every cinematic event.
void cine_FreeAll();
// Loads the current mission's cinematic, rewinds its clock, advances it one update.
void cine_LoadForMission();
void cine_ResetClock();
void cine_Tick();
// Non-zero while a cinematic plays.
int32_t cine_IsPlaying();
// Asks that the playing cinematic be skipped.
void cine_RequestSkip();
// Frees every cinematic event, loads the mission's cinematic, rewinds its
// clock and advances it one update.
void cine_ReloadForMission();
// Starts the mission's ending cinematic (a single-player success).
void cine_Play();
// The cinematic player's key handler: non-zero when it used the command.
int32_t cine_HandleKey(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);
