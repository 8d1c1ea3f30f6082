/*
 * Checks that player_HurtFlash raises two flash values by fixed amounts, holds each at 255 and
 * leaves the screen flash alone.
 */
#include "world/player/player.h"

#include <gtest/gtest.h>

// A hurt adds to the red flash and the shake flash, each held at full.
TEST(PlayerFlash, a_hurt_raises_flash_b_by_120_and_flash_a_by_10_up_to_full)
{
    // In the second case 250 + 10 is held at 255 while 100 + 120 gives 220: the limits work
    // separately.
    struct Case {
        int32_t a, b, aAfter, bAfter;
    } cases[] = {{0, 0, 10, 120}, {250, 100, 255, 220}, {40, 200, 50, 255}, {255, 255, 255, 255}};
    const PlayerState saved = player_State;
    for (const Case& c : cases) {
        player_State.flash[PLAYER_FLASH_A] = c.a;
        player_State.flash[PLAYER_FLASH_B] = c.b;
        player_State.flash[PLAYER_FLASH_SCREEN] = 7;
        player_HurtFlash();
        EXPECT_EQ(player_State.flash[PLAYER_FLASH_A], c.aAfter) << c.a;
        EXPECT_EQ(player_State.flash[PLAYER_FLASH_B], c.bAfter) << c.b;
        EXPECT_EQ(player_State.flash[PLAYER_FLASH_SCREEN], 7) << "other flashes stay";
    }
    player_State = saved;
}
