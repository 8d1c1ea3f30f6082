// Least forms of the class functions: each does nothing until its class is built.
#include "world/classes/classfn.h"

void objclass_NullEvent(dcb*, int32_t, int32_t) {}
void objclass_Bld2Event(dcb*, int32_t, int32_t) {}
void objclass_CraneEvent(dcb*, int32_t, int32_t) {}
void objclass_LocoEvent(dcb*, int32_t, int32_t) {}
void objclass_OrganicEvent(dcb*, int32_t, int32_t) {}
void objclass_PlayerEvent(dcb*, int32_t, int32_t) {}
void objclass_BarrelEvent(dcb*, int32_t, int32_t) {}
void objclass_ClayEvent(dcb*, int32_t, int32_t) {}
void objclass_Cly2Event(dcb*, int32_t, int32_t) {}
void objclass_SchgEvent(dcb*, int32_t, int32_t) {}
void objclass_IbomEvent(dcb*, int32_t, int32_t) {}
void objclass_SmokeEvent(dcb*, int32_t, int32_t) {}
void objclass_EnvsEvent(dcb*, int32_t, int32_t) {}
void objclass_SlgtEvent(dcb*, int32_t, int32_t) {}
void objclass_TreeEvent(dcb*, int32_t, int32_t) {}
void objclass_SgulEvent(dcb*, int32_t, int32_t) {}
void objclass_PrnhEvent(dcb*, int32_t, int32_t) {}
void objclass_GenericEvent(dcb*, int32_t, int32_t) {}
void objclass_GnrlEvent(dcb*, int32_t, int32_t) {}
void objclass_Gnl2Event(dcb*, int32_t, int32_t) {}
void objclass_BuildingEvent(dcb*, int32_t, int32_t) {}
void objclass_PengEvent(dcb*, int32_t, int32_t) {}
void objclass_FlagEvent(dcb*, int32_t, int32_t) {}
void objclass_DoorEvent(dcb*, int32_t, int32_t) {}
void objclass_TowerEvent(dcb*, int32_t, int32_t) {}
void objclass_TargetEvent(dcb*, int32_t, int32_t) {}
void ewep_Event(dcb*, int32_t, int32_t) {}
void elevator_Think(dcb*, int32_t, int32_t) {}
void tgrp_Event(dcb*, int32_t, int32_t) {}
void ordnance_Event(dcb*, int32_t, int32_t) {}
void objclass_InitPerson(dcb*) {}
void objclass_InitPlayer(dcb*) {}
void ewep_Init(dcb*) {}
void tgrp_Init(dcb*) {}
void ordnance_InitPhase(dcb*) {}
void stng_Init(dcb*) {}
void arty_Init(dcb*) {}
void flare_InitAir(dcb*) {}
void flare_InitGround(dcb*) {}
void nade_Init(dcb*) {}
void objclass_PersonTarget(dcb*, int32_t, Placement*, dcb**) {}
int32_t objclass_NetStateObject(ObjNetContext*) { return 0; }
int32_t objclass_NetStatePlayer(ObjNetContext*) { return 0; }
int32_t objclass_NetStateSlgt(ObjNetContext*) { return 0; }
int32_t objclass_NetStateSgul(ObjNetContext*) { return 0; }
int32_t objclass_NetStatePrnh(ObjNetContext*) { return 0; }
int32_t objclass_NetStatePeng(ObjNetContext*) { return 0; }
int32_t ordnance_NetState(ObjNetContext*) { return 0; }
void rokt_Update(dcb*) {}
void stng_Update(dcb*) {}
void hlfr_Update(dcb*) {}
void arty_Update(dcb*) {}
void flare_Update(dcb*) {}
void flare_UpdateGround(dcb*) {}
void nade_Update(dcb*) {}
void ewep_Update(dcb*) {}
void item_EnvSoundUpdate(dcb*) {}
void item_CarUpdate(dcb*) {}
void item_LocoUpdate(dcb*) {}
void item_SearchlightUpdate(dcb*) {}
void elevator_Update(dcb*) {}
void item_GullUpdate(dcb*) {}
void item_FishUpdate(dcb*) {}
void item_ParaUpdate(dcb*) {}
void item_PenguinUpdate(dcb*) {}
void item_DoorUpdate(dcb*) {}
void item_TowerFallUpdate(dcb*) {}
void item_AttachedUpdate(dcb*) {}
void item_EffectsUpdate(dcb*) {}
void person_UpdateOrg0(dcb*) {}
void person_UpdateOrg1(dcb*) {}
void person_UpdateOrg2(dcb*) {}
void door_Step(DoorRecord*) {}
