/*
 * Keeps one set of dialogs in the global M and steps the playing ones forward. A load fills M from
 * the file's bytes, a start puts a dialog index in a queue slot, and each update counts the slots
 * down, starts their next lines and drops finished dialogs. Lines announced by the host go through
 * the same line-starting code but take no slot. Speech put on the channel is recorded, so slots
 * can wait for it and its sample can be freed afterwards. Loading clears the tick rate and both
 * callbacks, so set them after it; without a volume callback updates do nothing.
 */
#include "mission/dialog/dlgmgr.h"

#include "audio/mixer/audiomgr.h"
#include "audio/sndtrig.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/standin.h"
#include "foundation/text/str.h"
#include "foundation/text/text.h"
#include "mission/cine/cine.h"
#include "mission/session/text_local.h"
#include "net/server.h"
#include "ui/input/msg.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Set while a countdown measures the pause before a line rather than a line's length. The count is
// lowered only while its low 31 bits are non-zero, so it never borrows from this bit.
constexpr uint32_t kPauseBit = 0x80000000u;
// In updates; used when a line has no sample or its sample's rate works out as 0.
constexpr int32_t kMissingDuration = 12;

struct Line {
    char entry[DLG_NAME];   // speech entry and subtitle key
    char textRef[DLG_NAME]; // "<name>_<n>": subtitle n of the mission table
    uint8_t value;
    uint8_t pause; // tenths of a second before this line
    uint32_t words[3];
};
struct Dialog {
    char name[DLG_NAME];
    std::vector<Line> lines;
};
// Used slots stay packed at the front of the queue. `next` is the line to start next, so it is
// already one past the line being heard. `counting` turns true at the first drawn frame after a
// line starts and stays true through the following pause.
struct Slot {
    int32_t dialog = -1; // index into the dialogs; -1 free
    uint32_t next = 0;
    uint32_t countdown = 0; // 31 bits, the pause bit on top
    bool counting = false;
};
struct Speech {
    uint32_t handle;
    char entry[DLG_NAME];
};

struct Manager {
    std::vector<Dialog> dialogs;
    std::vector<uint8_t> idDefs; // kept as read; nothing interprets them
    SndTrigFile speech;
    bool speechLoaded = false;
    int32_t rate = 0;
    DlgVolumeCallback volume = nullptr;
    DlgTextCallback text = nullptr;
    Slot queue[DLG_QUEUE];
    uint32_t playing = 0;
    std::vector<int32_t> played; // dialog indices, start order
    Speech speeches[DLG_SPEECH_MAX];
    uint32_t speechCount = 0;
    DlgLineInfo info{};
};
Manager M;

// Reads little-endian byte by byte, so p needs no alignment.
uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A name field of the file, cut to fit its terminator.
void name(char (&out)[DLG_NAME], const uint8_t* p)
{
    std::memcpy(out, p, DLG_NAME - 1);
    out[DLG_NAME - 1] = 0;
}

void clearState()
{
    M.dialogs.clear();
    M.idDefs.clear();
    // Must come before the assignment below, which overwrites what the unload needs.
    if (M.speechLoaded)
        sndtrig_Unload(&M.speech);
    M.speech = SndTrigFile{};
    M.speechLoaded = false;
    M.rate = 0;
    M.volume = nullptr;
    M.text = nullptr;
    for (Slot& s : M.queue)
        s = Slot{};
    M.playing = 0;
    M.played.clear();
    M.speechCount = 0;
    M.info = DlgLineInfo{};
}

