// Materials over the permutation cache, on the recording device where the
// calls matter and on GL where the validation does.
#include "glib2/perm/permcache.h"
#include "glib2/resources/material.h"
#include "glib2/resources/texture.h"
#include "glib2/tests/ghw_fixture.h"

namespace {

using ghwtest::Library;

// Starts every test on the recording backend. A test then checks a material in one of two ways:
// through the states ghw_GetWanted reports after a select, or by counting recorded device calls by
// their text.
class GhwMaterials : public Library {
protected:
    void SetUp() override { start(GPU_BACKEND_RECORD); }
};

// Words 1 and 2 are the source and destination blend. The seed in word 10 is the only input, so
// two descriptions are equal exactly when their seeds are.
GStageDesc explicitDesc(uint32_t seed)
{
    GStageDesc d{};
    d.w[0] = 1;
    d.w[1] = GPU_BLEND_ONE;
    d.w[2] = GPU_BLEND_ZERO;
    d.w[4] = GPU_TOP_SELECTARG1;
    d.w[8] = GPU_TOP_SELECTARG1;
    d.w[10] = seed;
    return d;
}

} // namespace

// Both flag words keep 0x600 in their low 14 bits (0x20600 & 0x3FFF and 0x100600 & 0x3FFF), which
// is why the count rises by one and not two. The higher bits stay with the material and act at
// selection.
TEST_F(GhwMaterials, keys_that_differ_only_above_bit_13_share_one_entry_and_select_their_own_states)
{
    uint32_t before = ghw_GetPermutationCount();
    GMaterial* a = Ghw.CreateMaterial(nullptr, 0x20600);
    GMaterial* b = Ghw.CreateMaterial(nullptr, 0x100600);
    ASSERT_NE(a->permutation, nullptr);
    EXPECT_EQ(a->permutation, b->permutation);
    EXPECT_EQ(ghw_GetPermutationCount(), before + 1);
    Ghw.SelectMaterial(a, 0);
    EXPECT_EQ(ghw_GetWanted(GHW_RS_FOG), 1u);
    EXPECT_EQ(ghw_GetWanted(GHW_RS_DEPTHWRITE), 1u);
    Ghw.SelectMaterial(b, 0);
    EXPECT_EQ(ghw_GetWanted(GHW_RS_FOG), 0u);
    EXPECT_EQ(ghw_GetWanted(GHW_RS_DEPTHWRITE), 0u);
    // Flags given to the select count as well: b was not created with 0x400000.
    Ghw.SelectMaterial(b, 0x400000);
    EXPECT_EQ(ghw_GetWanted(GHW_RS_CULL), uint32_t(GPU_CULL_NONE));
}

// The match is by content, not address, and neither the creating function nor the material flags
// take part in it.
TEST_F(GhwMaterials, explicit_descriptions_are_shared_word_for_word)
{
    GStageDesc d = explicitDesc(GPU_TA_TEXTURE);
    GMaterial* a = ghw_CreateStageMaterial1(nullptr, &d, 0);
    GStageDesc same = explicitDesc(GPU_TA_TEXTURE);
    GMaterial* b = ghw_CreateStageMaterial2(nullptr, nullptr, &same, 0x20000);
    EXPECT_EQ(a->permutation, b->permutation);
    EXPECT_EQ(a->flags2, 0xFFFFFFFFu);
    // One differing word is enough for a new entry. Material b already has its permutation, so
    // changing the description here does not touch it.
    same.w[40] = 9;
    GMaterial* c = ghw_CreateStageMaterial1(nullptr, &same, 0);
    EXPECT_NE(c->permutation, a->permutation);
    // Without a description there is still a material, only its permutation is null.
    EXPECT_EQ(ghw_CreateStageMaterial1(nullptr, nullptr, 0)->permutation, nullptr);
}

TEST_F(GhwMaterials, a_pixel_shader_material_sends_its_blend_but_not_its_stages)
{
    GStageDesc d = explicitDesc(GPU_TA_TEXTURE);
    d.w[1] = GPU_BLEND_SRCALPHA;
    d.w[2] = GPU_BLEND_ONE;
    d.w[3] = 1;
    GMaterial* m = ghw_CreateShaderMaterial2(nullptr, nullptr, &d, 77, 0);
    // Selecting another material first leaves the device in a different setup, so that m has blend
    // states to send. The record is cleared afterwards to count only the calls m causes.
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0);
    device->StartRecording();
    device->record().clear();
    Ghw.SelectMaterial(m, 0);
    device->StopRecording();
    // The space at the end of the text keeps longer numbers starting with 1 from being counted.
    EXPECT_EQ(device->CountRecorded("SetTextureStageState 0 1 "), 0);
    EXPECT_GE(device->CountRecorded("SetRenderState 20 2"), 1);
    EXPECT_GE(device->CountRecorded("SetPixelShader 77"), 1);
}

