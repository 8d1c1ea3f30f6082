// The session's program-wide words, set from the game-start settings when a session is
// hosted or joined and when it ends.
#include "net/netgame.h"

#include <gtest/gtest.h>

#include "mission/session/game.h"

namespace {

// The first row of numbers is the input and the `want` row the result. `name` becomes part of the
// test name, so it may hold only letters, digits and underscores and must be unique.
struct SessionCase {
    const char* name;
    int32_t multiplayer, host, hostPlays, connection, interval;
    int32_t wantMulti, wantOwns, wantConnection, wantInterval, wantLocal;
};

class SessionWords : public ::testing::TestWithParam<SessionCase> {
protected:
    void TearDown() override
    {
        // Cleared before the call below, which derives the session words from these settings.
        game_StartSettings = GameStartSettings{};
        net_ApplySession(); // single player again for the next test
    }
};

TEST_P(SessionWords, follow_the_game_start_settings)
{
    const SessionCase& c = GetParam();
    GameStartSettings& g = game_StartSettings;
    // Starts from zero so that no field of the previous case carries over.
    g = GameStartSettings{};
    g.multiplayer = c.multiplayer;
    g.host = c.host;
    g.hostPlays = c.hostPlays;
    g.connectionType = c.connection;
    g.sendInterval = c.interval;
    g.gameType = 7;
    net_ServerLeft = 1; // left over from the last session
    net_ApplySession();
    // With `multiplayer` 0 the network inputs are ignored: connection 2 and interval 6 come out as
    // 0 and 1, and the program owns the simulation.
    EXPECT_EQ(net_MultiplayerGame, c.wantMulti);
    EXPECT_EQ(net_OwnsSimulation, c.wantOwns);
    EXPECT_EQ(net_ConnectionType, c.wantConnection);
    // An interval of 0 in a network game becomes 1, while 6 and 12 pass through.
    EXPECT_EQ(net_UpdateInterval, c.wantInterval);
    // Only the host with `hostPlays` 0 has no local player.
    EXPECT_EQ(net_LocalPlayerExists, c.wantLocal);
    EXPECT_EQ(net_GameType, 7);
    EXPECT_EQ(net_ServerLeft, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionWords,
                         ::testing::Values(SessionCase{"single_player", 0, 1, 1, 2, 6, 0, 1, 0, 1, 1},
                                           SessionCase{"lan_host_who_plays", 1, 1, 1, 2, 6, 1, 1, 2, 6, 1},
                                           SessionCase{"dedicated_host", 1, 1, 0, 2, 6, 1, 1, 2, 6, 0},
                                           SessionCase{"client_over_tcpip", 1, 0, 1, 4, 12, 1, 0, 4, 12, 1},
                                           SessionCase{"no_interval_yet", 1, 0, 1, 2, 0, 1, 0, 2, 1, 1}),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
