// The front end's screens in the sample set: the credits file "nlist.kda"
// with the logo its picture line shows, the loadout overlay "swaovrly.mnu"
// and the colour tweak overlay "swadbgov.mnu", and "_VIDTEST.TXT".
#include "tools/datakit/dktga.h"
#include "tools/datakit/sample.h"

#include <cmath>
#include <string>

namespace {

// Copies the characters one for one and adds no terminating zero, so a file made here ends with
// its last text byte.
std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Lines ended by CR LF, as the section reader wants them.
std::string crlf(const char* const* lines, size_t count)
{
    // Stays empty when count is 0, so an empty list gives an empty file rather than a lone line
    // end.
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        // An entry goes in as it stands, so the "<CR>" of the credits remains four plain
        // characters and is not turned into a line end here.
        out += lines[i];
        // The last line gets its CR LF too, so the text never stops in the middle of a line.
        out += "\r\n";
    }
    return out;
}

// One entry is one line of the file, without its line end, which crlf adds. Keep this an array:
// sample_Screens takes the count from its size, so a line can be added or dropped here with no
// number to update. The [ENV] keys come before the [TEXT] lines.
const char* const kCredits[] = {
    "// The credits: texts in menu fonts, '_' shown as a space, <CR> an empty line.",
    "[ENV]",
    "SCROLL_RATE = 1.0",
    "CENTER_X = 400",
    "TOP_Y = 90",
    "BOTTOM_Y = 520",
    "VERTICAL_SPACE = 34",
    "[TEXT]",
    "LINE = ~wCredLogo, menu",
    "LINE = <CR>",
    "LINE = <CR>",
    "LINE = STONEWATCH, title",
    "LINE = <CR>",
    "LINE = Made_by_the_data_kit, menu",
    "LINE = Drawn_by_code, small",
    "LINE = <CR>",
    "LINE = Thank_you_for_playing, menu",
};

// 128 x 64: a shield with a tower on it.
std::vector<uint32_t> logo()
{
    // The caller gets bare pixels without dimensions, so these two must agree with the 128 and 64
    // that sample_Screens hands to dktga_Build.
    const int32_t W = 128, H = 64;
    // Starts all zero, alpha included, and the loop skips pixels outside the shield, which keeps
    // the picture's surroundings clear. Rows lie one after another, W pixels each, starting with y
    // = 0.
    std::vector<uint32_t> px(size_t(W) * H, 0);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            // Shield coordinates: dx is 0 at column 64 and 1 at 40 pixels to the right; dy runs
            // from 0 at row 4 to 1 at row 60.
            const double dx = (x - W / 2) / 40.0, dy = (y - 4) / 56.0;
            // The half width shrinks with the square of the depth: 40 pixels at the top, 34 at row
            // 32 (1 - 0.25 * 0.6 = 0.85) and about 16 at row 60, so the shield ends in a flat foot
            // and not in a point.
            const bool shield = dy >= 0 && dy <= 1 && std::fabs(dx) <= 1.0 - dy * dy * 0.6;
            if (!shield)
                continue;
            // The same curve moved in by 0.1 gives a border 4 pixels wide down both sides. The
            // second test adds the top bar, rows 4 to 6, since 2/56 is below 0.05 and 3/56 is
            // above it. The foot gets no bar of its own.
            const bool edge = std::fabs(dx) > 0.9 - dy * dy * 0.6 || dy < 0.05;
            // A block of columns 56 to 71 and rows 16 to 51. In its first four rows each second
            // group of four columns is left out (60 to 63 and 68 to 71), which makes the
            // battlements.
            const bool tower = x >= 56 && x < 72 && y >= 16 && y < 52 && !(y < 20 && (x - 56) / 4 % 2);
            // The border is tested first, but the two shapes do not meet: at row 51 the border
            // starts about 19 pixels from the centre and the tower reaches only 8. The body's
            // alpha of E0 makes it slightly translucent.
            uint32_t c = edge ? 0xFFFFBC48u : tower ? 0xFF101418u : 0xE02C3444u;
            px[size_t(y) * W + size_t(x)] = c;
        }
    return px;
}

// What both overlay scripts start with: colours, the font, the pictures, the pointer.
const char* const kOverlayHead = R"(VERSION { VERSION 1; }
STRING_RESOURCE { FILE mnustr.bin; }
RGB white { RED 232; GREEN 234; BLUE 238; }
RGB amber { RED 255; GREEN 188; BLUE 72; }
RGB grey  { RED 120; GREEN 126; BLUE 134; }
RGB black { RED 0; GREEN 0; BLUE 0; }
FONT menu { FILE arial16b.fnt; NORM_FG white; LIT_FG amber; DIS_FG grey; NORM_BG black; LIT_BG black; DIS_BG black; }
IMAGE frame { FILE mnuframe.tga; FLAGS STANDARD_TRANSPARENT; }
IMAGE panel { FILE mnubtn.tga; CELLS 4; FLAGS STANDARD_TRANSPARENT; }
IMAGE arrup { FILE mnuarrup.tga; CELLS 4; FLAGS STANDARD_TRANSPARENT; }
IMAGE arrdn { FILE mnuarrdn.tga; CELLS 4; FLAGS STANDARD_TRANSPARENT; }
IMAGE arrow { FILE mnucursr.tga; FLAGS STANDARD_TRANSPARENT; }
SPRITE pointer { IMAGE arrow; }
CURSOR arrow { SPRITE pointer; X 1; Y 1; }
)";

