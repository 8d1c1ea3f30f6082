#pragma once
// Class behaviour tables: an item type names its behaviour, and these tables
// give the functions. A class tag selects an ObjClass row (event, init, target,
// network state), a function name an ItemFunc row (update, tick). The vehicle
// and ordnance tables are searched first, then the general ones; a name in
// neither takes the general row 0, "null". Names compare whole, case ignored.
// The tables are constant.
#include "world/objects/dcb.h"
#include "world/objects/items.h"

enum ObjEvent : int32_t {
    OBJEV_THINK = 0,
    OBJEV_HIT = 1,
    OBJEV_SPLASH = 2,
    OBJEV_TURN = 3,
    OBJEV_DESTROYED = 4,
    OBJEV_DOOR_TOGGLE = 6,
    OBJEV_DOOR_OPEN = 7,
    OBJEV_DOOR_CLOSE = 8,
};

struct ObjClass {
    char tag[8];
    DcbEventProc event;
    DcbProc init;
    ObjTargetProc target;
    ObjNetStateProc netState;
};

struct ItemFunc {
    char name[8];
    DcbProc update;
    DcbProc tick;
};

// The row a name selects (never none: unknown names give the "null" row).
const ObjClass* objclass_Find(const char* tag);
const ItemFunc* itemfunc_Find(const char* name);
// Copies the row's four functions into the item.
void objclass_AssignHandlers(const char* tag, ItemDef* item);
// Copies the row's update and tick functions into the item.
void items_ResolveFunctions(const char* name, ItemDef* item);
// Binds every record's class and item functions, "Null" for empty names.
void items_BindClassFunctions();
// True for none and for the shared empty function.
bool obj_ProcIsEmpty(DcbProc proc);
