/*
 * Keeps the message and chat lines, runs the text-entry line and turns keys into actions of the
 * open overlay page. A new line goes whole into a history list and wrapped into a screen list,
 * newest at index 0. The entry line is one shared state, g_entry: opening sets it, key events edit
 * it, and Enter or Escape closes it before the result is handed on. Chat texts pass a repeat check
 * against g_chat before they go to the client. The save page opens the same entry line in mode 3,
 * so overlay keys and text entry depend on each other.
 */
#include "ui/input/msg.h"

#include "foundation/text/profile.h"
#include "mission/session/game.h"
#include "mission/session/mission_save.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/netgame.h"
#include "render/draw2d/font.h"
#include "ui/frontend/help.h"
#include "ui/hud/overlay.h"
#include "ui/input/input.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

MsgList g_chatHistory, g_msgHistory, g_chatScreen, g_msgScreen;
uint32_t g_recent = 0; // message lines added since the lists were cleared

// Shifts the list down by one, dropping the oldest once it is full, and stores the text unwrapped,
// cut to 119 characters.
void pushHistory(MsgList& l, const char* text, uint32_t colour)
{
    std::memmove(&l.line[1], &l.line[0], (MSG_LINES - 1) * sizeof l.line[0]);
    MsgLine& m = l.line[0];
    std::memset(&m, 0, sizeof m);
    std::snprintf(m.text, sizeof m.text, "%s", text);
    m.colour = colour;
    m.countdown = MSG_SHOW_UPDATES;
    if (l.count < MSG_LINES)
        ++l.count;
}

// Puts the pieces on top so that going from a high index to a low one reads them in order. With
// three pieces the old lines move down by three, the first piece lands in line[2] and the last in
// line[0].
void pushWrapped(MsgList& l, const char* text, uint32_t colour, int32_t area)
{
    // The wrap writes its terminators into the text, so it gets a private copy.
    char copy[MSG_TEXT];
    std::snprintf(copy, sizeof copy, "%s", text);
    const FontRecord* font = &game_Fonts[0];
    int32_t areaWidth = 0, areaHeight = 0;
    overlay_GetMessageArea(area, &areaWidth, &areaHeight);
    int32_t width = areaWidth;
    // The wrap width is in unscaled font units: an area 300 wide at xScale 1.5 gives 200. Without
    // a font or a positive scale the area width is used as it is.
    if (font->font && font->xScale > 0.0f)
        width = static_cast<int32_t>(static_cast<float>(areaWidth) / font->xScale);
    int32_t n = font_WrapLine(font, copy, width, 0);
    if (n < 1)
        n = 1;
    // MSG_LINES - n is unsigned, so a larger n would wrap to a huge size in the move below.
    if (n > static_cast<int32_t>(MSG_LINES))
        n = MSG_LINES;
    std::memmove(&l.line[n], &l.line[0], (MSG_LINES - n) * sizeof l.line[0]);
    std::memset(&l.line[0], 0, n * sizeof l.line[0]);
    // The pieces lie one after another, each ended by the cut's terminator.
    const char* piece = copy;
    const char* end = copy + sizeof copy;
    for (int32_t i = 0; i < n; ++i) {
        MsgLine& m = l.line[n - 1 - i];
        size_t indent = i ? 2 : 0;
        std::memcpy(m.text, "  ", indent);
        // The indent comes out of the 119 usable characters: a continuation piece keeps at most
        // 117.
        size_t n = strnlen(piece, MSG_TEXT - 1 - indent);
        std::memcpy(m.text + indent, piece, n);
        m.text[indent + n] = 0;
        m.colour = colour;
        piece += std::strlen(piece) + 1;
        // A copy filled with 119 characters ends in the array's last byte, so the step past its
        // last piece lands on end and is drawn back inside.
        if (piece >= end)
            piece = end - 1; // the terminator of the copy: an empty piece
    }
    l.line[0].countdown = MSG_SHOW_UPDATES;
    l.count = l.count + static_cast<uint32_t>(n) > MSG_LINES ? MSG_LINES : l.count + static_cast<uint32_t>(n);
}

// ---- the text-entry line
struct TextEntry {
    int32_t mode;
    char prompt[100];
    char text[100];
    int32_t maximum;
    TextEntryProc completion;
    // Save slot 1..9, used only in mode 3.
    int32_t slot;
    char history[5][100];
    // The history entry Down showed last; -1 makes the first press give entry 0, the newest.
    int32_t historyIndex;
    char last[100];
};
TextEntry g_entry = {0, {}, {}, 100, nullptr, 0, {}, -1, {}};

