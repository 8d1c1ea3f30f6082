#pragma once
// The navigation graph of a mission (".ain": a u32 node count, then 104-byte
// node records) with its kd-tree, node reservations, and the path searches over
// it. The graph stays loaded until the next reset. Main thread only.
#include "foundation/memory/dlist.h"
#include "foundation/types.h"

#include <cstdint>

struct dcb;

constexpr int32_t NAVNODE_BYTES = 104;
constexpr int32_t NAVNODE_NEIGHBOURS = 10;

enum : uint8_t {
    NAVNODE_NOCUT = 0x1,   // a route never cuts past the node after this one
    NAVNODE_TWOSIDED = 0x2 // the cover sector also works from the opposite side
};
enum : uint16_t {
    NAVLINK_JUMP = 0x1,
    NAVLINK_CLIMB = 0x8,
    NAVLINK_CLASS = 0x30 // gait limit 1..3; 0 = from the node's radius
};

// A node in memory: the file's record with its links resolved.
struct NavNode {
    uint32_t number;  // load order, 0-based
    GameVector pos;   // Fixed16
    uint32_t carried; // offset 24, not read here
    int8_t neighbourCount;
    uint8_t kind;   // 1 and 2: squads close up here
    uint8_t radius; // sixteenths of a unit
    uint8_t flags;  // NAVNODE_*
    NavNode* neighbour[NAVNODE_NEIGHBOURS];
    uint16_t linkFlags[NAVNODE_NEIGHBOURS];
    uint16_t reserved;            // reservation count
    uint8_t coverStart, coverEnd; // byte angles; start 0 = no cover
    uint8_t tail[8];              // offset 96, carried
};

// Clears the graph, its kd-tree and the person route settings; 1.
int32_t ainav_Reset();
// Loads "<mission file up to its first '.'>.ain"; ainav_Load's result.
int32_t ainav_LoadForMission();
// 1 when loaded; 0 when the file is missing, malformed (node count against the
// size, neighbour counts and numbers; logged) or a node could not be allocated.
// Every person's route is cleared first; the old graph is gone in every case.
int32_t ainav_Load(const char* name);
// The node whose leaf score (distance / (radius byte + 32)) is best, when it
// lies within 8.0 units of the position; none without a graph.
NavNode* ainav_FindNode(const GameVector* position);
int32_t ainav_GetNodeCount();
// The node of a load number; none outside the graph.
NavNode* ainav_GetNode(int32_t number);
// The slot of neighbour in node's list; -1 when it is not one.
int32_t ainav_GetNeighbourSlot(const NavNode* node, const NavNode* neighbour);
uint16_t ainav_GetLinkFlags(const NavNode* node, int32_t slot);
// The link flags from node to other, 0 when other is not a neighbour.
uint16_t ainav_LinkFlagsTo(const NavNode* node, const NavNode* other);
// 1..3: flag bits 4-5 when set, else 1 below radius byte 16, 2 below 24, else 3.
int32_t ainav_GetLinkClass(const NavNode* node, uint16_t linkFlags);
inline int32_t ainav_GaitLimit(const NavNode* node, uint16_t linkFlags) { return ainav_GetLinkClass(node, linkFlags); }
// The radius in 16.16.
Fixed16 ainav_GetNodeRadius(const NavNode* node);
// The radius, raised to 1.0 for link class 2 and 1.5 for link class 3 in the flags.
Fixed16 ainav_GetArrivalRadius(const NavNode* node, uint16_t linkFlags);
// Adds / takes away the route's reservations of a person (through its Aidata):
// current node 3, skipped node 2, next node 3, node after next 1; absent nodes
// and persons without Aidata are skipped. A count never goes below 0.
void ainav_ReserveNodes(dcb* person);
void ainav_ReleaseNodes(dcb* person);
// The BinAngle of the direction (dx, dy): atan2 scaled by 2^31/pi.
BinAngle ainav_Bearing(int64_t dx, int64_t dy);
// math_ApproxLength of the absolute differences, each held to 32 bits.
int32_t ainav_Distance(const GameVector& a, const GameVector& b);

// Path lists: DLists of PathEntry, all entries from one shared free list that
// lives for the program (never give a path list to dlist_Clear).
struct PathEntry {
    DListNode link;
    NavNode* node;
    PathEntry* parent;
    int32_t cost;  // Fixed16 for routes
    int32_t total; // estimated total
};

// Empties the open and closed lists (mission start); 1.
int32_t ainav_ResetPathLists();
void ainav_InitPathList(DList* list);
// Route from start to goal for the person (whose reservations are released
// before the search and made again after it). 1 with the nodes to walk after
// the start in the list, ending with the goal (the goal alone when start is
// goal); 0 with an empty list when the goal cannot be reached.
int32_t ainav_FindPath(DList* list, NavNode* start, NavNode* goal, dcb* person);
// Searches outward from start for the nearest node that gives cover against the
// threat. 1 with the nodes to walk after the start, ending with the covering
// node, or the start alone when it is the cover. With keepCover non-zero, the
// person's cover node is kept at once when it is the start and still covers.
// 0 when no node gives cover. Reservations are not touched.
int32_t ainav_FindCoverPath(dcb* person, DList* list, NavNode* start, const GameVector* threat, int32_t keepCover);
inline int32_t ainav_FindCover(dcb* person, DList* list, NavNode* start, const GameVector* threat)
{
    return ainav_FindCoverPath(person, list, start, threat, 1);
}
// Cover value of the node against a threat position: 0 outside its sector
// (both sides for two-sided nodes) or without cover; else 1.0, or 3/R when its
// reservation count R is above 3.
float ainav_GetCoverWeight(const NavNode* node, const GameVector* threat);
inline float ainav_NodeFacing(const NavNode* node, const GameVector* threat)
{
    return ainav_GetCoverWeight(node, threat);
}
// The node of the first, second, third and last entry; none when too short.
NavNode* ainav_PathFirstNode(const DList* list);
NavNode* ainav_PathSecondNode(const DList* list);
NavNode* ainav_PathThirdNode(const DList* list);
NavNode* ainav_PathLastNode(const DList* list);
// Gives the list's entries to the shared free list and empties it.
void ainav_FreePath(DList* list);

// The person route settings that the graph resets (2, 1, 37, 8).
extern int32_t ainav_RouteSettings[4];

// The navigation node display byte, flipped by the command "nodes": with it on, the stand-alone
// persons walk straight at their goals and launch no rockets; nothing draws the nodes.
// STANDIN(nodes): the stand-alone persons' update does not read it yet.
extern uint8_t NavNodeDisplay;
