#pragma once
// Message and chat lines.
#include <cstdint>

// Adds a line to the chat lines (colour 0xAARRGGBB; -1 white).
void msg_AddChatLine(const char* text, int32_t colour);

// STANDIN(commands): nothing is shown; the last lines asked for are kept here
struct MsgStandinRing {
    char text[8][120];
    int32_t colour[8];
    uint32_t count; // lines asked for so far; the newest is text[(count - 1) % 8]
};
extern MsgStandinRing msg_StandinChat;
