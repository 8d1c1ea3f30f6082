// Texture pages: where graphics are packed, which share a page, and the bump map.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "terrain_fx/particles/partmgr.h"
#include "terrain_fx/particles/partpage.h"
#include "tools/datakit/dktga.h"

namespace {

void writeTga(const char* name, uint32_t w, uint32_t h)
{
    std::vector<uint8_t> bytes = dktga_Build(w, h, std::vector<uint32_t>(size_t(w) * h, 0x80FFFFFFu));
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ParticleGraphic graphic(int32_t w, int32_t h, uint32_t blend = 0)
{
    ParticleGraphic g{};
    g.width = w;
    g.height = h;
    g.blend = blend;
    return g;
}

TEST(PartPage, graphics_go_to_the_lowest_spot_and_never_touch_the_right_edge)
{
    ParticlePage page(0);
    ParticleGraphic a = graphic(256, 256), b = graphic(256, 256), c = graphic(100, 300);
    ASSERT_EQ(page.Place(&a), 1);
    ASSERT_EQ(page.Place(&b), 1);
    EXPECT_FLOAT_EQ(a.rect[0], 0.0f);
    EXPECT_FLOAT_EQ(a.rect[1], 0.0f);
    EXPECT_FLOAT_EQ(b.rect[0], 0.0f); // x 256 would touch the edge: candidates end at 255
    EXPECT_FLOAT_EQ(b.rect[1], 0.5f);
    EXPECT_FLOAT_EQ(b.rect[3], 1.0f);
    EXPECT_FLOAT_EQ(b.margin, 2.5f / 512.0f);
    EXPECT_EQ(b.page, &page);
    ASSERT_EQ(page.Place(&c), 1);
    EXPECT_FLOAT_EQ(c.rect[0], 256.0f / 512.0f);
    EXPECT_FLOAT_EQ(c.rect[1], 0.0f);

    ParticlePage other(1);
    ParticleGraphic wide = graphic(511, 10), tooWide = graphic(512, 10), tall = graphic(8, 513),
                    additive = graphic(4, 4, 1), blended = graphic(4, 4, 0);
    EXPECT_EQ(other.Place(&wide), 0); // blend 0 on an additive page
    EXPECT_EQ(other.Place(&blended), 0);
    EXPECT_EQ(other.Place(&additive), 1);
    ParticlePage empty(0);
    EXPECT_EQ(empty.Place(&wide), 1);
    EXPECT_EQ(empty.Place(&tooWide), 0);
    EXPECT_EQ(ParticlePage(0).Place(&tall), 0);
}

TEST(PartPage, build_pages_packs_per_blend_mode_and_skips_what_cannot_fit)
{
    writeTga("big.tga", 256, 256);
    writeTga("small.tga", 8, 8);
    writeTga("huge.tga", 512, 4);
    ParticleManager m;
    ParticleGraphic* s0 = m.GetGraphic("small.tga", 0);
    ParticleGraphic* b0 = m.GetGraphic("big.tga", 0);
    ParticleGraphic* b1 = m.GetGraphic("big.tga", 0 + 1);
    ParticleGraphic* huge = m.GetGraphic("huge.tga", 0);
    ParticleGraphic* missing = m.GetGraphic("absent.tga", 0);
    EXPECT_EQ(m.BuildPages(), 1);
    EXPECT_EQ(b0->width, 256);
    EXPECT_EQ(missing->width, 0);
    EXPECT_EQ(missing->page, nullptr);
    EXPECT_EQ(huge->page, nullptr);
    ASSERT_NE(b0->page, nullptr);
    ASSERT_NE(b1->page, nullptr);
    EXPECT_EQ(s0->page, b0->page); // the widest is placed first, the small one beside it
    EXPECT_NE(b1->page, b0->page);
    EXPECT_FLOAT_EQ(b0->rect[0], 0.0f);
    EXPECT_FLOAT_EQ(s0->rect[0], 256.0f / 512.0f);
    EXPECT_EQ(m.pages.GetCount(), 2);
    // Building again starts afresh; freeing leaves no graphic on a page.
    EXPECT_EQ(m.BuildPages(), 1);
    EXPECT_EQ(m.pages.GetCount(), 2);
    m.FreePages();
    EXPECT_EQ(m.pages.GetCount(), 0);
    EXPECT_EQ(b0->page, nullptr);
}

TEST(PartPage, a_flat_height_map_gives_straight_up_normals_and_keeps_alpha)
{
    std::vector<uint32_t> px(16, 0x40000080u);
    part_HeightToNormalMap(px.data(), 4, 4, 0.125f);
    for (uint32_t p : px)
        EXPECT_EQ(p, 0x407F7FFFu);
    // A step in height tilts the normal against the slope: h(x+1) - h(x-1) = 255 at x = 0
    // (wrapping to x = 3) gives nx = -31.875 / |(-31.875, 0, 2)|.
    std::vector<uint32_t> step = {0, 255, 0, 0};
    part_HeightToNormalMap(step.data(), 4, 1, 0.125f);
    const double nx = -31.875 / std::sqrt(31.875 * 31.875 + 4.0);
    EXPECT_EQ((step[0] >> 16) & 255, uint32_t(std::trunc((nx + 1.0) * 127.5)));
}

} // namespace
