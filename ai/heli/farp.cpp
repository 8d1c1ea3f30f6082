// The rearming point: pads, touchdown service, the rearming menu and its layout.
#include "ai/heli/farp.h"

#include "ai/heli/heli_farp.h"
#include "audio/sound.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "mission/session/game.h"
#include "mission/session/game_frame.h"
#include "mission/session/text_local.h"
#include "net/client.h"
#include "net/netgame.h"
#include "render/draw2d/draw2d.h"
#include "ui/hud/hud.h"
#include "ui/input/input.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Services the player's helicopter at a pad and runs the menu that changes its weapon stations and
// wings. farp_LoadLayout must fill the layout before farp_LoadImages, and farp_EnableItem must
// find the pad item before a pad is recognised. farp_TryEnter opens the menu near a pad through
// farp_Enter; farp_HandleKey then edits the helicopter's stations directly, and refresh copies
// them into farp_Menu for farp_DrawMenu. Key handling and drawing both test farp_PlayerRearming,
// which farp_Leave clears. Multiplayer games also remember the last pad used, so that it is passed
// over next time.
FarpLayout farp_Layout;
FarpMenu farp_Menu;
// Nonzero while the menu is open. It is set together with input mode 8 and cleared together with
// mode 0, so keep the two in step.
int32_t farp_PlayerRearming = 0;

