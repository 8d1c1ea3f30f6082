/*
 * Carries out numbered commands and turns typed lines into them. cmd_Execute first tests the
 * command's row in keys_Commands against the state of the game, then offers the command to the
 * overlay pages, the driven vehicle and the player's own body; the first to accept it ends the
 * matter, and only what they leave reaches the switch. input_RunCommandLine looks a typed word up
 * in the same table and queues the row's id with up to three numbers. Much of the switch only
 * changes shared state, such as overlay_Pages, the pause flags and camera_KeyWord, which escape
 * also reads or clears.
 */
#include "ai/core/ai.h"
#include "ai/nav/ainav.h"
#include "audio/sound.h"
#include "foundation/input/kbd.h"
#include "foundation/platform/textmacro.h"
#include "foundation/text/config.h"
#include "foundation/text/crc.h"
#include "foundation/text/def.h"
#include "foundation/text/profile.h"
#include "foundation/text/str.h"
#include "mission/dialog/dlgmgr.h"
#include "mission/session/game.h"
#include "mission/session/game_frame.h"
#include "mission/session/game_tune.h"
#include "mission/session/game_util.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/lobby.h"
#include "net/netgame.h"
#include "net/server.h"
#include "net/server_check.h"
#include "render/world/gsys_draw.h"
#include "render/world/gsys_skinned.h"
#include "terrain_fx/particles/part.h"
#include "terrain_fx/terrain/misc.h"
#include "ui/frontend/colortweak.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/help.h"
#include "ui/frontend/loadout.h"
#include "ui/hud/hud.h"
#include "ui/hud/overlay.h"
#include "ui/input/input.h"
#include "ui/input/keys.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Commands 360 and 361 keep this between 0x4000 and 0x40000, a quarter and four times its starting
// value.
int32_t input_MapZoom = 0x10000;
int32_t input_FriendlyTags = 0;
int32_t input_SaveScores = 0;

namespace {

// Counts the requests restart has sent, whatever client_Send returned. A call that names a missing
// spawn point is not counted.
uint32_t g_respawnAsked = 0;

void showMisc(const char* key) { msg_AddLine(text_GetLocalized("Misc", key), 0xFFFFFFFFu); }

// Having no player counts as dead, so live commands stop before any code that would need one.
bool playerDead() { return !obj_Player || (obj_Player->flags & DCB_DEAD); }

void toggle(int32_t& word) { word = word ? 0 : 1; }

// Spawn points are numbered from 1 here: 3 asks for dcb_GetSpawnPoint(2). Zero or less names no
// point, and index 0 is sent.
void restart(int32_t a)
{
    dcb* point = nullptr;
    if (a > 0) {
        point = dcb_GetSpawnPoint(a - 1);
        if (!point)
            return; // no such spawn point: nothing is asked for
    }
    if (obj_Frozen)
        cmd_Queue(83, 0, 0, 0, 0);
    dlgmgr_Reset();
    int32_t index = point ? dcb_Index(point) : 0;
    // The index travels low byte first: 260 goes out as 4, 1.
    uint8_t payload[2] = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
    (void)client_Send(12, 1, -1, payload, 2);
    ++g_respawnAsked;
}

// One call closes one thing, the first open one in this order, and the quit prompt opens only when
// nothing above it applied. Moving a branch changes what a single key press closes.
void escape()
{
    OverlayPages& o = overlay_Pages;
    // Commands 420 and 421 set both flags along with their page, so this branch has to clear the
    // pages too; otherwise the game would resume with the page still up.
    if (obj_Paused || obj_Frozen) {
        obj_Paused = obj_Frozen = 0;
        o.savePage = o.loadPage = 0;
    } else if (o.audioMacros) {
        o.audioMacros = 0;
    } else if (o.savePage || o.loadPage) {
        o.savePage = o.loadPage = 0;
        obj_Paused = 0;
    } else if (o.recentMessages) {
        o.recentMessages = 0;
    } else if (o.quitPrompt) {
        o.quitPrompt = 0;
    } else if (help_State.visible) {
        help_State.visible = 0;
    } else if (o.objectives) {
        o.objectives = 0;
    } else if (o.mapFlag) {
        o.mapFlag = 0;
    } else if (game_StartSettings.commandMapOpen && client_GetStartDelay() == 0) {
        game_ToggleCommandMap();
    } else {
        o.quitPrompt = 1;
    }
}

// The wingman helicopter's block (the one with wingman orders), or none.
AiBlock* wingman()
{
    for (int32_t i = 0; i < AI_MAX_BLOCKS; ++i) {
        AiBlock* b = ai_GetBlock(i);
        if (b && b->owner && b->wingman)
            return b;
    }
    return nullptr;
}

// A player with DCB_ONBUILDING set keeps the present camera target, but the key bit is recorded
// all the same. A bit of 0 records nothing.
void view(int32_t mode, uint32_t bit)
{
    if (!(obj_Player && (obj_Player->flags & DCB_ONBUILDING)))
        camera_SetTarget(obj_Player, mode);
    camera_KeyWord |= bit;
}

} // namespace

