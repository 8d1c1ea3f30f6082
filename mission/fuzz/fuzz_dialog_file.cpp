// The dialog reader over arbitrary bytes; a file that loads is then started,
// advanced and asked for announced lines.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "mission/dialog/dlgmgr.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/dlg.h"

#include <cstdint>
#include <cstring>

namespace {
// Stands in for sound playback and reports 1 for each line.
int32_t play(DlgLineInfo*) { return 1; }
void show(const char*) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static TempDir dir("fuzz_dialog_file", false);
    mem_Init();
    file_Init();
    // The seeds are an empty file and one with a dialog of two equal lines and a dialog without
    // lines, so both empty cases are reached from the start.
    DkDlgFile one;
    DkDlgLine l;
    l.entry = "L1";
    l.textRef = "TXT_3";
    l.pause = 5;
    one.idDefs = 2;
    one.dialogs.push_back(DkDialog{"dlg001", {l, l}});
    one.dialogs.push_back(DkDialog{"dlg002", {}});
    fuzz_SeedCorpus(*argc, *argv, {dkdlg_Write(DkDlgFile{}), dkdlg_Write(one)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    if (dlgmgr_LoadBytes(data, uint32_t(size), nullptr)) {
        dlgmgr_SetTickRate(62);
        dlgmgr_SetVolumeCallback(play);
        dlgmgr_SetTextCallback(show);
        // The names run from dlg000 to dlg019, so dlg001 and dlg002 match the seeds. The last
        // argument starts at -2, which also tries negative values.
        for (int n = 0; n < 20; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "dlg%03d", n);
            dlgmgr_Play(name);
            dlgmgr_PlayNetwork(n, name, n - 2);
        }
        for (int i = 0; i < 300; ++i)
            dlgmgr_Update(i & 1);
        // The answers are dropped; the calls are made only to exercise the lookups.
        dlgmgr_IsPlaying(1);
        dlgmgr_HasFinished(1);
        dlgmgr_Reset();
    }
    // Runs after a failed load as well, so nothing from a partly read file stays for the next
    // input.
    dlgmgr_Free();
    return 0;
}
