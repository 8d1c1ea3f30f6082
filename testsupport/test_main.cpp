// Main of every test program: tests run headless unless the caller chose a
// driver, and inside a temporary folder of the program's own, so that nothing
// is written into the source or build tree, into the user's configuration or
// cache, or into another program's files; the tests' own temporary folders
// nest inside it. The folder is removed when every test passed and kept (and
// named) otherwise, for the pictures and logs that a failure leaves there.
#include "platform/env.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    plat_SetEnvDefault("SDL_VIDEODRIVER", "offscreen");
    plat_SetEnvDefault("SDL_AUDIODRIVER", "dummy");
    testing::InitGoogleTest(&argc, argv);
    TempDir work("swa-test");
    const std::string folder = work.path.string();
    setenv("TMPDIR", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    int result = RUN_ALL_TESTS();
    if (result != 0) {
        work.keep();
        std::fprintf(stderr, "test files kept in %s\n", folder.c_str());
    }
    return result;
}
