#pragma once
// Menu-library tests: fresh heaps and file manager in a folder of the test's
// own, the library started, and every trace line kept.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/sysblock.h"
#include "foundation/text/errlog.h"
#include "testsupport/tempdir.h"
#include "ui/menulib/mnu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mnutest {

inline std::vector<std::string> g_trace;
inline void record(const char* text) { g_trace.push_back(text); }

inline bool traced(const std::string& line) { return std::find(g_trace.begin(), g_trace.end(), line) != g_trace.end(); }

inline char g_title[] = "Stonewatch, Demo";
inline char g_version[] = "V1.2.3";

// The heaps, the file manager and the trace, without the library.
inline void startFoundation()
{
    mem_Init();
    mem_InitAux1();
    mem_InitAux2();
    file_Init();
    file_EnableLog(0);
    errlog_Enable(0);
    sys_Block.title = g_title;
    sys_Block.version = g_version;
    g_trace.clear();
    mnu_SetTrace(record);
}

class MenuLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        startFoundation();
        ASSERT_EQ(mnu_Init(800, 600), 1);
        g_trace.clear();
    }
    void TearDown() override
    {
        mnu_Shutdown();
        mnu_SetTrace(nullptr);
        mnu_SetSoundHook(nullptr);
        file_Init();
    }
    // Writes the script and loads it: mnu_LoadMenuFile's result.
    int32_t load(const std::string& script, const char* name = "test.mnu")
    {
        folder.write(name, script);
        return mnu_LoadMenuFile(name);
    }
    const MnuList& registry(int32_t kind) { return *mnu_GetRegistry(kind); }
    TempDir folder{"mnu"};
};

} // namespace mnutest
