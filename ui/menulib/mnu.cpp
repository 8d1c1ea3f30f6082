// The menu library's life cycle, its log, the block dispatch and the binding
// of callback names, with the helpers the other files share.
#include "ui/menulib/mnu.h"

#include "foundation/files/file.h"
#include "foundation/input/mouse.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/null.h"
#include "foundation/platform/sysblock.h"
#include "foundation/text/str.h"
#include "foundation/text/text.h"
#include "platform/files.h"
#include "ui/menulib/mnu_internal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

// The library's one shared state: the element lists, the graphics interface, the screen size and
// the callbacks. The functions here work on it directly, so mnu_Init has to run before the others
// that use the size or the lists.
MnuLibrary g_mnu;

namespace {

// null_Proc stands for "no trace"; mnu_Tracef compares against it, and mnu_SetTrace puts it back
// when given null.
MnuTraceFn g_trace = null_Proc<const char*>;

// Deletes the old log before opening it for appending, so the file holds the header of the latest
// start. If it cannot be opened, the start goes on without a log.
void writeLog()
{
    plat_FileDelete("mnulib.log");
    FILE* f = plat_FileOpenStream("mnulib.log", "a");
    if (!f)
        return;
    std::time_t now = std::time(nullptr);
    std::tm t{};
    // localtime may return null, in which case the zeroed copy is printed. The month counts from 0
    // and the year from 1900, hence the additions below.
    if (const std::tm* lt = std::localtime(&now))
        t = *lt;
    std::fprintf(f, "\n mnulib.log for %s (%s) on %u/%u/%u \n\n", sys_Block.title ? sys_Block.title : "",
                 sys_Block.version ? sys_Block.version : "", unsigned(t.tm_mon + 1), unsigned(t.tm_mday),
                 unsigned(t.tm_year + 1900));
    std::fclose(f);
}

void destroyAll(MnuList* list, const char* tag)
{
    int32_t n = mnu_ListDestroyAll(list);
    mnu_Tracef("%s - %d primatives were destroyed.", tag, int(n));
}

// Accepts a block with exactly one pair, VERSION, whose number is at most 1: "1" gives 1, "2"
// gives 0. A value without digits reads as 0 and passes.
int32_t checkVersion(MnuBlock* b)
{
    if (b->count != 1 || !mnu_Equal(b->pairs[0].key, "VERSION"))
        return 0;
    return mnu_ReadInt(b->pairs[0].value) <= 1 ? 1 : 0;
}

// Tries each table row on each button, so one row can bind many buttons and up to three callbacks
// of one button. Where two fitting rows share a name, the later one wins. The table must end with
// a row whose name is empty, as that is what stops the loop.
void bindButtons(const MenuAction* table)
{
    const MnuList& list = g_mnu.buttons;
    for (const MenuAction* row = table; row->name[0]; ++row) {
        for (int32_t i = 0; i < list.count; ++i) {
            auto* b = static_cast<MnuButton*>(list.slots[i].element);
            if (!mnu_Fits(row->handler, MnuHandlerKind::Button))
                continue;
            if (mnu_Equal(b->callbackName, row->name)) {
                b->onActivate = row->handler;
                // The argument goes with the activate callback; the hover bindings take none from
                // the table.
                b->argument = row->argument;
            }
            if (mnu_Equal(b->hoverInName, row->name))
                b->onHoverIn = row->handler;
            if (mnu_Equal(b->hoverOutName, row->name))
                b->onHoverOut = row->handler;
        }
    }
    // A second pass, because a name can be reported as not found only once the whole table was
    // tried. Handlers bound by an earlier table are not cleared and count as bound.
    for (int32_t i = 0; i < list.count; ++i) {
        auto* b = static_cast<MnuButton*>(list.slots[i].element);
        // A sound called "NULL" becomes an empty name, so both ways to write no sound look the
        // same afterwards.
        for (char* s : {b->sound, b->inSound, b->outSound})
            if (mnu_IsNone(s))
                s[0] = 0;
        if (!mnu_IsNone(b->callbackName) && !b->onActivate.bound())
            mnu_Tracef("ERROR - [BUTTON] activate callback function (%s) not found.", b->callbackName);
        if (!mnu_IsNone(b->hoverInName) && !b->onHoverIn.bound())
            mnu_Tracef("ERROR - [BUTTON] hover in callback function (%s) not found.", b->hoverInName);
        if (!mnu_IsNone(b->hoverOutName) && !b->onHoverOut.bound())
            mnu_Tracef("ERROR - [BUTTON] hover out callback function (%s) not found.", b->hoverOutName);
    }
}

// The shape a screen entry's callback must have, None for entries without one.
MnuHandlerKind entryShape(int32_t kind)
{
    switch (kind) {
    case MNU_ENTRY_INIT:
    case MNU_ENTRY_UNINIT:
        return MnuHandlerKind::Screen;
    case MNU_ENTRY_PUMP:
    case MNU_ENTRY_RENDER:
        return MnuHandlerKind::Plain;
    case MNU_ENTRY_SCROLL:
        return MnuHandlerKind::Scroll;
    default:
        return MnuHandlerKind::None;
    }
}

// Works like bindButtons, but the entry's kind decides which handler shape it takes and which
// field holds the name.
void bindScreens(const MenuAction* table)
{
    const MnuList& list = g_mnu.screens;
    for (const MenuAction* row = table; row->name[0]; ++row) {
        for (int32_t i = 0; i < list.count; ++i) {
            auto* e = static_cast<MnuScreenEntry*>(list.slots[i].element);
            MnuHandlerKind shape = entryShape(e->kind);
            // None is tested separately because mnu_Fits accepts a Plain handler for whatever kind
            // is asked.
            if (shape == MnuHandlerKind::None || !mnu_Fits(row->handler, shape))
                continue;
            const char* name = e->kind == MNU_ENTRY_SCROLL ? e->callback : e->data;
            if (mnu_Equal(name, row->name))
                e->handler = row->handler;
        }
    }
    for (int32_t i = 0; i < list.count; ++i) {
        auto* e = static_cast<MnuScreenEntry*>(list.slots[i].element);
        // Stays null for kinds that are not reported, which skips the check at the end of the
        // loop.
        const char* what = nullptr;
        const char* name = e->data;
        switch (e->kind) {
        case MNU_ENTRY_SCROLL:
            what = "SCROLL";
            name = e->callback;
            break;
        case MNU_ENTRY_INIT:
            what = "MENUINIT";
            break;
        case MNU_ENTRY_PUMP:
            what = "CODEPUMP";
            break;
        case MNU_ENTRY_UNINIT:
            what = "MENUUNINIT";
            break;
        default:
            break;
        }
        if (what && !mnu_IsNone(name) && !e->handler.bound())
            mnu_Tracef("ERROR - [SCREEN] %s callback function (%s) not found.", what, name);
    }
}

// A row that matches a name but has the wrong shape goes on to the next test: if renderName and
// initName are both "x", an ImageInit row "x" binds onInit, while a Plain row binds onRender
// alone.
void bindImages(const MenuAction* table)
{
    const MnuList& list = g_mnu.images;
    for (const MenuAction* row = table; row->name[0]; ++row) {
        for (int32_t i = 0; i < list.count; ++i) {
            auto* m = static_cast<MnuImage*>(list.slots[i].element);
            // One row binds one of the three, RENDERCB first.
            if (mnu_Equal(m->renderName, row->name) && mnu_Fits(row->handler, MnuHandlerKind::ImageRender))
                m->onRender = row->handler;
            else if (mnu_Equal(m->initName, row->name) && mnu_Fits(row->handler, MnuHandlerKind::ImageInit))
                m->onInit = row->handler;
            else if (mnu_Equal(m->uninitName, row->name) && mnu_Fits(row->handler, MnuHandlerKind::ImageUninit))
                m->onUninit = row->handler;
        }
    }
}

} // namespace