TEST_F(GhwMaterials, texture_overrides_replace_stage_0_until_switched_off)
{
    std::vector<uint32_t> px(16, 0xFFFFFFFFu);
    GTexture* t = Ghw.CreateTextureFromPixels("layer", px.data(), 4, 4, 0, 0);
    GMaterial* m = Ghw.CreateMaterial(t, 0x430);
    ghw_SetMaterialOverride(2, 0);
    device->StartRecording();
    device->record().clear();
    Ghw.SelectMaterial(m, 0);
    EXPECT_EQ(device->CountRecorded("SetTexture 0 0"), 1);
    // 0xFFFFFFFF is the value that switches an override off. Zero cannot do that, since it is
    // itself an override: no texture.
    ghw_SetMaterialOverride(2, 0xFFFFFFFFu);
    device->record().clear();
    Ghw.SelectMaterial(m, 0);
    device->StopRecording();
    // The two counts belong together: stage 0 is set once, and not to zero, so the material's own
    // texture is back.
    EXPECT_EQ(device->CountRecorded("SetTexture 0 0"), 0);
    EXPECT_EQ(device->CountRecorded("SetTexture 0 "), 1);
}

// An override takes effect at the next select, so the material is selected again after each
// change.
TEST_F(GhwMaterials, stencil_override_is_asked_for_while_active)
{
    GMaterial* m = Ghw.CreateMaterial(nullptr, 0x221);
    ghw_SetMaterialOverride(1, 2);
    Ghw.SelectMaterial(m, 0);
    EXPECT_EQ(ghw_GetWanted(GHW_RS_STENCIL), 2u);
    ghw_SetMaterialOverride(1, 0xFFFFFFFFu);
    Ghw.SelectMaterial(m, 0);
    EXPECT_EQ(ghw_GetWanted(GHW_RS_STENCIL), 0u);
}

TEST_F(GhwMaterials, the_1025th_distinct_setup_gets_no_permutation)
{
    uint32_t used = ghw_GetPermutationCount();
    // The defaults already hold some entries, so filling starts at the current count. Seeds run up
    // to 1000 + GPERM_CACHE_SIZE - 1, which is 2023 for 1024 entries, so 5000 below is a new
    // setup.
    for (uint32_t i = used; i < GPERM_CACHE_SIZE; i++) {
        GStageDesc d = explicitDesc(1000 + i);
        ASSERT_NE(ghw_CreateStageMaterial1(nullptr, &d, 0)->permutation, nullptr) << i;
    }
    GStageDesc d = explicitDesc(5000);
    GMaterial* m = ghw_CreateStageMaterial1(nullptr, &d, 0);
    EXPECT_EQ(m->permutation, nullptr);
    // Materials built from flags draw on the same full cache.
    EXPECT_EQ(Ghw.CreateMaterial(nullptr, 0x0931)->permutation, nullptr);
    EXPECT_EQ(Ghw.SelectMaterial(m, 0), 0);
    // destroying everything empties the cache and makes the defaults again
    Ghw.DestroyAllObjects();
    EXPECT_LE(ghw_GetPermutationCount(), 6u);
    EXPECT_NE(Ghw.GetDefaultMaterial(1)->permutation, nullptr);
    EXPECT_EQ(Ghw.SelectMaterial(nullptr, 0), GHW_ERR_BADHANDLE);
    EXPECT_EQ(Ghw.ReleaseMaterial(nullptr), GHW_ERR_BADHANDLE);
}

namespace {
// Judges by the blend states set on the device at the time of the call, so a build must set them
// before it validates.
GpuResult refuseOneOne(GpuDevice* d, void*)
{
    uint32_t src = 0, dst = 0;
    d->GetRenderState(GPU_RS_SRCBLEND, &src);
    d->GetRenderState(GPU_RS_DESTBLEND, &dst);
    return src == GPU_BLEND_ONE && dst == GPU_BLEND_ONE ? GPU_ERR_UNSUPPORTEDCOLOROPERATION : GPU_OK;
}
} // namespace

TEST_F(GhwMaterials, refusals_of_the_device_steer_the_build)
{
    // The hook is needed only during creation, because that is when the permutation is built. It
    // is removed before the first assert, which could leave the test early.
    device->SetValidateHook(refuseOneOne, nullptr);
    GMaterial* m = Ghw.CreateMaterial(nullptr, 0x632);
    device->SetValidateHook(nullptr, nullptr);
    ASSERT_NE(m->permutation, nullptr);
    EXPECT_EQ(m->permutation->desc.w[1], uint32_t(GPU_BLEND_SRCALPHA));
    EXPECT_EQ(m->permutation->desc.w[2], uint32_t(GPU_BLEND_ONE));
}
