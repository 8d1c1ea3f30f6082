/*
 * Checks what the chat calls put in the client's outgoing queue and what they show locally. The
 * fixture resets the client and names the player, and chats() reads the queue back as kind number,
 * space and text. The play clock is moved by hand, so the test decides whether a text falls inside
 * the repeat window.
 */
#include "net/client.h"
#include "net/netmsg.h"
#include "ui/input/tests/input_fixture.h"

#include <cstring>
#include <string>
#include <vector>

using namespace inputtest;

namespace {

class Chat : public InputState {
protected:
    void SetUp() override
    {
        InputState::SetUp();
        client_Reset();
        std::strcpy(player.name, "Sergeant");
    }
    void TearDown() override
    {
        client_Shutdown();
        InputState::TearDown();
    }
    // The chat messages waiting in the client's queue, as text after their kind byte.
    static std::vector<std::string> chats()
    {
        std::vector<std::string> v;
        for (int16_t e = client_Queue.sendList.first; e >= 0; e = client_Queue.entries[e].next) {
            const NetMsgEntry& m = client_Queue.entries[e];
            // The length includes the kind byte and the terminator, hence the 2 taken off.
            if (m.type == 11 && m.length >= 2)
                v.push_back(std::to_string(m.payload[0]) + " " +
                            std::string(reinterpret_cast<const char*>(m.payload + 1), m.length - 2));
        }
        return v;
    }
};

TEST_F(Chat, a_line_goes_to_the_server_once_and_a_repeat_shows_only_here)
{
    chat_SendAll("Hold the bridge");
    EXPECT_EQ(chats(), (std::vector<std::string>{"1 Sergeant: Hold the bridge"}));
    // 20 updates lie well inside the window of 1280.
    game_StartSettings.playClock += 20;
    chat_SendAll("Hold the bridge");
    EXPECT_EQ(chats().size(), 1u) << "the repeat is not sent";
    const MsgList* chat = msg_GetList(MsgListKind::ChatHistory);
    // Only the refused repeat adds a local line, and without the name.
    ASSERT_EQ(chat->count, 1u);
    EXPECT_STREQ(chat->line[0].text, "Hold the bridge");
    chat_SendTeam("Cover the east road");
    ASSERT_EQ(chats().size(), 2u);
    EXPECT_EQ(chats()[1], "2 Sergeant: Cover the east road");
    chat_SendAll("");
    EXPECT_EQ(chats().size(), 2u) << "an empty line sends nothing";
}

} // namespace
