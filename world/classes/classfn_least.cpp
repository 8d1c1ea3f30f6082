// The class functions whose classes are not built yet: each does nothing.
#include "world/classes/classfn.h"

void objclass_NullEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_Bld2Event(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_CraneEvent(dcb*, int32_t, int32_t) {}             // STANDIN(classthink): nothing
void objclass_LocoEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_OrganicEvent(dcb*, int32_t, int32_t) {}           // STANDIN(classthink): nothing
void objclass_PlayerEvent(dcb*, int32_t, int32_t) {}            // STANDIN(classthink): nothing
void objclass_BarrelEvent(dcb*, int32_t, int32_t) {}            // STANDIN(classthink): nothing
void objclass_ClayEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_Cly2Event(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_SchgEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_IbomEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_SmokeEvent(dcb*, int32_t, int32_t) {}             // STANDIN(classthink): nothing
void objclass_EnvsEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_SlgtEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classspawn): nothing
void objclass_TreeEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_SgulEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classspawn): nothing
void objclass_PrnhEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classspawn): nothing
void objclass_GenericEvent(dcb*, int32_t, int32_t) {}           // STANDIN(classthink): nothing
void objclass_GnrlEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_Gnl2Event(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_BuildingEvent(dcb*, int32_t, int32_t) {}          // STANDIN(classthink): nothing
void objclass_PengEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classspawn): nothing
void objclass_FlagEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_DoorEvent(dcb*, int32_t, int32_t) {}              // STANDIN(classthink): nothing
void objclass_TowerEvent(dcb*, int32_t, int32_t) {}             // STANDIN(classthink): nothing
void objclass_TargetEvent(dcb*, int32_t, int32_t) {}            // STANDIN(classthink): nothing
void ewep_Event(dcb*, int32_t, int32_t) {}                      // STANDIN(classspawn): nothing
void elevator_Think(dcb*, int32_t, int32_t) {}                  // STANDIN(classspawn): nothing
void tgrp_Event(dcb*, int32_t, int32_t) {}                      // STANDIN(classspawn): nothing
void ordnance_Event(dcb*, int32_t, int32_t) {}                  // STANDIN(classthink): nothing
void objclass_InitPerson(dcb*) {}                               // STANDIN(classspawn): nothing
void objclass_InitPlayer(dcb*) {}                               // STANDIN(classspawn): nothing
void ewep_Init(dcb*) {}                                         // STANDIN(classspawn): nothing
void tgrp_Init(dcb*) {}                                         // STANDIN(classspawn): nothing
void ordnance_InitPhase(dcb*) {}                                // STANDIN(classthink): nothing
void stng_Init(dcb*) {}                                         // STANDIN(classthink): nothing
void arty_Init(dcb*) {}                                         // STANDIN(classthink): nothing
void flare_InitAir(dcb*) {}                                     // STANDIN(classthink): nothing
void flare_InitGround(dcb*) {}                                  // STANDIN(classthink): nothing
void nade_Init(dcb*) {}                                         // STANDIN(classthink): nothing
void objclass_PersonTarget(dcb*, int32_t, Placement*, dcb**) {} // STANDIN(classspawn): nothing
int32_t objclass_NetStateObject(ObjNetContext*) { return 0; }   // STANDIN(classspawn): no state, 0
int32_t objclass_NetStatePlayer(ObjNetContext*) { return 0; }   // STANDIN(classspawn): no state, 0
int32_t objclass_NetStateSlgt(ObjNetContext*) { return 0; }     // STANDIN(classspawn): no state, 0
int32_t objclass_NetStateSgul(ObjNetContext*) { return 0; }     // STANDIN(classspawn): no state, 0
int32_t objclass_NetStatePrnh(ObjNetContext*) { return 0; }     // STANDIN(classspawn): no state, 0
int32_t objclass_NetStatePeng(ObjNetContext*) { return 0; }     // STANDIN(classspawn): no state, 0
int32_t ordnance_NetState(ObjNetContext*) { return 0; }         // STANDIN(classthink): no state, 0
void rokt_Update(dcb*) {}                                       // STANDIN(classthink): nothing
void stng_Update(dcb*) {}                                       // STANDIN(classthink): nothing
void hlfr_Update(dcb*) {}                                       // STANDIN(classthink): nothing
void arty_Update(dcb*) {}                                       // STANDIN(classthink): nothing
void flare_Update(dcb*) {}                                      // STANDIN(classthink): nothing
void flare_UpdateGround(dcb*) {}                                // STANDIN(classthink): nothing
void nade_Update(dcb*) {}                                       // STANDIN(classthink): nothing
void ewep_Update(dcb*) {}                                       // STANDIN(classspawn): nothing
void item_EnvSoundUpdate(dcb*) {}                               // STANDIN(classspawn): nothing
void item_CarUpdate(dcb*) {}                                    // STANDIN(classspawn): nothing
void item_LocoUpdate(dcb*) {}                                   // STANDIN(classspawn): nothing
void item_SearchlightUpdate(dcb*) {}                            // STANDIN(classspawn): nothing
void elevator_Update(dcb*) {}                                   // STANDIN(classspawn): nothing
void item_GullUpdate(dcb*) {}                                   // STANDIN(classspawn): nothing
void item_FishUpdate(dcb*) {}                                   // STANDIN(classspawn): nothing
void item_ParaUpdate(dcb*) {}                                   // STANDIN(classspawn): nothing
void item_PenguinUpdate(dcb*) {}                                // STANDIN(classspawn): nothing
void item_DoorUpdate(dcb*) {}                                   // STANDIN(classspawn): nothing
void item_TowerFallUpdate(dcb*) {}                              // STANDIN(classspawn): nothing
void item_AttachedUpdate(dcb*) {}                               // STANDIN(classspawn): nothing
void item_EffectsUpdate(dcb*) {}                                // STANDIN(classspawn): nothing
void door_Step(DoorRecord*) {}                                  // STANDIN(classspawn): nothing
