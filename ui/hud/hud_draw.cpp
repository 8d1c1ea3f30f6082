/*
 * Draws the in-game HUD over the main view. hud_Draw first condenses the player, weapon and
 * aimed-at object into hud_Target, and the HUD colour, view centre, focal length and viewer anchor
 * into g_frame; the drawing steps then read those two. They must be filled before anything is
 * projected, because hud_ProjectToScreen clips and scales with them. Positions come in three
 * kinds: 16.16 camera space with x as depth, a virtual 1024 by 768 layout, and screen pixels.
 * g_frame also carries fade start times and last-seen values from one frame to the next until
 * hud_ResetFrameState clears it.
 */
#include "ai/heli/farp.h"
#include "foundation/math/fixmath.h"
#include "foundation/text/config.h"
#include "foundation/text/str.h"
#include "glib2/device/ghw.h"
#include "mission/session/game.h"
#include "mission/session/game_start.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/netgame.h"
#include "net/roster.h"
#include "platform/gpu/gpu.h"
#include "render/draw2d/draw2d.h"
#include "render/draw2d/font.h"
#include "render/gsys/gsys.h"
#include "render/gsys/gsys_camera.h"
#include "render/models/model.h"
#include "render/models/model_channel.h"
#include "render/models/model_point.h"
#include "render/world/gsys_draw.h"
#include "render/world/render.h"
#include "terrain_fx/scope/scope.h"
#include "ui/hud/hud.h"
#include "ui/hud/hud_internal.h"
#include "ui/hud/hudtrack.h"
#include "ui/input/input.h"
#include "ui/input/msg.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"
#include "world/player/camera.h"
#include "world/player/player.h"
#include "world/view/view.h"
#include "world/weapons/charattr.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// hud_Draw empties this at its start and fillTarget rebuilds it, so nothing in it lasts from one
// frame to the next; values that must last belong in g_frame.
HudTargetInfo hud_Target;

namespace {

// Colours are alpha, red, green, blue from the top byte down. withAlpha swaps only the top byte.
constexpr uint32_t kGrey = 0xFF6F6F6Fu, kRed = 0xFFFF0101u, kOrange = 0xFFFF6000u, kGreen = 0xFF00FF00u,
                   kLightBlue = 0xFFA0C0FFu;

constexpr int32_t kNearDepth = 13107; // 0.2 units, the main view's near plane

// Mixes two lifetimes: colour, centre, focal and anchor are rewritten by hud_Draw, while the T0,
// seen and known fields remember earlier frames so that a change can be noticed and faded.
struct FrameState {
    uint32_t lastUpdate;
    uint32_t colour;
    Fixed16 centreX, centreY, focal;
    GameVector anchor;
    // Update numbers at which the element last changed; ramp turns them into a fade position.
    uint32_t magazineT0, stanceT0, slotsT0;
    int32_t magazineSeen[3], stanceSeen, stancePrevious;
    const WeaponDef* slotsSeen;
    // False until the first draw, so the zeros in the seen fields are not mistaken for real
    // earlier values.
    bool magazineKnown, stanceKnown;
    int32_t shownHp; // the hit-point meter, once shownKnown
    bool shownKnown;
};
FrameState g_frame;

const FontRecord* textFont() { return &game_Fonts[0]; }

uint32_t now() { return game_StartSettings.updateNumber; }

// An index outside 0 to 8 falls back to entry 0 instead of reading past the palette.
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
    // -1 means there is no count to show, which differs from 0, an empty weapon. drawWeaponInfo
    // tests for it.
    t.magazines = -1;
    t.rounds = -1;
    if (!p)
        return;
    t.team = p->team;
    // The marked object is the next waypoint the spin map's arrow points to.
    if (const dcb* m = player_State.marked; m && m->item) {
        t.waypoint = 1;
        t.waypointX = m->pos.pos.x;
        t.waypointY = m->pos.pos.y;
    }
    const int32_t maxHp = p->itemDef && p->itemDef->hp > 0 ? p->itemDef->hp : 0;
    // A 16.16 fraction of full health: 50 of 200 points gives 0x4000. The shift is done in 64 bits
    // because hit points above 32767 would overflow 32, and the clamp keeps negative or excess
    // points within 0 to 1. With no maximum the fraction stays 0.
    if (maxHp > 0)
        t.health = static_cast<Fixed16>(std::clamp<int64_t>((int64_t{p->hp} << 16) / maxHp, 0, 0x10000));
    t.weaponState = p->weapon;
    // The player's aim fills the AI data's target; the target flags are not kept, so the mark
    // takes the HUD colour and the crosshair is never dimmed.
    if (p->aidata && p->aidata->target && (p->aidata->flags & 0x40u)) {
        t.target = p->aidata->target;
        t.targetLocked = 1;
        t.lockColour = 1;
    }
    const WeaponDef* def = p->weapon ? p->weapon->def : nullptr;
    t.weapon = def;
    if (!def)
        return;
    // The mask wraps the category into eight pictures, so categories 1 and 9 both give 0 and the
    // index cannot leave 0 to 7.
    t.picture = (def->category - 1) & 7; // slot group 1 shows picture 0
    t.roundMode = def->hudRoundCount;
    const int32_t carried = weapon_GetCarried(def->ammoClass, p);
    // With a clip, the reserve is shown as whole magazines: 95 carried rounds and a clip of 30
    // give 3, the remainder being dropped. The loaded rounds come from a shared counter if the
    // weapon has a clip slot, otherwise from the weapon itself. Without a clip, the carried count
    // is shown as it is and rounds stays -1.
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
    // Divides by the fade time, so it must not be 0; hud_DrawElements skips the fading elements in
    // that case.
    const int32_t T = hud_Layout.fadeTime;
    int32_t e = static_cast<int32_t>(std::min<uint32_t>(now() - t0, static_cast<uint32_t>(T)));
    // At 0 the subtraction below would give -1, which masks to 255, and an element that has just
    // changed would look fully faded.
    e = std::max(e, 1);
    // With a fade time of 60, 30 updates give 32767 >> 8 = 127 and 60 give 65535 >> 8 = 255.
    // Without the -1 the end would be 256, which masks to 0 and would light the element up again
    // for good.
    return static_cast<int32_t>(((static_cast<int64_t>(e) * 65536 / T) - 1) >> 8) & 255;
}

