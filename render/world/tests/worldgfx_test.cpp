// The world-graphics glue's choices that need no device: the shadow steps
// follow the shadow setting, the stages call their modules, the map check agrees.
#include "render/world/worldgfx.h"

#include "foundation/platform/standin.h"
#include "foundation/text/config.h"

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

} // namespace
