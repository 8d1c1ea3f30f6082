/*
 * Keeps a linked list of menu models and a vector of scrolling credit lines, two halves that share
 * no state. For models, init_3di turns an image's texts into lights, a camera and animations,
 * render_3di advances these through modelview_Step and draws, and uninit_3di drops a reference.
 * Animations act by writing the global model_ChannelValues. The flag g_fresh puts the shared
 * drawing set-up off until the first draw and is raised again once the list is empty. For credits,
 * credits_init fills the lines, credits_render moves and draws them, and credits_Free gives back
 * their windows and images.
 */
#include "ui/frontend/credits.h"

#include "foundation/input/mouse.h"
#include "foundation/platform/window.h"
#include "foundation/text/cfgfile.h"
#include "foundation/text/str.h"
#include "glib2/device/ghw.h"
#include "platform/clock.h"
#include "platform/gpu/gpu.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/gsys/gsys_light.h"
#include "render/gsys/light.h"
#include "render/models/model.h"
#include "render/models/model_channel.h"
#include "render/world/gsys_draw.h"
#include "ui/frontend/mainact.h"
#include "ui/menulib/mnu.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

CreditSettings credits_Settings = {1.0f, 400, 100, 600, 0};

namespace {

// Fails when the text ends before n characters, so after a match text[n] is still inside the
// string, at worst its terminator. Callers rely on this to look at the next character. Only ASCII
// letters are folded.
bool prefixNoCase(const char* text, const char* prefix, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const char a = text[i], b = prefix[i];
        if (!a)
            return false;
        if ((a >= 'a' && a <= 'z' ? a - 32 : a) != (b >= 'a' && b <= 'z' ? b - 32 : b))
            return false;
    }
    return true;
}

ModelView* g_views = nullptr;
bool g_fresh = true; // the drawing set-up is made at the next draw

// ---------------------------------------------------------------- INIT_DATA

// The value of KEY= in a ";"-separated list, any case; null when absent.
const char* keyValue(const char* list, const char* key, char* out, size_t size)
{
    const size_t n = std::strlen(key);
    const char* p = list;
    while (*p) {
        while (*p == ' ' || *p == ';')
            ++p;
        // A key is compared only at the start of an entry and must be followed by '='. Looking for
        // "X" in "TX=5;X=2" therefore passes over TX and gives "2".
        if (!prefixNoCase(p, key, n) || p[n] != '=') {
            while (*p && *p != ';')
                ++p;
            continue;
        }
        p += n + 1;
        size_t i = 0;
        // A value longer than the buffer is cut, leaving room for the terminator.
        while (*p && *p != ';' && i + 1 < size)
            out[i++] = *p++;
        out[i] = 0;
        return out;
    }
    return nullptr;
}
// The default stands in only for an absent key: a value that is present but not a number reads as
// 0.
float keyFloat(const char* list, const char* key, float def)
{
    char v[32];
    return keyValue(list, key, v, sizeof v) ? static_cast<float>(std::atof(v)) : def;
}
int32_t keyInt(const char* list, const char* key, int32_t def)
{
    char v[32];
    return keyValue(list, key, v, sizeof v) ? static_cast<int32_t>(std::strtol(v, nullptr, 10)) : def;
}

// "PREFIX=" at the start of a text, any case: the rest, else null.
const char* after(const char* text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return prefixNoCase(text, prefix, n) ? text + n : nullptr;
}

// Turns one CTRLREG text into the next free entry of a list. Of TYPE only the presence counts, its
// text is not looked at. An entry without it has no end and steps on for as long as its list is
// played.
void addAnim(ViewAnimList& l, const char* keys)
{
    if (l.count >= VIEW_ANIMS)
        return; // the list is full: further lines are left out
    ViewAnim& a = l.e[l.count++];
    a = ViewAnim{};
    char slot[40];
    a.slot = keyValue(keys, "SLOT", slot, sizeof slot) ? model_FindChannel(slot) : 0;
    char type[8];
    a.typed = keyValue(keys, "TYPE", type, sizeof type) ? 1 : 0;
    a.start = keyFloat(keys, "START", 0);
    a.end = keyFloat(keys, "END", 0);
    a.delta = keyFloat(keys, "DELTA", 0);
    a.initial = keyFloat(keys, "INITIAL", 0);
    // The first value written is INITIAL. START comes in only when a loop wraps or a click
    // restarts the entry.
    a.value = a.initial;
    a.rate = keyInt(keys, "RATE", 0);
    a.loop = keyInt(keys, "LOOP", 0);
}

