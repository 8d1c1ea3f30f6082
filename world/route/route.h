#pragma once
// Route following: moves an AI person through the mission's navigation graph
// toward a goal point or into cover by setting its desired heading, starting
// jumps across jump links and choosing its gait. The person's animation moves
// the body. Main thread only.
#include "foundation/types.h"

#include <cstdint>

struct dcb;
struct NavNode;

// The route fields of a person's Aidata.
struct PersonRoute {
    int32_t turnAround;   // stop until facing the heading within 11.25 degrees
    uint16_t linkFlags;   // of the leg being walked (bits 4-5 rewritten by a corner cut)
    NavNode* next;        // walked toward
    NavNode* afterNext;   // kept when the route may cut past next
    NavNode* current;     // at or last passed
    NavNode* previous;    // current before its last change
    NavNode* skipped;     // passed over by a corner cut
    NavNode* destination; // goal of the last search
    int32_t noRoute;      // 1 while heading straight for the goal
    BinAngle legHeading;
    GameVector lastPos;
    NavNode* cover;    // where a cover search ended
    int32_t jumpState; // 0 none, 1 to take-off, 2 lined up, 3..6 in the air
    NavNode* jumpFrom;
    NavNode* jumpTo;
};

// Gait animation ids.
enum : int32_t {
    ROUTE_ANIM_IDLE = 1,
    ROUTE_ANIM_JUMP_LOOP = 14,
    ROUTE_ANIM_RUN = 37,
    ROUTE_ANIM_WALK = 64,
    ROUTE_ANIM_JOG = 142,
};

// Gait class of an animation id: 1 walk, 2 jog, 3 run, 0 any other.
int32_t person_GaitClass(int32_t animId);
// One decision of the route: mode 0 goes to the goal (goalNode or, when none,
// the node of goal), any other mode seeks cover from the target or the local
// player. *gait holds the wanted animation on entry and the chosen one on
// return (untouched while heading straight for the goal without the graph).
// 1 while the person has a route or heads straight for the goal, 0 when no
// route was found. The flag word is not read.
int32_t person_FollowNavRoute(dcb* person, const GameVector* goal, uint32_t flags, int32_t* gait, int32_t mode,
                              NavNode* goalNode);
// Drops the person's route and its reservations.
void person_ClearRoute(dcb* person);
