/*
 * Turns game events into mixer sounds, relative to a single listener whose position and per-update
 * velocity are set by sound_SetListener. One-shots go through playRequest to the trigger code,
 * either at once or, when far away, after a countdown run by sound_UpdateDelayed. Loops are only
 * recorded as slots by sound_AttachLoop; sound_UpdateLoops later measures them and matches the
 * loudest to mixer channels. Player voice lines and mission dialog use the speech level instead of
 * the effects level. Sets belong to the loaded trigger files, so sound_UnloadMission clears the
 * tables that point at them before it unloads the files.
 */
#include "audio/sound.h"

#include "audio/mixer/audiomgr.h"
#include "audio/sndtrig.h"
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/text/config.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "mission/dialog/dlgmgr.h"
#include "mission/script/script.h"
#include "mission/session/game.h"
#include "ui/input/input.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/objects/obj_move.h"
#include "world/player/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

// The position in this table is the sound's index, and sound_Named runs parallel to it, so an
// insertion shifts the entries that follow. Some names stand twice on purpose of their index:
// EXPLO_SHIP_SM fills both 35 and 38.
const char* const sound_NamedNames[SOUND_NAMED] = {
    "TLVKE_BAY_OPEN",   "TLVKE_BAY_CLOSE",  "TLVKE_GEAR_DOWN",  "TLVKE_GEAR_UP",   "EFAMS_OFF",
    "GS_20MMTAIL",      "ENG_TLVK_STRT",    "FARP_START",       "FARP_SELECT",     "FARP_INCDEC",
    "FARP_DONE",        "FARP_REPAIRDONE",  "OCV_GEARUP",       "OCV_GEARDOWN",    "OCV_GEARDMG",
    "OCV_BAYOPEN",      "OCV_BAYCLOSED",    "OCV_BAYDMG",       "OCV_CANNONDMG",   "OCV_ROCKETDMG",
    "OCV_MISSILEDMG",   "OCV_TADSDMG",      "OCV_TARGETINGDMG", "OCV_FANTAILDMG",  "OCV_ROTORDMG",
    "OCV_ENGINESDMG",   "OCV_PASSWAYPNT",   "IMP_DEBSML_WATER", "IMP_DEBSML_LAND", "IMP_DEBMED_WATER",
    "IMP_DEBMED_LAND",  "IMP_DEBLRG_WATER", "IMP_DEBLRG_LAND",  "IMP_VCL_DROP",    "EXPLO_SHIP_TINY",
    "EXPLO_SHIP_SM",    "EXPLO_SHIP_MED",   "EXPLO_SHIP_LG",    "EXPLO_SHIP_SM",   "EXPLO_VEHCL_LG",
    "EXPLO_HELO_WATER", "EXPLO_HELO_LAND",  "EXPLO_HELO_AIR",   "SHIP_FIREALARM",  "SHIP_GNRLALARM",
    "SHIP_HORN",        "SHIP_GONE",        "SHIP_HEEL",        "SHIP_WATERFLOW",  "SHIP_CREAK",
    "SHIP_GURGLE",      "SHIP_CRUSH",       "SHIP_WATERSUCK",   "FLAME_ON",        "FLAME_OFF",
    "SHSM_WATERFLOW",   "SHSM_CREAK",       "SHSM_GURGLE",      "SHSM_CRUSH",      "SHSM_HEEL",
    "SHSM_WATERSUCK",   "SHSM_GONE",        "WING_MYTARGET",    "WING_ROGER",      "WING_PATROL",
    "WING_RTB",         "WING_FOLLOWENG",   "WING_FOLLOWEVD",   "WING_ROGER",      "IMP_TLVKE_GRND",
    "IMP_ROTOR_THING",  "VX_BERZERKER",     "TIRE_SKID",        "WIN_WHOOSH",      "THUNDER",
    "FS_DIRT_L",        "FS_DIRT_R",        "GLASS_SMASH",      "MEDIC_KIT_USE",   "WATER_GAG",
    "FLAG_DO_O",        "FLAG_DO_P",        "FLAG_DO_T",        "FLAG_PU_O",       "FLAG_PU_P",
    "FLAG_PU_T",        "PU_AMMO",          "SPGOAL_PU",        "HEALTH_PU",       "SIG_WINPSP",
    "SIG_LOSEPSP",      "SIG_WINPSP",       "SIG_LOSEPSP",      "PU_CSCREEN_BUTN", "PU_CSCREEN_CLOSE",
    "PU_CSCREEN_OPEN",  "PU_EXIT_CONFIRM",  "PU_STATMESSAGE",   "PROMOTION"};
