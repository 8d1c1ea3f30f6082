/*
 * Packs the global player_State into a fixed-size byte block and unpacks it again. Both directions
 * use the same offsets, so a field added to one must be added to the other. Writing starts from a
 * zeroed block, so a word that no put reaches goes out as 0. Two object pointers travel as mission
 * ids and are searched for again on reading, which needs pools 3 and 4 to hold their objects by
 * then.
 */
#include "world/player/player_save.h"

#include "foundation/files/bytes.h"
#include "world/objects/dcb.h"
#include "world/player/player.h"

#include <cstring>

namespace {
enum : uint32_t {
    kHeliWord = 12,
    kRaise = 16,
    kCarried = 20,
    kClips = 104,
    kMusic = 972,
    kSelected = 1108,
    kZoom = 1112,
    kCrouch = 1116,
    kProne = 1120,
    kCameraWord1 = 1196,
    kCameraMode = 1200,
    kSecondVision = 1228,
    kLookPitch = 1240,
    kFlashB = 1248, // flash A at 1244 keeps the running value
    kPlace = 1324,
    kMatrix = 1348,
    kRecoil = 1396,
    kNight = 1408,
    kSight = 1928,
    kHeliMode = 1932,
};
// Twelve matrix words from 1348 end at 1396, three recoil words at 1408, and night vision with the
// marked count at 1416. Changing one of these offsets alone stops the build.
static_assert(kMatrix + 48 == kRecoil && kRecoil + 12 == kNight && kNight + 8 == PLAYER_BLOCK_MARKED_AT);

// Shifting fixes the byte order whatever the host: 0x12345678 is stored as 78 56 34 12.
void put(uint8_t* b, uint32_t at, uint32_t v)
{
    for (int32_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The cast keeps the bits, so -1 goes out as four ff bytes and geti brings back -1.
void put(uint8_t* b, uint32_t at, int32_t v) { put(b, at, static_cast<uint32_t>(v)); }
int32_t geti(const uint8_t* b, uint32_t at) { return static_cast<int32_t>(bytes_GetU32(b + at)); }

// Searches in slot order and returns the first live match. Id 0 or a pool without storage ends the
// loop before its first step and gives null.
dcb* findInPool(int32_t pool, uint32_t id)
{
    dcb* p = dcb_Pools.pool[pool];
    for (int32_t i = 0; id && p && i < DCB_POOL_SIZE[pool]; ++i)
        if (p[i].item && p[i].missionId == id)
            return &p[i];
    return nullptr;
}
} // namespace

void player_WriteBlock(uint8_t* out)
{
    const PlayerState& s = player_State;
    std::memset(out, 0, PLAYER_BLOCK_SIZE);
    put(out, kRaise, s.viewRaiseOffset);
    for (int32_t i = 0; i < 21; ++i)
        put(out, kCarried + 4 * i, s.carried[i]);
    for (int32_t i = 0; i < 10; ++i)
        put(out, kClips + 4 * i, s.clips[i]);
    put(out, kMusic, s.musicValue);
    put(out, kSelected, s.selectedSlot);
    put(out, kZoom, s.zoom);
    put(out, kCrouch, s.crouchRequest);
    put(out, kProne, s.proneRequest);
    put(out, kCameraWord1, s.cameraWord1);
    put(out, kCameraMode, s.cameraMode);
    put(out, kSecondVision, s.secondVision);
    put(out, kLookPitch, s.lookPitch);
    // flash[0] is skipped, hence i - 1: flash[1] lands at 1248 and flash[3] at 1256.
    for (int32_t i = 1; i < 4; ++i)
        put(out, kFlashB + 4 * (i - 1), s.flash[i]);
    put(out, kPlace, s.weaponPlace.pos.x);
    put(out, kPlace + 4, s.weaponPlace.pos.y);
    put(out, kPlace + 8, s.weaponPlace.pos.z);
    for (int32_t i = 0; i < 3; ++i)
        put(out, kPlace + 12 + 4 * i, s.weaponPlace.ang[i]);
    // Rows are 16 bytes apart: r = 2, c = 3 goes to 1348 + 32 + 12 = 1392, the last word before
    // the recoil kick.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c)
            put(out, kMatrix + 16 * r + 4 * c, s.weaponMatrix.m[r][c]);
    for (int32_t i = 0; i < 3; ++i)
        put(out, kRecoil + 4 * i, s.recoilKick[i]);
    put(out, kNight, s.nightVision);
    put(out, PLAYER_BLOCK_MARKED_AT, s.marked ? s.marked->missionId : 0u);
    put(out, kSight, s.sightStep);
    put(out, kHeliMode, s.heliControlMode);
    put(out, PLAYER_BLOCK_OBJECTIVE_AT, s.lastObjective ? s.lastObjective->missionId : 0u);
}

int32_t player_ReadBlock(const uint8_t* in, uint32_t size)
{
    if (!in || size != PLAYER_BLOCK_SIZE)
        return 0;
    PlayerState& s = player_State;
    s.viewRaiseOffset = geti(in, kRaise);
    for (int32_t i = 0; i < 21; ++i)
        s.carried[i] = geti(in, kCarried + 4 * i);
    for (int32_t i = 0; i < 10; ++i)
        s.clips[i] = geti(in, kClips + 4 * i);
    s.musicValue = geti(in, kMusic);
    s.selectedSlot = geti(in, kSelected);
    s.zoom = geti(in, kZoom);
    s.crouchRequest = geti(in, kCrouch);
    s.proneRequest = geti(in, kProne);
    s.cameraWord1 = bytes_GetU32(in + kCameraWord1);
    s.cameraMode = geti(in, kCameraMode);
    s.secondVision = geti(in, kSecondVision);
    s.lookPitch = bytes_GetU32(in + kLookPitch);
    for (int32_t i = 1; i < 4; ++i)
        s.flash[i] = geti(in, kFlashB + 4 * (i - 1));
    s.weaponPlace.pos = {geti(in, kPlace), geti(in, kPlace + 4), geti(in, kPlace + 8)};
    for (int32_t i = 0; i < 3; ++i)
        s.weaponPlace.ang[i] = bytes_GetU32(in + kPlace + 12 + 4 * i);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c)
            s.weaponMatrix.m[r][c] = geti(in, kMatrix + 16 * r + 4 * c);
    for (int32_t i = 0; i < 3; ++i)
        s.recoilKick[i] = geti(in, kRecoil + 4 * i);
    s.nightVision = geti(in, kNight);
    // The result is assigned even when nothing is found, so an earlier mark does not outlive the
    // reading.
    s.marked = findInPool(3, bytes_GetU32(in + PLAYER_BLOCK_MARKED_AT));
    s.sightStep = geti(in, kSight);
    s.heliControlMode = geti(in, kHeliMode);
    s.lastObjective = findInPool(4, bytes_GetU32(in + PLAYER_BLOCK_OBJECTIVE_AT));
    return 1;
}
