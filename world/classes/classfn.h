#pragma once
// The class functions that the class tables bind by name. Each is specified
// with its class; until a class is built its functions are the stand-ins in
// classfn_least.cpp (they do nothing). The class thinks' shared routines are in
// classthink.h, destruction and wrecks in wreck.h.
#include "world/objects/dcb.h"
#include "world/objects/items.h"

// Event functions (object, ObjEvent, argument).
void objclass_NullEvent(dcb* o, int32_t event, int32_t arg);
void objclass_Bld2Event(dcb* o, int32_t event, int32_t arg);
void objclass_CraneEvent(dcb* o, int32_t event, int32_t arg);
void objclass_LocoEvent(dcb* o, int32_t event, int32_t arg);
void objclass_OrganicEvent(dcb* o, int32_t event, int32_t arg);
void objclass_PlayerEvent(dcb* o, int32_t event, int32_t arg);
void objclass_BarrelEvent(dcb* o, int32_t event, int32_t arg);
void objclass_ClayEvent(dcb* o, int32_t event, int32_t arg);
void objclass_Cly2Event(dcb* o, int32_t event, int32_t arg);
void objclass_SchgEvent(dcb* o, int32_t event, int32_t arg);
void objclass_IbomEvent(dcb* o, int32_t event, int32_t arg);
void objclass_SmokeEvent(dcb* o, int32_t event, int32_t arg);
void objclass_EnvsEvent(dcb* o, int32_t event, int32_t arg);
void objclass_SlgtEvent(dcb* o, int32_t event, int32_t arg);
void objclass_TreeEvent(dcb* o, int32_t event, int32_t arg);
void objclass_SgulEvent(dcb* o, int32_t event, int32_t arg);
void objclass_PrnhEvent(dcb* o, int32_t event, int32_t arg);
void objclass_GenericEvent(dcb* o, int32_t event, int32_t arg);
void objclass_GnrlEvent(dcb* o, int32_t event, int32_t arg);
void objclass_Gnl2Event(dcb* o, int32_t event, int32_t arg);
void objclass_BuildingEvent(dcb* o, int32_t event, int32_t arg);
void objclass_PengEvent(dcb* o, int32_t event, int32_t arg);
void objclass_FlagEvent(dcb* o, int32_t event, int32_t arg);
void objclass_DoorEvent(dcb* o, int32_t event, int32_t arg);
void objclass_TowerEvent(dcb* o, int32_t event, int32_t arg);
void objclass_TargetEvent(dcb* o, int32_t event, int32_t arg);
void ewep_Event(dcb* o, int32_t event, int32_t arg);
void elevator_Think(dcb* o, int32_t event, int32_t arg);
void tgrp_Event(dcb* o, int32_t event, int32_t arg);
void ordnance_Event(dcb* o, int32_t event, int32_t arg);

// Init functions.
void objclass_InitPerson(dcb* o);
void objclass_InitPlayer(dcb* o);
void ewep_Init(dcb* o);
void tgrp_Init(dcb* o);
void ordnance_InitPhase(dcb* o);
void stng_Init(dcb* o);
void arty_Init(dcb* o);
void flare_InitAir(dcb* o);
void flare_InitGround(dcb* o);
void nade_Init(dcb* o);

// Target function.
void objclass_PersonTarget(dcb* o, int32_t word, Placement* out, dcb** target);

// Network-state functions: 0 or -1.
int32_t objclass_NetStateObject(ObjNetContext* c);
int32_t objclass_NetStatePlayer(ObjNetContext* c);
int32_t objclass_NetStateSlgt(ObjNetContext* c);
int32_t objclass_NetStateSgul(ObjNetContext* c);
int32_t objclass_NetStatePrnh(ObjNetContext* c);
int32_t objclass_NetStatePeng(ObjNetContext* c);
int32_t ordnance_NetState(ObjNetContext* c);

// One update of one door-table entry.
void door_Step(DoorRecord* entry);

// Update functions.
void rokt_Update(dcb* o);
void stng_Update(dcb* o);
void hlfr_Update(dcb* o);
void arty_Update(dcb* o);
void flare_Update(dcb* o);
void flare_UpdateGround(dcb* o);
void nade_Update(dcb* o);
void ewep_Update(dcb* o);
void item_EnvSoundUpdate(dcb* o);
void item_CarUpdate(dcb* o);
void item_LocoUpdate(dcb* o);
void item_SearchlightUpdate(dcb* o);
void elevator_Update(dcb* o);
void item_GullUpdate(dcb* o);
void item_FishUpdate(dcb* o);
void item_ParaUpdate(dcb* o);
void item_PenguinUpdate(dcb* o);
void item_DoorUpdate(dcb* o);
void item_TowerFallUpdate(dcb* o);
// Installed on a crane's falling load by the crane's think.
void item_CraneDropUpdate(dcb* o);
// Installed by the tower's fall once it lies on the ground.
void item_TowerDustUpdate(dcb* o);
void item_AttachedUpdate(dcb* o);
void item_EffectsUpdate(dcb* o);
// The searchlight's turning step.
void item_SearchlightTurn(dcb* o);
void person_UpdateOrg0(dcb* o);
void person_UpdateOrg1(dcb* o);
void person_UpdateOrg2(dcb* o);

// Class-level queries.
// Animation updates a person or player runs at init to take its own phase (10..490).
int32_t objclass_PhaseSteps(uint32_t id);
// The person's behaviour mode byte.
uint8_t objclass_GetMode(dcb* person);
// The best person a searchlight sees (score out), or none: within 16/256 of a
// turn of its beam, nearer than 1000 units, on a clear line.
dcb* objclass_SearchlightScan(dcb* light, Fixed16* score);
// The best person in the water a fish sees (score out), or none: within half its field
// of view, nearer than 100 units, no more than one unit above the water.
dcb* objclass_PrnhScan(dcb* fish, Fixed16* score);
// The fish's vertical acceleration that brings it between top and top + band
// (fast, or an eighth of it); its height above the ground is kept too.
void objclass_KeepDepth(dcb* fish, Fixed16 top, Fixed16 band, bool fast);
// The fish after its target: sight tests, circling, diving and biting.
void objclass_PrnhChase(dcb* fish);
