/*
 * Collects the player's commands of a mission as bytes in memory, and reads such a file back to
 * run them again. While recording, g_rec gets the header from rcf_WriteHeader and one 20-byte
 * record per demo_RecordCommand; its bytes go to disk at open and again at close. While playing,
 * g_play keeps one record read ahead, and demo_PlaybackStep runs it once its stamp is due. The two
 * sides are independent, so a playback can itself be recorded.
 */
#include "ui/input/demo.h"

#include "foundation/files/bytes.h"
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "mission/session/game_frame.h"
#include "net/netgame.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/userdata.h"
#include "ui/input/input.h"
#include "ui/input/keys.h"
#include "world/objects/obj.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kCaptureStep = 2;     // frames of 256 units each
constexpr uint32_t kCaptureBit = 2;      // bit 1 of the program's debug word
constexpr uint32_t kCommandLine = 1;     // opening the command line is not recorded
constexpr uint32_t kCaptureToggle = 127; // nor is the capture toggle

struct Switches {
    int32_t record = 0;
    int32_t capture = 0;
    char playback[260] = {};
};
Switches g_switch;

// The recording lives in memory and replaces its file at once when it closes,
// so that a file on disk is always whole.
struct Recording {
    bool open = false;
    int32_t number = -1;
    char name[16] = {};
    std::vector<uint8_t> bytes;
    // Set by the first record that does not fit; later records are then dropped until the
    // recording closes.
    bool full = false;
};
Recording g_rec;

struct Playback {
    FILE* file = nullptr;
    // The file stays open after its last record, so this flag is what tells a finished playback
    // from a running one.
    int32_t ended = 0;
    // Holds a due or future record only while file is open and ended is 0.
    DemoRecord pending{};
};
Playback g_play;

// Writing byte by byte fixes the order on any host: 0x80000009 becomes 09 00 00 80.
void put32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void putText(uint8_t* out, const char* text, size_t size)
{
    // Clearing the field first supplies the terminator and leaves no stray bytes behind a short
    // text. At most size - 1 characters follow, 15 for the player name; null text leaves the field
    // all zero.
    std::memset(out, 0, size);
    for (size_t n = 0; text && n + 1 < size && text[n]; ++n)
        out[n] = static_cast<uint8_t>(text[n]);
}

void getText(char* out, const uint8_t* in, size_t size)
{
    std::memcpy(out, in, size);
    out[size - 1] = 0; // a field filled to its end still ends inside it
}

void append(const uint8_t* p, size_t n)
{
    if (g_rec.full)
        return;
    // A record goes in whole or not at all, so the limit cannot cut one in two. With the 68-byte
    // header, 3,355,439 records of 20 bytes fit into 64 MiB.
    if (g_rec.bytes.size() + n > DEMO_MAX_BYTES) {
        g_rec.full = true;
        errlog_Printf("demo_RecordCommand(): %s is full; the rest of the mission is not recorded", g_rec.name);
        return;
    }
    g_rec.bytes.insert(g_rec.bytes.end(), p, p + n);
}

bool writeRecording()
{
    return plat_WriteFileReplace(g_rec.name, g_rec.bytes.data(), static_cast<uint32_t>(g_rec.bytes.size()), 0644) == 0;
}

void closePlaybackFile()
{
    if (g_play.file)
        std::fclose(g_play.file);
    g_play = Playback{};
}

} // namespace

void demo_EncodeHeader(const DemoHeader& h, uint8_t out[DEMO_HEADER_SIZE])
{
    // Fields sit at 0, 16, 20, 24, 60 and 64, which ends at 68. The decoder uses the same offsets,
    // so both must change together.
    putText(out, h.playerName, 16);
    put32(out + 16, static_cast<uint32_t>(h.faceNumber));
    put32(out + 20, static_cast<uint32_t>(h.voice));
    putText(out + 24, h.missionName, 36);
    put32(out + 60, h.carriedFlags);
    put32(out + 64, static_cast<uint32_t>(h.mapIcons));
}

void demo_DecodeHeader(const uint8_t in[DEMO_HEADER_SIZE], DemoHeader* h)
{
    getText(h->playerName, in, 16);
    h->faceNumber = static_cast<int32_t>(bytes_GetU32(in + 16));
    h->voice = static_cast<int32_t>(bytes_GetU32(in + 20));
    getText(h->missionName, in + 24, 36);
    h->carriedFlags = bytes_GetU32(in + 60);
    h->mapIcons = static_cast<int32_t>(bytes_GetU32(in + 64));
}

void demo_EncodeRecord(const DemoRecord& r, uint8_t out[DEMO_RECORD_SIZE])
{
    put32(out, r.id);
    put32(out + 4, r.stamp);
    // Signed arguments travel as their 32-bit pattern: -1 is stored as FF FF FF FF and decodes to
    // -1 again.
    put32(out + 8, static_cast<uint32_t>(r.a));
    put32(out + 12, static_cast<uint32_t>(r.b));
    put32(out + 16, static_cast<uint32_t>(r.c));
}

