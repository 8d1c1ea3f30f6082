// Screens, windows, buttons and groups, and the frame's pump and render.
#include "audio/music.h"
#include "foundation/input/mouse.h"
#include "foundation/platform/sysblock.h"
#include "ui/menulib/mnu_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Each part between "+" and "|" sets the bit of the first name it contains (with case).
uint32_t buttonFlags(const char* text)
{
    // The position in this table is the bit number, so the order has to agree with the MNU_BUTTON_
    // masks tested elsewhere. "RIGHT|CHECKBOX" hits entries 2 and 7 and gives 4 + 128 = 132.
    static const char* const kNames[] = {"LEFT",       "CENTER",      "RIGHT",   "ACTIVE_ON_DOWN",
                                         "TEXT_ENTRY", "NOGROUPINIT", "BROWSER", "CHECKBOX"};
    uint32_t flags = 0;
    while (text && *text) {
        const char* end = text;
        while (*end && *end != '+' && *end != '|')
            ++end;
        char part[MNU_TEXT_SIZE];
        // A part longer than the buffer is cut, so only its first MNU_TEXT_SIZE - 1 characters are
        // searched for a name.
        size_t n = std::min<size_t>(size_t(end - text), sizeof part - 1);
        std::memcpy(part, text, n);
        part[n] = 0;
        for (uint32_t k = 0; k < 8; ++k)
            if (std::strstr(part, kNames[k])) {
                // Stopping at the first match means one part sets at most one bit, even if it
                // contains several names. Empty parts and unknown names set none.
                flags |= 1u << k;
                break;
            }
        // Steps over a separator but stays on the terminating zero, which is what ends the outer
        // loop.
        text = *end ? end + 1 : end;
    }
    return flags;
}

// Window child lists mix buttons with sprites, texts and scroll bars. The null result lets callers
// skip the others and keeps the cast valid; i must be below l.count.
MnuButton* buttonAt(const MnuList& l, int32_t i)
{
    return l.slots[i].kind == MNU_KIND_BUTTON ? static_cast<MnuButton*>(l.slots[i].element) : nullptr;
}

bool leftDown() { return (mouse_Block.buttons & PLAT_MK_LBUTTON) != 0; }
uint32_t timerTicks() { return sys_Clock.tickCounter.load(); }