uint32_t withAlpha(uint32_t colour, int32_t alpha)
{
    return (colour & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24;
}

// Draws at the image's own size in virtual units. A null image or one without a material is
// skipped, so callers need not test for it.
void drawImage(const HudImage* image, int32_t x, int32_t y, uint32_t colour)
{
    if (image && image->material)
        hud_DrawBar(x, y, image->width, image->height, image->width, image->height, image->material, colour);
}

// A camera-space point projected and back in virtual units; true when the projection moved it.
bool projectVirtual(const GameVector& p, int32_t* vx, int32_t* vy)
{
    GameVector out{};
    const int32_t moved = hud_ProjectToScreen(p, &out);
    int32_t x = out.x, y = out.y;
    draw2d_UnscaleXY(&draw2d_Screen, &x, &y);
    *vx = x;
    *vy = y;
    return moved != 0;
}

// False if either object is null, so having no target never counts as friendly.
bool sameTeam(const dcb* a, const dcb* b) { return a && b && a->team == b->team; }

// Red wins over the lock colour in two cases: the target is on the player's own team, or its fire
// position had to be clipped to the view. hud_DrawImageCentred may still turn the mark orange at
// the screen edge.
void drawLockMark()
{
    const HudTargetInfo& t = hud_Target;
    if (!hud_LockMark.material || !t.target || !t.targetLocked)
        return;
    uint32_t colour = t.lockColour ? g_frame.colour : kGrey;
    const HudImage* mark = &hud_LockMark;
    if (sameTeam(t.target, t.object)) {
        colour = kRed;
        // The ordinary mark, tinted red, stands in when no friendly image is loaded.
        if (hud_FriendlyLockMark.material)
            mark = &hud_FriendlyLockMark;
    }
    GameVector aim{}, cam{};
    dcb_GetFirePos(&aim, t.target);
    math_TransformVector(&render_MainView.toView, &aim, &cam);
    int32_t x = 0, y = 0;
    if (projectVirtual(cam, &x, &y))
        colour = kRed;
    hud_DrawImageCentred(x, y, mark->width, mark->height, mark->material, colour);
}

void drawCrosshair()
{
    const HudTargetInfo& t = hud_Target;
    if (!t.weapon || !hud_GroupVisible[HUD_GROUP_XHAIRS])
        return;
    // Drawn before the crosshair so that the crosshair lies on top where they overlap.
    drawLockMark();
    // The crosshair point: 750 units straight ahead, the view's middle.
    int32_t x = 0, y = 0;
    uint32_t colour = projectVirtual(GameVector{750 << 16, 0, 0}, &x, &y) ? kRed : 0xFFFFFFFFu;
    if (t.targetDim)
        colour = kGrey;
    // A locked friend is shown by the red lock mark, so the crosshair itself turns red only for
    // one that is not locked.
    const bool friendly = t.target && sameTeam(t.target, t.object);
    if (friendly && !t.targetLocked)
        colour = kRed;
    if (!scope_IsActive() && t.weapon->crosshair && t.weapon->crosshair->material) {
        const HudImage& c = *t.weapon->crosshair;
        hud_DrawImageCentred(x, y, c.width, c.height, c.material, colour);
    }
    // The friendly-fire cross, unless the server's options turn it off.
    const uint32_t offBit = net_LocalPlayerExists ? 0x8u : 0x100u;
    if (friendly && !(game_StartSettings.optionWord & offBit)) {
        draw2d_LineOpaque(&draw2d_Screen, x - 8, y - 10, 0, x + 8, y + 10, 0, kRed);
        draw2d_LineOpaque(&draw2d_Screen, x - 8, y + 10, 0, x + 8, y - 10, 0, kRed);
    }
}

// Reads t.weapon without a test; hud_DrawElements calls it only when a weapon is held.
void drawWeaponInfo()
{
    const HudTargetInfo& t = hud_Target;
    const HudLayout& l = hud_Layout;
    const FontRecord* font = textFont();
    char text[32] = "";
    // Shows loaded rounds and magazines as "17/3" for a weapon with a clip, a single number
    // otherwise, and no text at all when the count is -1.
    if (t.magazines != -1) {
        if (t.rounds != -1 && t.weapon->clipSize > 0)
            std::snprintf(text, sizeof text, "%d/%d", t.rounds, t.magazines);
        else
            std::snprintf(text, sizeof text, "%d", t.magazines);
    }
    int32_t x = l.ammoCountX, y = l.ammoCountY;
    toPixels(&x, &y);
    // Stays 0 when there is no count, so the weapon name moves up into the free line.
    int32_t height = 0;
    if (text[0]) {
        int32_t w = 0;
        font_TextSize(text, font, &w, &height);
        font_DrawRight(font, x + w - 3, y + 2, text, g_frame.colour, 0);
    }
    drawImage(&hud_WeaponImages[t.picture], l.wpnIconX, l.wpnIconY, g_frame.colour);
    if (const char* name = text_GetLocalized("hud", t.weapon->name); name && name[0]) {
        // Only the horizontal place comes from the layout; the name's height follows the ammo
        // count, so ny is a throwaway for the scaling call.
        int32_t nx = l.wipX, ny = 0;
        toPixels(&nx, &ny);
        font_DrawCentered(font, nx, y + 2 + height, name, g_frame.colour, 0);
    }
}

// The clip picture stays at the base alpha, while the round pictures flash brighter after a change
// and settle back to it. Needs a weapon and a fade time other than 0.
void drawMagazine()
{
    const HudTargetInfo& t = hud_Target;
    const HudLayout& l = hud_Layout;
    // The flash restarts when the ammo class, clip slot or magazine count changes. The loaded
    // rounds are left out, so emptying a clip does not restart it by itself.
    const int32_t seen[3] = {t.weapon->ammoClass, t.weapon->clipSlot, t.magazines};
    if (!g_frame.magazineKnown || std::memcmp(seen, g_frame.magazineSeen, sizeof seen) != 0) {
        std::memcpy(g_frame.magazineSeen, seen, sizeof seen);
        g_frame.magazineKnown = true;
        g_frame.magazineT0 = now();
    }
    const int32_t B = l.baseAlpha, H = l.highAlpha;
    // With a base of 80 and a high of 200, the sum starts far above the cap, so the rounds hold
    // 200 until the ramp passes 135 and then fall to 80.
    const int32_t A = std::min(H, B + 255 - ramp(g_frame.magazineT0));
    drawImage(t.weapon->hudClipImage, t.weapon->hudClipX + l.clipDX, t.weapon->hudClipY + l.clipDY,
              withAlpha(0xFFFFFF, B));
    const HudImage* round = t.weapon->hudRoundImage;
    if (!round || !round->material || t.rounds <= 0)
        return;
    // In mode 2 one picture stands for two rounds, rounded up so that a last single round still
    // shows: 7 rounds draw 4 pictures.
    const int32_t count = t.roundMode == 2 ? (t.rounds + 1) / 2 : t.rounds;
    // The four parameters are the first picture's x and y, then the x and y step to the next one.
    const int32_t* r = t.weapon->hudRoundParams;
    // The limit of 200 bounds the drawing work for weapons with very large clips.
    for (int32_t i = 0; i < count && i < 200; ++i)
        drawImage(round, r[0] + l.clipDX + i * r[2], r[1] + l.clipDY + i * r[3], withAlpha(0xFFFFFF, A));
}

// Draws the current stance brightly after a change, with the one before it fading out underneath
// at a quarter of the strength.
void drawStance()
{
    const HudLayout& l = hud_Layout;
    // One missing picture hides the whole element, so the lambda below can use any of them without
    // a test.
    for (const HudImage& s : hud_StanceImages)
        if (!s.material)
            return;
    const int32_t stance = std::clamp(hud_Target.stance, 0, 3);
    if (!g_frame.stanceKnown || stance != g_frame.stanceSeen) {
        // On the first draw the previous stance is set to the current one, so no ghost of stance 0
        // appears.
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
    // A 16.16 scale that fits the longer side of the first picture into 128 units. A 64 by 256
    // picture gives 0.5, so it is drawn 32 by 128.
    const int64_t s = (int64_t{128} << 16) / side;
    const int32_t sw = static_cast<int32_t>((first.width * s) >> 16),
                  sh = static_cast<int32_t>((first.height * s) >> 16);
    if (sw > 128 || sh > 128)
        return;
    // Centres the picture in the 128-unit cell: a width of 32 is moved right by 48. A side of 127
    // is only rounding loss and is not moved. The other pictures share the first one's scale and
    // offset, so they stay aligned with each other.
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

// Shows the carried weapons in 11 columns, one per group. A weapon change opens the full columns;
// once the fade has dropped to the base alpha, they shrink to one icon each.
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
    // With a base of 80 and a high of 200, the current icon settles at 140 and the others at 20,
    // so the held weapon stands out even after the fade.
    const int32_t current = std::min(H, (H + B) / 2 + fade);
    const int32_t other = std::max(fade, B) >> 2;
    for (int32_t group = 0; group < 11; ++group) {
        const int32_t x = l.slotX + group * l.slotXStep;
        int32_t y = l.slotY;
        for (int32_t r = 0; r < WEAPON_RANKS; ++r) {
            // The slots are one flat array with all ranks of a group side by side.
            const WeaponState& w = slots->slot[group * WEAPON_RANKS + r];
            // An empty rank is passed over without moving y, so the icons in a column close up.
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
            // In the held weapon's column keep looking until the weapon itself is found; elsewhere
            // the first filled rank stands for the group. Categories count from 1 and groups from
            // 0, hence the + 1 above.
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
    // Both corners are scaled to pixels separately, and the fill is then worked out from the pixel
    // width, so it cannot drift from its frame at other resolutions.
    int32_t x0 = l.healthX, y0 = l.healthY, x1 = l.healthX + l.healthW, y1 = l.healthY + l.healthH;
    toPixels(&x0, &y0);
    toPixels(&x1, &y1);
    const uint32_t c = g_frame.colour;
    draw2d_Rect(&draw2d_Screen, x0, y0, x1, y1, 0, c);
    // In a box 100 pixels wide, health 0x8000 gives 50, and the fill runs from x0 + 1 to x0 + 49,
    // inside the outline.
    const int32_t filled = static_cast<int32_t>((static_cast<int64_t>(hud_Target.health) * (x1 - x0)) >> 16);
    if (filled > 1 && y1 - y0 > 1)
        draw2d_FillRect(&draw2d_Screen, x0 + 1, y0 + 1, x0 + filled - 1, y1 - 1, 0, c);
    const FontRecord* font = textFont();
    if (const char* m = text_GetLocalized("hud", "Hud_Malfunction"); m && m[0])
        font_DrawCentered(font, x0 - 3 + (filled + 1) / 2, y1 + 3, m, c, 0);
    char hp[24];
    // The number is the smoothed meter, while the bar uses the actual health, so the two may
    // differ briefly after a hit.
    std::snprintf(hp, sizeof hp, "HP: %d", hud_ShownHitPoints());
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
    // Teams 0 to 4 have their own text and colour; a higher number takes the fallback text in the
    // HUD colour.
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
    // A long title is cut to fit the buffer instead of overrunning it.
    std::snprintf(text, sizeof text, "%s: %s", label ? label : "", title);
    font_DrawRightV(textFont(), hud_Layout.titleX, hud_Layout.titleY, text, g_frame.colour, 0);
}

// One HUD model in the near layer: the camera's own view with a 45-degree lens, the model
// 2.414215 units ahead of the eye, facing it.
void drawNearModel(const ModelRecord* model, const GsysCamera& camera)
{
    const RenderPart* part = model ? model->header.parts[0] : nullptr;
    if (!part)
        return;
    // 2.414215 is 1 / tan(22.5 degrees), so at that distance a 45-degree lens spans one unit to
    // each side of the axis, and a model of that size fills its viewport.
    gsys_SetViewMatrix(&camera.view, 45.0f);
    D3DMATRIX m = camera.inverseView;
    for (int32_t c = 0; c < 3; ++c) {
        // Must use row 2, the forward axis, before it is negated below, or the model would end up
        // behind the eye. Negating rows 0 and 2 together is a half turn about the up axis, not a
        // mirror image, so the faces keep their winding.
        m.m[3][c] += 2.414215f * m.m[2][c];
        m.m[0][c] = -m.m[0][c];
        m.m[2][c] = -m.m[2][c];
    }
    static D3DMATRIX nodes[GSYS_MAX_NODES];
    // Every node gets the same matrix, so the parts keep their places relative to each other.
    for (D3DMATRIX& n : nodes)
        n = m;
    gsys_DrawModel(part, nodes);
}

// The player's two smoothed gauges as 16.16 fractions of the body's hit points and mana,
// for the 3D HUD model's "HUD_HEALTH" and "HUD_MANA" channels.
void updateGaugeFractions(const dcb* player)
{
    const ItemDef* item = player->itemDef;
    const struct {
        const char* channel;
        float gauge;
        int32_t full;
    } gauges[2] = {{"HUD_HEALTH", game_GetGauge(1), item ? item->hp : 0},
                   {"HUD_MANA", game_GetGauge(2), item ? item->mana : 0}};
    for (const auto& g : gauges) {
        const int32_t c = model_FindChannel(g.channel);
        // Index 0 counts as not found, so a model without the channel is left alone.
        if (c <= 0 || c >= MODEL_CHANNEL_COUNT)
            continue;
        // A body with no maximum gives 0 instead of a division by zero. A gauge of 75 out of 100
        // is stored as 49152.
        const float f = g.full > 0 ? std::clamp(g.gauge / static_cast<float>(g.full), 0.0f, 1.0f) : 0.0f;
        model_ChannelValues[c] = static_cast<int32_t>(f * 65536.0f);
    }
}

// Model 0 is the overlay across the whole view, the rest are power-up icons. The camera, near
// plane and viewport are changed for the near layer, so they are saved first and must all be put
// back before the flat HUD is drawn.
void draw3dHud(dcb* player)
{
    const ModelRecord* overlay = hud_Models[0].model;
    bool anyPower = false;
    for (int32_t i = 1; i < HUD_MODELS; ++i)
        anyPower = anyPower || hud_Models[i].model;
    if (!overlay && !anyPower)
        return;
    GsysCamera camera{};
    gsys_SaveCamera(&camera);
    const GpuViewport view = gsys_Viewport();
    const float nearBefore = gsys_SetNearPlane(0.05f);
    if (overlay && (config_Block.showgun & 1) && player->weapon) {
        gsys_SetViewportNear(view.x, view.y, view.width, view.height);
        // The channels have to be written before the overlay is drawn, since its gauges take their
        // position from them.
        updateGaugeFractions(player);
        render_LightObject(player);
        drawNearModel(overlay, camera);
    }
    // The power-ups carried: a column of four cells from the fourth row down, then the next column.
    const uint32_t cw = view.width / 10, ch = view.height / 10;
    int32_t drawn = 0;
    for (int32_t i = 1; i < HUD_MODELS && cw && ch; ++i) {
        // Model i shows the carried count of class 12 + i. At 39 or less the icon blinks: it is
        // hidden for 8 of every 32 updates, when bits 3 and 4 are both clear.
        const int32_t n = weapon_GetCarried(12 + i, player);
        if (!hud_Models[i].model || n == 0 || (n <= 39 && !(now() & 0x18)))
            continue;
        // Counts icons drawn, not slots, so missing power-ups leave no gap. In a 640 by 480 view
        // the sixth icon, drawn = 5, lands at x 64, y 240.
        const uint32_t x = view.x + static_cast<uint32_t>(drawn / 4) * cw,
                       y = view.y + 4 * ch + static_cast<uint32_t>(drawn % 4) * ch;
        gsys_SetViewportNear(x, y, cw, ch);
        drawNearModel(hud_Models[i].model, camera);
        ++drawn;
    }
    gsys_SetNearPlane(nearBefore);
    gsys_SetViewport(view.x, view.y, view.width, view.height);
    gsys_RestoreCamera(&camera);
}

// Labels at the points of near objects a person can use: red within 5 units, green within 1.
void drawUsePrompts(dcb* player)
{
    if (!player->nearList)
        return;
    const FontRecord* font = textFont();
    for (int32_t n = 0; n < player->nearCount; ++n) {
        dcb* o = player->nearList[n];
        ModelRecord* model = o ? dcb_GetModel(o) : nullptr;
        if (!o || !o->itemDef || !model)
            continue;
        if ((o->itemDef->attrib & (ATTR_EWEAP | ATTR_PLAYERCONTROL)) && o->user)
            continue; // someone else has it
        GameMatrix world{};
        dcb_BuildMatrix(&world, o);
        // Points are numbered from 1 and the list ends at the first null, which is the loop's only
        // way out.
        for (int32_t i = 1;; ++i) {
            const ModelPoint* pt = model_PointAt(model, i);
            if (!pt)
                break;
            // Names match in any letter case, but the label is drawn in the fixed spelling given
            // here.
            const char* label = str_EqualNoCase(pt->name, "attach") ? "attach"
                : str_EqualNoCase(pt->name, "control")              ? "control"
                : str_EqualNoCase(pt->name, "USEGUN")               ? "UseGun"
                                                                    : nullptr;
            if (!label)
                continue;
            GameMatrix m{};
            model_GetAttachMatrix(&m, &world, o, pt, model);
            const GameVector at{m.m[3][0], m.m[3][1], m.m[3][2]};
            // Measured from the player to the attach point, not to the object's centre, so the
            // right end of a large object lights up.
            const double dx = (at.x - player->pos.pos.x) / 65536.0, dy = (at.y - player->pos.pos.y) / 65536.0,
                         dz = (at.z - player->pos.pos.z) / 65536.0;
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d >= 5.0)
                continue;
            GameVector cam{}, out{};
            math_TransformVector(&render_MainView.toView, &at, &cam);
            if (hud_ProjectToScreen(cam, &out))
                continue; // behind the viewer or off the screen
            const uint32_t colour = d < 1.0 ? kGreen : kRed;
            int32_t w = 0, h = 0;
            font_TextSize(label, font, &w, &h);
            // The right side takes w - w / 2 so that an odd width is not cut: 7 pixels split into
            // 3 and 4.
            draw2d_Rect(&draw2d_Screen, out.x - w / 2 - 1, out.y - 1, out.x + w - w / 2 + 1, out.y + h + 1, 0, colour);
            font_DrawCentered(font, out.x, out.y, label, colour, 0);
        }
    }
}

// Three quads of default material 1: the whole square, then a bar of a quarter each way.
void quads(const float (*r)[4], int32_t count, const uint32_t* colours, uint32_t flags)
{
    GhwScreenVertex v[12];
    uint16_t idx[18];
    for (int32_t q = 0; q < count; ++q) {
        const float x0 = r[q][0], y0 = r[q][1], x1 = r[q][2], y1 = r[q][3];
        const uint32_t c = colours[q];
        v[q * 4 + 0] = GhwScreenVertex{x0, y0, 0.5f, 1.0f, c, 0, 0, 0, 0, 0};
        v[q * 4 + 1] = GhwScreenVertex{x1, y0, 0.5f, 1.0f, c, 0, 0, 0, 0, 0};
        v[q * 4 + 2] = GhwScreenVertex{x1, y1, 0.5f, 1.0f, c, 0, 0, 0, 0, 0};
        v[q * 4 + 3] = GhwScreenVertex{x0, y1, 0.5f, 1.0f, c, 0, 0, 0, 0, 0};
        const uint16_t b = static_cast<uint16_t>(q * 4);
        // Two triangles share the diagonal from corner 0 to corner 2: the second quad gets 4, 5, 6
        // and 4, 6, 7.
        const uint16_t tri[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                 b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)};
        std::memcpy(idx + q * 6, tri, sizeof tri);
    }
    if (!Ghw.SelectMaterial || !Ghw.GetDefaultMaterial || !Ghw.DrawIndexedPrimitive)
        return;
    Ghw.SelectMaterial(Ghw.GetDefaultMaterial(1), flags);
    Ghw.DrawIndexedPrimitive(4, v, count * 4, idx, count * 6);
}

// The name tag's point: half a unit over the object's view position, in camera space.
bool tagPoint(dcb* object, int32_t* x, int32_t* y)
{
    GameVector view{}, cam{}, out{};
    dcb_GetViewPos(&view, object);
    view.z += 1 << 15;
    math_TransformVector(&render_MainView.toView, &view, &cam);
    // Rejects a point within half a unit of the eye on all three axes, where a tag would cover the
    // view. On false, x and y are left untouched.
    if (cam.x < (1 << 15) && cam.x > -(1 << 15) && cam.y < (1 << 15) && cam.y > -(1 << 15) && cam.z < (1 << 15) &&
        cam.z > -(1 << 15))
        return false; // at the camera
    if (hud_ProjectToScreen(cam, &out))
        return false;
    *x = out.x;
    *y = out.y;
    return true;
}

void drawNameTags()
{
    if ((game_StartSettings.optionWord & 0x400u) || !client_Roster)
        return;
    const FontRecord* font = textFont();
    // Also the side of the medic cross and the length of the plain mark, so it is kept at 1 or
    // more.
    const int32_t line = std::max(1, font_CharHeight('0', font));
    for (RosterRow* row = client_Roster->used.first; row; row = row->next) {
        dcb* o = row->object;
        if (!o || o == obj_Player || (o->flags & DCB_INACTIVE))
            continue;
        int32_t x = 0, y = 0;
        if (!tagPoint(o, &x, &y))
            continue;
        const bool dead = (o->flags & DCB_DEAD) != 0;
        const bool medic = charattr_HasAttribute(o->charClass, 8) != 0;
        const uint32_t colour = dead ? kLightBlue : medic ? 0xFFFFFFFFu : kGreen;
        const bool named = row->name && row->name[0];
        // Mode 1 writes the name; any other mode, or a row without a name, falls through to a
        // short vertical line with the countdown above it.
        if (input_FriendlyTags == 1 && named) {
            char text[64];
            if (dead && row->countdown)
                std::snprintf(text, sizeof text, "%s:%ld", row->name, static_cast<long>(row->countdown));
            else
                std::snprintf(text, sizeof text, "%s", row->name);
            font_DrawCentered(font, x, y, text, colour, 0);
            if (medic) {
                // Puts the cross directly left of the centred text: at x 400 with text 60 wide and
                // a line of 12, it covers 358 to 370.
                const int32_t left = x - font_TextWidth(text, font) / 2 - line;
                hud_DrawMedicCross(left, y, left + line, y + line, 0);
            }
            continue;
        }
        draw2d_Line(&draw2d_Screen, x, y, 0, x, y + line, 0, colour);
        if (medic)
            hud_DrawMedicCross(x + 2, y, x + 2 + line, y + line, 0);
        if (dead && row->countdown) {
            char text[16];
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(row->countdown));
            font_DrawCentered(font, x, y - line, text, colour, 0);
        }
    }
}

// The bar of the spawn point being taken over: a box, a black inside, and the fill to the progress.
void drawSpawnCapture()
{
    const ClientNetState& c = client_State;
    const int32_t total = c.spawnCaptureTotal;
    // A total of 0 means no takeover is running, and it also protects the division below.
    if (total == 0)
        return;
    const uint32_t colour = c.spawnCaptureTeam == 1 ? kLightBlue : c.spawnCaptureTeam == 2 ? kRed : g_frame.colour;
    int32_t x0 = 16, y0 = 180, x1 = 200, y1 = 196;
    toPixels(&x0, &y0);
    toPixels(&x1, &y1);
    // Progress outside 0 .. total would run the fill out of its box.
    const double part = std::clamp(static_cast<double>(c.spawnCaptureProgress) / total, 0.0, 1.0);
    const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0), fx1 = static_cast<float>(x1),
                fy1 = static_cast<float>(y1);
    // Leaves two pixels on each side, one for the frame and one for the black gap. A box 184
    // pixels wide at half progress gets a fill of 90.
    const float fill = static_cast<float>((fx1 - fx0 - 4) * part);
    const float r[3][4] = {
        {fx0, fy0, fx1, fy1}, {fx0 + 1, fy0 + 1, fx1 - 1, fy1 - 1}, {fx0 + 2, fy0 + 2, fx0 + 2 + fill, fy1 - 2}};
    const uint32_t colours[3] = {colour, 0xFF000000u, colour};
    quads(r, 3, colours, 0x700000u);
    font_DrawLeft(textFont(), x0, y1 + 2, "Taking over spawn point", colour, 0);
}

} // namespace

