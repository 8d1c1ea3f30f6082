// Images with their cache across screen changes, sprites, the pointer shape and scroll bars.
#include "foundation/input/mouse.h"
#include "glib2/resources/gimage.h"
#include "platform/window.h"
#include "render/image/image.h"
#include "ui/menulib/mnu_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// Script blocks become records in the registries of g_mnu, and per-frame pump and draw functions
// then work on those records. Pictures load on first use and are counted by mnu_AcquireImage and
// mnu_ReleaseImage; a held-over mark keeps an image loaded while its count passes through zero.
// Sprites and the pointer shape borrow an image record and choose a cell of it, and both draw
// through mnu_DrawImageCell. A scroll bar is built from a screen entry and its two laid-out
// buttons, so those buttons must exist first. Its position, step and thumb are kept in agreement
// by mnu_SetScrollCount, mnu_ScrollByEx and dragTo, which report to the bar's callback.
struct FlagName {
    const char* name;
    uint32_t value;
};
// The low three hex digits are codes, not single bits: alpha function, alpha source and colour
// source, one digit each. Two names for the same digit therefore merge into a third code:
// AFUNC_BLEND with AFUNC_ADD gives 3, which is AFUNC_SHADE. STANDARD is COLOR_TEXTURExITERATED +
// NOWRITEDEPTH + NOCHECKDEPTH.
const FlagName kMaterialFlags[] = {
    {"STANDARD", 0x300600},
    {"STANDARD_TRANSPARENT", 0x300651},
    {"AFUNC_BITMASK", 0xF},
    {"ASRC_BITMASK", 0xF0},
    {"COLOR_BITMASK", 0xF00},
    {"AFUNC_NONE", 0x0},
    {"AFUNC_BLEND", 0x1},
    {"AFUNC_SRCCOPY", 0x0},
    {"AFUNC_ADD", 0x2},
    {"AFUNC_SHADE", 0x3},
    {"AFUNC_GLOW", 0x4},
    {"AFUNC_ALPHALIGHT", 0x5},
    {"AFUNC_MULTIPLY", 0x6},
    {"AFUNC_DEST", 0x7},
    {"AFUNC_MULTIPLYDBL", 0x8},
    {"AFUNC_SQR", 0x9},
    {"AFUNC_SQRADD", 0xA},
    {"ASRC_NONE", 0x0},
    {"ASRC_CONSTANT", 0x10},
    {"ASRC_ITERATED", 0x20},
    {"ASRC_TEXTURE", 0x30},
    {"ASRC_TEXTURExCONSTANT", 0x40},
    {"ASRC_TEXTURExITERATED", 0x50},
    {"COLOR_NONE", 0x0},
    {"COLOR_CONSTANT", 0x100},
    {"COLOR_ITERATED", 0x200},
    {"COLOR_ITERATEDxCONSTANT", 0x300},
    {"COLOR_TEXTURE", 0x400},
    {"COLOR_TEXTURExCONSTANT", 0x500},
    {"COLOR_TEXTURExITERATED", 0x600},
    {"COLOR_TEXTURERAMP", 0x700},
    {"COLOR_TEXTUREdpCONSTANT", 0x800},
    {"COLOR_TEXTUREdpITERATED", 0x900},
    {"COLOR2_SQRD", 0x1000},
    {"APPLYSPECULAR", 0x10000},
    {"APPLYFOG", 0x20000},
    {"ALPHATEST", 0x40000},
    {"NATIVE2X", 0x80000},
    {"NOWRITEDEPTH", 0x100000},
    {"NOCHECKDEPTH", 0x200000},
    {"GMAT_OVR_CLAMPUV1", 0x1000000},
    {"GMAT_OVR_CLAMPUV2", 0x2000000},
};

constexpr uint32_t kPictureFlags2 = 0x140000; // NOWRITEDEPTH + ALPHATEST
constexpr uint32_t kBrowserFlags = 0x300600;  // STANDARD
// NOWRITEDEPTH + NOCHECKDEPTH, so the bars are drawn without regard to depth.
constexpr uint32_t kLineFlags = 0x300000;

// The OR of the names between "+" and "|"; unknown names add nothing.
uint32_t materialFlags(const char* text)
{
    uint32_t flags = 0;
    while (text && *text) {
        while (*text == ' ' || *text == '\t')
            ++text;
        const char* end = text;
        while (*end && *end != '+' && *end != '|')
            ++end;
        const char* last = end;
        while (last > text && (last[-1] == ' ' || last[-1] == '\t'))
            --last;
        char part[MNU_NAME_SIZE];
        // A longer part is cut at 31 characters; the names of the table are all shorter, so a cut
        // part cannot match one by accident.
        size_t n = std::min<size_t>(size_t(last - text), sizeof part - 1);
        std::memcpy(part, text, n);
        part[n] = 0;
        for (const FlagName& f : kMaterialFlags)
            if (mnu_Equal(part, f.name)) {
                flags |= f.value;
                break;
            }
        // Steps over the separator, but stays on the terminating zero so that the loop ends there.
        text = *end ? end + 1 : end;
    }
    return flags;
}