void addLight(ModelView* v, const char* keys)
{
    if (v->lightCount >= VIEW_LIGHTS)
        return;
    // Only the low byte of each component is kept, so 256 becomes 0 and -1 becomes 255, and no
    // component can spill into its neighbour in the packed 0xRRGGBB.
    const uint32_t r = static_cast<uint32_t>(keyInt(keys, "RED", 0)) & 255,
                   g = static_cast<uint32_t>(keyInt(keys, "GREEN", 0)) & 255,
                   b = static_cast<uint32_t>(keyInt(keys, "BLUE", 0)) & 255;
    // Positions are whole units turned into 16.16 fixed point: X=10 gives 655360. They have to
    // stay within -32768..32767 to fit.
    const GameVector p{keyInt(keys, "X", 0) * 65536, keyInt(keys, "Y", 0) * 65536, keyInt(keys, "Z", 0) * 65536};
    const float att = keyFloat(keys, "ATTENUATION", 1024.0f);
    const LightHandle h = light_Create(&p, static_cast<Fixed16>(att * 65536.0f), r << 16 | g << 8 | b, 0, -1);
    if (h)
        v->lights[v->lightCount++] = h;
}

// The comparison is strict, so the end value itself is still shown: from 0 to 10 by 5 writes 0, 5
// and 10, and 15 counts as passed. The sign of delta picks the direction, and a delta of 0 is
// tested like a falling one.
bool passed(const ViewAnim& a) { return a.delta > 0 ? a.value > a.end : a.value < a.end; }
// The fraction is dropped toward zero before the shift to 16.16, so 2.7 is stored as 131072, which
// is 2.0. A slot outside the channel table is ignored.
void write(const ViewAnim& a)
{
    if (a.slot >= 0 && a.slot < MODEL_CHANNEL_COUNT)
        model_ChannelValues[a.slot] = static_cast<int32_t>(std::trunc(a.value)) * 65536;
}

// ---------------------------------------------------------------- credits

std::vector<CreditLine> g_lines;

void resetSettings() { credits_Settings = CreditSettings{1.0f, 400, 100, 600, 0}; }

} // namespace

// ---------------------------------------------------------------- model views

ModelView* modelview_First() { return g_views; }

ModelView* modelview_Find(const char* image)
{
    for (ModelView* v = g_views; v; v = v->next)
        if (str_EqualNoCase(v->image, image))
            return v;
    return nullptr;
}

// Makes a view the first time a model file is asked for. A later call for the same file only adds
// a reference, and its texts are not read, so lights, camera and animations stay those of the
// first call.
void init_3di(MnuImage* image, const char* file, int32_t count, const char* const* texts)
{
    for (ModelView* v = g_views; v; v = v->next)
        if (str_EqualNoCase(v->file, file)) {
            ++v->refs;
            return;
        }
    int32_t loaded = 0;
    ModelRecord* m = model_Load(file, &loaded);
    // A model that fails to load leaves no view behind, and render_3di then finds nothing to draw.
    if (!m)
        return;
    ModelView* v = new ModelView{};
    std::snprintf(v->file, sizeof v->file, "%s", file);
    std::snprintf(v->image, sizeof v->image, "%s", image->name);
    v->model = m;
    v->fov = 90.0f;
    v->refs = 1;
    // Each text is matched from its first character, so "MOUSE_IN_CTRLREG=" is never taken for
    // "CTRLREG=" and the order of the tests does not matter. Texts with other prefixes are
    // skipped.
    for (int32_t i = 0; i < count; ++i) {
        const char* t = texts[i];
        if (const char* k = after(t, "LIGHT="))
            addLight(v, k);
        else if (const char* k2 = after(t, "CAMERA=")) {
            v->camera = 1;
            v->x = keyFloat(k2, "X", 0);
            v->y = keyFloat(k2, "Y", 0);
            v->z = keyFloat(k2, "Z", 0);
            v->tx = keyFloat(k2, "TX", 0);
            v->ty = keyFloat(k2, "TY", 0);
            v->tz = keyFloat(k2, "TZ", 0);
            v->fov = keyFloat(k2, "FOV", 90.0f);
        } else if (const char* k3 = after(t, "MOUSE_IN_CTRLREG="))
            addAnim(v->hover, k3);
        else if (const char* k4 = after(t, "LBUTTON_CTRLREG="))
            addAnim(v->click, k4);
        else if (const char* k5 = after(t, "CTRLREG="))
            addAnim(v->steady, k5);
    }
    v->next = g_views;
    g_views = v;
}