// Filled by sound_LoadMission and nulled at unload. The play functions return quietly on a null
// set, so a name that was not found simply stays silent.
SoundSet* sound_Named[SOUND_NAMED] = {};

namespace {

constexpr int32_t kNear = 30;                 // whole units: closer sounds are never delayed
// A 16.16 value of about 1.61 units per update, which at 62 updates is about 100 units a second.
// Faster movement than this is treated as a relocation.
constexpr int32_t kJump = 105703;             // a listener step this long in x is a jump
constexpr int32_t kLoopCentre = 4 << 16;      // loops this close on both horizontal axes sound centred
// As 16.16 this is 2816 whole units, so a longer separation on one axis measures as 2816.
constexpr int32_t kMaxComponent = 0x0B000000; // keeps the approximate length within 32 bits

SndTrigFile g_main, g_second;
bool g_mainLoaded = false, g_secondLoaded = false;
// Zero until a mission loads. With no positive speed sound_PlayAt skips its delay and
// sound_Doppler leaves the pitch alone.
Fixed16 g_speed = 0;

// The velocity is a position difference over one update, not per second; sound_Doppler relies on
// that scale.
struct Listener {
    GameVector pos, vel;
    BinAngle heading;
};
Listener g_listener = {};

// A distant one-shot on its way to the listener. The countdown is in calls of sound_UpdateDelayed,
// and the source's groups are copied because no pointer to the source is kept.
struct Delayed {
    bool inUse;
    const SoundSet* set;
    GameVector pos;
    uint32_t countdown;
    uint32_t tags[4];
};
Delayed g_delayed[SOUND_DELAYED];

// Lines waiting in order of arrival, with the next one at index 0.
struct VoiceQueue {
    const SoundSet* sets[SOUND_VOICE_QUEUE];
    uint32_t count;
    uint32_t last; // game update number of the last line
};
VoiceQueue g_voice = {};

// What the game wants to hear, whether or not a channel plays it now. The object pointer is
// borrowed and doubles as the in-use mark; hold is counted in the time units passed to
// sound_UpdateLoops.
struct LoopSlot {
    const SoundSet* set;
    dcb* object; // null: free
    GameVector pos, vel;
    uint32_t pitch;
    uint16_t volume, hold;
    uint8_t key, refreshed, layer;
};
LoopSlot g_loops[SOUND_LOOP_SLOTS];

// A loop is one layer of one key of one object.
struct LoopId {
    const dcb* object;
    uint8_t layer, key;
    bool operator==(const LoopId&) const = default;
};
// Index i of the table stands for mixer channel SOUND_LOOP_FIRST_CHANNEL + i. The id, not the slot
// number, ties a channel to its loop, so a loop may move to another slot without restarting.
struct LoopChannel {
    AudioHandle handle; // 0 = free
    LoopId id;
};
LoopChannel g_loopChannels[SOUND_LOOP_CHANNELS];
// Zero until sound_InitLoopVolume runs, and while it is zero measureLoop reports each loop as
// unheard.
uint32_t g_loopScale = 0;
uint32_t g_lastNow = 0;

uint32_t clampByte(int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); }
uint32_t effectsVolume() { return clampByte(config_Block.SFXLevel); }
uint32_t speechVolume() { return clampByte(config_Block.DialogueLevel); }
bool hasPlayer() { return player_State.localPlayer != 0; }

// The subtraction is done in 64 bits because two 32-bit coordinates can differ by more than an
// int32_t holds.
int32_t absDiff(int32_t a, int32_t b)
{
    int64_t d = int64_t(a) - b;
    d = d < 0 ? -d : d;
    return int32_t(d > kMaxComponent ? kMaxComponent : d);
}

Fixed16 distance(const GameVector* a, const GameVector* b)
{
    return math_ApproxLength(absDiff(a->x, b->x), absDiff(a->y, b->y), absDiff(a->z, b->z));
}