// A selected group member keeps counting below 0; it stops short of wrapping.
void countDown(MnuButton* b)
{
    // Decrementing INT32_MIN would be signed overflow, which is undefined in C++.
    if (b->countdown > INT32_MIN)
        --b->countdown;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Group selection after button b of group n was activated.
void selectInGroup(MnuButton* b)
{
    // Group 0 means no group. Dependent members follow the selection of their group and never make
    // one themselves.
    if (b->group == 0 || (b->group & MNU_GROUP_DEPENDENT))
        return;
    const MnuList& l = g_mnu.buttons;
    // The whole group is reset first, b included, so that b is the one member left pressed
    // afterwards.
    for (int32_t i = 0; i < l.count; ++i) {
        auto* o = static_cast<MnuButton*>(l.slots[i].element);
        if (o->group == b->group)
            o->state = MNU_STATE_NORMAL;
    }
    b->state = MNU_STATE_PRESSED;
    // An argument of 0 asks the handler a question instead of passing b->argument. A zero answer
    // takes the selection back and disables the dependents; a button without a handler counts as
    // answering 1.
    int32_t answer = b->onActivate.bound() ? mnu_CallButton(b->onActivate, b, 0) : 1;
    if (!answer)
        b->state = MNU_STATE_NORMAL;
    // Dependents carry the same number with MNU_GROUP_DEPENDENT set, so selecting in group 3
    // enables or disables the buttons whose block said GROUP -3.
    for (int32_t i = 0; i < l.count; ++i) {
        auto* o = static_cast<MnuButton*>(l.slots[i].element);
        if (o->group == (b->group | MNU_GROUP_DEPENDENT))
            o->state = answer ? MNU_STATE_NORMAL : MNU_STATE_DISABLED;
    }
}

// The work of an activation: countdown or toggle, state 2, the press sound,
// then the handler. True when a handler ran.
bool activate(MnuButton* b)
{
    // A checkbox keeps its look through the CHECKED bit and gets no countdown, so pointerPass goes
    // on handling it in the next frame. Other buttons show the pressed state for MNU_PRESS_FRAMES.
    if (b->flags & MNU_BUTTON_CHECKBOX)
        b->input ^= MNU_INPUT_CHECKED;
    else
        b->countdown = MNU_PRESS_FRAMES;
    b->state = MNU_STATE_PRESSED;
    mnu_PlaySound(b->sound, g_mnu.sound.buttonDown);
    if (!b->onActivate.bound())
        return false;
    // The group is settled before the handler gets its real argument, so the handler already sees
    // the new selection in the button states.
    if (b->group != 0)
        selectInGroup(b);
    // An open text entry is closed before the handler runs, so the handler does not start with the
    // entry still active.
    if (g_mnu.entry)
        mnu_EndTextEntry();
    mnu_CallButton(b->onActivate, b, b->argument);
    return true;
}

// Runs each button of one window through its pointer states: count down a press, skip disabled and
// selected ones, track hover and hold, then activate. Both flags that lead to an activation, HELD
// and PENDING, live in b->input, so a press can span many frames.
void pointerPass(MnuWindow* w, bool freshPress)
{
    if (g_mnu.buttonsDisabled)
        return;
    const int32_t x = mnu_DesignX(mouse_Block.x), y = mnu_DesignY(mouse_Block.y);
    const bool down = leftDown();
    for (int32_t i = 0; i < w->children.count; ++i) {
        // Hover handlers run inside this loop and may end the frame, so the flag is read again
        // before the next child is touched.
        if (g_mnu.stop)
            return;
        MnuButton* b = buttonAt(w->children, i);
        if (!b)
            continue;
        // Button areas are relative to the window, and the right and bottom edges are excluded.
        // With w->x 100, left 10 and right 20, the pointer is inside from 110 to 119, so two
        // buttons that touch never both claim it.
        const bool inside = x >= b->left + w->x && x < b->right + w->x && y >= b->top + w->y && y < b->bottom + w->y;
        // Only a press that began over the button may hold it: a press
        // elsewhere that is released here activates nothing.
        if (!down)
            b->input &= ~MNU_INPUT_OWNS_PRESS;
        else if (freshPress && inside)
            b->input |= MNU_INPUT_OWNS_PRESS;
        // While the count is above 0 the button ignores the pointer, which keeps the pressed look
        // on screen. The ownership bit was updated above this, so a release during the countdown
        // is still noticed.
        if (b->state == MNU_STATE_PRESSED && b->countdown > 0) {
            --b->countdown;
            continue;
        }
        if (b->state == MNU_STATE_DISABLED)
            continue;
        // The selected member of a group stays pressed and takes no pointer input until another
        // member is chosen. Its count runs on below 0, and hotKeyPass reads a non-zero count as a
        // reason to skip it too.
        if (b->group != 0 && !(b->group & MNU_GROUP_DEPENDENT) && b->state == MNU_STATE_PRESSED) {
            countDown(b);
            continue;
        }
        if (inside) {
            // The INSIDE bit makes the sound and the handler happen once per visit rather than
            // once per frame.
            if (!(b->input & MNU_INPUT_INSIDE)) {
                mnu_PlaySound(b->inSound, g_mnu.sound.hoverIn);
                b->input |= MNU_INPUT_INSIDE;
                mnu_CallButton(b->onHoverIn, b, b->argument);
            }
            // A checked box stays in the pressed state under the pointer; without this test
            // hovering would make it look unchecked.
            if (!(b->input & MNU_INPUT_CHECKED))
                b->state = MNU_STATE_LIT;
            // ACTIVE_ON_DOWN turns the hold into a pending activation at once. The press is still
            // owned afterwards, so an ungrouped button that is kept held fires again each time its
            // countdown has run out.
            if (down && (b->input & MNU_INPUT_OWNS_PRESS)) {
                b->input |= MNU_INPUT_HELD;
                if (b->flags & MNU_BUTTON_ACTIVE_ON_DOWN)
                    b->input = (b->input & ~MNU_INPUT_HELD) | MNU_INPUT_PENDING;
            } else if (!down && (b->input & MNU_INPUT_HELD)) {
                // The normal case: the button was held in an earlier frame and has now been
                // released with the pointer still over it.
                b->input = (b->input & ~MNU_INPUT_HELD) | MNU_INPUT_PENDING;
            }
        } else {
            // Leaving drops the hold but not the ownership of the press. Sliding back in with the
            // mouse button still down takes hold again, while a release outside activates nothing.
            b->input &= ~MNU_INPUT_HELD;
            b->state = (b->input & MNU_INPUT_CHECKED) ? MNU_STATE_PRESSED : MNU_STATE_NORMAL;
            if (b->input & MNU_INPUT_INSIDE) {
                // The hover-out handler runs before INSIDE is cleared, so it still finds the bit
                // set.
                mnu_PlaySound(b->outSound, g_mnu.sound.hoverOut);
                mnu_CallButton(b->onHoverOut, b, b->argument);
                b->input &= ~MNU_INPUT_INSIDE;
            }
        }
        // The bit is cleared before the activation, so one click is acted on once, even if the
        // handler looks at or changes b->input.
        if (b->input & MNU_INPUT_PENDING) {
            b->input &= ~MNU_INPUT_PENDING;
            if (activate(b)) {
                // Set after the handler has returned, because a handler that calls mnu_EnterScreen
                // gets the flag reset to 0 there. Ending the pass matters since the handler may
                // have hidden this window or changed the lists. A button without a handler does
                // not end the pass.
                g_mnu.stop = 1;
                return;
            }
        }
    }
}

// Reads one key event and gives it to the first button, in window and child order, whose hot key
// matches. mnu_Pump calls it only when no text entry is open and hot keys are enabled.
void hotKeyPass()
{
    const KeyEvent e = kbd_GetKeyEvent();
    if (!e)
        return;
    // A non-zero result from the filter means the event has been dealt with, and no button sees
    // it.
    if (g_mnu.keyFilter && g_mnu.keyFilter(e))
        return;
    // The character is in the second byte of the event. It is 0 for keys without one, and the
    // match below rejects 0.
    const char ch = char(e >> 8);
    bool used = false;
    const MnuList& windows = g_mnu.windows;
    for (int32_t wi = 0; wi < windows.count && !g_mnu.stop; ++wi) {
        auto* w = static_cast<MnuWindow*>(windows.slots[wi].element);
        if (!w->visible)
            continue;
        for (int32_t i = 0; i < w->children.count && !g_mnu.stop; ++i) {
            MnuButton* b = buttonAt(w->children, i);
            if (!b)
                continue;
            // A button still showing its press, or a selected group member, cannot take the key.
            // The loop goes on, so a later button with the same letter may get it.
            if (b->state == MNU_STATE_PRESSED && b->countdown != 0) {
                countDown(b);
                continue;
            }
            if (b->state == MNU_STATE_DISABLED)
                continue;
            // Only the typed character is folded to upper case; mnu_LayoutButton already stores
            // the hot key that way. The used flag keeps two buttons with the same letter from both
            // reacting.
            if (ch != 0 && !used && b->hotKey != 0 && upper(ch) == char(b->hotKey)) {
                b->input |= MNU_INPUT_PENDING;
                used = true;
            }
            if (b->input & MNU_INPUT_PENDING) {
                b->input &= ~MNU_INPUT_PENDING;
                b->countdown = MNU_PRESS_FRAMES;
                b->state = MNU_STATE_PRESSED;
                mnu_PlaySound(b->sound, g_mnu.sound.buttonDown);
                // Unlike pointerPass, this does not set g_mnu.stop itself. The remaining buttons
                // are still visited unless the handler has set it.
                if (b->onActivate.bound()) {
                    if (b->group != 0)
                        selectInGroup(b);
                    if (g_mnu.entry)
                        mnu_EndTextEntry();
                    mnu_CallButton(b->onActivate, b, b->argument);
                }
            }
        }
    }
}

// The text a button shows this frame, and its string when it has one.
const char* buttonText(MnuButton* b, MnuString** string)
{
    *string = nullptr;
    if (mnu_IsNone(b->stringName))
        return nullptr;
    // An entry button shows the buffer of the text named by its STRING. The copy lands in b->text,
    // so if the text cannot be found the last copy stays visible.
    if (b->flags & MNU_BUTTON_TEXT_ENTRY) {
        if (auto* t = static_cast<MnuText*>(mnu_ListFind(&g_mnu.texts, b->stringName))) {
            mnu_ResolveText(t);
            mnu_CopyField(b->text, t->buffer ? t->buffer : "");
        }
        return b->text;
    }
    // Outside a group the handler is asked with 0 and the string is looked up again each frame, so
    // a changed listIndex shows at once. Group members look it up once and keep the result.
    if (b->group == 0 || !b->stringResolved) {
        if (b->group == 0 && b->onActivate.bound())
            mnu_CallButton(b->onActivate, b, 0);
        b->string = mnu_FindListString(b->stringName, b->listIndex);
        b->stringResolved = 1;
    }
    *string = b->string;
    return b->string ? b->string->text : nullptr;
}

// Draws picture, label, hot key underline and caret, in that order, from positions relative to the
// window. The handler is called with 0 first so that it can update the button before anything is
// read from it.
void drawButton(MnuButton* b, const MnuWindow* w)
{
    if (b->onActivate.bound())
        mnu_CallButton(b->onActivate, b, 0);
    const int32_t x = b->x + w->x, y = b->y + w->y;
    MnuImage* image = nullptr;
    if (!mnu_IsNone(b->imageName)) {
        // BROWSER buttons draw the image already stored in b->image. The others look theirs up by
        // name and listIndex each frame.
        image = (b->flags & MNU_BUTTON_BROWSER) ? b->image : mnu_FindListImage(b->imageName, b->listIndex);
        mnu_DrawImageCell(image, x, y, b->width, b->height, b->state, 0);
        // With the picture not loaded, the label is placed as for a button without one, since the
        // image size cannot be relied on for the layout.
        if (image && image->state == MNU_IMAGE_UNLOADED)
            image = nullptr;
    }
    if (!b->fontResolved) {
        b->font = mnu_FindFont(b->fontName);
        b->fontResolved = 1;
    }
    MnuString* string = nullptr;
    const char* text = buttonText(b, &string);
    const bool caret = g_mnu.entry && mnu_Equal(g_mnu.entry->name, b->stringName);
    // The caret has to appear in an empty field too, so a button with an open entry is drawn even
    // without text.
    if (b->font && ((text && text[0]) || caret)) {
        const char* shown = text ? text : "";
        const int32_t align = (b->flags & MNU_BUTTON_LEFT) ? MNU_ALIGN_LEFT
            : (b->flags & MNU_BUTTON_RIGHT)                ? MNU_ALIGN_RIGHT
                                                           : MNU_ALIGN_CENTER;
        int32_t tw = 0, th = 0;
        // A blank stands in for empty text to get a line height. Its width is then dropped, so
        // that the caret starts exactly at the text position.
        mnu_MeasureText(shown[0] ? shown : " ", b->font, &tw, &th, b->scale);
        if (!shown[0])
            tw = 0;
        int32_t tx = x, ty = y;
        if (image) {
            // The cells for the states are stacked in one image, so the label is centred on one
            // cell, not on the full height. Height 96 with 4 cells gives 24, and a text 10 high
            // starts at y + 7. The cell count must not be 0.
            const int32_t cellHeight = image->height / image->cells;
            ty = y + cellHeight / 2 - th / 2;
            // LEFT and RIGHT put the label beside the picture with a gap of 5. For x 200, image
            // width 100 and text width 40, tx is 155 for LEFT, 305 for RIGHT and 230 when centred
            // over it.
            tx = align == MNU_ALIGN_LEFT   ? x - 5 - tw
                : align == MNU_ALIGN_RIGHT ? x + image->width + 5
                                           : x + image->width / 2 - tw / 2;
        } else {
            // Without a picture x is an anchor: the left edge of the text for LEFT, its right edge
            // for RIGHT, its middle otherwise.
            tx = align == MNU_ALIGN_LEFT ? x : align == MNU_ALIGN_RIGHT ? x - tw : x - tw / 2;
        }
        const uint32_t color = mnu_StateColor(b->font, b->state);
        mnu_DrawString(shown, b->font, tx, ty, color, b->scale);
        // hotWidth is measured by mnu_LayoutButton, which for a newly drawn button runs at the end
        // of this function, so the underline first appears in the next frame.
        if (string && string->hot >= 0 && b->hotWidth > 0) {
            const GhwTable& g = g_mnu.ghw;
            const int32_t ly = mnu_PixelY(ty + th - 2);
            // The line is drawn with no material, and the previous one is put back so that later
            // drawing is not affected.
            GMaterial* previous = g.SetDrawMaterial(nullptr);
            g.SetDrawColor(0xFF000000u | color);
            g.DrawLine(mnu_PixelX(tx + b->hotOffset), ly, mnu_PixelX(tx + b->hotOffset + b->hotWidth), ly);
            g.SetDrawMaterial(previous);
        }
        if (caret) {
            // The counter runs from 32 down to -32 and starts over. It is above 0 for 32 of those
            // 65 draws, and the caret shows only then.
            if (--g_mnu.blink < -32)
                g_mnu.blink = 32;
            if (b->state == MNU_STATE_PRESSED && g_mnu.blink > 0) {
                // Empty text on a picture has no useful start position, so the caret goes to the
                // middle of the image.
                const int32_t cx = !shown[0] && image ? x + image->width / 2 : tx + tw;
                mnu_DrawString("_", b->font, cx, ty, color, b->scale);
            }
        }
    }
    if (!b->laidOut)
        mnu_LayoutButton(b);
}

// Acquires the images of the window and its sprites. The early return keeps acquire and release in
// pairs when a window is shown twice. Button images are acquired separately, in mnu_LayoutButton.
void showWindow(MnuWindow* w)
{
    if (w->visible)
        return;
    w->image = mnu_AcquireImage(w->imageName);
    for (int32_t i = 0; i < w->children.count; ++i)
        if (w->children.slots[i].kind == MNU_KIND_SPRITE) {
            auto* s = static_cast<MnuSprite*>(w->children.slots[i].element);
            s->image = mnu_AcquireImage(s->imageName);
        }
    w->visible = 1;
}

void hideWindow(MnuWindow* w)
{
    if (!w->visible)
        return;
    // Release goes by name, so the pointer serves as the record that the acquire worked. It is
    // cleared afterwards, and a later show starts afresh.
    if (w->image)
        mnu_ReleaseImage(w->imageName);
    w->image = nullptr;
    for (int32_t i = 0; i < w->children.count; ++i)
        if (w->children.slots[i].kind == MNU_KIND_SPRITE) {
            auto* s = static_cast<MnuSprite*>(w->children.slots[i].element);
            if (s->image)
                mnu_ReleaseImage(s->imageName);
            s->image = nullptr;
        }
    w->visible = 0;
}

MnuScreenEntry* entryAt(int32_t i) { return static_cast<MnuScreenEntry*>(g_mnu.screens.slots[i].element); }

} // namespace