// Leaves the history and the last text alone, so they outlive the line. Callers that still need
// the text, mode or completion copy them first.
void closeEntry()
{
    g_entry.mode = 0;
    g_entry.completion = nullptr;
    g_entry.prompt[0] = g_entry.text[0] = 0;
    g_entry.maximum = 100;
    g_entry.historyIndex = -1;
}

// A text already in the history keeps its place there, but becomes the last text all the same.
// While a history slot is still empty, an empty text counts as known and is not stored. Save-slot
// names pass through here too.
void confirmText()
{
    bool known = false;
    for (const auto& h : g_entry.history)
        if (std::strcmp(h, g_entry.text) == 0)
            known = true;
    if (!known) {
        std::memmove(g_entry.history[1], g_entry.history[0], 4 * sizeof g_entry.history[0]);
        std::snprintf(g_entry.history[0], sizeof g_entry.history[0], "%s", g_entry.text);
    }
    std::snprintf(g_entry.last, sizeof g_entry.last, "%s", g_entry.text);
}

// Cuts to g_entry.maximum, so the maximum must be set before the text.
void setText(const char* t) { std::snprintf(g_entry.text, sizeof g_entry.text, "%.*s", g_entry.maximum, t); }

// ---- chat
struct ChatMemory {
    char text[64];
    uint32_t sent;
};
// Oldest first; the first g_chatCount entries are in use.
ChatMemory g_chat[16];
int32_t g_chatCount = 0;
uint32_t g_lastChat = 0;

uint32_t totalUpdates() { return game_StartSettings.playClock; }

// HUD colours 3 and 4 of the six-entry table: the team chat's and everyone's.
constexpr uint32_t kTeamChatColour = 0xFF00FF00u;
constexpr uint32_t kChatColour = 0xFFFFFF00u;

// The kind byte goes in front of "name: text" in the payload. The repeat check sees the bare text,
// so the same words sent to everyone and then to the team count as a repeat.
void sendChat(const char* text, uint8_t kind, uint32_t colour)
{
    if (!text || !text[0] || !chat_CheckRepeat(text, colour))
        return;
    char line[200];
    char cut[60];
    std::snprintf(cut, sizeof cut, "%s", text);
    std::snprintf(line, sizeof line, "%.16s: %s", obj_Player ? obj_Player->name : "", cut);
    uint8_t payload[1024];
    int32_t n = client_PutByteText(payload, sizeof payload, kind, line);
    int32_t rate = client_UpdateRate;
    // A rate of 0 gives 0 instead of dividing by zero; a rate of 31 gives 10.
    int32_t count = rate ? 310000 / (1000 * rate) : 0;
    if (n > 0)
        (void)client_Send(11, 1, count, payload, n);
    // Starts the wait in chat_Open. A refused repeat returns above and does not restart it.
    g_lastChat = totalUpdates();
}

} // namespace

const MsgList* msg_GetList(MsgListKind kind)
{
    switch (kind) {
    case MsgListKind::ChatHistory:
        return &g_chatHistory;
    case MsgListKind::MessageHistory:
        return &g_msgHistory;
    case MsgListKind::ChatScreen:
        return &g_chatScreen;
    default:
        return &g_msgScreen;
    }
}

// g_recent counts whole messages, not wrapped pieces, which keeps it in step with g_msgHistory,
// where msg_RecentLine looks them up.
void msg_AddLine(const char* text, uint32_t colour)
{
    if (!text)
        text = "";
    pushHistory(g_msgHistory, text, colour);
    pushWrapped(g_msgScreen, text, colour, 1);
    ++g_recent;
}

void msg_AddChatLine(const char* text, int32_t colour)
{
    if (!text)
        text = "";
    pushHistory(g_chatHistory, text, static_cast<uint32_t>(colour));
    pushWrapped(g_chatScreen, text, static_cast<uint32_t>(colour), 0);
}

void msg_ClearAll()
{
    for (MsgList* l : {&g_chatHistory, &g_msgHistory, &g_chatScreen, &g_msgScreen})
        std::memset(l, 0, sizeof *l);
    g_recent = 0;
}

// The countdown is unsigned, so without the zero test an expired line would wrap round and show
// again.
void msg_Age()
{
    for (MsgList* l : {&g_chatHistory, &g_msgHistory, &g_chatScreen, &g_msgScreen})
        for (MsgLine& m : l->line)
            if (m.countdown)
                --m.countdown;
}

uint32_t msg_RecentCount() { return g_recent < 8 ? g_recent : 8; }

