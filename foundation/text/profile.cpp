/*
 * Keeps the pilot profiles in memory and moves them to and from one save file. A single routine,
 * profile_Code, lists the record's fields with their offsets, and a Codec runs it in either
 * direction, so reading and writing share one layout. pilot_LoadFile fills the array from the file
 * or with new profiles, then points pilot_Current at the selected one. It also leaves a flag that
 * tells pilot_SaveFile to move an unreadable file out of the way before writing. Default key
 * bindings must be handed over before new profiles are made.
 */
#include "foundation/text/profile.h"

#include "foundation/files/file.h"
#include "foundation/input/joy.h"
#include "foundation/platform/gamerun.h"
#include "foundation/text/config.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "foundation/text/text.h"
#include "platform/files.h"
#include "platform/userdata.h"

#include <cstdio>
#include <cstring>
#include <vector>

PilotProfile pilot_Profiles[PILOT_COUNT];
PilotProfile* pilot_Current = &pilot_Profiles[0];

// The literal's own NUL follows the last written one and forms the empty name that ends the list.
const char pilot_DefaultWeapons[] = "WPN_CAR15\0WPN_CAR15BURST\0WPN_colt45\0WPN_M21\0WPN_GRENADEFB\0"
                                    "WPN_GRENADEHE\0WPN_KNIFE\0WPN_AK47BURST\0WPN_MEDPACK\0";

namespace {

// Exactly 8 characters without a NUL, so these arrays are for memcmp and memcpy, not string
// functions.
constexpr char HEADER[8] = {'F', 'P', 'B', 'C', '0', '0', '7', '1'};
constexpr char TRAILER[8] = {'f', 's', 'a', 'S', 'Y', 'a', 'o', 'f'};

// Field-by-field copy between a profile and its file bytes; one table of
// offsets serves both directions.
struct Codec {
    uint8_t* bytes;
    bool writing;

    // Goes byte by byte, so the file does not depend on the machine's byte order or on alignment:
    // 0x12345678 is stored as 78 56 34 12.
    void u32(uint32_t off, uint32_t& v)
    {
        uint8_t* p = bytes + off;
        if (writing) {
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
            p[3] = static_cast<uint8_t>(v >> 24);
        } else {
            v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        }
    }
    void i32(uint32_t off, int32_t& v)
    {
        // Passes through an unsigned copy; when writing, v just gets its own value back.
        uint32_t u = static_cast<uint32_t>(v);
        u32(off, u);
        v = static_cast<int32_t>(u);
    }
    void u16(uint32_t off, uint16_t& v)
    {
        uint8_t* p = bytes + off;
        if (writing) {
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
        } else {
            v = static_cast<uint16_t>(p[0] | p[1] << 8);
        }
    }
    void raw(uint32_t off, void* v, uint32_t n)
    {
        if (writing)
            std::memcpy(bytes + off, v, n);
        else
            std::memcpy(v, bytes + off, n);
    }
    // A text field of n bytes: what is read is always terminated.
    void text(uint32_t off, char* v, uint32_t n)
    {
        raw(off, v, n);
        // A 16-byte name read from the file therefore holds at most 15 characters, whatever the
        // file contains.
        if (!writing)
            v[n - 1] = 0;
    }
};

// Offsets that no call here names, such as 24 to 35, are dropped on reading and come out as zero
// on writing.
void profile_Code(PilotProfile* p, Codec& c)
{
    c.raw(0, p->version, 4);
    c.text(4, p->name, 16);
    c.u32(20, p->mpOption);
    c.u32(36, p->campaignState);
    for (uint32_t i = 0; i < 33; ++i)
        c.u32(48 + 4 * i, p->missionResult[i]);
    c.raw(180, p->missionDifficulty, PILOT_MISSIONS);
    for (uint32_t i = 0; i < PILOT_STAT_SLOTS; ++i) {
        PilotMissionStat& s = p->stats[i];
        // Slot 1 starts at 236, and the 128 slots end at 212 + 128 * 24 = 3284, where the radio
        // macros begin.
        const uint32_t o = 212 + 24 * i;
        c.raw(o, &s.mission, 1);
        c.raw(o + 1, &s.difficulty, 1);
        c.raw(o + 2, &s.played, 1);
        c.raw(o + 3, &s.failed, 1);
        c.i32(o + 4, s.bestPoints);
        for (uint32_t k = 0; k < 3; ++k) {
            c.u16(o + 8 + 2 * k, s.hitCounts[k]);
            c.u16(o + 14 + 2 * k, s.enemyCounts[k]);
        }
        c.raw(o + 20, &s.objectives, 1);
        c.raw(o + 21, &s.teams, 1);
        c.u16(o + 22, s.hits14);
    }
    for (uint32_t i = 0; i < 10; ++i)
        c.text(3284 + 40 * i, p->radioMacros[i], 40);
    c.u32(3684, p->faceIndex);
    c.u32(3696, p->mpKills);
    c.u32(3704, p->mpDeaths);
    c.u32(3712, p->mpPoints);
    c.u32(3716, p->mpWins);
    c.u32(3724, p->spKills);
    c.u32(3732, p->spMissions);
    c.u32(3740, p->spPoints);
    c.u32(3744, p->spDeaths);
    for (uint32_t i = 0; i < 7; ++i)
        c.u32(3752 + 4 * i, p->spRules[i]);
    c.i32(3780, p->spDifficulty);
    // The order of this list is the file layout: entry i lies at 3812 + 4 * i, so rotorDamage,
    // entry 28, lies at 3924. Moving or inserting an entry shifts the offsets of those after it.
    uint32_t* words[] = {
        &p->playIntro,         &p->playCredits,    &p->mouseOn,          &p->word3824,       &p->invertMouse,
        &p->joystickOn,        &p->invertJoystick, &p->throttleOn,       &p->forceFeedback,  &p->reverseRudder,
        &p->reverseThrottle,   &p->rudderOn,       &p->word3860,         &p->word3864,       &p->word3868,
        &p->word3872,          &p->word3876,       &p->mouseSensitivity, &p->viewMode,       &p->targetingMode,
        &p->controlLayout,     &p->targetFriendly, &p->controlBits,      &p->controllerBits, &p->joystickAxis,
        &p->controllerPresent, &p->slipControl,    &p->cyclicLimit,      &p->rotorDamage};
    for (uint32_t i = 0; i < sizeof words / sizeof words[0]; ++i)
        c.u32(3812 + 4 * i, *words[i]);
    for (uint32_t i = 0; i < PILOT_WEAPON_SLOTS; ++i) {
        // The name is copied raw, not as text, because all 32 characters may be in use.
        c.raw(3928 + 33 * i, &p->weapons[i].used, 1);
        c.raw(3928 + 33 * i + 1, p->weapons[i].name, 32);
    }
    c.u32(4876, p->campaignEnd);
    c.u32(5024, p->keyTableWord);
    // The bindings end at 15528; the last 300 bytes of the record are not coded.
    c.raw(5028, p->keyBindings, PILOT_KEY_BYTES);
}

// Game text, or the key framed by question marks when it is missing.
void text_OrKey(const char* group, const char* key, char* out, uint32_t size)
{
    const char* t = text_GetString(game_TextTable, group, key);
    char framed[96];
    if (!t) {
        std::snprintf(framed, sizeof framed, "??%s??", key);
        t = framed;
    }
    size_t n = std::strlen(t);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(out, t, n);
    out[n] = 0;
}

} // namespace

