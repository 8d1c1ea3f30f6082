// The cloud layer's textures are the current mission's: a mission that names
// other cloud pictures drops the previous ones from the texture list.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/texture.h"
#include "terrain_fx/sky/clouds.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/screen.h"
#include "tools/datakit/dktga.h"

#include <cstring>
#include <vector>

namespace {

// Writes three small pictures to the test folder, names one or two of them in the shared sky_Env,
// and lets clouds_Load bring them into the texture list. The tests then look up keys in that list
// to see which pictures a second load or a free leaves there. The screen fixture must be up before
// any of this, and the cloud textures are freed before it goes down.
class CloudTextures : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        const std::vector<uint32_t> px(16 * 16, 0xFFC0C0C0u);
        for (const char* n : {"first.tga", "first_b.tga", "second.tga"})
            folder.write(n, dktga_Build(16, 16, px));
    }
    void TearDown() override
    {
        // Both tests have already freed the textures when they reach their end, so this call also
        // has to work with nothing loaded.
        clouds_FreeTextures();
        ScreenTest::TearDown();
    }
    static void name(const char* a, const char* b)
    {
        // strncpy fills the rest of the range with zeros, so a shorter name leaves no tail of the
        // longer one before it.
        std::strncpy(sky_Env.cloudMap1, a, sizeof sky_Env.cloudMap1 - 1);
        std::strncpy(sky_Env.cloudMap2, b, sizeof sky_Env.cloudMap2 - 1);
    }
    // The texture list's key of a cloud picture: its name, no alpha image, variant 0.
    static bool listed(const char* n) { return ghw_FindTexture((std::string(n) + "/:1").c_str()) != nullptr; }
};

TEST_P(CloudTextures, the_next_missions_load_releases_the_previous_missions_pictures)
{
    name("first.tga", "first_b.tga");
    clouds_Load();
    ASSERT_TRUE(listed("first.tga"));
    ASSERT_TRUE(listed("first_b.tga"));
    // The second name is empty, so first_b.tga has to go without another picture taking its place.
    name("second.tga", "");
    clouds_Load();
    EXPECT_TRUE(listed("second.tga"));
    EXPECT_FALSE(listed("first.tga"));
    EXPECT_FALSE(listed("first_b.tga"));
    clouds_FreeTextures();
    EXPECT_FALSE(listed("second.tga"));
}

TEST_P(CloudTextures, loading_the_same_pictures_again_keeps_one_copy_alive)
{
    name("first.tga", "");
    clouds_Load();
    // If this load took a second hold on the picture, the single free below would leave it listed.
    clouds_Load();
    ASSERT_TRUE(listed("first.tga"));
    clouds_FreeTextures();
    EXPECT_FALSE(listed("first.tga"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CloudTextures, ::testing::Values(screentest::kSizes[0]), screentest::sizeName);

} // namespace
