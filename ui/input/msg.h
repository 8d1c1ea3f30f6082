#pragma once
// The on-screen message and chat lines. Main thread only.
#include <cstdint>

// Adds a message line; colour ARGB, 0xFFFFFFFF (white) the default.
void msg_AddLine(const char* text, uint32_t colour);
// Clears the four message lists.
void msg_ClearAll();
// Once per update: counts down every line's display time.
void msg_Age();
// The lines added since the last msg_ClearAll, newest last (at most 8 kept;
// null past the end).
const char* msg_RecentLine(uint32_t index);
uint32_t msg_RecentCount();

// Adds a line to the chat lines (colour 0xAARRGGBB; -1 white).
void msg_AddChatLine(const char* text, int32_t colour);

// STANDIN(commands): nothing is shown; the last lines asked for are kept here
struct MsgStandinRing {
    char text[8][120];
    int32_t colour[8];
    uint32_t count; // lines asked for so far; the newest is text[(count - 1) % 8]
};
extern MsgStandinRing msg_StandinChat;
