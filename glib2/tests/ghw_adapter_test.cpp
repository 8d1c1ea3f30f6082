// Format search, known-good modes, driver quirks and capability records.
#include "glib2/tests/ghw_fixture.h"
#include "testsupport/case_name.h"

#include <cstring>
#include <set>

namespace {

using ghwtest::readLog;

// A checker that accepts the back-buffer and depth formats it is given.
struct FakeCard {
    // The fake judges a format by set membership alone, so each case lists exactly what its card
    // accepts and an empty set refuses everything.
    std::set<uint32_t> backBuffers, depths;
    int calls = 0;
};
// ctx is the only route from the plain function pointer back to the test's card. The answer
// depends on the back buffer alone, so any difference between windowed and full-screen results
// must come from the search, not from this fake.
int32_t fakeType(const GhwFormatChecker* c, uint32_t, uint32_t bb, int32_t)
{
    auto* f = static_cast<FakeCard*>(c->ctx);
    f->calls++;
    return f->backBuffers.count(bb) ? 0 : -1;
}
int32_t fakeDepth(const GhwFormatChecker* c, uint32_t, uint32_t d)
{
    return static_cast<FakeCard*>(c->ctx)->depths.count(d) ? 0 : -1;
}
// Accepting every pairing leaves the two sets in the card as the only things that can rule a row
// out.
int32_t fakeMatch(const GhwFormatChecker*, uint32_t, uint32_t, uint32_t) { return 0; }

// One search: what the card accepts, what is asked for, and the expected outcome. The last three
// values are compared only when result is 0, so a failing case can leave them at 0.
struct ComboCase {
    const char* name;
    std::set<uint32_t> backBuffers, depths;
    int32_t bpp, windowed;
    int32_t result;
    uint32_t backBuffer, depth, stencil;
};

class GhwDisplayCombos : public ::testing::TestWithParam<ComboCase> {};

TEST_P(GhwDisplayCombos, the_first_working_row_of_the_tables_is_taken)
{
    TempDir folder{"ghw_test"};
    const ComboCase& c = GetParam();
    FakeCard card{c.backBuffers, c.depths};
    // The checker keeps a raw pointer to card, so card has to be declared first and outlive the
    // search. The three functions are matched to their slots by position.
    GhwFormatChecker checker{&card, 0, fakeType, fakeDepth, fakeMatch};
    GhwDisplayCombo row{};
    EXPECT_EQ(ghw_FindDisplayCombination(&checker, c.bpp, c.windowed, &row), c.result);
    // Success and failure each have their own log line. On failure the contents of row are not
    // checked, only the return code and the message.
    if (c.result == 0) {
        EXPECT_EQ(row.backBufferFormat, c.backBuffer);
        EXPECT_EQ(row.depthFormat, c.depth);
        EXPECT_EQ(row.stencilBits, c.stencil);
        EXPECT_NE(readLog().find("Found valid display combination\n"), std::string::npos);
    } else {
        EXPECT_NE(readLog().find("Unable to find any valid display combinations\n"), std::string::npos);
    }
}

// The first two cases share the same card and differ only in the windowed value: full screen gets
// A8R8G8B8, while a window passes over it and gets X8R8G8B8. Asking for 32 bits is not binding: a
// card with only X1R5G5B5 and D15S1 still succeeds, with a 16-bit row and 1 stencil bit. The
// generator at the end supplies test names, which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Tables, GhwDisplayCombos,
    ::testing::Values(
        ComboCase{"fullscreen32_takes_alpha_back_buffer",
                  {GPU_FMT_A8R8G8B8, GPU_FMT_X8R8G8B8},
                  {GPU_FMT_D24S8},
                  32,
                  0,
                  0,
                  GPU_FMT_A8R8G8B8,
                  GPU_FMT_D24S8,
                  8},
        ComboCase{"window32_skips_rows_not_for_windows",
                  {GPU_FMT_A8R8G8B8, GPU_FMT_X8R8G8B8},
                  {GPU_FMT_D24S8},
                  32,
                  1,
                  0,
                  GPU_FMT_X8R8G8B8,
                  GPU_FMT_D24S8,
                  8},
        ComboCase{
            "window32_falls_to_d16", {GPU_FMT_X8R8G8B8}, {GPU_FMT_D16}, 32, 1, 0, GPU_FMT_X8R8G8B8, GPU_FMT_D16, 0},
        ComboCase{"window16_starts_with_r5g6b5",
                  {GPU_FMT_R5G6B5, GPU_FMT_X1R5G5B5},
                  {GPU_FMT_D16},
                  16,
                  1,
                  0,
                  GPU_FMT_R5G6B5,
                  GPU_FMT_D16,
                  0},
        ComboCase{"no_32_bit_row_falls_to_16",
                  {GPU_FMT_X1R5G5B5},
                  {GPU_FMT_D15S1},
                  32,
                  1,
                  0,
                  GPU_FMT_X1R5G5B5,
                  GPU_FMT_D15S1,
                  1},
        ComboCase{"nothing_works", {}, {}, 32, 0, -1, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ComboCase>& i) { return std::string(i.param.name); });

// result has three values: 1 for a mode listed as good, -1 for one listed as refused, and 0 when
// the tables say nothing about it.
struct ModeCase {
    uint32_t vendor, device;
    int32_t w, h, result;
};
class GhwKnownModes : public ::testing::TestWithParam<ModeCase> {};
TEST_P(GhwKnownModes, cards_list_their_good_and_refused_modes)
{
    const ModeCase& c = GetParam();
    EXPECT_EQ(ghw_CheckKnownModes(c.vendor, c.device, c.w, c.h, 32), c.result);
}
// The answer depends on the device as well as the vendor: for vendor 0x121A, 800x600 is refused on
// device 1 but good on device 5. A known vendor can also give 0, as device 0x120 does at
// 1280x1024, just like the unknown vendor 0x1234.
INSTANTIATE_TEST_SUITE_P(Cards, GhwKnownModes,
                         ::testing::Values(ModeCase{0x121A, 1, 800, 600, -1}, ModeCase{0x121A, 1, 640, 480, 1},
                                           ModeCase{0x121A, 5, 800, 600, 1}, ModeCase{0x121A, 5, 1024, 768, -1},
                                           ModeCase{0x10DE, 0x101, 1280, 1024, -1},
                                           ModeCase{0x10DE, 0x120, 1280, 1024, 0},
                                           ModeCase{0x10DE, 0x252, 1600, 1200, 1}, ModeCase{0x1234, 7, 640, 480, 0}),
                         [](const ::testing::TestParamInfo<ModeCase>& i) {
                             return test_CaseText(i.index, "%04x %x %dx%d", i.param.vendor, i.param.device, i.param.w,
                                                  i.param.h);
                         });

struct QuirkCase {
    const char* name;
    uint32_t vendor, device, driverLow;
    // A pointer to member lets each row choose which quirk it examines, so one test body serves
    // them all. It can only point at int32_t fields.
    int32_t GhwQuirks::*flag;
    int32_t value;
    // Null means the log is not examined for this row.
    const char* logLine;
};
class GhwQuirkTable : public ::testing::TestWithParam<QuirkCase> {};
// Each row examines a single field. Other quirks that the same card may set go unnoticed here, so
// a change that affects several fields needs a row for each.
TEST_P(GhwQuirkTable, vendor_and_device_set_their_quirks)
{
    TempDir folder{"ghw_test"};
    const QuirkCase& c = GetParam();
    GpuAdapterId id{};
    id.vendorId = c.vendor;
    id.deviceId = c.device;
    id.driverVersionLow = c.driverLow;
    GhwQuirks q;
    ghw_DetectQuirks(&id, 0, &q);
    EXPECT_EQ(q.*(c.flag), c.value);
    if (c.logLine) {
        EXPECT_NE(readLog().find(c.logLine), std::string::npos);
    }
}
// The first two rows differ only in the low driver version: 600 counts as old and 4000 does not,
// so the cut-off lies between them. forcedPermutationList is a list number rather than a yes/no
// flag, with 1, 3 and 4 all expected here.
INSTANTIATE_TEST_SUITE_P(
    Vendors, GhwQuirkTable,
    ::testing::Values(QuirkCase{"nvidia_old_driver", 0x10DE, 0x200, 600, &GhwQuirks::oldNvidiaDriver, 1,
                                "VENDOR_NVIDIA\n"},
                      QuirkCase{"nvidia_new_driver", 0x10DE, 0x200, 4000, &GhwQuirks::oldNvidiaDriver, 0, nullptr},
                      QuirkCase{"geforce256", 0x10DE, 0x101, 4000, &GhwQuirks::geforce256Family, 1, nullptr},
                      QuirkCase{"geforce2mx", 0x10DE, 0x111, 4000, &GhwQuirks::geforce2MxFamily, 1, nullptr},
                      QuirkCase{"geforce4ti", 0x10DE, 0x253, 4000, &GhwQuirks::geforce4TiFamily, 1, nullptr},
                      QuirkCase{"voodoo3", 0x121A, 5, 0, &GhwQuirks::noStage1CurrentArg, 1, "VOODOO3\n"},
                      QuirkCase{"voodoo_16bit", 0x121A, 1, 0, &GhwQuirks::textures16Bit, 1, "VENDOR_3DFX\n"},
                      QuirkCase{"voodoo2_list1", 0x121A, 2, 0, &GhwQuirks::forcedPermutationList, 1, nullptr},
                      QuirkCase{"intel_i810", 0x8086, 0x7125, 0, &GhwQuirks::noStage1CurrentArg, 1, "VENDOR_INTEL\n"},
                      QuirkCase{"ati_rage", 0x1002, 0x4742, 0, &GhwQuirks::forcedPermutationList, 3, "VENDOR_ATI\n"},
                      QuirkCase{"ati_mobility", 0x1002, 0x4C4D, 0, &GhwQuirks::forcedPermutationList, 4, nullptr},
                      QuirkCase{"radeon", 0x1002, 0x514C, 0, &GhwQuirks::radeonFamily, 1, nullptr},
                      QuirkCase{"s3_full_range", 0x1142, 0, 0, &GhwQuirks::noFullRangeColour, 1, nullptr},
                      QuirkCase{"unknown", 0x5555, 1, 0, &GhwQuirks::noFullRangeColour, 0, nullptr}),
    [](const ::testing::TestParamInfo<QuirkCase>& i) { return std::string(i.param.name); });

// The vendor is 0x10DE, not the 0x121A of the table's own row for list 1, so the result has to
// come from the GUID. The second argument, 1 here, shows up as dxt3Textures.
TEST(GhwQuirks, a_known_driver_guid_is_treated_as_a_voodoo2)
{
    TempDir folder{"ghw_test"};
    GpuAdapterId id{};
    id.vendorId = 0x10DE;
    const uint8_t g[16] = {0xE0, 0x0E, 0xB7, 0xD7, 0x40, 0x43, 0xCF, 0x11,
                           0x7D, 0x63, 0x01, 0x20, 0xA5, 0xC2, 0xC9, 0x35};
    std::memcpy(id.guid, g, 16);
    GhwQuirks q;
    ghw_DetectQuirks(&id, 1, &q);
    EXPECT_EQ(q.forcedPermutationList, 1);
    EXPECT_EQ(q.noTwoStageSetups, 1);
    EXPECT_EQ(q.dxt3Textures, 1);
}

TEST(GhwQuirks, a_failed_identifier_read_keeps_the_dxt3_flag_and_clears_the_rest)
{
    TempDir folder{"ghw_test"};
    GDevice dev;
    // Both fields start at 1 so that the call's effect is visible: radeonFamily must drop to 0,
    // while whql must survive. Starting from 0 would not tell clearing apart from leaving alone.
    dev.quirks.radeonFamily = 1;
    dev.whql = 1;
    // A null identifier stands for the failed read. The quirks are still rewritten, with the last
    // argument carried into dxt3Textures, but the fields copied from an identifier keep their old
    // values.
    ghw_SetDeviceQuirks(&dev, nullptr, 1);
    EXPECT_EQ(dev.quirks.dxt3Textures, 1);
    EXPECT_EQ(dev.quirks.radeonFamily, 0);
    EXPECT_EQ(dev.whql, 1); // nothing read, nothing changed
    GpuAdapterId id{};
    id.vendorId = 0x1002;
    id.deviceId = 0x514C;
    id.whqlLevel = 0;
    id.guid[0] = 0x42;
    // The same device is used again, so this call has to overwrite what the failed read left:
    // dxt3Textures goes from 1 to 0 and whql from 1 to 0. The single marked GUID byte shows that
    // the identifier's GUID reaches the device.
    ghw_SetDeviceQuirks(&dev, &id, 0);
    EXPECT_EQ(dev.quirks.dxt3Textures, 0);
    EXPECT_EQ(dev.quirks.radeonFamily, 1);
    EXPECT_EQ(dev.whql, 0);
    EXPECT_EQ(dev.driverGuid[0], 0x42);
}

TEST(GhwFormatCheck, the_system_checker_asks_the_adapter_it_was_made_for)
{
    TempDir folder{"ghw_test"};
    // The backend has to be chosen before startup, which is when it takes effect.
    ghw_SetStartupBackend(GPU_BACKEND_RECORD);
    ASSERT_EQ(ghw_Startup(), 0);
    // The recording system has one adapter: checks for a second one are refused.
    GhwFormatChecker first = ghw_SystemChecker(g_ghwDevice.d3d, 0);
    // Both checkers get identical questions, so the adapter number stored at creation is the only
    // thing that can turn 0 into -1.
    GhwFormatChecker second = ghw_SystemChecker(g_ghwDevice.d3d, 1);
    EXPECT_EQ(first.deviceType(&first, GPU_FMT_X8R8G8B8, GPU_FMT_X8R8G8B8, 0), 0);
    EXPECT_EQ(first.depthFormat(&first, GPU_FMT_X8R8G8B8, GPU_FMT_D24S8), 0);
    EXPECT_EQ(first.depthMatch(&first, GPU_FMT_X8R8G8B8, GPU_FMT_X8R8G8B8, GPU_FMT_D24S8), 0);
    EXPECT_EQ(second.deviceType(&second, GPU_FMT_X8R8G8B8, GPU_FMT_X8R8G8B8, 0), -1);
    EXPECT_EQ(second.depthFormat(&second, GPU_FMT_X8R8G8B8, GPU_FMT_D24S8), -1);
    EXPECT_EQ(second.depthMatch(&second, GPU_FMT_X8R8G8B8, GPU_FMT_X8R8G8B8, GPU_FMT_D24S8), -1);
    ghw_ReleaseDirect3D();
    // Later tests call ghw_Startup without choosing a backend, so the GL choice has to be put
    // back.
    ghw_SetStartupBackend(GPU_BACKEND_GL);
}

TEST(GhwCapsRecord, fields_follow_the_device_capabilities_and_quirks)
{
    GpuCaps c{};
    c.textureOpCaps = 0x4;
    c.devCaps = 0x10000 | 0x400;
    c.maxStreams = 1;
    // In Direct3D version tokens the low word holds major and minor, so these two are pixel shader
    // 1.1 and vertex shader 1.1.
    c.pixelShaderVersion = 0xFFFF0101u;
    c.vertexShaderVersion = 0xFFFE0101u;
    c.maxVertexShaderConst = 96;
    c.maxTextureWidth = 2048;
    c.maxTextureHeight = 2048;
    GhwQuirks q{};
    // The quirk limit wins over the device's own figure: 2048 is reported by the device, 256
    // reaches the record.
    q.textureSizeLimit = 256;
    q.geforce256Family = 1;
    GhwCaps o;
    ghw_FillCaps(&c, &q, 1, 4, 12345, 0, &o);
    EXPECT_EQ(o.maxTextureWidth, 256u);
    EXPECT_EQ(o.maxTextureAspect, 8u);
    EXPECT_EQ(o.maxSimultaneousTextures, 1u);
    EXPECT_EQ(o.fullRangeColour, 1u);
    EXPECT_EQ(o.textureMemory, 12345u);
    EXPECT_EQ(o.windows2000, 1u);
    EXPECT_EQ(o.hwTransformLight, 1u);
    EXPECT_EQ(o.hwVertexShaders, 1u);
    // This field has the opposite sense to the quirk: geforce256Family set to 1 gives 0 here.
    EXPECT_EQ(o.notGeforce256, 0u);
    EXPECT_EQ(o.dx8Driver, 1u);
    q.noFullRangeColour = 1;
    // The vertex shader version stays at 1.1, so the 0 expected for hwVertexShaders is caused by
    // the missing pixel shaders.
    c.pixelShaderVersion = 0;
    ghw_FillCaps(&c, &q, 0, 0, 0, 0, &o);
    EXPECT_EQ(o.fullRangeColour, 0u);
    EXPECT_EQ(o.hwVertexShaders, 0u); // vertex shaders count only with pixel shaders
}

TEST(GhwAdapters, the_real_adapter_is_named_from_the_gl_renderer)
{
    TempDir folder{"ghw_test"};
    ASSERT_EQ(ghw_Startup(), 0);
    // A repeated startup is refused but does no harm to the running one: the adapter calls below
    // still succeed.
    EXPECT_EQ(ghw_Startup(), GHW_ERR_ALREADY);
    EXPECT_EQ(ghw_GetAdapterCount(), 1);
    const char* name = ghw_GetAdapterName(0);
    ASSERT_NE(name, nullptr);
    EXPECT_GT(std::strlen(name), 0u);
    // With one adapter, index 1 is the first out of range. The name call reports that with a null
    // pointer, the identifier call with a code.
    EXPECT_EQ(ghw_GetAdapterName(1), nullptr);
    uint8_t guid[16];
    EXPECT_EQ(ghw_GetAdapterId(0, guid), 0);
    EXPECT_EQ(ghw_GetAdapterId(1, guid), GHW_ERR_RANGE);
    EXPECT_EQ(ghw_GetAdapterId(0, nullptr), GHW_ERR_RANGE);
    GhwCaps caps;
    EXPECT_EQ(ghw_GetAdapterCaps(0, nullptr), -1);
    EXPECT_EQ(ghw_GetAdapterCaps(0, &caps), 0);
    EXPECT_EQ(caps.hwTransformLight, 1u);
    // An adapter out of range still returns 0 here, unlike ghw_GetAdapterId. The caller can tell
    // only from the zeroed record.
    EXPECT_EQ(ghw_GetAdapterCaps(5, &caps), 0);
    EXPECT_EQ(caps.always1a, 0u); // left zeroed
    EXPECT_EQ(ghw_TestDisplayFormat(0, 640, 480, 32), GHW_ERR_UNLISTEDMODE);
    EXPECT_NE(readLog().find(std::string("Device 0:  ") + name), std::string::npos);
    EXPECT_EQ(ghw_ReleaseDirect3D(), 0);
    EXPECT_EQ(ghw_ReleaseDirect3D(), GHW_ERR_NODEVICE);
    // Once released, the missing device is reported even though index and buffer are both valid.
    EXPECT_EQ(ghw_GetAdapterId(0, guid), GHW_ERR_NODEVICE);
}

TEST(GhwInit, a_null_window_gives_the_bad_window_code_and_a_second_device_is_refused)
{
    TempDir folder{"ghw_test"};
    ASSERT_EQ(ghw_Startup(), 0);
    // Fills the Ghw function table, so it must come before any call through Ghw.
    GLib_GetInterface(&Ghw, 3);
    EXPECT_EQ(Ghw.Init(nullptr, nullptr, 0, 64, 48, 1, 1, 32, 0), GHW_ERR_BADWINDOW);
    void* w = gpu_CreateHiddenWindow(64, 48);
    // The window is now valid, so the adapter number 3 is what gets refused. Neither failed Init
    // leaves a device behind, which is why the next one can succeed.
    EXPECT_EQ(Ghw.Init(nullptr, w, 3, 64, 48, 1, 1, 32, 0), GHW_ERR_RANGE);
    EXPECT_EQ(Ghw.Init(nullptr, w, 0, 64, 48, 1, 1, 32, 4), 0);
    EXPECT_EQ(ghw_CreateDevice(&g_ghwDevice, w, 0, 64, 48, 1, 1, 32, 0), GHW_ERR_ALREADY);
    // A made-up handle is refused, yet null is accepted here, although Init rejects a null window.
    EXPECT_EQ(Ghw.SetWindow(reinterpret_cast<void*>(uintptr_t(0x1234))), GHW_ERR_BADWINDOW);
    EXPECT_EQ(Ghw.SetWindow(nullptr), 0);
    // An antialiasing request the back buffer supports is taken.
    EXPECT_EQ(g_ghwDevice.pp.multiSampleType, 4u);
    Ghw.Shutdown();
    // Shutdown removes the device while the library stays started, so there is nothing to recover.
    // The library is released next and the window destroyed last.
    EXPECT_EQ(Ghw.RecoverDevice(), GHW_ERR_NODEVICE);
    ghw_ReleaseDirect3D();
    gpu_DestroyHiddenWindow(w);
}

} // namespace