// ---------------------------------------------------------------- blocks

int32_t mnu_MakeWindow(MnuBlock* b)
{
    // The window belongs to this function until mnu_ListAdd accepts it, which is why a failed add
    // frees it here. Unknown keys are ignored, and a repeated key overwrites the earlier value.
    auto* w = static_cast<MnuWindow*>(mnu_Alloc(sizeof(MnuWindow)));
    if (!w)
        return 0;
    mnu_CopyField(w->name, b->name);
    for (int32_t i = 0; i < b->count; ++i) {
        const MnuPair& p = b->pairs[i];
        if (mnu_Equal(p.key, "IMAGE"))
            mnu_CopyField(w->imageName, p.value);
        else if (mnu_Equal(p.key, "X"))
            w->x = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "Y"))
            w->y = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "WIDTH"))
            w->width = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "HEIGHT"))
            w->height = mnu_ReadCoord(p.value);
        else if (mnu_Equal(p.key, "ZORDER"))
            w->zorder = mnu_ReadInt(p.value);
    }
    if (!mnu_ListAdd(&g_mnu.windows, b->name, w, MNU_KIND_WINDOW, mnu_DestroyWindow)) {
        mnu_Free(w);
        return 0;
    }
    return 1;
}

// The children are also held by other lists, as buttons are by g_mnu.buttons. mnu_MakeButton adds
// them here with no destroy function, so this list only refers to them.
void mnu_DestroyWindow(void* element) { mnu_ListClear(&static_cast<MnuWindow*>(element)->children); }

