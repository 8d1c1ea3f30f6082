// The mission epilog: the player's helicopter climbs, flies out, turns back into
// a fixed camera, the picture whites out and the score screen counts up.
#include "ai/heli/heli.h"
#include "audio/sound.h"
#include "foundation/math/fixmath.h"
#include "mission/cine/cine.h"
#include "mission/cine/cine_event.h"
#include "mission/cine/epilog.h"
#include "mission/session/game.h"
#include "mission/session/text_local.h"
#include "net/server.h"
#include "ui/input/input.h"
#include "world/objects/dcb.h"
#include "world/objects/obj.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Runs the end of a mission as a chain of phases held in cine_State.epilogPhase. epilog_Start sets
// up the camera and phase 1, and epilog_Update does one step per call: climb, fly away, steer back
// to camera 1, wait for a white frame, then show the score and end the game. epilog_Start has to
// come first, because it clears E and creates the camera move that the later phases use. The fade,
// the clock and the cameras are shared with the cinematic player through cine_State.
constexpr Fixed16 kUnit = 65536;
constexpr int32_t kScreenTicks = 223200;
// Phases 1 and 2 have no end of their own: a helicopter that cannot climb or
// fly on (or a player who won on foot) would hold the epilog there for ever.
constexpr int32_t kClimbLimit = 1860;
constexpr int32_t kFlyOutLimit = 1860;
// Ends phase 3 even if the helicopter never gets back to the camera.
constexpr int32_t kReturnLimit = 1860;
constexpr int32_t kEndCount = 18600;

CineState& S = cine_State;

struct Epilog {
    // Null when the allocation failed, so phase3 tests it before use.
    CineMoveCamera* camera;
    int32_t climb;
    // Set to 0 on entering phase 3 and counted on through phase 5 without another reset.
    int32_t counter;
    int32_t phaseTicks; // updates spent in phase 1 or 2
    // -1 until the helicopter has been within 80 units of the camera.
    Fixed16 lastNear;
    int32_t soundPlayed;
};
Epilog E;

// Distance on the ground plane from the player to camera 1; height is left out. It is 0 without a
// player.
Fixed16 distance()
{
    if (!obj_Player)
        return 0;
    // Widened before subtracting, because two 32-bit positions can lie further apart than 32 bits
    // hold. The clamp below brings the result back into range.
    const int64_t dx = std::llabs(int64_t(obj_Player->pos.pos.x) - S.camera[1].pos.x);
    const int64_t dy = std::llabs(int64_t(obj_Player->pos.pos.y) - S.camera[1].pos.y);
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, 195225786)); };
    return math_ApproxLength(clamp(dx), clamp(dy), 0);
}

void queueClimb() { cmd_Queue(260, 0, 0, E.climb, 0x12345678); }

void whiteOut()
{
    S.fadeOn = 1;
    S.fadeColour = 0xFFFFFF;
    S.fadeAlpha = 1.0f;
    S.whiteOutDone = 1;
    // Cleared so that phase 4 waits until a frame has been drawn in full white before the score
    // screen is built.
    S.frameDrawn = 0;
    S.epilogPhase = 4;
}

void toPhase3()
{
    S.epilogPhase = 3;
    E.lastNear = -1;
    E.counter = 0;
}

