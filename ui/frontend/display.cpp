/*
 * Handles the display options: the button callbacks edit config_Block, and menus_ApplyDisplayMode
 * later turns the chosen resolution, bit depth and anti-aliasing into a real mode. Callbacks
 * called with argument 0 only refresh what the button shows. The mode in use is known from the
 * vid_ variables and g_aaInUse, which menus_DisplayModeChanged compares with the configuration.
 * Gamma is the exception, as its slider takes effect at once. After a mode change or a new video
 * test the front end is restarted on the current screen.
 */
#include "ui/frontend/display.h"

#include "audio/mixer/audiomgr.h"
#include "foundation/input/cursor.h"
#include "foundation/platform/gfxstart.h"
#include "foundation/platform/state.h"
#include "foundation/platform/window.h"
#include "foundation/text/config.h"
#include "foundation/text/errlog.h"
#include "foundation/text/str.h"
#include "glib2/device/ghw.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/frontend/frontend.h"
#include "ui/frontend/optbutton.h"
#include "ui/frontend/vidtest.h"
#include "ui/menulib/mnu.h"

namespace {

int32_t g_aaInUse = -1; // the anti-aliasing of the mode in use; -1 not known yet

struct ModeSize {
    int32_t width, height;
};
// Resolution indices 3..10.
const ModeSize kSizes[11] = {{0, 0},      {320, 240},   {400, 300},   {512, 384},   {640, 480},  {800, 600},
                             {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1440}, {2048, 1536}};

// Must run before anything edits antialias_mode: the first call takes the configured value as the
// one in use, and later calls leave it alone until display_Reset.
void noteMode()
{
    if (g_aaInUse < 0)
        g_aaInUse = config_Block.antialias_mode;
}

// The card's limits: the detail preset of this machine.
DetailSettings limits()
{
    DetailSettings d{};
    detail_SetPreset(&d);
    return d;
}

// Without a caps record everything reads as zero, so gamma and anti-aliasing are treated as
// unsupported.
GhwCaps caps()
{
    const GhwCaps* c = gfx_GetConfigCaps();
    return c ? *c : GhwCaps{};
}

// Jumps to the opposite end and does not carry the excess over: 12 in 0..10 gives 0, not 1. An
// upper limit below the lower one leaves lo as the single value.
int32_t wrap(int32_t v, int32_t lo, int32_t hi)
{
    if (hi < lo)
        hi = lo;
    if (v > hi)
        return lo;
    if (v < lo)
        return hi;
    return v;
}

// A step written in the button's first parameter takes precedence over the argument.
int32_t step(const MnuButton* b, int32_t arg) { return b->param1[0] ? opt_Number(b->param1) : arg; }

// Every front-end restart after a display change re-enters the screen the player is on.
void restartFrontEnd()
{
    menus_FrontEnd.initialised = 0;
    menus_FrontEnd.returnFlag = 1;
    menus_FrontEnd.returnIndex = state_GetHistoryIndex();
    if (menus_MainMenuState.init)
        menus_MainMenuState.init();
}

} // namespace

int32_t display_SetMode(int32_t res)
{
    // The range test stands first because the size lookup after it would otherwise read outside
    // the table.
    if (res < 3 || res > 10 || !plat_DisplayFits(kSizes[res].width, kSizes[res].height))
        return 0;
    vid_BitDepth = config_Block.bit_depth;
    if (!vid_SetMode(res))
        return 0;
    // Recorded only after success, so after a failed attempt the configuration is still compared
    // with the earlier value.
    g_aaInUse = config_Block.antialias_mode;
    return 1;
}

void display_Reset() { g_aaInUse = -1; }

int32_t menus_DisplayModeChanged()
{
    noteMode();
    const ConfigBlock& c = config_Block;
    return (c.game_res != vid_ResolutionCode || c.bit_depth != vid_BitDepth || c.antialias_mode != g_aaInUse) ? 1 : 0;
}

void menus_ApplyDisplayMode()
{
    ConfigBlock& c = config_Block;
    menus_Stop();
    // From index 7 (1280x1024) up, anti-aliasing is forced to 1, matching what CB_FSAntiAlias
    // shows there.
    if (c.game_res >= 7)
        c.antialias_mode = 1;
    if (!display_SetMode(c.game_res)) {
        // Down through the lower resolutions to the lowest there is (512x384), each
        // failing one taken off the mask; the first is tried a second time.
        while (c.game_res >= 3) {
            if (display_SetMode(c.game_res))
                break;
            // Bit 0 stands for index 3, so a failing 1280x1024 (index 7) clears bit 4. The mask is
            // applied once, after the search has ended.
            c.resMask &= ~(1u << (c.game_res - 3));
            if (vidtest_HighestMode == c.game_res)
                --vidtest_HighestMode;
            if (c.game_res == 3) {
                errlog_Warn("menus_ApplyDisplayMode(): no display mode could be set");
                break;
            }
            --c.game_res;
        }
        config_ApplyResolutionMask();
    }
    restartFrontEnd();
}

// ---------------------------------------------------------------- buttons

int32_t CB_Resolution(MnuButton* b, int32_t arg)
{
    noteMode();
    ConfigBlock& c = config_Block;
    if (arg != 0) {
        const int32_t d = step(b, arg);
        const int32_t old = c.game_res;
        int32_t r = old;
        // Walks the indices in steps of d, passing over unavailable ones, until one fits or the
        // walk is back where it began. From 5 with only 5 and 8 available, a step of 1 goes over 6
        // and 7 and picks 8. The count bounds the walk when larger steps never meet the old index.
        for (int32_t n = 0; n < 11 && d != 0; ++n) {
            r += d;
            if (r > 10)
                r = 0;
            else if (r < 0)
                r = 10;
            if (r == old)
                break;
            if (config_ResAvailable[r]) {
                c.game_res = r;
                break;
            }
        }
    }
    b->listIndex = c.game_res;
    return c.game_res;
}

