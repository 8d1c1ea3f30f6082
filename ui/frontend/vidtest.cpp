/*
 * Lets the player choose a display device, tries five screen modes on it, derives the settings
 * from what it can do and reports the result. vidtest_Run drives this: deviceDialog stores the
 * choice in config_DeviceNo, which the mode tests and device creations then use. Results gather in
 * config_Block and are written out once, before the report is shown. The device queries, the
 * recommendation and the descriptions work from the capabilities held in the device entries.
 */
#include "ui/frontend/vidtest.h"

#include "foundation/input/cursor.h"
#include "foundation/platform/gfxstart.h"
#include "foundation/platform/msgbox.h"
#include "foundation/platform/sysblock.h"
#include "foundation/platform/window.h"
#include "foundation/text/config.h"
#include "foundation/text/str.h"
#include "glib2/device/ghw.h"
#include "mission/session/text_local.h"
#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/window.h"

#include <cstdio>
#include <cstring>
#include <string>

int32_t vidtest_Ran = 0;
int32_t vidtest_HighestMode = 0;

namespace {

const char* vt(const char* key, const char* fallback) { return text_GetLocalizedOr("Vidtest", key, fallback); }

const GhwCaps* capsOf(int32_t device)
{
    const GhwDeviceEntry* e = gfx_GetDeviceEntry(device);
    return e ? &e->caps : nullptr;
}

// The full requirement, shared by the first pass of vidtest_Recommend and the last line of the
// device description, so the two agree.
bool meets(const GhwCaps& c) { return c.dx8Driver && c.maxSimultaneousTextures >= 2; }

// The report's own format: each "%s" takes the next text; "%%" is a percent
// sign; any other "%" stands as written. A translated text is data, never a
// printf format.
std::string formatTexts(const char* format, const char* const* texts, int32_t count)
{
    // For example "%s: 5%%" with the text "A" gives "A: 5%". Slots beyond the count come out
    // empty, and a "%" at the very end is copied, since the character after it is the closing
    // zero.
    std::string out;
    int32_t next = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += next < count ? texts[next++] : "";
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The key is the position in the array filled by levels(). The scales differ: 0 means "High" for
// key 2, "Off" for key 4 and "Low" for key 0, while key 3 counts from 1 to 3.
const char* levelName(int32_t key, int32_t v)
{
    static const char* const lowNormalHigh[3] = {"Low", "Normal", "High"};
    switch (key) {
    case 2: // texture_res
        return v == 0 ? "High" : v == 1 ? "Normal" : v == 2 ? "Low" : "Unknown";
    case 3: // water_quality
        return v >= 1 && v <= 3 ? lowNormalHigh[v - 1] : "Unknown";
    case 4: // shadow_quality
        return v == 0 ? "Off" : v == 1 ? "Normal" : v == 2 ? "High" : "Unknown";
    default:
        return v >= 0 && v <= 2 ? lowNormalHigh[v] : "Unknown";
    }
}

// This order is tied to the cases in levelName and to the order of the detail words in the report;
// change them together.
void levels(const DetailSettings& d, int32_t out[6])
{
    out[0] = d.terrain_detail;
    out[1] = d.object_detail;
    out[2] = d.texture_res;
    out[3] = d.water_quality;
    out[4] = d.shadow_quality;
    out[5] = d.particle_density;
}

DetailSettings fromConfig()
{
    const ConfigBlock& c = config_Block;
    // The values are matched by position, so their order must follow the members of
    // DetailSettings. toConfig writes the same eleven settings back.
    return DetailSettings{c.terrain_detail, c.object_detail,    c.texture_res,    c.water_quality,
                          c.shadow_quality, c.particle_density, c.antialias_mode, c.bit_depth,
                          c.foliage,        c.rotorwash,        c.grouping};
}
void toConfig(const DetailSettings& d)
{
    ConfigBlock& c = config_Block;
    c.terrain_detail = d.terrain_detail;
    c.object_detail = d.object_detail;
    c.texture_res = d.texture_res;
    c.water_quality = d.water_quality;
    c.shadow_quality = d.shadow_quality;
    c.particle_density = d.particle_density;
    c.antialias_mode = d.antialias_mode;
    c.bit_depth = d.bit_depth;
    c.foliage = d.foliage;
    c.rotorwash = d.rotorwash;
    c.grouping = d.grouping;
}

bool vidtestFileThere()
{
    PlatFindData f{};
    const int h = plat_FindFirst("_VIDTEST.TXT", &f);
    if (h < 0)
        return false;
    plat_FindClose(h);
    // A folder of that name does not count as the file.
    return !f.isFolder;
}

// Returns 0 on success, as the callers test it; a graphics layer without an Init entry counts as a
// failure.
int32_t initDevice(int32_t width, int32_t height)
{
    if (!Ghw.Init)
        return -1;
    return Ghw.Init(reinterpret_cast<void*>(sys_Block.instance), plat_GetSdlWindow(sys_Block.window), config_DeviceNo,
                    width, height, 1, 0, 32, 1);
}

void shutDevice()
{
    if (Ghw.Shutdown)
        Ghw.Shutdown();
    sys_PumpMessages();
}

// One mode: the graphics layer's answer, a creation when it asks for one; the display must fit it.
bool modeWorks(int32_t width, int32_t height)
{
    // Asked first, so that no device is created for a mode larger than the display can take.
    if (!plat_DisplayFits(width, height))
        return false;
    const int32_t r = ghw_TestDisplayFormat(config_DeviceNo, width, height, 32);
    if (r == 0)
        return true;
    // Only this one answer leads to a trial creation; other nonzero answers fail the mode at once.
    if (r != -32753 || initDevice(width, height) != 0)
        return false;
    sys_PumpMessages();
    if (Ghw.Present)
        Ghw.Present();
    sys_PumpMessages();
    // The trial device is taken down again, so the next mode starts without one.
    shutDevice();
    return true;
}

void describeChoice(int32_t choice, char* text, uint32_t size, void*) { vidtest_DescribeDevice(choice, text, size); }

// The device dialog: 1 OK (the choice stored), 0 Cancel.
int32_t deviceDialog()
{
    // Limited to the size of the dialog's choice array, so further devices are not offered.
    const int32_t n = gfx_GetDeviceCount() < PLAT_DIALOG_CHOICES ? gfx_GetDeviceCount() : PLAT_DIALOG_CHOICES;
    const GhwCaps* caps[PLAT_DIALOG_CHOICES] = {};
    for (int32_t i = 0; i < n; ++i)
        caps[i] = capsOf(i);
    const int32_t rec = vidtest_Recommend(caps, n);
    static char recommendation[256];
    recommendation[0] = 0;
    // The note stays empty when the only device is suitable, as there is nothing to choose
    // between.
    if (rec < 0) {
        std::snprintf(recommendation, sizeof recommendation, "%s", vt("NOTHING_SUITABLE", "No suitable device found."));
    } else if (n > 1) {
        const char* texts[1] = {gfx_GetDeviceEntry(rec)->name};
        const std::string s = formatTexts(vt("RECOMMENDATION", "Recommended: %s"), texts, 1);
        std::snprintf(recommendation, sizeof recommendation, "%s", s.c_str());
    }
    PlatChoiceDialog d{};
    d.title = vt("SELECT_DEVICE", "Select Device");
    d.prompt = vt("CHOOSE_CARD", "Choose the 3D display device.");
    d.groupLabel = vt("VIDEO_CARD_LIST", "Video cards");
    d.infoLabel = vt("INFORMATION", "Information");
    d.note = recommendation;
    for (int32_t i = 0; i < n; ++i)
        d.choices[i] = gfx_GetDeviceEntry(i)->name;
    d.count = n;
    // With no recommendation the first entry is preselected, while the bold index keeps its -1.
    d.selected = rec < 0 ? 0 : rec;
    d.bold = rec;
    d.describe = describeChoice;
    d.autoChoice = -1;
    if (!plat_RunChoiceDialog(&d))
        return 0;
    // With an empty device list there is no entry to store, and the configured device stays as it
    // was.
    if (const GhwDeviceEntry* e = gfx_GetDeviceEntry(d.selected)) {
        config_DeviceNo = d.selected;
        std::snprintf(config_Block.hw3d_name, sizeof config_Block.hw3d_name, "%.31s", e->name);
        std::snprintf(config_Block.hw3d_guid, sizeof config_Block.hw3d_guid, "%s", e->idText);
    }
    sys_MessageBox(vt("PREPARE_FOR_RESTEST", "The display modes will now be tested."),
                   vt("RESOLUTION_TEST", "Video Test"), PLAT_MB_OK);
    return 1;
}

} // namespace

const char* vidtest_ModeName(int32_t mode)
{
    static const char* const names[] = {"320x240",  "400x300",   "512x384",   "640x480",   "800x600",
                                        "1024x768", "1280x1024", "1600x1200", "1920x1440", "2048x1536"};
    // Modes count from 1, so 3 gives "512x384". The 0 left when no mode passed gives "Unknown".
    return mode >= 1 && mode <= 10 ? names[mode - 1] : "Unknown";
}

int32_t vidtest_DeviceChanged()
{
    const GhwDeviceEntry* e = gfx_GetDeviceEntry(config_DeviceNo);
    // A configured number without an entry counts as a change only if there are devices to choose
    // from.
    if (!e)
        return gfx_GetDeviceCount() > 0 ? 1 : 0;
    char name[32];
    // Both names are cut to 31 characters, as deviceDialog stores them; otherwise a longer device
    // name would look changed every time.
    std::snprintf(name, sizeof name, "%.31s", e->name);
    char configured[32];
    std::snprintf(configured, sizeof configured, "%.31s", config_Block.hw3d_name);
    return (!str_EqualNoCase(configured, name) || !str_EqualNoCase(config_Block.hw3d_guid, e->idText)) ? 1 : 0;
}

const char* vidtest_FormatGuid(const uint8_t* g)
{
    static char text[40];
    // The first three fields are stored low byte first: 78 56 34 12 prints as 12345678. The last
    // eight bytes print in their stored order. The 35 characters sit in a static buffer that the
    // next call overwrites.
    const uint32_t d1 = uint32_t(g[0]) | uint32_t(g[1]) << 8 | uint32_t(g[2]) << 16 | uint32_t(g[3]) << 24;
    const uint32_t d2 = uint32_t(g[4]) | uint32_t(g[5]) << 8;
    const uint32_t d3 = uint32_t(g[6]) | uint32_t(g[7]) << 8;
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X", d1, d2, d3, g[8], g[9], g[10],
                  g[11], g[12], g[13], g[14], g[15]);
    return text;
}

