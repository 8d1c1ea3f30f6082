// The game-start settings that the configuration and the current pilot
// profile give a mission or a multiplayer game.
#include "mission/session/session.h"

#include "foundation/platform/gamerun.h"
#include "foundation/platform/gfxstart.h"
#include "foundation/text/config.h"
#include "foundation/text/profile.h"
#include "foundation/text/text.h"
#include "mission/session/game.h"
#include "ui/frontend/webpane.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

// The block's detail values and the graphics layer's detail record share one order.
static_assert(offsetof(ConfigBlock, bit_depth) - offsetof(ConfigBlock, terrain_detail) ==
              offsetof(DetailSettings, bit_depth));
// Together with the assert above, this pins two fields' distance from terrain_detail. Two fields
// of equal size swapped in between would pass both, so their order has to be kept the same by
// hand.
static_assert(offsetof(ConfigBlock, grouping) - offsetof(ConfigBlock, terrain_detail) ==
              offsetof(DetailSettings, grouping));

namespace {

// Copies as much of src as fits and always terminates: 40 characters into a 32-byte field leave 31
// and the zero. src must be terminated and size at least 1, since size - 1 wraps round for 0.
// Bytes of dst past the terminator keep their old content.
void cut(char* dst, const char* src, size_t size)
{
    size_t n = std::strlen(src);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// A value of "swa.cfg" that the file reads without limits, held to the table it
// will index: outside lo..hi it takes the default.
int32_t within(int32_t v, int32_t lo, int32_t hi, int32_t fallback) { return v >= lo && v <= hi ? v : fallback; }

// Pulls a value to the nearer limit, where within() drops it for the default: with 0..255, 300
// becomes 255 and -5 becomes 0.
int32_t clamped(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The HUD palette and the crosshair colours have nine entries; the crosshair
// step leaves the index at 9 when it switches the crosshairs off.
constexpr int32_t kColours = 9;

} // namespace

// Reads multiplayer, dedicated, gameType, fromWebPages and missionFile from the settings without
// setting them, so the caller fills those first. The configuration, the pilot profiles and the
// game text table must be loaded by then too.
void session_FillFromConfig()
{
    GameStartSettings& g = game_StartSettings;
    const ConfigBlock& c = config_Block;
    g.gameRes = c.game_res;
    g.gamma = config_GammaInUse;
    g.prevResIndex = c.prevResIndex;
    g.windowSize = c.window_size;
    g.turbo = c.turbo;
    g.crosshairs = c.crosshairs;
    g.hudColorIndex = within(c.hud_color_index, 0, kColours - 1, 2);
    g.hudDetail = c.hud_detail;
    g.picInPic = c.picinpic;
    g.showGun = c.showgun;
    // The upper limit depends on the crosshair switch: a stored 9 is kept while the crosshairs are
    // off, but becomes 2 when they are on, where it would lie past the nine colours.
    g.crosshairsColor = within(c.crosshairs_color, 0, c.crosshairs ? kColours - 1 : kColours, 2);
    g.startWord = c.startWord;
    g.playerIndex = within(c.player_index, 0, PILOT_COUNT - 1, 0);
    g.sfxLevel = clamped(c.SFXLevel, 0, 255);
    g.dialogueLevel = clamped(c.DialogueLevel, 0, 255);
    // Gathered by name, so the order here is the order of g.detail; the copy takes all 11 values.
    const int32_t detail[11] = {c.terrain_detail, c.object_detail,    c.texture_res,    c.water_quality,
                                c.shadow_quality, c.particle_density, c.antialias_mode, c.bit_depth,
                                c.foliage,        c.rotorwash,        c.grouping};
    std::memcpy(g.detail, detail, sizeof detail);
    g.noBlood = static_cast<uint8_t>(c.NoBlood);
    g.noCasings = static_cast<uint8_t>(c.NoCasings);
    g.noSmoke = static_cast<uint8_t>(c.NoSmoke);

    // Without a current pilot the first profile supplies the settings, so p is never null below.
    const PilotProfile* p = pilot_Current ? pilot_Current : &pilot_Profiles[0];
    // Copied before the cookies are taken, so the profile's name stands when the pages set none.
    cut(g.playerName, p->name, sizeof g.playerName);
    if (g.fromWebPages)
        browser_TakeStartCookies(g.playerName, sizeof g.playerName); // the pages' name, when set
    g.mouseOn = static_cast<int32_t>(p->mouseOn);
    g.invertMouse = static_cast<int32_t>(p->invertMouse);
    g.joystickOn = static_cast<int32_t>(p->joystickOn);
    g.invertJoystick = static_cast<int32_t>(p->invertJoystick);
    g.throttleOn = static_cast<int32_t>(p->throttleOn);
    g.rudderOn = static_cast<int32_t>(p->rudderOn);
    g.reverseRudder = static_cast<int32_t>(p->reverseRudder);
    g.reverseThrottle = static_cast<int32_t>(p->reverseThrottle);
    // Force feedback counts only with the joystick on; the profile's own flag stays as it is.
    g.forceFeedback = (p->joystickOn && p->forceFeedback) ? 1 : 0;
    // The profile holds the sensitivity as an offset from 128: a stored 0 gives 128.
    g.mouseSensitivity = static_cast<int32_t>(p->mouseSensitivity) + 128;
    g.viewMode = static_cast<int32_t>(p->viewMode);
    g.targetingMode = static_cast<int32_t>(p->targetingMode);
    g.slipControl = static_cast<int32_t>(p->slipControl);
    g.cyclicLimit = static_cast<int32_t>(p->cyclicLimit);
    g.rotorDamage = static_cast<int32_t>(p->rotorDamage);
    g.profileWord = p->word3860;
    g.mpOption = p->mpOption;
    g.word3824 = p->word3824;
    g.word3872 = p->word3872;
    g.word3876 = p->word3876;
    // Faces "IMAGEFACE_M01".."M09" then "F01".."F03": number within its row and gender.
    uint32_t face = p->faceIndex < 12 ? p->faceIndex : 0;
    // Index 8 gives number 9 with gender 0; index 9 gives 9 - 8 = 1 with gender 1, and 11 gives 3.
    g.faceNumber = face < 9 ? static_cast<int32_t>(face) + 1 : static_cast<int32_t>(face) - 8;
    g.gender = face < 9 ? 0 : 1;
    for (int32_t i = 0; i < PILOT_WEAPON_SLOTS; ++i) {
        // Each weapon takes 33 bytes, the used flag and then 32 name bytes: slot 2 has its flag at
        // 66 and its name at 67..98.
        g.weapons[33 * i] = p->weapons[i].used;
        std::memcpy(g.weapons + 33 * i + 1, p->weapons[i].name, 32);
    }
    std::memcpy(g.radioMacros, p->radioMacros, sizeof g.radioMacros);

    // Both branches set the same fields, so nothing of an earlier game of the other kind remains.
    // A rule added to one branch needs a value in the other.
    if (g.multiplayer) {
        g.noCharAbilities = c.mp_NoCharAbilities;
        g.noWeaponRecoil = c.mp_NoWeaponRecoil;
        g.noCrossHairSpread = c.mp_NoCrossHairSpread;
        g.noScopeDrift = c.mp_NoScopeDrift;
        g.gpsIcons = c.mp_gpsicons;
        g.wind = c.mp_wind;
        g.droppedWeaponDisappear = c.mp_DroppedWeaponDisappear;
        g.noDropWeapons = c.mp_NoDropWeapons;
        g.noRespawnWithPrimary = c.mp_NoRespawnWithPrimary;
        const int32_t allow[7] = {c.allow_cannon, c.allow_hydra,     c.allow_stinger,      c.allow_hellfire,
                                  c.allow_efams,  c.allow_artillery, c.allow_autotargeting};
        std::memcpy(g.allow, allow, sizeof allow);
        g.difficulty = c.mp_difficulty;
        g.optionWord = static_cast<uint32_t>(c.mpattrib);
    } else {
        g.noCharAbilities = static_cast<int32_t>(p->spRules[0]);
        g.noWeaponRecoil = static_cast<int32_t>(p->spRules[1]);
        // The profile keeps scope drift at 2 and crosshair spread at 3, the reverse of the order
        // in the branch above.
        g.noScopeDrift = static_cast<int32_t>(p->spRules[2]);
        g.noCrossHairSpread = static_cast<int32_t>(p->spRules[3]);
        g.wind = static_cast<int32_t>(p->spRules[4]);
        g.gpsIcons = static_cast<int32_t>(p->spRules[5]);
        g.noDropWeapons = static_cast<int32_t>(p->spRules[6]);
        g.droppedWeaponDisappear = 0;
        g.noRespawnWithPrimary = 0;
        for (int32_t& a : g.allow)
            a = 1;
        g.difficulty = p->spDifficulty;
        g.optionWord = 0x4204;
    }

    // 17 client slots: at most 16 players and the dedicated host's own slot.
    g.playerLimit = clamped(c.maxplayers, 1, 16) + (g.dedicated ? 1 : 0);
    // Tested after the host's slot is added, so the limit of 4 includes it: 16 players on a
    // dedicated host give 17, then 4.
    if (g.gameType == 2 && g.playerLimit > 4)
        g.playerLimit = 4;
    // Only exactly 500 is turned into 65000; 499 stays 499.
    g.killLimit = c.max_kills == 500 ? 65000 : c.max_kills;
    g.maxTeamLives = c.max_team_lives;
    g.useAltSlPort = c.mp_usealtslport;
    g.numTeams = clamped(c.mp_numteams, 1, 4); // the team tables hold four
    g.startDelay = c.startdelay;
    g.destroyBuild = c.destroybuild;
    g.replay = c.replay;
    g.deathMes = c.deathmes;
    g.kothLimit = c.koth_limit;
    g.timeLimit = c.time_limit;
    g.teamReq = c.team_req;
    g.flagReturnTime = c.flagreturntime;
    g.timeout = c.timeout;
    g.verbose = c.mp_verbose;
    g.sendPlayerList = c.sendplayerlist;
    g.ping = c.ping;
    g.teamChangeTime = c.teamchange_time;

    cut(g.gameName, c.game_name, sizeof g.gameName);
    cut(g.gameName2, c.game_name, sizeof g.gameName2);
    cut(g.gamePassword, c.game_password, sizeof g.gamePassword);
    cut(g.country, c.country, sizeof g.country);
    cut(g.squadPassword, c.squad_password, sizeof g.squadPassword);
    // The index is the team: red 0, blue 1, yellow 2, violet 3.
    cut(g.teamPassword[0], c.red_password, sizeof g.teamPassword[0]);
    cut(g.teamPassword[1], c.blue_password, sizeof g.teamPassword[1]);
    cut(g.teamPassword[2], c.yellow_password, sizeof g.teamPassword[2]);
    cut(g.teamPassword[3], c.violet_password, sizeof g.teamPassword[3]);

    // Display name: the game text under "TITLE" for the mission file's bare name.
    g.missionFile[sizeof g.missionFile - 1] = 0;
    char bare[64];
    // The extension is cut from a copy, as missionFile must keep it. The cut is at the first dot,
    // so "a.b.c" looks up "a".
    cut(bare, g.missionFile, sizeof bare);
    if (char* dot = std::strchr(bare, '.'))
        *dot = 0;
    const char* title = text_GetString(game_TextTable, "TITLE", bare);
    if (title) {
        size_t n = 0;
        // The title ends at its first carriage return or after 63 characters, which with the zero
        // needs 64 bytes in missionName.
        while (title[n] && title[n] != '\r' && n < 63)
            ++n;
        std::memcpy(g.missionName, title, n);
        g.missionName[n] = 0;
        // The shorter field takes the start of the same text: a title of 50 characters is whole in
        // missionName and cut to 31 here.
        size_t m = n < 31 ? n : 31;
        std::memcpy(g.missionTitle, title, m);
        g.missionTitle[m] = 0;
    } else {
        // With no title the bare name is shown between question marks; 58 characters and the four
        // marks make 62, which still fits the 63 allowed above.
        std::snprintf(g.missionName, sizeof g.missionName, "??%.58s??", bare);
        // Unlike missionName, this fallback shows the file name with its extension.
        cut(g.missionTitle, g.missionFile, sizeof g.missionTitle);
    }
}
