// The helicopter control file read from any bytes.
#include "ai/heli/heli.h"
#include "ai/heli/heli_state.h"
#include "foundation/fuzz/fuzz_common.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/dkheli.h"

// Each input goes whole into a scratch file, with no leading mode byte, and def_ReadPlainFile
// passes what it reads to heli_ConfigKey. The second seed holds zero, huge and NaN values.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitFiles();
    std::vector<uint8_t> sample = dkheli_ControlFile(dkheli_SampleControls());
    std::vector<uint8_t> odd = dkheli_ControlFile(
        {{"RotorSpinUpTime", "0"}, {"TALV_MAX_SIDE", "1e300"}, {"TALV_ALT_TIME", "-nan"}, {"medloopfadeinend", "9e9"}});
    fuzz_SeedCorpus(*argc, *argv, {sample, odd});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16 || !fuzz_WriteScratch(data, size))
        return 0;
    // The reset comes before the read so that an input starts from the same parameters whatever
    // ran before it.
    heli_ResetParams();
    def_ReadPlainFile(fuzz_ScratchPath().c_str(), heli_ConfigKey);
    return 0;
}