// The direction of a point from the listener, turned into the listener's frame.
BinAngle relativeAngle(int64_t dx, int64_t dy)
{
    double a = std::atan2(double(dy), double(dx)) * 2147483648.0 / std::numbers::pi;
    return g_listener.heading - uint32_t(int64_t(std::llround(a)));
}

bool hasTags(const uint32_t* t) { return t && (t[0] | t[1] | t[2] | t[3]) != 0; }

// 255 the same group, 191 a related one, 127 otherwise or one side without groups.
uint32_t tagJudgement(const uint32_t* player, const uint32_t* source)
{
    bool p = hasTags(player), s = hasTags(source);
    if (!p && !s)
        return 255;
    if (p != s)
        return 127;
    bool related = false;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!player[i] || !source[j])
                continue;
            if (player[i] == source[j])
                return 255;
            if ((player[i] >> 20) == (source[j] >> 20))
                related = true;
        }
    }
    return related ? 191 : 127;
}

const uint32_t* playerTags() { return obj_Player ? obj_Player->contact : nullptr; }

void playRequest(const SoundSet* set, uint32_t pitch, uint32_t bearing, uint32_t volume, Fixed16 dist)
{
    SoundRequest r{pitch, bearing, volume, dist};
    sndtrig_PlaySet(set, &r, &g_main);
}

// The range test uses whole units and includes the limit: with a range of 100 a sound at 100.9 is
// still requested, one at 101 is not. Bearing and distance are taken from the listener at this
// moment and do not follow later movement.
void playPositional(const SoundSet* set, const GameVector* position, uint32_t volume)
{
    if (!set || !position || !hasPlayer())
        return;
    Fixed16 d = distance(position, &g_listener.pos);
    if (uint32_t(d >> 16) > set->range)
        return;
    playRequest(set, 0x10000, sound_Bearing(position), volume, d);
}

void freeSlot(LoopSlot& s) { s = LoopSlot{}; }

// Only drops the records; the caller must have stopped the channels first, or they would play on
// with nothing here to stop them.
void forgetLoopChannels()
{
    for (LoopChannel& c : g_loopChannels)
        c = LoopChannel{};
}

void clearDelayedAndVoice()
{
    for (Delayed& d : g_delayed)
        d = Delayed{};
    g_voice = VoiceQueue{};
}

// One audible slot in the contest for channels. Loudness decides the ranking, and the slot index
// leads back to position and pitch.
struct Candidate {
    uint32_t slot;
    uint32_t loudness, reverb;
    const AudioSound* sound;
};

// The loudness of a slot's loop at the listener (0: not heard); reverb gets its send.
uint32_t measureLoop(LoopSlot& s, const SoundLayer& layer, const LayerMember& m, uint32_t* reverb)
{
    if (!s.volume || !s.pitch || !layer.range)
        return 0;
    int32_t range = layer.range;
    int64_t r = int64_t(range) << 16;
    if (absDiff(s.pos.x, g_listener.pos.x) >= r || absDiff(s.pos.y, g_listener.pos.y) >= r ||
        absDiff(s.pos.z, g_listener.pos.z) >= r)
        return 0;
    int32_t d = distance(&s.pos, &g_listener.pos) >> 16;
    if (d >= range)
        return 0;
    obj_BuildingContacts(s.object);
    uint32_t v = (uint32_t(s.volume) * sound_TagVolume(s.object) + 0x8000) >> 16;
    uint32_t scale = uint32_t(uint64_t(m.volumeScale) * v / 256), cap = m.maximum * v / 256;
    // With a far range the loop is silent at the source, loudest at the far range and fades again
    // towards the full range. For far 20 and range 100, d = 5 is attenuated as 15 of 20 and d = 60
    // as 40 of 80. The last branch has far <= d < range, so its divisor range is positive.
    int32_t far = layer.farRange;
    uint32_t p;
    if (!far)
        p = sndtrig_Attenuate(d, range, scale, cap);
    else if (d < far)
        p = sndtrig_Attenuate(far - d, far, scale, cap); // fades in with distance
    else
        p = sndtrig_Attenuate(d - far, range - far, scale, cap);
    *reverb = p & 255;
    return (p >> 8) * g_loopScale / 256;
}

} // namespace

