// The front end's part of the sample set: the campaign's one mission under the
// name the campaign table gives it, its title and briefing table, and the
// pictures of the mission and quit screens: list rows, the briefing frame and
// the briefing's scroll arrows, drawn here by code.
#include "tools/datakit/bms_writer.h"
#include "tools/datakit/dktga.h"
#include "tools/datakit/sample.h"

#include <algorithm>
#include <cstdlib>

namespace {

uint32_t pack(uint32_t a, uint32_t rgb) { return a << 24 | (rgb & 0xFFFFFF); }

// A strip of four cells (normal, lit, pressed, disabled) of w x h: a dark body
// with a one-pixel rim, amber when lit or pressed.
std::vector<uint32_t> rowStrip(int32_t w, int32_t h)
{
    const uint32_t body[4] = {0x141A24, 0x222C3A, 0x2E2414, 0x121418};
    const uint32_t rim[4] = {0x46505E, 0xFFBC48, 0xFFBC48, 0x2A2E34};
    const uint32_t alpha[4] = {170, 200, 225, 110};
    std::vector<uint32_t> px(size_t(w) * size_t(h) * 4, 0);
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                px[size_t(c * h + y) * size_t(w) + size_t(x)] = edge ? pack(255, rim[c]) : pack(alpha[c], body[c]);
            }
    return px;
}

// The briefing's frame: translucent dark, a thin sand rim, a title band.
std::vector<uint32_t> frame(int32_t w, int32_t h)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t d = std::min({x, y, w - 1 - x, h - 1 - y});
            px[size_t(y) * size_t(w) + size_t(x)] = d < 2 ? pack(255, 0xD6C4A0) : pack(180, 0x0A0E16);
        }
    return px;
}

// An arrow in four cells of s x s, pointing up (down when flipped).
std::vector<uint32_t> arrow(int32_t s, bool down)
{
    std::vector<uint32_t> px = rowStrip(s, s);
    const uint32_t ink[4] = {0xE8EAEE, 0xFFBC48, 0xFFBC48, 0x50545A};
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t y = 6; y < s - 6; ++y) {
            const int32_t row = down ? s - 1 - y : y;
            const int32_t half = (y - 6) * (s / 2 - 5) / (s - 12);
            for (int32_t x = s / 2 - half; x <= s / 2 + half; ++x)
                px[size_t(c * s + row) * size_t(s) + size_t(x)] = pack(255, ink[c]);
        }
    return px;
}

} // namespace

void sample_Frontend(SampleSet& set)
{
    // The campaign's mission is the sample mission.
    DkBmsMission campaign = dkbms_Sample();
    sample_AiPersonsMission(campaign);
    set.push_back(SampleFile{"sptmr_12.bms", dkbms_Build(campaign)});
    sample_AddStringTable(set, "sptmr_12.txt", "sptmr_12.bin", false);
    // The built-in multiplayer missions are the sample mission under their own names. Its
    // loss when the player's start dies is single play's alone: a multiplayer game places
    // no start, so the loss would end a hosted game at its first update.
    DkBmsMission hosted = dkbms_Sample();
    for (DkBmsEvent& e : hosted.eventList)
        if (std::any_of(e.actions.begin(), e.actions.end(), [](const DkBmsAction& a) { return a.type == 9; })) {
            DkBmsTrigger singlePlay;
            singlePlay.kind = 6;
            e.triggers.push_back(singlePlay);
        }
    for (const char* name : {"TDMM_01a.bms", "TDMM_01b.bms", "TDMM_01c.bms"})
        set.push_back(SampleFile{name, dkbms_Build(hosted)});
    // The third built-in map is played at night, in the rain.
    sample_NightRain(hosted);
    set.back().bytes = dkbms_Build(hosted);
    DkTgaOptions tga;
    tga.type = 2;
    tga.bits = 32;
    set.push_back({"mnurow.tga", dktga_Build(320, 30 * 4, rowStrip(320, 30), tga)});
    set.push_back({"mnuframe.tga", dktga_Build(370, 330, frame(370, 330), tga)});
    set.push_back({"mnuarrup.tga", dktga_Build(24, 24 * 4, arrow(24, false), tga)});
    set.push_back({"mnuarrdn.tga", dktga_Build(24, 24 * 4, arrow(24, true), tga)});
}
