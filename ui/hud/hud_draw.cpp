#include "ai/heli/farp.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/config.h"
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "mission/session/text_local.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "render/world/render.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_internal.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/player.h"
#include "world/view/view.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

HudTargetInfo hud_Target;

namespace {

constexpr uint32_t kGrey = 0xFF6F6F6Fu, kRed = 0xFFFF0101u, kOrange = 0xFFFF6000u, kGreen = 0xFF00FF00u,
                   kLightBlue = 0xFFA0C0FFu;

constexpr int32_t kNearDepth = 13107; // 0.2 units, the main view's near plane

struct FrameState {
    uint32_t lastUpdate;
    uint32_t colour;
    Fixed16 centreX, centreY, focal;
    GameVector anchor;
    uint32_t magazineT0, stanceT0, slotsT0;
    int32_t magazineSeen[3], stanceSeen, stancePrevious;
    const WeaponDef* slotsSeen;
    bool magazineKnown, stanceKnown;
};
FrameState g_frame;

const FontRecord* textFont() { return &game_Fonts[0]; }

uint32_t now() { return game_StartSettings.updateNumber; }

uint32_t paletteColour()
{
    const int32_t i = config_Block.hud_color_index;
    return game_HudPalette[i >= 0 && i < 9 ? i : 0];
}

// Virtual point to screen pixels.
void toPixels(int32_t* x, int32_t* y) { draw2d_ScaleXY(&draw2d_Screen, x, y); }

void fillTarget()
{
    HudTargetInfo& t = hud_Target;
    t = HudTargetInfo{};
    dcb* p = obj_Player;
    t.object = p;
    t.magazines = -1;
    t.rounds = -1;
    if (!p)
        return;
    t.team = p->team;
    const int32_t maxHp = p->itemDef && p->itemDef->hp > 0 ? p->itemDef->hp : 0;
    if (maxHp > 0)
        t.health = static_cast<Fixed16>(std::clamp<int64_t>((int64_t{p->hp} << 16) / maxHp, 0, 0x10000));
    t.weaponState = p->weapon;
    const WeaponDef* def = p->weapon ? p->weapon->def : nullptr;
    t.weapon = def;
    if (!def)
        return;
    t.picture = (def->category - 1) & 7; // slot group 1 shows picture 0
    t.roundMode = def->hudRoundCount;
    const int32_t carried = weapon_GetCarried(def->ammoClass, p);
    if (def->clipSize > 0) {
        t.rounds = def->clipSlot ? weapon_GetClipCounter(def->clipSlot, p) : p->weapon->clipRounds;
        t.magazines = carried / def->clipSize;
    } else {
        t.magazines = carried;
    }
}

// The ramp of a faded element: about 0 just after its change, 255 after the fade time.
int32_t ramp(uint32_t t0)
{
    const int32_t T = hud_Layout.fadeTime;
    int32_t e = static_cast<int32_t>(std::min<uint32_t>(now() - t0, static_cast<uint32_t>(T)));
    e = std::max(e, 1);
    return static_cast<int32_t>(((static_cast<int64_t>(e) * 65536 / T) - 1) >> 8) & 255;
}

uint32_t withAlpha(uint32_t colour, int32_t alpha)
{
    return (colour & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24;
}

void drawImage(const HudImage* image, int32_t x, int32_t y, uint32_t colour)
{
    if (image && image->material)
        hud_DrawBar(x, y, image->width, image->height, image->width, image->height, image->material, colour);
}

// Camera-space point straight ahead: the view's middle.
bool projectAhead(int32_t* vx, int32_t* vy)
{
    GameVector p{750 << 16, 0, 0}, out{};
    const int32_t moved = hud_ProjectToScreen(p, &out);
    int32_t x = out.x, y = out.y;
    draw2d_UnscaleXY(&draw2d_Screen, &x, &y);
    *vx = x;
    *vy = y;
    return moved != 0;
}

void drawCrosshair()
{
    const HudTargetInfo& t = hud_Target;
    if (!t.weapon || !hud_GroupVisible[HUD_GROUP_XHAIRS])
        return;
    int32_t x = 0, y = 0;
    uint32_t colour = projectAhead(&x, &y) ? kRed : 0xFFFFFFFFu;
    if (t.targetDim)
        colour = kGrey;
    if (t.weapon->crosshair && t.weapon->crosshair->material) {
        const HudImage& c = *t.weapon->crosshair;
        hud_DrawImageCentred(x, y, c.width, c.height, c.material, colour);
    }
}

void drawWeaponInfo()
{
    const HudTargetInfo& t = hud_Target;
    const HudLayout& l = hud_Layout;
    const FontRecord* font = textFont();
    char text[32] = "";
    if (t.magazines != -1) {
        if (t.rounds != -1 && t.weapon->clipSize > 0)
            std::snprintf(text, sizeof text, "%d/%d", t.rounds, t.magazines);
        else
            std::snprintf(text, sizeof text, "%d", t.magazines);
    }
    int32_t x = l.ammoCountX, y = l.ammoCountY;
    toPixels(&x, &y);
    int32_t height = 0;
    if (text[0]) {
        int32_t w = 0;
        font_TextSize(text, font, &w, &height);
        font_DrawRight(font, x + w - 3, y + 2, text, g_frame.colour, 0);
    }
    drawImage(&hud_WeaponImages[t.picture], l.wpnIconX, l.wpnIconY, g_frame.colour);
    if (const char* name = text_GetLocalized("hud", t.weapon->name); name && name[0]) {
        int32_t nx = l.wipX, ny = 0;
        toPixels(&nx, &ny);
        font_DrawCentered(font, nx, y + 2 + height, name, g_frame.colour, 0);
    }
}

void drawMagazine()
{
    const HudTargetInfo& t = hud_Target;
    const HudLayout& l = hud_Layout;
    const int32_t seen[3] = {t.weapon->ammoClass, t.weapon->clipSlot, t.magazines};
    if (!g_frame.magazineKnown || std::memcmp(seen, g_frame.magazineSeen, sizeof seen) != 0) {
        std::memcpy(g_frame.magazineSeen, seen, sizeof seen);
        g_frame.magazineKnown = true;
        g_frame.magazineT0 = now();
    }
    const int32_t B = l.baseAlpha, H = l.highAlpha;
    const int32_t A = std::min(H, B + 255 - ramp(g_frame.magazineT0));
    drawImage(t.weapon->hudClipImage, t.weapon->hudClipX + l.clipDX, t.weapon->hudClipY + l.clipDY,
              withAlpha(0xFFFFFF, B));
    const HudImage* round = t.weapon->hudRoundImage;
    if (!round || !round->material || t.rounds <= 0)
        return;
    const int32_t count = t.roundMode == 2 ? (t.rounds + 1) / 2 : t.rounds;
    const int32_t* r = t.weapon->hudRoundParams;
    for (int32_t i = 0; i < count && i < 200; ++i)
        drawImage(round, r[0] + l.clipDX + i * r[2], r[1] + l.clipDY + i * r[3], withAlpha(0xFFFFFF, A));
}

void drawStance()
{
    const HudLayout& l = hud_Layout;
    for (const HudImage& s : hud_StanceImages)
        if (!s.material)
            return;
    const int32_t stance = std::clamp(hud_Target.stance, 0, 3);
    if (!g_frame.stanceKnown || stance != g_frame.stanceSeen) {
        g_frame.stancePrevious = g_frame.stanceKnown ? g_frame.stanceSeen : stance;
        g_frame.stanceSeen = stance;
        g_frame.stanceKnown = true;
        g_frame.stanceT0 = now();
    }
    const int32_t fade = 255 - ramp(g_frame.stanceT0);
    const int32_t alpha = std::min(255, l.baseAlpha + fade);
    const HudImage& first = hud_StanceImages[0];
    const int32_t side = std::max(first.width, first.height);
    if (side <= 0)
        return;
    const int64_t s = (int64_t{128} << 16) / side;
    const int32_t sw = static_cast<int32_t>((first.width * s) >> 16),
                  sh = static_cast<int32_t>((first.height * s) >> 16);
    if (sw > 128 || sh > 128)
        return;
    const int32_t ox = sw < 127 ? (128 - sw) / 2 : 0, oy = sh < 127 ? (128 - sh) / 2 : 0;
    auto draw = [&](int32_t i, int32_t a) {
        const HudImage& img = hud_StanceImages[i];
        const int32_t w = static_cast<int32_t>((img.width * s) >> 16), h = static_cast<int32_t>((img.height * s) >> 16);
        hud_DrawBar(l.stanceX + l.stance[i].x + ox, l.stanceY + l.stance[i].y + oy, img.width, img.height, w, h,
                    img.material, withAlpha(0xFFFFFF, a));
    };
    draw(stance, alpha);
    if (fade != 0 && g_frame.stancePrevious != stance)
        draw(g_frame.stancePrevious, fade / 4);
}

void drawWeaponSlots()
{
    const HudTargetInfo& t = hud_Target;
    const HudLayout& l = hud_Layout;
    const WeaponSlots* slots = player_State.slots;
    if (!slots)
        return;
    if (t.weapon != g_frame.slotsSeen) {
        g_frame.slotsSeen = t.weapon;
        g_frame.slotsT0 = now();
    }
    const int32_t B = l.baseAlpha, H = l.highAlpha;
    const int32_t fade = 255 - ramp(g_frame.slotsT0);
    const int32_t current = std::min(H, (H + B) / 2 + fade);
    const int32_t other = std::max(fade, B) >> 2;
    for (int32_t group = 0; group < 11; ++group) {
        const int32_t x = l.slotX + group * l.slotXStep;
        int32_t y = l.slotY;
        for (int32_t r = 0; r < WEAPON_RANKS; ++r) {
            const WeaponState& w = slots->slot[group * WEAPON_RANKS + r];
            if (!w.def || !w.def->hudIcon || !w.def->hudIcon->material)
                continue;
            const bool isCurrent = w.def == t.weapon;
            if (fade > B) {
                drawImage(w.def->hudIcon, x, y, withAlpha(0xFFFFFF, isCurrent ? current : other));
                y += l.slotYStep;
                continue;
            }
            // After the fade one icon a column: the current weapon in its own column.
            const bool ownGroup = t.weapon && t.weapon->category == group + 1;
            if (ownGroup && !isCurrent)
                continue;
            if (isCurrent || B > 0)
                drawImage(w.def->hudIcon, x, y, withAlpha(0xFFFFFF, isCurrent ? current : other));
            break;
        }
    }
}

void drawHealthBar()
{
    const HudLayout& l = hud_Layout;
    int32_t x0 = l.healthX, y0 = l.healthY, x1 = l.healthX + l.healthW, y1 = l.healthY + l.healthH;
    toPixels(&x0, &y0);
    toPixels(&x1, &y1);
    const uint32_t c = g_frame.colour;
    draw2d_Rect(&draw2d_Screen, x0, y0, x1, y1, 0, c);
    const int32_t filled = static_cast<int32_t>((static_cast<int64_t>(hud_Target.health) * (x1 - x0)) >> 16);
    if (filled > 1 && y1 - y0 > 1)
        draw2d_FillRect(&draw2d_Screen, x0 + 1, y0 + 1, x0 + filled - 1, y1 - 1, 0, c);
    const FontRecord* font = textFont();
    if (const char* m = text_GetLocalized("hud", "Hud_Malfunction"); m && m[0])
        font_DrawCentered(font, x0 - 3 + (filled + 1) / 2, y1 + 3, m, c, 0);
    char hp[24];
    std::snprintf(hp, sizeof hp, "HP: %d", obj_Player ? obj_Player->hp : 0);
    font_DrawLeft(font, x0, y0 - 15, hp, c, 0);
}

void drawTeamName()
{
    const int32_t type = game_StartSettings.gameType;
    if (type == 0 || type == 4 || type == 9)
        return;
    static const char* const kKeys[5] = {"strcli19", "strcli05", "strcli06", "strcli17", "strcli18"};
    static const uint32_t kColours[5] = {kGreen, kLightBlue, 0xFFFF0101u, 0xFFFFFF00u, 0xFFFF027Fu};
    const uint8_t team = hud_Target.team;
    const char* text = text_GetLocalized("client", team < 5 ? kKeys[team] : "strcli01");
    if (text && text[0])
        font_DrawLeftV(textFont(), hud_Layout.teamX, hud_Layout.teamY, text, team < 5 ? kColours[team] : g_frame.colour,
                       0);
}

void drawMissionTitle()
{
    if (!hud_GroupVisible[HUD_GROUP_MSNTITLE])
        return;
    const char* title = text_GetMissionText("info", "title");
    if (!title || !title[0])
        return;
    const char* label = text_GetLocalized("hud", "hud_mission");
    char text[256];
    std::snprintf(text, sizeof text, "%s: %s", label ? label : "", title);
    font_DrawRightV(textFont(), hud_Layout.titleX, hud_Layout.titleY, text, g_frame.colour, 0);
}

} // namespace

void hud_ResetFrameState() { g_frame = FrameState{}; }

int32_t hud_ProjectToScreen(const GameVector& point, GameVector* out)
{
    *out = point;
    int32_t moved = 0;
    const ViewRecord& v = render_MainView;
    // Clip the segment from the viewer anchor against the four side planes.
    for (int32_t i = 1; i < 5; ++i) {
        const ViewPlane& pl = v.planes[i];
        auto side = [&](const GameVector& p) {
            return ((int64_t{pl.nx} * p.x + int64_t{pl.ny} * p.y + int64_t{pl.nz} * p.z) >> 22) + pl.offset;
        };
        const int64_t da = side(g_frame.anchor), dp = side(*out);
        if (da >= 0 && dp < 0) {
            const double f = static_cast<double>(da) / static_cast<double>(da - dp);
            out->x = g_frame.anchor.x + static_cast<int32_t>((out->x - g_frame.anchor.x) * f);
            out->y = g_frame.anchor.y + static_cast<int32_t>((out->y - g_frame.anchor.y) * f);
            out->z = g_frame.anchor.z + static_cast<int32_t>((out->z - g_frame.anchor.z) * f);
            moved = 1;
        }
    }
    if (out->x < kNearDepth)
        return 1; // nearer than the camera's near plane: left unprojected
    const int64_t depth = out->x, focal = g_frame.focal;
    const int64_t scale = depth <= focal / 32768 ? 0x7FFFFFFF : (focal << 16) / depth;
    out->x = static_cast<int32_t>((g_frame.centreX - ((int64_t{out->y} * scale) >> 16)) >> 16);
    out->y = static_cast<int32_t>((g_frame.centreY - ((int64_t{out->z} * scale) >> 16)) >> 16);
    return moved;
}

void hud_DrawBar(int32_t x, int32_t y, int32_t texWidth, int32_t texHeight, int32_t width, int32_t height,
                 GMaterial* material, uint32_t colour)
{
    if (!material || texWidth <= 0 || texHeight <= 0)
        return;
    Ghw.SelectMaterial(material, 0x300000);
    int32_t x0 = x, y0 = y, x1 = x + width, y1 = y + height;
    toPixels(&x0, &y0);
    toPixels(&x1, &y1);
    const float pw = static_cast<float>(std::max(1, x1 - x0)), ph = static_cast<float>(std::max(1, y1 - y0));
    const float u0 = 0.05f / static_cast<float>(texWidth), v0 = 0.05f / static_cast<float>(texHeight);
    const float u1 = (1.0f - u0) + 1.0f / pw, v1 = (1.0f - v0) + 1.0f / ph;
    const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0), fx1 = static_cast<float>(x1),
                fy1 = static_cast<float>(y1);
    const GhwScreenVertex v[4] = {
        {fx0, fy0, 0.9f, 1.0f, colour, 0, u0, v0, 0, 0},
        {fx1, fy0, 0.9f, 1.0f, colour, 0, u1, v0, 0, 0},
        {fx0, fy1, 0.9f, 1.0f, colour, 0, u0, v1, 0, 0},
        {fx1, fy1, 0.9f, 1.0f, colour, 0, u1, v1, 0, 0},
    };
    Ghw.DrawPrimitive(5, v, 4);
}