// After this the next draw treats the magazine and stance as newly changed and starts their fades,
// and the hit-point meter jumps straight to the real value.
void hud_ResetFrameState() { g_frame = FrameState{}; }

// Moves the shown hit points at most 10 per call, so a drop from 100 to 65 shows 90, 80, 70, 65.
// The first call after a reset takes the real value at once; no player counts as 0.
void hud_SmoothMeter()
{
    const int32_t target = obj_Player ? obj_Player->hp : 0;
    if (!g_frame.shownKnown) {
        g_frame.shownHp = target;
        g_frame.shownKnown = true;
        return;
    }
    g_frame.shownHp += std::clamp(target - g_frame.shownHp, -10, 10);
}

// Before the first hud_SmoothMeter call there is no smoothed value, so the real one is given.
int32_t hud_ShownHitPoints()
{
    if (g_frame.shownKnown)
        return g_frame.shownHp;
    return obj_Player ? obj_Player->hp : 0;
}

void hud_DrawMedicCross(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alphaMode)
{
    const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0), fx1 = static_cast<float>(x1),
                fy1 = static_cast<float>(y1);
    const float w = fx1 - fx0, h = fy1 - fy0, cx = (fx0 + fx1) * 0.5f, cy = (fy0 + fy1) * 0.5f;
    // The bars are a quarter of the square wide and stop an eighth short of its edges: in a
    // 16-pixel square they are 4 by 12. The square comes first so that the bars are painted over
    // it.
    const float r[3][4] = {
        {fx0, fy0, fx1, fy1},
        {cx - w / 8, fy0 + h / 8, cx + w / 8, fy1 - h / 8},
        {fx0 + w / 8, cy - h / 8, fx1 - w / 8, cy + h / 8},
    };
    // A white square with a red cross.
    const uint32_t colours[3] = {0xFFFFFFFFu, 0xFFFF0000u, 0xFFFF0000u};
    quads(r, 3, colours, alphaMode ? 0x400000u : 0x700000u);
}

