#pragma once
// Squads of soldiers on foot. Every person with an Aidata block has a squad
// member; each member update re-sorts its squad into a column behind the
// leader and hands every member a task (follow or hold). The person updates
// read the move state a task returns. Main thread only; all squads and
// members are program-wide and emptied by the world reset.
#include "foundation/types.h"

#include <cstdint>
#include <vector>

struct dcb;
struct AiSquad;
struct AiSquadMember;

// A member's task; the member owns it. update: 0 to go on, non-zero when done.
class AiMemberTask {
public:
    AiMemberTask(AiSquadMember* member, AiSquad* squad) : member(member), squad(squad) {}
    virtual ~AiMemberTask(); // clears the member's task field when it is this
    virtual int32_t update() = 0;
    virtual void debugDraw() {}
    AiSquadMember* member;
    AiSquad* squad;
};

// Follows the leader (and the nearest member ahead) at fixed spacing.
class AiFollowTask : public AiMemberTask {
public:
    AiFollowTask(AiSquadMember* m, AiSquad* s, dcb* leader, Fixed16 keep, dcb* ahead, Fixed16 keepAhead)
        : AiMemberTask(m, s), leader(leader), keep(keep), ahead(ahead), keepAhead(keepAhead)
    {
    }
    int32_t update() override;
    void debugDraw() override;
    dcb* leader;
    Fixed16 keep;
    dcb* ahead; // none for the first follower
    Fixed16 keepAhead;
};

// Stands: the move state becomes 1.
class AiHoldTask : public AiMemberTask {
public:
    using AiMemberTask::AiMemberTask;
    int32_t update() override;
    void debugDraw() override;
};

class AiSquadTask {
public:
    explicit AiSquadTask(AiSquad* squad) : squad(squad) {}
    virtual ~AiSquadTask(); // clears the squad's task field when it is this
    virtual float weight(uint8_t arg) const = 0;
    virtual int32_t update() = 0;
    AiSquad* squad;
};

// Organises the column and gives the members their tasks.
class AiSquadFollowTask : public AiSquadTask {
public:
    AiSquadFollowTask(AiSquad* s, int32_t mode) : AiSquadTask(s), mode(mode) {}
    float weight(uint8_t arg) const override { return arg ? 0.2f : 0.1f; }
    int32_t update() override;
    int32_t mode;
    float value = 1.0f;
};

struct AiSquadMember {
    virtual ~AiSquadMember(); // clears the task, leaves the squad, unlinks
    dcb* owner = nullptr;
    AiSquad* squad = nullptr;
    AiMemberTask* task = nullptr;
    int32_t squadMode = 0;
    uint8_t leader = 0; // the owner is a player's body ("org2")
    int32_t position = 0;
    int32_t stragglerKey = 0; // 0 in the column
    Fixed16 leaderDistance = 0;
    Fixed16 bestDistance = 0; // to the column; -1 none yet
    int32_t moveState = 0;
};

struct AiSquad {
    virtual ~AiSquad(); // removes every member, unlinks the squad
    int32_t id = 0;
    std::vector<AiSquadMember*> members; // the leader first
    AiSquadTask* task = nullptr;
    int32_t mode = 0;
    int32_t columnCount = 0;
};

// The object's member, made (and kept in its Aidata) when it has none; none
// without an Aidata block.
AiSquadMember* aictl_Create(dcb* object);
// Deletes the object's member when it has one; 1.
int32_t aictl_Destroy(dcb* object);
// Deletes every member; the owners' Aidata links are left for the caller to wipe.
void aictl_DestroyAll();
// Deletes every squad and makes two of mode 1 (ids 1 and 2 after a reset).
void aictl_ResetSquads();
// The squad with that id, made with mode 0 when there is none.
AiSquad* aictl_GetSquad(int32_t id);
// Into the squad (out of any other first); a leader goes to the front.
void aictl_AddMember(AiSquad* squad, AiSquadMember* member);
// 1 when removed; 0 when the member is not in that squad.
int32_t aictl_RemoveMember(AiSquad* squad, AiSquadMember* member);
// Runs the squad step, then the member's task with *moveState: 1 when a task
// steered the person (*moveState is then the task's), 0 without task or when
// the task ended (it is then cleared).
int32_t aictl_UpdateMember(AiSquadMember* member, int32_t* moveState);
// Joins a new Aidata block's member to its squad by the object's behaviour:
// "org2" squad 1, "org0" the squad of its group (none for group 0).
void aictl_JoinByBehaviour(dcb* object);

// Counts, for checks.
int32_t aictl_MemberCount();
int32_t aictl_SquadCount();