// Opaque in both cases; devices with the full-range capability get the colour channels at half
// value, 0x7F instead of 0xFF.
uint32_t pictureColor() { return g_mnu.caps.fullRangeColour ? 0xFF7F7F7Fu : 0xFFFFFFFFu; }

// The track of a scroll bar along its length, and across it.
struct Track {
    int32_t start, end, lo, hi;
};
Track trackOf(const MnuScrollBar* b)
{
    if (b->orientation == 0)
        return Track{b->top, b->bottom, b->left, b->right};
    return Track{b->left, b->right, b->top, b->bottom};
}
int32_t thumbStart(const MnuScrollBar* b) { return b->orientation == 0 ? b->thumbY : b->thumbX; }
int32_t thumbLength(const MnuScrollBar* b) { return b->orientation == 0 ? b->thumbHeight : b->thumbWidth; }
void setThumbStart(MnuScrollBar* b, int32_t v)
{
    const Track t = trackOf(b);
    // The far end is applied first and the start last, so a thumb longer than its track sits at
    // the start instead of before it.
    v = std::max(std::min(v, t.end - thumbLength(b)), t.start);
    (b->orientation == 0 ? b->thumbY : b->thumbX) = v;
}

// Centres the thumb on a point of the track; the position follows it.
void dragTo(MnuScrollBar* b, int32_t along)
{
    const Track t = trackOf(b);
    setThumbStart(b, along - thumbLength(b) / 2);
    // A thumb as long as the track has nowhere to go: no division by its empty range.
    const int32_t range = t.end - thumbLength(b) - t.start;
    const int32_t position = range > 0 ? int32_t(float(thumbStart(b) - t.start) / float(range) * float(b->max)) : 0;
    if (position != b->position) {
        b->position = position;
        mnu_CallScroll(b->callback, b, position);
    }
}

// Uses the silent look-up; mnu_CreateScrollBar writes its own message when a button is missing.
MnuButton* button(const char* name) { return static_cast<MnuButton*>(mnu_ListFind(&g_mnu.buttons, name)); }

} // namespace

// ---------------------------------------------------------------- images

int32_t mnu_MakeImage(MnuBlock* b)
{
    auto* m = static_cast<MnuImage*>(mnu_Alloc(sizeof(MnuImage)));
    if (!m)
        return 0;
    mnu_CopyField(m->name, b->name);
    m->cells = 1;
    // The INIT_DATA keys are counted beforehand so that the pointer array is allocated once at its
    // final size; texts beyond MNU_MAX_INIT_DATA are dropped.
    int32_t data = 0;
    for (int32_t i = 0; i < b->count; ++i)
        data += mnu_Equal(b->pairs[i].key, "INIT_DATA");
    data = std::min(data, MNU_MAX_INIT_DATA);
    if (data > 0) {
        m->initData = static_cast<char**>(mnu_Alloc(size_t(data) * sizeof(char*)));
        if (!m->initData) {
            mnu_Free(m);
            return 0;
        }
    }
    for (int32_t i = 0; i < b->count; ++i) {
        const MnuPair& p = b->pairs[i];
        if (mnu_Equal(p.key, "FILE"))
            mnu_CopyField(m->file, p.value);
        else if (mnu_Equal(p.key, "CELLS"))
            m->cells = mnu_ReadInt(p.value);
        else if (mnu_Equal(p.key, "CELL_HEIGHT"))
            m->cellHeight = mnu_ReadInt(p.value);
        else if (mnu_Equal(p.key, "FLAGS"))
            m->flags = materialFlags(p.value);
        else if (mnu_Equal(p.key, "INITCB"))
            mnu_CopyField(m->initName, p.value);
        else if (mnu_Equal(p.key, "UNINITCB"))
            mnu_CopyField(m->uninitName, p.value);
        else if (mnu_Equal(p.key, "RENDERCB"))
            mnu_CopyField(m->renderName, p.value);
        else if (mnu_Equal(p.key, "INIT_DATA") && m->initCount < data) {
            // The pairs point into the script text, so the record needs its own copy. initCount
            // grows only after a copy succeeded, which lets mnu_DestroyImage free exactly the
            // texts stored so far.
            char* copy = mnu_CopyText(p.value);
            if (!copy) {
                mnu_DestroyImage(m);
                mnu_Free(m);
                return 0;
            }
            m->initData[m->initCount++] = copy;
        }
    }
    // Every division by the cell count stays sound.
    if (m->cells < 1)
        m->cells = 1;
    // A failed add leaves the record with this function, which has to free the contents and then
    // the record.
    if (!mnu_ListAdd(&g_mnu.images, b->name, m, MNU_KIND_IMAGE, mnu_DestroyImage)) {
        mnu_DestroyImage(m);
        mnu_Free(m);
        return 0;
    }
    return 1;
}