// Turns a camera-space point into pixels and returns 1 if it had to be moved or was too near, 0 if
// it was in view. Callers that label objects drop a 1; the crosshair and lock mark turn red
// instead. Needs the anchor, centre and focal length set by hud_Draw.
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
        // Each plane tests the point as already cut by the planes before it. A plane is skipped if
        // the anchor itself lies outside it, because the segment then has no entry point to keep.
        const int64_t da = side(g_frame.anchor), dp = side(*out);
        if (da >= 0 && dp < 0) {
            // The share of the way from the anchor to the point at which the plane is crossed:
            // distances of 300 and -100 give 0.75.
            const double f = static_cast<double>(da) / static_cast<double>(da - dp);
            out->x = g_frame.anchor.x + static_cast<int32_t>((out->x - g_frame.anchor.x) * f);
            out->y = g_frame.anchor.y + static_cast<int32_t>((out->y - g_frame.anchor.y) * f);
            out->z = g_frame.anchor.z + static_cast<int32_t>((out->z - g_frame.anchor.z) * f);
            moved = 1;
        }
    }
    // In this case out still holds camera-space values, not pixels.
    if (out->x < kNearDepth)
        return 1; // nearer than the camera's near plane: left unprojected
    const int64_t depth = out->x, focal = g_frame.focal;
    // At a depth this small the quotient would reach 2^31, so it is held at the largest 32-bit
    // value. With a focal length of 500 and a depth of 10 units the scale is 50 pixels per unit.
    const int64_t scale = depth <= focal / 32768 ? 0x7FFFFFFF : (focal << 16) / depth;
    // Subtracted from the centre because camera y points left and z points up, while pixels grow
    // to the right and down.
    out->x = static_cast<int32_t>((g_frame.centreX - ((int64_t{out->y} * scale) >> 16)) >> 16);
    out->y = static_cast<int32_t>((g_frame.centreY - ((int64_t{out->z} * scale) >> 16)) >> 16);
    return moved;
}