namespace {

constexpr int32_t kPadId = 4356;
constexpr int64_t kReach = 5734400; // 87.5 units

// Set by farp_EnableItem; 0 means no pad item is known, and then isPad matches nothing.
int32_t s_padItem;
// The pad that farp_PadDistance skips and that farp_IsFarp denies in multiplayer; null when none
// is barred.
dcb* s_lastPad;
int32_t s_keptLoadout;
// A copy of the session's allowances, taken by farp_LoadLayout and again by farp_Enter. The menu
// tests its limits against this copy.
HeliAllowances s_allow;

// A number token read as floating point and truncated; what does not fit is held to the range.
int32_t number(const char* t)
{
    if (!t || !t[0])
        return 0;
    const double v = std::strtod(t, nullptr);
    // NaN is the one value unequal to itself. It becomes 0 here because the clamp would not catch
    // it and the cast would be undefined.
    if (!(v == v))
        return 0;
    // 2.9 gives 2, -2.9 gives -2 and 1e30 gives 2147483647.
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Red, green and blue come from tokens 1 to 3, each cut to its low 8 bits, with alpha fixed at
// 255. The values "nan 300 -4" give 0, 44 and 252, so 0xFF002CFC; a missing token counts as 0.
uint32_t colour(DefTokens* t)
{
    auto c = [&](uint32_t i) { return static_cast<uint32_t>(number(i < t->count ? t->token[i] : "") & 0xFF); };
    return 0xFF000000u + (c(1) << 16) + (c(2) << 8) + c(3);
}

const char* tok(DefTokens* t, uint32_t i) { return i < t->count ? t->token[i] : ""; }

// An index token checked against its table; -1 outside it.
int32_t indexIn(DefTokens* t, int32_t size)
{
    // Without this test a bare key would read as index 0 and overwrite the first entry.
    if (t->count < 2)
        return -1;
    const int32_t n = number(t->token[1]);
    return n >= 0 && n < size ? n : -1;
}

void setPair(int32_t (&pair)[2], DefTokens* t, uint32_t from)
{
    pair[0] = number(tok(t, from));
    pair[1] = number(tok(t, from + 1));
}

// The player may be the helicopter or be using one; null when neither holds. The service and menu
// functions compare their argument with this, so they refuse other helicopters.
dcb* playerHeli()
{
    if (heli_IsHelicopter(obj_Player))
        return obj_Player;
    if (obj_Player && heli_IsHelicopter(obj_Player->used))
        return obj_Player->used;
    return nullptr;
}

bool isPad(const dcb* o) { return o && s_padItem && o->item == static_cast<uint32_t>(s_padItem); }

// Null when the name has no index, which leaves voice and play silent.
const SoundSet* named(const char* name)
{
    const int32_t i = sound_NamedIndex(name);
    return i >= 0 ? sound_Named[i] : nullptr;
}
void voice(dcb* h, const char* name)
{
    if (const SoundSet* s = named(name))
        sound_QueueVoice(h, s);
}
void play(dcb* h, const char* name)
{
    if (const SoundSet* s = named(name))
        sound_PlayPosVolume(s, &h->pos.pos, 255);
}

// The best pad by the pads' own metric; its distance in whole units << 16.
dcb* nearestPad(const GameVector& at, const dcb* skip, int64_t* distance)
{
    dcb* first = dcb_Pools.pool[2];
    uint32_t best = 0xFFFFFFFFu;
    dcb* found = nullptr;
    for (int32_t i = 0; first && i < dcb_Pools.count[2]; ++i) {
        dcb* o = &first[i];
        if (!o->item || !isPad(o) || o == skip)
            continue;
        // Widening to 64 bits first keeps the difference of two far-apart coordinates from
        // overflowing.
        const uint32_t dx = static_cast<uint32_t>(std::llabs(int64_t(o->pos.pos.x) - at.x));
        const uint32_t dy = static_cast<uint32_t>(std::llabs(int64_t(o->pos.pos.y) - at.y));
        // The straight distance is at least the larger axis offset, so a pad too far out on one
        // axis is dropped before the square root.
        if (dx > best || dy > best)
            continue;
        const uint64_t ax = dx >> 8, ay = dy >> 8;
        // Coordinates have 16 fraction bits; dropping 8 before squaring and 16 after leaves whole
        // units squared. Offsets of 3 and 4 units give 9 + 16 = 25, root 5, stored as 5 << 16 =
        // 327680.
        const uint64_t sum = ((ay * ay) >> 16) + ((ax * ax) >> 16);
        const uint64_t d = static_cast<uint64_t>(std::llround(std::sqrt(static_cast<double>(sum)))) << 16;
        // Rounding to whole units can make two pads tie; with <= the later one in the pool wins.
        if (d <= best) {
            best = static_cast<uint32_t>(std::min<uint64_t>(d, 0xFFFFFFFFu));
            found = o;
        }
    }
    if (distance)
        *distance = best;
    return found;
}

// Kinds 3, 1 and 5 are hydra, stinger and hellfire; other kinds are refused.
bool allowed(int32_t kind)
{
    switch (kind) {
    case 3:
        return s_allow.hydra != 0;
    case 1:
        return s_allow.stinger != 0;
    case 5:
        return s_allow.hellfire != 0;
    default:
        return false;
    }
}

// Fills one empty station with the kind (op 1), clears one (-1) or clears all of them (0), and
// returns 1 if that worked. A kind the session bars can't be removed either, and any other op
// returns 1 without touching the helicopter.
int32_t change(dcb* h, int32_t kind, int32_t op)
{
    if (!h || !allowed(kind))
        return 0;
    switch (op) {
    case 1: {
        const int32_t i = heli_FindEmptyStation(h);
        return i >= 0 && heli_SetStation(h, kind, i) == 0 ? 1 : 0;
    }
    case -1: {
        const int32_t i = heli_FindStationOfKind(h, kind);
        if (i < 0)
            return 0;
        heli_ClearStation(h, i);
        return 1;
    }
    case 0: {
        int32_t n = 0;
        // The search runs again after each clear until no station holds the kind. The limit of 14,
        // one per station, ends the loop even if a clear takes no effect.
        for (int32_t i; (i = heli_FindStationOfKind(h, kind)) >= 0 && n < 14; ++n)
            heli_ClearStation(h, i);
        return n ? 1 : 0;
    }
    default:
        return 1;
    }
}

// Rows 1 to 4 need their own allowance, row 5 all three weapons, and row 6 the wings as well. Rows
// 0 and 7 take the default, so cursor movement has somewhere to stop.
bool rowAvailable(int32_t row)
{
    switch (row) {
    case 1:
        return s_allow.hydra;
    case 2:
        return s_allow.stinger;
    case 3:
        return s_allow.hellfire;
    case 4:
        return s_allow.wings;
    case 5:
        return s_allow.hydra && s_allow.stinger && s_allow.hellfire;
    case 6:
        return s_allow.hydra && s_allow.stinger && s_allow.hellfire && s_allow.wings;
    default:
        return true;
    }
}

int32_t rowKind(int32_t row) { return row == 1 ? 3 : row == 2 ? 1 : row == 3 ? 5 : 0; }

void emptyAll(dcb* h)
{
    for (int32_t i = 0; i < 14; ++i)
        heli_ClearStation(h, i);
}

// Accepts the present choice. The kinds now aboard replace the ones farp_Enter kept.
void leaveWithKinds(dcb* h)
{
    heli_Rearm(h);
    farp_Leave(h);
    heli_SaveStationKinds(h, farp_Menu.keptKinds);
    s_keptLoadout = 1;
}

void toggleWings(dcb* h)
{
    if (s_allow.wings)
        heli_ToggleWings(h, 0);
}

// The counts and kinds the menu shows, read from the helicopter every draw and key.
void refresh(dcb* h)
{
    farp_Menu.wingsShown = static_cast<uint32_t>(heli_WingsFitted(h));
    std::memset(farp_Menu.counts, 0, sizeof farp_Menu.counts);
    // Without wings only the first 6 of the 14 stations count; the others are shown as empty.
    const int32_t stations = farp_Menu.wingsShown ? 14 : 6;
    for (int32_t i = 0; i < 14; ++i) {
        // The low four bits hold the kind and the high four the number: 0x43 is kind 3 and adds 4
        // to counts[0].
        const uint32_t b = i < stations ? heli_StationByte(h, i) : 0;
        farp_Menu.shownKinds[i] = b & 15;
        const uint32_t n = b >> 4;
        if ((b & 15) == 3)
            farp_Menu.counts[0] += n;
        else if ((b & 15) == 1)
            farp_Menu.counts[1] += n;
        else if ((b & 15) == 5)
            farp_Menu.counts[2] += n;
    }
    farp_Menu.counts[3] = static_cast<uint32_t>(stations);
}

// The last-used-pad rule of a multiplayer game once the start delay is over, but not in cooperative games.
void markLastPad(dcb* h)
{
    if (!net_MultiplayerGame || client_GetStartDelay() > 0 || net_GameType == 2)
        return;
    // farp_FindNearestPad overwrites the position it is given, so it gets a copy and the
    // helicopter stays where it is.
    GameVector at = h->pos.pos;
    dcb* pad = nullptr;
    if (farp_FindNearestPad(&at, &pad))
        s_lastPad = pad;
}

} // namespace

// Takes one layout line at a time from def_LoadFile. Keys match in either case, unknown keys are
// skipped and missing numbers become 0; a key with an index ignores the line when the index is
// outside its table.
int32_t farp_ParseLine(DefTokens* t, int32_t)
{
    if (!t || t->count == 0)
        return 0;
    const char* k = t->token[0];
    auto is = [k](const char* w) { return str_CompareNoCase(k, w) == 0; };
    FarpLayout& l = farp_Layout;
    if (is("FARPPOSX"))
        l.x = number(tok(t, 1));
    else if (is("FARPPOSY"))
        l.y = number(tok(t, 1));
    else if (is("FARPSIZEX"))
        l.width = number(tok(t, 1));
    else if (is("FARPSIZEY"))
        l.height = number(tok(t, 1));
    else if (is("displaypiece")) {
        if (const int32_t n = indexIn(t, FARP_PIECES); n >= 0)
            str_CopyCut(l.pieceName[n], tok(t, 2), sizeof l.pieceName[n]);
    } else if (is("iconpos")) {
        // Token 1 is the index, so the pair starts at token 2: "iconpos 3 40 50" sets icon[3] to
        // 40 and 50.
        if (const int32_t n = indexIn(t, FARP_ICONS); n >= 0)
            setPair(l.icon[n], t, 2);
    } else if (is("ARMHP")) {
        if (const int32_t n = indexIn(t, FARP_HARDPOINTS); n >= 0)
            setPair(l.hardpoint[n], t, 2);
    } else if (is("FARPCOLOR"))
        l.panelColour = colour(t);
    else if (is("FARPGRAYED"))
        l.grayedColour = colour(t);
    else if (is("fontcolor"))
        l.fontColour = colour(t);
    else if (is("highlight"))
        l.highlightColour = colour(t);
    else if (is("Hydracount"))
        setPair(l.count[0], t, 1);
    else if (is("Stingercount"))
        setPair(l.count[1], t, 1);
    else if (is("Hellfirecount"))
        setPair(l.count[2], t, 1);
    else if (is("HardPointcount"))
        setPair(l.count[3], t, 1);
    return 0;
}

void farp_LoadLayout()
{
    farp_PlayerRearming = 0;
    heli_InputMode() = 0;
    s_lastPad = nullptr;
    // This also drops the picture pointers, so farp_LoadImages has to run again after each layout
    // load.
    farp_Layout = {};
    farp_Menu = {};
    s_allow = heli_SessionAllowances();
    def_LoadFile("farppos.def", farp_ParseLine, def_GetSeed());
}

void farp_LoadImages()
{
    // A piece without a name stays null, and farp_DrawMenu skips it.
    for (int32_t i = 0; i < FARP_PIECES; ++i)
        farp_Layout.piece[i] = farp_Layout.pieceName[i][0] ? hud_LoadIcon(farp_Layout.pieceName[i]) : nullptr;
}

int32_t farp_EnableItem()
{
    s_padItem = items_FindById(kPadId);
    if (s_padItem)
        dcb_EnableItemType(s_padItem);
    if (!net_MultiplayerGame)
        s_keptLoadout = 0;
    return net_MultiplayerGame;
}

int32_t farp_PadItem() { return s_padItem; }
dcb* farp_LastPad() { return s_lastPad; }

// Distance to the nearest pad, leaving out the last one used, as a 16.16 fraction of the pad's
// radius plus kReach. With radius 0, a pad 8 units away gives 5991 and one 9 units away gives
// 6740. No pad, or a helicopter that isn't the player's, gives 0x7FFFFFFF, which reads as out of
// reach.
int32_t farp_PadDistance(dcb* h)
{
    if (!h || h != playerHeli())
        return 0x7FFFFFFF;
    int64_t d = 0;
    const dcb* pad = nearestPad(h->pos.pos, s_lastPad, &d);
    if (!pad)
        return 0x7FFFFFFF;
    const int64_t reach = std::max<int64_t>(1, int64_t(pad->radius) + kReach);
    return static_cast<int32_t>(std::min<int64_t>((d << 16) / reach, 0x7FFFFFFF));
}

// On success the caller's position is replaced by the pad's; on failure both arguments are left
// alone. The last used pad is not skipped here, unlike in farp_PadDistance.
int32_t farp_FindNearestPad(GameVector* position, dcb** pad)
{
    if (!position)
        return 0;
    dcb* p = nearestPad(*position, nullptr, nullptr);
    if (!p)
        return 0;
    *position = p->pos.pos;
    if (pad)
        *pad = p;
    return 1;
}

// Service without the menu: it neither opens it nor marks a pad as used. The cannon allowance is
// the one farp_LoadLayout or farp_Enter last copied.
void farp_QuickService(dcb* h)
{
    if (!h || h != playerHeli())
        return;
    voice(h, "FARP_DONE");
    if (s_allow.cannon)
        heli_LoadCannon(h);
    heli_Repair(h);
    heli_Rearm(h);
}

void farp_TryEnter(dcb* h)
{
    // At most 6144 / 65536, or 3/32, of the reach: about 8.2 units for a pad of radius 0.
    if (h && h == playerHeli() && farp_PadDistance(h) < 6145)
        farp_Enter(h);
}

// Returns 1 only when the menu was already open. A fresh entry and a refused helicopter both give
// 0, so test farp_PlayerRearming to tell them apart.
int32_t farp_Enter(dcb* h)
{
    if (farp_PlayerRearming)
        return 1;
    if (!h || h != playerHeli())
        return 0;
    farp_PlayerRearming = 1;
    voice(h, "FARP_START");
    farp_Menu.cursor = 0;
    heli_InputMode() = 8;
    s_allow = heli_SessionAllowances();
    if (s_allow.cannon)
        heli_LoadCannon(h);
    heli_Repair(h);
    // Saved before rearming and before any edit, so that row 0 can put back the kinds the
    // helicopter arrived with.
    heli_SaveStationKinds(h, farp_Menu.keptKinds);
    heli_Rearm(h);
    refresh(h);
    return 0;
}

void farp_Leave(dcb* h)
{
    if (!h || h != playerHeli())
        return;
    // A dead helicopter gets no engine start or voice, and forgetting the last pad lifts the bar
    // on it.
    if ((h->flags & DCB_DEAD) || h->hp <= 0) {
        s_lastPad = nullptr;
        return;
    }
    if (!farp_PlayerRearming)
        return;
    farp_PlayerRearming = 0;
    heli_InputMode() = 0;
    heli_StartEngine(h);
    voice(h, "FARP_DONE");
    markLastPad(h);
}

void farp_ReleasePad(dcb* h)
{
    if (h && h == playerHeli())
        markLastPad(h);
}

int32_t farp_ChangeHydra(dcb* h, int32_t op) { return change(h, 3, op); }
int32_t farp_ChangeStinger(dcb* h, int32_t op) { return change(h, 1, op); }
int32_t farp_ChangeHellfire(dcb* h, int32_t op) { return change(h, 5, op); }

// While the menu is open each id returns 1 and resets the input, even an id with no action. A
// closed menu or a dead helicopter returns 0.
int32_t farp_HandleKey(int32_t id, int32_t, int32_t, int32_t, int32_t)
{
    dcb* h = playerHeli();
    if (!net_LocalPlayerExists || !h || !farp_PlayerRearming)
        return 0;
    // The menu is closed by hand here, which skips the engine start, the voice and the marking of
    // the pad.
    if ((h->flags & DCB_DEAD) || h->hp <= 0) {
        farp_PlayerRearming = 0;
        heli_InputMode() = 0;
        return 0;
    }
    FarpMenu& m = farp_Menu;
    const int32_t row = static_cast<int32_t>(m.cursor % FARP_ROWS);
    int32_t changed = 0;
    bool select = false;
    auto moveTo = [&](int32_t r) {
        m.cursor = static_cast<uint32_t>(r);
        select = true;
    };
    // Row 0 restores the kept kinds and leaves, 1 to 3 fill one station, 4 toggles the wings, 5
    // and 6 apply presets 0 and 1, and the last row accepts and leaves.
    auto activate = [&](int32_t r) {
        switch (r) {
        case 0:
            heli_ApplyStationKinds(h, m.keptKinds);
            heli_Rearm(h);
            farp_Leave(h);
            break;
        case 1:
        case 2:
        case 3:
            changed = change(h, rowKind(r), 1);
            break;
        case 4:
            toggleWings(h);
            changed = s_allow.wings;
            break;
        case 5:
        case 6:
            heli_ApplyPreset(h, r - 5);
            heli_Rearm(h);
            changed = 1;
            break;
        default:
            leaveWithKinds(h);
            break;
        }
    };
    switch (id) {
    case 2:
        game_Screenshot(0);
        break;
    case 21:
    case 330:
        leaveWithKinds(h);
        break;
    case 331:
        emptyAll(h);
        select = true;
        break;
    case 332:
        // Id 332 only takes things off and 333 only puts them on, so each toggles the wings only
        // when they are in the opposite state.
        if (row >= 1 && row <= 3)
            changed = change(h, rowKind(row), -1);
        else if (row == 4 && heli_WingsFitted(h) && s_allow.wings)
            changed = heli_ToggleWings(h, 0) == 0;
        break;
    case 333:
        if (row >= 1 && row <= 3)
            changed = change(h, rowKind(row), 1);
        else if (row == 4 && !heli_WingsFitted(h) && s_allow.wings)
            changed = heli_ToggleWings(h, 0);
        else if (row == 7)
            leaveWithKinds(h);
        break;
    case 334:
        activate(row);
        break;
    case 335: {
        int32_t r = row;
        // Steps past unavailable rows: with only hydra allowed, row 1 moves on to row 7. The count
        // stops the loop after one full round.
        for (int32_t n = 0; n < FARP_ROWS; ++n) {
            r = (r + 1) % FARP_ROWS;
            if (rowAvailable(r))
                break;
        }
        moveTo(r);
        break;
    }
    case 336: {
        int32_t r = row;
        for (int32_t n = 0; n < FARP_ROWS; ++n) {
            // Adding FARP_ROWS before subtracting keeps the remainder from going negative at row
            // 0.
            r = (r + FARP_ROWS - 1) % FARP_ROWS;
            if (rowAvailable(r))
                break;
        }
        moveTo(r);
        break;
    }
    case 337:
        if (row == 0)
            activate(0);
        else
            moveTo(0);
        break;
    case 338:
    case 339:
    case 340:
    case 341:
    case 342:
    case 343: {
        // Ids 338 to 343 stand for rows 1 to 6, so 340 is row 3. The first press moves the cursor
        // there and a second one activates the row.
        const int32_t target = id - 337;
        if (!rowAvailable(target))
            break;
        if (row == target)
            activate(target);
        else
            m.cursor = static_cast<uint32_t>(target);
        break;
    }
    case 344:
        // Rows 1 to 3 clear only their own kind; row 0 and rows from 5 up empty all 14 stations,
        // whatever the allowances.
        if (row == 0 || row >= 5)
            emptyAll(h);
        else if (row <= 3)
            changed = change(h, rowKind(row), 0);
        else
            toggleWings(h);
        break;
    default:
        break;
    }
    if (select)
        play(h, "FARP_SELECT");
    if (changed)
        play(h, "FARP_INCDEC");
    // An action above may have left the menu, and then there is nothing to update.
    if (farp_PlayerRearming)
        refresh(h);
    input_Reset();
    return 1;
}

// Only multiplayer denies the last used pad; elsewhere each pad counts.
int32_t farp_IsFarp(const dcb* o)
{
    if (!isPad(o))
        return 0;
    return net_MultiplayerGame && o == s_lastPad ? 0 : 1;
}

void farp_DrawMenu()
{
    dcb* h = playerHeli();
    if (!farp_PlayerRearming || !h)
        return;
    refresh(h);
    const FarpLayout& l = farp_Layout;
    const ScreenRect* screen = &draw2d_Screen;
    draw2d_Rect(screen, l.x - 20, l.y - 20, l.x + l.width + 40, l.y + l.height + 40, 0, l.fontColour);
    const HudImage* back = l.piece[0];
    // Nothing but the frame is drawn without a usable background, whose size is also the divisor
    // of the scales below.
    if (!back || !back->material || back->width <= 0 || back->height <= 0)
        return;
    hud_DrawBar(l.x, l.y, back->width, back->height, l.width, l.height, back->material, l.panelColour);
    // 16.16 scales from background pixels to the screen. A 320-wide picture shown 640 wide gives
    // 131072, so x = 100 lands 200 to the right of l.x.
    const int64_t sx = (int64_t(l.width) << 16) / back->width, sy = (int64_t(l.height) << 16) / back->height;
    auto px = [&](int32_t v) { return l.x + static_cast<int32_t>((v * sx) >> 16); };
    auto py = [&](int32_t v) { return l.y + static_cast<int32_t>((v * sy) >> 16); };
    auto piece = [&](int32_t n, const int32_t (&at)[2], uint32_t c) {
        const HudImage* p = l.piece[n];
        if (p && p->material)
            hud_DrawBar(px(at[0]), py(at[1]), p->width, p->height, static_cast<int32_t>((p->width * sx) >> 16),
                        static_cast<int32_t>((p->height * sy) >> 16), p->material, c);
    };
    const bool wings = farp_Menu.wingsShown && s_allow.wings;
    if (wings)
        piece(8, l.icon[14], l.panelColour);
    const bool allow[3] = {s_allow.hydra != 0, s_allow.stinger != 0, s_allow.hellfire != 0};
    // Each weapon has two icons, at icon[7 + i] and icon[10 + i], both greyed when the session
    // bars it.
    for (int32_t i = 0; i < 3; ++i) {
        piece(5, l.icon[7 + i], allow[i] ? l.panelColour : l.grayedColour);
        piece(6, l.icon[10 + i], allow[i] ? l.panelColour : l.grayedColour);
    }
    piece(7, l.icon[13], l.panelColour);
    for (int32_t i = 0; i < (wings ? 14 : 6); ++i) {
        const uint32_t k = farp_Menu.shownKinds[i];
        // Kinds 3, 1 and 5 use pieces 2, 3 and 4. Other kinds, including an empty station, draw
        // nothing.
        if (k == 1 || k == 3 || k == 5)
            piece(k == 1 ? 3 : k == 3 ? 2 : 4, l.hardpoint[i], allowed(static_cast<int32_t>(k)) ? l.highlightColour : l.grayedColour);
    }
    const FontRecord* font = &game_Fonts[0];
    // Text keys count from 1, so row 0 reads "fp_Opt1". Row 7 has its own text and position and is
    // drawn after the loop.
    for (int32_t row = 0; row < 7; ++row) {
        char key[16];
        std::snprintf(key, sizeof key, "fp_Opt%1d", row + 1);
        uint32_t c = rowAvailable(row) ? l.fontColour : l.grayedColour;
        if (static_cast<uint32_t>(row) == farp_Menu.cursor) {
            piece(1, l.icon[row], l.highlightColour);
            c = l.highlightColour;
        }
        if (const char* text = text_GetLocalized("farp", key))
            draw2d_Text(screen, px(l.icon[row][0]) + 30, py(l.icon[row][1]), 0, text, font, c, DRAW2D_LEFT);
    }
    if (const char* text = text_GetLocalized("farp", "Fp_instruct"))
        draw2d_Text(screen, px(l.icon[15][0]), py(l.icon[15][1]), 0, text, font, l.fontColour, DRAW2D_LEFT);
    if (const char* text = text_GetLocalized("farp", "fp_accept")) {
        const uint32_t c = farp_Menu.cursor == 7 ? l.highlightColour : l.fontColour;
        draw2d_Text(screen, px(l.icon[16][0]), py(l.icon[16][1]), 0, text, font, c, DRAW2D_CENTRE);
    }
    for (int32_t i = 0; i < 4; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%u", farp_Menu.counts[i]);
        // The fourth number is the station count, which no allowance governs, so it is never
        // greyed. Testing i == 3 first also keeps allow[i] within its three entries.
        const uint32_t c = i == 3 || allow[i] ? l.highlightColour : l.grayedColour;
        draw2d_Text(screen, px(l.count[i][0]), py(l.count[i][1]), 0, text, font, c, DRAW2D_CENTRE);
    }
}
