/*
 * Draws the scope picture as a round lens in the middle of the screen, then a blurred rim around
 * it and the crosshair on top. scope_DrawMask puts the materials, textures and colours of the case
 * into a Lens record, lays the disc down in several slightly shifted passes and refills the one
 * strip in scope_State before each strip draw. The targets must already hold the picture, since
 * nothing here renders them. At the end the main view is set up for what is drawn next.
 */
#include "foundation/math/fixmath.h"
#include "platform/gpu/gpu.h"
#include "render/draw2d/draw2d.h"
#include "render/gsys/gsys_camera.h"
#include "render/world/render.h"
#include "terrain_fx/scope/scope.h"
#include "terrain_fx/scope/scope_internal.h"
#include "world/player/camera.h"
#include "world/view/view.h"

namespace {

struct RingEntry {
    float screen;  // times the lens radius
    float texture; // texture-coordinate units
    int32_t shrink;
    uint32_t rgb;
};
// Neighbouring entries bound one band, so five rings make four bands; radius 0 closes the disc at
// the centre. Texture radii of at most 0.48 around a centre near 0.5 keep the samples inside the
// picture.
constexpr RingEntry kRings[5] = {{0.0f, 0.0f, 0, 0x808080u},
                                 {0.5f, 0.324f, 8, 0x808080u},
                                 {0.7f, 0.475f, 26, 0x505050u},
                                 {0.705f, 0.4775f, 32, 0x000000u},
                                 {0.71f, 0.48f, 36, 0x202030u}};
// About 1, 1/2, 1/3 and 1/4. Blended by source alpha, four passes weigh the same: the first keeps
// 1/2 x 2/3 x 3/4 = 1/4.
constexpr uint32_t kPassAlpha[4] = {0xFF, 0x80, 0x55, 0x40};

// Pass 0 takes the first set, the remaining passes the later one. A colour other than 0 replaces
// both the ring colour and the pass alpha.
struct Lens {
    GMaterial* first;
    GTarget* firstTexture;
    uint32_t colourA; // 0: none
    GMaterial* later;
    GTarget* laterTexture;
    uint32_t colourB;
    int32_t passes;
};

void sinCos(BinAngle a, float* sn, float* cs)
{
    Fixed22 s = 0, c = 0;
    math_SinCosFast(a, &s, &c);
    *sn = float(s) / 4194304.0f;
    *cs = float(c) / 4194304.0f;
}

GhwScreenVertex vertex(float x, float y, uint32_t colour, float u, float v)
{
    return GhwScreenVertex{x, y, 0.5f, 1.0f, colour, 0, u, v, 0.0f, 0.0f};
}

} // namespace