void pilot_WriteRecord(const PilotProfile* profile, uint8_t* out)
{
    // Clears the gaps between fields too, so equal profiles give equal bytes.
    std::memset(out, 0, PILOT_RECORD_SIZE);
    Codec c{out, true};
    // The cast lets one routine serve both directions; no field changes its value while writing.
    profile_Code(const_cast<PilotProfile*>(profile), c);
}

bool pilot_ReadRecord(PilotProfile* profile, const uint8_t* in, uint32_t size)
{
    if (!profile || !in || size < PILOT_RECORD_SIZE)
        return false;
    std::memset(profile, 0, sizeof *profile);
    Codec c{const_cast<uint8_t*>(in), false};
    profile_Code(profile, c);
    return true;
}

namespace {
// The default key bindings, handed over by the key tables at start-up.
const uint8_t* g_defaultKeys = nullptr;
uint32_t g_defaultKeyWord = 0;
} // namespace

// The array must stay valid for as long as new profiles may be made, because pilot_InitRecord
// copies from it later.
void pilot_SetDefaultKeys(const uint8_t* bindings, uint32_t keyTableWord)
{
    g_defaultKeys = bindings;
    g_defaultKeyWord = keyTableWord;
}

// Leaves the name empty for the caller to fill. Without default keys handed over, the bindings and
// their word stay zero.
void pilot_InitRecord(PilotProfile* p, const char* weaponList)
{
    std::memset(p, 0, sizeof *p);
    std::memcpy(p->version, "0071", 4);
    p->mpOption = 3;
    p->spRules[5] = 1; // GPS icons
    p->spDifficulty = -1;
    p->playIntro = p->playCredits = p->mouseOn = 1;
    p->word3824 = 128;
    p->word3864 = 1;
    p->word3868 = 127;
    p->viewMode = 1;
    p->controlBits = p->controllerBits = p->joystickAxis = 1;
    // The controller-dependent switches follow the controller found at start-up.
    p->controllerPresent = joy_Caps.flags[0];
    p->throttleOn = joy_Caps.flags[1];
    p->rudderOn = joy_Caps.flags[2];
    p->slipControl = p->cyclicLimit = 1;
    if (g_defaultKeys) {
        std::memcpy(p->keyBindings, g_defaultKeys, PILOT_KEY_BYTES);
        p->keyTableWord = g_defaultKeyWord;
    }
    for (int n = 0; n < 10; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "MACRO_%d", n);
        text_OrKey("NecroMenu", key, p->radioMacros[n], 40);
    }
    uint8_t slots[PILOT_WEAPON_BYTES + 1];
    str_SplitList(slots, weaponList);
    for (int32_t i = 0; i < PILOT_WEAPON_SLOTS; ++i) {
        // Each slot takes 33 bytes, the flag and then the name, so slot 2 has its flag at 66 and
        // its name at 67.
        p->weapons[i].used = slots[33 * i];
        std::memcpy(p->weapons[i].name, slots + 33 * i + 1, 32);
    }
}

