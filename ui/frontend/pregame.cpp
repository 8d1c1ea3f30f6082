/*
 * Takes a multiplayer game from the menus to the running game loop as a polled state machine.
 * PreMenu_Update first acts on a recorded error or next step, then does one phase of work:
 * mp_HostSession for a host, or mp_JoinSession followed by polling the server's verdict for a
 * client. Failures are only recorded, through showError, and the following update turns them into
 * a way back. The pre-game screen's own functions ask for passwords and set the step that starts
 * another attempt. Everything passes through pregame_State, which outlives the screen, so a retry
 * resumes in the phase where it stopped.
 */
#include "ui/frontend/pregame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/input/kbd.h"
#include "foundation/platform/gamerun.h"
#include "foundation/platform/window.h"
#include "foundation/text/config.h"
#include "foundation/text/profile.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "mission/session/session.h"
#include "net/client.h"
#include "net/lobby.h"
#include "net/netdrv.h"
#include "net/netgame.h"
#include "net/netmsg.h"
#include "net/server.h"
#include "platform/clock.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/webpane.h"
#include "ui/menulib/mnu.h"

PreGameState pregame_State = {};

namespace {

PreGameState& st = pregame_State;

void showStatus(const char* text)
{
    std::snprintf(menus_Texts.gameStatus, sizeof menus_Texts.gameStatus, "%s", text ? text : "");
    mnu_BindText("tGameStatus", menus_Texts.gameStatus, sizeof menus_Texts.gameStatus, nullptr, nullptr);
}

// Progress texts pass kind 0, which leaves an error recorded earlier in place. Any other kind
// makes the next PreMenu_Update abandon the attempt.
void showError(const char* section, const char* key, int32_t kind)
{
    showStatus(menus_LookupText(game_ErrorTextTable, section, key));
    if (kind)
        st.errorKind = kind;
}

void showLabel(const char* key)
{
    const char* text = menus_MenuString(key);
    // A key without a menu string is shown as it is, so the label is never blank for want of a
    // text.
    std::snprintf(menus_Texts.gameStatusLabel, sizeof menus_Texts.gameStatusLabel, "%s", text ? text : key);
    mnu_BindText("tGameStatusLbl", menus_Texts.gameStatusLabel, sizeof menus_Texts.gameStatusLabel, nullptr, nullptr);
}

// Empties the whole key queue even after Escape was found, so other keys typed meanwhile are
// dropped and one press is reported by one call only.
bool escapePressed()
{
    bool escape = false;
    for (KeyEvent e = kbd_GetKeyEvent(); e; e = kbd_GetKeyEvent())
        if ((e & 0xFF) == 27)
            escape = true;
    return escape;
}

// The local player's 28-byte join record: squad password, spawn, team and class.
void applySessionRecord(uint32_t flags)
{
    const GameStartSettings& g = game_StartSettings;
    uint8_t r[28] = {};
    // At most 11 characters, the twelfth byte stays 0.
    std::memcpy(r, g.squadPassword, strnlen(g.squadPassword, std::min<size_t>(11, sizeof g.squadPassword)));
    r[13] = static_cast<uint8_t>(g.team);
    // The class is stored low byte first: 0x0102 becomes 2 in r[18] and 1 in r[19].
    r[18] = static_cast<uint8_t>(g.charClass);
    r[19] = static_cast<uint8_t>(g.charClass >> 8);
    netmsg_ApplySessionInfo(r, flags);
}

// Repeats a driver call while it answers 1 (still busy), pumping messages; bounded.
template <class F> int32_t whileBusy(F call)
{
    // The result is the driver's last answer, which is still 1 when the bound runs out, or 99
    // after Escape. Both callers take any non-zero result as not done, and only mp_JoinSession
    // tells 99 apart.
    int32_t r = call();
    // About 20 seconds at most; the transport gives up on its own long before.
    for (int32_t n = 0; r == 1 && n < 20000; ++n) {
        sys_PumpMessages();
        if (escapePressed())
            return 99;
        plat_Sleep(1);
        r = call();
    }
    return r;
}

// Codes without a text of their own, such as -3 or -4, give null, and the caller then shows
// "CVUNKNOWN".
const char* joinRefusalText(int32_t state)
{
    switch (state) {
    case -18:
        return "CVBADLOAD";
    case -17:
        return "CVSTATSYASNO";
    case -16:
        return "CVSTATCLIENTERR";
    case -15:
        return "CVBADRANK";
    case -14:
        return "CVNOCHARACTER";
    case -13:
        return "CVLOGINMISMATCH";
    case -12:
        return "CVNOLOGIN";
    case -11:
        return "CVUSERONLINE";
    case -10:
        return "CVSTATSERVER";
    case -9:
        return "CVCLOSED";
    case -8:
        return "CVBANNED";
    case -7:
        return "CVBADSPASS";
    case -6:
        return "CVBADBUILD";
    case -5:
        return "CVNEWVERSION";
    case -2:
        return "CVOLDVERSION";
    default:
        return nullptr;
    }
}

// Enter in a password field tries again with what was typed, as the accept button does.
void acceptTyped() { st.nextStep = 7; }

// The password window's field edits the configuration's password; with typing, it starts at once.
void passwordWindow(const char* window, bool shown, const char* field, char* password, int32_t size, bool typing)
{
    if (!shown) {
        mnu_HideWindow(window);
        return;
    }
    mnu_ShowWindow(window);
    // The field writes into the configuration's own buffer, so the next mp_JoinSession reads the
    // typed password without a copy step. Typing starts only if the binding succeeded.
    if (mnu_BindText(field, password, size, acceptTyped, nullptr) && typing)
        mnu_BeginTextEntry(field);
}

void backToMainMenu()
{
    menus_FrontEnd.returnFlag = 1;
    menus_StartQuiet();
    state_Set(&menus_MainMenuState);
}

} // namespace

