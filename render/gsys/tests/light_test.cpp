// Dynamic lights: the table, properties, selection, Direct3D and shader
// values, terrain passes, glows, textures and the life cycle.
#include "render/gsys/light.h"

#include "foundation/math/fmath.h"
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "glib2/tests/ghw_fixture.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/models/model_channel.h"
#include "terrain_fx/effects/prim.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/water/wake.h"
#include "testsupport/case_name.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One world unit in 16.16 fixed point, the form of light positions, radii and boxes.
constexpr int32_t U = 65536;

// Runs each test against a recording GL device with an empty light table. The helpers create
// lights, copy selections, and pick the glow draws out of the device's record.
class Lights : public ghwtest::Library {
protected:
    void SetUp() override
    {
        start(GPU_BACKEND_GL);
        gsys_DisableCaps(0);
        gsys_Init(1000);
        light_Init();
        // Tint bytes count as 64ths, so 0x40 in each channel is a factor of 1 and the expected
        // colours need no scaling.
        light_SetTint(0x404040);
        // The glows are drawn from this shared vertex buffer, which primVertex also reads.
        wake_CreateBuffers();
        // Drops the calls made during set-up, so the record starts with the test's own.
        device->record().clear();
        device->StartRecording();
    }
    void TearDown() override
    {
        // Tear-down runs against the order of set-up: the buffers and lights go while the library
        // is still running. Suppression, the owner filter and the flicker table are reset so that
        // one test's settings do not reach the next.
        device->StopRecording();
        wake_ReleaseBuffers();
        light_Shutdown();
        light_SetSuppressed(0);
        light_SetOwnerFilter(nullptr, 0);
        std::memset(sky_FlickerTable, 0, sizeof sky_FlickerTable);
        Library::TearDown();
    }
    // The position is given in whole units, but the radius is already in fixed point, so callers
    // write 2 * U for two units.
    static LightHandle at(int32_t x, int32_t y, int32_t z, int32_t radius = 10 * U, uint32_t colour = 0x808080,
                          int32_t kind = 1, int32_t life = -1)
    {
        GameVector p{x * U, y * U, z * U};
        return light_Create(&p, radius, colour, kind, life);
    }
    // Copies the handles out of the array that the selection returns, so a later selection cannot
    // change a result a test still holds.
    static std::vector<LightHandle> selectFor(GameVector mn, GameVector mx)
    {
        int32_t n = 0;
        const LightHandle* h = light_SelectForObject(&mn, &mx, &n);
        return std::vector<LightHandle>(h, h + n);
    }
    // The draws made from the shared primitive buffer since the last clear.
    struct PrimDraw {
        // start counts vertices while count counts primitives: a run of 66 triangles moves the
        // next start on by 198.
        uint32_t type, start, count;
    };
    // Replays the recorded text in order. A draw belongs to the glows if the last stream set
    // before it has the stride of PrimVertex, so the result depends on the wording of the device's
    // record lines.
    std::vector<PrimDraw> primDraws() const
    {
        std::vector<PrimDraw> out;
        bool fromPrim = false;
        unsigned vb = 0, stride = 0;
        for (const std::string& line : device->record()) {
            if (std::sscanf(line.c_str(), "SetStreamSource 0 %u %u", &vb, &stride) == 2)
                fromPrim = stride == sizeof(PrimVertex);
            PrimDraw d{};
            if (fromPrim && std::sscanf(line.c_str(), "DrawPrimitive %u %u %u", &d.type, &d.start, &d.count) == 3)
                out.push_back(d);
        }
        return out;
    }
    // A vertex the buffer holds (read back through the device's copy of it).
    PrimVertex primVertex(uint32_t index) const
    {
        // If the lock fails, the caller gets a vertex of zeros.
        PrimVertex v{};
        uint8_t* p = nullptr;
        GpuVertexBuffer* b = wake_PrimVB()->buffer();
        // A no-overwrite lock keeps the contents of the buffer, which a discarding lock would not
        // promise. Nothing is written through the pointer.
        if (b->Lock(index * sizeof(PrimVertex), sizeof(PrimVertex), &p, GPU_LOCK_NOOVERWRITE) == GPU_OK) {
            std::memcpy(&v, p, sizeof v);
            b->Unlock();
        }
        return v;
    }
    // A camera at the origin looking along +x in game axes (+z in Direct3D).
    void lookAlongX()
    {
        // Game (x, y, z) is Direct3D (-y, z, x), so an identity view, which looks along Direct3D
        // +z, looks along game +x.
        gsys_SetViewport(0, 0, kW, kH);
        D3DMATRIX v;
        math_MatrixIdentityF(&v);
        gsys_SetViewMatrix(&v, 90.0f);
    }
};

