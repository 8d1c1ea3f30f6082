/*
 * Draws cockpit displays 1, 3 and 4 as textured quads in the 3D world. The quad corners are
 * refreshed first, then the cockpit object's matrix becomes the world matrix, because the corners
 * are in the model's own space. Lighting is off while the quads are drawn and gets its earlier
 * value back at the end.
 */
#include "foundation/math/fmath.h"
#include "glib2/device/ghw.h"
#include "glib2/resources/material.h"
#include "glib2/resources/target.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys_camera.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_internal.h"
#include "world/objects/dcb.h"

namespace {

// Position, diffuse, specular and one texture pair: the layout of HudMfdVertex.
constexpr uint32_t kMfdFvf = GPU_FVF_XYZ | GPU_FVF_DIFFUSE | GPU_FVF_SPECULAR | (1u << GPU_FVF_TEXCOUNT_SHIFT);
static_assert(sizeof(HudMfdVertex) == 28);

// Displays count from 1, so display 4 reads hud_Mfd[3]; a failed selection skips the quad.
void drawDisplay(GpuDevice* d, int32_t display, GMaterial* material, uint32_t flags, GTarget* target)
{
    if (!material || ghw_SelectMaterial(material, flags) != 0)
        return;
    if (target && ghw_SetTargetTexture(target, 0) != 0)
        return;
    d->SetVertexShader(kMfdFvf);
    d->DrawPrimitiveUP(GPU_PT_TRIANGLEFAN, 2, hud_Mfd[display - 1], sizeof(HudMfdVertex));
}

} // namespace

void hud_DrawCockpitDisplays()
{
    GpuDevice* d = ghw_GetDevice();
    dcb* o = hud_CockpitObject();
    if (!d || !o)
        return;
    hud_RefreshMfd();
    GameMatrix g = o->matrix;
    // A static object's stored matrix is used as it is; for others it is rebuilt into the local
    // copy.
    if (!(o->flags & DCB_STATIC))
        dcb_BuildMatrix(&g, o);
    D3DMATRIX w;
    math_GameToD3DMatrix(&w, &g);
    gsys_SetWorldMatrix(&w);
    uint32_t lighting = 0;
    d->GetRenderState(GPU_RS_LIGHTING, &lighting);
    d->SetRenderState(GPU_RS_LIGHTING, 0);
    if (hud_TimerAllows(6) && hud_TargetA)
        drawDisplay(d, 1, hud_DisplayMaterial, 0x600000, hud_TargetA);
    if (hud_TargetB)
        drawDisplay(d, 3, hud_DisplayMaterial, 0x600000, hud_TargetB);
    drawDisplay(d, 4, hud_MfdImage.material, 0x600000, nullptr);
    d->SetRenderState(GPU_RS_LIGHTING, lighting);
}
