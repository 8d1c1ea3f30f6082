// Binding, registry, log, state cache, dynamic buffers and recovery, on the recording device.
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "glib2/tests/ghw_fixture.h"
#include "testsupport/case_name.h"

#include <cstring>

namespace {

using ghwtest::countOf;
using ghwtest::Library;
using ghwtest::readLog;

// ---------------------------------------------------------------- binding

TEST(GlibBinding, version_3_fills_every_slot_but_13)
{
    GhwTable t;
    // Zeroed first, so a slot that isn't filled is found as null in the loop.
    std::memset(&t, 0, sizeof t);
    void* const marker = reinterpret_cast<void*>(uintptr_t(0x1313));
    // A recognisable value, since a null here couldn't show whether the call had written null to
    // the slot.
    t.Slot13 = marker;
    GLib_GetInterface(&t, 3);
    void* slots[47];
    // Views the table as 47 plain pointers, so a slot added or left out changes what this loop
    // sees.
    std::memcpy(slots, &t, sizeof slots);
    for (int i = 0; i < 47; i++) {
        if (i == 13)
            EXPECT_EQ(slots[i], marker);
        else
            EXPECT_NE(slots[i], nullptr) << "slot " << i;
    }
    EXPECT_EQ(t.Slot1(), 0);
    // Non-null pointers could still be in the wrong places; these two checks tie named slots to
    // their functions.
    EXPECT_EQ(reinterpret_cast<void*>(t.SetFog), reinterpret_cast<void*>(&ghw_SetFog));
    EXPECT_EQ(reinterpret_cast<void*>(t.Init), reinterpret_cast<void*>(&ghw_Init));
}

class GlibWrongVersion : public ::testing::TestWithParam<int> {};

TEST_P(GlibWrongVersion, another_version_writes_nothing)
{
    GhwTable t;
    // A non-zero pattern also catches a call that clears the table before it refuses the version.
    std::memset(&t, 0xAB, sizeof t);
    GhwTable before = t;
    testing::internal::CaptureStderr();
    GLib_GetInterface(&t, GetParam());
    std::string err = testing::internal::GetCapturedStderr();
    // Compares the table byte by byte. The refusal is told only through the message on stderr, as
    // the call returns nothing here.
    EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
    EXPECT_NE(err.find("Mismatched GLib version!"), std::string::npos);
}

// Takes both neighbours of 3, zero and a negative number, so a check such as "at least 3" would
// fail.
INSTANTIATE_TEST_SUITE_P(Versions, GlibWrongVersion, ::testing::Values(0, 2, 4, -3));

// ---------------------------------------------------------------- registry

TEST(GhwRegistry, serials_grow_and_counts_follow_register_and_unregister)
{
    GResource a, b;
    // The registry is shared by the whole process, so the counts are compared with a starting
    // value and not with zero.
    uint32_t base = ghw_GetLiveCount(GHW_TYPE_VOLUME);
    ghw_RegisterObject(&a, GHW_TYPE_VOLUME);
    ghw_RegisterObject(&b, GHW_TYPE_VOLUME);
    EXPECT_EQ(b.serial, a.serial + 1);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_VOLUME), base + 2);
    // Both objects live on the stack and are taken out of the registry before they go.
    ghw_UnregisterObject(&a);
    ghw_UnregisterObject(&b);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_VOLUME), base);
}

struct TypeName {
    int32_t type;
    const char* name;
};
class GhwTypeNames : public ::testing::TestWithParam<TypeName> {};
TEST_P(GhwTypeNames, names_follow_the_type_codes) { EXPECT_STREQ(ghw_GetTypeName(GetParam().type), GetParam().name); }
// Codes without a name give "<Unknown>" and not null, at 0, at 10 in the middle and at 15, so
// callers can print the result directly.
INSTANTIATE_TEST_SUITE_P(Codes, GhwTypeNames,
                         ::testing::Values(TypeName{1, "GTexture"}, TypeName{2, "GMaterial"}, TypeName{3, "GImage"},
                                           TypeName{4, "GEnvCube"}, TypeName{5, "GTarget"}, TypeName{6, "GFont"},
                                           TypeName{7, "GMesh"}, TypeName{10, "<Unknown>"}, TypeName{0, "<Unknown>"},
                                           TypeName{15, "<Unknown>"}),
                         [](const ::testing::TestParamInfo<TypeName>& i) {
                             return test_CaseText(i.index, "%d %s", i.param.type, i.param.name);
                         });

