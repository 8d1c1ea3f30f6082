// The class functions whose classes are not built yet: each does nothing.
#include "world/classes/classfn.h"

void objclass_NullEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_Bld2Event(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_CraneEvent(dcb*, int32_t, int32_t) {}     // STANDIN(classthink): nothing
void objclass_LocoEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_OrganicEvent(dcb*, int32_t, int32_t) {}   // STANDIN(classthink): nothing
void objclass_PlayerEvent(dcb*, int32_t, int32_t) {}    // STANDIN(classthink): nothing
void objclass_BarrelEvent(dcb*, int32_t, int32_t) {}    // STANDIN(classthink): nothing
void objclass_ClayEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_Cly2Event(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_SchgEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_IbomEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_SmokeEvent(dcb*, int32_t, int32_t) {}     // STANDIN(classthink): nothing
void objclass_EnvsEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_TreeEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_PrnhEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classspawn): nothing
void objclass_GenericEvent(dcb*, int32_t, int32_t) {}   // STANDIN(classthink): nothing
void objclass_GnrlEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_Gnl2Event(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_BuildingEvent(dcb*, int32_t, int32_t) {}  // STANDIN(classthink): nothing
void objclass_FlagEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_DoorEvent(dcb*, int32_t, int32_t) {}      // STANDIN(classthink): nothing
void objclass_TowerEvent(dcb*, int32_t, int32_t) {}     // STANDIN(classthink): nothing
void objclass_TargetEvent(dcb*, int32_t, int32_t) {}    // STANDIN(classthink): nothing
void tgrp_Event(dcb*, int32_t, int32_t) {}              // STANDIN(classspawn): nothing
void tgrp_Init(dcb*) {}                                 // STANDIN(classspawn): nothing
void item_DoorUpdate(dcb*) {}                           // STANDIN(classspawn): nothing
void item_TowerFallUpdate(dcb*) {}                      // STANDIN(classspawn): nothing
void item_EffectsUpdate(dcb*) {}                        // STANDIN(classspawn): nothing
