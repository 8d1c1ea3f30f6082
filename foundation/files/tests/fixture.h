#pragma once
// A temporary working folder with fresh heaps and a cleared file manager, for
// the tests of the file readers.
#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/memory/mem.h"
#include "foundation/text/errlog.h"
#include "testsupport/tempdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace filetest {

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
        folder_ = std::make_unique<TempDir>("swa-files");
        dir_ = folder_->path;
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
        folder_.reset(); // back to the old working folder, this one removed
    }
    std::unique_ptr<TempDir> folder_;
    std::filesystem::path dir_;
};

} // namespace filetest