void pregame_SetNextStep(int32_t step) { st.nextStep = step; }
int32_t pregame_GetNextStep() { return st.nextStep; }
// Only the mark is cleared here. The other fields keep their old values until the next
// pregame_Init finds it cleared and zeroes them.
void pregame_ResetProgress() { st.entered = 0; }
void mp_SelectSession(int32_t index) { st.selected = index; }

void pregame_Init(MnuScreenEntry*)
{
    if (!st.entered) {
        // The selection is made before this screen opens, so it is carried over the wipe;
        // otherwise the first session in the list would be joined whatever was chosen.
        const int32_t selected = st.selected;
        st = PreGameState{};
        st.selected = selected;
        st.entered = 1;
        menus_FrontEnd.returnIndex = state_GetHistoryIndex();
        showStatus("");
        const bool host = game_StartSettings.host != 0;
        showLabel(host ? "HOSTING_GAME_TITLE" : "JOINING_GAME_TITLE");
        showError("Generic Strings", host ? "PRE_STARTINGSESSION" : "PRE_JOININGSESSION", 0);
        // Makes pregame_Pump start the attempt without a key press. A later entry, after a
        // password prompt, skips this and waits for the player to accept.
        st.nextStep = 7;
    }
    // An error left from the last attempt would make PreMenu_Update turn back again before trying
    // the new password.
    st.errorKind = 0;
    ConfigBlock& c = config_Block;
    // The team password is asked only once the game's was given, so it takes the typing.
    const bool squad = st.needSquadPassword != 0;
    passwordWindow("wPREGAMEPASSWORD", st.needGamePassword != 0, "tPreGamePass", c.game_password,
                   static_cast<int32_t>(sizeof c.game_password), !squad);
    mnu_HideWindow("wPREGAMETEAMPREF");
    passwordWindow("wPRETEAMPASSWORD", squad, "tPreTeamPass", c.squad_password,
                   static_cast<int32_t>(sizeof c.squad_password), true);
}

void pregame_Pump()
{
    // The step is cleared before it is acted on, so it takes effect once. Steps 4 and 8 are left
    // alone here, as PreMenu_Update handles them.
    if (st.nextStep == 1) {
        st.nextStep = 0;
        state_LeaveMenu(nullptr);
    } else if (st.nextStep == 7) {
        st.nextStep = 0;
        state_Set(&menus_PreMenuState);
        menus_FrontEnd.leave = 1;
    }
}

int32_t pregame_Accept(MnuButton* b, int32_t arg)
{
    if (arg) {
        st.nextStep = 7; // try again with what was typed
        return 1;
    }
    // With a zero arg only the button's state is refreshed: 3 while no password is asked for, and
    // back to 0 once one is. Other states are left as they are.
    const bool asked = st.needGamePassword || st.needSquadPassword;
    if (!asked)
        b->state = 3;
    else if (b->state == 3)
        b->state = 0;
    return 0;
}

