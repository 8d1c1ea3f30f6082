#pragma once
// A temporary working folder for terrain file tests: made fresh, entered, and
// left (and removed) afterwards. The file manager sees it as loose files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "terrain_fx/terrain/polytrn.h"
#include "terrain_fx/terrain/polytrn_data.h"
#include "testsupport/tempdir.h"

class TrnFiles : public ::testing::Test {
protected:
    std::unique_ptr<TempDir> folder;

    void SetUp() override
    {
        if (!mem_MainHeap()->base) {
            ASSERT_EQ(mem_Init(), 0);
        }
        file_Init();
        folder = std::make_unique<TempDir>("trn");
        polytrn_Free();
        polytrn_data = PolytrnData{};
        polytrn_data.terrainColor = 0x808080;
    }
    void TearDown() override
    {
        polytrn_Free();
        folder.reset();
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_TRUE(f);
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void putText(const std::string& name, const std::string& text) { put(name, {text.begin(), text.end()}); }
};

// A readable parameterised test name: letters and digits kept, the rest "_".
inline std::string trn_CaseName(const std::string& text)
{
    std::string name;
    for (char c : text)
        name += std::isalnum((unsigned char)c) ? c : '_';
    return name;
}