void phase3()
{
    ++E.counter;
    const dcb* p = obj_Player;
    const double heading = std::atan2(double(S.camera[1].pos.y) - p->pos.pos.y, double(S.camera[1].pos.x) - p->pos.pos.x);
    // Half a circle is 2^31, so pi / 2 gives 0x40000000. The step through 64 bits is needed
    // because pi itself gives 2147483648, one more than int32_t holds.
    const BinAngle h = static_cast<BinAngle>(static_cast<int64_t>(heading * 2147483648.0 / 3.14159265358979323846));
    // The difference wraps and is then read as signed, which gives the shorter way round: from
    // 0xF0000000 to 0x10000000 is +0x20000000.
    const int32_t err = static_cast<int32_t>(h - p->pos.ang[0]);
    // The turn is in proportion to the error and reaches its limit of 1024 at 2^27, which is 11.25
    // degrees.
    const int32_t turn = std::clamp(err >> 17, -1024, 1024);
    cmd_Queue(263, 0, 0, turn, 0x12345678);
    queueClimb();
    if (E.camera)
        E.camera->followFlags = 4;
    const Fixed16 d = distance();
    // Within 80 units lastNear equals d, so the last test of this function can hold only after the
    // helicopter has been inside that range and is out at 80 or more again.
    if (d < 80 * kUnit)
        E.lastNear = d;
    if (d < 24 * kUnit) {
        S.fadeOn = 1;
        S.fadeColour = 0xFFFFFF;
        // White grows from 0 at 24 units to half at 12; whiteOut makes it full below 4.
        S.fadeAlpha = 1.0f - float(d) / float(24 * kUnit);
    }
    if (d < 16 * kUnit && !E.soundPlayed) {
        const int32_t n = sound_NamedIndex("THUNDER");
        if (n >= 0 && sound_Named[n])
            sound_Play2D(sound_Named[n]);
        // Set even when there is no such sound, so the lookup is done once.
        E.soundPlayed = 1;
    }
    if (d < 4 * kUnit || E.counter > kReturnLimit || (E.lastNear != -1 && E.lastNear < d))
        whiteOut();
}

// The floor of 60 holds for targets below 600; 600 gives 62 and 1000 gives 82.
int32_t rowGap(int32_t target) { return std::max(60, (std::abs(target) / 100) * 5 + 32); }

// Each event is reset by hand here, since the cine_ResetEvents call of epilog_Start ran before
// these existed.
void buildScreen()
{
    const int32_t at = S.clock + 1;
    if (CineEvent* e = new (std::nothrow) CineImageFade(at, kScreenTicks, "t4_Epil.tga", 3, 0, 0, 0))
        e->Reset();
    const MissionScore sc = server_GetMissionScore();
    // count and total are -1 in the rows that have no such number.
    struct Row {
        const char* key;
        int32_t target, count, total, step;
        float y;
    };
    const int64_t enemyPoints = int64_t(sc.enemyPoints[0]) + sc.enemyPoints[1] + sc.enemyPoints[2];
    const int64_t total = int64_t(sc.targetPoints) + enemyPoints + sc.friendlyPoints + sc.objectivePoints;
    // The lower bound is INT32_MIN + 1 because rowGap takes std::abs, which cannot represent the
    // result for INT32_MIN.
    const auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX)); };
    const Row rows[5] = {
        {"STREPILOG_MISSIONTGTS", sc.targetPoints, sc.targetCount, sc.targetTotal, 100, 200.0f},
        {"STREPILOG_ENEMYUNITS", clamp32(enemyPoints), sc.enemyCount[0] + sc.enemyCount[1] + sc.enemyCount[2],
         sc.enemyTotal, 100, 248.0f},
        {"STREPILOG_FRIENDLYUNITS", sc.friendlyPoints, sc.friendlyCount, -1, 100, 296.0f},
        {"STREPILOG_OBJECTIVEBONUS", sc.objectivePoints, sc.objectiveCount, sc.objectiveTotal, 100, 344.0f},
        {"STREPILOG_TOTALPOINTS", clamp32(total), -1, -1, 10000, 440.0f},
    };
    int64_t start = int64_t(S.clock) + 125;
    for (int32_t i = 0; i < 5; ++i) {
        // A row starts one gap after the row above it, and the gap grows with that row's target.
        // After a target of 1000 the next starts 82 ticks later.
        if (i > 0)
            start += rowGap(rows[i - 1].target);
        const Row& r = rows[i];
        if (CineEvent* e = new (std::nothrow) CineEpilogCounter(
                static_cast<int32_t>(start), kScreenTicks, text_GetLocalized("Epilog", r.key), r.target, r.step,
                r.count, r.total, 192.0f, 692.0f, 832.0f, r.y))
            e->Reset();
    }
    // start still belongs to the last row, so the key hint begins together with the total.
    if (CineEvent* e = new (std::nothrow) CineTextFade(static_cast<int32_t>(start), kScreenTicks,
                                                       text_GetLocalized("Epilog", "STREPILOG_KEYINFO"), -2, 512.0f,
                                                       620.0f, 140, 140))
        e->Reset();
    S.epilogPhase = 5;
}

} // namespace

