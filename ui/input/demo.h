#pragma once
// Demo recording and playback: the player commands of a mission written to
// "swarc%0.3i.rcf" as they are queued, and fed back to cmd_Execute at the same
// updates. Main thread only, inside mission start, the input step and mission end.
#include <cstddef>
#include <cstdint>

constexpr uint32_t DEMO_HEADER_SIZE = 68;
constexpr uint32_t DEMO_RECORD_SIZE = 20;
// A recording stops growing past this many bytes (about 3 million commands).
constexpr uint32_t DEMO_MAX_BYTES = 64u << 20;

// The 68-byte header: who played which mission.
struct DemoHeader {
    char playerName[16]; // always terminated
    int32_t faceNumber;
    int32_t voice;         // 0 male, 1 female
    char missionName[36];  // always terminated
    uint32_t carriedFlags; // the campaign's carried mission switch word
    int32_t mapIcons;      // "mp_gpsicons"
};
// One queued command: id with the reverse mark in bit 31, the update it is due, a, b, c.
struct DemoRecord {
    uint32_t id, stamp;
    int32_t a, b, c;
};

// Field by field, little-endian. The decoders read exactly their size from
// bytes and terminate the texts within their fields.
void demo_EncodeHeader(const DemoHeader& h, uint8_t out[DEMO_HEADER_SIZE]);
void demo_DecodeHeader(const uint8_t in[DEMO_HEADER_SIZE], DemoHeader* h);
void demo_EncodeRecord(const DemoRecord& r, uint8_t out[DEMO_RECORD_SIZE]);
void demo_DecodeRecord(const uint8_t in[DEMO_RECORD_SIZE], DemoRecord* r);

// ---- the session switches, set from the program's command line
// Takes the option at word i ("/r", "/p" with the file name that follows, "/vt",
// any case); 1 when it was one (i then names the last word used), else 0.
int32_t demo_TakeOption(const char* const* words, uint32_t count, uint32_t* i);
// Sets or clears the switches directly (tests, the command line).
void demo_SetRecordSwitch(int32_t on);
void demo_SetPlaybackSwitch(const char* fileName); // null or "" switches it off
void demo_SetCaptureSwitch(int32_t on);
int32_t demo_RecordSwitch();
const char* demo_PlaybackSwitch(); // "" when off

// ---- mission start
// The random streams a recording depends on, seeded alike at every mission
// start: stream 1, rand and the world's update counter.
void demo_SeedMission();
// Full mission start, after the session settings are filled: opens the
// playback named by its switch (single player only) and takes its header into
// the session settings.
void demo_StartMission();
// Opens the playback file: header and the first record read ahead; the header
// goes into the session settings. 1 when it plays, 0 when the file cannot be
// opened or holds less than the header and one record.
int32_t rcf_ReadHeader(const char* fileName);
inline int32_t demo_OpenPlayback(const char* fileName) { return rcf_ReadHeader(fileName); }
// Opens the next free "swarc%0.3i.rcf" and writes the header from the session
// settings (rcf_WriteHeader). 1 when recording, 0 when no file could be made
// (all 1000 names taken, creation failed) or the game is a multiplayer one.
int32_t demo_OpenRecord();
int32_t rcf_WriteHeader();
// The number of the file being recorded (-1 none).
int32_t demo_RecordNumber();

// ---- while the mission runs
// Writes the command (as queued) when recording; ids 1 and 127 are not written.
void demo_RecordCommand(uint32_t id, uint32_t stamp, int32_t a, int32_t b, int32_t c);
// 1 while a playback file is open (also after its last record, until mission end).
int32_t demo_IsPlaying();
// 1 once the playback file has no further record.
int32_t demo_PlaybackEnded();
// The playback step of the input step: every pending record whose stamp has
// been reached runs through cmd_Execute (and is written to an open recording
// with the update number now). Ids of 512 and more are skipped.
void demo_PlaybackStep(uint32_t now);
// The pending record (valid while playing and not ended); for tests.
const DemoRecord* demo_PendingRecord();
// Reads the next usable record of the open playback file into the pending
// record; 0 when none is left (the playback has ended).
int32_t demo_ReadNext();

// ---- capture (playback with bit 1 of the program's debug word)
// The units of 1/16 ms the main loop adds for this frame: the measured ones, or
// the capture step (2 x 256 by default) while capturing.
uint32_t demo_FrameTime(uint32_t measured);
// After each drawn game frame: writes it as the next "SS%05d.tga" while capturing.
void demo_AfterFrame();
int32_t demo_Capturing();

// ---- mission end
// Closes the record file (its whole contents replace the file at once).
void demo_CloseRecord();
// Closes the playback file; only when one was open, sets the game-end code to
// 2 (leave the game) and switches playback off.
void demo_ClosePlayback();
// Closes both and clears the switches (program shutdown, tests).
void demo_Shutdown();