namespace {

// A recorded card: a started library whose adapter reports what the test says.
class GhwRecordedCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ghw_SetStartupBackend(GPU_BACKEND_RECORD);
        ASSERT_EQ(ghw_Startup(), 0);
        GLib_GetInterface(&Ghw, 3);
        // Starting from what the recorded adapter reports lets a test change only the fields it
        // cares about.
        g_ghwDevice.d3d->GetDeviceCaps(0, &caps);
        g_ghwDevice.d3d->GetAdapterIdentifier(0, 0, &id);
    }
    // Runs after a failed assertion too. The order is device, then library, then backend, so that
    // the next startup uses GL again.
    void TearDown() override
    {
        Ghw.Shutdown();
        ghw_ReleaseDirect3D();
        ghw_SetStartupBackend(GPU_BACKEND_GL);
    }
    // Edits to id and caps mean nothing to the library until this hands them over. They last only
    // as long as the current d3d object.
    void apply() { g_ghwDevice.d3d->SetRecordedAdapter(&id, &caps); }
    TempDir folder{"ghw_test"};
    GpuCaps caps{};
    GpuAdapterId id{};
    // Only its address is used, as a non-null window handle that the recorded backend accepts.
    int window = 0;
};

TEST_F(GhwRecordedCard, full_screen_wider_than_1024_without_hardware_tl_fails_before_the_format_search)
{
    // This bit is the hardware transform and lighting capability, so clearing it makes a
    // software-only card.
    caps.devCaps &= ~0x10000u;
    apply();
    EXPECT_EQ(Ghw.Init(nullptr, &window, 0, 1280, 1024, 1, 0, 32, 0), -1);
    // Checked before the next Init, which gets past the width test. That one also shows the limit
    // is inclusive: 1024 is allowed, 1280 is not.
    EXPECT_EQ(ghwtest::readLog().find("Testing display format"), std::string::npos);
    EXPECT_EQ(Ghw.Init(nullptr, &window, 0, 1024, 768, 1, 0, 32, 0), 0);
}