TEST(GhwRegistry, format_names_are_the_constant_names)
{
    EXPECT_STREQ(ghw_GetFormatName(GPU_FMT_X8R8G8B8), "D3DFMT_X8R8G8B8");
    EXPECT_STREQ(ghw_GetFormatName(GPU_FMT_D24S8), "D3DFMT_D24S8");
    EXPECT_STREQ(ghw_GetFormatName(GPU_FMT_DXT5), "D3DFMT_DXT5");
    EXPECT_STREQ(ghw_GetFormatName(GPU_FMT_INDEX32), "D3DFMT_INDEX32");
    // A format code without a name gets the same text as an unknown type.
    EXPECT_STREQ(ghw_GetFormatName(31), "<Unknown>");
}

// Runs the library on the recording backend, so tests can compare the exact device calls as text.
// Recording starts when a test asks for it, which keeps the calls of start-up out of the counts.
class GhwRecorded : public Library {
protected:
    void SetUp() override { start(GPU_BACKEND_RECORD); }
};

TEST_F(GhwRecorded, clean_shutdown_reports_all_objects_deallocated)
{
    // A texture without pixels is still a registered object, which is all the count needs.
    GTexture* t = Ghw.CreateTextureFromPixels("t", nullptr, 0, 0, 0, 0);
    GMaterial* m = Ghw.CreateMaterial(t, 0x600);
    Ghw.ReleaseMaterial(m);
    Ghw.ReleaseTexture(t);
    // Called by the test itself so that the log can be read. The fixture calls it again in
    // TearDown, after the counts below are taken.
    Ghw.Shutdown();
    std::string log = readLog();
    EXPECT_EQ(countOf(log, "All objects have been deallocated\n"), 1);
    EXPECT_EQ(countOf(log, "objects remaining"), 0);
}

TEST_F(GhwRecorded, live_objects_are_reported_by_type_in_code_order)
{
    GResource v1, v2, target;
    // Bare registered objects stand in for leaked ones: the report works from the registry's
    // counts alone.
    ghw_RegisterObject(&target, GHW_TYPE_TARGET);
    ghw_RegisterObject(&v1, GHW_TYPE_VOLUME);
    ghw_RegisterObject(&v2, GHW_TYPE_VOLUME);
    Ghw.Shutdown();
    // Taken out only after the report, because they have to be alive during Shutdown and off the
    // registry before they leave the stack.
    ghw_UnregisterObject(&v1);
    ghw_UnregisterObject(&v2);
    ghw_UnregisterObject(&target);
    std::string log = readLog();
    // Volumes have a type code but no name, so their line reads "<Unknown>". The report goes by
    // code, with the target's line first.
    size_t a = log.find("1 GTarget objects remaining\n"), b = log.find("2 <Unknown> objects remaining\n");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_EQ(countOf(log, "All objects have been deallocated"), 0);
}

TEST_F(GhwRecorded, destroying_all_objects_reports_them_first_and_makes_the_default_materials_again)
{
    GTexture* t = Ghw.CreateTextureFromPixels("between", nullptr, 0, 0, 0, 0);
    // The result is dropped on purpose of the test: DestroyAllObjects has to find and free the
    // material without help.
    Ghw.CreateMaterial(t, 0x600);
    ASSERT_EQ(Ghw.DestroyAllObjects(), 0);
    std::string log = readLog();
    size_t call = log.find("Call to: Ghw.DestroyAllObjects\n");
    ASSERT_NE(call, std::string::npos);
    // The search starts at the line of the call, so an earlier report in the log can't satisfy it.
    EXPECT_NE(log.find("1 GTexture objects remaining\n", call), std::string::npos);
    EXPECT_EQ(ghw_FindTexture("between"), nullptr);
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_TEXTURE), 0u);
    // The count isn't zero, because the six default materials are made again at once. Textures
    // have no such set and drop to 0.
    EXPECT_EQ(ghw_GetLiveCount(GHW_TYPE_MATERIAL), 6u);
    EXPECT_EQ(Ghw.GetMemoryStats(1), 0u);
    // Kind 5 again has the flags it gets at start-up, so code that fetches a default material
    // after the call can go on.
    EXPECT_EQ(Ghw.GetDefaultMaterial(5)->flags, 0x200021u);
}