// Frees what the record holds but not the record itself: mnu_ListDestroyAll or the failing maker
// does that afterwards. A game-drawn image that is still loaded gets its uninit callback here.
void mnu_DestroyImage(void* element)
{
    auto* m = static_cast<MnuImage*>(element);
    // Must come before the unload, which does nothing for an image marked as held over.
    m->heldOver = 0;
    mnu_UnloadImage(m);
    // The unload frees the GImage only in the loaded state; this catches one attached to a record
    // in another state.
    if (m->image) {
        ghw_DestroyImage(m->image);
        m->image = nullptr;
    }
    for (int32_t i = 0; i < m->initCount; ++i)
        mnu_Free(m->initData[i]);
    mnu_Free(m->initData);
    m->initData = nullptr;
    m->initCount = 0;
}

MnuImage* mnu_FindImage(const char* name)
{
    return static_cast<MnuImage*>(mnu_FindTraced(&g_mnu.images, name, "[IMAGE]"));
}

// Takes no reference. Returns 1 at once when the image is already loaded, and 0 leaves it
// unloaded, so a missing file is tried and traced again at the next draw or acquire.
int32_t mnu_LoadImage(MnuImage* m)
{
    if (m->state != MNU_IMAGE_UNLOADED)
        return 1;
    // Lowers the stored name in place, so the case-sensitive extension tests below also accept
    // "LOGO.TGA". The game's init callback sees the lowered name too.
    for (char* p = m->file; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = char(*p - 'A' + 'a');
    ImageRecord rec{};
    int32_t r;
    if (std::strstr(m->file, ".tga"))
        r = image_LoadTGA(&rec, m->file);
    else if (std::strstr(m->file, ".pcx"))
        r = image_LoadPCX(&rec, m->file);
    else {
        // The state changes before the callback runs, so a draw or acquire of this image from
        // inside the callback does not start a second initialisation.
        m->state = MNU_IMAGE_GAME;
        if (m->onInit.kind == MnuHandlerKind::ImageInit)
            m->onInit.fn.imageInit(m, m->file, m->initCount, m->initData);
        else
            mnu_CallPlain(m->onInit);
        return 1;
    }
    GImage* g = nullptr;
    // A decoder result without pixels or with an empty size counts as a failed load. The fifth
    // argument is the height of one cell: a strip 256 high with 8 cells passes 32.
    if (r == IMAGE_OK && rec.pixels && rec.width > 0 && rec.height > 0) {
        g = ghw_CreateImage();
        const uint32_t w = uint32_t(rec.width), h = uint32_t(rec.height);
        if (g &&
            ghw_InitImageEx(g, static_cast<const uint32_t*>(rec.pixels), w, h, h / uint32_t(m->cells), m->flags,
                            kPictureFlags2) != 0) {
            ghw_DestroyImage(g);
            g = nullptr;
        }
    }
    // Both ways out free the decoded record, whether or not the GImage was made.
    if (!g) {
        image_Free(&rec);
        mnu_Tracef("ERROR - [IMAGE] file (%s) could not be loaded.", m->file);
        return 0;
    }
    m->width = rec.width;
    m->height = rec.height;
    m->image = g;
    m->state = MNU_IMAGE_LOADED;
    image_Free(&rec);
    return 1;
}

// Ignores the reference count; callers decide when an unload is due. Width and height keep their
// last values, and a later load starts again from the file name or the init callback.
void mnu_UnloadImage(MnuImage* m)
{
    if (m->heldOver)
        return;
    if (m->state == MNU_IMAGE_LOADED) {
        if (m->image)
            ghw_DestroyImage(m->image);
        m->image = nullptr;
    } else if (m->state == MNU_IMAGE_GAME) {
        // Runs while the state still says game-drawn; the state is reset only after the callback
        // returns. A handler of the plain shape goes through mnu_CallPlain instead.
        if (m->onUninit.kind == MnuHandlerKind::ImageUninit)
            m->onUninit.fn.imageUninit(m);
        else
            mnu_CallPlain(m->onUninit);
    }
    m->state = MNU_IMAGE_UNLOADED;
}

// Each successful call needs one mnu_ReleaseImage. The count rises only after the load succeeded,
// so a null result must not be released.
MnuImage* mnu_AcquireImage(const char* name)
{
    MnuImage* m = mnu_FindImage(name);
    if (!m || !mnu_LoadImage(m))
        return nullptr;
    ++m->refs;
    return m;
}

void mnu_ReleaseImage(const char* name)
{
    MnuImage* m = mnu_FindImage(name);
    if (!m)
        return;
    if (m->refs > 0)
        --m->refs;
    // A game-drawn image unloads at every release, even with references left; its next draw loads
    // it again and so repeats the init callback. The held-over mark suspends both kinds of unload.
    if (m->state == MNU_IMAGE_GAME || (m->state == MNU_IMAGE_LOADED && m->refs == 0))
        mnu_UnloadImage(m);
}

// Has to run while the old screen still holds its references, because only images with a count
// above 0 are marked. Releases made after it then leave those images loaded.
void mnu_HoldOverImages()
{
    const MnuList& l = g_mnu.images;
    for (int32_t i = 0; i < l.count; ++i) {
        auto* m = static_cast<MnuImage*>(l.slots[i].element);
        if (m->state != MNU_IMAGE_UNLOADED && m->refs > 0)
            m->heldOver = 1;
    }
}

// Belongs after the new screen has acquired its images: those it shares with the old one have a
// count again and stay, the rest unload here.
void mnu_DropHeldOverImages()
{
    const MnuList& l = g_mnu.images;
    for (int32_t i = 0; i < l.count; ++i) {
        auto* m = static_cast<MnuImage*>(l.slots[i].element);
        if (!m->heldOver)
            continue;
        // Cleared first, since mnu_UnloadImage returns early while the mark is set.
        m->heldOver = 0;
        if (m->refs == 0)
            mnu_UnloadImage(m);
    }
}

// Loads the image when needed but adds no reference. The height covers the whole strip, and one
// cell of it is drawn: a 128-high picture with 4 cells and height 0 is drawn 32 design units high,
// which is 64 pixels on a screen 1200 high.
void mnu_DrawImageCell(MnuImage* m, int32_t x, int32_t y, int32_t width, int32_t height, int32_t cell, int32_t owner)
{
    if (!m || !mnu_LoadImage(m))
        return;
    if (width == 0)
        width = m->width;
    if (height == 0)
        height = m->height;
    const int32_t left = mnu_PixelX(x), top = mnu_PixelY(y);
    const int32_t rect[4] = {left, top, left + mnu_PixelX(width), top + mnu_PixelY(height / m->cells)};
    if (m->state == MNU_IMAGE_LOADED) {
        // A cell number outside the strip falls back to the first cell.
        if (cell < 0 || cell >= m->cells)
            cell = 0;
        if (m->image)
            ghw_DrawImageToRect(m->image, rect, pictureColor(), cell);
        return;
    }
    // Only game-drawn images get this far. The test uses the raw pointer position in pixels, and
    // the right and bottom edges count as outside.
    const int32_t px = mouse_Block.x, py = mouse_Block.y;
    const int32_t inside = px >= rect[0] && px < rect[2] && py >= rect[1] && py < rect[3];
    if (m->onRender.kind == MnuHandlerKind::ImageRender)
        m->onRender.fn.imageRender(owner, inside, mouse_Block.buttons, m, rect, m->flags);
    else
        mnu_CallPlain(m->onRender);
}

void mnu_DrawImage(MnuImage* image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t owner)
{
    mnu_DrawImageCell(image, x, y, width, height, 0, owner);
}

MnuImage* mnu_CreateBrowserImage(MnuButton* b)
{
    if (!b)
        return nullptr;
    auto* m = static_cast<MnuImage*>(mnu_Alloc(sizeof(MnuImage)));
    if (!m)
        return nullptr;
    mnu_CopyField(m->name, b->name);
    m->width = mnu_ReadInt(b->param1);
    m->height = mnu_ReadInt(b->param2);
    m->flags = kBrowserFlags;
    m->cells = 1;
    m->image = ghw_CreateImage();
    // Marks the image as loaded although no file was read; otherwise mnu_LoadImage would look at
    // the empty file name and treat the image as game-drawn.
    m->state = MNU_IMAGE_LOADED;
    if (!m->image || !mnu_ListAdd(&g_mnu.images, m->name, m, MNU_KIND_IMAGE, mnu_DestroyImage)) {
        mnu_DestroyImage(m);
        mnu_Free(m);
        return nullptr;
    }
    b->image = m;
    return m;
}

// ---------------------------------------------------------------- sprites and the cursor

int32_t mnu_MakeSprite(MnuBlock* b)
{
    auto* s = static_cast<MnuSprite*>(mnu_Alloc(sizeof(MnuSprite)));
    if (!s)
        return 0;
    mnu_CopyField(s->name, b->name);
    for (int32_t i = 0; i < b->count; ++i) {
        const MnuPair& p = b->pairs[i];
        if (mnu_Equal(p.key, "WND"))
            mnu_CopyField(s->windowName, p.value);
        else if (mnu_Equal(p.key, "IMAGE"))
            mnu_CopyField(s->imageName, p.value);
        else if (mnu_Equal(p.key, "X"))
            s->x = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "Y"))
            s->y = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "WIDTH"))
            s->width = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "HEIGHT"))
            s->height = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "RATE"))
            s->rate = mnu_ReadInt(p.value);
    }
    if (!mnu_ListAdd(&g_mnu.sprites, b->name, s, MNU_KIND_SPRITE, nullptr)) {
        mnu_Free(s);
        return 0;
    }
    // The window must stand before the sprite in the script, because it is looked up only here;
    // without it the sprite is registered but belongs to no window. When this second add fails the
    // sprite is not freed, as the registry already owns it.
    if (auto* w = static_cast<MnuWindow*>(mnu_ListFind(&g_mnu.windows, s->windowName)))
        if (!mnu_ListAdd(&w->children, s->name, s, MNU_KIND_SPRITE, nullptr))
            return 0;
    return 1;
}

