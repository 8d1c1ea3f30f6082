// The 3D device list made at start-up and the detail presets.
#include "foundation/platform/gfxstart.h"

#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(GfxStart, the_device_list_holds_the_adapter_with_its_formatted_id)
{
    TempDir folder("gfxstart");
    // Chosen before gfx_InitDeviceList, so that the list is built on the recording backend. The
    // choice outlives the test, which is why the last line sets the GL backend again.
    ghw_SetStartupBackend(GPU_BACKEND_RECORD);
    // Cleared so that the later check of Ghw.Init shows the start-up filled it in.
    std::memset(&Ghw, 0, sizeof Ghw);
    ASSERT_EQ(gfx_InitDeviceList(), 1);
    EXPECT_EQ(gfx_GetDeviceCount(), 1);
    const GhwDeviceEntry* e = gfx_GetDeviceEntry(0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "Recording device");
    EXPECT_EQ(std::strlen(e->idText), 35u);
    EXPECT_EQ(e->idText[8], '-');
    EXPECT_EQ(gfx_GetDeviceEntry(1), nullptr);
    EXPECT_NE(Ghw.Init, nullptr);
    // A second start-up fails and says so.
    testing::internal::CaptureStderr();
    EXPECT_EQ(gfx_InitDeviceList(), 0);
    testing::internal::GetCapturedStderr();
    ghw_ReleaseDirect3D();
    ghw_SetStartupBackend(GPU_BACKEND_GL);
}

// One processor and card with the settings they must lead to. Several cases sit right at a limit:
// tl_680_is_not_slow has texMem 0x6400000 and expects texture 0, while
// tl_fast_shaders_small_memory has one less, 0x63FFFFF, and expects 1. The preset cases pass -1 as
// mhz.
struct DetailCase {
    const char* name;
    int32_t mhz;
    uint32_t tl, vs, ps, texMem;
    DetailSettings want;
};
class GfxDetail : public ::testing::TestWithParam<DetailCase> {};
TEST_P(GfxDetail, presets_follow_processor_and_card)
{
    const DetailCase& c = GetParam();
    // Value-initialised, so capabilities that a case does not name are zero.
    GhwCaps caps{};
    caps.hwTransformLight = c.tl;
    caps.hwVertexShaders = c.vs;
    caps.hwPixelShaders = c.ps;
    caps.textureMemory = c.texMem;
    DetailSettings d;
    detail_Choose(&d, c.mhz, &caps);
    // Compares the whole record bytewise. d starts uninitialised, so detail_Choose has to write
    // every field for the result to be reliable; a new field in DetailSettings needs a value in
    // each case as well.
    EXPECT_EQ(std::memcmp(&d, &c.want, sizeof d), 0) << c.name;
}
// Order: terrain, object, texture, water, shadow, particles, antialias, bits, foliage, rotorwash, grouping.
INSTANTIATE_TEST_SUITE_P(
    Presets, GfxDetail,
    ::testing::Values(DetailCase{"no_tl", 2000, 0, 1, 1, 0x10000000, {0, 0, 2, 1, 0, 0, 1, 16, 0, 1, 1}},
                      DetailCase{"tl_slow_shaders", 600, 1, 1, 1, 0x10000000, {1, 0, 0, 1, 0, 0, 1, 32, 1, 1, 0}},
                      DetailCase{"tl_680_is_not_slow", 680, 1, 0, 0, 0x6400000, {1, 1, 0, 2, 2, 1, 1, 32, 1, 1, 0}},
                      DetailCase{"tl_1050_is_not_fast", 1050, 1, 1, 1, 0x6400000, {1, 1, 0, 3, 2, 1, 1, 32, 1, 1, 0}},
                      DetailCase{
                          "tl_fast_shaders_small_memory", 1400, 1, 1, 1, 0x63FFFFF, {2, 2, 1, 3, 2, 2, 1, 32, 1, 1, 0}},
                      DetailCase{"preset_tl", -1, 1, 0, 0, 0, {2, 2, 0, 2, 2, 2, 4, 32, 1, 1, 0}},
                      DetailCase{"preset_tl_shaders", -1, 1, 1, 1, 0, {2, 2, 0, 3, 2, 2, 4, 32, 1, 1, 0}},
                      DetailCase{"preset_no_tl", -1, 0, 0, 0, 0, {1, 1, 1, 1, 1, 1, 4, 32, 0, 1, 1}}),
    [](const ::testing::TestParamInfo<DetailCase>& i) { return std::string(i.param.name); });

TEST(GfxStart, no_record_is_left_untouched)
{
    // There is nothing to compare here: the test passes when both calls return, as a write through
    // the null pointer would end the program.
    DetailSettings* none = nullptr;
    detail_SetDefaults(none);
    detail_SetPreset(none);
}

} // namespace
