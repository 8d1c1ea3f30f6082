#include "ui/input/msg.h"

#include "foundation/platform/standin.h"
#include "foundation/text/str.h"

#include <cstdio>

namespace {

constexpr uint32_t kKept = 8;
char g_lines[kKept][128];
uint32_t g_added = 0;

} // namespace

// STANDIN(commands): no message lists or drawing yet; the last lines added are kept as asked, the rest is noted.
void msg_AddLine(const char* text, uint32_t colour)
{
    standin_Note("msg_AddLine", static_cast<int32_t>(colour));
    std::snprintf(g_lines[g_added++ % kKept], sizeof g_lines[0], "%s", text ? text : "");
}
void msg_ClearAll()
{
    standin_Note("msg_ClearAll");
    g_added = 0;
}
void msg_Age() { standin_Note("msg_Age"); }
uint32_t msg_RecentCount() { return g_added < kKept ? g_added : kKept; }
const char* msg_RecentLine(uint32_t index)
{
    uint32_t n = msg_RecentCount();
    return index < n ? g_lines[(g_added - n + index) % kKept] : nullptr;
}

MsgStandinRing msg_StandinChat = {};

void msg_AddChatLine(const char* text, int32_t colour)
{
    uint32_t i = msg_StandinChat.count++ % 8;
    str_CopyCut(msg_StandinChat.text[i], text ? text : "", sizeof msg_StandinChat.text[i]);
    msg_StandinChat.colour[i] = colour;
}
