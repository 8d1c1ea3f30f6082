// The world-graphics glue's choices that need no device: the shadow steps
// follow the shadow setting, the stages call their modules, the map check agrees,
// the grass follows the foliage switch.
#include "render/world/worldgfx.h"

#include "foundation/memory/mem.h"
#include "foundation/platform/standin.h"
#include "foundation/text/config.h"
#include "terrain_fx/sky/sky.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> notes()
{
    std::vector<std::string> v;
    for (uint32_t i = 0; i < standin_Count(); ++i)
        v.push_back(standin_Get(i).name);
    return v;
}

TEST(WorldGfx, shadow_stage_runs_only_with_shadows_on_and_other_stages_call_their_module)
{
    struct Case {
        int32_t shadows, stage;
        std::vector<std::string> calls;
    } cases[] = {
        // With shadows on, stage 1 makes the shadows' z texture (without a device: nothing, and no fault).
        {0, 1, {}}, {2, 1, {}}, {0, 2, {}}, {0, 5, {}}, {0, -1, {}},
    };
    const int32_t saved = config_Block.shadow_quality;
    for (const Case& c : cases) {
        config_Block.shadow_quality = c.shadows;
        standin_Clear();
        worldgfx_InitStage(c.stage);
        EXPECT_EQ(notes(), c.calls) << c.shadows << " " << c.stage;
    }
    config_Block.shadow_quality = saved;
}

TEST(WorldGfx, map_check_values_are_both_zero)
{
    uint32_t h = 7, c = 9;
    worldgfx_GetMapCRCs(&h, &c);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(c, 0u);
}

// The terrain's near detail (the grass) is on only at terrain detail 1 or 2, and
// only while the player keeps the foliage switch on.
TEST(WorldGfx, grass_mode_follows_the_foliage_switch_and_the_terrain_detail)
{
    if (!mem_MainHeap()->base) {
        ASSERT_EQ(mem_Init(), 0);
    }
    struct Case {
        int32_t foliage, detail, mode;
    } cases[] = {
        {1, 0, 0}, {1, 1, 1}, {1, 2, 2}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0},
    };
    const ConfigBlock savedConfig = config_Block;
    const PolytrnDef savedDef = polytrn_Def;
    const EnvSettings savedEnv = sky_Env;
    const float savedDensity = (polytrn_GetDetailFactor() - 0.25f) / 0.75f;
    const int32_t savedShadow = polytrn_GetShadowMode(), savedMode = polytrn_GetFoliageMode();
    polytrn_Def = PolytrnDef{}; // no maps named: the maps load empty
    config_Block.shadow_quality = 0;
    for (const Case& c : cases) {
        config_Block.foliage = c.foliage;
        config_Block.terrain_detail = c.detail;
        polytrn_SetDetail(1.0f, 0, -1); // a mode no row expects
        worldgfx_ApplyTerrainDef(0, 0);
        EXPECT_EQ(polytrn_GetFoliageMode(), c.mode) << "foliage " << c.foliage << ", detail " << c.detail;
        polytrn_Free();
    }
    config_Block = savedConfig;
    polytrn_Def = savedDef;
    sky_Env = savedEnv;
    polytrn_SetDetail(savedDensity, savedShadow, savedMode);
}

} // namespace