const char* msg_RecentLine(uint32_t index)
{
    uint32_t n = msg_RecentCount();
    // The history is newest first: with 3 recent lines, index 0 reads line[2] and index 2 reads
    // line[0].
    return index < n ? g_msgHistory.line[n - 1 - index].text : nullptr;
}

// A refused call leaves a line that is already open untouched; an accepted one replaces it without
// running the old completion.
void input_BeginTextEntry(const char* prompt, const char* initial, TextEntryProc completion, int32_t maximum)
{
    if (!completion || maximum <= 0)
        return;
    g_entry.mode = 1;
    g_entry.maximum = maximum > 99 ? 99 : maximum; // room for the terminator in 100
    g_entry.completion = completion;
    std::snprintf(g_entry.prompt, sizeof g_entry.prompt, "%s", prompt ? prompt : "");
    setText(initial ? initial : "");
    g_entry.historyIndex = -1;
}

int32_t input_GetTextEntryMode() { return g_entry.mode; }
const char* input_GetTextPrompt() { return g_entry.mode ? g_entry.prompt : nullptr; }
const char* input_GetTextLine() { return g_entry.mode ? g_entry.text : nullptr; }
const char* input_GetLastLine() { return g_entry.last; }
void input_ResetTextEntry() { closeEntry(); }

void input_TextEntry(int32_t ch, int32_t vk)
{
    if (!g_entry.mode)
        return;
    size_t len = std::strlen(g_entry.text);
    if (vk == 8) { // Backspace
        if (len)
            g_entry.text[len - 1] = 0;
        return;
    }
    if (vk == 13) {
        int32_t mode = g_entry.mode, slot = g_entry.slot;
        TextEntryProc done = g_entry.completion;
        // The text is copied and the line closed before the completion runs, so a completion may
        // open a new line without having it wiped here.
        char text[100];
        std::snprintf(text, sizeof text, "%s", g_entry.text);
        confirmText();
        closeEntry();
        if (mode == 3) {
            mission_SaveSlot(slot, text);
            overlay_Pages.savePage = 0;
            obj_Paused = obj_Frozen = 0;
        } else if (done) {
            done(text);
        }
        return;
    }
    // Nothing is remembered or saved. The null text lets a completion tell a cancel from an empty
    // line.
    if (vk == 27) {
        int32_t mode = g_entry.mode;
        TextEntryProc done = g_entry.completion;
        closeEntry();
        if (mode == 3) {
            overlay_Pages.savePage = 0;
            obj_Paused = obj_Frozen = 0;
        } else if (done) {
            done(nullptr);
        }
        return;
    }
    // Recall is for mode 1 only. In mode 3 these keys fall through and are dropped below, since
    // character 0 is under 32.
    if (g_entry.mode == 1 && !ch) {
        if (vk == 38) { // Up
            setText(g_entry.last);
        } else if (vk == 40) { // Down
            // Goes 0, 1, 2, 3, 4 and back to 0, from newest to oldest; a slot not yet filled
            // empties the line.
            g_entry.historyIndex = (g_entry.historyIndex + 1) % 5;
            setText(g_entry.history[g_entry.historyIndex]);
        } else if (vk >= 112 && vk <= 121 && pilot_Current) { // F1..F10: the profile's canned texts
            setText(pilot_Current->radioMacros[vk - 112]);
        }
        return;
    }
    // At the largest maximum, 99, the last character goes to index 98 and the terminator to 99,
    // the end of the array.
    if (ch >= 32 && len < static_cast<size_t>(g_entry.maximum)) {
        g_entry.text[len] = static_cast<char>(ch);
        g_entry.text[len + 1] = 0;
    }
}