TEST_F(Lights, a_freed_slot_is_taken_again_highest_first)
{
    // A handle is the slot number with bit 0x8000 set. That keeps slot 0 apart from the 0 returned
    // when no light can be made.
    LightHandle a = at(0, 0, 0);
    EXPECT_EQ(a, 0x8000u);
    light_Free(a);
    EXPECT_EQ(at(0, 0, 0), 0x8000u);
    for (int i = 1; i < 9; i++)
        EXPECT_EQ(at(0, 0, 0), 0x8000u | uint32_t(i));
    // Slots 3 and 7 come back as 7, then 3, and only then does the table grow to slot 9. Slots 0
    // to 9 give the count of 10.
    light_Free(0x8003);
    light_Free(0x8007);
    EXPECT_EQ(at(0, 0, 0), 0x8007u);
    EXPECT_EQ(at(0, 0, 0), 0x8003u);
    EXPECT_EQ(at(0, 0, 0), 0x8009u);
    EXPECT_EQ(light_Count(), 10);
}

TEST_F(Lights, creation_fills_the_record)
{
    LightHandle h = at(5, 6, 7, 2 * U, 0x00FF8040, 2, 31);
    // The low 12 bits of a handle are the slot, enough for 4096 slots.
    const LightRecord* r = light_Get(int32_t(h & 0xFFF));
    EXPECT_EQ(r->flags, uint32_t(LIGHT_IN_USE));
    // The box is the position less and plus the radius: 5 - 2 = 3 in x and 7 + 2 = 9 in z.
    EXPECT_EQ(r->boxMin.x, 3 * U);
    EXPECT_EQ(r->boxMax.z, 9 * U);
    // Colour bytes are divided by 256, not 255, so a full channel stays a little below 1.
    EXPECT_FLOAT_EQ(r->colour[0], 255.0f / 256.0f);
    EXPECT_FLOAT_EQ(r->colour[1], 128.0f / 256.0f);
    EXPECT_FLOAT_EQ(r->colour[2], 64.0f / 256.0f);
    EXPECT_FLOAT_EQ(r->intensity, 1.0f);
    EXPECT_EQ(r->kind, 2);
    EXPECT_EQ(r->lifeLeft, 31);
    EXPECT_EQ(r->life, 31);
    GameVector p{10 * U, 0, 0};
    // Moving a light must rebuild its box from the stored radius: 10 - 2 = 8. A stale box would
    // make the selection look in the old place.
    light_SetPosition(h, &p);
    EXPECT_EQ(r->boxMin.x, 8 * U);
    EXPECT_EQ(r->radius, 2 * U);
}

TEST_F(Lights, the_4097th_light_is_refused)
{
    // Fills the whole table first; the next creation must then report 0 and not reuse a live slot.
    for (uint32_t i = 0; i < LIGHT_SLOTS; i++)
        ASSERT_NE(at(0, 0, 0), 0u) << i;
    EXPECT_EQ(at(0, 0, 0), 0u);
}

TEST_F(Lights, setters_ignore_handles_without_the_bit_or_past_the_table)
{
    LightHandle h = at(1, 1, 1);
    LightRecord before = *light_Get(0);
    // Handle 0 names the live slot 0 in its low bits but lacks 0x8000, so a setter that just
    // masked the handle would change the record compared below. Slot 5000 has the bit but lies
    // past the table.
    for (LightHandle bad : {0u, 0x0000u | 0u, 0x8000u | 5000u, 0x7FFFu}) {
        light_SetIntensity(bad, 0.0f);
        light_SetFlags(bad, 0xFF, 0xFFFFFFFF);
        light_SetWaveform(bad, nullptr);
        light_SetOwner(bad, nullptr, 3);
        GameVector p{9, 9, 9};
        light_SetPosition(bad, &p);
        light_Free(bad);
        light_EnableD3DLight(bad);
    }
    EXPECT_EQ(std::memcmp(light_Get(0), &before, sizeof before), 0);
    EXPECT_EQ(h, 0x8000u);
}

