#pragma once
// Persons on mounted objects: seats (kind 0, model point "attach"), control
// positions (kind 1, "control") and guns (kind 2, "UseGun"). The host decides
// every link: clients ask with messages 38 and 39, the host links and tells the
// clients in the game with 71 and 72; a late joiner asks for the links of guns
// and controllable vehicles one by one (42, answered by 82). The emplaced-weapon
// class "ewep" keeps its own weapon and round store. Main thread only.
#include <cstdint>

#include "foundation/types.h"

struct dcb;
struct ClientSlot;
struct WeaponState;

enum : int32_t { MOUNT_SEAT = 0, MOUNT_CONTROL = 1, MOUNT_GUN = 2 };
enum : uint16_t { MOUNT_SWEEP_IDLE = 65535 };

// The client's link-state sweep: 65535 idle, else the pool-1 index asked last.
extern uint16_t mount_SweepCounter;

// The use key: leaves the used object or the seat, else asks for the nearest free mount.
void mount_Use(dcb* player);
// 1 when a request for the nearest mount point within 5 units went out, else 0.
int32_t mount_FindNearest(dcb* player);
// Message 38 (rider, object, point, kind).
void mount_RequestAttach(dcb* rider, dcb* object, int32_t kind, uint8_t point);
// Message 39; nothing for an object of none or a kind other than 0, 1, 2.
void mount_SendRequest(dcb* rider, dcb* object, int32_t kind);
// Host: unlinks by kind and sends message 72 whatever the unlink gave.
void mount_Apply(dcb* rider, dcb* object, int32_t kind);
// Host handlers of client messages 38, 39, 42. A request whose rider is not the
// sender's own player, or whose point is not one of the object's model points, is refused.
void mount_OnAttachRequest(ClientSlot* sender, const uint8_t* payload, int32_t length);
void mount_OnReleaseRequest(ClientSlot* sender, const uint8_t* payload, int32_t length);
void mount_OnLinkRequest(ClientSlot* sender, const uint8_t* payload, int32_t length);
// Client handlers of host messages 71, 72, 82.
void mount_OnAttached(ClientSlot* sender, const uint8_t* payload, int32_t length);
void mount_OnReleased(ClientSlot* sender, const uint8_t* payload, int32_t length);
void mount_OnLinkState(ClientSlot* sender, const uint8_t* payload, int32_t length);
// The sweep's next step from the pool-1 index: message 42 for the next gun or
// controllable vehicle (and its user), or the counter becomes idle.
void mount_SweepFrom(int32_t index);

// The local player's look step while mounted.
void obj_MountedLook();

// Kind 2 links: 1 linked, 0 refused; 1 unlinked, 0 for a gun of none or without item.
int32_t ewep_Attach(dcb* rider, dcb* gun, int32_t point, int32_t forced);
int32_t ewep_Detach(dcb* rider, dcb* gun);
// Sets the gun channels "EWEAP_GUNYAW", "EWEAP_GUNPITCH", "WEAP_SPIN".
void ewep_SetPose(dcb* gun);
// Places the user at the gun's use point (or its eye), keeping heading and pitch.
void ewep_MountedView(dcb* person, dcb* gun);
// The camera on the gun the person uses: its "CAMERA" point on the posed gun, else the
// gun's placement; nothing without a used gun with an item.
void ewep_CameraPlacement(Placement* out, dcb* person);
// The muzzle of a gun: the given point (else the launch point) of its weapon's
// third-person model placed at the gun's world matrix, with the direction when asked,
// and the matrix of that placement; without them the gun's placement and rotation.
struct ModelPoint;
void ewep_GunPointPlacement(Placement* out, GameVector* direction, GameMatrix* matrix, dcb* gun, WeaponState* weapon,
                            const ModelPoint* point);
// Weapon skill of AI shooters: 1 or 2.
int32_t ewep_AiSkill();

// The gun's state as the class keeps it.
struct EwepState {
    int32_t rounds; // -1 = unlimited
    WeaponState* saved;
    uint16_t yawOffset, pitchOffset, spin;
    const struct SoundSet* interruptSet;
    uint8_t cameraPoint, parentPoint, usePoint, spinCountdown;
};
// None for an object outside the pools.
EwepState* ewep_State(dcb* gun);

// An emplaced gun's own weapon and its one round store (any class or clip
// number); -1 rounds are left alone and returned.
WeaponState* ewep_GetWeaponSlot(dcb* gun);
int32_t ewep_GetRounds(dcb* gun, int32_t ammoClass);
int32_t ewep_UseRounds(int32_t count, dcb* gun);
int32_t ewep_AddRounds(dcb* gun, int32_t count);
int32_t ewep_SetRounds(dcb* gun, int32_t count);