// Returns the first match, so a repeated name yields its lower index; a null name gives -1.
int32_t sound_NamedIndex(const char* name)
{
    for (uint32_t i = 0; name && i < SOUND_NAMED; ++i)
        if (str_CompareNoCase(sound_NamedNames[i], name) == 0)
            return int32_t(i);
    return -1;
}

// The main file must be loaded before the named sets are looked up, since they point into its
// record. The second file is optional and is not searched for named sets. Dialog is taken from a
// file with the mission's name and extension dbf, if there is one.
void sound_LoadMission(const char* mainFile, const char* secondFile)
{
    g_speed = SOUND_SPEED;
    g_mainLoaded = sndtrig_LoadFile(mainFile, &g_main) == 1;
    if (secondFile && file_Exists(secondFile))
        g_secondLoaded = sndtrig_LoadFile(secondFile, &g_second) == 1;
    // The copy is needed because the extension is replaced in place; the eight extra bytes leave
    // room for it.
    char dialog[sizeof game_StartSettings.missionFile + 8];
    str_CopyCut(dialog, game_StartSettings.missionFile, sizeof game_StartSettings.missionFile);
    if (dialog[0]) {
        str_SetExtension(dialog, "dbf");
        if (file_Exists(dialog)) {
            dlgmgr_Load(dialog);
            dlgmgr_SetTickRate(62);
            dlgmgr_SetVolumeCallback(sound_DialogVolume);
            dlgmgr_SetTextCallback(sound_DialogText);
        }
    }
    for (uint32_t i = 0; i < SOUND_NAMED; ++i)
        sound_Named[i] = sndtrig_FindSet(sound_NamedNames[i], &g_main);
    clearDelayedAndVoice();
}

// Sound stops before any memory goes: dialog first, then the channels and loop slots, then the set
// pointers, and the trigger files last, as their unloading frees the sets and samples.
void sound_UnloadMission()
{
    dlgmgr_ReleaseFinished();
    dlgmgr_Free();
    dlgmgr_Reset();
    sound_StopAllChannels();
    sound_StopAll();
    // Nothing may keep a set of the files about to go.
    clearDelayedAndVoice();
    for (SoundSet*& s : sound_Named)
        s = nullptr;
    sndtrig_Unload(&g_main);
    sndtrig_Unload(&g_second);
    g_mainLoaded = g_secondLoaded = false;
}

SndTrigFile* sound_MissionTriggerFile() { return g_mainLoaded ? &g_main : nullptr; }
SndTrigFile* sound_SecondTriggerFile() { return g_secondLoaded ? &g_second : nullptr; }

// Loop slots survive this, so the next sound_UpdateLoops starts the audible ones again. Use
// sound_StopAll to end the loops themselves.
void sound_StopAllChannels()
{
    audio_StopAll();
    forgetLoopChannels();
}

// Frees the slots along with the channels, so loops stay quiet until someone attaches them again.
// One-shots on other channels are not touched.
void sound_StopAll()
{
    for (LoopChannel& c : g_loopChannels)
        if (c.handle)
            audio_StopChannel(c.handle);
    forgetLoopChannels();
    for (LoopSlot& s : g_loops)
        freeSlot(s);
}

void sound_InitLoopVolume() { g_loopScale = 255; }
uint32_t sound_LoopVolumeScale() { return g_loopScale; }
void sound_SetSpeed(Fixed16 speed) { g_speed = speed; }

// Meant for one call per update: a second call with the same position would set the velocity to
// zero and remove the listener's part of the Doppler shift. The difference must be taken before
// the old position is overwritten.
void sound_SetListener(const GameVector* position, BinAngle heading)
{
    if (!position || game_StartSettings.updateNumber == 0)
        return;
    GameVector v{position->x - g_listener.pos.x, position->y - g_listener.pos.y, position->z - g_listener.pos.z};
    // Only x is tested: a jump in y or z still counts as movement.
    if (v.x > kJump || v.x < -kJump)
        v = GameVector{0, 0, 0};
    g_listener.vel = v;
    g_listener.pos = *position;
    g_listener.heading = heading;
}

const GameVector* sound_GetListener() { return &g_listener.pos; }

// Whole units become 16.16; above 32767 the shift would leave the signed range, so the result
// saturates.
Fixed16 sound_GetRange(const SoundSet* set)
{
    if (!set)
        return 0;
    return set->range > 32767 ? 0x7FFFFFFF : Fixed16(set->range << 16);
}