void uninit_3di(MnuImage* image)
{
    // The image's own view, else the view of its file.
    ModelView** at = &g_views;
    // The walk holds the address of the link rather than the node, so unlinking the first view and
    // a later one is the same assignment.
    for (; *at; at = &(*at)->next)
        if (str_EqualNoCase((*at)->image, image->name) || str_EqualNoCase((*at)->file, image->file))
            break;
    ModelView* v = *at;
    if (!v || --v->refs > 0)
        return;
    *at = v->next;
    for (int32_t i = 0; i < v->lightCount; ++i)
        light_Free(v->lights[i]);
    delete v;
    // Textures, vertex buffers and environment maps are shared by all the views, so they go only
    // with the last one. Raising g_fresh makes the next draw build them again.
    if (!g_views) {
        g_fresh = true;
        model_FreeAllTextures();
        model_ReleaseVBs();
        // The next fresh start makes the maps again; freed here while their device still exists.
        gsys_FreeEnvMaps();
    }
}

void modelview_FreeAll()
{
    while (ModelView* v = g_views) {
        g_views = v->next;
        for (int32_t i = 0; i < v->lightCount; ++i)
            light_Free(v->lights[i]);
        delete v;
    }
    gsys_FreeEnvMaps();
    g_fresh = true;
}

// Plays the click entries while a click is running, then either the hover or the steady list. The
// second part runs in the same call, so where both drive one channel its write comes last. Values
// are written before they advance, which is how the starting value gets shown.
void modelview_Step(ModelView* v, uint32_t now, bool inside)
{
    if (v->clicking) {
        bool moving = false;
        for (int32_t i = 0; i < v->click.count; ++i) {
            ViewAnim& a = v->click.e[i];
            if (!a.typed || passed(a))
                continue;
            // Set even when the entry is still waiting for its rate, so a slow animation does not
            // end the click early. The click is over once every typed entry has passed its end.
            moving = true;
            if (now - a.last >= static_cast<uint32_t>(a.rate)) {
                a.last = now;
                write(a);
                a.value += a.delta;
            }
        }
        if (!moving)
            v->clicking = 0;
    }
    ViewAnimList& l = inside ? v->hover : v->steady;
    for (int32_t i = 0; i < l.count; ++i) {
        ViewAnim& a = l.e[i];
        // The unsigned difference stays right when the millisecond timer wraps: last 0xFFFFFFF0
        // and now 5 give 21.
        if (now - a.last < static_cast<uint32_t>(a.rate))
            continue;
        a.last = now;
        if (a.typed && passed(a)) {
            // Without LOOP a finished entry writes nothing more, and its channel keeps the last
            // value written.
            if (!a.loop)
                continue;
            a.value = a.start;
        }
        write(a);
        a.value += a.delta;
    }
}

void modelview_OnMouse(uint32_t event, uint32_t)
{
    // A left press anywhere restarts every view's click animation.
    if (event != MOUSE_LDOWN)
        return;
    for (ModelView* v = g_views; v; v = v->next) {
        v->clicking = 1;
        for (int32_t i = 0; i < v->click.count; ++i)
            v->click.e[i].value = v->click.e[i].start;
    }
}