// The first open page among quit prompt, save, load, audio macros and end of mission decides
// alone: a key it has no use for returns 0 without reaching the pages below.
int32_t input_OverlayKey(int32_t vk)
{
    OverlayPages& o = overlay_Pages;
    if (o.quitPrompt) {
        if (vk == input_QuitKeys[0]) {
            o.quitPrompt = 0;
            cmd_Execute(3, 0, 0, 0, 0);
            return 1;
        }
        if (vk == input_QuitKeys[1]) {
            o.quitPrompt = 0;
            return 1;
        }
        if (vk == input_QuitKeys[2]) {
            cmd_Queue(13, 0, 0, 0, 0);
            return 1;
        }
        return 0;
    }
    if (o.savePage) {
        // Sets mode 3 directly, with no completion: Enter and Escape handle this mode themselves,
        // closing the save page and lifting the pause.
        if (vk >= '1' && vk <= '9') {
            g_entry.mode = 3;
            g_entry.slot = vk - '0';
            g_entry.maximum = 23;
            g_entry.prompt[0] = g_entry.text[0] = 0;
            g_entry.completion = nullptr;
            return 1;
        }
        return 0;
    }
    if (o.loadPage) {
        if (vk >= '1' && vk <= '9') {
            o.loadPage = 0;
            obj_Paused = obj_Frozen = 0;
            char file[96];
            overlay_SlotFileName(file, sizeof file, vk - '0');
            (void)mission_LoadSlot(file); // a missing slot file leaves the mission as it is
            return 1;
        }
        return 0;
    }
    if (o.audioMacros) {
        if (vk >= '0' && vk <= '9') {
            client_SendChoice(vk == '0' ? 10 : vk - '0');
            o.audioMacros = 0;
            return 1;
        }
        return 0;
    }
    if (o.endOfMission) {
        if (!net_MultiplayerGame || net_GameType == 2) {
            if (vk == 'R') {
                cmd_Queue(13, 0, 0, 0, 0);
                return 1;
            }
            if (vk == 13) {
                game_EndCode = 1;
                return 1;
            }
        } else if (vk == 33 || vk == 34) {
            overlay_TurnEndGamePage(vk == 34 ? 1 : 0);
            return 1;
        }
        return 0;
    }
    if (net_MultiplayerGame && obj_Player && (obj_Player->flags & DCB_DEAD)) {
        if (vk == ' ') {
            cmd_Queue(13, 0, 0, 0, 0);
            return 1;
        }
        if (vk >= 'A' && vk <= 'Z') {
            // A is point 0 in the lookup but 1 in the command, where 0 asks for any spawn point,
            // as Space does. A letter without a point of the player's team is taken but queues
            // nothing.
            dcb* point = dcb_GetSpawnPoint(vk - 'A');
            if (point && point->team == obj_Player->team)
                cmd_Queue(13, 0, vk - 'A' + 1, 0, 0);
            return 1;
        }
    }
    if (help_State.visible && (vk == 33 || vk == 34)) {
        help_ChangePage(vk == 34);
        return 1;
    }
    if (o.objectives == 2 && (vk == 33 || vk == 34)) {
        overlay_SetBriefingPage(vk == 34 ? 1 : -1);
        return 1;
    }
    return 0;
}

// A refusal leaves the stored time alone, so the window runs from the accepted send: a text
// accepted at 100 is refused up to 1380 and goes out again at 1381. Its old entry is then removed
// and a new one appended, which keeps the entries ordered by age.
int32_t chat_CheckRepeat(const char* text, uint32_t colour)
{
    char cut[60];
    std::snprintf(cut, sizeof cut, "%s", text);
    uint32_t now = totalUpdates();
    for (int32_t i = 0; i < g_chatCount; ++i) {
        if (std::strcmp(g_chat[i].text, cut) != 0)
            continue;
        if (now - g_chat[i].sent <= 1280) {
            msg_AddChatLine(cut, static_cast<int32_t>(colour));
            return 0;
        }
        std::memmove(&g_chat[i], &g_chat[i + 1], (g_chatCount - i - 1) * sizeof g_chat[0]);
        --g_chatCount;
        break;
    }
    // Full: the oldest text is forgotten and may be sent again at once.
    if (g_chatCount == 16) {
        std::memmove(&g_chat[0], &g_chat[1], 15 * sizeof g_chat[0]);
        --g_chatCount;
    }
    std::snprintf(g_chat[g_chatCount].text, sizeof g_chat[0].text, "%s", cut);
    g_chat[g_chatCount++].sent = now;
    return 1;
}

void chat_Reset()
{
    std::memset(g_chat, 0, sizeof g_chat);
    g_chatCount = 0;
    // Holds chat_Open back for the first 8 updates after a reset as well.
    g_lastChat = totalUpdates();
}

void chat_Open(const char* promptKey, TextEntryProc completion)
{
    if (totalUpdates() - g_lastChat <= 8)
        return;
    input_BeginTextEntry(text_GetLocalized("Misc", promptKey), "", completion, 60);
}

void chat_SendAll(const char* text) { sendChat(text, 1, kChatColour); }
void chat_SendTeam(const char* text) { sendChat(text, 2, kTeamChatColour); }
// Kinds 4 and 5 are sent only where no local player exists.
void chat_SendRedTeam(const char* text)
{
    if (!net_LocalPlayerExists)
        sendChat(text, 4, kChatColour);
}
void chat_SendBlueTeam(const char* text)
{
    if (!net_LocalPlayerExists)
        sendChat(text, 5, kChatColour);
}