// Number 7 plays the line "dlg007"; 0 stands for no line.
void sound_StartDialog(int32_t n)
{
    if (n == 0)
        return;
    char name[16];
    std::snprintf(name, sizeof name, "dlg%03i", int(n));
    dlgmgr_Play(name);
}

// Clamps to y0 and y1 outside the interval and leaves the result untouched when the interval is
// empty or reversed. For x = 15 between 10 and 20 and values 0 to 100 it gives 50. The products
// are formed in 64 bits.
void sound_Interpolate(int32_t* result, int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    if (!result || x0 >= x1)
        return;
    if (x < x0)
        *result = y0;
    else if (x > x1)
        *result = y1;
    else
        *result = int32_t(y0 + (int64_t(x) - x0) * (int64_t(y1) - y0) / (int64_t(x1) - x0));
}

uint32_t sound_TagVolume(const dcb* object) { return tagJudgement(playerTags(), object ? object->contact : nullptr); }

// The byte runs against the relative angle: straight ahead is 255, and 0 is its neighbour across
// the wrap. With heading 0 a source along +y has angle 0xC0000000 and so bearing 255 - 192 = 63.
uint32_t sound_Bearing(const GameVector* position)
{
    int64_t dx = int64_t(position->x) - g_listener.pos.x, dy = int64_t(position->y) - g_listener.pos.y;
    // Within 1.0 the direction is taken as straight ahead: angle 0, the same bearing as a
    // source exactly on the heading.
    BinAngle a = (dx > -65536 && dx < 65536 && dy > -65536 && dy < 65536) ? 0 : relativeAngle(dx, dy);
    return 255 - (a >> 24);
}

// Compares the distance now with the distance one update ahead and scales the pitch by (s + k) /
// s. If sound travels 1000 in an update and the gap closes by 100, pitch 0x10000 becomes 72089. A
// gap that changes by half the sound's travel or more gives double or half pitch, which also keeps
// the ratio positive.
uint32_t sound_Doppler(uint32_t pitch, const GameVector* listener, const GameVector* listenerVelocity,
                       const GameVector* source, const GameVector* sourceVelocity)
{
    auto moving = [](const GameVector* v) { return v && (v->x | v->y | v->z) != 0; };
    if (!moving(listenerVelocity) && !moving(sourceVelocity))
        return pitch;
    GameVector zero{0, 0, 0};
    const GameVector* lv = listenerVelocity ? listenerVelocity : &zero;
    const GameVector* sv = sourceVelocity ? sourceVelocity : &zero;
    GameVector l1{listener->x + lv->x, listener->y + lv->y, listener->z + lv->z};
    GameVector s1{source->x + sv->x, source->y + sv->y, source->z + sv->z};
    int64_t k = int64_t(distance(listener, source)) - distance(&l1, &s1); // closing in one update
    int64_t s = g_speed / 62;                                             // the sound's travel in one update
    if (k == 0 || s <= 0)
        return pitch;
    if (k >= s / 2)
        return pitch > 0x7FFFFFFF ? 0xFFFFFFFF : pitch * 2;
    if (k <= -s / 2)
        return pitch / 2;
    return uint32_t(int64_t(pitch) * (s + k) / s);
}

// Passes distance 0 and bearing 0, so neither the listener nor the set's range matters.
void sound_Play2D(const SoundSet* set)
{
    if (set && hasPlayer())
        playRequest(set, 0x10000, 0, effectsVolume(), 0);
}

// For callers that already know bearing and distance. Unlike the positional functions it tests
// neither the set's range nor the local player.
void sound_PlayRelative(const SoundSet* set, uint32_t bearing, Fixed16 distance)
{
    if (set)
        playRequest(set, 0x10000, bearing, effectsVolume(), distance);
}

// The volume is a fraction of the effects level: level 200 with volume 128 gives 100. Values above
// 255 are cut first.
void sound_PlayPosVolume(const SoundSet* set, const GameVector* position, uint32_t volume)
{
    playPositional(set, position, effectsVolume() * (volume > 255 ? 255 : volume) / 256);
}

void sound_PlayPos(const SoundSet* set, const GameVector* position) { sound_PlayPosVolume(set, position, 255); }

void sound_PlayPosVoice(const SoundSet* set, const GameVector* position)
{
    playPositional(set, position, speechVolume());
}