// Builds a button and enters it in two lists: g_mnu.buttons, which the group functions search, and
// the child list of its window, which the input and drawing passes walk. A non-zero hotKey selects
// the short form without an area.
int32_t mnu_MakeButton(MnuBlock* b, int32_t hotKey)
{
    auto* n = static_cast<MnuButton*>(mnu_Alloc(sizeof(MnuButton)));
    if (!n)
        return 0;
    mnu_CopyField(n->name, b->name);
    // These defaults hold when the block gives no SCALE or INTENSITY.
    n->scale = 1.0f;
    n->intensity = 0x10000;
    n->hotKey = hotKey;
    const bool full = hotKey == 0; // ESCAPECB and ENTERCB take five keys only
    for (int32_t i = 0; i < b->count; ++i) {
        const char* k = b->pairs[i].key;
        const char* v = b->pairs[i].value;
        if (mnu_Equal(k, "WND"))
            mnu_CopyField(n->windowName, v);
        else if (mnu_Equal(k, "CALLBACK"))
            mnu_CopyField(n->callbackName, v);
        else if (mnu_Equal(k, "SOUND"))
            mnu_CopyField(n->sound, v);
        else if (mnu_Equal(k, "PARAM1"))
            mnu_CopyField(n->param1, v);
        else if (mnu_Equal(k, "PARAM2"))
            mnu_CopyField(n->param2, v);
        else if (!full)
            continue;
        else if (mnu_Equal(k, "X"))
            n->x = mnu_ReadCoord(v);
        else if (mnu_Equal(k, "Y"))
            n->y = mnu_ReadCoord(v);
        else if (mnu_Equal(k, "WIDTH"))
            n->width = mnu_ReadCoord(v);
        else if (mnu_Equal(k, "HEIGHT"))
            n->height = mnu_ReadCoord(v);
        else if (mnu_Equal(k, "IMAGE"))
            mnu_CopyField(n->imageName, v);
        else if (mnu_Equal(k, "STRING"))
            mnu_CopyField(n->stringName, v);
        else if (mnu_Equal(k, "FONT"))
            mnu_CopyField(n->fontName, v);
        else if (mnu_Equal(k, "IN_HOVER_CALLBACK"))
            mnu_CopyField(n->hoverInName, v);
        else if (mnu_Equal(k, "OUT_HOVER_CALLBACK"))
            mnu_CopyField(n->hoverOutName, v);
        else if (mnu_Equal(k, "FLAGS"))
            n->flags = buttonFlags(v);
        else if (mnu_Equal(k, "GROUP")) {
            // A negative number marks a dependent of the group, so -3 becomes 3 with
            // MNU_GROUP_DEPENDENT set. The negation is done in 64 bits because -INT32_MIN does not
            // fit in 32.
            int32_t g = mnu_ReadInt(v);
            n->group = g < 0 ? uint32_t(-int64_t(g)) | MNU_GROUP_DEPENDENT : uint32_t(g);
        } else if (mnu_Equal(k, "SCALE"))
            n->scale = mnu_ReadFloat(v);
        else if (mnu_Equal(k, "INTENSITY"))
            n->intensity = mnu_ReadFixed(v);
        else if (mnu_Equal(k, "IN_SOUND"))
            mnu_CopyField(n->inSound, v);
        else if (mnu_Equal(k, "OUT_SOUND"))
            mnu_CopyField(n->outSound, v);
    }
    if (!full)
        n->laidOut = 1; // no area: nothing to lay out
    if (!mnu_ListAdd(&g_mnu.buttons, b->name, n, MNU_KIND_BUTTON, nullptr)) {
        mnu_Free(n);
        return 0;
    }
    // The window must have been made before its buttons. If the name is not found, the button
    // still exists and counts in its group, but is not put into a window here. When the second add
    // fails the button is not freed, as the first list already holds it.
    if (auto* w = static_cast<MnuWindow*>(mnu_ListFind(&g_mnu.windows, n->windowName)))
        if (!mnu_ListAdd(&w->children, n->name, n, MNU_KIND_BUTTON, nullptr))
            return 0;
    return 1;
}