MnuSprite* mnu_FindSprite(const char* name)
{
    return static_cast<MnuSprite*>(mnu_FindTraced(&g_mnu.sprites, name, "[SPRITE]"));
}

void mnu_StepSprite(MnuSprite* s)
{
    // With rate 3 the cell changes on every third call; rates 0 and 1 change it on every call.
    // Without an image the strip counts as one cell, so the cell returns to 0.
    if (++s->frame < s->rate)
        return;
    s->frame = 0;
    const int32_t cells = s->image ? s->image->cells : 1;
    if (++s->cell >= cells)
        s->cell = 0;
}

// The image pointer is the one acquired for the sprite's window; while it is null nothing is
// drawn. dx and dy are added in design units.
void mnu_DrawSprite(MnuSprite* s, int32_t dx, int32_t dy)
{
    mnu_DrawImageCell(s->image, s->x + dx, s->y + dy, s->width, s->height, s->cell, 1);
}

int32_t mnu_MakeCursor(MnuBlock* b)
{
    auto* c = static_cast<MnuCursor*>(mnu_Alloc(sizeof(MnuCursor)));
    if (!c)
        return 0;
    mnu_CopyField(c->name, b->name);
    for (int32_t i = 0; i < b->count; ++i) {
        const MnuPair& p = b->pairs[i];
        if (mnu_Equal(p.key, "SPRITE"))
            mnu_CopyField(c->spriteName, p.value);
        else if (mnu_Equal(p.key, "X"))
            c->x = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "Y"))
            c->y = mnu_ReadCoord(p.value);
    }
    if (!mnu_ListAdd(&g_mnu.cursors, b->name, c, MNU_KIND_CURSOR, nullptr)) {
        mnu_Free(c);
        return 0;
    }
    return 1;
}