// Writes straight into M and may fail halfway, so the caller must clear the state on false. Counts
// are 64 bits wide and checked by division: an ID count of 0x08000000 times 32 bytes would wrap to
// 0 in 32 bits.
bool parse(const uint8_t* d, uint32_t size)
{
    if (!d || size < DLG_HEADER_BYTES || std::memcmp(d, "DLG0", 4) != 0)
        return false;
    const uint64_t idCount = u32(d + 12), idOffset = u32(d + 16), count = u32(d + 20), first = u32(d + 24);
    if (idOffset > size || idCount > (size - idOffset) / DLG_IDDEF_BYTES)
        return false;
    M.idDefs.assign(d + idOffset, d + idOffset + idCount * DLG_IDDEF_BYTES);
    // Covers the heads alone, which is enough to bound the reserve below; each dialog's lines are
    // checked once their count is read.
    if (first > size || count > (size - first) / DLG_HEAD_BYTES)
        return false;
    uint64_t at = first;
    M.dialogs.reserve(size_t(count));
    for (uint64_t k = 0; k < count; ++k) {
        // `at` never passes size, so the subtraction cannot wrap. A 248-byte file holding one
        // dialog but claiming two stops here, with 0 bytes left.
        if (size - at < DLG_HEAD_BYTES)
            return false;
        const uint8_t* head = d + at;
        const uint64_t lines = u32(head + 28);
        at += DLG_HEAD_BYTES;
        if (lines > (size - at) / DLG_LINE_BYTES)
            return false;
        Dialog dlg;
        name(dlg.name, head + 4);
        dlg.lines.resize(size_t(lines));
        for (Line& l : dlg.lines) {
            const uint8_t* r = d + at;
            name(l.entry, r + 4);
            name(l.textRef, r + 28);
            l.value = r[52];
            l.pause = r[53];
            for (int w = 0; w < 3; ++w)
                l.words[w] = u32(r + 56 + 4 * w);
            at += DLG_LINE_BYTES;
        }
        M.dialogs.push_back(std::move(dlg));
    }
    return true;
}

// The first of several equal names wins; a null name gives -1.
int32_t findDialog(const char* n)
{
    for (size_t i = 0; n && i < M.dialogs.size(); ++i)
        if (std::strcmp(M.dialogs[i].name, n) == 0)
            return int32_t(i);
    return -1;
}

bool slotPlays(const char* n)
{
    for (const Slot& s : M.queue)
        if (s.dialog >= 0 && std::strcmp(M.dialogs[size_t(s.dialog)].name, n) == 0)
            return true;
    return false;
}

// Leaves *tag alone when there is no sample, so the caller's 0 stands.
AudioSound* sample(const char* entry, int32_t* tag)
{
    if (!M.speechLoaded)
        return nullptr;
    AudioSound* s = sndtrig_GetSample(entry, &M.speech);
    if (s)
        *tag = sndtrig_GetEntryTag(entry, &M.speech);
    return s;
}

// The subtitle: the entry's key in "Mission Dialog", else the number after the
// text reference's last '_' as an entry of the mission table.
const char* subtitle(const Line& l)
{
    if (!text_MissionTable)
        return nullptr;
    if (const char* t = text_GetString(text_MissionTable, "Mission Dialog", l.entry))
        return t;
    const char* us = std::strrchr(l.textRef, '_');
    if (!us || us == l.textRef)
        return nullptr;
    // Stops at the first non-digit, and once n reaches 0xFFFFFFFF, so 64 bits cannot overflow.
    // "TXT_1" gives 1; a reference ending in '_' gives 0.
    uint64_t n = 0;
    for (const char* p = us + 1; *p >= '0' && *p <= '9' && n < 0xFFFFFFFF; ++p)
        n = n * 10 + uint64_t(*p - '0');
    return n < text_GetCount(text_MissionTable) ? text_GetEntry(text_MissionTable, uint32_t(n)) : nullptr;
}

