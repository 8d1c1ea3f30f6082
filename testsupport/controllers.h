#pragma once
// Software controllers for one test: attached on request, every one still
// attached detached again at the end.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input.h"

class TestControllers {
public:
    ~TestControllers() { detachAll(); }
    int attach(const char* name, bool pad, uint32_t axes, uint32_t buttons, uint32_t hats)
    {
        PlatCtlVirtualDesc d{name, pad, axes, buttons, hats};
        int id = plat_CtlAttachVirtual(&d);
        EXPECT_GE(id, 0);
        if (id >= 0)
            ids_.push_back(id);
        return id;
    }
    // Unplugs one before the end.
    void detach(int id)
    {
        plat_CtlDetachVirtual(id);
        ids_.erase(std::remove(ids_.begin(), ids_.end(), id), ids_.end());
    }
    void detachAll()
    {
        for (int id : ids_)
            plat_CtlDetachVirtual(id);
        ids_.clear();
    }

private:
    std::vector<int> ids_;
};