// ---------------------------------------------------------------- helpers

void mnu_SetTrace(MnuTraceFn trace) { g_trace = trace ? trace : null_Proc<const char*>; }

void mnu_Tracef(const char* format, ...)
{
    // Without a trace function the text is not even formatted.
    if (g_trace == null_Proc<const char*>)
        return;
    // Longer messages are cut to 599 characters by vsnprintf.
    char text[600];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    g_trace(text);
}

// Returns zeroed memory, or null for size 0, for more than 16 MiB (0x1000000) and when the pool
// has none. The upper limit also keeps the cast to 32 bits from losing digits. The caller releases
// it with mnu_Free.
void* mnu_Alloc(size_t size)
{
    if (size == 0 || size > 0x1000000)
        return nullptr;
    void* p = mem_GetMemEx(uint32_t(size), 16, 0, "MNULIB");
    if (p)
        std::memset(p, 0, size);
    return p;
}

void mnu_Free(void* p)
{
    if (p)
        mem_FreeMem(p);
}

// The caller owns the copy. Its terminator is the last byte of the zeroed block, which is why n +
// 1 bytes are asked for; a null text gives an empty string, and null comes back if the memory
// cannot be had.
char* mnu_CopyText(const char* text)
{
    size_t n = text ? std::strlen(text) : 0;
    auto* p = static_cast<char*>(mnu_Alloc(n + 1));
    if (p && n)
        std::memcpy(p, text, n);
    return p;
}

