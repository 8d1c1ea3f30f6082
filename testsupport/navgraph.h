#pragma once
// A person with its Aidata block, and graphs of our own writer loaded through
// the file manager from a folder of the test's own.
#include "ai/nav/ainav.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/dknav.h"
#include "world/objects/dcb.h"
#include "world/route/route.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class NavGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        std::memset(&person, 0, sizeof(person));
        std::memset(&data, 0, sizeof(data));
        person.aidata = &data;
        data.owner = &person;
        person.radius = 65536 / 2;
    }
    void TearDown() override
    {
        person_ClearRoute(&person);
        ainav_Reset();
        ainav_ResetPathLists();
    }
    // 1 when the graph's bytes were taken.
    bool loadBytes(const std::vector<uint8_t>& bytes)
    {
        dir.write("test.ain", bytes);
        return ainav_Load("test.ain") == 1;
    }
    bool load(const std::vector<DkNavNode>& nodes) { return loadBytes(dknav_Build(nodes)); }
    static DkNavNode at(double x, double y, uint8_t radius)
    {
        DkNavNode n;
        n.pos[0] = static_cast<int32_t>(x * 65536);
        n.pos[1] = static_cast<int32_t>(y * 65536);
        n.radius = radius;
        return n;
    }

    TempDir dir{"navgraph"};
    dcb person;
    Aidata data;
};
