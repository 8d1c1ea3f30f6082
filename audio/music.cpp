/*
 * Streams the tracks of a bank file to the mixer block by block while a script decides what comes
 * next. music_Open loads bank and script and starts the script thread; after that, each
 * music_Update either queues at most one block or, once the current track has no bytes left, runs
 * the script. music_SelectTrack sets the byte count that turns updates back to streaming. The
 * state is shared in file-level variables, and hooks for open, update and stop replace the
 * built-in work entirely.
 */
#include "audio/music.h"

#include "audio/mixer/audiomgr.h"
#include "audio/music_vm.h"
#include "foundation/files/bytes.h"
#include "platform/files.h"

#include <cstring>

namespace {

constexpr int32_t kFull = 255 << 16; // volumes are 16.16 values of 0..255

// Negative means that no bank is open.
int g_bank = -1;
int64_t g_bankSize = 0;
bool g_playing = false;
uint32_t g_format = 0;
MusicTrack g_tracks[MUSIC_MAX_TRACKS];
uint32_t g_trackCount = 0;
MusicScript* g_script = nullptr;
MusicHooks g_hooks = {};

uint32_t g_blockSize = 0;
// No bytes left is what hands control to the script.
int64_t g_bytesLeft = 0, g_samplesLeft = 0;
// The music and script volumes are multiplied for output; the script volume moves by g_fadeStep
// after each block.
int32_t g_musicVolume = kFull, g_scriptVolume = kFull, g_targetVolume = kFull, g_fadeStep = 0;
alignas(4) uint8_t g_block[MUSIC_BLOCK_BUFFER];

int32_t clampByte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Can be called with no bank open. Clearing the track count makes music_SelectTrack do nothing
// until another bank is read.
void closeBank()
{
    if (g_bank >= 0)
        plat_FileClose(g_bank);
    g_bank = -1;
    g_bankSize = 0;
    g_trackCount = 0;
    g_bytesLeft = g_samplesLeft = 0;
}

// A short read counts as failure. The sum is made in 64 bits, so a 32-bit offset near its limit
// cannot wrap past the size check. g_bankSize must be set first.
bool readAt(int64_t offset, void* out, uint32_t len)
{
    return offset >= 0 && offset + len <= g_bankSize && plat_FileReadAt(g_bank, out, len, offset) == int32_t(len);
}

bool readTracks()
{
    uint8_t h[MUSIC_HEADER_BYTES];
    if (!readAt(0, h, MUSIC_HEADER_BYTES) || std::memcmp(h, "SBF0", 4) != 0)
        return false;
    g_format = bytes_GetU32(h + 8);
    uint32_t table = bytes_GetU32(h + 16), count = bytes_GetU32(h + 20);
    // Has to come before the read, since raw and g_tracks have room for only MUSIC_MAX_TRACKS
    // entries.
    if (count > MUSIC_MAX_TRACKS)
        return false;
    uint8_t raw[MUSIC_MAX_TRACKS * MUSIC_TRACK_BYTES];
    if (!readAt(table, raw, count * MUSIC_TRACK_BYTES))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* t = raw + i * MUSIC_TRACK_BYTES;
        g_tracks[i] =
            MusicTrack{bytes_GetU32(t + 16), bytes_GetU32(t + 20), bytes_GetU32(t + 24), bytes_GetU32(t + 28)};
    }
    // Set last, so a table that fails to load leaves the count at the 0 from closeBank.
    g_trackCount = count;
    return true;
}

// One block of the current track into the buffer, zero-filled past the track's end.
bool readBlock()
{
    // Reads on from the file position that music_SelectTrack set. With blocks of 4096 and 1000
    // bytes left, it reads 1000 and clears 3096.
    uint32_t n = g_bytesLeft < g_blockSize ? uint32_t(g_bytesLeft) : g_blockSize;
    if (plat_FileRead(g_bank, g_block, n) != int32_t(n))
        return false;
    std::memset(g_block + n, 0, g_blockSize - n);
    return true;
}

void streamStep()
{
    if (g_bytesLeft <= 0) {
        music_RunScript();
        return;
    }
    if (audiomgr_GetStreamFill() > MUSIC_QUEUE_AHEAD)
        return;
    // A failed read leaves the counters alone, so the next update tries again.
    if (!readBlock())
        return;
    // Uses the whole parts only; two full volumes give 255 x 255 / 256 = 254.
    audio_SetStreamVolume(uint32_t((g_musicVolume >> 16) * (g_scriptVolume >> 16) / 256));
    if (g_format == MUSIC_FORMAT_PCM8) {
        uint32_t bytes = bytes_GetU32(g_block);
        // Eight header bytes precede the samples. The sum is 64-bit because a count of 0xFFFFFFFF
        // would wrap to 7 and pass.
        if (uint64_t(bytes) + 8 <= g_blockSize)
            audiomgr_QueueStreamPcm8(bytes, g_block + 8, g_block[4], g_block[5]);
    } else if (g_samplesLeft > 0) {
        // The last block may hold padding, so only the samples that belong to the track are
        // queued.
        uint32_t n = g_samplesLeft < MUSIC_BLOCK_SAMPLES ? uint32_t(g_samplesLeft) : MUSIC_BLOCK_SAMPLES;
        audiomgr_QueueStreamAdpcm(n, g_block, g_blockSize);
    }
    g_bytesLeft = g_bytesLeft > g_blockSize ? g_bytesLeft - g_blockSize : 0;
    g_samplesLeft = g_samplesLeft > MUSIC_BLOCK_SAMPLES ? g_samplesLeft - MUSIC_BLOCK_SAMPLES : 0;
    int32_t v = g_scriptVolume + g_fadeStep;
    g_scriptVolume = v < 0 ? 0 : v > kFull ? kFull : v;
}

} // namespace

