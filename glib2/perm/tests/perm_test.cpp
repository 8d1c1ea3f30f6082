// The permutation builder over a fake device whose ValidateDevice answers are
// chosen by each test.
#include "glib2/perm/perm.h"
#include "testsupport/case_name.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the variant writers and both builds against a scripted device, so each test decides which
// candidates are accepted. The fake stores a copy of every applied description in order and counts
// validations and resends, which lets a test check the search order as well as the result.
// Validation judges the description applied last, so a build that validates has to apply first.
// The fixture makes a new fake and builder for each test, and reset does the same in the middle of
// one when the device flags must differ.
struct FakeDevice {
    std::vector<GStageDesc> applied;
    int validates = 0, resends = 0;
    std::vector<std::string> log;
    // true refuses the description last applied
    std::function<bool(const GStageDesc&)> refuse = [](const GStageDesc&) { return false; };
    uint32_t passes = 1;
};

GPermDevice makeDevice(FakeDevice* f)
{
    // Value initialisation zeroes the quirk flags and the forced list, so a test sees the plain
    // search unless it sets them. The lambdas capture nothing, which is what lets them convert to
    // plain function pointers; their state travels through ctx.
    GPermDevice d{};
    d.ctx = f;
    d.apply = [](void* c, const GStageDesc* s) { static_cast<FakeDevice*>(c)->applied.push_back(*s); };
    d.validate = [](void* c, uint32_t* passes) -> int32_t {
        FakeDevice* f = static_cast<FakeDevice*>(c);
        f->validates++;
        *passes = f->passes;
        // Reads the newest recorded description, so calling this before any apply would read from
        // an empty vector.
        return f->refuse(f->applied.back()) ? GPU_ERR_UNSUPPORTEDCOLOROPERATION : 0;
    };
    d.resendStates = [](void* c) { static_cast<FakeDevice*>(c)->resends++; };
    d.log = [](void* c, const char* s) { static_cast<FakeDevice*>(c)->log.push_back(s); };
    return d;
}

// Turns a stage and field into a word index: stage 1 with GPERM_S_COLOROP is 4 + 9 * 1 + 4 = word
// 17.
uint32_t W(const GStageDesc* d, int stage, int field) { return d->w[gperm_Word(stage, field)]; }

struct Op {
    uint32_t op, a1, a2;
};
Op alphaOf(const GStageDesc* d, int s)
{
    return {W(d, s, GPERM_S_ALPHAOP), W(d, s, GPERM_S_ALPHAARG1), W(d, s, GPERM_S_ALPHAARG2)};
}
Op colourOf(const GStageDesc* d, int s)
{
    return {W(d, s, GPERM_S_COLOROP), W(d, s, GPERM_S_COLORARG1), W(d, s, GPERM_S_COLORARG2)};
}
void expectOp(Op got, uint32_t op, uint32_t a1, uint32_t a2)
{
    EXPECT_EQ(got.op, op);
    EXPECT_EQ(got.a1, a1);
    EXPECT_EQ(got.a2, a2);
}

class PermBuild : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void reset(int32_t forced = 0, int32_t mod2x = 0, int32_t noTwo = 0, int32_t noCur = 0)
    {
        // Assigning in place clears the records, the counters and the refusal rule but keeps the
        // address, which the device record carries as ctx. Flags of an earlier reset do not carry
        // over, as they come from the arguments each time.
        fake = FakeDevice();
        GPermDevice d = makeDevice(&fake);
        d.forcedList = forced;
        d.modulate2x = mod2x;
        d.noTwoStageSetups = noTwo;
        d.noStage1CurrentArg = noCur;
        ghw_PermInitBuilder(&b, &d);
    }
    FakeDevice fake;
    GPermBuilder b;
};

} // namespace

// ---- the variant tables ----

struct VariantCase {
    const char* what;
    int kind; // 0 alpha, 1 colour
    // May be a whole key: 0x631 also carries blend 1 and alpha 0x30, which the colour writer has
    // to ignore.
    uint32_t mode;
    int stage;
    uint32_t variant;
    int mod2x;
    uint32_t op, a1, a2;
    // The return value expected from the writer, which is how a build loop learns where a mode's
    // variant list ends.
    bool last;
};

class PermVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(PermVariant, writes_the_tables_operation_and_arguments)
{
    const VariantCase& c = GetParam();
    // Starting from zeroes means that the expected operation and arguments can't be left over from
    // another write.
    GStageDesc d{};
    GPermDevice dev{};
    dev.modulate2x = c.mod2x;
    bool last = c.kind == 0 ? ghw_PermAlphaVariant(c.mode, &d, c.stage, c.variant)
                            : ghw_PermColourVariant(&dev, c.mode, &d, c.stage, c.variant);
    Op got = c.kind == 0 ? alphaOf(&d, c.stage) : colourOf(&d, c.stage);
    expectOp(got, c.op, c.a1, c.a2);
    EXPECT_EQ(last, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PermVariant,
    ::testing::Values(
        VariantCase{"alpha 0x00 last", 0, 0x00, 0, 3, 0, GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_DIFFUSE, true},
        VariantCase{"alpha 0x30 on stage 1 uses CURRENT", 0, 0x30, 1, 0, 0, GPU_TOP_SELECTARG1, GPU_TA_CURRENT,
                    GPU_TA_CURRENT, false},
        VariantCase{"alpha bit 31 keeps TEXTURE", 0, 0x80000030u, 1, 0, 0, GPU_TOP_SELECTARG1, GPU_TA_TEXTURE,
                    GPU_TA_CURRENT, false},
        VariantCase{"alpha 0x60 always TEXTURE", 0, 0x60, 2, 1, 0, GPU_TOP_SELECTARG2, GPU_TA_CURRENT, GPU_TA_TEXTURE,
                    false},
        VariantCase{"alpha 0xE0 has one", 0, 0xE0, 1, 0, 0, GPU_TOP_SUBTRACT, GPU_TA_CURRENT, GPU_TA_TEXTURE, true},
        VariantCase{"alpha pass-through", 0, GPERM_PASSTHROUGH, 1, 1, 0, GPU_TOP_SELECTARG2, GPU_TA_DIFFUSE,
                    GPU_TA_CURRENT, true},
        VariantCase{"colour 0x200 has nine", 1, 0x200, 0, 8, 0, GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_DIFFUSE, true},
        VariantCase{"colour 0x600 with 2x", 1, 0x600, 0, 0, 1, GPU_TOP_MODULATE2X, GPU_TA_TEXTURE, GPU_TA_DIFFUSE,
                    false},
        VariantCase{"colour 0x600 without 2x", 1, 0x631, 0, 1, 0, GPU_TOP_MODULATE, GPU_TA_DIFFUSE, GPU_TA_TEXTURE,
                    true},
        VariantCase{"colour 0x700 replicates alpha", 1, 0x700, 1, 0, 0, GPU_TOP_MODULATE,
                    GPU_TA_CURRENT | GPU_TA_ALPHAREPLICATE, GPU_TA_DIFFUSE, false},
        VariantCase{"colour 0x2000", 1, 0x2000, 0, 0, 1, GPU_TOP_MODULATE2X, GPU_TA_TEXTURE,
                    GPU_TA_TEXTURE | GPU_TA_ALPHAREPLICATE, true},
        VariantCase{"colour texture by its alpha", 1, GPERM_TEXTURE_ALPHA, 0, 0, 0, GPU_TOP_MODULATE, GPU_TA_TEXTURE,
                    GPU_TA_TEXTURE | GPU_TA_ALPHAREPLICATE, true},
        VariantCase{"colour 0x800 dot product", 1, 0x800, 0, 1, 0, GPU_TOP_DOTPRODUCT3, GPU_TA_TFACTOR, GPU_TA_TEXTURE,
                    true},
        VariantCase{"a variant past the last writes the last", 1, 0x100, 0, 7, 0, GPU_TOP_SELECTARG2, GPU_TA_DIFFUSE,
                    GPU_TA_TFACTOR, true}),
    [](const ::testing::TestParamInfo<VariantCase>& i) { return test_CaseName(i.index, i.param.what); });

TEST(PermVariantEmpty, unlisted_modes_set_nothing_and_have_one_variant)
{
    const uint32_t colours[] = {0x000, 0xA00, 0xB00, 0xC00, 0x1600};
    for (uint32_t m : colours) {
        GStageDesc d{};
        // A marker value: if the word still holds 77 afterwards, the writer left it alone rather
        // than storing a zero.
        d.w[gperm_Word(0, GPERM_S_COLOROP)] = 77;
        // The device may be null here because these modes write no operation, so modulate2x has no
        // bearing on them.
        EXPECT_TRUE(ghw_PermColourVariant(nullptr, m, &d, 0, 0)) << m;
        EXPECT_EQ(d.w[gperm_Word(0, GPERM_S_COLOROP)], 77u) << m;
    }
    // Walks the six alpha modes from 0x70 to 0xC0 in steps of one alpha digit.
    for (uint32_t m = 0x70; m <= 0xC0; m += 0x10) {
        GStageDesc d{};
        EXPECT_TRUE(ghw_PermAlphaVariant(m, &d, 0, 0)) << m;
        EXPECT_EQ(d.w[gperm_Word(0, GPERM_S_ALPHAOP)], 0u) << m;
    }
}

TEST(PermBlendVariant, mode_2_has_three_variants_and_14_sets_nothing)
{
    GStageDesc d{};
    // The writer looks at the low four bits, so 0x632 selects the same mode 2 as the bare 2 used
    // below.
    EXPECT_FALSE(ghw_PermBlendVariant(0x632, &d, 0));
    EXPECT_EQ(d.w[GPERM_W_SRC], GPU_BLEND_ONE);
    EXPECT_EQ(d.w[GPERM_W_DST], GPU_BLEND_ONE);
    EXPECT_FALSE(ghw_PermBlendVariant(2, &d, 1));
    EXPECT_EQ(d.w[GPERM_W_SRC], GPU_BLEND_SRCALPHA);
    EXPECT_TRUE(ghw_PermBlendVariant(2, &d, 2));
    EXPECT_EQ(d.w[GPERM_W_DST], GPU_BLEND_INVSRCALPHA);
    // The description is reused on purpose and still holds the factors of mode 2, so the blend
    // word must be brought to 0 by mode 0 itself.
    EXPECT_TRUE(ghw_PermBlendVariant(0, &d, 0));
    EXPECT_EQ(d.w[GPERM_W_BLEND], 0u);
    // A fresh description is needed now: in the old one a source factor left by mode 2 would hide
    // whether mode 14 writes anything.
    GStageDesc e{};
    EXPECT_TRUE(ghw_PermBlendVariant(14, &e, 0));
    EXPECT_EQ(e.w[GPERM_W_SRC], 0u);
    EXPECT_TRUE(ghw_PermBlendVariant(13, &e, 0));
    EXPECT_EQ(e.w[GPERM_W_SRC], GPU_BLEND_SRCALPHA);
    EXPECT_EQ(e.w[GPERM_W_DST], GPU_BLEND_SRCCOLOR);
}

// ---- one-texture builds ----

TEST_F(PermBuild, blend_mode_2_falls_back_to_srcalpha_one_when_one_one_is_refused)
{
    // Refuses the first blend variant of mode 2 whatever the alpha and colour variants are, which
    // forces the outermost loop to move on.
    fake.refuse = [](const GStageDesc& d) {
        return d.w[GPERM_W_SRC] == GPU_BLEND_ONE && d.w[GPERM_W_DST] == GPU_BLEND_ONE;
    };
    const GStageDesc* d = ghw_BuildPermutationS(&b, 0x632);
    EXPECT_EQ(d->w[GPERM_W_COUNT], 1u);
    EXPECT_EQ(d->w[GPERM_W_SRC], GPU_BLEND_SRCALPHA);
    EXPECT_EQ(d->w[GPERM_W_DST], GPU_BLEND_ONE);
    // every alpha (4) x colour (2) variant of ONE/ONE was tried first
    EXPECT_EQ(fake.validates, 4 * 2 + 1);
}

TEST_F(PermBuild, forced_row_is_used_without_validation_and_logged)
{
    reset(1);
    const GStageDesc* d = ghw_BuildPermutationS(&b, 0x631);
    // The fake would accept anything, so a count of zero shows that the row skipped validation
    // altogether.
    EXPECT_EQ(fake.validates, 0);
    ASSERT_EQ(fake.log.size(), 1u);
    EXPECT_EQ(fake.log[0], "Forced Permutation Match S\n");
    EXPECT_EQ(d->w[GPERM_W_SRC], GPU_BLEND_SRCALPHA);
    // Variant 0 of alpha mode 0x30 has CURRENT as its second argument on stage 0, so DIFFUSE shows
    // that the row chose a different variant.
    expectOp(alphaOf(d, 0), GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_DIFFUSE);
    expectOp(colourOf(d, 0), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_DIFFUSE);
    ASSERT_EQ(fake.applied.size(), 1u);
}

TEST_F(PermBuild, first_candidate_of_0x600_modulates_2x_with_the_flag)
{
    reset(0, 1);
    ghw_BuildPermutationS(&b, 0x600);
    ASSERT_FALSE(fake.applied.empty());
    // Looks at the first applied description rather than the returned one, so the test is about
    // the order of candidates.
    expectOp(colourOf(&fake.applied[0], 0), GPU_TOP_MODULATE2X, GPU_TA_TEXTURE, GPU_TA_DIFFUSE);
}

TEST_F(PermBuild, loops_run_colour_innermost_and_fall_back_to_variant_0)
{
    // Refusing everything makes the build walk its whole search space, which leaves the complete
    // order in the applied list.
    fake.refuse = [](const GStageDesc&) { return true; };
    const GStageDesc* d = ghw_BuildPermutationS(&b, 0x231);
    EXPECT_EQ(fake.validates, 4 * 9); // alpha 0x30 has 4, colour 0x200 has 9
    // the second candidate changed only the colour
    expectOp(alphaOf(&fake.applied[1], 0), GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_CURRENT);
    // Index 1 is alpha variant 0 with colour variant 1; with nine colours per alpha, index = 9 *
    // alpha + colour.
    expectOp(colourOf(&fake.applied[1], 0), GPU_TOP_SELECTARG1, GPU_TA_DIFFUSE, GPU_TA_TFACTOR);
    // the tenth moved on to alpha variant 1
    expectOp(alphaOf(&fake.applied[9], 0), GPU_TOP_SELECTARG2, GPU_TA_CURRENT, GPU_TA_TEXTURE);
    // Index 9 = 9 * 1 + 0, so the colour is back at its variant 0 while the alpha has advanced.
    expectOp(colourOf(&fake.applied[9], 0), GPU_TOP_SELECTARG2, GPU_TA_TFACTOR, GPU_TA_DIFFUSE);
    expectOp(alphaOf(d, 0), GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_CURRENT);
    expectOp(colourOf(d, 0), GPU_TOP_SELECTARG2, GPU_TA_TFACTOR, GPU_TA_DIFFUSE);
    // The 36 candidates are followed by one more apply, which leaves the device holding the
    // variant 0 fallback that is returned, not the last refused candidate.
    EXPECT_EQ(fake.applied.size(), size_t(4 * 9 + 1));
}

// ---- two-texture builds ----

TEST_F(PermBuild, key_with_0x1000_returns_the_first_two_stage_combination_unvalidated)
{
    const GStageDesc* d = ghw_BuildPermutationD(&b, 0x1631, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(fake.validates, 0);
    EXPECT_EQ(d->w[GPERM_W_COUNT], 2u);
    // Stage 1 multiplies the result of stage 0 by itself, so this form reads no second texture
    // there.
    expectOp(colourOf(d, 1), GPU_TOP_MODULATE, GPU_TA_CURRENT, GPU_TA_CURRENT);
}

TEST_F(PermBuild, no_two_stage_quirk_builds_three_stages)
{
    reset(0, 0, 1);
    const GStageDesc* d = ghw_BuildPermutationD(&b, 0x651, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->w[GPERM_W_COUNT], 3u);
    // With three stages the work is split up: stage 0 passes the first texture on, stage 1
    // multiplies in the second one and stage 2 the diffuse colour. The two-stage form does the
    // first and last of these in stage 0.
    expectOp(alphaOf(d, 0), GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_CURRENT);
    expectOp(colourOf(d, 0), GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_CURRENT);
    expectOp(colourOf(d, 1), GPU_TOP_MODULATE, GPU_TA_CURRENT, GPU_TA_TEXTURE);
    expectOp(colourOf(d, 2), GPU_TOP_MODULATE, GPU_TA_CURRENT, GPU_TA_DIFFUSE);
    // The first candidate is accepted, so one resend belongs to one candidate.
    EXPECT_EQ(fake.resends, 1);
}

TEST_F(PermBuild, two_stage_key_modulates_the_second_texture)
{
    const GStageDesc* d = ghw_BuildPermutationD(&b, 0x651, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->w[GPERM_W_COUNT], 2u);
    // The first combination is accepted, so a single validation proves that the expectations below
    // describe variant 0 throughout.
    EXPECT_EQ(fake.validates, 1);
    expectOp(colourOf(d, 0), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_DIFFUSE);
    expectOp(alphaOf(d, 1), GPU_TOP_MODULATE, GPU_TA_CURRENT, GPU_TA_TEXTURE);
    expectOp(colourOf(d, 1), GPU_TOP_MODULATE, GPU_TA_CURRENT, GPU_TA_TEXTURE);
}

TEST_F(PermBuild, stage_1_current_quirk_refuses_current_as_argument_1)
{
    // The fake accepts every candidate, so it is the builder's own check of the flag that has to
    // pass over the forms with CURRENT first.
    reset(0, 0, 0, 1);
    const GStageDesc* d = ghw_BuildPermutationD(&b, 0x650, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->w[GPERM_W_COUNT], 2u);
    // The product is the same with its arguments swapped; what changes is that TEXTURE now stands
    // in argument 1.
    expectOp(alphaOf(d, 1), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_CURRENT);
    expectOp(colourOf(d, 1), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_CURRENT);
}

TEST_F(PermBuild, alpha_mode_0x20_passes_stage_1_alpha_through_and_flags2_7_uses_texture)
{
    // Each result is checked before the next build, because the builds work in the same builder
    // and may overwrite the description the pointer refers to.
    const GStageDesc* d = ghw_BuildPermutationD(&b, 0x621, 0);
    expectOp(alphaOf(d, 1), GPU_TOP_SELECTARG1, GPU_TA_CURRENT, GPU_TA_DIFFUSE);
    // Alpha mode 0x50 with flags2 0 multiplies CURRENT by TEXTURE; with 7 the stage 1 alpha takes
    // TEXTURE and DIFFUSE instead and drops what stage 0 produced.
    d = ghw_BuildPermutationD(&b, 0x651, 7);
    expectOp(alphaOf(d, 1), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_DIFFUSE);
    // With 8 the same key hands the alpha of stage 0 through unchanged, as alpha mode 0x20 does
    // without any flags2.
    d = ghw_BuildPermutationD(&b, 0x651, 8);
    expectOp(alphaOf(d, 1), GPU_TOP_SELECTARG1, GPU_TA_CURRENT, GPU_TA_DIFFUSE);
}

TEST_F(PermBuild, three_stage_candidates_need_exactly_one_pass_and_nothing_gives_none)
{
    reset(0, 0, 1);
    // Validation still returns 0, so the pass count alone is what rejects the candidates here.
    fake.passes = 2;
    EXPECT_EQ(ghw_BuildPermutationD(&b, 0x600, 0), nullptr);
    // blend 1, s0 alpha 0x30 4, s0 colour 0x400 8, s1 alpha 0xF0 2, s1 colour 0xF00 2, s2 alpha 0x00 4, s2 colour 0x600
    // 2
    EXPECT_EQ(fake.validates, 4 * 8 * 2 * 2 * 4 * 2);
    // The product above is 1024, and the cached states are sent again for each of those
    // candidates, refused ones included.
    EXPECT_EQ(fake.resends, fake.validates);
}

TEST_F(PermBuild, key_with_0x2000_adds_a_third_stage_of_its_own_alpha)
{
    const GStageDesc* d = ghw_BuildPermutationD(&b, 0x2031, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->w[GPERM_W_COUNT], 3u);
    // Key 0x2031 has colour mode 0x2000: stage 0 multiplies the texture's colour by the texture's
    // own alpha, and stage 2 does the same with the running result.
    expectOp(colourOf(d, 0), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_TEXTURE | GPU_TA_ALPHAREPLICATE);
    expectOp(colourOf(d, 2), GPU_TOP_MODULATE, GPU_TA_CURRENT, GPU_TA_CURRENT | GPU_TA_ALPHAREPLICATE);
    // The alpha itself goes through the third stage unchanged; it is used there as a factor for
    // the colour only.
    expectOp(alphaOf(d, 2), GPU_TOP_SELECTARG1, GPU_TA_CURRENT, GPU_TA_DIFFUSE);
}

TEST_F(PermBuild, forced_two_texture_rows_give_their_forms_and_log_lines)
{
    // List 3 answers key 0x600 with a two-stage row, logged as DS; list 2 below answers 0x650 with
    // a three-stage row, logged as DC.
    reset(3);
    const GStageDesc* d = ghw_BuildPermutationD(&b, 0x600, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(fake.validates, 0);
    EXPECT_EQ(fake.log.back(), "Forced Permutation Match DS\n");
    EXPECT_EQ(d->w[GPERM_W_COUNT], 2u);
    expectOp(alphaOf(d, 0), GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_DIFFUSE); // 0x00 variant 3
    expectOp(alphaOf(d, 1), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_CURRENT);   // 0xF0 variant 1
    expectOp(colourOf(d, 1), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_CURRENT);  // 0xF00 variant 1

    // A new fake and builder, so the zero validation count and the last log line below belong to
    // the second build alone.
    reset(2);
    d = ghw_BuildPermutationD(&b, 0x650, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(fake.validates, 0);
    EXPECT_EQ(fake.log.back(), "Forced Permutation Match DC\n");
    EXPECT_EQ(d->w[GPERM_W_COUNT], 3u);
    expectOp(alphaOf(d, 0), GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_DIFFUSE);  // 0x30 variant 3
    expectOp(colourOf(d, 0), GPU_TOP_SELECTARG1, GPU_TA_TEXTURE, GPU_TA_DIFFUSE); // 0x400 variant 2
    expectOp(alphaOf(d, 1), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_CURRENT);    // 0xF0 variant 1
    expectOp(colourOf(d, 2), GPU_TOP_MODULATE, GPU_TA_CURRENT, GPU_TA_DIFFUSE);   // 0x600 variant 0
}

TEST_F(PermBuild, flags2_6_tries_two_stages_then_three_then_gives_one)
{
    // Refusing everything sends the build through both forms: 4 two-stage candidates, then 256
    // three-stage ones, 260 in total.
    fake.refuse = [](const GStageDesc&) { return true; };
    const GStageDesc* d = ghw_BuildPermutationD(&b, 0x651, 6);
    ASSERT_NE(d, nullptr);
    // Unlike other two-texture keys, flags2 6 ends in a one-stage description instead of null when
    // nothing validates.
    EXPECT_EQ(d->w[GPERM_W_COUNT], 1u);
    // two stages: alpha 0xD0 2 x colour 0x600 2 (key has 0x400) x 0xE0 1 x 0xE00 1
    // three: 0x30 4 x 0x400 8 x 0xE0 1 x 0xE00 1 x 0x50 4 x 0x600 2
    EXPECT_EQ(fake.validates, 2 * 2 + 4 * 8 * 4 * 2);
    // The first candidate is of the two-stage form: stage 0 adds the alphas of diffuse and
    // texture, and stage 1 subtracts the second texture from the result.
    expectOp(colourOf(&fake.applied[0], 0), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_DIFFUSE);
    expectOp(alphaOf(&fake.applied[0], 0), GPU_TOP_ADD, GPU_TA_DIFFUSE, GPU_TA_TEXTURE);
    expectOp(colourOf(&fake.applied[0], 1), GPU_TOP_SUBTRACT, GPU_TA_CURRENT, GPU_TA_TEXTURE);
    expectOp(colourOf(d, 0), GPU_TOP_MODULATE, GPU_TA_TEXTURE, GPU_TA_DIFFUSE);
}

TEST_F(PermBuild, working_description_keeps_words_a_mode_does_not_set)
{
    const GStageDesc* d = ghw_BuildPermutationS(&b, 0x231);
    // Taken by value, because the second build writes into the same working description that d
    // points to.
    uint32_t colourBefore = W(d, 0, GPERM_S_COLOROP);
    d = ghw_BuildPermutationS(&b, 0x0031); // colour mode 0 sets nothing
    EXPECT_EQ(W(d, 0, GPERM_S_COLOROP), colourBefore);
}
