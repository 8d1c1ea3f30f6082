#pragma once
// The message and chat lines, the text-entry line at the bottom of the game
// screen, the overlay pages' keys and the chat lines' completions. Main thread only.
#include <cstdint>

constexpr uint32_t MSG_LINES = 40;
constexpr uint32_t MSG_TEXT = 120; // at most 119 characters used
constexpr uint32_t MSG_SHOW_UPDATES = 3720;

struct MsgLine {
    char text[MSG_TEXT];
    uint32_t colour;
    uint32_t countdown; // game updates still shown; 0 expired
};
struct MsgList {
    MsgLine line[MSG_LINES]; // line 0 the newest
    uint32_t count;          // lines added since msg_ClearAll
};
enum class MsgListKind { ChatHistory, MessageHistory, ChatScreen, MessageScreen };
const MsgList* msg_GetList(MsgListKind kind);

// Adds a message line; colour ARGB.
void msg_AddLine(const char* text, uint32_t colour);
// Adds a chat line (colour 0xAARRGGBB; -1 white).
void msg_AddChatLine(const char* text, int32_t colour);
// Empties the four lists.
void msg_ClearAll();
// Once per update: every line's countdown above 0 loses 1.
void msg_Age();
// The message lines added since the last msg_ClearAll, oldest first (at most 8;
// null past the end).
const char* msg_RecentLine(uint32_t index);
uint32_t msg_RecentCount();

// ---- the text-entry line
using TextEntryProc = void (*)(const char* text); // null text: cancelled with Escape
// Opens the line (mode 1) when a completion is given and the maximum is above 0 (capped at 100).
void input_BeginTextEntry(const char* prompt, const char* initial, TextEntryProc completion, int32_t maximum);
// 0 closed, 1 command or chat line, 3 save-slot name.
int32_t input_GetTextEntryMode();
// Prompt and typed text while the line is open, else null.
const char* input_GetTextPrompt();
const char* input_GetTextLine();
// One key event while the line is open (character 0 when the key gave none).
void input_TextEntry(int32_t character, int32_t vk);
// The last text confirmed with Enter.
const char* input_GetLastLine();
// Closes the line without running its completion (mission input start).
void input_ResetTextEntry();
// 1 when an open overlay page took the key.
int32_t input_OverlayKey(int32_t vk);

// ---- chat
void chat_SendAll(const char* text);
void chat_SendTeam(const char* text);
void chat_SendRedTeam(const char* text);
void chat_SendBlueTeam(const char* text);
// 1 when the text may be sent (remembers it), 0 when it repeats a recent chat (shown only here).
int32_t chat_CheckRepeat(const char* text, uint32_t colour);
// Forgets the remembered chat texts; the last chat's time becomes the total update count.
void chat_Reset();
// Opens a chat line unless the last chat was sent at most 8 updates ago.
void chat_Open(const char* promptKey, TextEntryProc completion);