// The order of the tests matters: the row's flags and the game's state can refuse a command before
// any handler sees it. A handler that returns 0 passes the command on to the next, and finally to
// the switch.
void cmd_Execute(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse)
{
    // The id indexes keys_Commands directly, so the range has to be tested before the row is
    // taken.
    if (id < 0 || id >= KEYS_ROWS)
        return;
    KeyCommand& row = keys_Commands[id];
    const bool live = (row.flags & KEYF_LIVE) != 0;
    if (live && playerDead())
        return;
    // This changes the table itself, so the start delay stops holding such a row from its first
    // use on.
    if (id == 252 || row.category == 8)
        row.flags &= ~KEYF_STARTDELAY;
    if ((row.flags & KEYF_STARTDELAY) && client_GetStartDelay() > 0)
        return;
    const bool ended = overlay_Pages.endOfMission != 0;
    // Once the mission has ended, a multiplayer game takes no commands at all, and a single-player
    // game takes only those whose c is CMD_EPILOG_MARK. A pause by itself stops only the live
    // ones.
    if ((live && obj_Paused) || (ended && net_MultiplayerGame) || (ended && c != CMD_EPILOG_MARK))
        return;
    if ((row.flags & KEYF_SP_ONLY) && net_MultiplayerGame)
        return;
    if (misc_DispatchOverlayKey(id, a, b, c, reverse))
        return;
    // The vehicle the player drives takes its commands before the body does.
    if (obj_Player && obj_Player->used && obj_Player->used->itemDef && obj_Player->used->user == obj_Player) {
        InputCommandProc vehicle = input_CommandHandler(obj_Player->used->itemDef);
        if (vehicle && vehicle(id, a, b, c, reverse))
            return;
    }
    if (obj_Player) {
        InputCommandProc handler = input_CommandHandler(obj_Player->itemDef);
        if (handler && handler(id, a, b, c, reverse))
            return;
    }
    // False in single player as well, so the cases that test it do nothing there.
    const bool host = net_MultiplayerGame && net_OwnsSimulation;
    if (id >= 410 && id <= 415 && game_Tune.mode)
        return; // the camera keys tune values meanwhile
    switch (id) {
    case 1:
        input_BeginTextEntry(text_GetLocalized("Misc", "STRMISC06"), "", input_RunCommandLine, 60);
        break;
    case 2:
        game_Screenshot(0);
        break;
    case 3: {
        game_EndCode = 1;
        // The sound is looked up by name and may be missing; the end code is already set by then
        // and does not depend on it.
        int32_t n = sound_NamedIndex("PU_STATMESSAGE");
        if (n >= 0)
            sound_Play2D(sound_Named[n]);
        break;
    }
    case 4:
        game_EndCode = 2;
        break;
    case 5:
        game_StartSettings.debugOptions ^= 4;
        break;
    case 8:
        NavNodeDisplay = NavNodeDisplay ? 0 : 1;
        break;
    case 9:
        help_Toggle();
        break;
    case 10:
        if (pilot_Current)
            pilot_Current->invertMouse = pilot_Current->invertMouse ? 0 : 1;
        break;
    case 11:
        // Runs through 0 to 5 and back to 0.
        config_Block.hud_color_index = (config_Block.hud_color_index + 1) % 6;
        break;
    case 12:
        toggle(server_ConsoleView);
        break;
    case 13:
        restart(a);
        break;
    case 20: {
        // A nonzero argument sets the value and 0 steps it by 16, down when reversed. The result
        // is held to 1..511, so a step up from 500 gives 511, not 516.
        int32_t s = a ? a : input_MouseSensitivity + (reverse ? -16 : 16);
        input_MouseSensitivity = s < 1 ? 1 : s > 511 ? 511 : s;
        if (pilot_Current)
            pilot_Current->mouseSensitivity = static_cast<uint32_t>(input_MouseSensitivity);
        char value[16];
        std::snprintf(value, sizeof value, "%i", input_MouseSensitivity);
        msg_AddLine(text_ExpandMacros(text_GetLocalized("Misc", "STRMISC28"), value, nullptr, nullptr), 0xFFFFFFFFu);
        break;
    }
    case 21:
        escape();
        break;
    case 29:
        toggle(config_Block.picinpic);
        break;
    case 31:
        // Nothing in the person input arms it; it runs whenever it is typed or bound.
        if (!net_MultiplayerGame && player_CycleTeamObject() >= 0)
            player_SetMarkedObject(player_State.teamCursor);
        break;
    case 32:
        player_CycleTarget(reverse ? -1 : 1);
        break;
    case 33:
        if (!net_MultiplayerGame && obj_Player)
            dcb_DropCarried(obj_Player);
        break;
    case 34:
        // The save and load pages hold the pause themselves, so it cannot be lifted from under
        // them here.
        if (!net_MultiplayerGame && !overlay_Pages.savePage && !overlay_Pages.loadPage) {
            toggle(obj_Paused);
            overlay_Pages.quitPrompt = 0;
            kbd_FlushEvents();
            if (obj_Paused)
                sound_StopAllChannels();
        }
        break;
    case 36:
        toggle(config_Block.turbo);
        break;
    case 39:
        toggle(overlay_Pages.recentMessages);
        break;
    case 40:
        // Goes 0, 1, 2 and back to 0, with a message of its own for each.
        input_FriendlyTags = (input_FriendlyTags + 1) % 3;
        showMisc(input_FriendlyTags == 1 ? "STRMISC04" : input_FriendlyTags == 2 ? "STRMISC33" : "STRMISC05");
        break;
    case 41:
        overlay_Pages.objectives = (overlay_Pages.objectives + 1) % 3;
        // Command 41 goes from nothing to objectives to briefing. Reaching the briefing resets it
        // to page 0 and forgets the page starts found earlier.
        if (overlay_Pages.objectives == 2)
            overlay_SetBriefingPage(0);
        break;
    case 42:
        player_CycleFlagTarget(reverse ? -1 : 1);
        break;
    case 43:
        toggle(overlay_Pages.audioMacros);
        break;
    case 44:
        if (host)
            server_KickClient(a);
        break;
    case 45:
        client_ToggleReceive(a, b);
        break;
    case 47:
        toggle(config_Block.mp_verbose);
        showMisc(config_Block.mp_verbose ? "STRMISC20" : "STRMISC21");
        break;
    case 48:
        toggle(input_SaveScores);
        msg_AddLine(input_SaveScores ? "Save Scores: On" : "Save Scores: Off", 0xFFFFFFFFu);
        break;
    case 50:
        client_ApplyLoadout(a, b, c);
        break;
    case 55:
    case 56: {
        // The angle is read as signed and summed in 64 bits, so a huge argument, or the negation
        // of the lowest int32_t, cannot wrap round before the clamp to 0x20000000 either side.
        const int64_t o =
            int64_t{static_cast<int32_t>(player_State.lookOffset)} + (id == 55 ? int64_t{a} : -int64_t{a});
        player_State.lookOffset =
            static_cast<BinAngle>(static_cast<int32_t>(std::clamp<int64_t>(o, -0x20000000, 0x20000000)));
        break;
    }
    case 57:
        if (host)
            server_PrintCounters();
        break;
    case 58:
        if (host)
            (void)server_WritePuntLog();
        break;
    case 60:
        if (obj_Player)
            (void)player_RequestDropWeapon(obj_Player, 0);
        break;
    case 61:
        game_DebugCycle();
        break;
    case 100:
        if (net_MultiplayerGame)
            chat_Open("STRMISC23", chat_SendTeam);
        break;
    case 101:
        chat_Open("STRMISC22", chat_SendAll);
        break;
    case 102:
        client_CycleScoreDisplay();
        break;
    case 103:
        server_SetDelay(a);
        break;
    case 104:
        if (host)
            chat_Open("STRMISC24", chat_SendRedTeam);
        break;
    case 105:
        if (host)
            chat_Open("STRMISC25", chat_SendBlueTeam);
        break;
    case 106:
        if (host)
            server_EndGame(0);
        break;
    case 107:
        if (host)
            server_BanClient(a);
        break;
    case 108:
        if (host)
            showMisc(server_ToggleAutoNextGame() ? "STRMISC18" : "STRMISC19");
        break;
    case 119:
        if (host)
            showMisc(server_ToggleLobbyReport() ? "STRMISC30" : "STRMISC29");
        break;
    case 115:
        game_ToggleCommandMap();
        break;
    case 126:
        input_RunCommandLine(input_GetLastLine());
        break;
    case 127:
        game_StartSettings.debugOptions ^= 2;
        break;
    case 128:
        hud_ToggleEnabled();
        break;
    case 163:
        // Passing c on matters after a single-player mission has ended: command 13 goes through
        // the same tests again and needs the mark too.
        if (playerDead() || overlay_Pages.endOfMission)
            cmd_Execute(13, a, b, c, reverse);
        break;
    case 300:
    case 301:
    case 302:
    case 303:
    case 304:
    case 305:
    case 306:
        // Engage, evade, cover me, defend my target, attack my target, guard area, return to base.
        if (AiBlock* w = wingman()) {
            // Commands 300 to 306 become message codes 13 to 19 in the same order, so the two
            // ranges must stay in step. With no wingman nothing is posted.
            AiMessage m{};
            m.code = static_cast<uint32_t>(13 + id - 300);
            m.block = static_cast<uint16_t>(ai_BlockIndex(w));
            ai_PostMessage(&m);
        }
        break;
    case 360:
        // The steps of 98 and 102 percent do not quite undo each other: 65536 goes to 64225 and
        // back to 65509.
        input_MapZoom = static_cast<int32_t>(int64_t{input_MapZoom} * 98 / 100);
        if (input_MapZoom < 0x4000)
            input_MapZoom = 0x4000;
        break;
    case 361:
        input_MapZoom = static_cast<int32_t>(int64_t{input_MapZoom} * 102 / 100);
        if (input_MapZoom > 0x40000)
            input_MapZoom = 0x40000;
        break;
    case 362:
    case 363:
        overlay_Pages.mapFlag = overlay_Pages.mapFlag ? 0 : 1;
        break;
    case 380:
        game_ToggleTuning();
        break;
    case 381:
    case 382:
    case 383:
    case 384:
    case 385:
    case 386:
    case 387:
    case 388:
        game_StepTuning(id);
        break;
    case 401:
        // Clears bit 0 and leaves the others, so the bit that command 402 flips with 4 survives.
        config_Block.showgun &= ~1;
        if (camera_GetTarget())
            camera_SetTarget(obj_Player, 0);
        camera_KeyWord |= 0x4000000;
        break;
    case 402:
        // With a camera target, the first press returns to mode 0 with bit 0 set. Without one, a
        // press sets bit 0 if it is clear, and flips bit 2 if it is set.
        if (camera_GetTarget()) {
            config_Block.showgun |= 1;
            camera_SetTarget(obj_Player, 0);
        } else if (config_Block.showgun & 1) {
            config_Block.showgun ^= 4;
        } else {
            config_Block.showgun |= 1;
        }
        camera_KeyWord |= 0x10000000;
        break;
    case 403:
        view(1, 0x8000000);
        break;
    case 404:
        view(2, 0);
        break;
    case 405:
        view(3, 0);
        break;
    case 410:
        camera_KeyWord |= 0x10;
        break;
    case 411:
        camera_KeyWord |= 0x40;
        break;
    case 412:
    case 413: {
        // The pitch is stored unsigned but limited as a signed value, from -0x30000000
        // (0xD0000000) to 0x40000000. Compared unsigned, a slightly negative pitch would count as
        // far above the upper limit.
        int64_t p = static_cast<int32_t>(camera_Pitch) + (id == 412 ? -0x800000 : 0x800000);
        if (p < static_cast<int32_t>(0xD0000000u))
            p = static_cast<int32_t>(0xD0000000u);
        if (p > 0x40000000)
            p = 0x40000000;
        camera_Pitch = static_cast<uint32_t>(static_cast<int32_t>(p));
        camera_KeyWord |= id == 412 ? 0x100 : 0x4;
        break;
    }
    case 414:
    case 415: {
        // A step is 1/64 of the distance but at least 0x800: 0x1000 at 0x40000, and the minimum
        // from 0x20000 down. Without the minimum, steps close in would become tiny.
        int32_t step = camera_Distance / 64 > 0x800 ? camera_Distance / 64 : 0x800;
        int64_t d = int64_t{camera_Distance} + (id == 414 ? -step : step);
        camera_Distance = static_cast<int32_t>(d < 0x8000 ? 0x8000 : d > 0x2000000 ? 0x2000000 : d);
        camera_KeyWord |= id == 414 ? 0x80 : 0x200;
        break;
    }
    case 416:
        camera_Distance = 0x40000;
        break;
    case 420:
        if (!net_MultiplayerGame) {
            overlay_Pages.savePage = 1;
            // Both flags go up with the page, which lets one call of escape close it and resume
            // the game.
            obj_Paused = obj_Frozen = 1;
        }
        break;
    case 421:
        if (!net_MultiplayerGame) {
            overlay_Pages.loadPage = 1;
            obj_Paused = obj_Frozen = 1;
        }
        break;
    case 490:
        gsys_ToggleSkinned(); // the blended models are the lit ones
        break;
    case 491:
        gsys_ToggleModels();
        break;
    case 492:
        part_ToggleDraw();
        break;
    case 493:
        menus_ToggleInGameMenu("swaovrly.mnu", loadout_Setup);
        break;
    case 494:
        menus_ToggleInGameMenu("swadbgov.mnu", tweak_Setup);
        break;
    default:
        break;
    }
}