// Weakens sounds from outside the player's groups: a volume of 200 stays 200 for the same group,
// becomes 150 for a related one and 100 otherwise. A null source counts as having no groups.
void sound_PlayFromVolume(const SoundSet* set, const GameVector* position, const dcb* source, uint32_t volume)
{
    uint32_t j = tagJudgement(playerTags(), source ? source->contact : nullptr);
    uint32_t v = j == 255 ? volume : j == 191 ? volume * 3 / 4 : volume / 2;
    sound_PlayPosVolume(set, position, v);
}

void sound_PlayFrom(const SoundSet* set, const GameVector* position, const dcb* source)
{
    sound_PlayFromVolume(set, position, source, 255);
}

// Beyond kNear the sound waits for its travel time. If all delay slots are taken it is dropped,
// not played early.
void sound_PlayAt(const SoundSet* set, const GameVector* position, const dcb* source)
{
    if (!set || !position || !hasPlayer())
        return;
    int32_t d = distance(position, &g_listener.pos) >> 16;
    if (uint32_t(d) > set->range)
        return;
    int32_t speed = g_speed >> 16;
    if (d < kNear || speed <= 0) {
        sound_PlayFromVolume(set, position, source, 255);
        return;
    }
    for (Delayed& s : g_delayed) {
        if (s.inUse)
            continue;
        // Travel time in updates, divided by four, gives the calls to wait: 340 units at a speed
        // of 340 make 62 / 4 = 15. At least 1 is stored, because the countdown is lowered before
        // it is tested and a 0 would wrap around.
        uint32_t n = uint32_t((int64_t(d) * 62 / speed) / 4);
        s = Delayed{true, set, *position, n ? n : 1, {}};
        if (source)
            std::memcpy(s.tags, source->contact, sizeof s.tags);
        return;
    }
}

// Range, bearing and the player's groups are judged when the sound falls due, not when it was
// made. A listener who has left the range meanwhile hears nothing.
void sound_UpdateDelayed()
{
    for (Delayed& s : g_delayed) {
        if (!s.inUse || --s.countdown != 0)
            continue;
        // The source may be gone by now: a stand-in that carries only its groups.
        dcb carrier{};
        std::memcpy(carrier.contact, s.tags, sizeof s.tags);
        // The slot is released before playing, so the data is copied out first.
        Delayed due = s;
        s = Delayed{};
        sound_PlayFromVolume(due.set, &due.pos, &carrier, 255);
    }
}

// Only the player's own object has a voice. A call with a set plays or queues it; a call with a
// null set advances the queue, so it must be made regularly or queued lines wait forever. The
// clear value is a command and is tested before set is used as a pointer.
void sound_QueueVoice(const dcb* object, const SoundSet* set)
{
    if (!object || object != obj_Player)
        return;
    uint32_t now = game_StartSettings.updateNumber;
    VoiceQueue& q = g_voice;
    if (set == SOUND_VOICE_CLEAR) {
        q.count = 0;
        q.last = 0;
        return;
    }
    if (set) {
        // A new line plays at once only after more than 186 updates, 3 seconds at 62, and with
        // nothing waiting, so it cannot overtake queued lines. When the queue is full the line is
        // dropped.
        if (now - q.last > 186 && q.count == 0) {
            sound_PlayPosVoice(set, &object->pos.pos);
            q.last = now;
        } else if (q.count < SOUND_VOICE_QUEUE) {
            q.sets[q.count++] = set;
        }
        return;
    }
    // Queued lines follow each other after more than 124 updates, 2 seconds at 62. The line leaves
    // the queue even if there is no local player to hear it.
    if (now - q.last > 124 && q.count > 0) {
        const SoundSet* first = q.sets[0];
        std::memmove(q.sets, q.sets + 1, (q.count - 1) * sizeof q.sets[0]);
        --q.count;
        if (hasPlayer())
            sound_PlayPosVoice(first, &object->pos.pos);
        q.last = now;
    }
}