int32_t vidtest_Recommend(const GhwCaps* const* caps, int32_t count)
{
    // Three passes, from strict to lenient: the full requirement, then the driver alone, then two
    // textures alone. A device with the driver and one texture therefore beats one with four
    // textures and no driver, wherever they stand. Within a pass the lowest index wins, and null
    // entries are skipped.
    for (int32_t i = 0; i < count; ++i)
        if (caps[i] && meets(*caps[i]))
            return i;
    for (int32_t i = 0; i < count; ++i)
        if (caps[i] && caps[i]->dx8Driver)
            return i;
    for (int32_t i = 0; i < count; ++i)
        if (caps[i] && caps[i]->maxSimultaneousTextures >= 2)
            return i;
    return -1;
}

int32_t vidtest_GameRes(const GhwCaps* c)
{
    // The results are mode numbers as in vidtest_ModeName: 4 is 640x480, 5 is 800x600 and 6 is
    // 1024x768. The top one needs both kinds of shader as well as hardware transform.
    if (!c || !c->hwTransformLight)
        return 4;
    return (c->hwVertexShaders && c->hwPixelShaders) ? 6 : 5;
}

void vidtest_DescribeDevice(int32_t device, char* text, uint32_t size)
{
    if (!size)
        return;
    // Cleared first, so an unknown device leaves an empty text. A size of 0 has already returned,
    // as there is no room even for the closing zero.
    text[0] = 0;
    const GhwDeviceEntry* e = gfx_GetDeviceEntry(device);
    if (!e)
        return;
    const GhwCaps& c = e->caps;
    std::string s = "\r\n";
    s += e->name;
    s += ":\r\n\r\n";
    const std::pair<bool, const char*> lines[] = {
        {c.hwVertexShaders && c.hwPixelShaders, "HAS_SHADERS"},
        {c.maxSimultaneousTextures < 2, "NO_MULTITEXTURES"},
        {!c.dx8Driver, "NO_DIRECTX8"},
        {!c.hwTransformLight, "NO_TNL"},
        {c.windows2000 != 0, "RUNNING_WIN2K"},
        {!c.whql, "NO_WHQL"},
        {meets(c), "MEETS_REQUIREMENTS"},
    };
    for (const auto& [applies, key] : lines)
        if (applies)
            s += text_GetLocalized("Vidtest", key);
    std::snprintf(text, size, "%s", s.c_str());
}