void hud_DrawImageCentred(int32_t x, int32_t y, int32_t width, int32_t height, GMaterial* material, uint32_t colour)
{
    int32_t x0 = x - width / 2, y0 = y - height / 2;
    bool pushed = false;
    if (x0 < 1) {
        x0 = 1;
        pushed = true;
    } else if (x0 + width > 1023) {
        x0 = 1023 - width;
        pushed = true;
    }
    if (y0 < 1) {
        y0 = 1;
        pushed = true;
    } else if (y0 + height > 767) {
        y0 = 767 - height;
        pushed = true;
    }
    hud_DrawBar(x0, y0, width, height, width, height, material, pushed ? kOrange : colour);
}

void hud_DrawElements(dcb*)
{
    drawCrosshair();
    if (hud_GroupVisible[HUD_GROUP_WPNGRP] && hud_Target.weapon) {
        drawWeaponInfo();
        if (hud_Layout.fadeTime != 0) {
            drawMagazine();
            drawStance();
            drawWeaponSlots();
        }
    }
    if (hud_GroupVisible[HUD_GROUP_DMGBAR])
        drawHealthBar();
    if (hud_GroupVisible[HUD_GROUP_TEAMID])
        drawTeamName();
}

void hud_DrawMessages()
{
    const MsgList* chat = msg_GetList(MsgListKind::ChatScreen);
    const MsgList* msgs = msg_GetList(MsgListKind::MessageScreen);
    if (!chat || !msgs || (!chat->line[0].countdown && !msgs->line[0].countdown))
        return;
    const int32_t lineHeight = draw2d_Screen.width * 12 / 640;
    auto column = [&](const MsgList* l, int32_t vx, int32_t vy) {
        int32_t x = vx, y = vy;
        toPixels(&x, &y);
        for (int32_t i = 2, row = 0; i >= 0; --i) {
            const MsgLine& m = l->line[i];
            if (!m.text[0])
                continue;
            font_DrawLeft(textFont(), x, y + row * lineHeight, m.text, m.colour, 0);
            ++row;
        }
    };
    column(chat, 12, 698);
    column(msgs, 524, 6);
}