namespace {
// The file was there but could not be read: the first save sets it aside.
bool g_keepAside = false;
} // namespace

void pilot_LoadFile()
{
    bool read = false;
    g_keepAside = false;
    std::vector<uint8_t> buf(PILOT_FILE_SIZE);
    if (file_RawOpen(PILOT_FILE_NAME) >= 0) {
        int32_t got = file_RawRead(buf.data(), 8);
        if (got == 8 && std::memcmp(buf.data(), HEADER, 8) == 0) {
            uint32_t want = PILOT_COUNT * PILOT_RECORD_SIZE;
            uint32_t have = 0;
            // A read may return less than asked for, so it repeats until all 79140 record bytes
            // are in, or a read gives nothing or fails.
            while (have < want) {
                int32_t n = file_RawRead(buf.data() + 8 + have, want - have);
                if (n <= 0)
                    break;
                have += static_cast<uint32_t>(n);
            }
            if (have == want) {
                // Decoded only once all records have arrived, so a short file never leaves some
                // profiles loaded and others not.
                for (int32_t i = 0; i < PILOT_COUNT; ++i)
                    pilot_ReadRecord(&pilot_Profiles[i], buf.data() + 8 + i * PILOT_RECORD_SIZE, PILOT_RECORD_SIZE);
                read = true;
            }
        }
        file_RawClose();
    }
    // Only profile 0's version is tested; if it differs, all five decoded profiles are replaced by
    // new ones.
    if (!read || std::memcmp(pilot_Profiles[0].version, "0071", 4) != 0) {
        char host[512];
        // Still finding the file here means it exists but was rejected. With no file the flag
        // stays off, and the first save just creates one.
        g_keepAside = plat_ResolvePath(PILOT_FILE_NAME, host, sizeof host);
        config_Block.player_index = 0;
        for (int32_t i = 0; i < PILOT_COUNT; ++i) {
            pilot_InitRecord(&pilot_Profiles[i], pilot_DefaultWeapons);
            // Has to follow pilot_InitRecord, which zeroes the whole record including the name.
            text_OrKey("Menu", i == 0 ? "CS_DEFAULTNAME" : "CS_NONAME", pilot_Profiles[i].name, 16);
        }
    }
    if (config_Block.player_index < 0 || config_Block.player_index >= PILOT_COUNT)
        config_Block.player_index = 0;
    pilot_Current = &pilot_Profiles[config_Block.player_index];
}

int32_t pilot_SaveFile()
{
    // Runs before anything is written, because the replacing write below would destroy the
    // rejected file.
    if (g_keepAside) {
        char host[512], aside[600];
        if (!plat_ResolvePath(PILOT_FILE_NAME, host, sizeof host)) {
            g_keepAside = false; // gone meanwhile: nothing to keep
        } else if (plat_KeepAside(host, aside, sizeof aside) == 0) {
            errlog_Warn("pilot_SaveFile(): %s could not be read: kept as %s", PILOT_FILE_NAME, aside);
            g_keepAside = false;
        } else {
            errlog_Warn("pilot_SaveFile(): %s could not be read and cannot be set aside: not replaced",
                        PILOT_FILE_NAME);
            // The flag stays set, so the next save tries again to set the file aside.
            return -1;
        }
    }
    std::vector<uint8_t> buf(PILOT_FILE_SIZE);
    std::memcpy(buf.data(), HEADER, 8);
    // Record i starts at 8 + i * 15828, so the last one starts at 63320 and the trailer at 79148.
    for (int32_t i = 0; i < PILOT_COUNT; ++i)
        pilot_WriteRecord(&pilot_Profiles[i], buf.data() + 8 + i * PILOT_RECORD_SIZE);
    std::memcpy(buf.data() + PILOT_FILE_SIZE - 8, TRAILER, 8);
    return plat_WriteFileReplace(PILOT_FILE_NAME, buf.data(), PILOT_FILE_SIZE, 0644);
}

PilotMissionStat* pilot_StatSlot(PilotProfile* p, uint8_t mission, uint8_t difficulty)
{
    // The whole array is searched for the pair before a free slot is taken; otherwise a free slot
    // ahead of the pair's own would start a second entry for it. The last test keeps (0, 0) from
    // matching, as that marks a free slot.
    for (PilotMissionStat& s : p->stats)
        if (s.mission == mission && s.difficulty == difficulty && (s.mission || s.difficulty))
            return &s;
    for (PilotMissionStat& s : p->stats) {
        if (s.mission == 0 && s.difficulty == 0) {
            // Clears counts a free slot may still hold, so a new pair starts from zero.
            s = PilotMissionStat{};
            s.mission = mission;
            s.difficulty = difficulty;
            return &s;
        }
    }
    return nullptr; // all 128 in use: this pair is not kept
}
