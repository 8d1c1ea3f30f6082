#pragma once
// The attack helicopter (item class "tlvk"): flight model, object, weapon
// stations and loadouts, pilot controls and control file, weapons and
// targeting. Main thread only, inside the game update.
#include "foundation/types.h"

#include <cstdint>

struct Action;
struct WeaponState;
struct dcb;
struct DefTokens;
struct ObjNetContext;

// ---- control file and controls
// Reads "t4ctrl.cfg" from the working folder (a plain file: the key is not
// used); a missing file keeps the current values.
void heli_LoadConfig(uint32_t key);
// One line of the control file; always 0.
int32_t heli_ConfigKey(DefTokens* tokens, int32_t line);
// The command handler of the input-function row "pilot" (helicopter commands):
// non-zero when it took the command.
int32_t heli_PilotInput(int32_t id, int32_t a, int32_t b, int32_t c, int32_t reverse);
// The pilot's view: 1 with the eye placement, 0 without a model.
int32_t heli_GetView(dcb* helicopter, Placement* out);

// ---- flight model
// The update function of the "tlvk" row: once per game update it runs
// heli_Update and then applies the update's motion in four quarter-steps.
void heli_Move(dcb* object);
void heli_Update(dcb* helicopter);
void heli_FlightModel(dcb* helicopter);
void heli_UpdateSystems(dcb* helicopter);
// Moves value toward target by at most step, then clamps: -1 a limit applied,
// 1 target reached, 0 still stepping.
int32_t heli_StepLimited(int32_t* value, int32_t target, int32_t step, int32_t upper, int32_t lower);
// Damage from the flight (host: hit points; client: the damage report).
void heli_Damage(dcb* helicopter, int32_t amount);

// ---- object
void heli_Init(dcb* helicopter);
void heli_Event(dcb* helicopter, int32_t code, int32_t argument);
// The class target query: aimPoint and the locked target (else lastTarget).
void heli_TargetQuery(dcb* helicopter, int32_t ignored, Placement* point, dcb** target);
// The player helicopter's current target; none when it has none.
dcb* heli_TargetQuery();
// -1 for an unknown mode or a refused write, else 0.
int32_t heli_NetState(ObjNetContext* context);
void heli_Destroy(dcb* helicopter);
void heli_Repair(dcb* helicopter);
void heli_UpdateSignatures(dcb* helicopter);
void heli_SetCinematicState(Fixed16 height);
// Sends the helicopter's object data of the kind (host to clients, client to host).
void heli_SendObjectData(dcb* helicopter, int32_t kind);
// A homing missile steers at the target: the player's helicopter starts its missile warning (31 updates).
void heli_WarnMissile(const dcb* target);

// ---- stations and loadouts
int32_t heli_SetStation(dcb* helicopter, int32_t kind, int32_t index);
void heli_ClearStations(dcb* helicopter);
void heli_ClearStation(dcb* helicopter, int32_t index);
int32_t heli_FindEmptyStation(dcb* helicopter);
int32_t heli_FindStationOfKind(dcb* helicopter, int32_t kind);
int32_t heli_ToggleWings(dcb* helicopter, int32_t keepKinds);
void heli_Rearm(dcb* helicopter);
// Writes the 14 kinds (external ones 0 without wings) and keeps the loadout.
void heli_SaveStationKinds(dcb* helicopter, uint8_t* kinds);
int32_t heli_ApplyStationKinds(dcb* helicopter, const uint8_t* kinds);
void heli_StartEngine(dcb* helicopter);
void heli_ApplyAllowances(dcb* helicopter);
void heli_FillEmptyStations(dcb* helicopter);
void heli_SetDefaultLoadout(dcb* helicopter, int32_t variant);
void heli_ApplyMultiplayerLoadout(dcb* helicopter);
// The ".ldo" line handler: 0 go on, 1 an unknown key or weapon.
int32_t heli_LoadoutLine(DefTokens* tokens, int32_t line);
// Reads NAME.ldo into the helicopter; a bad or missing file gives the default loadout.
void heli_LoadLoadout(dcb* helicopter, const char* name);
// The launch choice: a station 0..16, or -1.
int32_t heli_FindStation(dcb* helicopter, int32_t kind);
int32_t heli_FullCannonLoad();
// The rearming point's presets A (0) and B (1).
void heli_ApplyPreset(dcb* helicopter, int32_t preset);
// Cannon to its full load (rearming point).
void heli_LoadCannon(dcb* helicopter);

// ---- weapons and targeting
// The helicopter's fire and flare actions (action functions); 0.
int32_t tlvk_fire(Action* action, WeaponState* state, dcb* object);
int32_t tlvk_fireflare(Action* action, WeaponState* state, dcb* object);
void heli_SelectWeapon(int32_t number);
void heli_CycleWeapon(dcb* helicopter, int32_t direction);
// The world position of a model point on a node of the helicopter's model.
void heli_GetModelPoint(dcb* helicopter, GameVector* out, int32_t node, int32_t point);
void heli_GetLaunchPose(dcb* helicopter, int32_t station, GameMatrix* matrix, Placement* place, int32_t pilotView,
                        dcb** target);
void heli_LaunchFromStation(dcb* helicopter, int32_t station, Action* action);
GameVector heli_GetSightPoint(dcb* helicopter, int32_t far, int32_t pilotView);
void heli_LockTarget(dcb* helicopter);
void heli_ClearTarget(dcb* helicopter);
// The chin gun's target angles and aimPoint for one update; 1 when a target object is aimed at.
int32_t heli_AimSolution(dcb* helicopter, int32_t* yaw, int32_t* pitch);
// The sight placement of the last sight computation.
const Placement* heli_SightPlacement();
// The targeting mode (4 or 6) and the all-categories setting.
extern int32_t heli_TargetingMode;
extern int32_t heli_AllCategories;