// Works only behind kOverlayHead, which defines the frame, panel, arrup, arrdn, menu and arrow
// used here. The two weapon pictures are windows of their own, so SCREEN Startup has to list them;
// the texts, buttons and ESCAPECB are tied to a window by their WND entry instead. The less and
// more buttons of a grenade share one callback and differ only in PARAM1, -1 or 1.
const char* const kLoadout = R"(// The loadout overlay: a primary, a secondary and an accessory weapon and the grenades.
IMAGE IMAGE_PRIMARY   { FILE wpnpic.gam; RENDERCB render_wep; }
IMAGE IMAGE_SECONDARY { FILE wpnpic.gam; RENDERCB render_wep; }
WND loadout { IMAGE frame; X 150; Y 80; WIDTH 500; HEIGHT 440; ZORDER 1; }
WND wpnPrimary   { IMAGE IMAGE_PRIMARY;   X 190; Y 130; WIDTH 160; HEIGHT 60; ZORDER 2; }
WND wpnSecondary { IMAGE IMAGE_SECONDARY; X 190; Y 210; WIDTH 160; HEIGHT 60; ZORDER 2; }
TEXT TXTWD_PRIMARY   { WND loadout; X 250; Y 60;  FONT menu; }
TEXT TXTWD_SECONDARY { WND loadout; X 250; Y 140; FONT menu; }
TEXT TXTWD_ACCESSORY { WND loadout; X 250; Y 220; FONT menu; }
TEXT TXTWD_GRENADE1LABEL { WND loadout; X 60;  Y 300; FONT menu; }
TEXT TXTWD_GRENADE1COUNT { WND loadout; X 250; Y 300; FONT menu; }
TEXT TXTWD_GRENADE2LABEL { WND loadout; X 60;  Y 340; FONT menu; }
TEXT TXTWD_GRENADE2COUNT { WND loadout; X 250; Y 340; FONT menu; }
BUTTON wdPriNext { WND loadout; X 440; Y 56;  IMAGE arrup; CALLBACK wd_primary_wep_change; PARAM1 1; }
BUTTON wdSecNext { WND loadout; X 440; Y 136; IMAGE arrup; CALLBACK wd_secondary_wep_change; PARAM1 1; }
BUTTON wdAccNext { WND loadout; X 440; Y 216; IMAGE arrup; CALLBACK wd_accessory_wep_change; PARAM1 1; }
BUTTON wdG1Less  { WND loadout; X 300; Y 296; IMAGE arrdn; CALLBACK wd_frag_grenade; PARAM1 -1; }
BUTTON wdG1More  { WND loadout; X 340; Y 296; IMAGE arrup; CALLBACK wd_frag_grenade; PARAM1 1; }
BUTTON wdG2Less  { WND loadout; X 300; Y 336; IMAGE arrdn; CALLBACK wd_flashbang_grenade; PARAM1 -1; }
BUTTON wdG2More  { WND loadout; X 340; Y 336; IMAGE arrup; CALLBACK wd_flashbang_grenade; PARAM1 1; }
BUTTON wdAccept  { WND loadout; X 260; Y 384; IMAGE panel; STRING OPT_ACCEPT; FONT menu; CALLBACK wd_accept; }
ESCAPECB wdCancel { WND loadout; CALLBACK wd_cancel; }
SCREEN Startup { WND loadout; WND wpnPrimary; WND wpnSecondary; CURSOR arrow; }
)";

// Also needs kOverlayHead in front. Two windows share one rectangle but belong to different
// screens: Startup shows the colour choice, SLIDER_SCREEN the sliders. The choice buttons share
// tw_choice and tell it the colour through PARAM1. A SCROLL finds its arrows by button name and
// has no WND, so SLIDER_SCREEN lists all six; a renamed button must be renamed in its SCROLL too.
const char* const kTweak =
    R"(// The colour tweak overlay: pick a colour of the map's environment, then move its sliders.