void demo_DecodeRecord(const uint8_t in[DEMO_RECORD_SIZE], DemoRecord* r)
{
    r->id = bytes_GetU32(in);
    r->stamp = bytes_GetU32(in + 4);
    r->a = static_cast<int32_t>(bytes_GetU32(in + 8));
    r->b = static_cast<int32_t>(bytes_GetU32(in + 12));
    r->c = static_cast<int32_t>(bytes_GetU32(in + 16));
}

// ---- switches

int32_t demo_TakeOption(const char* const* words, uint32_t count, uint32_t* i)
{
    // The caller must pass an index below count; only the word after "/p" is checked against it.
    const char* w = words[*i];
    if (str_CompareNoCase(w, "/r") == 0) {
        g_switch.record = 1;
        return 1;
    }
    if (str_CompareNoCase(w, "/vt") == 0) {
        g_switch.capture = 1;
        return 1;
    }
    if (str_CompareNoCase(w, "/p") == 0) {
        // The file name is used up with the option; "/p" alone plays nothing.
        if (*i + 1 < count)
            demo_SetPlaybackSwitch(words[++*i]);
        return 1;
    }
    return 0;
}

void demo_SetRecordSwitch(int32_t on) { g_switch.record = on ? 1 : 0; }
void demo_SetCaptureSwitch(int32_t on) { g_switch.capture = on ? 1 : 0; }
void demo_SetPlaybackSwitch(const char* fileName)
{
    // Names longer than 259 characters are cut to fit the buffer.
    std::snprintf(g_switch.playback, sizeof g_switch.playback, "%s", fileName ? fileName : "");
}
int32_t demo_RecordSwitch() { return g_switch.record; }
const char* demo_PlaybackSwitch() { return g_switch.playback; }

// ---- mission start

void demo_SeedMission()
{
    // A recording replays only when every mission starts from the same draws,
    // as the first mission of a fresh program does.
    math_RandomState = 0;
    plat_SRand(1);
    obj_WorldUpdateCounter = 0;
}

void demo_StartMission()
{
    // A playback that is already open keeps its place, since rcf_ReadHeader would start over. Its
    // result is dropped because a failure is already logged and the mission then runs as an
    // ordinary one.
    if (g_switch.playback[0] && !net_MultiplayerGame && !g_play.file)
        (void)rcf_ReadHeader(g_switch.playback);
}

int32_t rcf_ReadHeader(const char* fileName)
{
    // The former playback closes first, even when the new name turns out to be unusable.
    closePlaybackFile();
    if (!fileName || !fileName[0])
        return 0;
    FILE* f = plat_FileOpenStream(fileName, "rb");
    if (!f) {
        errlog_Printf("rcf_ReadHeader(): Unable to open %s", fileName);
        return 0;
    }
    uint8_t head[DEMO_HEADER_SIZE];
    if (std::fread(head, 1, sizeof head, f) != sizeof head) {
        std::fclose(f);
        errlog_Printf("rcf_ReadHeader(): %s is shorter than its header", fileName);
        return 0;
    }
    // demo_ReadNext reads through g_play.file, so the file must be in place first. The session
    // settings are not touched until this read succeeds, so a failed open leaves them as they
    // were.
    g_play.file = f;
    if (!demo_ReadNext()) {
        closePlaybackFile();
        errlog_Printf("rcf_ReadHeader(): %s holds no command", fileName);
        return 0;
    }
    DemoHeader h{};
    demo_DecodeHeader(head, &h);
    GameStartSettings& g = game_StartSettings;
    str_CopyCut(g.playerName, h.playerName, sizeof g.playerName);
    g.faceNumber = h.faceNumber;
    g.gender = h.voice == 1 ? 1 : 0;
    str_CopyCut(g.missionFile, h.missionName, sizeof g.missionFile);
    g.campaignFlags = h.carriedFlags;
    g.gpsIcons = h.mapIcons;
    // demo_Capturing tests the debug bit and not the switch, so the switch must be set before the
    // playback opens.
    if (g_switch.capture)
        g.debugOptions |= kCaptureBit;
    return 1;
}

int32_t demo_ReadNext()
{
    if (!g_play.file) {
        g_play.ended = 1;
        return 0;
    }
    uint8_t r[DEMO_RECORD_SIZE];
    // A file of 68 + 30 bytes yields one record; the 10 bytes left over are not decoded.
    if (std::fread(r, 1, sizeof r, g_play.file) != sizeof r) {
        g_play.ended = 1; // a cut last record ends the playback
        return 0;
    }
    demo_DecodeRecord(r, &g_play.pending);
    g_play.ended = 0;
    return 1;
}

