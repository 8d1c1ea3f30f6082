#include "ui/input/msg.h"

#include "foundation/text/def.h"

MsgStandinRing msg_StandinChat = {};

void msg_AddChatLine(const char* text, int32_t colour)
{
    uint32_t i = msg_StandinChat.count++ % 8;
    str_CopyCut(msg_StandinChat.text[i], text ? text : "", sizeof msg_StandinChat.text[i]);
    msg_StandinChat.colour[i] = colour;
}