TEST_F(GhwRecordedCard, a_voodoo_refuses_800x600_and_takes_640x480_and_an_unknown_card_is_unlisted)
{
    id.vendorId = 0x121A;
    id.deviceId = 1;
    apply();
    // The table's answers are translated on the way out: -1 stays -1, 1 becomes 0 for success, and
    // 0 becomes GHW_ERR_UNLISTEDMODE.
    EXPECT_EQ(ghw_TestDisplayFormat(0, 800, 600, 32), -1);
    EXPECT_EQ(ghw_TestDisplayFormat(0, 640, 480, 32), 0);
    // Restarting discards the adapter set by apply, so the same 800x600 request now meets an
    // unlisted card instead of a refusal.
    ghw_ReleaseDirect3D();
    ASSERT_EQ(ghw_Startup(), 0);
    EXPECT_EQ(ghw_TestDisplayFormat(0, 800, 600, 32), GHW_ERR_UNLISTEDMODE);
}

TEST_F(GhwRecordedCard, an_antialiasing_type_the_card_lacks_gives_a_device_without_multisampling)
{
    g_ghwDevice.d3d->SetRecordedAdapter(&id, &caps, 2); // only type 2
    // Asking for type 4 on a card with only type 2 does not fail Init; the request falls back to
    // 0, not to the nearest supported type.
    ASSERT_EQ(Ghw.Init(nullptr, &window, 0, 640, 480, 1, 1, 32, 4), 0);
    EXPECT_EQ(g_ghwDevice.pp.multiSampleType, 0u);
    GhwCaps c;
    Ghw.GetCaps(&c);
    // Type n is recorded as bit n, so type 2 contributes 4. Bit 1 is expected as well, making 6 in
    // all.
    EXPECT_EQ(c.antialiasModes, (1u << 2) | 2u);
    // The old device has to go before another can be created on the same library.
    Ghw.Shutdown();
    ASSERT_EQ(Ghw.Init(nullptr, &window, 0, 640, 480, 1, 1, 32, 2), 0);
    EXPECT_EQ(g_ghwDevice.pp.multiSampleType, 2u);
}

TEST_F(GhwRecordedCard, quirks_found_at_device_creation_reach_the_capability_record)
{
    id.vendorId = 0x10DE;
    id.deviceId = 0x111;
    id.driverVersionLow = 100;
    // Must precede Init, because quirks are worked out while the device is being created.
    apply();
    ASSERT_EQ(Ghw.Init(nullptr, &window, 0, 640, 480, 1, 1, 32, 0), 0);
    GhwCaps c;
    Ghw.GetCaps(&c);
    EXPECT_EQ(c.notGeforce2Mx, 0u);
    EXPECT_EQ(c.oldNvidiaDriver, 1u);
    // Memory is held in bytes: 256 shifted left by 20 is 268435456, which the log prints as
    // 256.0Mb.
    EXPECT_EQ(c.textureMemory, 256u << 20);
    std::string log = ghwtest::readLog();
    EXPECT_NE(log.find("VENDOR_NVIDIA\n"), std::string::npos);
    EXPECT_NE(log.find("Approx Tex Mem: 256.0Mb\n"), std::string::npos);
    EXPECT_NE(log.find("Driver:   WHQL certified\n"), std::string::npos);
}

} // namespace