void render_3di(int32_t owner, int32_t inside, uint32_t, MnuImage* image, const int32_t* rect, uint32_t)
{
    // Done here and not in init_3di, so loading several models costs one set-up, made when the
    // first of them is drawn.
    if (g_fresh) {
        g_fresh = false;
        gsys_CreateEnvMaps();
        gsys_CreateGlobalTextures();
        model_CreateVBs();
        model_LoadAllTextures();
        SceneLights l{};
        l.sunOn = 1;
        l.sun[0] = l.sun[1] = l.sun[2] = 128.0f / 255.0f;
        l.sky[0] = l.sky[1] = l.sky[2] = 128.0f / 255.0f;
        l.ground[0] = l.ground[1] = l.ground[2] = 128.0f / 255.0f;
        l.hemisphere = 1.0f;
        gsys_SetLights(&l);
    }
    // A view is found by its image's own name.
    ModelView* v = modelview_Find(image->name);
    if (!v || !v->model)
        return;
    int32_t x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    // For an owner other than 0 just a 10 by 10 square at the rectangle's corner is used, and the
    // animations play as if the pointer were outside.
    if (owner != 0) {
        x1 = x0 + 10;
        y1 = y0 + 10;
    }
    // Empty rectangles and negative corners are turned away before the casts below, where a
    // negative number would become a huge unsigned one.
    if (x1 <= x0 || y1 <= y0 || x0 < 0 || y0 < 0)
        return;
    gsys_SetViewport(static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), static_cast<uint32_t>(x1 - x0),
                     static_cast<uint32_t>(y1 - y0));
    if (Ghw.SetClearDepth)
        Ghw.SetClearDepth(0.999f);
    if (Ghw.Clear)
        Ghw.Clear(nullptr, 2);
    GpuVector3 eye{}, at{}, up{0, 1, 0};
    if (v->camera) {
        eye = GpuVector3{v->x, v->y, v->z};
        at = GpuVector3{v->tx, v->ty, v->tz};
    } else {
        // Without a CAMERA text the eye looks at the origin from in front. The radius is 16.16,
        // and the 45 degrees are half of the 90 degree view, so a radius of 131072 puts the eye at
        // z = -2. A radius of zero or less counts as 1.
        const float r = static_cast<float>(v->model->header.radius) / 65536.0f;
        eye = GpuVector3{0, 0, -(r > 0 ? r : 1.0f) / std::tan(45.0f * 3.14159265f / 180.0f)};
    }
    GpuMatrix g;
    gpu_MatrixLookAtLH(&g, &eye, &at, &up);
    D3DMATRIX view;
    std::memcpy(view.m, g.m, sizeof view.m);
    gsys_SetViewMatrix(&view, v->camera ? v->fov : 90.0f);
    // The view's own lights are on for this draw alone and are switched off after it, so one view
    // does not light the next.
    for (int32_t i = 0; i < v->lightCount; ++i)
        light_EnableD3DLight(v->lights[i]);
    // Has to come before the draw: the channel table is one global shared by all views, and this
    // fills in the values for this model.
    modelview_Step(v, plat_TimeGetTime(), owner == 0 && inside != 0);
    if (const RenderPart* part = v->model->header.parts[0]) {
        // One identity matrix per group of the part, and at least one, so the pointer handed on
        // refers to a real element.
        std::vector<D3DMATRIX> nodes(static_cast<size_t>(part->groupCount > 0 ? part->groupCount : 1));
        for (D3DMATRIX& n : nodes) {
            std::memset(&n, 0, sizeof n);
            n.m[0][0] = n.m[1][1] = n.m[2][2] = n.m[3][3] = 1.0f;
        }
        gsys_DrawModel(part, nodes.data());
    }
    gsys_ResetFogPreset();
    gsys_FrameReset();
    light_DisableD3DLights();
    if (owner == 0)
        gsys_SetViewport(0, 0, static_cast<uint32_t>(vid_ScreenWidth), static_cast<uint32_t>(vid_ScreenHeight));
}

// ---------------------------------------------------------------- credits

int32_t credits_LineCount() { return static_cast<int32_t>(g_lines.size()); }
const CreditLine* credits_Line(int32_t i)
{
    return i >= 0 && i < credits_LineCount() ? &g_lines[static_cast<size_t>(i)] : nullptr;
}

// Undoes what credits_init did for picture lines, hiding the window and releasing the image it
// acquired. With no lines it merely resets the settings.
void credits_Free()
{
    for (CreditLine& l : g_lines)
        if (l.window) {
            mnu_HideWindow(l.window->name);
            mnu_ReleaseImage(l.window->imageName);
        }
    g_lines.clear();
    resetSettings();
}