MnuCursor* mnu_FindCursor(const char* name)
{
    return static_cast<MnuCursor*>(mnu_FindTraced(&g_mnu.cursors, name, "[CURSOR]"));
}

void mnu_SetCursor(const char* name)
{
    MnuCursor* c = mnu_FindCursor(name);
    if (!c)
        return;
    // Setting the same cursor again keeps its image reference; another cursor gives its own back
    // first.
    if (g_mnu.cursor && g_mnu.cursor != c)
        mnu_ClearCursor();
    if (!c->copied) {
        if (const MnuSprite* s = mnu_FindSprite(c->spriteName)) {
            // The copy animates apart from the sprite it came from. Its image pointer is dropped
            // because that reference belongs to the original; the cursor acquires its own below.
            c->sprite = *s;
            c->sprite.image = nullptr;
            c->copied = 1;
        }
    }
    // A failed acquire leaves acquired at 0, so the next mnu_SetCursor tries again. The cursor is
    // made current even without an image; it then follows the pointer but is not drawn.
    if (c->copied && !c->acquired) {
        c->sprite.image = mnu_AcquireImage(c->sprite.imageName);
        c->acquired = c->sprite.image ? 1 : 0;
    }
    g_mnu.cursor = c;
    // The offset is in screen pixels, so it is subtracted before the conversion to design units.
    c->posX = mnu_DesignX(mouse_Block.x - c->x);
    c->posY = mnu_DesignY(mouse_Block.y - c->y);
}