int32_t CB_FSAntiAlias(MnuButton* b, int32_t arg)
{
    noteMode();
    ConfigBlock& c = config_Block;
    const GhwCaps k = caps();
    const uint32_t mask = k.antialiasModes;
    if (arg != 0 && mask != 0) {
        const int32_t hi = limits().antialias_mode;
        const int32_t d = step(b, arg);
        const int32_t old = c.antialias_mode;
        int32_t m = old;
        for (int32_t n = 0; n < 16 && d != 0; ++n) {
            m = wrap(m + d, 1, hi);
            if (m == old)
                break;
            // Bit m of the mask says that mode m exists. With bits 2 and 4 set and a limit of 4, a
            // step of 1 from 2 skips 3 and takes 4. The test against 32 keeps the shift defined.
            if (m < 32 && (mask >> m) & 1u) {
                c.antialias_mode = m;
                break;
            }
        }
    }
    if (mask != 0 && c.game_res < 7) {
        opt_Enable(b, true);
        b->listIndex = c.antialias_mode;
    } else {
        opt_Enable(b, false);
        b->listIndex = 1;
    }
    return b->listIndex;
}

int32_t CB_BitDepth(MnuButton* b, int32_t arg)
{
    noteMode();
    int32_t& v = config_Block.bit_depth;
    if (arg != 0) {
        // The limit is never below 16, so there is at least one valid depth. With a limit of 32
        // and a step of 16 the value goes 16, 32, 16.
        const int32_t hi = limits().bit_depth < 16 ? 16 : limits().bit_depth;
        v += step(b, arg);
        if (v < 16)
            v = hi;
        else if (v > hi)
            v = 16;
    }
    b->listIndex = v;
    return v;
}

int32_t Gamma_slider(MnuScrollBar* bar, int32_t position)
{
    float& g = config_Block.gamma;
    // Position -1 asks for the present state: the bar is set from the gamma and 15 is returned.
    // Position p stands for 0.5 + p / 10, so 5 is 1.0 and 15 is 2.0.
    if (position == -1) {
        if (!caps().fullScreenGamma)
            return 0;
        // The small addition keeps a product that lands just under a whole number, such as
        // 6.99999, from being cut to 6.
        bar->position = static_cast<int32_t>((g - 0.5f) * 10.0f + 0.0001f);
        return 15;
    }
    const float wanted = static_cast<float>(position) * 0.1f + 0.5f;
    if (wanted != g) {
        g = wanted;
        config_GammaInUse = g;
        ghw_SetGamma(g);
    }
    return 0;
}

int32_t CB_Gamma(MnuButton* b, int32_t arg)
{
    if (!caps().fullScreenGamma) {
        opt_Enable(b, false);
        return 0;
    }
    if (arg != 0 && b->scroll) {
        mnu_ScrollBy(b->scroll, step(b, arg));
        config_Block.gamma = static_cast<float>(b->scroll->position) * 0.1f + 0.5f;
    }
    return 0;
}

int32_t display_Detail(MnuButton* b, int32_t arg)
{
    ConfigBlock& c = config_Block;
    const DetailSettings l = limits();
    struct Row {
        const char* name;
        int32_t* value;
        int32_t lo, hi;
    };
    // One handler serves six buttons, told apart by callback name. The preset gives the upper
    // bound, except for texture_res, where it is the lower bound and 2 the upper.
    const Row rows[] = {
        {"CB_TerrainDetail", &c.terrain_detail, 0, l.terrain_detail},
        {"CB_ObjectDetail", &c.object_detail, 0, l.object_detail},
        {"CB_TextureQuality", &c.texture_res, l.texture_res, 2},
        {"CB_WaterQuality", &c.water_quality, 1, l.water_quality},
        {"CB_ShadowQuality", &c.shadow_quality, 0, l.shadow_quality},
        {"CB_ParticleDensity", &c.particle_density, 0, l.particle_density},
    };
    for (const Row& r : rows) {
        if (!str_EqualNoCase(b->callbackName, r.name))
            continue;
        if (arg != 0)
            *r.value = wrap(*r.value + step(b, arg), r.lo, r.hi);
        b->listIndex = *r.value;
        return *r.value;
    }
    return 0;
}

// The order matters: menus and sound stop and the device is shut down before the test runs, then
// the resolution mask is applied, the mode set, and sound and front end started again.
int32_t CB_Vidretest(MnuButton*, int32_t arg)
{
    if (arg == 0)
        return 0;
    menus_Stop();
    audio_StopAll();
    menus_StopMusic();
    plat_Sleep(500);
    audio_Shutdown();
    plat_Sleep(500);
    if (Ghw.Shutdown)
        Ghw.Shutdown();
    cursor_Show();
    vidtest_Run();
    config_ApplyResolutionMask();
    display_SetMode(config_Block.game_res);
    // Set before audio_Init, so that sound starts with the configured output.
    audio_OutputMode = static_cast<uint32_t>(config_Block.audio_channels);
    audio_Init();
    restartFrontEnd();
    cursor_Hide();
    config_Clamp();
    return 0;
}