// Fills M.info and returns the line's length in updates. The index must lie inside the dialog,
// which both callers check first.
int32_t startLine(int32_t prefix, bool voiced, const Dialog& dlg, uint32_t index)
{
    const Line& l = dlg.lines[index];
    DlgLineInfo& info = M.info;
    info = DlgLineInfo{};
    int32_t tag = 0;
    AudioSound* s = nullptr;
    if (voiced) {
        // Prefix 2 and entry "L1" make "2L1". The longest int takes 11 characters, so 11 + 23 and
        // the terminator fit in 40.
        char prefixed[DLG_NAME + 16];
        std::snprintf(prefixed, sizeof prefixed, "%d%s", int(prefix), l.entry);
        s = sample(prefixed, &tag);
    }
    if (!s)
        s = sample(l.entry, &tag);
    info.sound = s;
    info.value = l.value;
    for (int w = 0; w < 3; ++w)
        info.words[w] = l.words[w];
    // A negative tag would turn into a huge unsigned volume.
    info.volume = tag > 0 ? uint32_t(tag) : 0;
    int32_t duration = kMissingDuration;
    if (!s) {
        char line[64];
        std::snprintf(line, sizeof line, "EX Cannot load audio: %s", l.entry);
        msg_AddLine(line, 0xFFFF2222);
    } else {
        // A rateStep of 1 << 28 gives 44100. With 2205 samples and a tick rate of 62, n = (136710
        // + 44100) / 44100 = 4, so the line lasts 8 updates. Adding rate before dividing makes n
        // at least 1, and the cap keeps the doubled value inside an int32_t and clear of the pause
        // bit.
        const uint64_t rate = ((uint64_t(s->rateStep >> 14) * 44100) >> 14);
        if (rate) {
            const uint64_t n = (uint64_t(s->sampleCount) * uint64_t(M.rate < 0 ? 0 : M.rate) + rate) / rate;
            duration = int32_t(n > 0x3FFFFFFF ? 0x7FFFFFFE : 2 * n);
        }
    }
    info.text = subtitle(l);
    info.handle = 0;
    // Asked before playing, because the callback sets pan, volume and pitch. A refused line still
    // returns its length, so the dialog moves on in silence.
    if (!M.volume || !M.volume(&info))
        return duration;
    // While a cutscene is being skipped no speech starts, but the subtitle below is still sent.
    if (s && !cine_SkipActive) {
        info.handle = audio_PlayOnChannel(DLG_SPEECH_CHANNEL, s, info.pan, info.volume, 0, info.pitch);
        if (M.speechCount < DLG_SPEECH_MAX) {
            Speech& sp = M.speeches[M.speechCount++];
            sp.handle = info.handle;
            str_CopyCut(sp.entry, l.entry, sizeof sp.entry);
        }
    }
    if (M.text && info.text)
        M.text(info.text);
    return duration;
}

// Later slots keep their order: with A, B, C queued, removing B puts C in slot 1 and frees slot 2.
// The caller must look at index i again.
void removeSlot(uint32_t i)
{
    M.queue[i] = Slot{};
    if (M.playing)
        --M.playing;
    // Close the gap: each slot after an empty one moves down one place.
    for (uint32_t k = 1; k < DLG_QUEUE; ++k)
        if (M.queue[k - 1].dialog < 0 && M.queue[k].dialog >= 0) {
            M.queue[k - 1] = M.queue[k];
            M.queue[k] = Slot{};
        }
}

bool lastSpeechPlays() { return M.speechCount && audio_IsPlaying(M.speeches[M.speechCount - 1].handle); }
} // namespace

// A speech file that fails to load is no error: the dialogs stay, and their lines run for the
// missing-sample length.
int32_t dlgmgr_LoadBytes(const uint8_t* data, uint32_t size, const char* speechFile)
{
    clearState();
    if (!parse(data, size)) {
        clearState();
        return 0;
    }
    if (speechFile && speechFile[0])
        M.speechLoaded = sndtrig_LoadFile(speechFile, &M.speech) == 1;
    return 1;
}

