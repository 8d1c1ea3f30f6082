/*
 * Gives each item record its behaviour by turning the names stored in it into function pointers.
 * items_BindClassFunctions walks items_Table and, for each record, looks up a class row and a
 * function row, copies their pointers into the record, then resolves its pose and input functions.
 * Both lookups share findRow, which answers with a constant row and never with null, so the
 * copying code does not test the result. Single pointers inside a row can still be null and are
 * copied as they are.
 */
#include "world/objects/objclass.h"
#include "ai/core/ai.h"
#include "ai/heli/heli.h"
#include "ai/vehicles/aiveh.h"

#include "foundation/platform/null.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "ui/input/input.h"
#include "world/classes/classfn.h"
#include "world/classes/pose.h"

#include <cstring>

namespace {

constexpr ObjTargetProc kNullTarget = &null_Proc<dcb*, int32_t, Placement*, dcb**>;
constexpr DcbEventProc kNullEvent = &null_Proc<dcb*, int32_t, int32_t>;
// obj_ProcIsEmpty recognises this function by its address, so rows that mean to do nothing must
// name this constant and not an empty function of their own.
constexpr DcbProc kNullUpdate = &null_Proc<dcb*>;

// The AI vehicle and helicopter functions belong to the AI subsystem.
const ObjClass kVehicleClasses[] = {
    {"tlvk", heli_Event, heli_Init, static_cast<ObjTargetProc>(heli_TargetQuery), heli_NetState},
    {"CHel", aiveh_EventAir, aiveh_InitAir, aiveh_TargetQuery, ai_NetState},
    {"tgrp", tgrp_Event, tgrp_Init, nullptr, nullptr},
    {"rokt", ordnance_Event, ordnance_InitPhase, nullptr, ordnance_NetState},
    {"stng", ordnance_Event, stng_Init, nullptr, ordnance_NetState},
    {"hlfr", ordnance_Event, ordnance_InitPhase, nullptr, ordnance_NetState},
    {"arty", ordnance_Event, arty_Init, nullptr, ordnance_NetState},
    {"cveh", aiveh_EventGround, aiveh_InitGround, aiveh_TargetQuery, ai_NetState},
    {"cbot", aiveh_EventGround, aiveh_InitGround, aiveh_TargetQuery, ai_NetState},
    {"cpln", aiveh_EventAir, aiveh_InitAir, aiveh_TargetQuery, ai_NetState},
    {"ctrn", aiveh_EventGround, aiveh_InitGround, aiveh_TargetQuery, ai_NetState},
    {"aflr", kNullEvent, flare_InitAir, nullptr, nullptr},
    {"gflr", kNullEvent, flare_InitGround, nullptr, nullptr},
};

// Row 0 must stay the null row, because findRow returns it by position when no name matches. Its
// event is a real function while its other three pointers are null, so an item with an unknown tag
// still gets an event handler.
const ObjClass kGeneralClasses[] = {
    {"null", objclass_NullEvent, nullptr, nullptr, nullptr},
    {"bld2", objclass_Bld2Event, nullptr, nullptr, nullptr},
    {"cran", objclass_CraneEvent, nullptr, nullptr, nullptr},
    {"loco", objclass_LocoEvent, nullptr, nullptr, nullptr},
    {"org0", objclass_OrganicEvent, objclass_InitPerson, objclass_PersonTarget, objclass_NetStateObject},
    {"org1", objclass_OrganicEvent, objclass_InitPerson, objclass_PersonTarget, objclass_NetStateObject},
    {"plyr", objclass_PlayerEvent, objclass_InitPlayer, objclass_PersonTarget, objclass_NetStatePlayer},
    {"brrl", objclass_BarrelEvent, nullptr, nullptr, nullptr},
    {"clay", objclass_ClayEvent, nullptr, nullptr, nullptr},
    {"cly2", objclass_Cly2Event, nullptr, nullptr, nullptr},
    {"schg", objclass_SchgEvent, nullptr, nullptr, nullptr},
    {"ibom", objclass_IbomEvent, nullptr, nullptr, nullptr},
    {"smok", objclass_SmokeEvent, nullptr, nullptr, nullptr},
    {"envs", objclass_EnvsEvent, nullptr, nullptr, nullptr},
    {"ewep", ewep_Event, ewep_Init, kNullTarget, objclass_NetStateObject},
    {"slgt", objclass_SlgtEvent, nullptr, nullptr, objclass_NetStateSlgt},
    {"tree", objclass_TreeEvent, nullptr, nullptr, nullptr},
    {"ele0", elevator_Think, nullptr, nullptr, objclass_NetStateObject},
    {"sgul", objclass_SgulEvent, nullptr, nullptr, objclass_NetStateSgul},
    {"prnh", objclass_PrnhEvent, nullptr, nullptr, objclass_NetStatePrnh},
    {"gnrc", objclass_GenericEvent, nullptr, nullptr, nullptr},
    {"gnrl", objclass_GnrlEvent, nullptr, nullptr, nullptr},
    {"gnl2", objclass_Gnl2Event, nullptr, nullptr, nullptr},
    {"bldg", objclass_BuildingEvent, nullptr, nullptr, nullptr},
    {"peng", objclass_PengEvent, nullptr, nullptr, objclass_NetStatePeng},
    {"flag", objclass_FlagEvent, nullptr, nullptr, objclass_NetStateObject},
    {"door", objclass_DoorEvent, nullptr, nullptr, nullptr},
    {"towr", objclass_TowerEvent, nullptr, nullptr, nullptr},
    {"target", objclass_TargetEvent, nullptr, nullptr, nullptr},
    {"nade", nullptr, nade_Init, nullptr, nullptr},
};

// Function names are looked up apart from class tags, so the two kinds of table need not hold the
// same names: cbbt, cjbt and chld have an update here but no class row. Only tlvk fills the tick
// column, with the same function as its update.
const ItemFunc kVehicleFuncs[] = {
    {"tlvk", heli_Move, heli_Move},  {"CHel", aiveh_MoveHeli, nullptr},
    {"rokt", rokt_Update, nullptr},  {"stng", stng_Update, nullptr},
    {"hlfr", hlfr_Update, nullptr},  {"arty", arty_Update, nullptr},
    {"cveh", aiveh_MoveGround, nullptr}, {"cbot", aiveh_MoveBoat, nullptr},
    {"cbbt", aiveh_MoveAirboat, nullptr}, {"cjbt", aiveh_MoveJetBoat, nullptr},
    {"cpln", aiveh_MovePlane, nullptr}, {"ctrn", aiveh_MoveGround, nullptr},
    {"aflr", flare_Update, nullptr}, {"gflr", flare_UpdateGround, nullptr},
    {"chld", kNullUpdate, nullptr},
};

// Row 0 is the fallback here as well. Its update is the shared empty function and not null, so an
// item with an unknown function name still has an update that can be called.
const ItemFunc kGeneralFuncs[] = {
    {"null", kNullUpdate, nullptr},          {"envs", item_EnvSoundUpdate, nullptr},
    {"ewep", ewep_Update, nullptr},          {"carg", item_CarUpdate, nullptr},
    {"loco", item_LocoUpdate, nullptr},      {"slgt", item_SearchlightUpdate, nullptr},
    {"ele0", elevator_Update, nullptr},      {"sgul", item_GullUpdate, nullptr},
    {"prnh", item_FishUpdate, nullptr},      {"para", item_ParaUpdate, nullptr},
    {"peng", item_PenguinUpdate, nullptr},   {"door", item_DoorUpdate, nullptr},
    {"towr", item_TowerFallUpdate, nullptr}, {"genx", item_AttachedUpdate, nullptr},
    {"org0", person_UpdateOrg0, nullptr},    {"org1", person_UpdateOrg1, nullptr},
    {"org2", person_UpdateOrg2, nullptr},    {"upfx", item_EffectsUpdate, nullptr},
    {"nade", nade_Update, nullptr},
};

// These counts must change together with the tables, so a row added or dropped by accident stops
// the build.
static_assert(sizeof(kVehicleClasses) / sizeof(kVehicleClasses[0]) == 13);
static_assert(sizeof(kGeneralClasses) / sizeof(kGeneralClasses[0]) == 30);
static_assert(sizeof(kVehicleFuncs) / sizeof(kVehicleFuncs[0]) == 15);
static_assert(sizeof(kGeneralFuncs) / sizeof(kGeneralFuncs[0]) == 19);

// Tags are compared as the 8-byte fields they are.
bool sameName(const char (&field)[8], const char* name)
{
    // A tag of eight letters fills its field and leaves no room for a terminator, so the ninth
    // byte supplies one. A name longer than eight characters can therefore match no row.
    char cut[9];
    std::memcpy(cut, field, 8);
    cut[8] = 0;
    return str_CompareNoCase(cut, name) == 0;
}

} // namespace