// Starts or refreshes a loop; no sound is made here. Each layer of the set gets its own slot, and
// volume or pitch 0 ends the layers of that object and key. Only the low byte of the key counts,
// so keys 1 and 257 are the same loop.
void sound_AttachLoop(const LoopRequest* r)
{
    if (!r || !r->set || !r->object || !r->position || !hasPlayer())
        return;
    uint8_t key = uint8_t(r->key);
    if (r->volume == 0 || r->pitch == 0) {
        for (LoopSlot& s : g_loops)
            if (s.object == r->object && s.key == key)
                freeSlot(s);
        return;
    }
    for (uint32_t layer = 0; layer < r->set->layerCount; ++layer) {
        LoopSlot* slot = nullptr;
        // An existing slot is looked for before a free one, which keeps object, key and layer
        // unique in the table. sound_UpdateLoops needs that to pair loops with channels.
        for (LoopSlot& s : g_loops) {
            if (s.object == r->object && s.key == key && s.layer == layer) {
                slot = &s;
                break;
            }
        }
        for (uint32_t i = 0; !slot && i < SOUND_LOOP_SLOTS; ++i)
            if (!g_loops[i].object)
                slot = &g_loops[i];
        if (!slot)
            continue; // a full table drops the layer
        slot->set = r->set;
        slot->object = r->object;
        slot->pos = *r->position;
        slot->vel = r->velocity ? *r->velocity : GameVector{0, 0, 0};
        slot->pitch = r->pitch;
        slot->volume = r->volume;
        slot->hold = uint16_t(r->holdTime > 0xFFFF ? 0xFFFF : r->holdTime);
        slot->key = key;
        slot->layer = uint8_t(layer);
        // Shields the slot from ageing in the next sound_UpdateLoops, so a loop attached again
        // before each update does not use up its hold time.
        slot->refreshed = 0x80;
    }
}

void sound_StartLoop(dcb* object, const SoundSet* set, const GameVector* position, uint32_t key, uint32_t holdTime,
                     uint32_t pitch, uint16_t volume, const GameVector* velocity)
{
    LoopRequest r{object, set, position, velocity, key, holdTime, pitch, volume};
    sound_AttachLoop(&r);
}

// To be called repeatedly while the object lives, as the hold time is only 10. When the condition
// fails, the object's loops under all keys end, not just this one.
void sound_UpdateObjectLoop(dcb* object, uint32_t key, uint32_t pitch)
{
    if (!object)
        return;
    const SoundSet* set = object->itemDef ? object->itemDef->loopSet[0] : nullptr;
    // An object sounds its loop while it moves.
    if (object->classNumber != 0 && set)
        sound_StartLoop(object, set, &object->pos.pos, key, 10, pitch, 0xFFFF, nullptr);
    else
        sound_ForgetObject(object);
}

// Call this before an object's memory goes away, since slots keep a bare pointer to it. A channel
// still playing is stopped by the next sound_UpdateLoops, which no longer finds the loop.
void sound_ForgetObject(const dcb* object)
{
    if (!object)
        return;
    for (LoopSlot& s : g_loops)
        if (s.object == object)
            freeSlot(s);
}