int32_t dlgmgr_Load(const char* n)
{
    // Done here too, so that the early returns below also leave nothing of the previous mission's
    // dialogs.
    clearState();
    if (!n || !n[0] || !file_Exists(n))
        return 0;
    void* block = file_LoadFileEx(n);
    if (!block)
        return 0;
    // The speech file: the name up to its first '.', then ".lwf", else ".pwf".
    char speech[260];
    // Four bytes are held back for the extension appended below.
    str_CopyCut(speech, n, sizeof speech - 4);
    if (char* dot = std::strchr(speech, '.'))
        *dot = 0;
    std::strcat(speech, ".lwf");
    if (!file_Exists(speech))
        std::memcpy(std::strrchr(speech, '.'), ".pwf", 4);
    // Parsing copies everything it keeps, so the block can be freed straight after.
    const int32_t ok = dlgmgr_LoadBytes(static_cast<const uint8_t*>(block), file_GetLastSize(), speech);
    mem_FreeMem(block);
    return ok;
}

void dlgmgr_SetTickRate(int32_t rate) { M.rate = rate; }
void dlgmgr_SetVolumeCallback(DlgVolumeCallback callback) { M.volume = callback; }
void dlgmgr_SetTextCallback(DlgTextCallback callback) { M.text = callback; }

int32_t dlgmgr_Play(const char* n)
{
    const int32_t d = findDialog(n);
    if (d < 0)
        return 0;
    // Recorded before a slot is sought, so a start refused by a full queue still counts as played.
    // Past the limit dialogs still start but are not recorded.
    if (M.played.size() < DLG_PLAYED_MAX)
        M.played.push_back(d);
    for (Slot& s : M.queue)
        if (s.dialog < 0) {
            s = Slot{};
            s.dialog = d;
            ++M.playing;
            return 1;
        }
    return 0;
}

// Only the slot goes; speech already started runs on.
void dlgmgr_Stop(const char* n)
{
    for (uint32_t i = 0; n && i < DLG_QUEUE; ++i)
        if (M.queue[i].dialog >= 0 && std::strcmp(M.dialogs[size_t(M.queue[i].dialog)].name, n) == 0) {
            removeSlot(i);
            return;
        }
}

void dlgmgr_Update(int32_t frameDrawn)
{
    standin_Note("dlgmgr_Update", frameDrawn); // the session's order tests still read the call ring
    if (!M.volume)
        return;
    if (cine_SkipActive && M.info.handle) {
        // Skipping: the line's speech fades by one volume step per update.
        if (M.info.volume >= 1) {
            // The volume is applied first and lowered after: from 200, it is set on 200 updates
            // and the channel stops on the 201st.
            audio_SetChannel(M.info.handle, M.info.pan, M.info.volume, 0, M.info.pitch);
            --M.info.volume;
        } else {
            audio_StopChannel(M.info.handle);
        }
    }
    for (uint32_t i = 0; i < DLG_QUEUE;) {
        Slot& s = M.queue[i];
        if (s.dialog < 0) {
            ++i;
            continue;
        }
        const Dialog& dlg = M.dialogs[size_t(s.dialog)];
        // The update that turns `counting` on does not count itself. A length of 12 takes one
        // update with a drawn frame, 12 more to reach 0, and the next one acts on it. Once
        // counting, drawn frames no longer matter.
        if (s.countdown & ~kPauseBit) {
            if (s.counting)
                --s.countdown;
            else if (frameDrawn || cine_SkipActive)
                s.counting = true;
            ++i;
            continue;
        }
        // Low bits at 0 with the pause bit still set mean the pause has just run out, so the line
        // starts without another pause.
        const bool paused = s.countdown & kPauseBit;
        if (!paused && lastSpeechPlays()) {
            ++i;
            continue;
        }
        const bool remain = s.next < dlg.lines.size();
        // A fresh slot is not counting, so the pause of a dialog's first line is not applied.
        if (s.counting && !paused && remain) {
            // A pause of 15 at rate 62 gives 15 x 62 / 10 = 93 updates. When the result is 0, the
            // line starts in this same update.
            const uint32_t pause = uint32_t(dlg.lines[s.next].pause) * uint32_t(M.rate < 0 ? 0 : M.rate) / 10;
            s.countdown = kPauseBit + (pause & ~kPauseBit);
            if (s.countdown & ~kPauseBit) {
                ++i;
                continue;
            }
        }
        if (remain) {
            const int32_t duration = startLine(0, false, dlg, s.next);
            // Sent even if the volume callback refused the line here, and before `next` moves on,
            // so the number is that of the line just started.
            server_BroadcastDialogLine(dlg.name, int32_t(s.next));
            ++s.next;
            s.countdown = uint32_t(duration) & ~kPauseBit;
            s.counting = false;
            ++i;
        } else {
            removeSlot(i); // the slot moved into this place is looked at next
        }
    }
    dlgmgr_ReleaseFinished();
}