int32_t vidtest_Run()
{
    // Set before the early returns, so it also holds when the file is found or the dialog is
    // cancelled.
    vidtest_Ran = 1;
    const char* pass = vt("PASS", "PASS");
    const char* fail = vt("FAIL", "FAIL");
    if (vidtestFileThere())
        return 1;
    if (!deviceDialog())
        return 1;
    ConfigBlock& c = config_Block;
    // Only the low eight bits are cleared; the rest of the mask is kept.
    c.resMask &= ~0xFFu;
    vidtest_HighestMode = 0;
    const SysMessageHook hook = sys_Block.messageHook;
    // The hook is off while devices come and go and messages are pumped; it is put back after the
    // last shutdown.
    sys_Block.messageHook = nullptr;
    cursor_Hide();
    struct Mode {
        int32_t w, h, number;
    };
    const Mode modes[5] = {{512, 384, 3}, {640, 480, 4}, {800, 600, 5}, {1024, 768, 6}, {1280, 1024, 7}};
    bool passed[5] = {};
    for (int32_t i = 0; i < 5; ++i) {
        passed[i] = modeWorks(modes[i].w, modes[i].h);
        if (passed[i]) {
            // Bit 0 stands for 512x384. If only 640x480 and 800x600 pass, bits 1 and 2 give 0x06
            // and the highest mode is 5. The table rises in size, so the last pass is the highest.
            c.resMask |= 1u << i;
            vidtest_HighestMode = modes[i].number;
        }
    }
    DetailSettings configured = fromConfig();
    // This device stays up while the defaults and the preset are worked out and its capabilities
    // are read.
    const bool made = initDevice(640, 480) == 0;
    detail_SetDefaults(&configured);
    // The preset starts from the defaults and is only reported; the configuration receives the
    // defaults.
    DetailSettings preset = configured;
    detail_SetPreset(&preset);
    toConfig(configured);
    GhwCaps caps{};
    if (made && Ghw.GetCaps)
        Ghw.GetCaps(&caps);
    else if (const GhwCaps* k = gfx_GetConfigCaps())
        caps = *k;
    c.game_res = vidtest_GameRes(&caps);
    if (made)
        shutDevice();
    sys_Block.messageHook = hook;
    config_Write();
    cursor_Show();

    const char* detected = "Detected";
    const char* missing = "Not Detected";
    int32_t mine[6], theirs[6];
    levels(configured, mine);
    levels(preset, theirs);
    // The order must match the "%s" slots of the report: eight test results, the resolution, six
    // detail levels, the highest mode and six preset levels, 22 in all. The 512x384 result,
    // passed[0], is not listed.
    const char* texts[22] = {
        passed[1] ? pass : fail,      caps.dx8Driver ? detected : missing,
        passed[2] ? pass : fail,      caps.hwTransformLight ? detected : missing,
        passed[3] ? pass : fail,      caps.maxSimultaneousTextures > 1 ? detected : missing,
        passed[4] ? pass : fail,      caps.hwVertexShaders && caps.hwPixelShaders ? detected : missing,
        vidtest_ModeName(c.game_res),
    };
    for (int32_t i = 0; i < 6; ++i)
        texts[9 + i] = levelName(i, mine[i]);
    texts[15] = vidtest_ModeName(vidtest_HighestMode);
    for (int32_t i = 0; i < 6; ++i)
        texts[16 + i] = levelName(i, theirs[i]);
    const std::string report = formatTexts(
        vt("RESOLUTION_TEST_PASSED",
           "640x480: %s   DirectX 8 driver: %s\r\n800x600: %s   Transform and lighting: %s\r\n1024x768: %s   "
           "Multitexturing: %s\r\n1280x1024: %s   Shaders: %s\r\n\r\nResolution: %s\r\nDetail: %s %s %s %s %s "
           "%s\r\nHighest mode: %s\r\nPreset: %s %s %s %s %s %s"),
        texts, 22);
    sys_MessageBox(report.c_str(), vt("RESOLUTION_TEST_COMPLETE", "Video Test Complete"), PLAT_MB_OK);
    return 1;
}
