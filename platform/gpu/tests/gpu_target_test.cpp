// Surfaces, render targets, cubes, volumes and compressed levels of the device.
#include "platform/gpu/tests/gpu_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The 32 by 24 back buffer differs from the target sizes used below, so a width alone tells which
// surface is bound.
class GpuTargets : public GpuDeviceTest<32, 24> {
protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        dev->SetVertexShader(GPU_FVF_XYZRHW | GPU_FVF_DIFFUSE);
    }
};

} // namespace

TEST_F(GpuTargets, a_texture_target_takes_draws_and_the_viewport_follows_it)
{
    GpuTexture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 4, 1, GPU_USAGE_RENDERTARGET, GPU_FMT_A8R8G8B8, GPU_POOL_DEFAULT, &t), GPU_OK);
    GpuSurface *level = nullptr, *back = nullptr, *depth = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), GPU_OK);
    ASSERT_EQ(dev->GetRenderTarget(&back), GPU_OK);
    ASSERT_EQ(dev->GetDepthStencilSurface(&depth), GPU_OK);
    EXPECT_EQ(back->width(), uint32_t(kW));
    ASSERT_EQ(dev->SetRenderTarget(level, nullptr), GPU_OK);
    GpuViewport vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.width, 8u);
    EXPECT_EQ(vp.height, 4u);
    // One pixel wider than the 8 by 4 target (0 + 9 > 8), though it would fit the back buffer, so
    // the check must use the bound target's size.
    GpuViewport tooBig{0, 0, 9, 4, 0, 1};
    EXPECT_EQ(dev->SetViewport(&tooBig), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(dev->Clear(0, nullptr, GPU_CLEAR_ZBUFFER, 0, 1.0f, 0), GPU_ERR_INVALIDCALL); // no depth here
    dev->Clear(0, nullptr, GPU_CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    // The slanted edge runs from (8,0) to (0,2). Pixel (0,0) lies on the top-left corner and is
    // drawn, while (7,3) is far below the edge and keeps the clear colour.
    TlVertex v[3] = {{0, 0, 0.5f, 1, 0xFFFF0000u}, {8, 0, 0.5f, 1, 0xFFFF0000u}, {0, 2, 0.5f, 1, 0xFFFF0000u}};
    ASSERT_EQ(dev->DrawPrimitiveUP(GPU_PT_TRIANGLELIST, 1, v, sizeof(TlVertex)), GPU_OK);
    std::vector<uint32_t> px(32);
    ASSERT_EQ(dev->ReadPixels(0, 0, 8, 4, px.data()), GPU_OK);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0xFF0000u);         // top row drawn
    EXPECT_EQ(px[3 * 8 + 7] & 0xFFFFFF, 0x0000FFu); // bottom right cleared
    std::vector<uint32_t> tex(32);
    ASSERT_EQ(t->ReadLevelARGB(0, tex.data()), GPU_OK);
    // Reading through the device and reading the texture's level must give the same 32 texels in
    // the same row order.
    EXPECT_EQ(tex, px);
    ASSERT_EQ(dev->SetRenderTarget(back, depth), GPU_OK);
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.width, uint32_t(kW));
    level->Release();
    back->Release();
    depth->Release();
    t->Release();
}

TEST_F(GpuTargets, reset_is_refused_while_a_target_or_depth_surface_lives)
{
    GpuTexture* t = nullptr;
    GpuSurface* d = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, GPU_USAGE_RENDERTARGET, GPU_FMT_A8R8G8B8, GPU_POOL_DEFAULT, &t), GPU_OK);
    ASSERT_EQ(dev->CreateDepthStencilSurface(8, 8, GPU_FMT_D16, 0, &d), GPU_OK);
    GpuSurface* refused = nullptr;
    // A refused format leaves the out pointer null, so there is no surface here to release before
    // the reset.
    EXPECT_EQ(dev->CreateDepthStencilSurface(8, 8, GPU_FMT_D32, 0, &refused), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
    GpuPresentParams p = pp;
    EXPECT_EQ(dev->Reset(&p), GPU_ERR_INVALIDCALL);
    t->Release();
    // The depth surface alone still blocks the reset. Only when both objects are gone does the
    // same call succeed.
    EXPECT_EQ(dev->Reset(&p), GPU_ERR_INVALIDCALL);
    d->Release();
    EXPECT_EQ(dev->Reset(&p), GPU_OK);
}

TEST_F(GpuTargets, cube_faces_and_volume_slices_keep_what_was_uploaded)
{
    GpuTexture* c = nullptr;
    ASSERT_EQ(dev->CreateCubeTexture(4, 1, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED, &c), GPU_OK);
    EXPECT_EQ(c->kind(), 2u);
    std::vector<uint32_t> face(16, 0xFF112233u);
    EXPECT_EQ(c->UploadFaceARGB(0, 0, face.data(), 16), GPU_OK);
    // Faces run from 0 to 5, so 6 is the first index past the end.
    EXPECT_EQ(c->UploadFaceARGB(6, 0, face.data(), 16), GPU_ERR_INVALIDCALL);
    std::vector<uint32_t> back(16);
    ASSERT_EQ(c->ReadLevelARGB(0, back.data()), GPU_OK);
    EXPECT_EQ(back, face);
    c->Release();
    GpuTexture* v = nullptr;
    ASSERT_EQ(dev->CreateVolumeTexture(4, 2, 3, 1, 0, GPU_FMT_A8R8G8B8, GPU_POOL_DEFAULT, &v), GPU_OK);
    EXPECT_EQ(v->depth(), 3u);
    std::vector<uint32_t> vox(64, 0xFFFFFFFFu); // rows padded to 8 voxels
    // The row pitch is 8 x 4 = 32 bytes and the slice pitch 2 x 32 = 64. Three slices read at most
    // 192 of the vector's 256 bytes.
    EXPECT_EQ(v->UploadVolumeARGB(0, vox.data(), 32, 64), GPU_OK);
    // A row of 4 voxels needs 16 bytes, so a pitch of 8 would make rows overlap and is refused.
    EXPECT_EQ(v->UploadVolumeARGB(0, vox.data(), 8, 64), GPU_ERR_INVALIDCALL);
    // The count is 1 for the volume, the one object here made in the default pool.
    EXPECT_EQ(dev->liveDefaultPoolObjects(), 1u);
    v->Release();
    EXPECT_EQ(dev->liveDefaultPoolObjects(), 0u);
}

TEST_F(GpuTargets, compressed_levels_must_have_their_exact_size)
{
    GpuTexture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 2, 0, GPU_FMT_DXT1, GPU_POOL_MANAGED, &t), GPU_OK);
    // An 8 by 8 DXT1 level is 2 x 2 blocks of 8 bytes, 32 in all, and the 4 by 4 level below it is
    // one block of 8. One byte short is refused.
    std::vector<uint8_t> blocks(32, 0);
    EXPECT_EQ(t->UploadLevelCompressed(0, blocks.data(), 31), GPU_ERR_INVALIDCALL);
    if (dev->SupportsCompressedTextures()) {
        // all-zero blocks: colour 0 black, every index 0
        EXPECT_EQ(t->UploadLevelCompressed(0, blocks.data(), 32), GPU_OK);
        EXPECT_EQ(t->UploadLevelCompressed(1, blocks.data(), 8), GPU_OK);
        // Filled with 1 so that a read which wrote nothing could not pass for black.
        std::vector<uint32_t> px(64, 1);
        ASSERT_EQ(t->ReadLevelARGB(0, px.data()), GPU_OK);
        EXPECT_EQ(px[9], 0xFF000000u);
    }
    t->Release();
}