void mnu_CopyField(char* dst, const char* src, int32_t size) { str_CopyN(dst, src, size); }

// Scripts can say "no name" by leaving it out or by writing NULL in upper or lower case; null
// pointers count too.
int32_t mnu_IsNone(const char* name) { return !name || !name[0] || str_EqualNoCase(name, "NULL"); }

int32_t mnu_Equal(const char* a, const char* b) { return str_EqualNoCase(a, b); }

// Reads a decimal number after blanks and one sign and stops at the first other character: "12px"
// gives 12, "abc" and null give 0. Numbers out of range end at the nearest int32 limit.
int32_t mnu_ReadInt(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    int64_t v = 0;
    // The cap is one above INT32_MAX so that "-2147483648" can still be reached after the sign
    // change; the final clamp brings the positive case back down. Capped at each digit, v * 10
    // cannot overflow 64 bits.
    for (; *text >= '0' && *text <= '9'; ++text)
        v = std::min<int64_t>(v * 10 + (*text - '0'), int64_t(INT32_MAX) + 1);
    if (negative)
        v = -v;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t mnu_ReadCoord(const char* text) { return std::clamp(mnu_ReadInt(text), -MNU_COORD_LIMIT, MNU_COORD_LIMIT); }

float mnu_ReadFloat(const char* text)
{
    if (!text)
        return 0.0f;
    // from_chars accepts neither leading blanks nor a plus sign, so they are skipped here. It also
    // ignores the locale, so the decimal mark is a point.
    while (*text == ' ' || *text == '\t' || *text == '+')
        ++text;
    float v = 0.0f;
    const char* end = text + std::strlen(text);
    if (std::from_chars(text, end, v).ec != std::errc{})
        return 0.0f;
    return v;
}

// Gives 16.16 fixed point: "1.5" becomes 98304. The clamp comes before the cast, since a double
// beyond the int32 range has no defined conversion: "40000" would be 2621440000 and ends at
// 2147483647.
int32_t mnu_ReadFixed(const char* text)
{
    double v = double(mnu_ReadFloat(text)) * 65536.0;
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// v x size / design + 0.5, cut toward zero: (2 v size + design) / (2 design) exactly.
int32_t mnu_PixelX(int32_t v)
{
    // 64 bits keep the product from overflowing. With a design width of 800 and a screen of 640, v
    // = 7 gives (8960 + 800) / 1600 = 6, which is 5.6 rounded.
    return int32_t((int64_t(v) * 2 * g_mnu.width + MNU_DESIGN_WIDTH) / (2 * MNU_DESIGN_WIDTH));
}
int32_t mnu_PixelY(int32_t v)
{
    return int32_t((int64_t(v) * 2 * g_mnu.height + MNU_DESIGN_HEIGHT) / (2 * MNU_DESIGN_HEIGHT));
}
// Cuts toward zero and so does not exactly undo mnu_PixelX: with the same 800 and 640, pixel 3
// gives 3, which mnu_PixelX puts at pixel 2. The division relies on mnu_Init having set a positive
// size.
int32_t mnu_DesignX(int32_t px) { return int32_t(int64_t(px) * MNU_DESIGN_WIDTH / g_mnu.width); }
int32_t mnu_DesignY(int32_t px) { return int32_t(int64_t(px) * MNU_DESIGN_HEIGHT / g_mnu.height); }

uint32_t mnu_DeviceColor(uint32_t rgb)
{
    if (g_mnu.caps.fullRangeColour)
        rgb = (rgb >> 1) & 0x7F7F7F;
    return rgb | 0xFF000000u;
}

// The loop does not stop at a match, so when a key is repeated the last value wins. The result
// points into the block and lasts no longer than it; null means the key is absent.
const char* mnu_BlockValue(const MnuBlock* block, const char* key)
{
    const char* v = nullptr;
    for (int32_t i = 0; i < block->count; ++i)
        if (mnu_Equal(block->pairs[i].key, key))
            v = block->pairs[i].value;
    return v;
}

void* mnu_FindTraced(const MnuList* list, const char* name, const char* tag)
{
    // No name is a valid choice and returns null silently, while a name that is not in the list
    // gets logged.
    if (mnu_IsNone(name))
        return nullptr;
    void* e = mnu_ListFind(list, name);
    if (!e)
        mnu_Tracef("ERROR - %s primative (%s) was not found.", tag, name);
    return e;
}

void mnu_FreeTables()
{
    for (int32_t i = 0; i < g_mnu.tableCount; ++i)
        mem_FreeMem(g_mnu.tables[i]);
    // With the count at 0, a second call frees nothing twice.
    g_mnu.tableCount = 0;
}

// A Plain handler takes no arguments and can therefore stand in for the others. The test for None
// keeps an empty handler from fitting an entry that has no callback.
int32_t mnu_Fits(const MenuHandler& h, MnuHandlerKind kind)
{
    return h.kind == MnuHandlerKind::Plain || (h.kind == kind && kind != MnuHandlerKind::None);
}

// The call helpers choose the function pointer by the handler's kind, so an unbound handler is
// simply not called. Here a Plain or unbound handler gives 0.
int32_t mnu_CallButton(const MenuHandler& h, MnuButton* button, int32_t arg)
{
    if (h.kind == MnuHandlerKind::Button)
        return h.fn.button(button, arg);
    if (h.kind == MnuHandlerKind::Plain)
        h.fn.plain();
    return 0;
}

void mnu_CallPlain(const MenuHandler& h)
{
    if (h.kind == MnuHandlerKind::Plain)
        h.fn.plain();
}

void mnu_CallScreen(const MenuHandler& h, MnuScreenEntry* entry)
{
    if (h.kind == MnuHandlerKind::Screen)
        h.fn.screen(entry);
    else if (h.kind == MnuHandlerKind::Plain)
        h.fn.plain();
}

// Only a Scroll handler's own answer reaches the caller; a Plain one is run and 0 returned.
int32_t mnu_CallScroll(const MenuHandler& h, MnuScrollBar* bar, int32_t position)
{
    if (h.kind == MnuHandlerKind::Scroll)
        return h.fn.scroll(bar, position);
    if (h.kind == MnuHandlerKind::Plain)
        h.fn.plain();
    return 0;
}

// ---------------------------------------------------------------- life cycle

int32_t mnu_Init(int32_t width, int32_t height)
{
    writeLog();
    GLib_GetInterface(&g_mnu.ghw, 3);
    g_mnu.pumpFrames = g_mnu.renderFrames = 0;
    // A size of zero or less falls back to the design size, which also keeps the divisions for
    // toDesignX and toDesignY from dividing by zero.
    g_mnu.width = width > 0 ? width : MNU_DESIGN_WIDTH;
    g_mnu.height = height > 0 ? height : MNU_DESIGN_HEIGHT;
    g_mnu.toScreenX = float(g_mnu.width) / float(MNU_DESIGN_WIDTH);
    g_mnu.toScreenY = float(g_mnu.height) / float(MNU_DESIGN_HEIGHT);
    g_mnu.toDesignX = float(MNU_DESIGN_WIDTH) / float(g_mnu.width);
    g_mnu.toDesignY = float(MNU_DESIGN_HEIGHT) / float(g_mnu.height);
    // Cleared first, so an interface without GetCaps leaves the capabilities at their defaults.
    g_mnu.caps = GhwCaps{};
    if (g_mnu.ghw.GetCaps)
        g_mnu.ghw.GetCaps(&g_mnu.caps);
    mouse_CenterCursor();
    for (MnuList* l :
         {&g_mnu.windows, &g_mnu.colors, &g_mnu.fonts, &g_mnu.texts, &g_mnu.strings, &g_mnu.images, &g_mnu.sprites,
          &g_mnu.cursors, &g_mnu.buttons, &g_mnu.scrollBars, &g_mnu.listItems, &g_mnu.screens})
        mnu_ListClear(l);
    // Templates and tables are forgotten here, not freed. Before a second mnu_Init, mnu_Shutdown
    // has to run, as it is the one to release them.
    g_mnu.templates = nullptr;
    g_mnu.tableCount = 0;
    g_mnu.pumpCallback = nullptr;
    g_mnu.renderCallback = nullptr;
    g_mnu.stop = 0;
    g_mnu.buttonsDisabled = g_mnu.hotKeysDisabled = 0;
    g_mnu.keyFilter = nullptr;
    g_mnu.cursor = nullptr;
    g_mnu.entry = nullptr;
    g_mnu.blink = 0;
    // Takes the button as it is now, so one already held at the start does not look like a new
    // press.
    g_mnu.leftWasDown = (mouse_Block.buttons & PLAT_MK_LBUTTON) ? 1 : 0;
    return 1;
}

// Lets go of the cursor, the current entry and the callbacks before the lists they belong with are
// destroyed. Returns the number of screens destroyed.
int32_t mnu_Shutdown()
{
    mnu_ClearCursor();
    g_mnu.entry = nullptr;
    g_mnu.pumpCallback = nullptr;
    g_mnu.renderCallback = nullptr;
    destroyAll(&g_mnu.windows, "[WND]");
    destroyAll(&g_mnu.colors, "[RGB]");
    destroyAll(&g_mnu.fonts, "[FONT]");
    destroyAll(&g_mnu.texts, "[TEXT]");
    destroyAll(&g_mnu.strings, "[STRING_RESOURCE]");
    mnu_FreeTables();
    destroyAll(&g_mnu.images, "[IMAGE]");
    destroyAll(&g_mnu.sprites, "[SPRITE]");
    destroyAll(&g_mnu.cursors, "[CURSOR]");
    destroyAll(&g_mnu.buttons, "[BUTTON]");
    destroyAll(&g_mnu.scrollBars, "[SCROLLBAR]");
    mnu_DestroyTemplates();
    destroyAll(&g_mnu.listItems, "[ELEMENTS]");
    // Not through destroyAll, because the count is needed for the return value.
    int32_t screens = mnu_ListDestroyAll(&g_mnu.screens);
    mnu_Tracef("[SCREEN] - %d primatives were destroyed.", int(screens));
    mnu_UnloadSoundSet();
    g_mnu.stop = 1;
    return screens;
}

// Returns 1 once the file is parsed. A missing file, a failed load and a failed parse end in the
// same logged error and 0.
int32_t mnu_LoadMenuFile(const char* name)
{
    if (file_FileSizeEx(name) >= 0) {
        if (char* text = static_cast<char*>(file_LoadFileEx(name))) {
            int32_t ok = mnu_ParseMN2(text, file_GetLastSize(), mnu_HandleBlock);
            // The text is freed whether or not it parsed, so the block handlers must copy whatever
            // they keep from it.
            mem_FreeMem(text);
            if (ok) {
                // Waits for the parse, because the script's SOUND block is handled there.
                mnu_LoadSoundSet();
                mnu_PlayStartSound();
                g_mnu.stop = 0;
                return 1;
            }
        }
    }
    mnu_Tracef("ERROR - Menu resource file (%s) could not be opened.", name ? name : "");
    return 0;
}

// Hands a parsed block to the maker for its type, ignoring case, and passes on that maker's
// result. ESCAPECB and ENTERCB are buttons with a fixed hot key. An unknown type returns 1, the
// same as a version that is accepted.
int32_t mnu_HandleBlock(MnuBlock* block)
{
    const char* t = block->type;
    if (mnu_Equal(t, "BUTTON"))
        return mnu_MakeButton(block, 0);
    if (mnu_Equal(t, "ESCAPECB"))
        return mnu_MakeButton(block, MNU_HOTKEY_ESCAPE);
    if (mnu_Equal(t, "ENTERCB"))
        return mnu_MakeButton(block, MNU_HOTKEY_ENTER);
    if (mnu_Equal(t, "TEXT"))
        return mnu_MakeText(block);
    if (mnu_Equal(t, "WND"))
        return mnu_MakeWindow(block);
    if (mnu_Equal(t, "SCREEN"))
        return mnu_MakeScreen(block);
    if (mnu_Equal(t, "CURSOR"))
        return mnu_MakeCursor(block);
    if (mnu_Equal(t, "SPRITE"))
        return mnu_MakeSprite(block);
    if (mnu_Equal(t, "FONT"))
        return mnu_MakeFont(block);
    if (mnu_Equal(t, "IMAGE"))
        return mnu_MakeImage(block);
    if (mnu_Equal(t, "RGB"))
        return mnu_MakeColor(block);
    if (mnu_Equal(t, "SCROLL"))
        return mnu_MakeScrollTemplate(block);
    if (mnu_Equal(t, "LIST"))
        return mnu_MakeList(block);
    if (mnu_Equal(t, "STRING_RESOURCE"))
        return mnu_MakeStrings(block);
    if (mnu_Equal(t, "SOUND"))
        return mnu_MakeSound(block);
    if (mnu_Equal(t, "VERSION"))
        return checkVersion(block);
    return 1;
}

// Call it after the menu file is parsed: it binds the elements that exist now, and ones made later
// need another call. A null table changes nothing.
void mnu_RegisterActions(const MenuAction* table)
{
    if (!table)
        return;
    bindButtons(table);
    bindScreens(table);
    bindImages(table);
}

// mnu_Init does not reset the hook, so it may be set before or after.
void mnu_SetSoundHook(MnuSoundHook hook) { g_mnu.soundHook = hook; }