WND tweak   { IMAGE frame; X 150; Y 60; WIDTH 500; HEIGHT 480; ZORDER 1; }
WND sliders { IMAGE frame; X 150; Y 60; WIDTH 500; HEIGHT 480; ZORDER 1; }
BUTTON twSky   { WND tweak; X 130; Y 40;  IMAGE panel; STRING TW_SKY;   FONT menu; CALLBACK tw_choice; PARAM1 SKY_COLOR; }
BUTTON twFog   { WND tweak; X 130; Y 100; IMAGE panel; STRING TW_FOG;   FONT menu; CALLBACK tw_choice; PARAM1 FOG_COLOR; }
BUTTON twWater { WND tweak; X 130; Y 160; IMAGE panel; STRING TW_WATER; FONT menu; CALLBACK tw_choice; PARAM1 WATER_COLOR; }
BUTTON twSun   { WND tweak; X 130; Y 220; IMAGE panel; STRING TW_SUN;   FONT menu; CALLBACK tw_choice; PARAM1 SUN_COLOR; }
BUTTON twDone  { WND tweak; X 130; Y 400; IMAGE panel; STRING TW_DONE;  FONT menu; CALLBACK tw_done; }
TEXT TXT_RGB_VALUE { WND sliders; X 250; Y 30; FONT menu; ALIGNMENT CENTER; }
BUTTON rDn { WND sliders; X 40;  Y 80;  IMAGE arrdn; CALLBACK tw_slider_r; }
BUTTON rUp { WND sliders; X 440; Y 80;  IMAGE arrup; CALLBACK tw_slider_r; }
BUTTON gDn { WND sliders; X 40;  Y 130; IMAGE arrdn; CALLBACK tw_slider_g; }
BUTTON gUp { WND sliders; X 440; Y 130; IMAGE arrup; CALLBACK tw_slider_g; }
BUTTON bDn { WND sliders; X 40;  Y 180; IMAGE arrdn; CALLBACK tw_slider_b; }
BUTTON bUp { WND sliders; X 440; Y 180; IMAGE arrup; CALLBACK tw_slider_b; }
BUTTON hDn { WND sliders; X 40;  Y 240; IMAGE arrdn; CALLBACK tw_slider_h; }
BUTTON hUp { WND sliders; X 440; Y 240; IMAGE arrup; CALLBACK tw_slider_h; }
BUTTON sDn { WND sliders; X 40;  Y 290; IMAGE arrdn; CALLBACK tw_slider_s; }
BUTTON sUp { WND sliders; X 440; Y 290; IMAGE arrup; CALLBACK tw_slider_s; }
BUTTON vDn { WND sliders; X 40;  Y 340; IMAGE arrdn; CALLBACK tw_slider_v; }
BUTTON vUp { WND sliders; X 440; Y 340; IMAGE arrup; CALLBACK tw_slider_v; }
SCROLL SCROLL_R { UP_BTN rUp; DN_BTN rDn; ITEMS 1; COLOR1 amber; COLOR2 grey; CALLBACK r_scroll; }
SCROLL SCROLL_G { UP_BTN gUp; DN_BTN gDn; ITEMS 1; COLOR1 amber; COLOR2 grey; CALLBACK g_scroll; }
SCROLL SCROLL_B { UP_BTN bUp; DN_BTN bDn; ITEMS 1; COLOR1 amber; COLOR2 grey; CALLBACK b_scroll; }
SCROLL SCROLL_H { UP_BTN hUp; DN_BTN hDn; ITEMS 1; COLOR1 amber; COLOR2 grey; CALLBACK h_scroll; }
SCROLL SCROLL_S { UP_BTN sUp; DN_BTN sDn; ITEMS 1; COLOR1 amber; COLOR2 grey; CALLBACK s_scroll; }
SCROLL SCROLL_V { UP_BTN vUp; DN_BTN vDn; ITEMS 1; COLOR1 amber; COLOR2 grey; CALLBACK v_scroll; }
BUTTON twAccept { WND sliders; X 40;  Y 410; IMAGE panel; STRING OPT_ACCEPT; FONT menu; CALLBACK tw_accept; }
BUTTON twCancel { WND sliders; X 260; Y 410; IMAGE panel; STRING TW_CANCEL;  FONT menu; CALLBACK tw_cancel; }
SCREEN Startup { WND tweak; CURSOR arrow; }
SCREEN SLIDER_SCREEN { WND sliders; SCROLL SCROLL_R; SCROLL SCROLL_G; SCROLL SCROLL_B; SCROLL SCROLL_H; SCROLL SCROLL_S; SCROLL SCROLL_V; CURSOR arrow; }
)";

} // namespace

// Only appends to the set and reads nothing from it, so it does not depend on what other parts
// have added before.
void sample_Screens(SampleSet& set)
{
    set.push_back({"nlist.kda", bytes(crlf(kCredits, sizeof kCredits / sizeof kCredits[0]))});
    DkTgaOptions tga;
    tga.type = 2;
    tga.bits = 32;
    // Width and height repeat logo()'s W and H. The 32 bits chosen above leave room for the alpha
    // that clears the area around the shield.
    set.push_back({"mnulogo.tga", dktga_Build(128, 64, logo(), tga)});
    // The head has to come first, as the script refers to its names. Wrapping it in std::string is
    // what makes + join the texts, since two plain char pointers cannot be added.
    set.push_back({"swaovrly.mnu", bytes(std::string(kOverlayHead) + kLoadout)});
    set.push_back({"swadbgov.mnu", bytes(std::string(kOverlayHead) + kTweak)});
    // Keeps the video test's dialog from opening at every fresh start of the sample
    // set (its display device is never stored there); delete it to run the test.
    set.push_back({"_VIDTEST.TXT", bytes("The video test is skipped while this file is here.\r\n"), true});
}
