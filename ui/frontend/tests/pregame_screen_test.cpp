// The pre-game screen on the sample script, back from a join that asked for a password:
// the password window shows its field with the typing in it, and Enter keeps what was
// typed and tries the join again.
#include "foundation/platform/state.h"
#include "foundation/text/config.h"
#include "mission/session/game.h"
#include "testsupport/sdlinput.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/pregame.h"
#include "ui/frontend/tests/frontend_fixture.h"

#include <string>

namespace {

class PreGameScreen : public fronttest::FrontScreens {};

struct PasswordCase {
    bool game, squad;
    const char* window; // the one shown
    const char* other;  // the one hidden
    const char* field;  // the field that takes the typing
    const char* typed;
};

TEST_P(PreGameScreen, a_needed_password_gets_a_field_that_takes_the_typing_and_enter_tries_again)
{
    const PasswordCase cases[] = {
        {true, false, "wPREGAMEPASSWORD", "wPRETEAMPASSWORD", "tPreGamePass", "tide"},
        // The team password is asked once the game's was given: its field takes the typing.
        {true, true, "wPRETEAMPASSWORD", "", "tPreTeamPass", "reef"},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.field);
        game_StartSettings.multiplayer = 1;
        game_StartSettings.host = 0;
        pregame_State = PreGameState{};
        pregame_State.entered = 1; // the screen comes back after the prompt
        pregame_State.needGamePassword = c.game ? 1 : 0;
        pregame_State.needSquadPassword = c.squad ? 1 : 0;
        config_Block.game_password[0] = 0;
        config_Block.squad_password[0] = 0;
        state_Set(nullptr);
        state_EnterMenu("PreGame");
        frames();
        render();
        EXPECT_TRUE(mnu_FindWindow(c.window)->visible);
        if (c.other[0]) {
            EXPECT_FALSE(mnu_FindWindow(c.other)->visible);
        }
        ASSERT_NE(mnu_GetTextEntry(), nullptr);
        EXPECT_EQ(std::string(mnu_GetTextEntry()->name), c.field);
        sdlinput::type(c.typed);
        frames();
        sdlinput::tap("Return");
        frames(2);
        const char* kept = c.squad ? config_Block.squad_password : config_Block.game_password;
        EXPECT_EQ(std::string(kept), c.typed);
        EXPECT_EQ(mnu_IsTextEntryActive(), 0);
        EXPECT_EQ(pregame_State.nextStep, 7); // try again with what was typed
        pregame_Pump();                       // the screen's pump, as the front end's frame runs it
        EXPECT_EQ(state_GetPending(), &menus_PreMenuState);
    }
}

INSTANTIATE_TEST_SUITE_P(Small, PreGameScreen, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);

} // namespace
