// Main of every test program: tests run headless unless the caller chose a driver.
#include "platform/env.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    plat_SetEnvDefault("SDL_VIDEODRIVER", "offscreen");
    plat_SetEnvDefault("SDL_AUDIODRIVER", "dummy");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