void mnu_ClearCursor()
{
    MnuCursor* c = g_mnu.cursor;
    g_mnu.cursor = nullptr;
    // Only a reference really taken is given back. The sprite copy stays, so a later mnu_SetCursor
    // goes on from the same cell.
    if (!c || !c->acquired)
        return;
    c->acquired = 0;
    c->sprite.image = nullptr;
    mnu_ReleaseImage(c->sprite.imageName);
}

MnuCursor* mnu_GetCursor() { return g_mnu.cursor; }

void mnu_PumpCursor()
{
    MnuCursor* c = g_mnu.cursor;
    if (!c)
        return;
    c->posX = mnu_DesignX(mouse_Block.x - c->x);
    c->posY = mnu_DesignY(mouse_Block.y - c->y);
    if (c->copied)
        mnu_StepSprite(&c->sprite);
}

void mnu_DrawCursor()
{
    MnuCursor* c = g_mnu.cursor;
    if (!c || !c->sprite.image)
        return;
    mnu_DrawImageCell(c->sprite.image, c->posX, c->posY, c->sprite.width, c->sprite.height, c->sprite.cell, 1);
}

// ---------------------------------------------------------------- scroll bars

int32_t mnu_MakeScrollTemplate(MnuBlock* b)
{
    auto* t = static_cast<MnuScrollTemplate*>(mnu_Alloc(sizeof(MnuScrollTemplate)));
    if (!t)
        return 1; // the screens that name it get no scroll bar
    mnu_CopyField(t->name, b->name);
    for (int32_t i = 0; i < b->count; ++i) {
        const MnuPair& p = b->pairs[i];
        if (mnu_Equal(p.key, "UP_BTN"))
            mnu_CopyField(t->up, p.value);
        else if (mnu_Equal(p.key, "DN_BTN"))
            mnu_CopyField(t->down, p.value);
        else if (mnu_Equal(p.key, "ITEMS"))
            t->items = mnu_ReadInt(p.value);
        else if (mnu_Equal(p.key, "COLOR1"))
            t->color1 = mnu_ColorValue(mnu_FindColor(p.value));
        else if (mnu_Equal(p.key, "COLOR2"))
            t->color2 = mnu_ColorValue(mnu_FindColor(p.value));
        else if (mnu_Equal(p.key, "CALLBACK"))
            mnu_CopyField(t->callback, p.value);
        else if (mnu_Equal(p.key, "BUTTON"))
            mnu_CopyField(t->button, p.value);
    }
    // New templates go to the front of the chain, so of two with the same name the later one is
    // found, unlike in the registries, where the first wins.
    t->next = g_mnu.templates;
    g_mnu.templates = t;
    return 1;
}

MnuScrollTemplate* mnu_FindTemplate(const char* name)
{
    if (mnu_IsNone(name))
        return nullptr;
    for (MnuScrollTemplate* t = g_mnu.templates; t; t = t->next)
        if (mnu_Equal(t->name, name))
            return t;
    return nullptr;
}

void mnu_DestroyTemplates()
{
    while (MnuScrollTemplate* t = g_mnu.templates) {
        // The head moves on before the record is freed, as the link lies inside it.
        g_mnu.templates = t->next;
        mnu_Free(t);
    }
}