int32_t hud_Draw()
{
    hud_Target = HudTargetInfo{};
    if (game_StartSettings.missionOver)
        return 0;
    const uint32_t update = now();
    if (update != g_frame.lastUpdate) {
        hud_LowerTimers(update - g_frame.lastUpdate);
        g_frame.lastUpdate = update;
    }
    g_frame.colour = paletteColour();
    const ViewRecord& v = render_MainView;
    g_frame.centreX = v.centreX16;
    g_frame.centreY = v.centreY16;
    g_frame.focal = v.d << 16;
    fillTarget();
    if (!(hud_Enabled & 2) || !obj_Player)
        return 0;
    math_TransformVector(&v.toView, &obj_Player->pos.pos, &g_frame.anchor);

    hud_DrawElements(obj_Player);
    drawMissionTitle();
    hud_DrawMessages();
    farp_DrawMenu(); // draws only while the rearming menu is open
    if ((config_Block.showgun & 2) && hud_TimerAllows(7) && hud_GroupVisible[HUD_GROUP_SPINMAP]) {
        const HudLayout& l = hud_Layout;
        hud_DrawSpinMap(l.spinMapX1, l.spinMapY1, l.spinMapX2, l.spinMapY2, 1);
        hud_DrawElements(obj_Player);
    }
    return 1;
}