// ---------------------------------------------------------------- log and clock

TEST_F(GhwRecorded, the_log_has_its_header_once_and_the_device_lines)
{
    ghw_WriteLog("first line\n");
    // This text isn't written as it stands: it becomes a rule of 64 dashes on a line of its own,
    // as the last check shows.
    ghw_WriteLog("<BREAK>");
    ghw_WriteLog("second line\n");
    std::string log = readLog();
    EXPECT_EQ(countOf(log, "GHW.TXT - LOG FILE - "), 1);
    EXPECT_EQ(countOf(log, "GLib2 Release Version\n"), 1);
    EXPECT_NE(log.find("OS:        "), std::string::npos);
    EXPECT_NE(log.find("CPU class: "), std::string::npos);
    EXPECT_NE(log.find("Memory:    Physical:  "), std::string::npos);
    EXPECT_NE(log.find("Device 0:  Recording device\n"), std::string::npos);
    // The size comes from the fixture's kW and kH, so this text must change with them.
    EXPECT_NE(log.find("CreateDevice:  device:0   64x48  Z  Windowed  "), std::string::npos);
    EXPECT_NE(log.find("Found valid display combination\n"), std::string::npos);
    EXPECT_NE(log.find("Supports: T&L:YES"), std::string::npos);
    EXPECT_NE(log.find("first line\n" + std::string(64, '-') + "\nsecond line\n"), std::string::npos);
}

TEST(GhwClock, the_clock_is_measured_once_and_kept)
{
    uint32_t a = ghw_MeasureCpuSpeed();
    // Time is taken around the second call only; a finish within 50 ms shows that it returns the
    // kept value and doesn't measure again.
    auto t0 = std::chrono::steady_clock::now();
    uint32_t b = ghw_MeasureCpuSpeed();
    auto spent = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(a, b);
    EXPECT_GT(a, 0u);
    // The result is a whole number of MHz, given in Hz.
    EXPECT_EQ(a % 1000000u, 0u);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count(), 50);
}

struct ClockCase {
    double mhz;
    uint32_t hz;
};
class GhwClockHz : public ::testing::TestWithParam<ClockCase> {};
TEST_P(GhwClockHz, whole_mhz_become_hz_without_wrapping_past_32_bits)
{
    EXPECT_EQ(ghw_CpuHzFromMhz(GetParam().mhz), GetParam().hz);
}
// 1051.9 loses its fraction and gives 1051000000. 32 bits hold at most 4294967295, so 4294 is the
// highest whole MHz, and 5200 is held there. 0.2 would become 0 and is raised to 1 MHz.
INSTANTIATE_TEST_SUITE_P(Speeds, GhwClockHz,
                         ::testing::Values(ClockCase{1051.9, 1051000000u}, ClockCase{680.0, 680000000u},
                                           ClockCase{4294.99, 4294000000u}, ClockCase{5200.0, 4294000000u},
                                           ClockCase{0.2, 1000000u}),
                         [](const ::testing::TestParamInfo<ClockCase>& i) {
                             return test_CaseText(i.index, "%.0f MHz", i.param.mhz);
                         });

// ---------------------------------------------------------------- state cache

TEST_F(GhwRecorded, selecting_the_same_material_twice_sends_no_state_the_second_time)
{
    GMaterial* m = Ghw.CreateMaterial(nullptr, 0x20600);
    // Opened before recording, because a new scene makes the cache send its states again.
    Ghw.BeginScene();
    device->StartRecording();
    Ghw.SelectMaterial(m, 0);
    // Checked to be above zero, so the zero of the second selection can't come from a material
    // that sends nothing at all.
    int first = device->CountRecorded("SetRenderState");
    device->record().clear();
    Ghw.SelectMaterial(m, 0);
    EXPECT_GT(first, 0);
    EXPECT_EQ(device->CountRecorded("SetRenderState"), 0);
    // A new frame sends everything again.
    Ghw.EndScene();
    Ghw.BeginScene();
    device->record().clear();
    Ghw.SelectMaterial(m, 0);
    // State 14, depth writes, is sent again although the material is the same: the cache trusts
    // nothing from the frame before.
    EXPECT_GE(device->CountRecorded("SetRenderState 14 "), 1);
    Ghw.EndScene();
}