// Turns a screen entry of kind SCROLL into a live bar lying between its two buttons. When a button
// is missing or the two are not lined up, it traces a message and leaves no bar.
void mnu_CreateScrollBar(MnuScreenEntry* e, int32_t defaultCount)
{
    MnuButton* up = button(e->up);
    MnuButton* down = button(e->down);
    if (!up || !down) {
        mnu_Tracef("ERROR - [SCROLLBAR] primative could not be registered because btns could not be found.");
        return;
    }
    // The track is derived from the buttons' hit rectangles, which the lay-out fills in.
    mnu_LayoutButton(up);
    mnu_LayoutButton(down);
    int32_t orientation;
    // Vertical needs equal x with the up button above; horizontal needs equal y with the up button
    // on the right, so the position then grows toward the up button.
    if (up->x == down->x && up->y <= down->y)
        orientation = 0;
    else if (up->y == down->y && up->x >= down->x)
        orientation = 1;
    else {
        mnu_Tracef("ERROR - [SCROLLBAR] primative could not be registered because btn parameters were not correct.");
        return;
    }
    // Entering a screen again reuses the record, because the window's child list already points at
    // it. Its contents are reset, so the position starts at 0 again.
    auto* bar = static_cast<MnuScrollBar*>(mnu_ListFind(&g_mnu.scrollBars, e->data));
    const bool fresh = bar == nullptr;
    if (fresh && !(bar = static_cast<MnuScrollBar*>(mnu_Alloc(sizeof(MnuScrollBar)))))
        return;
    *bar = MnuScrollBar{};
    mnu_CopyField(bar->name, e->data);
    mnu_CopyField(bar->windowName, up->windowName);
    mnu_CopyField(bar->buttonName, e->button);
    bar->callback = e->handler;
    bar->orientation = orientation;
    if (orientation == 0) {
        bar->left = up->left;
        bar->right = up->right;
        // Three units of space are left beside each button: an up button ending at 120 and a down
        // button starting at 400 give a track from 123 to 397.
        bar->top = up->bottom + 3;
        bar->bottom = down->top - 3;
        bar->thumbX = bar->left;
        bar->thumbY = bar->top;
        bar->thumbWidth = bar->right - bar->left - 1;
        bar->thumbHeight = std::max(15, (bar->bottom - bar->top) / 10);
    } else {
        bar->left = down->right + 3;
        bar->right = up->left - 3;
        bar->top = up->top;
        bar->bottom = up->bottom;
        bar->thumbX = bar->left;
        bar->thumbY = bar->top;
        bar->thumbWidth = std::max(15, (bar->right - bar->left) / 10);
        bar->thumbHeight = bar->bottom - bar->top - 1;
    }
    bar->outline = 0x7F7F7F;
    bar->thumbColor = 0xFFFFFF;
    // Provisional, like the thumb size above: the handler can see them when it is asked for the
    // item count, and mnu_SetScrollCount then replaces them.
    bar->max = 10;
    bar->visible = std::max(1, e->items);
    if (fresh) {
        if (!mnu_ListAdd(&g_mnu.scrollBars, bar->name, bar, MNU_KIND_SCROLLBAR, nullptr)) {
            mnu_Free(bar);
            return;
        }
        if (auto* w = static_cast<MnuWindow*>(mnu_ListFind(&g_mnu.windows, up->windowName)))
            mnu_ListAdd(&w->children, bar->name, bar, MNU_KIND_SCROLLBAR, nullptr);
    }
    up->scroll = down->scroll = bar;
    // This call and the one for the count find the bar by name, so it must be in the registry by
    // now.
    mnu_SetScrollColors(bar->name, e->color1, e->color2);
    // A bound handler is asked with -1 for the count, even when a plain one can only answer 0; the
    // screen's own count serves entries without a handler.
    const int32_t count = e->handler.bound() ? mnu_CallScroll(e->handler, bar, -1) : defaultCount;
    mnu_SetScrollCount(bar->name, count);
}

MnuScrollBar* mnu_FindScrollBar(const char* name)
{
    return static_cast<MnuScrollBar*>(mnu_ListFind(&g_mnu.scrollBars, name));
}

void mnu_SetScrollColors(const char* name, uint32_t color1, uint32_t color2)
{
    if (MnuScrollBar* b = mnu_FindScrollBar(name)) {
        b->thumbColor = color1;
        b->outline = color2;
    }
}

// With a track of 200, 5 items visible and a count of 20, max is 15, the thumb 200 x 5 / 20 = 50
// and the step 150 / 15 = 10 units per item. The thumb is at least 15 units long.
void mnu_SetScrollCount(const char* name, int32_t count)
{
    MnuScrollBar* b = mnu_FindScrollBar(name);
    if (!b)
        return;
    const Track t = trackOf(b);
    const int32_t length = t.end - t.start;
    const int64_t rest = int64_t(count) - b->visible;
    int32_t thumb;
    if (rest >= 1) {
        b->max = int32_t(std::min<int64_t>(rest, INT32_MAX));
        thumb = std::max<int32_t>(15, int32_t(int64_t(length) * b->visible / count));
        b->step = float(length - thumb) / float(rest);
    } else {
        // Everything fits, so the only position is 0 and the thumb fills the track, less 3 units
        // when vertical.
        b->max = 0;
        thumb = std::max(15, length - (b->orientation == 0 ? 3 : 0));
        b->step = float(length - thumb);
    }
    (b->orientation == 0 ? b->thumbHeight : b->thumbWidth) = thumb;
    // The reach of a page click, one item less than is visible; 0 when a single item shows.
    b->grabMargin = int32_t(float(b->visible - 1) * b->step);
    // A move by 0 pulls the old position into the new range, places the thumb and tells the
    // callback.
    mnu_ScrollByEx(b, 0, 1);
}