uint32_t input_RespawnRequests() { return g_respawnAsked; }

// A line goes to the first taker in this order: the STAT message, a server command, a scrambled
// word, then a row of the command table. An unknown word is dropped without a message.
void input_RunCommandLine(const char* text)
{
    if (!text || !text[0])
        return;
    // Only the first four characters are compared, so "STATUS" counts as STAT with "US" as the
    // rest. STAT alone still sends one byte, the terminator.
    char head[5] = {};
    std::snprintf(head, sizeof head, "%s", text);
    if (str_CompareNoCase(head, "STAT") == 0) {
        const char* rest = text + 4;
        (void)client_Send(30, 1, -1, rest, static_cast<int32_t>(std::strlen(rest) + 1));
        return;
    }
    if (client_SendServerCommand(text))
        return;
    // Only the first 127 characters reach the tokenizer; the server and scrambled-word checks get
    // the whole text.
    char copy[128];
    std::snprintf(copy, sizeof copy, "%s", text);
    DefTokens t;
    def_Tokenize(&t, copy);
    if (t.count == 0 || !t.token[0][0])
        return;
    if (client_MatchScrambledWord(text))
        return;
    // Returns the index of the first row with that name, or -1. Rows without a name are skipped.
    auto find = [](const char* name) {
        for (int32_t i = 0; i < KEYS_ROWS; ++i)
            if (keys_Commands[i].name[0] && str_CompareNoCase(keys_Commands[i].name, name) == 0)
                return i;
        return -1;
    };
    int32_t row = find(t.token[0]);
    if (row < 0) {
        char crc[16];
        // A row may also be named by the checksum of its word in hex. The width of 8 pads with
        // spaces, not zeros, so 0x1234abc is looked up as " 1234abc".
        std::snprintf(crc, sizeof crc, "%8x", crc_Block(t.token[0], static_cast<uint32_t>(std::strlen(t.token[0]))));
        row = find(crc);
    }
    // Four tokens are the command and its three numbers; a fifth would be written past the end of
    // n.
    if (row < 0 || t.count > 4)
        return;
    // A number left out stays 0, and a word that is not a number also reads as 0. For command 20
    // that means a step instead of a set value.
    int32_t n[3] = {0, 0, 0};
    for (uint32_t i = 1; i < t.count; ++i)
        n[i - 1] = static_cast<int32_t>(std::strtol(t.token[i], nullptr, 10));
    // The row's own command id: a second binding of a command sits at another index.
    cmd_Queue(static_cast<uint16_t>(keys_Commands[row].id), 0, n[0], n[1], n[2]);
}