TEST_F(GhwRecorded, a_forced_flush_sends_the_values_in_the_cache_order)
{
    // Marks the states as unsent, so the flush covers the full list and not just the differences
    // from the last one.
    ghw_ForceStates();
    device->StartRecording();
    ghw_ApplyRenderStates();
    std::vector<std::string> rs;
    // Cuts out the state number. "SetRenderState " is 15 characters long, so the number runs from
    // position 15 to the next space: "SetRenderState 14 1" gives "14".
    for (const std::string& s : device->record())
        if (s.rfind("SetRenderState", 0) == 0)
            rs.push_back(s.substr(15, s.find(' ', 15) - 15));
    // depth writes, depth test, fog, alpha test, specular, texture factor, cull, then stencil and fog colour
    std::vector<std::string> head(rs.begin(), rs.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"14", "23", "28", "15", "29", "60", "22"}));
    // Fog colour is the last render state sent. The check and the list above fix both ends of the
    // order, and a new state in the cache must keep them.
    EXPECT_EQ(rs.back(), "34");
    EXPECT_NE(std::find(rs.begin(), rs.end(), "56"), rs.end()); // stencil on a D24S8 device
}

TEST_F(GhwRecorded, stencil_presets_stay_off_a_device_without_stencil_bits)
{
    // Changes the library's own device record for this test, so the value is kept and put back
    // before teardown.
    int32_t bits = g_ghwDevice.stencilBits;
    g_ghwDevice.stencilBits = 0;
    // Without this, an unchanged state would be held back by the cache and the missing call would
    // prove nothing.
    ghw_ForceStates();
    ghw_SetWanted(GHW_RS_STENCIL, 2);
    device->StartRecording();
    ghw_ApplyRenderStates();
    EXPECT_EQ(device->CountRecorded("SetRenderState 56 "), 0);
    g_ghwDevice.stencilBits = bits;
    ghw_SetWanted(GHW_RS_STENCIL, 0);
}

TEST_F(GhwRecorded, a_colour_only_clear_also_clears_stencil_on_a_d24s8_device)
{
    Ghw.SetClearColor(0xFF112233);
    Ghw.SetClearDepth(0.5f);
    device->StartRecording();
    Ghw.Clear(nullptr, 1);
    ASSERT_EQ(device->CountRecorded("Clear "), 1);
    // The blank after the word keeps other calls that begin with "Clear" from matching.
    auto it = std::find_if(device->record().begin(), device->record().end(),
                           [](const std::string& s) { return s.rfind("Clear ", 0) == 0; });
    // Flag 1 went in and 5 comes out: the stencil bit 4 was added to the colour bit. Depth 0.5 is
    // passed along although it isn't cleared.
    EXPECT_EQ(*it, "Clear 0 5 FF112233 0.5 0");
    // The clear asks for stencil preset 1 (replace) and puts 0 back as the wish.
    EXPECT_GE(device->CountRecorded("SetRenderState 53 3"), 1);
    EXPECT_EQ(ghw_GetWanted(GHW_RS_STENCIL), 0u);
}

TEST_F(GhwRecorded, fog_mode_repeated_sends_nothing_and_equal_fog_bounds_switch_it_off)
{
    // Start equals end, which would make the fog formula divide by zero.
    Ghw.SetFog(100.0f, 100.0f, 1);
    device->StartRecording();
    Ghw.SetFogMode(1);
    Ghw.SetFogMode(1);
    // The second call finds the mode already set and sends nothing.
    EXPECT_EQ(device->CountRecorded("SetRenderState 35 "), 1);
    float f1000 = 1000.0f, f1001 = 1001.0f;
    uint32_t b1000, b1001;
    // Render states take 32-bit values, so a float is sent by its bit pattern; the copy gives the
    // integer that the record prints.
    std::memcpy(&b1000, &f1000, 4);
    std::memcpy(&b1001, &f1001, 4);
    // The equal bounds of 100 are replaced by 1000 and 1001, so fog starts that far out and the
    // two never coincide.
    EXPECT_EQ(device->CountRecorded(("SetRenderState 36 " + std::to_string(b1000)).c_str()), 1);
    EXPECT_EQ(device->CountRecorded(("SetRenderState 37 " + std::to_string(b1001)).c_str()), 1);
    EXPECT_EQ(device->CountRecorded("SetRenderState 140 3"), 1);
}