// Place and size are in virtual units. The texture size only sets how far the texture coordinates
// are inset, so an image can be stretched, as drawStance does.
void hud_DrawBar(int32_t x, int32_t y, int32_t texWidth, int32_t texHeight, int32_t width, int32_t height,
                 GMaterial* material, uint32_t colour)
{
    if (!material || texWidth <= 0 || texHeight <= 0)
        return;
    Ghw.SelectMaterial(material, 0x300000);
    int32_t x0 = x, y0 = y, x1 = x + width, y1 = y + height;
    toPixels(&x0, &y0);
    toPixels(&x1, &y1);
    // At least one pixel, since both are divisors below and a small bar can scale down to nothing.
    const float pw = static_cast<float>(std::max(1, x1 - x0)), ph = static_cast<float>(std::max(1, y1 - y0));
    const float u0 = 0.05f / static_cast<float>(texWidth), v0 = 0.05f / static_cast<float>(texHeight);
    // The near edge starts a twentieth of a texel in, and the far edge is carried one screen pixel
    // further: a texture 64 wide drawn 128 pixels wide runs from about 0.0008 to 1.007.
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

// Keeps the whole image on the virtual screen and turns it orange if it had to be pushed in,
// overriding the caller's colour. An image 32 wide centred at x 1020 would end at 1036, so it
// starts at 991.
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

void hud_DrawElements(dcb* player)
{
    drawCrosshair();
    if (hud_GroupVisible[HUD_GROUP_WPNGRP] && hud_Target.weapon) {
        drawWeaponInfo();
        // A fade time of 0 would divide by zero in ramp, so these three are left out altogether.
        if (hud_Layout.fadeTime != 0) {
            drawMagazine();
            drawStance();
            drawWeaponSlots();
        }
    }
    if (player && !scope_IsActive())
        drawUsePrompts(player);
    if (hud_GroupVisible[HUD_GROUP_DMGBAR])
        drawHealthBar();
    if (hud_GroupVisible[HUD_GROUP_TEAMID])
        drawTeamName();
}

void hud_DrawMessages()
{
    const MsgList* chat = msg_GetList(MsgListKind::ChatScreen);
    const MsgList* msgs = msg_GetList(MsgListKind::MessageScreen);
    // One running countdown on the first line of either list is enough to show both columns.
    if (!chat || !msgs || (!chat->line[0].countdown && !msgs->line[0].countdown))
        return;
    // Twelve pixels per line at a width of 640, so 24 at 1280.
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

// Returns 1 if the HUD was drawn, and 0 if the mission is over, the HUD is switched off or there
// is no player.
int32_t hud_Draw()
{
    hud_Target = HudTargetInfo{};
    if (game_StartSettings.missionOver)
        return 0;
    const uint32_t update = now();
    // Several frames can fall within one update; the timers are lowered by the updates passed, not
    // by frames drawn, so their length does not depend on the frame rate.
    if (update != g_frame.lastUpdate) {
        hud_LowerTimers(update - g_frame.lastUpdate);
        g_frame.lastUpdate = update;
    }
    g_frame.colour = paletteColour();
    const ViewRecord& v = render_MainView;
    g_frame.centreX = v.centreX16;
    g_frame.centreY = v.centreY16;
    g_frame.focal = v.d << 16;
    // Runs before the check below, so hud_Target is filled even when the HUD is switched off.
    fillTarget();
    if (!(hud_Enabled & 2) || !obj_Player)
        return 0;
    // The player's position in camera space is the start of the clipping segment, so this has to
    // come before any projection and after the null test.
    math_TransformVector(&v.toView, &obj_Player->pos.pos, &g_frame.anchor);
    // The models go first so that the flat HUD lies over them.
    draw3dHud(obj_Player);

    hud_DrawElements(obj_Player);
    drawMissionTitle();
    hud_DrawMessages();
    farp_DrawMenu(); // draws only while the rearming menu is open
    if (config_Block.showgun & 2) {
        if ((config_Block.showgun & 1) && camera_View.mode != CAMERA_CHASE)
            hud_DrawCockpitDisplays();
        if (hud_TimerAllows(7) && hud_GroupVisible[HUD_GROUP_SPINMAP]) {
            const HudLayout& l = hud_Layout;
            hud_DrawSpinMap(l.spinMapX1, l.spinMapY1, l.spinMapX2, l.spinMapY2, 1);
        }
        hud_DrawElements(obj_Player);
    }
    if (input_FriendlyTags)
        drawNameTags();
    drawMissionTitle();
    hud_DrawMessages();
    drawSpawnCapture();
    hud_ClearTracked();
    return 1;
}