TEST_F(Lights, a_light_below_a_thousandth_is_off)
{
    LightHandle h = at(0, 0, 0);
    // Half a thousandth sets LIGHT_OFF, which takes the light out of the selection and out of
    // Direct3D. The limit itself, 0.001, counts as on.
    light_SetIntensity(h, 0.0005f);
    EXPECT_TRUE(light_Get(0)->flags & LIGHT_OFF);
    EXPECT_TRUE(selectFor({-U, -U, -U}, {U, U, U}).empty());
    GpuLight l;
    EXPECT_EQ(light_GetD3DLight(h, &l), -1);
    light_SetIntensity(h, 0.001f);
    EXPECT_EQ(selectFor({-U, -U, -U}, {U, U, U}).size(), 1u);
    // The new bit joins the flags and LIGHT_IN_USE has to survive the call.
    light_SetFlags(h, 0x200, LIGHT_OFF);
    EXPECT_EQ(light_Get(0)->flags, LIGHT_IN_USE | 0x200u);
}

TEST_F(Lights, a_fading_light_runs_out_with_its_life)
{
    LightHandle h = at(0, 0, 0, 4 * U, 0xFFFFFF, 2, 31);
    // A light of kind 2 has intensity lifeLeft / life: 30/31 after the first tick and 1/31 after
    // the thirtieth. The loop stops there because the next tick frees the slot and clears its
    // flags.
    for (int t = 1; t <= 30; t++) {
        light_Tick();
        light_TerrainPassA(h, 1);
        EXPECT_FLOAT_EQ(light_Get(0)->intensity, float(31 - t) / 31.0f) << t;
    }
    light_Tick();
    EXPECT_EQ(light_Get(0)->flags, 0u);
}

TEST_F(Lights, a_fading_light_without_a_life_keeps_its_intensity)
{
    // With a life of 0 the fading ratio would be 0 / 0, so both terrain passes must leave the
    // intensity alone, and a tick must not free the light.
    LightHandle h = at(0, 0, 0, 4 * U, 0xFFFFFF, 2, 0);
    light_TerrainPassA(h, 0);
    light_TerrainPassB(h, 1, nullptr);
    EXPECT_FLOAT_EQ(light_Get(0)->intensity, 1.0f);
    light_Tick();
    EXPECT_EQ(light_Get(0)->flags, uint32_t(LIGHT_IN_USE));
}

TEST_F(Lights, the_six_nearest_of_eight_ties_in_slot_order)
{
    // Distances from the box centre (0, 0, 0): 8, 1, 5, 1, 7, 3, 6, 2 units.
    const int32_t d[8] = {8, 1, 5, 1, 7, 3, 6, 2};
    // A radius of 20 units makes all eight boxes meet the query, so distance alone decides. Slots
    // 0 and 4, at 8 and 7 units, drop out; slots 1 and 3 tie at 1 unit and keep their slot order.
    for (int32_t x : d)
        at(x, 0, 0, 20 * U);
    std::vector<LightHandle> s = selectFor({-U, -U, -U}, {U, U, U});
    std::vector<LightHandle> expected = {0x8001, 0x8003, 0x8007, 0x8005, 0x8002, 0x8006};
    EXPECT_EQ(s, expected);
    EXPECT_EQ(light_SelectedCount(), 6);
}

TEST_F(Lights, six_or_fewer_stay_in_slot_order_and_boxes_must_meet)
{
    at(3, 0, 0, 2 * U);  // reaches 1..5
    at(1, 0, 0, 2 * U);  // reaches -1..3
    at(50, 0, 0, 2 * U); // far away
    // The first light's box starts at x = 1, where the query ends, so boxes that just touch do
    // meet. The second light is nearer to the centre yet comes second: no sorting takes place for
    // six or fewer.
    std::vector<LightHandle> s = selectFor({0, 0, 0}, {U, U, U});
    EXPECT_EQ(s, (std::vector<LightHandle>{0x8000, 0x8001}));
    light_SetSuppressed(1);
    EXPECT_TRUE(selectFor({0, 0, 0}, {U, U, U}).empty());
}

