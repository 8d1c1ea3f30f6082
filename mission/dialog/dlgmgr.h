#pragma once
// The mission dialog manager as the game update drives it.
#include <cstdint>

// Once per update while not paused, told whether a frame was drawn since the last one.
void dlgmgr_Update(int32_t frameDrawn);

// Mission dialogs: numbered exchanges of spoken lines with subtitles.

struct AudioSound;

// The line being started, handed to the callbacks.
struct DlgLineInfo {
    const char* text;  // subtitle, or null
    AudioSound* sound; // speech sample, or null
    uint8_t value;     // the line's byte value
    uint32_t words[3]; // the line's three word values
    uint32_t pan;
    uint32_t volume; // the speech entry's loudness until the volume callback sets it
    uint32_t pitch;
    uint32_t handle; // mixer channel handle once playing
};
// Non-zero: play the line (after setting its pan, volume and pitch).
using DlgVolumeCallback = int32_t (*)(DlgLineInfo* line);
using DlgTextCallback = void (*)(const char* text);

// Loads a dialog file ("DLG0") and its speech file: 1, or 0.
int32_t dlgmgr_Load(const char* name);
void dlgmgr_SetTickRate(int32_t rate);
void dlgmgr_SetVolumeCallback(DlgVolumeCallback callback);
void dlgmgr_SetTextCallback(DlgTextCallback callback);
// Starts the named dialog: 1, or 0.
int32_t dlgmgr_Play(const char* name);
void dlgmgr_Reset();
void dlgmgr_ReleaseFinished();
void dlgmgr_Free();

// Dialog n ("dlg%03i") is playing; it has been played and is no longer playing.
// STANDIN(script): no dialog ever plays: never playing, never finished
int32_t dlgmgr_IsPlaying(int32_t n);
int32_t dlgmgr_HasFinished(int32_t n);

// STANDIN(script): no dialogs are loaded or played; the calls asked for are kept here
struct DlgStandinCalls {
    char loaded[64];  // the last name given to dlgmgr_Load
    char played[64];  // the last name given to dlgmgr_Play
    int32_t tickRate; // the last rate set
    DlgVolumeCallback volume;
    DlgTextCallback text;
    uint32_t loads, plays, resets, releases, frees;
};
extern DlgStandinCalls dlgmgr_StandinCalls;