// Turns one block into several entries that share the block's name, one for each pair that is not
// a shared value. mnu_EnterScreen and mnu_LeaveScreen later pick them out by that name and by
// kind.
int32_t mnu_MakeScreen(MnuBlock* b)
{
    // Values that belong to the block as a whole: the first of each counts.
    const char* firstOf[5] = {};
    // The order fixes the index used below: 0 goes with MUSICVARNUM, 1 with INIT_CALLBACK, 2 with
    // GROUP, 3 with PUMP and 4 with UNINIT_CALLBACK.
    static const char* const kShared[5] = {"MUSICVAL", "INIT_DATA", "GROUP_DEF_BUTTON", "PUMP_RATE", "UNINIT_DATA"};
    // Collected in a pass of their own, so a shared value may stand before or after the pair that
    // uses it.
    for (int32_t i = 0; i < b->count; ++i)
        for (int32_t k = 0; k < 5; ++k)
            if (!firstOf[k] && mnu_Equal(b->pairs[i].key, kShared[k]))
                firstOf[k] = b->pairs[i].value;
    for (int32_t i = 0; i < b->count; ++i) {
        const char* k = b->pairs[i].key;
        const char* v = b->pairs[i].value;
        bool shared = false;
        for (const char* s : kShared)
            shared = shared || mnu_Equal(k, s);
        // Shared values are stored inside the entries that need them and get no entry themselves.
        if (shared)
            continue;
        auto* e = static_cast<MnuScreenEntry*>(mnu_Alloc(sizeof(MnuScreenEntry)));
        // Entries added for earlier pairs stay in the list when this fails.
        if (!e)
            return 0;
        mnu_CopyField(e->name, b->name);
        if (mnu_Equal(k, "WND")) {
            e->kind = MNU_ENTRY_WND;
            mnu_CopyField(e->data, v);
        } else if (mnu_Equal(k, "MUSICVARNUM")) {
            e->kind = MNU_ENTRY_MUSIC;
            e->number = mnu_ReadInt(v);
            // Every MUSICVARNUM in the block gets the same value, the first MUSICVAL.
            e->value = mnu_ReadInt(firstOf[0]);
        } else if (mnu_Equal(k, "CURSOR")) {
            e->kind = MNU_ENTRY_CURSOR;
            mnu_CopyField(e->data, v);
        } else if (mnu_Equal(k, "SCROLL")) {
            // The template is copied into the entry, so it must already be known at this point.
            // For an unknown name the entry is still added, but without the SCROLL kind or its
            // data.
            if (const MnuScrollTemplate* t = mnu_FindTemplate(v)) {
                e->kind = MNU_ENTRY_SCROLL;
                mnu_CopyField(e->data, t->name);
                mnu_CopyField(e->up, t->up);
                mnu_CopyField(e->down, t->down);
                mnu_CopyField(e->callback, t->callback);
                mnu_CopyField(e->button, t->button);
                e->items = t->items;
                e->color1 = t->color1;
                e->color2 = t->color2;
            }
        } else if (mnu_Equal(k, "INIT_CALLBACK")) {
            e->kind = MNU_ENTRY_INIT;
            mnu_CopyField(e->data, v);
            mnu_CopyField(e->text, firstOf[1]);
        } else if (mnu_Equal(k, "GROUP")) {
            e->kind = MNU_ENTRY_GROUP;
            e->number = mnu_ReadInt(v);
            mnu_CopyField(e->text, firstOf[2]);
        } else if (mnu_Equal(k, "PUMP")) {
            e->kind = MNU_ENTRY_PUMP;
            mnu_CopyField(e->data, v);
            e->rate = mnu_ReadFloat(firstOf[3]);
        } else if (mnu_Equal(k, "UNINIT_CALLBACK")) {
            e->kind = MNU_ENTRY_UNINIT;
            mnu_CopyField(e->data, v);
            mnu_CopyField(e->text, firstOf[4]);
        } else if (mnu_Equal(k, "RENDER_CALLBACK")) {
            e->kind = MNU_ENTRY_RENDER;
            mnu_CopyField(e->data, v);
        }
        if (!mnu_ListAdd(&g_mnu.screens, b->name, e, MNU_KIND_SCREEN, nullptr)) {
            mnu_Free(e);
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------- look-ups and windows

MnuWindow* mnu_FindWindow(const char* name)
{
    return static_cast<MnuWindow*>(mnu_FindTraced(&g_mnu.windows, name, "[WND]"));
}

MnuButton* mnu_FindButton(const char* name)
{
    return static_cast<MnuButton*>(mnu_FindTraced(&g_mnu.buttons, name, "[BUTTON]"));
}

// An unknown name changes nothing, and showing a visible window again has no effect.
void mnu_ShowWindow(const char* name)
{
    if (MnuWindow* w = mnu_FindWindow(name))
        showWindow(w);
}

void mnu_HideWindow(const char* name)
{
    if (MnuWindow* w = mnu_FindWindow(name))
        hideWindow(w);
}

// Sets both switches. Calling it with 0 therefore also turns hot keys back on if
// mnu_DisableHotKeys had turned them off.
void mnu_DisableInput(int32_t flag)
{
    g_mnu.buttonsDisabled = flag;
    g_mnu.hotKeysDisabled = flag;
}

// Leaves the pointer working, and an open text entry still gets its keys.
void mnu_DisableHotKeys(int32_t flag) { g_mnu.hotKeysDisabled = flag; }

// Holds a single filter: a new one replaces the old, and null removes it.
void mnu_SetKeyFilter(int32_t (*filter)(KeyEvent)) { g_mnu.keyFilter = filter; }

// ---------------------------------------------------------------- buttons and groups

void mnu_LayoutButton(MnuButton* b)
{
    // Works out the pointer area and the hot key once per button. Later changes to position,
    // string or scale do not move the area unless laidOut is cleared.
    if (b->laidOut)
        return;
    // Set before the work, so a missing image or font is not tried again each frame.
    b->laidOut = 1;
    if (!(b->flags & MNU_BUTTON_BROWSER) && !b->image)
        b->image = mnu_AcquireImage(b->imageName);
    if (!b->fontResolved) {
        b->font = mnu_FindFont(b->fontName);
        b->fontResolved = 1;
    }
    // A text entry has no fixed string, so its area can only come from an image and it gets no hot
    // key here.
    MnuString* s = (b->flags & MNU_BUTTON_TEXT_ENTRY) || mnu_IsNone(b->stringName)
        ? nullptr
        : mnu_FindListString(b->stringName, b->listIndex);
    // The area covers one cell of the stacked image, the same height drawButton uses to centre the
    // label.
    if (b->image) {
        b->left = b->x;
        b->top = b->y;
        b->right = b->x + b->image->width;
        b->bottom = b->y + b->image->height / b->image->cells;
    } else if (b->font && s) {
        int32_t w = 0, h = 0;
        mnu_MeasureText(s->text, b->font, &w, &h, b->scale);
        // The same alignment as in drawButton without a picture, plus a margin of 5 on each side.
        // For x 100 and a centred text 40 wide, the text starts at 80 and the area runs from 75 to
        // 125.
        const int32_t left = (b->flags & MNU_BUTTON_LEFT) ? b->x
            : (b->flags & MNU_BUTTON_RIGHT)               ? b->x - w
                                                          : b->x - w / 2;
        b->left = left - 5;
        b->top = b->y - 5;
        b->right = left + w + 5;
        b->bottom = b->y + h + 5;
    }
    // A negative hot means the string has no marked letter. The second test rejects an index that
    // points at the end of the text.
    if (s && s->hot >= 0 && s->text[s->hot]) {
        b->hotKey = uint8_t(upper(s->text[s->hot]));
        char prefix[MNU_TEXT_SIZE];
        mnu_CopyField(prefix, s->text, std::min<int32_t>(s->hot + 1, MNU_TEXT_SIZE));
        // The width of the text before the marked letter is where drawButton starts the underline;
        // the letter's own width gives its length.
        mnu_MeasureText(prefix, b->font, &b->hotOffset, nullptr, b->scale);
        const char letter[2] = {s->text[s->hot], 0};
        mnu_MeasureText(letter, b->font, &b->hotWidth, nullptr, b->scale);
    }
}

// Picks the selected member of a group and sets the dependents to match. Group 0 is refused, since
// it would take in every ungrouped button.
void mnu_InitGroup(int32_t group, const char* defaultButton)
{
    if (group == 0)
        return;
    const uint32_t n = uint32_t(group);
    const MnuList& l = g_mnu.buttons;
    MnuButton* chosen = nullptr;
    const bool byName = !mnu_IsNone(defaultButton);
    for (int32_t i = 0; i < l.count; ++i) {
        auto* b = static_cast<MnuButton*>(l.slots[i].element);
        if (b->group != n)
            continue;
        b->state = MNU_STATE_NORMAL;
        // The reset above still applies to members after the chosen one, so no old selection
        // survives further down the list.
        if (chosen)
            continue;
        // With a default name that button is chosen. Otherwise it is the first member whose
        // handler answers non-zero to an argument of 0.
        if (byName ? mnu_Equal(b->name, defaultButton)
                   : b->onActivate.bound() && mnu_CallButton(b->onActivate, b, 0) != 0) {
            b->state = MNU_STATE_PRESSED;
            chosen = b;
        }
    }
    // Dependents start disabled and stay so if nothing was chosen or the chosen button has no
    // handler.
    for (int32_t i = 0; i < l.count; ++i) {
        auto* b = static_cast<MnuButton*>(l.slots[i].element);
        if (b->group == (n | MNU_GROUP_DEPENDENT))
            b->state = MNU_STATE_DISABLED;
    }
    if (!chosen || !chosen->onActivate.bound())
        return;
    // Only a chosen button with no flags at all has its action run here. NOGROUPINIT is one of the
    // flags that prevent it.
    if (chosen->flags == 0)
        mnu_CallButton(chosen->onActivate, chosen, chosen->argument);
    // Asked after the action above, so the answer reflects what that action changed.
    if (mnu_CallButton(chosen->onActivate, chosen, 0) != 0)
        for (int32_t i = 0; i < l.count; ++i) {
            auto* b = static_cast<MnuButton*>(l.slots[i].element);
            if (b->group == (n | MNU_GROUP_DEPENDENT))
                b->state = MNU_STATE_NORMAL;
        }
}

// ---------------------------------------------------------------- screens

void mnu_EnterScreen(const char* screen, int32_t count)
{
    // Works in passes: windows, music, cursor and callbacks first, then groups, init handlers,
    // button states and scroll bars. Each pass may rely on what the ones before it set up.
    g_mnu.stop = 0;
    const int32_t entries = g_mnu.screens.count;
    for (int32_t i = 0; i < entries && !g_mnu.stop; ++i) {
        MnuScreenEntry* e = entryAt(i);
        if (!mnu_Equal(e->name, screen))
            continue;
        switch (e->kind) {
        case MNU_ENTRY_WND:
            mnu_ShowWindow(e->data);
            break;
        case MNU_ENTRY_MUSIC:
            music_SetVar(e->number, e->value);
            break;
        case MNU_ENTRY_CURSOR:
            mnu_SetCursor(e->data);
            break;
        case MNU_ENTRY_PUMP:
            // Only a plain function can serve as the pump or render callback; any other kind of
            // handler leaves it empty.
            g_mnu.pumpCallback = e->handler.kind == MnuHandlerKind::Plain ? e->handler.fn.plain : nullptr;
            // RATE is turned into timer ticks at 60 per unit, so 0.5 gives a period of 30. A rate
            // of 0 or less gives 0, which lets the callback run whenever the tick has advanced.
            g_mnu.pumpPeriod = e->rate > 0 ? uint32_t(e->rate * 60.0f) : 0;
            g_mnu.pumpDue = timerTicks() - 1; // due at once
            break;
        case MNU_ENTRY_RENDER:
            g_mnu.renderCallback = e->handler.kind == MnuHandlerKind::Plain ? e->handler.fn.plain : nullptr;
            break;
        default:
            break;
        }
    }
    for (int32_t i = 0; i < g_mnu.screens.count; ++i) {
        MnuScreenEntry* e = entryAt(i);
        if (e->kind == MNU_ENTRY_GROUP && mnu_Equal(e->name, screen))
            mnu_InitGroup(e->number, e->text);
    }
    // Init handlers run with the windows visible and the groups set, so they can still change
    // either.
    for (int32_t i = 0; i < g_mnu.screens.count; ++i) {
        MnuScreenEntry* e = entryAt(i);
        if (e->kind == MNU_ENTRY_INIT && e->handler.bound() && mnu_Equal(e->name, screen))
            mnu_CallScreen(e->handler, e);
    }
    for (int32_t wi = 0; wi < g_mnu.windows.count; ++wi) {
        auto* w = static_cast<MnuWindow*>(g_mnu.windows.slots[wi].element);
        if (!w->visible)
            continue;
        for (int32_t i = 0; i < w->children.count; ++i)
            if (MnuButton* b = buttonAt(w->children, i)) {
                // Covers all visible windows, not just those of this screen, and overwrites the
                // states mnu_InitGroup gave. The call with 0 that follows lets each handler set
                // the state of its button again.
                b->state = MNU_STATE_NORMAL;
                if (b->onActivate.bound())
                    mnu_CallButton(b->onActivate, b, 0);
            }
    }
    for (int32_t i = 0; i < g_mnu.screens.count; ++i) {
        MnuScreenEntry* e = entryAt(i);
        if (e->kind == MNU_ENTRY_SCROLL && mnu_Equal(e->name, screen))
            mnu_CreateScrollBar(e, count);
    }
    // Comes last, once the new windows have acquired their images. An image used by both screens
    // is then still held while it changes hands.
    mnu_DropHeldOverImages();
}

void mnu_LeaveScreen(const char* screen)
{
    // Cleared first, so no frame callback of the old screen stays installed while it is taken
    // down.
    g_mnu.pumpCallback = nullptr;
    g_mnu.renderCallback = nullptr;
    // The handlers run before any window is hidden and can still use what is on screen.
    for (int32_t i = 0; i < g_mnu.screens.count; ++i) {
        MnuScreenEntry* e = entryAt(i);
        if (e->kind == MNU_ENTRY_UNINIT && e->handler.bound() && mnu_Equal(e->name, screen))
            mnu_CallScreen(e->handler, e);
    }
    // Must come before the hiding below, which releases the images. mnu_EnterScreen ends the hold.
    mnu_HoldOverImages();
    for (int32_t i = 0; i < g_mnu.screens.count; ++i) {
        MnuScreenEntry* e = entryAt(i);
        if (!mnu_Equal(e->name, screen))
            continue;
        if (e->kind == MNU_ENTRY_WND)
            mnu_HideWindow(e->data);
        else if (e->kind == MNU_ENTRY_CURSOR)
            mnu_ClearCursor();
    }
}

// ---------------------------------------------------------------- the frame

void mnu_Pump()
{
    // One frame of input: sprites, pointer and scroll bars for each window, then keys, cursor and
    // the timed callback. A set g_mnu.stop ends it early, since a handler may have changed the
    // screen.
    ++g_mnu.pumpFrames;
    g_mnu.stop = 0;
    const bool down = leftDown();
    // True only in the frame in which the button goes down. The previous state is stored at once,
    // before any early exit, so a press that led to a new screen does not count as fresh there.
    const bool freshPress = down && !g_mnu.leftWasDown;
    g_mnu.leftWasDown = down;
    for (int32_t wi = 0; wi < g_mnu.windows.count && !g_mnu.stop; ++wi) {
        auto* w = static_cast<MnuWindow*>(g_mnu.windows.slots[wi].element);
        if (!w->visible)
            continue;
        for (int32_t i = 0; i < w->children.count; ++i)
            if (w->children.slots[i].kind == MNU_KIND_SPRITE)
                mnu_StepSprite(static_cast<MnuSprite*>(w->children.slots[i].element));
        pointerPass(w, freshPress);
        if (g_mnu.stop)
            break;
        for (int32_t i = 0; i < w->children.count && !g_mnu.stop; ++i)
            if (w->children.slots[i].kind == MNU_KIND_SCROLLBAR)
                mnu_PumpScrollBar(static_cast<MnuScrollBar*>(w->children.slots[i].element), w);
    }
    // An open text entry takes the keys in place of the hot keys, so typed letters do not set off
    // buttons.
    if (!g_mnu.stop) {
        if (g_mnu.entry)
            mnu_TextEntryKeys();
        else if (!g_mnu.hotKeysDisabled)
            hotKeyPass();
    }
    if (g_mnu.stop)
        return;
    mnu_PumpCursor();
    // Read here, after the handlers, so a callback cleared by mnu_LeaveScreen is not called.
    if (MnuPlainFn call = g_mnu.pumpCallback) {
        const uint32_t now = timerTicks();
        // The signed difference stays right when the tick counter wraps: due 0xFFFFFFFE and now 1
        // give 3. The first call comes at once because mnu_EnterScreen sets the due time one tick
        // back.
        if (int32_t(now - g_mnu.pumpDue) > 0) {
            call();
            // Counted from this call and not from the old due time, so a long delay leads to one
            // call and not to a burst. As the test is strict, a period of 30 means at least 31
            // ticks between calls.
            g_mnu.pumpDue = now + g_mnu.pumpPeriod;
        }
    }
}

void mnu_Render()
{
    ++g_mnu.renderFrames;
    // Windows beyond ZORDER 10 are never drawn; their buttons still get the
    // area drawing would give them, so that they take the pointer.
    for (int32_t wi = 0; wi < g_mnu.windows.count; ++wi) {
        auto* w = static_cast<MnuWindow*>(g_mnu.windows.slots[wi].element);
        if (w->visible && (w->zorder < 0 || w->zorder > 10))
            for (int32_t i = 0; i < w->children.count; ++i)
                if (MnuButton* b = buttonAt(w->children, i))
                    mnu_LayoutButton(b);
    }
    // Lower ZORDER values are drawn first and end up underneath. Windows with the same value keep
    // the order of the list.
    for (int32_t z = 0; z <= 10; ++z) {
        for (int32_t wi = 0; wi < g_mnu.windows.count; ++wi) {
            auto* w = static_cast<MnuWindow*>(g_mnu.windows.slots[wi].element);
            if (!w->visible || w->zorder != z)
                continue;
            if (w->image)
                mnu_DrawImage(w->image, w->x, w->y, w->width, w->height, 0);
            const MnuList& c = w->children;
            // One pass per kind fixes the layers within a window: sprites, then buttons, texts and
            // scroll bars, whatever their order in the child list.
            for (int32_t i = 0; i < c.count; ++i)
                if (c.slots[i].kind == MNU_KIND_SPRITE)
                    mnu_DrawSprite(static_cast<MnuSprite*>(c.slots[i].element), w->x, w->y);
            for (int32_t i = 0; i < c.count; ++i)
                if (MnuButton* b = buttonAt(c, i))
                    drawButton(b, w);
            for (int32_t i = 0; i < c.count; ++i)
                if (c.slots[i].kind == MNU_KIND_TEXT)
                    mnu_DrawTextField(static_cast<MnuText*>(c.slots[i].element), w);
            for (int32_t i = 0; i < c.count; ++i)
                if (c.slots[i].kind == MNU_KIND_SCROLLBAR)
                    mnu_DrawScrollBar(static_cast<const MnuScrollBar*>(c.slots[i].element), w);
        }
    }
    // Drawn over all windows but under the cursor, which comes last to stay on top.
    if (g_mnu.renderCallback)
        g_mnu.renderCallback();
    mnu_DrawCursor();
}