// The selection reads the lights near its box; what it returns must be what a
// walk of the whole table gives: the first 64 that meet the box in slot order,
// the six nearest of them (ties in slot order). Lights of every size, some
// moved after they were made, some freed, some off; boxes small and large.
TEST_F(Lights, selection_near_a_box_is_the_whole_table_walk)
{
    // A fixed seed makes every run build the same scene. The low bits of such a generator repeat
    // after a short period, so they are shifted away before the remainder is taken.
    uint32_t seed = 12345;
    auto next = [&seed](int32_t range) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 8) % uint32_t(range));
    };
    std::vector<LightHandle> made;
    for (int i = 0; i < 3000; i++) {
        // Every 97th light reaches 300 units, so it must be found from boxes far away from its
        // position.
        const int32_t radius = i % 97 == 0 ? 300 * U : (1 + next(12)) * U;
        made.push_back(at(next(1200) - 100, next(1200) - 100, next(40), radius));
    }
    for (int i = 0; i < 70; i++)
        at(500, 500, 10, 3 * U);     // a crowd: more than 64 meet one box
    selectFor({0, 0, 0}, {U, U, U}); // the moves below come after a selection
    // The steps 7, 11 and 13 overlap, so some lights are moved, then freed, then given an
    // intensity through a handle whose slot is free. None of these may turn up in a selection.
    for (int i = 0; i < 3000; i += 7) {
        GameVector p{(next(1100) - 50) * U, (next(1100) - 50) * U, next(30) * U};
        light_SetPosition(made[size_t(i)], &p);
    }
    for (int i = 3; i < 3000; i += 11)
        light_Free(made[size_t(i)]);
    for (int i = 5; i < 3000; i += 13)
        light_SetIntensity(made[size_t(i)], 0.0f);
    // The plain reference: it tests every slot in order and shares nothing with the selection but
    // the light records.
    auto walk = [](const GameVector& mn, const GameVector& mx) {
        struct Hit {
            int32_t slot;
            int64_t dist;
        };
        std::vector<Hit> hits;
        // The walk stops at 64 hits before any sorting, so a nearer light in a later slot is left
        // out. The selection has to lose the same ones.
        for (int32_t s = 0; s < light_Count() && hits.size() < 64; s++) {
            const LightRecord* r = light_Get(s);
            if (!(r->flags & LIGHT_IN_USE) || (r->flags & LIGHT_OFF))
                continue;
            if (r->boxMin.x > mx.x || mn.x > r->boxMax.x || r->boxMin.y > mx.y || mn.y > r->boxMax.y ||
                r->boxMin.z > mx.z || mn.z > r->boxMax.z)
                continue;
            // 64 bits are needed: 300 units are 19,660,800 in fixed point, and the square of that
            // is far beyond 32 bits.
            const int64_t c[3] = {(int64_t(mn.x) + mx.x) >> 1, (int64_t(mn.y) + mx.y) >> 1,
                                  (int64_t(mn.z) + mx.z) >> 1};
            const int64_t d[3] = {r->pos.x - c[0], r->pos.y - c[1], r->pos.z - c[2]};
            // Each square is shifted down before the sum. Shifting the sum instead could give
            // another last bit and so break ties differently.
            hits.push_back({s, ((d[0] * d[0]) >> 16) + ((d[1] * d[1]) >> 16) + ((d[2] * d[2]) >> 16)});
        }
        if (hits.size() > 6) {
            // A stable sort leaves equal distances in slot order.
            std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.dist < b.dist; });
            hits.resize(6);
        }
        std::vector<LightHandle> out;
        for (const Hit& h : hits)
            out.push_back(LightHandle(h.slot) | 0x8000u);
        return out;
    };
    int32_t nonEmpty = 0;
    for (int i = 0; i < 400; i++) {
        // Every 50th box is 400 units across and meets many lights; the others are 2 to 12 units
        // across.
        const int32_t half = i % 50 == 0 ? 200 * U : (1 + next(6)) * U;
        const GameVector c{(next(1100) - 50) * U, (next(1100) - 50) * U, next(40) * U};
        GameVector mn{c.x - half, c.y - half, c.z - half}, mx{c.x + half, c.y + half, c.z + half};
        // This box is a single point in the middle of the crowd of 70, which brings the limit of
        // 64 into play.
        if (i == 1)
            mn = mx = GameVector{500 * U, 500 * U, 10 * U};
        const std::vector<LightHandle> want = walk(mn, mx);
        nonEmpty += !want.empty();
        ASSERT_EQ(selectFor(mn, mx), want) << "box " << i;
    }
    // Guards against a scene in which most boxes meet nothing and the comparison proves little.
    EXPECT_GT(nonEmpty, 100);
}

TEST_F(Lights, a_box_enables_the_four_nearest_direct3d_slots)
{
    // All six lights reach the box and lie 1 to 6 units from its centre, so slots 0 to 3 are the
    // nearest.
    for (int32_t x : {1, 2, 3, 4, 5, 6})
        at(x, 0, 0, 20 * U);
    light_SetD3DLights();
    // All six are switched on beforehand, so the box has to switch slots 4 and 5 off as well as
    // keep the nearest four on.
    for (int i = 0; i < 6; i++)
        light_EnableD3DLight(0x8000u | uint32_t(i));
    GameVector mn{-U, -U, -U}, mx{U, U, U};
    light_SelectForBox(&mn, &mx);
    EXPECT_EQ(light_SelectedCount(), 4);
    for (int i = 0; i < 6; i++) {
        // Starting from -1 keeps a query that writes nothing from passing as "off".
        int e = -1;
        device->GetLightEnable(LIGHT_FIRST_D3D + uint32_t(i), &e);
        EXPECT_EQ(e, i < 4 ? 1 : 0) << i;
    }
    light_DisableSelected();
    int e = -1;
    device->GetLightEnable(LIGHT_FIRST_D3D, &e);
    EXPECT_EQ(e, 0);
}

