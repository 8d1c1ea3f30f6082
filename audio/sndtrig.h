#pragma once
// Sound-trigger files (".lwf") and their named sound sets. Game code asks for a
// set by name; a set has up to eight layers of up to eight members, each naming
// a sound entry of the file. Playing a set picks one member per audible layer
// (in sequence, in a rotation from a random start, or at random), varies its
// pitch, attenuates it by distance and starts it on a channel the mixer picks.
// Entries load on demand (or at file load when a layer asks), from samples
// inside the file or, for kind "LWF1", from a separate sound file per entry.
// Names compare without regard to case. Main thread only.
#include <cstdint>

#include "audio/mixer/audiomgr_sound.h"
#include "foundation/types.h"

constexpr uint32_t SNDTRIG_MAX_LAYERS = 8;
constexpr uint32_t SNDTRIG_MAX_MEMBERS = 8;
constexpr uint32_t SNDTRIG_NAME = 24;       // entry and set names, terminated
constexpr uint32_t SNDTRIG_FILE_NAME = 256; // kind "LWF1": an entry's sound file name
constexpr uint32_t SNDTRIG_RECORD_NAME = 132;

// Record sizes in the file.
constexpr uint32_t SNDTRIG_ENTRY_BYTES = 52;
constexpr uint32_t SNDTRIG_TRIGGER_BYTES = 12;
constexpr uint32_t SNDTRIG_SET_BYTES = 80;
constexpr uint32_t SNDTRIG_LAYER_BYTES = 48;
constexpr uint32_t SNDTRIG_MEMBER_BYTES = 28;
// Header fields the loader takes from the file, by their offset in it.
constexpr uint32_t SNDTRIG_HEADER_MIN = 24;   // through the file-names offset
constexpr uint32_t SNDTRIG_HEADER_NAME = 60;  // a longer header names the record
constexpr uint32_t SNDTRIG_HEADER_FULL = 196; // through the minimum volume
constexpr uint32_t SNDTRIG_SET_HEADER_MIN = 12;

// Layer flags.
enum : uint32_t {
    SNDTRIG_POSITIONAL = 0x01, // the pan is the request's bearing, else straight ahead
    SNDTRIG_VIEW_FIRST = 0x02, // audible with the layer mask's bit 0x02 (first-person view)
    SNDTRIG_VIEW_OUTSIDE = 0x04,
    SNDTRIG_SEQUENCE = 0x10,
    SNDTRIG_MATCH = 0x20, // must equal the mask's 0x20 when the set's flag bit 0 is set
    SNDTRIG_PRELOAD = 0x40,
    SNDTRIG_ROTATE = 0x80,
    SNDTRIG_ROTATING = 0x100, // run time: a rotation is under way
};

struct SndTrigFile;

struct SoundEntry {
    char name[SNDTRIG_NAME];
    uint32_t dataOffset; // samples inside: where the entry's sound image starts
    uint32_t dataSize;   // 0 = no sample in the file
    uint8_t tag;         // sndtrig_GetEntryTag; the dialog lines' loudness
    uint8_t preload;
    uint8_t loaded;
    AudioSound* sound;    // set while loaded; a main-heap block of the file's memory id
    const char* fileName; // kind "LWF1": the entry's sound file
};

struct LayerMember {
    SoundEntry* entry; // null when the file has no entries
    uint32_t pitchBase, pitchRange;
    uint32_t volumeScale; // 256 = unchanged
    uint32_t maximum;     // 0..255: cap of the attenuated volume and reverb send
};

struct SoundLayer {
    uint16_t memberCount; // 0..8
    uint16_t seqPos;      // below the member count
    uint16_t range;       // whole units; 0 = no attenuation
    uint16_t farRange;    // whole units; 0 = none
    uint32_t flags;
    uint16_t rotationStart;
    LayerMember* members; // memberCount of them
};

struct SoundSet {
    char name[SNDTRIG_NAME];
    uint32_t pitchBase, pitchRange; // 16.16
    uint32_t layerCount;            // 0..8
    SoundLayer* layers;
    uint32_t range; // whole units
    uint32_t flags; // bit 0: layers' 0x20 must match the layer mask's
    SndTrigFile* file;
};

using SndTrigLoader = int32_t (*)(SoundEntry* entry, SndTrigFile* file);

// A loaded trigger file; a cleared record is an unloaded file.
struct SndTrigFile {
    uint32_t headerSize;
    char kind[4];
    uint32_t entryCount, triggerCount, setHeaderOffset, fileNamesOffset;
    char (*fileNames)[SNDTRIG_FILE_NAME];
    SoundEntry* entries;
    uint8_t* triggers; // trigger count x 12 bytes, kept as read
    uint32_t setHeaderSize, setCount, setRecordsOffset;
    SoundSet* sets;
    char name[SNDTRIG_RECORD_NAME]; // the file's name; a header reaching past 60 bytes replaces it
    char path[260];                 // what was opened: samples inside are read again from it
    uint32_t minVolume;             // a chosen member starts only this loud or louder
    uint32_t memId;
    uint32_t loaded;
    SndTrigLoader loader;
};

// What a caller asks of a set.
struct SoundRequest {
    uint32_t pitch;   // 16.16; 0 = 0x10000
    uint32_t bearing; // the pan byte, used by positional layers
    uint32_t volume;  // 0..255
    Fixed16 distance; // from the listener
};

// Loads the file into the record under the memory id (-1: none). 1 when
// loaded or already loaded; 0 when it cannot be opened or its counts, offsets
// or sizes do not fit it (the record stays cleared; a damaged file is logged).
int32_t sndtrig_Load(const char* name, SndTrigFile* file, uint32_t memId);
int32_t sndtrig_LoadFile(const char* name, SndTrigFile* file);
// Stops the channels that play the file's sounds, frees every block of the
// file and clears the record.
void sndtrig_Unload(SndTrigFile* file);

// The entry of that name, or null (samples inside: an entry of data size 0 is absent).
SoundEntry* sndtrig_FindEntry(const char* name, SndTrigFile* file);
// The entry's sound, loading it first; null when absent or not loadable.
AudioSound* sndtrig_GetSample(const char* name, SndTrigFile* file);
// The entry's tag, -1 when absent.
int32_t sndtrig_GetEntryTag(const char* name, SndTrigFile* file);
// Runs the file's sample loader on an entry not loaded yet: 1 when loaded.
int32_t sndtrig_LoadEntry(SoundEntry* entry, SndTrigFile* file);
SoundSet* sndtrig_FindSet(const char* name, SndTrigFile* file);

// Plays the set (its own file loads the members); the number of chosen sounds
// examined for starting (0..8).
int32_t sndtrig_PlaySet(const SoundSet* set, const SoundRequest* request, SndTrigFile* file);
// Finds the set and plays it; 0 when the file has no sets or no such set.
int32_t sndtrig_PlayByName(const char* name, const SoundRequest* request, SndTrigFile* file);

// Which layers may play (2 first-person view, 4 outside views; 6 at start); the old mask.
uint32_t sndtrig_SetLayerMask(uint32_t mask);
// Loudness of a sound at a distance (integers of one unit): 0 at or past the
// range; else the attenuated volume (capped) in bits 8 and up and the reverb
// send (capped) in the low byte.
uint32_t sndtrig_Attenuate(int32_t distance, int32_t range, uint32_t volume, uint32_t cap);
