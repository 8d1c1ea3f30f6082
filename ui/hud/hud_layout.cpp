/*
 * Fills the HUD's shared layout state from two definition files and keeps group visibility and the
 * blink timers up to date. hud_Init drives it: default model names, the names from hudfx.def, the
 * model loads, then positions, opacities, plate files and declutter masks from hudpos.def. Each
 * reader handles one tokenised line, finds its target by the key in token 0 and writes straight
 * into the globals. Visibility is derived from the masks, so it has to be worked out again after
 * they or the level change.
 */
#include "audio/sndtrig.h"
#include "audio/sound.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "render/models/model.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_internal.h"
#include "world/weapons/defnum.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

int32_t hud_Enabled = 3;
HudModelSlot hud_Models[HUD_MODELS];
HudLayout hud_Layout;
// Bit n set means the group shows at declutter level n; hud_ReadPosKey fills bits 0 to 3.
uint8_t hud_DeclutterMask[HUD_GROUPS];
int32_t hud_GroupVisible[HUD_GROUPS];
uint32_t hud_BlinkTimers[HUD_TIMERS];
const SoundSet* hud_LockWarningSound = nullptr;

namespace {

// Guards short lines: an index at or past the token count gets the fallback text instead of a read
// beyond the parsed tokens.
const char* value(const DefTokens* t, uint32_t i) { return i < t->count ? t->token[i] : ""; }
int32_t number(const DefTokens* t, uint32_t i) { return defnum_Int(value(t, i)); }

// Keeps at most size - 1 characters, 15 for a 16-byte field. The size must be at least 1, because
// the closing 0 is written even when nothing is copied.
void copyName(char* dst, size_t size, const char* src)
{
    size_t i = 0;
    for (; i + 1 < size && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

// Keys of one or more plain numbers, in the order of the layout.
struct NumberKey {
    const char* key;
    int32_t HudLayout::*field[2];
};
#define F(m) &HudLayout::m
const NumberKey kNumbers[] = {
    {"HUDSPINMAPX1", {F(spinMapX1)}},
    {"HUDSPINMAPX2", {F(spinMapX2)}},
    {"HUDSPINMAPY1", {F(spinMapY1)}},
    {"HUDSPINMAPY2", {F(spinMapY2)}},
    {"HUDTARGETCAMX1", {F(targetCamX1)}},
    {"HUDTARGETCAMX2", {F(targetCamX2)}},
    {"HUDTARGETCAMY1", {F(targetCamY1)}},
    {"HUDTARGETCAMY2", {F(targetCamY2)}},
    {"HUDCHLINE", {F(chLine)}},
    {"HUDWIPX", {F(wipX)}},
    {"HUDWIPY", {F(wipY)}},
    {"AMMOCOUNTX", {F(ammoCountX)}},
    {"AMMOCOUNTY", {F(ammoCountY)}},
    {"WPNICONX", {F(wpnIconX)}},
    {"WPNICONY", {F(wpnIconY)}},
    {"HUDTMODEX", {F(tmodeX)}},
    {"HUDTMODEY", {F(tmodeY)}},
    {"HUDLMODEX", {F(lmodeX)}},
    {"HUDLMODEY", {F(lmodeY)}},
    {"HUDMTCX", {F(mtcX)}},
    {"HUDMTCY", {F(mtcY)}},
    {"HUDBayX", {F(bayX)}},
    {"HUDBayY", {F(bayY)}},
    {"HUDGearX", {F(gearX)}},
    {"HUDGearY", {F(gearY)}},
    {"HUDTargetsX", {F(targetsX)}},
    {"HUDTargetsY", {F(targetsY)}},
    {"HUDAGLRADIUS", {F(aglRadius)}},
    {"HUDAGLTLX", {F(aglTlx)}},
    {"HUDAGLBRX", {F(aglBrx)}},
    {"HUDAGLY", {F(aglY)}},
    {"HUDAGLLEN", {F(aglLen)}},
    {"HUDROCLEN", {F(rocLen)}},
    {"HUDVVR", {F(vvr)}},
    {"HUDVVX", {F(vvx)}},
    {"HUDVVY", {F(vvy)}},
    {"HUDVVLEN", {F(vvLen)}},
    {"HUDLANDWIDTH", {F(landWidth)}},
    {"HUDLANDX", {F(landX)}},
    {"HUDLANDY", {F(landY)}},
    {"HUDWPDX", {F(wpdX)}},
    {"HUDWPDY", {F(wpdY)}},
    {"HUDFARPINFOX", {F(farpInfoX)}},
    {"HUDFARPINFOY", {F(farpInfoY)}},
    {"1STPTARGETNAMEX", {F(targetNameX)}},
    {"1STPTARGETNAMEY", {F(targetNameY)}},
    {"HUDTITLEX", {F(titleX)}},
    {"HUDTITLEY", {F(titleY)}},
    {"HUDCTR", {F(ctr)}},
    {"HUDHDTY1", {F(hdtY1)}},
    {"HUDHDTY2", {F(hdtY2)}},
    {"HUDHDTFOV", {F(hdtFov)}},
    {"HUDWPC", {F(wpc)}},
    {"HUDTI", {F(ti)}},
    {"HUDTITY", {F(tity)}},
    {"HUDTIBY", {F(tiby)}},
    {"HUDGSXPOS", {F(gsXPos)}},
    {"HUDGSYPOS", {F(gsYPos)}},
};
// Read after the alpha keys, in the table's order.
const NumberKey kNumbersAfterFade[] = {
    {"HUDCLIPDX", {F(clipDX)}},
    {"HUDCLIPDY", {F(clipDY)}},
    {"HUDWPNICONX", {F(slotX), F(slotXStep)}},
    {"HUDWPNICONY", {F(slotY), F(slotYStep)}},
};
const NumberKey kNumbersAfterStance[] = {
    {"HUDSTANCEPOS", {F(stanceX), F(stanceY)}},
};
const NumberKey kNumbersAfterAhz[] = {
    {"HUDTEAMXY", {F(teamX), F(teamY)}}, {"HUDHLTHX", {F(healthX)}},  {"HUDHLTHY", {F(healthY)}},
    {"HUDHLTHXS", {F(healthW)}},         {"HUDHLTHYS", {F(healthH)}}, {"HUDSTATEDX", {F(stateDX)}},
    {"HUDSTATEDY", {F(stateDY)}},
};
#undef F

const char* const kLoadout[7] = {"ldo_cannon",    "ldo_hydra",  "ldo_stinger",   "ldo_hellfire",
                                 "ldo_artillery", "ldo_flares", "ldo_efamsempty"};
// The position here is the group index into hud_DeclutterMask and hud_GroupVisible, so moving a
// key makes it steer another group.
const char* const kGroups[HUD_GROUPS] = {
    "HUDDECLUT_MSNTITLE", "HUDDECLUT_FARPINFO", "HUDDECLUT_WAYPOINT",    "HUDDECLUT_ALTGRP",     "HUDDECLUT_SPEED",
    "HUDDECLUT_TMODE",    "HUDDECLUT_CKPTCOND", "HUDDECLUT_DMGBAR",      "HUDDECLUT_WPNGRP",     "HUDDECLUT_CFGDISP",
    "HUDDECLUT_TRQIND",   "HUDDECLUT_CTAPE",    "HUDDECLUT_LOLLIS",      "HUDDECLUT_HOLEINGRND", "HUDDECLUT_XHAIRS",
    "HUDDECLUT_VELVECT",  "HUDDECLUT_FARPIND",  "HUDDECLUT_TARGDMGDISP", "HUDDECLUT_SPINMAP",    "HUDDECLUT_TRGTCNT",
    "HUDDECLUT_TEAMID"};

bool is(const char* key, const char* name) { return str_CompareNoCase(key, name) == 0; }

// Stops at the first key that matches and stores its one or two numbers through the member
// pointers; a null second pointer ends the row. True tells the caller that the line is used up.
// Token 0 must exist, which the caller checks.
template <size_t N> bool readNumbers(const NumberKey (&table)[N], const DefTokens* t)
{
    for (const NumberKey& k : table) {
        if (!is(t->token[0], k.key))
            continue;
        for (uint32_t i = 0; i < 2 && k.field[i]; ++i)
            hud_Layout.*k.field[i] = number(t, 1 + i);
        return true;
    }
    return false;
}

// Percent to opacity: the double just above 2.55 makes every whole percent exact (40 gives 102).
int32_t percentToAlpha(const char* text) { return defnum_Scaled(text, std::nextafter(2.55, 3.0)); }

// Turns the masks into flags of 1 or 0 for one level: a mask of 5 shows its group at levels 0 and
// 2 and hides it at 1. A level outside 0 to 7 hides every group.
void setVisibility(int32_t level)
{
    for (int32_t i = 0; i < HUD_GROUPS; ++i)
        hud_GroupVisible[i] = level >= 0 && level < 8 && (hud_DeclutterMask[i] >> level) & 1 ? 1 : 0;
}

const char* const kDefaultModels[2] = {"hud", "invul"};

} // namespace

void hud_SetEnabled(int32_t value) { hud_Enabled = value; }
void hud_ToggleEnabled() { hud_Enabled = hud_Enabled > 0 ? 0 : 3; }

// Byte 0 is the lowest: with hud_Enabled at 3 it gives 3 and the others 0. The range check also
// keeps the shift below 32.
uint8_t hud_DisplayModeByte(int32_t index)
{
    if (index < 0 || index > 3)
        return 0;
    return static_cast<uint8_t>(static_cast<uint32_t>(hud_Enabled) >> (8 * index));
}

// 3DIHud names slot 0 and 3DIPower1 to 3DIPower8 name slots 1 to 8, so hud_Models needs at least
// nine entries. The names are just stored; hud_Init loads the models afterwards.
int32_t hud_ReadFxKey(DefTokens* t, int32_t)
{
    if (!t || t->count == 0)
        return 0;
    int32_t slot = -1;
    if (is(t->token[0], "3DIHud"))
        slot = 0;
    for (int32_t i = 1; i <= 8 && slot < 0; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "3DIPower%d", i);
        if (is(t->token[0], key))
            slot = i;
    }
    if (slot >= 0)
        copyName(hud_Models[slot].name, sizeof hud_Models[slot].name, value(t, 1));
    return 0;
}

int32_t hud_ReadPosKey(DefTokens* t, int32_t)
{
    if (!t || t->count == 0)
        return 0;
    const char* key = t->token[0];
    HudLayout& l = hud_Layout;
    if (readNumbers(kNumbers, t))
        return 0;
    if (is(key, "basealphavalue")) {
        l.baseAlpha = percentToAlpha(value(t, 1));
        return 0;
    }
    if (is(key, "highalphavalue")) {
        l.highAlpha = percentToAlpha(value(t, 1));
        return 0;
    }
    if (is(key, "alphafadetime")) {
        // Stored as 62 times the written value: 0.5 becomes 31.
        l.fadeTime = defnum_Scaled(value(t, 1), 62.0);
        return 0;
    }
    if (readNumbers(kNumbersAfterFade, t))
        return 0;
    if (is(key, "HUDSTANCE")) {
        const int32_t i = number(t, 1);
        // The index comes from the file, so it is checked before it picks an array entry; a line
        // with a bad index is dropped.
        if (i >= 0 && i < HUD_STANCES) {
            l.stance[i].x = number(t, 2);
            l.stance[i].y = number(t, 3);
            copyName(l.stance[i].file, sizeof l.stance[i].file, value(t, 4));
        }
        return 0;
    }
    if (readNumbers(kNumbersAfterStance, t))
        return 0;
    if (is(key, "AHZFRONT") || is(key, "AHZBACK")) {
        char* dst = is(key, "AHZFRONT") ? l.ahzFront : l.ahzBack;
        // dst is a plain pointer, so the size is taken from the array ahzFront, and ahzBack must
        // be no smaller.
        copyName(dst, sizeof l.ahzFront, value(t, 1));
        return 0;
    }
    if (readNumbers(kNumbersAfterAhz, t))
        return 0;
    if (is(key, "Stateplate")) {
        const int32_t i = number(t, 1);
        if (i >= 0 && i < HUD_PLATES) {
            l.statePlate[i].x = number(t, 2);
            l.statePlate[i].y = number(t, 3);
            copyName(l.statePlate[i].file, sizeof l.statePlate[i].file, value(t, 4));
        }
        return 0;
    }
    if (is(key, "Weaponplate")) {
        const int32_t i = number(t, 1);
        if (i >= 0 && i < HUD_PLATES)
            copyName(l.weaponPlate[i], sizeof l.weaponPlate[i], value(t, 2));
        return 0;
    }
    for (int32_t k = 0; k < 7; ++k)
        if (is(key, kLoadout[k])) {
            for (int32_t j = 0; j < (k == 6 ? 2 : 3); ++j)
                l.loadout[k][j] = number(t, 1 + j);
            return 0;
        }
    for (int32_t g = 0; g < HUD_GROUPS; ++g)
        if (is(key, kGroups[g])) {
            // Tokens 1 to 4 stand for levels 0 to 3, and a non-zero number sets the level's bit: 1
            // 0 1 0 gives mask 5. The old mask is replaced whole; the visible flags follow at the
            // next setVisibility.
            uint8_t mask = 0;
            for (int32_t level = 0; level < 4; ++level)
                if (defnum_Float(value(t, 1 + level)) != 0.0)
                    mask |= static_cast<uint8_t>(1u << level);
            hud_DeclutterMask[g] = mask;
            return 0;
        }
    return 0;
}

void hud_SetDeclutterLevel(int32_t level)
{
    game_StartSettings.hudDetail = level;
    setVisibility(level);
}

// Besides storing the timer, this sets group visibility to that of level 0 and leaves the stored
// hudDetail as it is.
void hud_SetMissionValue(int32_t index, uint32_t value)
{
    if (index < 0 || index >= HUD_TIMERS)
        return;
    hud_BlinkTimers[index] = value;
    setVisibility(0);
}

void hud_LowerTimers(uint32_t passed)
{
    // Stops at 0 rather than wrapping: 10 lowered by 16 is 0.
    for (uint32_t& t : hud_BlinkTimers)
        t = t > passed ? t - passed : 0;
}

void hud_Init()
{
    // Defaults go in before the file is read, so its keys replace them and names from an earlier
    // call do not linger.
    for (int32_t i = 0; i < HUD_MODELS; ++i)
        copyName(hud_Models[i].name, sizeof hud_Models[i].name, kDefaultModels[i ? 1 : 0]);
    def_LoadFile("hudfx.def", hud_ReadFxKey, def_GetSeed());
    for (HudModelSlot& s : hud_Models) {
        // A slot that already has a model keeps it, so a repeated call does not load it again.
        if (s.model || !s.name[0])
            continue;
        char base[16];
        copyName(base, sizeof base, s.name);
        if (char* dot = std::strchr(base, '.'))
            *dot = 0;
        int32_t loaded = 0;
        s.model = model_Load(base, &loaded);
    }
    SndTrigFile* sounds = sound_MissionTriggerFile();
    hud_LockWarningSound = sounds ? sndtrig_FindSet("LPLOCKONME", sounds) : nullptr;
    def_LoadFile("hudpos.def", hud_ReadPosKey, def_GetSeed());
    hud_Target = HudTargetInfo{};
    // Has to follow hudpos.def, which sets the masks this reads.
    setVisibility(game_StartSettings.hudDetail);
    hud_ResetFrameState();
}