void mnu_ScrollByEx(MnuScrollBar* b, int32_t delta, int32_t notify)
{
    if (!b)
        return;
    // Added in 64 bits, so a very large delta is clamped instead of overflowing.
    b->position = int32_t(std::clamp<int64_t>(int64_t(b->position) + delta, 0, b->max));
    setThumbStart(b, trackOf(b).start + int32_t(float(b->position) * b->step));
    // Called even if the clamp left the position as it was.
    if (notify)
        mnu_CallScroll(b->callback, b, b->position);
}

void mnu_ScrollBy(MnuScrollBar* b, int32_t delta) { mnu_ScrollByEx(b, delta, 1); }

// The dragging flag holds the button state of the previous pump. A press on the track only sets
// it; the thumb moves from the next pump on, and a release is seen as the flag set with the button
// up.
void mnu_PumpScrollBar(MnuScrollBar* b, const MnuWindow* w)
{
    int32_t px = mouse_Block.x, py = mouse_Block.y;
    if (const MnuCursor* c = g_mnu.cursor) {
        px += c->x;
        py += c->y;
    }
    const int32_t x = mnu_DesignX(px) - w->x, y = mnu_DesignY(py) - w->y;
    const int32_t along = b->orientation == 0 ? y : x, across = b->orientation == 0 ? x : y;
    const Track t = trackOf(b);
    // While dragging, the pointer may stray 10 design units sideways and still count as on the
    // track.
    const int32_t widen = b->dragging ? 10 : 0;
    const bool leftDown = (mouse_Block.buttons & PLAT_MK_LBUTTON) != 0;
    const int32_t before = b->position;
    if (across >= t.lo - widen && across < t.hi + widen && along >= t.start && along < t.end) {
        const int32_t start = thumbStart(b), length = thumbLength(b), centre = start + length / 2;
        // A grab margin of 0 makes the whole track the grab zone, so the thumb jumps to the
        // pointer wherever it is pressed.
        int32_t grabLo = t.start, grabHi = t.end;
        if (b->grabMargin != 0) {
            grabLo = std::min(start, centre - b->grabMargin);
            grabHi = std::max(start + length, centre + b->grabMargin);
        }
        if (along >= grabLo && along < grabHi && b->dragging)
            dragTo(b, along);
        else if (!leftDown && b->dragging)
            dragTo(b, along < grabLo ? grabLo : grabHi); // a click beside the thumb: one page
        b->dragging = leftDown && !g_mnu.buttonsDisabled;
    } else if (leftDown && b->dragging) {
        dragTo(b, along);
    } else {
        b->dragging = 0;
    }
    // dragTo has already reported a changed position; this gives the callback its call in frames
    // without a change too.
    if (b->position == before)
        mnu_CallScroll(b->callback, b, b->position);
}

void mnu_DrawScrollBar(const MnuScrollBar* b, const MnuWindow* w)
{
    const GhwTable& g = g_mnu.ghw;
    if (!g.SelectMaterial || !g.DrawLine || !g.SetDrawColor)
        return;
    g.SelectMaterial(g.GetDefaultMaterial(1), kLineFlags);
    // Lines are drawn with no material; the previous one is kept and put back at the end for
    // whatever draws next.
    GMaterial* previous = g.SetDrawMaterial(nullptr);
    const int32_t l = mnu_PixelX(b->left + w->x), t = mnu_PixelY(b->top + w->y);
    const int32_t r = mnu_PixelX(b->right + w->x), btm = mnu_PixelY(b->bottom + w->y);
    // Script colours carry 24 bits, so full alpha is added.
    g.SetDrawColor(0xFF000000u | b->outline);
    g.DrawLine(l, t, r, t);
    g.DrawLine(r, t, r, btm);
    g.DrawLine(r, btm, l, btm);
    g.DrawLine(l, btm, l, t);
    g.SetDrawColor(0xFF000000u | b->thumbColor);
    if (b->orientation == 0) {
        const int32_t y0 = mnu_PixelY(b->thumbY + w->y), y1 = mnu_PixelY(b->thumbY + b->thumbHeight + w->y);
        // Fills the thumb with lines one pixel apart. The loop counts in pixels rather than design
        // units, so no gaps appear on large screens.
        for (int32_t x = mnu_PixelX(b->left + 3 + w->x), x1 = mnu_PixelX(b->right - 2 + w->x); x < x1; ++x)
            g.DrawLine(x, y0, x, y1);
    } else {
        const int32_t x0 = mnu_PixelX(b->thumbX + w->x), x1 = mnu_PixelX(b->thumbX + b->thumbWidth + w->x);
        for (int32_t y = mnu_PixelY(b->top + 3 + w->y), y1 = mnu_PixelY(b->bottom - 2 + w->y); y < y1; ++y)
            g.DrawLine(x0, y, x1, y);
    }
    g.SetDrawMaterial(previous);
}
