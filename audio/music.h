#pragma once
// Music banks (".SBF", "SBF0") streamed onto the mixer's stream channels 1 and
// 2 under a compiled music script (".BIN", "SCR0") that runs on a small stack
// machine whenever the current track has been fully queued. The game talks to
// the script only through its global words (the menus set one per screen, the
// player's update words 2, 3 and 4); the script picks the tracks and the
// volume. The bank is a loose file read in blocks; the script is read whole
// through the file manager. Main thread only.
#include <cstdint>

constexpr uint32_t MUSIC_MAX_TRACKS = 500;
constexpr uint32_t MUSIC_BLOCK_BUFFER = 4352;  // the largest block a track may have
constexpr uint32_t MUSIC_NO_AUDIO = 65536;     // a block size this large marks a track without audio
constexpr uint32_t MUSIC_BLOCK_SAMPLES = 4068; // samples per channel of one ADPCM block
constexpr uint32_t MUSIC_QUEUE_AHEAD = 6;      // blocks waiting before the next is read
constexpr uint32_t MUSIC_HEADER_BYTES = 24;
constexpr uint32_t MUSIC_TRACK_BYTES = 32;
constexpr uint32_t MUSIC_FORMAT_PCM8 = 1; // any other format is IMA ADPCM

struct MusicTrack {
    uint32_t dataOffset;  // from the start of the bank
    uint32_t dataLength;  // bytes
    uint32_t blockSize;   // bytes; MUSIC_NO_AUDIO or more: no audio
    uint32_t sampleCount; // per channel (ADPCM)
};

// Replaceable hooks; none is set by the game. Open, stop and update take over
// those calls when set; track change is told each selected track; echo gets
// the argument of the script's "GEcho".
struct MusicHooks {
    int32_t (*open)(const char* bank, const char* script, const char* entry);
    void (*stop)();
    void (*update)();
    void (*trackChange)(int32_t number, const MusicTrack* track);
    void (*echo)(int32_t value);
};
// Copies the hooks (null: none).
void music_SetHooks(const MusicHooks* hooks);

// Opens the bank and its script (music_LoadBank), starts the script's thread at
// the entry (exact name, else the first entry; none for a script without
// entries), resets the volumes to 255 and stops the stream channels. 1, or 0
// when audio is off or the bank or script is missing or damaged. The music
// volume is set after this call.
int32_t music_Open(const char* bank, const char* script, const char* entry);
// Stops and closes what is open, then opens the bank (its header and track
// table checked against it; more than 500 tracks refused) and loads the
// script. 1, or 0 with nothing left open.
int32_t music_LoadBank(const char* bank, const char* script);
// Per frame: runs the script when the track is used up, else queues the next
// block while no more than six wait.
void music_Update();
// Playing ends: the stream channels stop and the script's thread is reset.
void music_Stop();
// Stops, frees the script and closes the bank.
void music_Close();
// Music volume: below 0 -> 0, above 255 -> 255.
void music_SetVolume(int32_t v);
// Global word n of the running script; nothing while no music plays or for a
// word outside the script's globals.
void music_SetVar(int32_t n, int32_t value);
// Address of global word n, or null (not playing, or n outside the globals).
int32_t* music_GetVarAddr(int32_t n);
// The script's track instructions: a number not below the track count plays
// track 0 (the number is reported as given); a bank of no tracks selects
// nothing. A track whose block size is 0 or larger than the block buffer, or
// whose data does not lie within the bank, has no audio.
void music_SelectTrack(int32_t n);