void credits_init(MnuScreenEntry*)
{
    // Entering the screen again first gives back the windows and images of the previous visit. If
    // the file then fails to load, the list stays empty and credits_render does nothing.
    credits_Free();
    CfgFile f{};
    if (!cfgfile_Load("nlist.kda", &f))
        return;
    CreditSettings& s = credits_Settings;
    char buf[128];
    float rate = 0;
    int32_t n = 0;
    if (cfgfile_SelectLabel("ENV", &f)) {
        if (cfgfile_GetLabelValue("ENV", "SCROLL_RATE", buf, sizeof buf, &rate, 2, 1, &f))
            s.scrollRate = rate;
        if (cfgfile_GetLabelValue("ENV", "CENTER_X", buf, sizeof buf, &n, 1, 1, &f))
            s.centerX = n;
        if (cfgfile_GetLabelValue("ENV", "TOP_Y", buf, sizeof buf, &n, 1, 1, &f))
            s.topY = n;
        if (cfgfile_GetLabelValue("ENV", "BOTTOM_Y", buf, sizeof buf, &n, 1, 1, &f))
            s.bottomY = n;
        if (cfgfile_GetLabelValue("ENV", "VERTICAL_SPACE", buf, sizeof buf, &n, 1, 1, &f))
            s.verticalSpace = n;
    }
    // Spacing and speed are meant for a 600 line screen: at 1200 lines a spacing of 20 becomes 40
    // and a rate of 1 becomes 2. The centre, top and bottom are used as read.
    const float scale = static_cast<float>(vid_ScreenHeight > 0 ? vid_ScreenHeight : 600) / 600.0f;
    s.verticalSpace = static_cast<int32_t>(static_cast<float>(s.verticalSpace) * scale);
    s.scrollRate *= scale;
    float running = 0;
    for (int32_t li = 0; li < f.labelCount; ++li) {
        const CfgLabel& label = f.labels[li];
        if (!str_EqualNoCase(label.name, "TEXT"))
            continue;
        for (int32_t e = 0; e < label.elementCount; ++e) {
            const CfgElement& el = label.elements[e];
            for (int32_t k = 0; k < el.valueCount; ++k) {
                const CfgValue& val = el.values[k];
                if (val.type != CFG_TEXT || !val.text)
                    continue;
                if (str_EqualNoCase(val.text, "<CR>")) {
                    running += static_cast<float>(s.verticalSpace);
                    continue;
                }
                CreditLine line{};
                std::snprintf(line.text, sizeof line.text, "%s", val.text);
                // The text after a line is its font name and is consumed here. With spacing 20 and
                // bottom 600, the values A, font, <CR>, B, font put A at 600 and B at 640.
                if (k + 1 < el.valueCount && el.values[k + 1].type == CFG_TEXT && el.values[k + 1].text)
                    std::snprintf(line.font, sizeof line.font, "%s", el.values[++k].text);
                line.y = static_cast<float>(s.bottomY) + running;
                running += static_cast<float>(s.verticalSpace);
                if (line.text[0] == '~') {
                    // A text such as "~name" stands for the menu window of that name. If there is
                    // no such window, it stays an ordinary text line, tilde included.
                    if (MnuWindow* w = mnu_FindWindow(line.text + 1)) {
                        line.window = w;
                        MnuImage* img = mnu_AcquireImage(w->imageName);
                        mnu_ShowWindow(w->name);
                        line.text[0] = 0;
                        // Converts the image width from screen pixels to the 800 wide menu layout:
                        // 512 pixels on a 1600 wide screen count as 256, so with centre 400 the
                        // window starts at 272.
                        const int32_t width =
                            img ? img->width * 800 / (vid_ScreenWidth > 0 ? vid_ScreenWidth : 800) : 0;
                        w->x = s.centerX - width / 2;
                        w->y = static_cast<int32_t>(line.y);
                    }
                }
                g_lines.push_back(line);
            }
        }
    }
    cfgfile_Free(&f);
}

void credits_render()
{
    const CreditSettings& s = credits_Settings;
    for (CreditLine& l : g_lines) {
        // The step is per call and not per unit of time, so the scrolling speed follows the frame
        // rate.
        l.y -= s.scrollRate;
        if (l.window) {
            l.window->y = static_cast<int32_t>(l.y);
            if (l.window->visible && l.y + static_cast<float>(l.window->height) < 0)
                mnu_HideWindow(l.window->name);
        }
    }
    // Lines are stored in file order with growing y, so the last one leaves last. The button is
    // looked up first, then the lines are freed before the menu changes, and the return keeps the
    // loop below off the emptied list.
    if (!g_lines.empty() && g_lines.back().y < -50.0f) {
        MnuButton* back = mnu_FindButton("bB_BackCred");
        credits_Free();
        if (back)
            menus_Back(back, 1);
        return;
    }
    for (const CreditLine& l : g_lines) {
        if (l.window) {
            if (l.window->visible && l.window->image)
                mnu_DrawImage(l.window->image, l.window->x, l.window->y, 0, 0, 0);
            continue;
        }
        const MnuFont* font = mnu_FindFont(l.font);
        if (!font || !font->font)
            continue;
        int32_t w = 0, h = 0;
        char text[128];
        // Underscores become spaces in a copy, so the stored line keeps the text as read.
        std::snprintf(text, sizeof text, "%s", l.text);
        for (char* p = text; *p; ++p)
            if (*p == '_')
                *p = ' ';
        mnu_MeasureText(text, font, &w, &h, 1.0f);
        // A line is drawn whole or not at all: with top 100, bottom 600 and height 20 it shows for
        // y from 80 to 600.
        if (l.y + static_cast<float>(h) < static_cast<float>(s.topY) || l.y > static_cast<float>(s.bottomY))
            continue;
        mnu_DrawString(text, font, s.centerX - w / 2, static_cast<int32_t>(l.y), font->color[MNU_NORM_FG], 1.0f);
    }
}

// An argument of 0 is no press and changes nothing. Otherwise the lines are freed before the menu
// goes back, as at the natural end of the scroll.
int32_t credits_back(MnuButton* b, int32_t arg)
{
    if (arg == 0)
        return 0;
    credits_Free();
    return menus_Back(b, arg);
}
