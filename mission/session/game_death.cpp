/*
 * Draws the screen of a player who is dead in a multiplayer game: a column of timers and, from 60
 * updates after the death, a map that glides from the body to the spawn area. No call announces a
 * death; g_clock works out from one draw to the next whether the same one goes on. The map's whole
 * movement follows from that count of updates, so the frame rate does not change its speed.
 */
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "mission/session/game_frame.h"
#include "mission/session/game_start.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "ui/hud/hud.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"
#include "world/objects/person.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFu, kGreen = 0x00FF00u;
constexpr int64_t kMargin = int64_t{16} << 16; // 16 units round the map's square

// The update the local player was first seen dead on this screen: a screen not drawn for a
// second (or a clock that went back) starts a new death.
struct DeathClock {
    // Only compared with obj_Player, never dereferenced.
    const dcb* who;
    uint32_t since, last;
};
DeathClock g_clock{};

uint32_t updatesDead()
{
    const uint32_t now = game_StartSettings.updateNumber;
    // A gap of 62 updates still continues the count, 63 starts it again at 0, and so does a change
    // of player object. Without this a second death would open with the map already moved.
    if (g_clock.who != obj_Player || now < g_clock.last || now - g_clock.last > 62)
        g_clock.since = now;
    g_clock.who = obj_Player;
    g_clock.last = now;
    return now - g_clock.since;
}

void text(int32_t x, int32_t y, const char* s, int32_t font, uint32_t colour)
{
    if (s && s[0])
        draw2d_Text(&draw2d_Screen, x, y, 0, s, &game_Fonts[font], colour, DRAW2D_CENTRE);
}

void timer(int32_t y, const char* label, int32_t value)
{
    // A timer at 0 leaves its row empty; the rows have fixed heights, so the others do not move
    // up.
    if (!value)
        return;
    char number[16];
    std::snprintf(number, sizeof number, "%i", value);
    text(920, y, label, 0, kWhite);
    text(920, y + 20, number, 2, kWhite);
}

const char* overlayText(const char* key)
{
    const char* t = text_GetLocalized("Overlays", key);
    return t ? t : "";
}

// The box round the map's spawn points (the spawn list's bounds): its centre and half sizes.
void spawnArea(double* cx, double* cy, double* hx, double* hy)
{
    // The sums are made in double because two 16.16 coordinates can add up past 32 bits, as 20000
    // + 20000 units would.
    GameVector lo{}, hi{};
    dcb_GetSpawnBounds(&lo, &hi);
    *cx = (static_cast<double>(lo.x) + hi.x) / 2;
    *cy = (static_cast<double>(lo.y) + hi.y) / 2;
    *hx = (static_cast<double>(hi.x) - lo.x) / 2;
    *hy = (static_cast<double>(hi.y) - lo.y) / 2;
}

// The margin can push a corner past the 32-bit range, where the cast would be undefined, so the
// value is clamped first.
Fixed16 corner(double v) { return static_cast<Fixed16>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); }

} // namespace

void game_DrawShadeFrame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t alpha)
{
    if (!game_ShadeMaterial || !Ghw.SelectMaterial || !Ghw.DrawIndexedPrimitive)
        return;
    // Scaling comes first, so the 4 used for the ring below does not grow with the resolution.
    draw2d_ScaleXY(&draw2d_Screen, &x0, &y0);
    draw2d_ScaleXY(&draw2d_Screen, &x1, &y1);
    const float ox0 = static_cast<float>(x0), oy0 = static_cast<float>(y0), ox1 = static_cast<float>(x1),
                oy1 = static_cast<float>(y1);
    // Only the low byte of alpha counts: 0xA0 gives 0xA0000000. The outer corners hold 0, so the
    // shade builds up across the ring.
    const uint32_t inner = (alpha & 0xFFu) << 24;
    const GhwScreenVertex v[8] = {
        {ox0, oy0, 0.9f, 1.0f, 0, 0, 0, 0, 0, 0},
        {ox1, oy0, 0.9f, 1.0f, 0, 0, 0, 0, 0, 0},
        {ox1, oy1, 0.9f, 1.0f, 0, 0, 0, 0, 0, 0},
        {ox0, oy1, 0.9f, 1.0f, 0, 0, 0, 0, 0, 0},
        {ox0 + 4, oy0 + 4, 0.9f, 1.0f, inner, 0, 0, 0, 0, 0},
        {ox1 - 4, oy0 + 4, 0.9f, 1.0f, inner, 0, 0, 0, 0, 0},
        {ox1 - 4, oy1 - 4, 0.9f, 1.0f, inner, 0, 0, 0, 0, 0},
        {ox0 + 4, oy1 - 4, 0.9f, 1.0f, inner, 0, 0, 0, 0, 0},
    };
    // Each side of the ring: two triangles between the outer and the inner edge.
    static const uint16_t ring[24] = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    Ghw.SelectMaterial(game_ShadeMaterial, 0);
    Ghw.DrawIndexedPrimitive(4, v, 8, ring, 24);
}

void game_DrawDeathScreen()
{
    const dcb* p = obj_Player;
    if (game_StartSettings.missionOver || !p)
        return;
    // Counted before the returns below, so time also runs while there are no spawn points; if one
    // appears late, the map opens already part or all of the way there.
    const uint32_t dead = updatesDead();
    game_DrawShadeFrame(820, 96, 1020, 720, 0xA0);
    timer(160, overlayText("REVUDIZ_PENALTYTIMER"), client_GetPenaltyTimer());
    timer(260, "PSP Respawn in:", client_GetPspRespawnTimer());
    if (person_StateWord(p) == 0)
        timer(360, overlayText("REVUDIZ_MEDICTIMER"), client_GetMedicTimer());
    if (!dcb_HasSpawnPoints()) {
        game_DrawShadeFrame(252, 640, 772, 710, 0xA0);
        text(512, 660, overlayText("REVUDIZ_RESPAWN"), 2, kGreen);
        return;
    }
    if (dead < 60)
        return;
    game_DrawShadeFrame(212, 96, 812, 720, 0xA0);
    // t goes from 0 at update 60 to 1 at update 120 and stays there. k is the weight of the body's
    // position against the spawn centre, h the share of the spawn area's size. At update 90 t is
    // 0.5, k about 0.71 and h 0.375, so the centre has gone 29% of the way.
    const double t = std::clamp((static_cast<double>(dead) - 60.0) / 60.0, 0.0, 1.0);
    const double k = std::cos(t * 1.570795), h = (t * t + t) / 2;
    double sx = 0, sy = 0, shx = 0, shy = 0;
    spawnArea(&sx, &sy, &shx, &shy);
    const double cx = p->pos.pos.x * k + sx * (1 - k), cy = p->pos.pos.y * k + sy * (1 - k);
    // At the start h is 0 and the margin alone gives the box a size, 16 units to each side of the
    // body.
    const double hx = shx * h + kMargin, hy = shy * h + kMargin;
    hud_DrawMovingMap(corner(cx - hx), corner(cy - hy), corner(cx + hx), corner(cy + hy));
    text(512, 640, overlayText("REVUDIZ_RESPAWN"), 2, kWhite);
    if (p->team == 1)
        text(512, 674, overlayText("REVUDIZ_RESPAWNBLUE"), 2, kWhite);
    else if (p->team == 2)
        text(512, 674, overlayText("REVUDIZ_RESPAWNRED"), 2, kWhite);
}