TEST_F(GhwRecorded, alpha_reference_sign_chooses_the_comparison)
{
    device->StartRecording();
    // The device gets the size of the reference, 128 both times, and the sign picks the
    // comparison: 4 for negative, 5 for positive. Comparing the whole record also fixes the order,
    // comparison first, and shows that an equal value is sent again.
    Ghw.SetAlphaRef(-128);
    Ghw.SetAlphaRef(128);
    std::vector<std::string> want = {"SetRenderState 25 4", "SetRenderState 24 128", "SetRenderState 25 5",
                                     "SetRenderState 24 128"};
    EXPECT_EQ(device->record(), want);
}

TEST_F(GhwRecorded, texture_coordinate_modes_set_index_and_transform_flags_once)
{
    device->StartRecording();
    Ghw.SetTexCoordGen(1, 14, nullptr);
    // The same mode for the same stage adds nothing to the record.
    Ghw.SetTexCoordGen(1, 14, nullptr);
    std::vector<std::string> want = {"SetTextureStageState 1 11 131072", "SetTextureStageState 1 24 259"};
    EXPECT_EQ(device->record(), want);
    device->record().clear();
    GpuMatrix m;
    gpu_MatrixIdentity(&m);
    // The mode is still cached, so the transform is the only call. A matrix can change behind the
    // same pointer, so sending it each time keeps it current.
    Ghw.SetTexCoordGen(1, 14, &m); // the matrix goes every time
    EXPECT_EQ(device->record(), (std::vector<std::string>{"SetTransform 17"}));
}

TEST_F(GhwRecorded, material_overrides_replace_stage_textures_and_stencil_until_switched_off)
{
    uint32_t px = 0xFFFFFFFF;
    GTexture* a = Ghw.CreateTextureFromPixels("a", &px, 1, 1, 0, 0);
    GMaterial* m = Ghw.CreateMaterial(a, 0x600);
    // Slot 4 is refused with -1, and the overrides in use stay as they are.
    EXPECT_EQ(ghw_SetMaterialOverride(4, 1), -1);
    // Zero is a real override, "no texture", and not the way to switch it off. That is why
    // 0xFFFFFFFF serves as the off value below.
    ASSERT_EQ(ghw_SetMaterialOverride(2, 0), 0);
    ASSERT_EQ(ghw_SetMaterialOverride(1, 2), 0);
    device->StartRecording();
    Ghw.SelectMaterial(m, 0);
    // The material has a texture of its own, so setting stage 0 to null can only come from the
    // override.
    EXPECT_EQ(device->CountRecorded("SetTexture 0 0"), 1);
    EXPECT_EQ(ghw_GetWanted(GHW_RS_STENCIL), 2u);
    ghw_SetMaterialOverride(2, 0xFFFFFFFFu);
    ghw_SetMaterialOverride(1, 0xFFFFFFFFu);
    // Emptied before the second selection, so the count of 0 doesn't include the override's call.
    device->record().clear();
    Ghw.SelectMaterial(m, 0);
    EXPECT_EQ(device->CountRecorded("SetTexture 0 0"), 0);
    // With the override gone the wish goes back to the material's own value.
    EXPECT_EQ(ghw_GetWanted(GHW_RS_STENCIL), 0u);
    Ghw.ReleaseMaterial(m);
    Ghw.ReleaseTexture(a);
}

TEST_F(GhwRecorded, gamma_entries_are_scaled_powers)
{
    ghw_SetGamma(2.0f);
    GpuGammaRamp r;
    device->GetGammaRamp(&r);
    EXPECT_EQ(r.red[0], 0);
    EXPECT_EQ(r.red[255], 65535);
    // Entry i is i to the power gamma, scaled so that 255 gives 65535. For i = 16 that is 256 x
    // 65535 / 65025 = 258.007, cut to 258 by the cast.
    EXPECT_EQ(r.green[16], uint16_t(65535.0 / (255.0 * 255.0) * 256.0));
}