// The returned length is dropped, since the host's announcements set the pace.
void dlgmgr_PlayNetwork(int32_t prefix, const char* n, int32_t line)
{
    const int32_t d = findDialog(n);
    if (d < 0 || line < 0 || uint32_t(line) >= M.dialogs[size_t(d)].lines.size())
        return;
    startLine(prefix, true, M.dialogs[size_t(d)], uint32_t(line));
}

// Dialogs, callbacks and speech records stay, so speech still running is released later as usual.
void dlgmgr_Reset()
{
    for (Slot& s : M.queue)
        s = Slot{};
    M.playing = 0;
    M.played.clear();
}

void dlgmgr_ReleaseFinished()
{
    for (uint32_t i = 0; i < M.speechCount;) {
        Speech& sp = M.speeches[i];
        if (audio_IsPlaying(sp.handle)) {
            ++i;
            continue;
        }
        // Another record with the same entry may still be playing this sample, so it is freed only
        // with the last such record.
        bool shared = false;
        for (uint32_t k = 0; k < M.speechCount; ++k)
            shared = shared || (k != i && std::strcmp(M.speeches[k].entry, sp.entry) == 0);
        if (!shared && M.speechLoaded)
            if (SoundEntry* e = sndtrig_FindEntry(sp.entry, &M.speech); e && e->loaded && e->sound) {
                e->loaded = 0;
                mem_FreeMem(e->sound);
                e->sound = nullptr;
            }
        // Otherwise the line info could keep a pointer to the freed sample.
        if (M.info.handle == sp.handle)
            M.info.sound = nullptr;
        // The last record fills the gap, so i stays put to check it next.
        sp = M.speeches[--M.speechCount];
    }
}

void dlgmgr_Free() { clearState(); }

// Pads to three digits: 1 looks for "dlg001", 1234 for "dlg1234".
int32_t dlgmgr_IsPlaying(int32_t n)
{
    char nm[16];
    std::snprintf(nm, sizeof nm, "dlg%.3d", int(n));
    return slotPlays(nm) ? 1 : 0;
}

// Also true for a dialog that was stopped early or refused by a full queue; false again after a
// reset.
int32_t dlgmgr_HasFinished(int32_t n)
{
    char nm[16];
    std::snprintf(nm, sizeof nm, "dlg%.3d", int(n));
    bool was = false;
    for (int32_t d : M.played)
        was = was || std::strcmp(M.dialogs[size_t(d)].name, nm) == 0;
    return was && !slotPlays(nm) ? 1 : 0;
}

uint32_t dlgmgr_Count() { return uint32_t(M.dialogs.size()); }
int32_t dlgmgr_TickRate() { return M.rate; }
DlgVolumeCallback dlgmgr_VolumeCallback() { return M.volume; }
DlgTextCallback dlgmgr_TextCallback() { return M.text; }
uint32_t dlgmgr_PlayingCount() { return M.playing; }
// The pointer leads into the loaded dialogs and is valid only until the next load or free.
const char* dlgmgr_PlayedName(uint32_t i)
{
    return i < M.played.size() ? M.dialogs[size_t(M.played[i])].name : nullptr;
}