// Works in steps that depend on each other: age the slots, measure the live ones, keep the loudest
// up to the channel count, stop or adjust the running channels, then start what is left. Stopping
// comes before starting so that channels are free for new loops.
void sound_UpdateLoops(uint32_t now)
{
    uint32_t elapsed = now - g_lastNow;
    g_lastNow = now;
    bool out = input_PlayerOut() != 0;
    for (LoopSlot& s : g_loops) {
        if (!s.object)
            continue;
        if (out || s.object->item == 0) {
            freeSlot(s);
        } else if (!s.refreshed) {
            // The slot goes one call after its hold reaches 0. A hold of 10 with 4 elapsed per
            // call runs 6, 2, 0 and is then freed.
            if (s.hold == 0)
                freeSlot(s);
            else
                s.hold = uint16_t(s.hold > elapsed ? s.hold - elapsed : 0);
        }
    }

    Candidate cand[SOUND_LOOP_CANDIDATES];
    uint32_t n = 0;
    for (uint32_t i = 0; i < SOUND_LOOP_SLOTS && n < SOUND_LOOP_CANDIDATES; ++i) {
        LoopSlot& s = g_loops[i];
        if (!s.object)
            continue;
        s.refreshed = 0;
        // The slot keeps the layer number only, so it is checked against the set before indexing.
        if (s.layer >= s.set->layerCount)
            continue;
        const SoundLayer& layer = s.set->layers[s.layer];
        const LayerMember* m = layer.memberCount ? &layer.members[0] : nullptr; // loops use the first member
        if (!m || !m->entry)
            continue;
        // Loads on first need. When the load fails the slot stays and is tried again at the next
        // call.
        if (!m->entry->loaded) {
            if (!sndtrig_LoadEntry(m->entry, s.set->file))
                continue;
            mem_SetBlockName(m->entry->sound, "loop");
        }
        uint32_t reverb = 0;
        uint32_t loud = measureLoop(s, layer, *m, &reverb);
        if (loud)
            cand[n++] = Candidate{i, loud, reverb, m->entry->sound};
    }
    // The stable sort leaves equally loud loops in table order, so ties at the cut do not trade
    // channels from one update to the next.
    std::stable_sort(cand, cand + n, [](const Candidate& a, const Candidate& b) { return a.loudness > b.loudness; });
    if (n > SOUND_LOOP_CHANNELS)
        n = SOUND_LOOP_CHANNELS;

    // The chosen loops with final mixer values. The playing mark separates those that already have
    // a channel from those to be started.
    struct Kept {
        LoopId id;
        uint32_t pan, volume, reverb, pitch;
        const AudioSound* sound;
        bool playing;
    } kept[SOUND_LOOP_CHANNELS];
    uint32_t fx = effectsVolume();
    for (uint32_t i = 0; i < n; ++i) {
        const LoopSlot& s = g_loops[cand[i].slot];
        int64_t dx = int64_t(s.pos.x) - g_listener.pos.x, dy = int64_t(s.pos.y) - g_listener.pos.y;
        bool centre = dx > -kLoopCentre && dx < kLoopCentre && dy > -kLoopCentre && dy < kLoopCentre;
        kept[i] = Kept{LoopId{s.object, s.layer, s.key},
                       centre ? 0 : 255 - (relativeAngle(dx, dy) >> 24),
                       cand[i].loudness * fx / 256,
                       cand[i].reverb * fx / 256,
                       sound_Doppler(s.pitch ? s.pitch : 0x10000, &g_listener.pos, &g_listener.vel, &s.pos, &s.vel),
                       cand[i].sound,
                       false};
    }
    for (LoopChannel& c : g_loopChannels) {
        if (!c.handle)
            continue;
        Kept* k = nullptr;
        for (uint32_t i = 0; i < n && !k; ++i)
            if (kept[i].id == c.id)
                k = &kept[i];
        // The loop was freed, fell silent or was outranked. Its slot, if still there, may win a
        // channel again later, and then the sample starts anew.
        if (!k) {
            audio_StopChannel(c.handle);
            c = LoopChannel{};
        } else if (audio_SetChannel(c.handle, k->pan, k->volume, k->reverb, k->pitch)) {
            k->playing = true;
        } else {
            c = LoopChannel{}; // someone else took the channel: start the loop again
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        if (kept[i].playing)
            continue;
        // A free channel exists, as no more loops are kept than there are channels and each
        // playing one holds one. If the mixer returns 0 the channel still counts as free and the
        // loop is tried again at the next call.
        for (uint32_t ch = 0; ch < SOUND_LOOP_CHANNELS; ++ch) {
            LoopChannel& c = g_loopChannels[ch];
            if (c.handle)
                continue;
            c.handle = audio_PlayLooped(kept[i].sound, kept[i].pan, kept[i].volume, kept[i].reverb, kept[i].pitch,
                                        SOUND_LOOP_FIRST_CHANNEL + ch);
            c.id = kept[i].id;
            break;
        }
    }
}

// Returning 0 leaves the line unchanged, for a null line or muted speech. A line volume of 0 means
// unspecified and counts as 255; speech level 128 then gives 128 * 255 / 256 = 127.
int32_t sound_DialogVolume(DlgLineInfo* line)
{
    uint32_t speech = speechVolume();
    if (!line || speech == 0)
        return 0;
    uint32_t v = line->volume ? line->volume : 255;
    line->pitch = 0x10000;
    line->pan = 0; // lines play without reverb
    line->volume = speech * v / 256;
    return 1;
}

void sound_DialogText(const char* text)
{
    if (text && text[0])
        msg_AddChatLine(text, -1);
}

dcb* sound_SpeechObject() { return script_SpeechSource(); }