int32_t mp_HostSession()
{
    GameStartSettings& g = game_StartSettings;
    ConfigBlock& c = config_Block;
    const int32_t type = g.connectionType;
    const NetAddressRecord internet{c.internet_address};
    const NetAddressRecord lan{"255.255.255.255"};
    const NetAddressRecord phone{c.phone_number};
    NetSerialSettings serial{};
    serial.comPort = static_cast<uint32_t>(c.com_port);
    serial.baudRate = static_cast<uint32_t>(c.baud_rate);
    // Type 2 opens with the broadcast address; the other types are handed the configured internet
    // address.
    const NetAddressRecord* address = type == 2 ? &lan : &internet;
    if (!server_OpenConnection(type, &phone, &serial, address))
        return 1;
    // The connection is open by now and stays open on this return. PreMenu_Update records error
    // kind 3, whose step 1 closes it.
    if (type == 1 && slgate_PostAddress() < 0)
        return 4;
    const char* password = (type == 5 || type == 6) ? "" : c.game_password;
    if (!c.game_name[0])
        std::snprintf(c.game_name, sizeof c.game_name, "Untitled");
    const bool dedicated = c.dedicated != 0;
    const char* playerName = dedicated ? "Host" : (pilot_Current ? pilot_Current->name : "Host");
    // A dedicated host also creates a player, which would take a place from the others: with
    // maxplayers 16 the limit becomes 17.
    const uint32_t limit = static_cast<uint32_t>(c.maxplayers + (dedicated ? 1 : 0));
    // One bit for the connection type, then one for each password set. Type 2 with a game password
    // and a red password in game type 1 gives 256 + 8 + 16 = 280. mp_JoinSession tests the same
    // password bits, so the two must change together.
    uint32_t flags = type == 1 ? 1024u : type == 2 ? 256u : type == 4 ? 512u : 0u;
    if ((c.mp_gametype == 1 || c.mp_gametype == 2) && (c.mpattrib & 4))
        flags |= 4;
    if (password[0])
        flags |= 8;
    if (c.mp_gametype == 1) {
        if (c.red_password[0])
            flags |= 16;
        if (c.blue_password[0])
            flags |= 32;
        if (c.yellow_password[0])
            flags |= 64;
        if (c.violet_password[0])
            flags |= 128;
    }
    const uint32_t port = static_cast<uint32_t>(c.mp_gameport ? c.mp_gameport : NET_DEFAULT_PORT);
    const int32_t r = whileBusy([&] {
        return net_HostSession(c.game_name, playerName, limit, password, static_cast<uint32_t>(c.mp_gametype),
                               dedicated ? 1u : 0u, port, flags);
    });
    if (r != 0)
        return 2;
    session_FillFromConfig();
    // The session's words before the server starts: it reads them (who plays, the pacing).
    g.sendInterval = net_IntervalFor(type);
    net_ApplySession();
    server_Init();
    applySessionRecord(flags);
    if (net_CreatePlayer(playerName, 1, netmsg_JoinData, static_cast<uint32_t>(netmsg_JoinDataSize)) == 1) {
        net_CloseSession();
        return 3;
    }
    server_SetupHostSlot(playerName, 0, 0, g.charClass);
    return 0;
}

int32_t mp_JoinSession()
{
    GameStartSettings& g = game_StartSettings;
    ConfigBlock& c = config_Block;
    // An empty list or an index outside it gives null without asking the driver, and ends in the
    // error below.
    NetSession* s = net_State.sessionCount > 0 && st.selected >= 0 && st.selected < net_State.sessionCount
        ? net_CurrentDriver()->GetSessionByIndex(st.selected)
        : nullptr;
    if (!s) {
        showError("MP Errors", "CVUNABLETOCREATE", 2);
        return 0;
    }
    g.gameType = static_cast<int32_t>(s->user[0]);
    st.sessionFlags = s->user[3];
    // Missing passwords are caught before anything is joined. Kind 1 leads to step 8, which goes
    // back without closing the connection, so the retry can use the same session list.
    if ((st.sessionFlags & 8) && !c.game_password[0]) {
        showError("MP Errors", "CVNEEDPW", 1);
        st.needGamePassword = 1;
        return 0;
    }
    // 0xF0 covers the four team bits, 16 + 32 + 64 + 128, so one protected team is enough to ask.
    if ((st.sessionFlags & 0xF0) && !c.squad_password[0]) {
        showError("MP Errors", "CVNEEDPW", 1);
        st.needSquadPassword = 1;
        return 0;
    }
    client_Reset();
    const int32_t r = whileBusy([&] { return net_JoinSession(s, c.game_password); });
    if (r == 99)
        return 0;
    if (r == -2) {
        st.needGamePassword = 0;
        showError("MP Errors", "CVINCORRECTPW", 2);
        return 0;
    }
    // This also catches a driver that was still busy, answer 1, when whileBusy gave up.
    if (r != 0) {
        showError("MP Errors", r == -3 ? "CVSERVERFULL" : "CVUNKNOWNJOIN", 2);
        return 0;
    }
    session_FillFromConfig();
    applySessionRecord(st.sessionFlags);
    const char* name = pilot_Current ? pilot_Current->name : "Player";
    int32_t made = net_CreatePlayer(name, 0, netmsg_JoinData, static_cast<uint32_t>(netmsg_JoinDataSize));
    if (made == 0 && net_GetServerId() == 0) {
        g.sendInterval = net_IntervalFor(g.connectionType);
        net_ApplySession();
        return 1;
    }
    if (made == -3) {
        showError("MP Errors", "CVSERVERFULL", 2);
    } else {
        showError("MP Errors", "CVUNABLETOCREATE", 2);
        net_CloseSession();
    }
    return 0;
}