// The table is copied, so the caller's need not outlive the call; null removes the hooks.
void music_SetHooks(const MusicHooks* hooks) { g_hooks = hooks ? *hooks : MusicHooks{}; }

int32_t music_LoadBank(const char* bank, const char* script)
{
    // The thread is stopped before the script it runs is freed. This teardown comes ahead of the
    // checks, so even a call that returns 0 has dropped the previous bank.
    music_Stop();
    music_FreeScript(g_script);
    g_script = nullptr;
    closeBank();
    if (!audio_IsOn() || !bank)
        return 0;
    g_bank = plat_FileOpen(bank, PLAT_OF_READ);
    if (g_bank < 0)
        return 0;
    g_bankSize = plat_FileSize(g_bank);
    g_script = music_LoadScript(script);
    if (!g_script || !readTracks()) {
        music_FreeScript(g_script);
        g_script = nullptr;
        closeBank();
        return 0;
    }
    return 1;
}

int32_t music_Open(const char* bank, const char* script, const char* entry)
{
    if (g_hooks.open)
        return g_hooks.open(bank, script, entry);
    if (!music_LoadBank(bank, script))
        return 0;
    music_StartThread(g_script, entry);
    g_playing = true;
    // With nothing left to stream, the first update runs the script.
    g_bytesLeft = g_samplesLeft = 0;
    g_blockSize = 0;
    g_musicVolume = g_scriptVolume = g_targetVolume = kFull;
    g_fadeStep = 0;
    audiomgr_StopStream();
    return 1;
}

void music_Update()
{
    if (g_hooks.update) {
        g_hooks.update();
        return;
    }
    if (g_playing)
        streamStep();
}

void music_Stop()
{
    if (g_hooks.stop) {
        g_hooks.stop();
        return;
    }
    if (!g_playing)
        return;
    g_playing = false;
    audiomgr_StopStream();
    music_ResetThread();
}

void music_Close()
{
    music_Stop();
    // Needed besides music_Stop, which skips the reset when nothing plays or a stop hook is set.
    music_ResetThread();
    music_FreeScript(g_script);
    g_script = nullptr;
    closeBank();
}

// 300 is stored as 255. The new value is heard from the next block queued.
void music_SetVolume(int32_t v) { g_musicVolume = clampByte(v) << 16; }

void music_SetVar(int32_t n, int32_t value)
{
    if (int32_t* w = music_GetVarAddr(n))
        *w = value;
}

// Null while nothing plays, in which case music_SetVar drops the value.
int32_t* music_GetVarAddr(int32_t n) { return g_playing ? music_ThreadGlobal(n) : nullptr; }

void music_SelectTrack(int32_t n)
{
    if (g_trackCount == 0 || g_bank < 0)
        return;
    // A negative n turns into a huge unsigned number, so it falls back to track 0 like any other
    // number out of range. The hook still gets n as passed.
    uint32_t index = uint32_t(n) < g_trackCount ? uint32_t(n) : 0;
    const MusicTrack& t = g_tracks[index];
    g_blockSize = t.blockSize;
    g_bytesLeft = t.dataLength;
    g_samplesLeft = t.sampleCount;
    // No audio: the marked kind, and blocks that would not fit the buffer or the bank.
    bool audio = t.blockSize != 0 && t.blockSize <= MUSIC_BLOCK_BUFFER &&
        uint64_t(t.dataOffset) + t.dataLength <= uint64_t(g_bankSize) &&
        plat_FileSeek(g_bank, int32_t(t.dataOffset), PLAT_SEEK_SET) == int32_t(t.dataOffset);
    // A track without audio ends at once, so the next update returns to the script.
    if (!audio)
        g_bytesLeft = g_samplesLeft = 0;
    // A track shorter than one block reaches its target with its only block.
    int64_t blocks = g_blockSize ? g_bytesLeft / g_blockSize : 0;
    // Spreads the change over the track's whole blocks: from full to 0 over 10 blocks is -16711680
    // / 10 = -1671168 each.
    g_fadeStep = int32_t((int64_t(g_targetVolume) - g_scriptVolume) / (blocks > 0 ? blocks : 1));
    if (g_hooks.trackChange)
        g_hooks.trackChange(n, &t);
}

void music_HostVolume(int32_t volume, int32_t alsoCurrent)
{
    // Sets only the goal. The step towards it is worked out in music_SelectTrack, so a fade begins
    // with the next track selected unless alsoCurrent makes the change at once.
    g_targetVolume = clampByte(volume) << 16;
    if (alsoCurrent)
        g_scriptVolume = g_targetVolume;
}

void music_HostEcho(int32_t value)
{
    if (g_hooks.echo)
        g_hooks.echo(value);
}
