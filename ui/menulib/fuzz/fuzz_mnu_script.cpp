// Menu scripts: the MN2 reader with the library's block handler, then the
// elements bound, the first screen entered, pumped and drawn (no device), and
// everything destroyed again.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "testsupport/fuzz_seed.h"
#include "tools/datakit/sample.h"
#include "ui/menulib/mnu.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int32_t button(MnuButton*, int32_t argument) { return argument; }
// A negative position gets 12 back, which gives the library a non-zero answer to work with; other
// positions get 0.
int32_t scroll(MnuScrollBar*, int32_t position) { return position < 0 ? 12 : 0; }
void screen(MnuScreenEntry*) {}

// The names are the ones the seed scripts below use, so their callbacks really get bound and can
// be called.
const MenuAction kActions[] = {{"go", button, 1},    {"back", button, 0},       {"list", scroll, 0},
                               {"setup", screen, 0}, {"pump", mnu_NullProc, 0}, {"", {}, 0}};

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

} // namespace

// Runs once per process: memory and files are set up before mnu_Init, which writes its log file.
// The seeds are the sample menu and three short scripts that between them cover windows, buttons,
// scroll bars, screens, lists, images, sprites, cursors and sounds, with zero rates and cell
// counts among them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    mem_Init();
    mem_InitAux1();
    mem_InitAux2();
    file_Init();
    mnu_Init(800, 600);
    std::string sample;
    sample_ReadSource((std::filesystem::path(sample_SourceDir()) / "menus" / "swademo.mnu").string(), sample);
    fuzz_SeedCorpus(
        *argc, *argv,
        {bytes(sample),
         bytes("VERSION { VERSION 1; }\nRGB c { RED 1; GREEN 2; BLUE 3; }\nFONT f { FILE x.fnt; NORM_FG c; }\n"
               "WND w { X 10; Y 20; ZORDER 2; }\nBUTTON b { WND w; X 5; Y 5; STRING s; FONT f; "
               "CALLBACK go; FLAGS CENTER+CHECKBOX; GROUP -2; }\n"
               "SCROLL t { UP_BTN b; DN_BTN b; ITEMS 3; CALLBACK list; }\n"
               "SCREEN s { WND w; SCROLL t; GROUP 2; INIT_CALLBACK setup; PUMP pump; PUMP_RATE 0.1; }"),
         bytes("TEXT t { WND w; ALIGNMENT MULTI_CENTER; STRING \"a b\"; } // c\nLIST l { TYPE IMAGE; a 1; }\n"
               "IMAGE i { FILE m.3di; INIT_DATA a; INIT_DATA b; CELLS 0; }\nSPRITE s { IMAGE i; RATE 0; }\n"
               "CURSOR k { SPRITE s; }\nSCREEN x { CURSOR k; MUSICVARNUM 2; MUSICVAL 1; }"),
         bytes("SOUND { FILE none.lwf; SSTART a; }\nESCAPECB e { CALLBACK back; }\nSTRING_RESOURCE { }")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs above 65536 bytes are skipped to keep a run short.
    if (size > 1 << 16)
        return 0;
    // The parser takes a writable char pointer and a length, so it gets its own copy of the
    // constant input.
    std::vector<char> text(data, data + size);
    mnu_ParseMN2(text.data(), uint32_t(text.size()), mnu_HandleBlock);
    // Comes after parsing, because binding walks the elements that exist at that moment.
    mnu_RegisterActions(kActions);
    // The first screen's name, copied: entering it may not keep its entry alive.
    char name[MNU_NAME_SIZE] = "";
    if (const MnuList* screens = mnu_GetRegistry(MNU_KIND_SCREEN); screens && screens->count > 0)
        std::memcpy(name, screens->slots[0].name, sizeof name);
    mnu_EnterScreen(name, 7);
    mnu_Pump();
    mnu_Render();
    mnu_LeaveScreen(name);
    // Destroys this input's elements, so the next input does not start with them.
    mnu_Shutdown();
    return 0;
}