// ---------------------------------------------------------------- frame and recovery

TEST_F(GhwRecorded, a_second_begin_scene_fails_and_end_scene_always_clears_the_flag)
{
    EXPECT_EQ(Ghw.BeginScene(), 0);
    // The refused call leaves the open scene alone, so the EndScene that follows still succeeds.
    EXPECT_EQ(Ghw.BeginScene(), GHW_ERR_INSCENE);
    EXPECT_EQ(Ghw.EndScene(), 0);
    // Ending a scene that isn't open reports an error, yet the flag is clear afterwards and the
    // next BeginScene works. One unmatched call thus can't block later frames.
    EXPECT_NE(Ghw.EndScene(), 0);
    EXPECT_EQ(Ghw.BeginScene(), 0);
    Ghw.EndScene();
}

TEST_F(GhwRecorded, default_materials_exist_for_kinds_1_to_6_only)
{
    // Listed from kind 1, so kind k is at index k - 1.
    const uint32_t flags[6] = {0x80200, 0x221, 0x226, 0x228, 0x200021, 0x222};
    for (int k = 1; k <= 6; k++) {
        GMaterial* m = Ghw.GetDefaultMaterial(k);
        ASSERT_NE(m, nullptr) << k;
        EXPECT_EQ(m->flags, flags[k - 1]) << k;
    }
    // Takes both sides of the range and some values further out; each gives null, so callers must
    // check kinds they don't know.
    for (int k : {0, 7, 8, 9, 10, 16})
        EXPECT_EQ(Ghw.GetDefaultMaterial(k), nullptr) << k;
}

int g_lost, g_restored;
// Points to a vector on the stack of the running test, so a test must set it before the callbacks
// can run: both write through it unchecked.
std::vector<int>* g_order;
void onLost()
{
    // Counts the calls as well as noting the order: 1 stands for lost and 2 for restored.
    g_lost++;
    g_order->push_back(1);
}
void onRestored()
{
    g_restored++;
    g_order->push_back(2);
}

