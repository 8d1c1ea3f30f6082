#pragma once
// The person input function ("troop") and the player's first-person weapon: the
// player's commands become movement bits, look and turn changes, weapon choices,
// stance requests, vision modes and HUD settings; once per frame the movement bits
// become the body's state word. Main thread only.
#include <cstdint>

struct dcb;
struct Placement;

// Movement bits of this frame: cleared by the input step before it runs the frame's
// commands, turned into the body's state word by troop_InputStep.
enum : uint32_t {
    MOVE_RUN = 0x1,
    MOVE_FORWARD = 0x2,
    MOVE_BACK = 0x4,
    MOVE_LEFT = 0x8,
    MOVE_RIGHT = 0x10,
    MOVE_LOOK_UP = 0x20,
    MOVE_LOOK_DOWN = 0x40,
    MOVE_TURN_LEFT = 0x100,
    MOVE_TURN_RIGHT = 0x200,
    MOVE_JUMP = 0x1000,
    MOVE_LEAN_LEFT = 0x2000,
    MOVE_LEAN_RIGHT = 0x4000,
};
extern uint32_t troop_MoveBits;

// Settings the commands change: the HUD detail level (0..3) and the scope scale
// (0x80..0x1ff, read by the scope view). The gun view is config_Block.showgun.
extern int32_t troop_HudDetail;
extern int32_t troop_ScopeScale;

// The command handler: 1 when the person took the command (also when its condition
// failed), 0 for a command it does not know.
int32_t troop_Command(int32_t id, int32_t value, int32_t, int32_t, int32_t reverse);
// Once per frame after the commands: the body's state word from the movement bits and
// the stance requests.
void troop_InputStep();
// The eye of the scope view or of a "PlayerControl" object the body uses: 1 when placed.
int32_t troop_EyePose(dcb* object, Placement* out);

// The first-person weapon placement and matrix from the body, the current weapon's
// definition, the raise offset, the recoil kick and the camera's follow lag.
void player_PlaceWeaponModel();
// Draws the first-person weapon at the given scale (1.0 in the in-game frame).
void player_DrawWeaponModelEx(float scale);
inline void player_DrawWeaponModel() { player_DrawWeaponModelEx(1.0f); }
// The zoom value while the current weapon is "Scoped" / "Sighted", else 0.
int32_t player_ScopeZoom();
int32_t player_SightZoom();
// The current weapon's sight overlays on the 1024 x 768 virtual screen (also the
// attachments drawn into the night-vision view of a sighted weapon).
void player_DrawSights();
