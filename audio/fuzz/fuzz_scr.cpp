// Music scripts of any bytes: the loader refuses them or loads them, and every
// run of the machine ends (a yield, a settled stack, a broken step or the step
// budget) without touching memory outside the program and its data.
#include "audio/music.h"
#include "audio/music_vm.h"
#include "foundation/fuzz/fuzz_common.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/scr.h"

namespace {

std::vector<uint8_t> assemble(const char* source)
{
    std::string error;
    return dkscr_Assemble(source, &error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_SeedCorpus(
        *argc, *argv,
        {assemble(".entry swamusic\n.globals 32\n.locals 16\n.params 4\n.const t \"text\"\n.state a\n.state b\n"
                  ".start a\na:\n    push 3\n    push 9\n    host GGRnd\n    stg 0\n    clear\n    ldg 0\n"
                  "    switch one, two, -\n    call sub\n    state b\none:\n    track 1\n    jmp a\n"
                  "two:\n    push 2\n    leag 4\n    host FSet\n    clear\n    restart\n"
                  "b:\n    const t\n    copyg 8 4\n    push 1\n    push 2\n    args 2\n    ldl 4\n"
                  "    host GEcho\n    clear\n    ret\nsub:\n    incg 12\n    decl 0\n    ret\n"),
         assemble(".entry swamusic\n.globals 8\n.state s\n.start s\ns:\n    pushw 100000\n    push 7\n    div\n"
                  "    push 3\n    shl\n    neg\n    inv\n    lnot\n    stg 4\n    yield\n    jmp s\n")});
    fuzz_InitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || !fuzz_WriteScratch(data, size))
        return 0;
    MusicScript* s = music_LoadScript(fuzz_ScratchPath().c_str());
    if (!s)
        return 0;
    if (music_StartThread(s, "swamusic")) {
        for (int32_t n = 0; n < 4; ++n)
            if (int32_t* w = music_ThreadGlobal(n))
                *w = size > size_t(n) ? data[n] : n;
        for (int run = 0; run < 16 && music_RunScript() >= 0; ++run) {
        }
    }
    music_FreeScript(s);
    return 0;
}