TEST_F(GhwRecorded, a_loss_gives_lost_frames_then_one_reset_frame_with_each_callback_once)
{
    std::vector<int> order;
    g_order = &order;
    g_lost = g_restored = 0;
    // Given to the library before the loss, since the release step runs inside RecoverDevice.
    ghw_SetDeviceCallbacks(onLost, onRestored);
    device->SimulateLoss();
    EXPECT_EQ(Ghw.RecoverDevice(), GHW_ERR_LOST);
    EXPECT_EQ(Ghw.RecoverDevice(), GHW_ERR_LOST);
    device->SimulateRegain();
    // The device is back, so this call resets it and runs both callbacks. It still returns -1, and
    // the frame is skipped.
    EXPECT_EQ(Ghw.RecoverDevice(), -1);
    EXPECT_EQ(Ghw.RecoverDevice(), 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The shared vertex buffer has been made again, so drawing can go on at once.
    EXPECT_NE(ghw_GetSharedVB()->buffer(), nullptr);
    EXPECT_NE(readLog().find("Resetting device....\n"), std::string::npos);
}

TEST_F(GhwRecorded, a_failed_reset_keeps_the_buffers_released_and_skips_the_restore)
{
    g_lost = g_restored = 0;
    std::vector<int> order;
    g_order = &order;
    ghw_SetDeviceCallbacks(onLost, onRestored);
    device->SimulateLoss();
    device->SimulateRegain();
    // One failure is queued, so the first RecoverDevice below releases everything and then stops.
    device->SimulateResetFailures(1);
    EXPECT_EQ(Ghw.RecoverDevice(), -1);
    EXPECT_EQ(g_restored, 0);
    // The buffer stays null between the attempts; code that locks it has to wait for RecoverDevice
    // to return 0.
    EXPECT_EQ(ghw_GetSharedVB()->buffer(), nullptr);
    EXPECT_EQ(Ghw.RecoverDevice(), -1); // the next frame tries again and succeeds
    EXPECT_EQ(g_restored, 1);
    EXPECT_EQ(Ghw.RecoverDevice(), 0);
}

TEST_F(GhwRecorded, after_a_reset_the_cache_forgets_and_fog_and_coordinate_modes_reach_the_device_again)
{
    // These settings are made before the loss and not repeated by the test, so their calls after
    // the reset come from the library.
    Ghw.SetFog(10.0f, 50.0f, 1);
    Ghw.SetFogMode(2);
    Ghw.SetTexCoordGen(0, 12, nullptr);
    GMaterial* m = Ghw.CreateMaterial(nullptr, 0x20600);
    Ghw.SelectMaterial(m, 0);
    device->SimulateLoss();
    device->SimulateRegain();
    device->StartRecording();
    ASSERT_EQ(Ghw.RecoverDevice(), -1);
    // A reference to the device's own list: clearing it later empties the live record, which is
    // why the lines needed are copied to a separate vector first.
    auto& rec = device->record();
    // Only lines from the reset onwards count. The same states sent before it would be lost with
    // the device.
    auto reset = std::find_if(rec.begin(), rec.end(), [](const std::string& s) { return s.rfind("Reset", 0) == 0; });
    ASSERT_NE(reset, rec.end());
    std::vector<std::string> after(reset, rec.end());
    auto has = [&](const std::string& line) { return std::find(after.begin(), after.end(), line) != after.end(); };
    EXPECT_TRUE(has("SetRenderState 140 3")); // vertex fog linear of preset B
    EXPECT_TRUE(has("SetTextureStageState 0 11 131072"));
    EXPECT_TRUE(has("SetTextureStageState 0 24 2"));
    // Selecting the material again sends its states although the wanted values did not change.
    rec.clear();
    Ghw.SelectMaterial(m, 0);
    // The wanted fog state is still 1 as before the loss. If the cache kept its old idea of what
    // was sent, it would skip this call and the reset device would draw without fog.
    EXPECT_GE(device->CountRecorded("SetRenderState 28 1"), 1);
    Ghw.ReleaseMaterial(m);
}

// ---------------------------------------------------------------- dynamic buffers

TEST_F(GhwRecorded, shared_buffer_lock_of_capacity_restarts_with_discard_and_one_more_fails)
{
    GDynamicVB* vb = ghw_GetSharedVB();
    // A start value that no lock here returns, so the check for 0 below shows that it was written.
    uint32_t start = 99;
    void* p = nullptr;
    // One vertex more than the buffer holds can't be met even by a restart, so the lock fails and
    // the pointer stays null.
    EXPECT_EQ(vb->Lock(GHW_SHARED_VERTICES + 1, &start, &p), -1);
    EXPECT_EQ(p, nullptr);
    device->StartRecording();
    // Exactly the capacity still fits, from position 0.
    ASSERT_EQ(vb->Lock(GHW_SHARED_VERTICES, &start, &p), 0);
    EXPECT_EQ(start, 0u);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(device->CountRecorded("Lock vb"), 1);
    EXPECT_NE(device->record().back().find(" 2800"), std::string::npos); // discard | no-system-lock
    void* q = nullptr;
    // The buffer has one lock at a time. The refusal doesn't harm the open one, since the Unlock
    // after it succeeds.
    EXPECT_EQ(vb->Lock(1, &start, &q), -1); // a second lock while one is open
    EXPECT_EQ(vb->Unlock(), 0);
    // An unlock without an open lock is an error, not a silent success.
    EXPECT_EQ(vb->Unlock(), -1);
}

TEST_F(GhwRecorded, unlock_used_gives_back_the_rest_and_locks_append_without_overwrite)
{
    GDynamicVB* vb = ghw_GetSharedVB();
    uint32_t start = 0;
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(10, &start, &p), 0);
    // Ten were locked but three used, so the next lock starts at 3 and not at 10.
    EXPECT_EQ(vb->UnlockUsed(3), 0);
    device->StartRecording();
    ASSERT_EQ(vb->Lock(5, &start, &p), 0);
    EXPECT_EQ(start, 3u);
    EXPECT_NE(device->record().back().find(" 1800"), std::string::npos); // no-overwrite | no-system-lock
    vb->Unlock();
    // LockRemaining takes the rest, and restarts when fewer than 16 are left.
    uint32_t count = 0;
    ASSERT_EQ(vb->LockRemaining(&count, &start, &p), 0);
    // The five locked after the first three end at 8, and the rest of the buffer follows from
    // there.
    EXPECT_EQ(start, 8u);
    EXPECT_EQ(count, GHW_SHARED_VERTICES - 8);
    // Uses all but 10 vertices. That is fewer than 16, so the next LockRemaining starts again at 0
    // and offers the full capacity.
    vb->UnlockUsed(GHW_SHARED_VERTICES - 8 - 10);
    ASSERT_EQ(vb->LockRemaining(&count, &start, &p), 0);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(count, GHW_SHARED_VERTICES);
    vb->Unlock();
}

