#pragma once
// Mission dialogs: numbered exchanges of spoken lines with subtitles, read from
// the mission's dialog file ("DLG0", extension "dbf") with the speech of its
// sound-trigger file ("<name>.lwf", else ".pwf"). The game update advances the
// playing dialogs line by line; the host announces each line to the clients.
// Main thread only.
#include <cstdint>

struct AudioSound;

constexpr uint32_t DLG_HEADER_BYTES = 28;
constexpr uint32_t DLG_IDDEF_BYTES = 32;
constexpr uint32_t DLG_HEAD_BYTES = 52;
constexpr uint32_t DLG_LINE_BYTES = 68;
constexpr uint32_t DLG_NAME = 24;
constexpr uint32_t DLG_QUEUE = 16;
constexpr uint32_t DLG_PLAYED_MAX = 255;
constexpr uint32_t DLG_SPEECH_MAX = 256;
constexpr uint32_t DLG_SPEECH_CHANNEL = 3;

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

// Loads a dialog file and its speech file: 1, or 0 (nothing kept). Every count
// and offset is checked against the file's bytes.
int32_t dlgmgr_Load(const char* name);
// The same over bytes in memory; speech from the named sound-trigger file when given.
int32_t dlgmgr_LoadBytes(const uint8_t* data, uint32_t size, const char* speechFile);
void dlgmgr_SetTickRate(int32_t rate);
void dlgmgr_SetVolumeCallback(DlgVolumeCallback callback);
void dlgmgr_SetTextCallback(DlgTextCallback callback);
// Starts the named dialog (case matters): 1, or 0 (unknown, or the queue is full).
int32_t dlgmgr_Play(const char* name);
// Removes the first playing slot of the dialog.
void dlgmgr_Stop(const char* name);
// Once per update while not paused, told whether a frame was drawn since the last one.
void dlgmgr_Update(int32_t frameDrawn);
// A client plays one line that the host announced; unknown names and line
// numbers outside the dialog are ignored.
void dlgmgr_PlayNetwork(int32_t prefix, const char* name, int32_t line);
// Empties the queue, the playing and the played counts.
void dlgmgr_Reset();
// Frees the samples of speech whose channel has stopped.
void dlgmgr_ReleaseFinished();
// Frees the dialogs, the lists and the speech file; clears the state.
void dlgmgr_Free();

// Dialog n ("dlg%03i") is playing; it has been played and is no longer playing.
int32_t dlgmgr_IsPlaying(int32_t n);
int32_t dlgmgr_HasFinished(int32_t n);

// Read-outs: dialogs loaded, the update rate and callbacks set, the dialogs
// playing and the names played (oldest first; null past the end).
uint32_t dlgmgr_Count();
int32_t dlgmgr_TickRate();
DlgVolumeCallback dlgmgr_VolumeCallback();
DlgTextCallback dlgmgr_TextCallback();
uint32_t dlgmgr_PlayingCount();
const char* dlgmgr_PlayedName(uint32_t i);