int32_t rcf_WriteHeader()
{
    const GameStartSettings& g = game_StartSettings;
    DemoHeader h{};
    str_CopyCut(h.playerName, g.playerName, sizeof h.playerName);
    h.faceNumber = g.faceNumber;
    h.voice = g.gender;
    str_CopyCut(h.missionName, g.missionFile, sizeof h.missionName);
    h.carriedFlags = g.campaignFlags;
    h.mapIcons = g.gpsIcons;
    uint8_t head[DEMO_HEADER_SIZE];
    demo_EncodeHeader(h, head);
    // assign throws away whatever the buffer held, so the header must be written before the first
    // record. Writing the file at once shows at open whether the name can be created.
    g_rec.bytes.assign(head, head + sizeof head);
    return writeRecording() ? 1 : 0;
}

int32_t demo_OpenRecord()
{
    // A recording still open is saved before its state is reused.
    demo_CloseRecord();
    if (net_MultiplayerGame)
        return 0; // recordings are of single-player missions
    for (int32_t n = 0; n <= 999; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "swarc%03d.rcf", n);
        // The lowest free number wins: with 000 and 002 on disk, the new file is swarc001.rcf.
        if (file_RawExists(name))
            continue;
        // The name must be set before rcf_WriteHeader, which writes to g_rec.name.
        str_CopyCut(g_rec.name, name, sizeof g_rec.name);
        g_rec.number = n;
        if (!rcf_WriteHeader()) {
            errlog_Printf("demo_OpenRecord(): Unable to create %s", name);
            g_rec = Recording{};
            return 0;
        }
        g_rec.open = true;
        return 1;
    }
    return 0;
}

int32_t demo_RecordNumber() { return g_rec.open ? g_rec.number : -1; }

// ---- while the mission runs

void demo_RecordCommand(uint32_t id, uint32_t stamp, int32_t a, int32_t b, int32_t c)
{
    if (!g_rec.open)
        return;
    // The reverse mark is masked off for the test, so reversed forms of the two commands are left
    // out as well; other ids are stored with their mark.
    const uint32_t plain = id & ~CMD_REVERSE;
    if (plain == kCommandLine || plain == kCaptureToggle)
        return;
    uint8_t r[DEMO_RECORD_SIZE];
    demo_EncodeRecord(DemoRecord{id, stamp, a, b, c}, r);
    append(r, sizeof r);
}

int32_t demo_IsPlaying() { return g_play.file ? 1 : 0; }
int32_t demo_PlaybackEnded() { return g_play.ended; }
const DemoRecord* demo_PendingRecord() { return g_play.file && !g_play.ended ? &g_play.pending : nullptr; }

void demo_PlaybackStep(uint32_t now)
{
    // Records sharing a stamp run in one step, in file order. A later stamp at the head holds back
    // whatever follows it.
    while (g_play.file && !g_play.ended && g_play.pending.stamp <= now) {
        // The copy is needed because demo_ReadNext overwrites pending.
        const DemoRecord r = g_play.pending;
        (void)demo_ReadNext();
        const uint32_t plain = r.id & ~CMD_REVERSE;
        // The file is outside input: an id past the command table is no command.
        if (plain >= static_cast<uint32_t>(KEYS_ROWS))
            continue;
        // The new recording gets the update at which the command really ran: a record due at 100
        // but run at 103 is written with 103.
        demo_RecordCommand(r.id, now, r.a, r.b, r.c);
        // Executing directly, without cmd_Queue, keeps the command from being recorded twice.
        cmd_Execute(static_cast<int32_t>(plain), r.a, r.b, r.c, (r.id & CMD_REVERSE) ? 1 : 0);
    }
}

// ---- capture

int32_t demo_Capturing() { return g_play.file && (game_StartSettings.debugOptions & kCaptureBit) ? 1 : 0; }

// A captured frame counts as 2 * 256 = 512 units, or 32 ms, however long drawing and saving it
// took.
uint32_t demo_FrameTime(uint32_t measured) { return demo_Capturing() ? kCaptureStep * 256u : measured; }

void demo_AfterFrame()
{
    if (demo_Capturing())
        game_Screenshot(1);
}

// ---- mission end

void demo_CloseRecord()
{
    if (g_rec.open && !writeRecording())
        errlog_Printf("demo_CloseRecord(): Unable to write %s", g_rec.name);
    // The state is reset whether or not the write succeeded, so a failed write is not tried again.
    g_rec = Recording{};
}

void demo_ClosePlayback()
{
    // Without this check, an ordinary mission would have its end code overwritten.
    if (!g_play.file)
        return;
    closePlaybackFile();
    // A played-back mission ends the program's run; other missions end as they chose.
    game_EndCode = 2;
    g_switch.playback[0] = 0;
}

void demo_Shutdown()
{
    demo_CloseRecord();
    // Closing the file directly leaves game_EndCode alone, which demo_ClosePlayback would set.
    closePlaybackFile();
    g_switch = Switches{};
}