TEST_F(GhwRecorded, the_index_buffer_follows_the_same_rules)
{
    GDynamicIB* ib = ghw_GetSharedIB();
    uint32_t start = 0;
    void* p = nullptr;
    EXPECT_EQ(ib->Lock(GHW_SHARED_INDICES + 1, &start, &p), -1);
    ASSERT_EQ(ib->Lock(100, &start, &p), 0);
    EXPECT_EQ(ib->Lock(1, &start, &p), -1);
    // Gives back 60 of the 100 indices, so the next lock starts at 40.
    EXPECT_EQ(ib->UnlockUsed(40), 0);
    ASSERT_EQ(ib->Lock(8, &start, &p), 0);
    EXPECT_EQ(start, 40u);
    ib->Unlock();
}

TEST_F(GhwRecorded, begin_scene_makes_the_next_lock_discard)
{
    GDynamicVB* vb = ghw_GetSharedVB();
    uint32_t start = 0;
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(20, &start, &p), 0);
    vb->Unlock();
    // Without a new scene the second lock would follow the first. The restart at 0 shows that each
    // scene begins with a fresh buffer.
    Ghw.BeginScene();
    ASSERT_EQ(vb->Lock(20, &start, &p), 0);
    EXPECT_EQ(start, 0u);
    vb->Unlock();
    Ghw.EndScene();
}

TEST_F(GhwRecorded, draw_primitive_too_big_for_the_shared_buffer_draws_from_caller_memory)
{
    std::vector<GhwScreenVertex> v(2000, GhwScreenVertex{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0});
    device->StartRecording();
    // 1998 is divisible by 3 and gives 666 triangles. The recorded line ends with the stride, 40
    // bytes for the ten 4-byte fields of a vertex.
    EXPECT_EQ(Ghw.DrawPrimitive(GPU_PT_TRIANGLELIST, v.data(), 1998), 0);
    EXPECT_EQ(device->CountRecorded("DrawPrimitiveUP 4 666 40"), 1);
    device->record().clear();
    // Four vertices fit, so they are copied to the shared buffer and drawn from there.
    EXPECT_EQ(Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, v.data(), 4), 0);
    EXPECT_EQ(device->CountRecorded("DrawPrimitive 5 "), 1);
    // A primitive type that isn't known still returns 0, so the result alone doesn't tell a caller
    // that something was drawn.
    EXPECT_EQ(Ghw.DrawPrimitive(9, v.data(), 4), 0);
    device->record().clear();
    // Two triangles that share the edge from 1 to 2, so six indices need only four vertices.
    std::vector<uint16_t> idx = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(Ghw.DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, v.data(), 4, idx.data(), 6), 0);
    EXPECT_EQ(device->CountRecorded("DrawIndexedPrimitive 4 0 4 "), 1);
}

TEST_F(GhwRecorded, lines_use_default_material_1_without_depth_and_move_the_pen)
{
    // Sets the start before recording; the line itself is the only draw in the record.
    Ghw.MoveTo(10, 10);
    device->StartRecording();
    Ghw.LineTo(100, 50);
    EXPECT_EQ(ghw_GetPen().x, 100);
    EXPECT_EQ(ghw_GetPen().y, 50);
    EXPECT_EQ(device->CountRecorded("DrawPrimitive 2 "), 1);
    // The line leaves depth writes and depth test off in the wanted states, so whatever draws next
    // has to select its own material and not count on earlier ones.
    EXPECT_EQ(ghw_GetWanted(GHW_RS_DEPTHWRITE), 0u);
    EXPECT_EQ(ghw_GetWanted(GHW_RS_DEPTHTEST), 0u);
}

} // namespace