int32_t PreMenu_Update()
{
    GameStartSettings& g = game_StartSettings;
    // A single-player game starts at once.
    if (!g.multiplayer) {
        net_ApplySession();
        st.nextStep = 0;
        state_Set(&game_LoopState);
        return 1;
    }
    // A recorded error overrides whatever step was waiting. Kind 1 becomes step 8, which keeps
    // phase and connection for the retry; kinds 2 and 3 become step 1, which tears everything
    // down.
    if (st.errorKind)
        st.nextStep = st.errorKind == 1 ? 8 : 1;
    switch (st.nextStep) {
    case 1:
        st.nextStep = 0;
        // Without this the next attempt would resume in the middle of the one just closed.
        st.phase = 0;
        server_Shutdown();
        client_Shutdown();
        net_ClearSessions();
        net_CloseSession();
        net_CloseConnection();
        server_Init();
        client_Reset();
        backToMainMenu();
        return 1;
    case 4:
        st.nextStep = 0;
        state_Set(&game_LoopState);
        return 1;
    case 8:
        st.nextStep = 0;
        backToMainMenu();
        return 1;
    default:
        break;
    }
    if (state_GetPending())
        return 1;
    switch (st.phase) {
    // Only chooses the road; the work begins with the next update, after the screen had a chance
    // to show the status.
    case 0:
        st.phase = g.host ? 1 : 2;
        if (!g.host)
            st.sessionFlags = 0;
        break;
    case 1: {
        const int32_t r = mp_HostSession();
        if (r == 0) {
            st.phase = 5;
            break;
        }
        static const char* const keys[] = {"", "STRE_NOINITPRO", "STRE_CANTHOST", "STRE_NOCREATEHOST"};
        // Result 4 has its text in another section. The others index the table, so 2 gives
        // "STRE_CANTHOST", and a value outside 1 to 3 falls back to entry 1.
        if (r == 4)
            showError("MP Errors", "CVUNKNOWN", 3);
        else
            showError("Generic Error Strings", keys[r >= 1 && r <= 3 ? r : 1], 3);
        break;
    }
    case 2:
        showError("Generic Strings", "PRE_JOININGSESSION", 0);
        if (g.connectionType == 1) {
            const int32_t online = browser_JoinOnline([] { return escapePressed() ? 1 : 0; });
            if (online != 0) {
                if (online == 1)
                    showError("Generic Error Strings", "STRE_NOINITPRO", 2);
                else
                    showError("MP Errors", "CVNWTIMEOUT", 2);
                break;
            }
        }
        // On 0 the phase stays 2, which is why accepting a typed password comes straight back to
        // this join.
        if (mp_JoinSession() == 1) {
            st.phase = 4;
            client_Join();
        }
        break;
    case 4: {
        showError("Generic Strings", "PRE_VERIFYING", 0);
        sys_PumpMessages();
        if (escapePressed()) {
            showError("MP Errors", "CVUNKNOWNJOIN", 3);
            break;
        }
        const int32_t v = client_PollConnection();
        // 0 means no verdict yet, so the phase is kept and the poll repeats with the next update.
        if (v == 0)
            break;
        if (v == 1) {
            st.phase = 5;
            break;
        }
        if (const char* key = joinRefusalText(v)) {
            if (v == -7) {
                // With the refused password emptied, a later join to a game with team passwords
                // asks for a new one instead of sending the same again.
                config_Block.squad_password[0] = 0;
                st.needSquadPassword = 0;
            }
            showError("MP Errors", key, 2);
        } else {
            showError("MP Errors", "CVUNKNOWN", 2);
        }
        break;
    }
    case 5:
        showError("Generic Strings", "PRE_CONNECTED", 0);
        // The game starts one update later, through step 4. The phase remains 5, which lets a
        // host's next game pass through here without opening a new session.
        st.nextStep = 4;
        break;
    default:
        st.phase = 0;
        break;
    }
    // Still hosting or joining: the state stays (a non-zero answer would leave it, and with
    // nothing pending the program would end).
    return 0;
}