// factor is what the tint does to a colour: 0x80 / 64 = 2, which turns a channel of 0.5 into 1.0.
struct TintCase {
    uint32_t tint;
    float factor;
};
class LightTint : public Lights, public ::testing::WithParamInterface<TintCase> {};
TEST_P(LightTint, bytes_over_64)
{
    light_SetTint(GetParam().tint);
    LightHandle h = at(0, 0, 0, 4 * U, 0x808080);
    float p[4], c[4], a[4];
    ASSERT_EQ(light_GetShaderParams(h, p, c, a), 0);
    EXPECT_FLOAT_EQ(c[0], 0.5f * GetParam().factor);
}
INSTANTIATE_TEST_SUITE_P(Tints, LightTint, ::testing::Values(TintCase{0x404040, 1}, TintCase{0x808080, 2}));

TEST_F(Lights, direct3d_light_of_a_slot)
{
    LightHandle h = at(1, 2, 3, 8 * U, 0x808000);
    light_SetIntensity(h, 0.5f);
    GpuLight l{};
    // Takes a bare slot number, where light_GetShaderParams insists on the handle bit.
    ASSERT_EQ(light_GetD3DLight(h & 0xFFF, &l), 0);
    EXPECT_EQ(l.type, uint32_t(GPU_LIGHT_POINT));
    // Colour 0x80 / 256 = 0.5, times the intensity 0.5, times 1.5, gives 0.375.
    EXPECT_FLOAT_EQ(l.diffuse.r, 0.5f * 0.5f * 1.5f);
    EXPECT_FLOAT_EQ(l.diffuse.b, 0.0f);
    EXPECT_FLOAT_EQ(l.position.x, -2.0f); // game (1, 2, 3) is (-2, 3, 1)
    EXPECT_FLOAT_EQ(l.position.y, 3.0f);
    EXPECT_FLOAT_EQ(l.position.z, 1.0f);
    // A radius of 8 units gives a range of 10, and the 100 under the quadratic attenuation is that
    // range squared.
    EXPECT_FLOAT_EQ(l.range, 10.0f);
    EXPECT_FLOAT_EQ(l.attenuation0, 1.0f);
    EXPECT_FLOAT_EQ(l.attenuation2, 15.0f / 100.0f);
    light_SetD3DLights();
    GpuLight got{};
    // light_SetD3DLights has to put the same values on the device, at LIGHT_FIRST_D3D plus the
    // slot.
    ASSERT_EQ(device->GetLight(LIGHT_FIRST_D3D, &got), GPU_OK);
    EXPECT_FLOAT_EQ(got.range, 10.0f);
    // Slot 5 holds no light, so the answer is -1.
    EXPECT_EQ(light_GetD3DLight(5, &l), -1);
}

