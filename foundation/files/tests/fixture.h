#pragma once
// A temporary working folder with fresh heaps and a cleared file manager, for
// the tests of the file readers.
#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/memory/mem.h"
#include "foundation/text/errlog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <random>
#include <vector>

namespace filetest {

inline std::filesystem::path uniqueFolder()
{
    static std::atomic<int> n{0};
    static const unsigned run = std::random_device{}();
    auto dir = std::filesystem::temp_directory_path() /
               ("swa-files-" + std::to_string(run) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeBytes(const std::filesystem::path& p, const std::vector<uint8_t>& b)
{
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void writeText(const std::filesystem::path& p, const std::string& s)
{
    writeBytes(p, std::vector<uint8_t>(s.begin(), s.end()));
}

inline std::string readText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Each test runs in its own empty working folder.
class InFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = std::filesystem::current_path();
        dir_ = uniqueFolder();
        std::filesystem::current_path(dir_);
        mem_Init();
        mem_InitAux1();
        mem_InitAux2();
        file_Init();
        file_EnableLog(0);
        errlog_Enable(0);
    }
    void TearDown() override
    {
        pff_CloseArchives();
        for (int32_t i = 0; i < FILE_ARCHIVE_SLOTS; ++i)
            pff_Close(file_GetArchiveSlot(i));
        file_Close();
        file_Init();
        file_EnableLog(0);
        errlog_Enable(0);
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
    std::filesystem::path old_;
};

} // namespace filetest