namespace {

// The vehicle table first, then the general one; the general row 0 otherwise.
template <class Row, size_t A, size_t B>
const Row* findRow(const Row (&vehicles)[A], const Row (&general)[B], char const (Row::*field)[8], const char* name)
{
    // A null name skips both searches and takes the fallback row. The first match wins, so a
    // vehicle row would hide a general row of the same name.
    if (name) {
        for (const Row& r : vehicles)
            if (sameName(r.*field, name))
                return &r;
        for (const Row& r : general)
            if (sameName(r.*field, name))
                return &r;
    }
    return &general[0];
}

} // namespace

const ObjClass* objclass_Find(const char* tag)
{
    return findRow(kVehicleClasses, kGeneralClasses, &ObjClass::tag, tag);
}

const ItemFunc* itemfunc_Find(const char* name) { return findRow(kVehicleFuncs, kGeneralFuncs, &ItemFunc::name, name); }

// Overwrites all four pointers, null ones included, so nothing from an earlier binding survives.
// The tag nade, for example, leaves the item with nade_Init and a null event.
void objclass_AssignHandlers(const char* tag, ItemDef* item)
{
    if (!item)
        return;
    const ObjClass* row = objclass_Find(tag);
    item->event = row->event;
    item->init = row->init;
    item->target = row->target;
    item->netState = row->netState;
}

void items_ResolveFunctions(const char* name, ItemDef* item)
{
    if (!item)
        return;
    const ItemFunc* row = itemfunc_Find(name);
    item->update = row->update;
    item->tick = row->tick;
}

void items_BindClassFunctions()
{
    for (int32_t i = 0; i < items_Count; ++i) {
        ItemDef* d = &items_Table[i];
        objclass_AssignHandlers(d->classTag[0] ? d->classTag : "Null", d);
        // A record without a pose code has both pose pointers cleared, so it cannot keep a pair
        // set earlier.
        if (const uint32_t code = pose_ItemCode(d)) {
            pose_FindClass(code, &d->poseDraw, &d->poseChannel);
        } else {
            d->poseDraw = nullptr;
            d->poseChannel = nullptr;
        }
        items_ResolveFunctions(d->funcName[0] ? d->funcName : "Null", d);
        input_LookupFunction(d->inputName[0] ? d->inputName : "Null", d);
    }
}

// Both forms come out of the tables: a missing tick is null, while the null and chld rows carry
// the empty update. A test for null alone would miss the second.
bool obj_ProcIsEmpty(DcbProc proc) { return proc == nullptr || proc == kNullUpdate; }