void scope_DrawMask(int32_t night)
{
    ScopeState& S = scope_State;
    const ScreenRect& r = draw2d_Screen;
    const int32_t cx = (r.clipLeft + r.clipRight) >> 1, cy = (r.clipTop + r.clipBottom) >> 1;
    const int32_t h = (r.clipBottom - r.clipTop) >> 1;
    // With 480 lines h is 240 and R is 300, so the lens edge at 0.71 R lies 213 pixels from the
    // centre.
    const float R = float(h + (h >> 2));
    const bool ps = S.pixelShaders != 0;
    const float fs = float(S.size);

    Lens l{};
    if (!night)
        l = ps ? Lens{S.lens, S.image, 0, S.lens, S.processed, 0, 5} : Lens{S.lens, S.image, 0, S.lens, S.image, 0, 4};
    else if (ps)
        l = Lens{S.green, S.image, 0xFF408040u, S.overlay, S.processed, 0xFF202020u, 5};
    else {
        Ghw.SetTextureFactor(0x20B0C0B0u);
        l = Lens{Ghw.GetDefaultMaterial(1), nullptr, 0xFF084808u, S.green, S.image, 0xFF102810u, 4};
    }
    Ghw.SelectMaterial(l.first, 0x700000);
    if (l.firstTexture)
        ghw_SetTargetTexture(l.firstTexture, 0);

    GhwScreenVertex* v = S.strip;
    for (int32_t p = 0; p < l.passes; ++p) {
        // With pixel shaders pass 1 starts afresh on the processed image: q runs 0, 0, 1, 2, 3 and
        // so stays inside kPassAlpha.
        const int32_t q = ps ? (p > 1 ? p - 1 : 0) : p;
        if (p == 1) {
            Ghw.SelectMaterial(l.later, 0x700000);
            if (l.laterTexture)
                ghw_SetTargetTexture(l.laterTexture, 0);
        }
        const uint32_t caseColour = p == 0 ? l.colourA : l.colourB;
        // The two low bits of the pass move the centre half a texel across and down, so four
        // passes sample around one point.
        const float tu = (p & 1) ? 0.5f + 0.5f / fs : 0.5f - 0.5f / fs;
        const float tv = (p & 2) ? 0.5f + 0.5f / fs : 0.5f - 0.5f / fs;
        for (int32_t i = 0; i < 4; ++i) {
            float screenR[2], texR[2];
            uint32_t colour[2];
            for (int32_t e = 0; e < 2; ++e) {
                const RingEntry& re = kRings[i + e];
                screenR[e] = re.screen * R;
                // Later passes sample a smaller radius, most of all at the edge: ring 4 goes from
                // 0.48 at q = 0 to 0.48 - 36 x 0.00018 x 3 = 0.46056 at q = 3.
                texR[e] = re.texture - float(re.shrink) * 0.00018f * float(q);
                colour[e] = caseColour ? caseColour : kPassAlpha[q] << 24 | re.rgb;
                // The later shader passes add only to the outer rings.
                if (ps && p >= 1 && i + e <= 1)
                    colour[e] &= 0x00FFFFFFu;
            }
            // The passes with q 2 and 3 turn opposite ways. A shrink of 32 gives 2^22, which is
            // 1/1024 of a circle or about 0.35 degrees.
            const uint32_t turn = uint32_t(kRings[i].shrink) << 17;
            const BinAngle offset = q == 2 ? turn : q == 3 ? BinAngle(0u - turn) : 0u;
            // At j = 64 the shifted angle wraps to 0, so the 65th pair falls on the first and
            // closes the ring.
            for (int32_t j = 0; j <= 64; ++j) {
                const BinAngle a = BinAngle(uint32_t(j) << 26);
                float sn, cs, tsn, tcs;
                sinCos(a, &sn, &cs);
                sinCos(BinAngle(a + offset), &tsn, &tcs);
                for (int32_t e = 0; e < 2; ++e)
                    v[2 * j + e] = vertex(float(cx) + cs * screenR[e], float(cy) - sn * screenR[e], colour[e],
                                          tu + tcs * texR[e], tv - tsn * texR[e]);
            }
            Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, v, 130);
        }
    }

    // The outer mask spreads the blurred rim strip out into black.
    Ghw.SelectMaterial(S.rimMask, 0x700000);
    ghw_SetTargetTexture(S.rim, 0);
    ghw_SetTargetTexture(S.rim, 1);
    for (int32_t j = 0; j <= 64; ++j) {
        float sn, cs;
        sinCos(BinAngle(uint32_t(j) << 26), &sn, &cs);
        const float u = float(j) / 64.0f;
        GhwScreenVertex in = vertex(float(cx) + cs * 0.71f * R, float(cy) - sn * 0.71f * R, 0xFF181820u, u, 0.0f);
        GhwScreenVertex out = vertex(float(cx) + cs * 1.5f * R, float(cy) - sn * 1.5f * R, 0xFF040408u, u, 1.0f);
        in.u1 = u;
        out.u1 = u;
        v[2 * j] = in;
        v[2 * j + 1] = out;
    }
    Ghw.DrawPrimitive(GPU_PT_TRIANGLESTRIP, v, 130);

    // The crosshair: four thin wedges, dark at the rim, fading toward the centre.
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(2), 0x700000);
    const int32_t reach = int32_t(0.71f * R);
    const int32_t ends[4][2] = {{cx - reach, cy}, {cx, cy - reach}, {cx + reach, cy}, {cx, cy + reach}};
    static const uint16_t kArm[6] = {0, 1, 2, 0, 2, 3};
    for (int32_t k = 0; k < 4; ++k) {
        const float ex = float(ends[k][0]), ey = float(ends[k][1]);
        const bool across = (k & 1) == 0; // left and right arms widen in y
        // Both triangles share the line from centre to rim. Only that line has alpha; the corners
        // 2 pixels to either side are transparent, which softens the edges.
        GhwScreenVertex arm[4] = {vertex(float(cx), float(cy), 0x20000000u, 0, 0),
                                  vertex(across ? ex : ex - 2.0f, across ? ey - 2.0f : ey, 0, 0, 0),
                                  vertex(ex, ey, 0xFF000000u, 0, 0),
                                  vertex(across ? ex : ex + 2.0f, across ? ey + 2.0f : ey, 0, 0, 0)};
        Ghw.DrawIndexedPrimitive(GPU_PT_TRIANGLELIST, arm, 4, kArm, 6);
    }

    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), 0);
    gsys_LightingOff();
    CameraDesc d = scope_CameraDesc(0xD5555);
    d.target[0] = r.width;
    d.target[1] = r.height;
    d.left = r.width / 2 - h;
    d.right = r.width / 2 + h;
    d.top = r.clipTop;
    d.bottom = r.clipBottom;
    (void)view_Setup(&render_MainView, &d);
}

void scope_DrawMask0() { scope_DrawMask(0); }
void scope_DrawMask1() { scope_DrawMask(1); }