TEST_F(Lights, shader_values_of_a_light)
{
    LightHandle h = at(1, 2, 3, 8 * U, 0x008000);
    float p[4], c[4], a[4];
    EXPECT_EQ(light_GetShaderParams(h & 0xFFF, p, c, a), -1); // no handle bit
    ASSERT_EQ(light_GetShaderParams(h, p, c, a), 0);
    EXPECT_FLOAT_EQ(p[0], -2.0f);
    // The fourth position value is one over the radius itself, 1/8, and not one over the wider
    // Direct3D range.
    EXPECT_FLOAT_EQ(p[3], 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    EXPECT_FLOAT_EQ(a[2], 15.0f / 100.0f);
    EXPECT_FLOAT_EQ(a[3], 1.0f);
}

TEST_F(Lights, flicker_goes_through_the_colour_controller)
{
    LightHandle h = at(0, 0, 0, 4 * U, 0xFFFFFF);
    // The light at the origin reads entry (0 + phase) & 255.
    sky_FlickerPhase = 5;
    // 0x8000 is half of the 16-bit scale. The light passes it on through channel 9, named in the
    // waveform below.
    sky_FlickerTable[5] = 0x8000;
    AnimColour wave{0x71, 9, 0, 0x000000, 0xFFFFFF};
    light_SetWaveform(h, &wave);
    float p[4], c[4], a[4];
    ASSERT_EQ(light_GetShaderParams(h, p, c, a), 0);
    EXPECT_EQ(model_ChannelValues[9], 0x8000);
    // Half way from 0x00 to 0xFF is 127.5, cut to 127. The result scales the light's own colour of
    // 255/256.
    EXPECT_NEAR(c[0], (255.0f / 256.0f) * (127.0f / 255.0f), 1e-6);
    // Taking the waveform away restores the plain colour at once.
    light_SetWaveform(h, nullptr);
    ASSERT_EQ(light_GetShaderParams(h, p, c, a), 0);
    EXPECT_FLOAT_EQ(c[0], 255.0f / 256.0f);
    sky_FlickerPhase = 0;
    model_ChannelValues[9] = 0;
}

// The three switches choose which pointers are set: a filter owner, a light owner, and whether
// they are the same. expected is 1 for a match.
struct FilterCase {
    const char* what;
    bool filterOwner, lightOwner, sameOwner;
    uint32_t filterValue, node, lightValue;
    int32_t expected;
};
class OwnerFilter : public Lights, public ::testing::WithParamInterface<FilterCase> {};
TEST_P(OwnerFilter, matches)
{
    const FilterCase& c = GetParam();
    // Two distinct objects give two distinct addresses to act as owners. There is no dcb behind
    // them, so the filter may compare these pointers but must not read through them.
    static const int a = 0, b = 0;
    const dcb* A = reinterpret_cast<const dcb*>(&a);
    const dcb* B = reinterpret_cast<const dcb*>(&b);
    LightHandle h = at(0, 0, 0);
    if (c.lightOwner)
        light_SetOwner(h, A, c.lightValue);
    light_SetOwnerFilter(c.filterOwner ? (c.sameOwner ? A : B) : nullptr, c.filterValue);
    // The node is set for every case, which also replaces the one the case before it left behind.
    light_SetNodeFilter(c.node);
    EXPECT_EQ(light_MatchesOwnerFilter(h), c.expected);
}
// A filter without an owner and a light without an owner both match. Otherwise the owners must
// agree, and then the values; a filter value of 0 is replaced by the node, so node 3 matches light
// value 3 and node 1 does not.
const FilterCase kFilters[] = {
    {"no filter", false, true, true, 0, 0, 3, 1},
    {"light without owner", true, false, true, 0, 0, 0, 1},
    {"other owner", true, true, false, 3, 0, 3, 0},
    {"same owner and value", true, true, true, 3, 0, 3, 1},
    {"same owner other value", true, true, true, 2, 0, 3, 0},
    {"value 0 takes the node", true, true, true, 0, 3, 3, 1},
    {"value 0 other node", true, true, true, 0, 1, 3, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, OwnerFilter, ::testing::ValuesIn(kFilters),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

TEST_F(Lights, freeing_the_first_light_ends_its_chain)
{
    LightHandle a = at(0, 0, 0), b = at(1, 0, 0), c = at(2, 0, 0), d = at(3, 0, 0);
    // Both lights are added through the first handle, so the chain must grow to hold b and c
    // together. Freeing a has to reach both, while d, which was not chained, stays in use.
    light_Chain(a, b);
    light_Chain(a, c);
    light_Free(a);
    EXPECT_EQ(light_Get(0)->flags, 0u);
    EXPECT_EQ(light_Get(1)->flags, 0u);
    EXPECT_EQ(light_Get(2)->flags, 0u);
    EXPECT_EQ(light_Get(int32_t(d & 0xFFF))->flags, uint32_t(LIGHT_IN_USE));
}

TEST_F(Lights, glows_of_a_visible_light_in_one_batch)
{
    lookAlongX();
    at(20, 0, 0, 2 * U, 0xFFFFFF);
    light_DrawSprites();
    std::vector<PrimDraw> draws = primDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, uint32_t(GPU_PT_TRIANGLELIST));
    // Six triangles of three vertices make the 18 that one light adds.
    EXPECT_EQ(draws[0].count, 6u); // 18 vertices
    // colour x 0.0625, fully faded in well beyond half the glow's size.
    uint32_t expected =
        gsys_PackColour(255.0f / 256.0f * 0.0625f, 255.0f / 256.0f * 0.0625f, 255.0f / 256.0f * 0.0625f);
    PrimVertex first = primVertex(draws[0].start);
    EXPECT_EQ(first.diffuse, expected);
    EXPECT_FLOAT_EQ(first.u1, 0.5f);
    uint32_t lighting = 0;
    // Later drawing depends on this state, so lighting must be on once the sprites are done.
    device->GetRenderState(GPU_RS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, 1u);
}

TEST_F(Lights, no_glow_at_the_camera_behind_it_or_a_hundred_units_away)
{
    lookAlongX();
    at(0, 0, 0);
    at(-20, 0, 0);
    // 101 units is just past the limit, and the light at 99 below is just inside it.
    at(101, 0, 0);
    light_DrawSprites();
    EXPECT_EQ(primDraws().size(), 0u);
    at(99, 0, 0);
    light_SetSuppressed(1);
    light_DrawSprites();
    EXPECT_EQ(primDraws().size(), 0u);
    light_SetSuppressed(0);
    light_DrawSprites();
    // The record is not cleared between the calls, so this count covers all three. The single draw
    // comes from the light at 99 units.
    EXPECT_EQ(primDraws().size(), 1u);
}

TEST_F(Lights, glows_are_drawn_192_vertices_at_a_time)
{
    lookAlongX();
    for (int i = 0; i < 11; i++)
        at(20, i - 5, 0, 2 * U);
    light_DrawSprites();
    std::vector<PrimDraw> draws = primDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 66u); // 11 lights of 18 vertices, flushed once past 192
    // Starting the lights again empties the table; otherwise the first eleven would be drawn along
    // with the next twelve.
    light_Shutdown();
    light_Init();
    device->record().clear();
    for (int i = 0; i < 12; i++)
        at(20, i - 6, 0, 2 * U);
    light_DrawSprites();
    draws = primDraws();
    ASSERT_EQ(draws.size(), 2u);
    // The eleventh light brings the batch to 11 x 18 = 198 vertices, past 192, so it is flushed as
    // 66 triangles. The twelfth light starts a new batch of 6.
    EXPECT_EQ(draws[0].count, 66u);
    EXPECT_EQ(draws[1].count, 6u);
    EXPECT_EQ(draws[1].start, draws[0].start + 198u); // appended behind the first run
}

struct LightPixelCase {
    const char* what;
    uint32_t value, expected;
};
// Needs no library or device. The values are computed while the table is set up, so the pixel
// functions must not depend on anything that light_Init makes.
class LightPixels : public ::testing::TestWithParam<LightPixelCase> {};
TEST_P(LightPixels, follow_their_formulas) { EXPECT_EQ(GetParam().value, GetParam().expected); }
// Results are cut to whole bytes, so 191.25 gives 191. Border pixels are 0, alpha included, while
// pixels beyond the reach are black but opaque: at (2, 2) the squared distance is 2 x (30/32)^2 =
// 1.76, past 1.
const LightPixelCase kLightPixels[] = {
    {"2d border", light_Pixel2D(0, 30), 0},
    {"2d centre", light_Pixel2D(32, 32), 0xFFFFFFFFu},
    // dx = 16 / 32: 1 - 0.25 = 0.75 x 255 = 191.25.
    {"2d half way", light_Pixel2D(48, 32), 0xFF000000u | 191u * 0x010101u},
    {"2d corner out of reach", light_Pixel2D(2, 2), 0xFF000000u},
    {"1d edge columns are white", light_Pixel1D(63, 10), 0xFFFFFFFFu},
    // dx = 16 / 32 = 0.5: 0.25 x 32 x 255 / 64 = 31.875.
    {"1d at row 32", light_Pixel1D(16, 32), 0xFF000000u | 31u * 0x010101u},
    {"1d centre column", light_Pixel1D(32, 60), 0xFF000000u},
    // 0.4 x 255 = 102.
    {"corona centre", light_PixelCorona(64, 64), 0xFF000000u | 102u * 0x010101u},
    {"corona border", light_PixelCorona(127, 64), 0},
    {"volume centre", light_PixelVolume(16, 16, 16), 0xFFFFFFFFu},
    {"volume at the reach", light_PixelVolume(30, 16, 16), 0xFF000000u},
    {"volume border", light_PixelVolume(16, 31, 16), 0},
    // d = 7 / 14 on one axis: 0.5 x 255 = 127.5.
    {"volume half way", light_PixelVolume(16, 16, 23), 0xFF000000u | 127u * 0x010101u},
};
INSTANTIATE_TEST_SUITE_P(Textures, LightPixels, ::testing::ValuesIn(kLightPixels),
                         [](const auto& i) { return test_CaseName(i.index, i.param.what); });

TEST_F(Lights, textures_materials_and_the_light_shader_are_made)
{
    GTexture* t = ghw_FindTexture("texlight2d");
    ASSERT_NE(t, nullptr);
    std::vector<uint32_t> px(64 * 64);
    ASSERT_EQ(ghw_ReadTexturePixels(t, px.data(), 0), 0);
    // Rows are 64 pixels long, so this is column 48 of row 32. It must hold what the pixel
    // function gives for (48, 32), which ties the uploaded texture to the formula.
    EXPECT_EQ(px[32 * 64 + 48], light_Pixel2D(48, 32));
    EXPECT_NE(ghw_FindTexture("texlight1d"), nullptr);
    EXPECT_NE(ghw_FindTexture("texlightcrn"), nullptr);
    ASSERT_NE(light_GetAttenuationVolume(), nullptr);
    EXPECT_EQ(light_GetAttenuationVolume()->texture->kind(), 3u);
    EXPECT_NE(light_PixelShader(), 0u);
    EXPECT_NE(light_TerrainMaterial(1), nullptr);
    EXPECT_NE(light_TerrainMaterial(2), nullptr);
    EXPECT_NE(light_GlowMaterial(), nullptr);
    ASSERT_NE(light_ShaderMaterial(1), nullptr);
    // The material holds a pointer to the volume layer, not a texture of its own, so the layer
    // object has to outlive a device reset.
    EXPECT_EQ(light_ShaderMaterial(1)->layer[2], light_GetAttenuationVolume());
    EXPECT_EQ(light_ShaderMaterial(2)->pixelShader, light_PixelShader());
}

TEST_F(Lights, a_device_reset_keeps_the_volume_layer_and_the_table)
{
    at(1, 1, 1);
    // Keeps the pointer to show that release drops the device texture inside the layer and that
    // recreation fills the same object. A new layer would leave the materials pointing at the old
    // one.
    GTexture* layer = light_GetAttenuationVolume();
    light_Release();
    EXPECT_EQ(light_PixelShader(), 0u);
    EXPECT_EQ(layer->texture, nullptr);
    light_Recreate();
    EXPECT_EQ(light_GetAttenuationVolume(), layer);
    EXPECT_NE(layer->texture, nullptr);
    EXPECT_NE(light_PixelShader(), 0u);
    EXPECT_EQ(light_Count(), 1);
    // Release and recreation leave the lights alone; light_Reset is what empties the table.
    light_Reset();
    EXPECT_EQ(light_Count(), 0);
}

TEST_F(Lights, terrain_pass_b_maps_the_light_onto_the_cube_and_volume)
{
    // The pass needs the environment maps, which the fixture does not make, so the test creates
    // them and frees them at its end.
    gsys_CreateEnvMaps();
    lookAlongX();
    LightHandle h = at(10, 0, 0, 4 * U, 0xFFFFFF);
    GTexture* normal = ghw_FindTexture("texlight2d");
    light_TerrainPassB(h, 1, normal);
    uint32_t index = 0;
    // Stage 2 takes its coordinates from the camera-space position, so the stage's matrix alone
    // decides where a point falls in the volume.
    device->GetTextureStageState(2, GPU_TSS_TEXCOORDINDEX, &index);
    EXPECT_EQ(index, uint32_t(GPU_TCI_CAMERASPACEPOSITION));
    // The light's own position maps to the volume's centre.
    GpuMatrix t;
    // Points are row vectors, so the translation is in row 3 of the matrix, as the sums below use
    // it.
    device->GetTransform(GPU_TS_TEXTURE0 + 2, &t);
    float c[3] = {0, 0, 10}; // game (10, 0, 0) in camera space
    for (int j = 0; j < 3; j++)
        EXPECT_NEAR(c[0] * t.m[0][j] + c[1] * t.m[1][j] + c[2] * t.m[2][j] + t.m[3][j], 0.5f, 1e-5) << j;
    // Half the radius on in game x (Direct3D z) is a quarter of the volume on its second coordinate.
    float d[3] = {0, 0, 12};
    // The point is 2 units past the centre and the volume spans 2 x 4 = 8 units, so the coordinate
    // is 0.5 + 2/8 = 0.75. The first coordinate stays at 0.5.
    EXPECT_NEAR(d[2] * t.m[2][1] + t.m[3][1], 0.75f, 1e-5);
    EXPECT_NEAR(d[2] * t.m[2][0] + t.m[3][0], 0.5f, 1e-5);
    int32_t active = 0;
    // The pass must not leave a texture override active on layer 3, where it would carry over into
    // whatever is drawn next.
    ghw_GetMaterialOverrideTexture(3, &active);
    EXPECT_EQ(active, 0);
    gsys_FreeEnvMaps();
}

} // namespace