int32_t epilog_RowGap(int32_t target) { return rowGap(target); }

void epilog_Init() { E = Epilog{}; }

void epilog_Start()
{
    dcb* p = obj_Player;
    if (!p)
        return;
    if (p->matrix.m[2][3] < 160 * kUnit) {
        // The height is held in both the matrix and the placement, so both are raised together.
        p->matrix.m[2][3] = 160 * kUnit;
        p->pos.pos.z = 160 * kUnit;
    }
    heli_SetCinematicState(240 * kUnit);
    cine_DestroyEvents();
    cine_ReleaseSlotFont(0);
    cine_Layout();
    // One tick before 0, where the events below start.
    S.clock = -1;
    S.primaryCamera = S.savedPrimaryCamera;
    S.secondaryCamera = 0;
    S.editFadeOn = 0;
    S.letterboxAnimating = S.letterboxFull = 0;
    cine_RefreshFovs();
    CineCameraPath path{};
    path.camera = 1;
    // Camera 1 is the one distance and phase3 measure against. Its begin and end states are the
    // same, so the path itself does not move.
    path.beginState.pos = {static_cast<Fixed16>(int64_t(p->pos.pos.x) - 6 * kUnit), p->pos.pos.y, 240 * kUnit};
    path.beginState.ang[1] = 0xCE380000u;
    path.endState = path.current = path.beginState;
    path.fov = CINE_FOV_DEFAULT;
    // Has to come before the camera is stored, or the pointer would be wiped.
    E = Epilog{};
    E.camera = new (std::nothrow) CineMoveCamera(0, 2000, path);
    if (E.camera)
        E.camera->followObject = p;
    (void)new (std::nothrow) CineLetterbox(0, 100, 1);
    (void)new (std::nothrow) CineEditFade(0, 1, 0, 1);
    S.playing = 1;
    S.whiteOutDone = 0;
    cine_ResetEvents();
    E.lastNear = -1;
    S.epilogMode = 1;
    S.epilogPhase = 1;
}

// A phase set in one call is first acted on in the next. Without a player nothing advances,
// whatever the phase.
void epilog_Update()
{
    if (!obj_Player)
        return;
    switch (S.epilogPhase) {
    case 1:
        // Updates are counted only while the height is not yet reached. The count starts again
        // from 0 for phase 2.
        if (obj_Player->pos.pos.z >= 220 * kUnit || ++E.phaseTicks > kClimbLimit) {
            S.epilogPhase = 2;
            E.phaseTicks = 0;
        }
        break;
    case 2:
        if (distance() >= 180 * kUnit || ++E.phaseTicks > kFlyOutLimit) {
            toPhase3();
            break;
        }
        // From 0 the climb reaches 1400 after 35 updates; phase 3 goes on sending the value
        // reached here.
        if (E.climb < 1400)
            E.climb += 40;
        queueClimb();
        break;
    case 3:
        phase3();
        break;
    case 4:
        if (S.frameDrawn)
            buildScreen();
        break;
    case 5:
        // The white takes about 100 updates to clear, and the fade is then switched off.
        S.fadeAlpha -= 0.01f;
        ++E.counter;
        if (S.fadeAlpha < 0.0f)
            S.fadeOn = 0;
        if (E.counter > kEndCount)
            game_EndCode = 1;
        break;
    default:
        break;
    }
}
