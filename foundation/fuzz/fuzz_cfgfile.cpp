// Labelled section files, text and "CBIN", through the loader and every query.
#include "foundation/fuzz/fuzz_common.h"
#include "foundation/text/cfgfile.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/cfgsect.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    DkCfgModel model = {{"CHARACTER1",
                         {{"STRENGTH", {dkcfg_Int(12), dkcfg_Float(3.5f), dkcfg_Text("Rifle")}},
                          {"PREF_WEAP", {dkcfg_Text("WPN_M21")}}}},
                        {"ENV", {{"CREDIT", {dkcfg_Text("A"), dkcfg_Int(-1)}}}},
                        {"EMPTY", {}}};
    fuzz_SeedCorpus(
        *argc, *argv,
        {dkcfg_TextFile(model), dkcfg_CbinFile(model, 0), dkcfg_CbinFile(model, 0xDEADBEEF), dkcfg_CbinFile({}, 7)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 18 || !fuzz_WriteScratch(data, size))
        return 0;
    CfgFile ctx{};
    if (!cfgfile_Load(fuzz_ScratchPath().c_str(), &ctx))
        return 0;
    char buf[64];
    int32_t n;
    float f;
    for (int32_t i = 0; i < ctx.labelCount && i < 64; ++i) {
        cfgfile_SelectLabel(ctx.labels[i].name, &ctx);
        for (const CfgElement* e = ctx.labels[i].elements; e->key; ++e) {
            for (int32_t pos = 0; pos <= e->valueCount + 1 && pos < 8; ++pos)
                cfgfile_GetNextValue(e->key, buf, sizeof buf, &f, 2, pos, &ctx);
            cfgfile_GetValue(e->key, buf, sizeof buf, &n, 1, 1, &ctx);
        }
        cfgfile_SelectLabel(ctx.labels[i].name, &ctx);
        cfgfile_GetString("CREDIT", buf, sizeof buf, &n, &ctx);
    }
    cfgfile_Free(&ctx);
    return 0;
}
