#pragma once
// The game server: it runs on the machine that owns the simulation (in single
// player always, in multiplayer on the host, also dedicated). It keeps 17
// client slots (slot 0 is the host's own client, reached through the loopback
// pair), admits joining players through the transport's callbacks and runs
// server_Frame once per game update. Every message it sends goes through
// server_SendMsg with the filter set before the call. Main thread only; the
// transport's callbacks come from inside the receive or the pump.
#include "foundation/types.h"
#include "net/netdrv.h"
#include "net/netmsg.h"
#include "net/score.h"
#include "net/u32list.h"
#include "world/weapons/wpnslots.h"

#include <cstdint>

struct dcb;
struct RecList;
struct SoundSet;

enum {
    SERVER_MAX_CLIENTS = 17, // slot 0 is the host's own client
    SERVER_CARRIED_COUNTERS = 21,
    SERVER_CLIP_COUNTERS = 10,
    SERVER_TEAMS = 70,
    SERVER_SEND_BUFFER = 1024,
    SERVER_SCORE_BUDGET = 215,
    SERVER_ROTATION_NAME = 32,
    SERVER_SPAWN_TYPES = 12, // 6001-6004, 6090, 6091, 6094-6099
    SERVER_SUMMARY_ROWS = 64,
};

// Slot states.
enum : uint8_t {
    SLOT_WAITING = 0, // free, or in use and waiting for the client's next step
    SLOT_JOINED = 1,  // the join verdict is pending or sent
    SLOT_LOADED = 2,  // the world stream runs
    SLOT_READY = 3,   // the object stream runs
    SLOT_IN_GAME = 4,
    SLOT_GAME_OVER = 5,
};

// The challenge and check state of a slot.
struct ClientChecks {
    int32_t challengeCountdown; // 1240 frames between challenges
    int32_t attribOutstanding;
    int32_t kicked;
    int32_t kickFrames;     // frames since the kick while message 42 is unacknowledged
    int32_t statsCountdown; // 31
    int32_t statsPhase;     // 0-3
    int32_t lastPos[6];     // position and angles at the last movement check
    int32_t lastCheckTime;
    int32_t exempt; // bit 0 just joined, bit 1 just respawned, bit 2 host set up
    int32_t playerInfoCountdown;
    uint16_t clockChallenge;
    int32_t weaponCheckPending;
    uint8_t deathCause;
    int32_t revived;
    Fixed16 lastHeight, prevHeight; // the player object's last two reported heights
    int32_t playerInfoResends;
    uint32_t firstClockRequest; // tick (ms) of the first clock request; the long span runs from it
    // The clock check: samples of the client's tick, the pending request's send time and
    // the time of the last answer (0 = none).
    uint32_t clockFirst, clockPrev, clockCur, clockSent, clockAnswered;
    uint32_t clockSequence; // the value the pending request carries
    int32_t timestampOutstanding;
    int32_t moverCursor;
    int32_t speedViolations;
    uint16_t weaponChallenge; // the value of message 44
    uint32_t ammoChallenge;   // the value of message 45
    int32_t medic;            // object index of the medic who revived the player, -1 none
    int32_t killer;           // object index + 1 of whoever killed the player last, 0 none
};

// The server's record of one client slot. Zeroed whole when a player joins or
// leaves; the index is written back after.
struct ClientSlot {
    int32_t index;  // 0-16
    uint32_t netId; // the transport's id of the player
    dcb* player;    // none while the player has no object
    char name[16];
    char joinText[12];                                            // the team password the joining player typed
    int32_t respawnWait, spawnProtect, medicWait, spareCountdown; // seconds, counted down once a second
    int32_t idleFrames;                                           // frames not in use, up to 40000
    int32_t connectedSeconds;
    int32_t inGameFrames;
    int32_t team; // without teams: slot index + 5
    int32_t teamFlag;
    int32_t spawn1, spawn2; // a 7-bit value and a 1-bit flag from the join data
    WeaponSlots weapons;
    uint8_t weaponCache[WPNLIST_BYTES]; // the weapons to re-create after a respawn
    int32_t
        carried[SERVER_CARRIED_COUNTERS]; // rounds by ammunition class: the start rounds, then what the weapons take
    int32_t clips[SERVER_CLIP_COUNTERS];
    int32_t charClass;
    uint32_t attribChallenge; // a 16-bit random value drawn once per slot
    uint8_t inUse;
    uint8_t local;        // 1 only for the host's own client
    uint8_t reserved;     // the ready-pending byte: cleared at join and when the client is ready
    uint8_t peerRotation; // 0-16
    int8_t clientKind;    // 3 for the host's own client, 0 for joined ones
    int32_t deadSeconds;
    int32_t inZone; // written by the zone rules
    int32_t zoneTime;
    int32_t flagCarrySeconds;
    uint8_t state;
    int16_t streamStep, streamPhase, streamCursor;
    int16_t airTime[2];
    uint8_t filter[SERVER_MAX_CLIENTS]; // receive filter toward each other slot
    NetMsgQueue queue;                  // with the slot's traffic meter
    char squadName[16];
    ClientChecks checks;
    ScoreRecord score;
    uint32_t joinTime; // tick count (ms)
    int32_t peerPriority;
    uint32_t options;         // bit 0: the client wants score updates
    int32_t silentFrames;     // server frames since its last packet
    char mission[64];         // the mission name the client entered with
    char orderTag[32];        // the team order tag
    uint8_t choiceSent;       // 2 once the player's audio macro choice went out
    uint8_t respawnPending;   // message 16 went out and the client has not answered
    uint8_t spawnChoiceBlock; // chosen spawn objects are refused
    uint8_t markerQuarter;    // which quarter of the objects the next map markers cover
    int32_t underwater;       // frames the player has been under water
    uint32_t tileCursor;      // the join stream's place in the changed map tiles
};
extern ClientSlot server_Slots[SERVER_MAX_CLIENTS];

// The 70 team records (without teams each player is alone on team slot + 5).
struct ServerTeam {
    char name[32];
    ScoreRecord score;
    int32_t members;
};
extern ServerTeam server_Teams[SERVER_TEAMS];

extern int32_t server_PuntFileOn;          // set by "/PUNT.TXT"
extern int32_t server_MissionCounters[18]; // word 1 teams, 3-5 enemies by kind, 6-15 hit pairs, 16-17 objectives
extern int32_t server_StartDelay;          // counts before a multiplayer game starts; 0 when none runs
extern int32_t server_StartDelayTwin;      // 31 counts longer: ends the movement-check pause
extern int32_t server_FireMissionCount;    // fire missions available, copied into the HUD record
extern uint32_t server_FrameCount;         // +1 per server frame
extern int32_t server_EndDelay;            // frames from the game's end to the end code
extern int32_t server_GameOver;            // set by server_EndGame
extern int32_t server_PacketsOn;           // 0 drops every received packet
extern int32_t server_HostPlays;           // 1 in multiplayer unless dedicated
extern int32_t server_AutoNextGame;        // the console's toggle: no replay at the game's end
extern int32_t server_AppId;               // 1000-9999, drawn at start
extern int32_t server_Key;                 // 100000-999999, drawn at start
extern uint32_t server_StartTime;          // tick count (ms)
extern int32_t server_ScoreBudget;         // 215
extern int32_t server_RoundsRecorded;      // rounds recorded in this update
extern int32_t server_LobbyReportOff;      // 0: the lobby hears of the game
extern int32_t server_InfoRotation;        // the slot whose player info is resent next
extern uint32_t server_RecvPort;           // the online service's game port, read back at opening
// The console page shown in place of the 3-D frame (command 12); the delay is in net/lobby.h.
extern int32_t server_ConsoleView;

// ---- the server core

// Starts the server: slots, queues, the handler index, the host slot, the callbacks,
// the ban list, the AppID and key. Called once at program start and when a game is hosted.
void server_Init();
// Frees what the server holds: the spawn list, the handler index, the queues' contents.
void server_Shutdown();
// Opens the transport for connection type 1-6: 1 open, 0 failure or a type outside 1-6.
int32_t server_OpenConnection(int32_t type, const NetAddressRecord* modem, const NetSerialSettings* serial,
                              const NetAddressRecord* address);
// One server frame (once per game update where this machine owns the simulation, not paused).
void server_Frame();
// Multiplayer host: every waiting packet read (processed while packets are on), every slot
// flushed, the window messages pumped once. The packets read.
int32_t server_PumpAndFlush();
void server_EnablePackets(int32_t on);
// Ignores a null slot, a state outside 0-5 and the current state. Entering 3 sends message 20
// to that client, entering 4 message 74 to every client in game.
void server_SetClientState(ClientSlot* slot, int32_t state);
// Ends the slot's game as a leaving player's: its object removed, the others told, the slot
// cleared; later packets of that id find no slot.
void server_DropClient(ClientSlot* slot);
// 1 when the transport id belongs to a client dropped after a kick (its packets are
// ignored without an error line each).
int32_t server_WasDropped(uint32_t netId);
// The in-use slot whose player object it is, or none.
ClientSlot* server_FindClient(dcb* player);
// The in-use slot with the transport id, or none.
ClientSlot* server_FindClientById(uint32_t netId);
// That slot's weapon slots, or none.
WeaponSlots* server_GetClientWeaponSlots(dcb* player);
// Fills slot 0 for the host's own player.
void server_SetupHostSlot(const char* name, int32_t spawn1, uint32_t spawn2, int32_t charClass);
// The character class of a player who named none.
int32_t server_DefaultClass();
int32_t server_GetStartDelay();
// The fire missions available (side not read).
void server_SetFireMissions(int32_t side, int32_t count);
// The transport's callbacks (the transport stores the player's id and data first).
void server_PlayerAddedCB();
void PlayerRemovedCB();
void server_SessionLostCB();
void server_ServerLeftCB();
// The slot's team from its join text, its request and the balance: 1 when a team was set.
int32_t server_AssignTeam(ClientSlot* slot, const char* joinText, int32_t requestedTeam);

// The mission rotation: a list of names of at most 31 characters.
struct MissionRotation {
    char (*names)[SERVER_ROTATION_NAME];
    int32_t count;
    int32_t capacity;
    int32_t current; // -1 when none
};
extern MissionRotation server_Rotation;
// A new list for max(n, 1) names (the old one freed); its names, or none without memory.
char (*server_RotationCreate(int32_t n))[SERVER_ROTATION_NAME];
void server_RotationAdd(const char* name);
void server_RotationSelect(const char* name);
void server_RotationNext(char* outName);
// Frees the list.
void server_RotationFree();

// ---- messages to the clients

// Filter flags of server_SendMsg; every flag set must pass.
enum : uint8_t {
    SEND_TARGET = 1,      // only the target slot
    SEND_NOT_TARGET = 2,  // not the target slot
    SEND_IN_GAME = 4,     // only slots in game (state 4)
    SEND_NOT_LOCAL = 8,   // not the host's own client
    SEND_TEAM = 16,       // only slots of the filter team
    SEND_UNFILTERED = 32, // only slots whose filter byte toward the filter index has none of the mask's bits
    SEND_LOCAL = 64,      // only the host's own client
    SEND_MEDICS = 128,    // only slots whose player's class has attribute 8
};
struct ServerFilter {
    uint8_t flags;
    ClientSlot* target;
    int32_t team;
    int32_t index; // a slot index 0-16
    uint8_t mask;
};
// Set before each send; kept until the next sender changes it.
extern ServerFilter server_Filter;
// The shared payload buffer of the senders.
extern uint8_t server_SendBuf[SERVER_SEND_BUFFER];
// Sets the filter fields in one step.
void server_SetFilter(uint8_t flags, ClientSlot* target = nullptr, int32_t team = 0, int32_t index = 0,
                      uint8_t mask = 0);
// Queues the message on every slot in use, with a queue that is not blocked, that passes
// the filter. A negative length (a payload that did not fit) queues nothing.
void server_SendMsg(int32_t type, int32_t reliable, int32_t sendCount, const void* payload, int32_t length);
// The one sorted record list that the server's orderings share (none until first used).
extern RecList* server_Records;
// Packs the slot's queue into one packet and sends it to the slot's player.
void server_FlushClient(ClientSlot* slot);
// Reads one packet from the player with that id into its slot's queue and handlers.
void server_ProcessPacket(const uint8_t* packet, int32_t length, uint32_t senderId);
// Message 67 for the slot: parts 1 name, 2 clan (empty), 4 team, 8 medic wait. The length, or -1.
int32_t server_PutPlayerInfo(uint8_t* buf, int32_t room, const ClientSlot* slot, int32_t parts);
// The object's network data through a 1024-byte scratch buffer: the byte count, 0 on failure
// or when it does not fit the size.
int32_t server_PackObjectData(uint8_t* buf, int32_t size, dcb* object, int32_t flags);

// ---- bounded payload writers
// Each writes its message's payload into buf (room bytes, the send buffer's 1024 as a rule)
// and returns the length, or -1 when it does not fit (server_SendMsg then drops it).
// Objects travel by their object index; angles as their upper halves.

// A round recorded in this update for the relay.
struct ServerRound {
    uint32_t shooter; // object index
    uint32_t x, y, z;
    uint32_t heading, pitch; // whole angles
    uint32_t number;         // weapon or ammunition number
    uint32_t serial;
    uint16_t roundId; // the id of the round made in the world
    uint8_t fireFlags;
    uint8_t extra;   // the scope flag
    uint32_t random; // the main random stream's state at the shot, for the clients
};
enum { SERVER_MAX_ROUNDS = 255 };
extern ServerRound server_Rounds[SERVER_MAX_ROUNDS];

int32_t server_PutSettings(uint8_t* buf, int32_t room);                          // 2
int32_t server_PutRound(uint8_t* buf, int32_t room, const ServerRound* round);   // 3
int32_t server_PutStatus(uint8_t* buf, int32_t room, const ClientSlot* slot);    // 5
int32_t server_PutCreatePerson(uint8_t* buf, int32_t room, const dcb* person);   // 7
int32_t server_PutCreateItem(uint8_t* buf, int32_t room, const dcb* item);       // 8
int32_t server_PutEnterGame(uint8_t* buf, int32_t room, const ClientSlot* slot); // 10
// Up to 8 buildings from the slot's stream cursor, which advances past them.
int32_t server_PutBuildings(uint8_t* buf, int32_t room, ClientSlot* slot); // 11
int32_t server_PutRespawn(uint8_t* buf, int32_t room, const dcb* person);  // 16
int32_t server_PutScoreBoard(uint8_t* buf, int32_t room);                  // 17
// The full record of the object at the index (present 0 for a free record).
int32_t server_PutObjectCreated(uint8_t* buf, int32_t room, int32_t index); // 19
int32_t server_PutGameSummary(uint8_t* buf, int32_t room);                  // 24
// x and y are Fixed16; their upper halves travel.
int32_t server_PutCanned(uint8_t* buf, int32_t room, int32_t code, int32_t personA, int32_t personB, Fixed16 x,
                         Fixed16 y); // 25
int32_t server_PutVerdict(uint8_t* buf, int32_t room, int32_t verdict, int32_t difficulty, int32_t slot,
                          int32_t rows); // 26
// Up to 5 markers from the slot's stream cursor, which advances past them.
int32_t server_PutMarkers(uint8_t* buf, int32_t room, ClientSlot* slot); // 28
// Source none travels as 65535; z is raised by zOffset.
int32_t server_PutBlast(uint8_t* buf, int32_t room, int32_t kind, int32_t strength, const dcb* source,
                        const GameVector* pos, Fixed16 zOffset, int32_t radius); // 29
int32_t server_PutClientObject(uint8_t* buf, int32_t room, const dcb* item);     // 30
int32_t server_PutEffect(uint8_t* buf, int32_t room, const GameVector* pos, int32_t effect,
                         const char* sound);                                 // 35
int32_t server_PutFlagPosition(uint8_t* buf, int32_t room, const dcb* flag); // 43
int32_t server_PutRelay(uint8_t* buf, int32_t room, const char* text, uint32_t x, uint32_t y, uint32_t z,
                        int32_t sender); // 48
// Kind 1 carries the point in whole units.
int32_t server_PutSound(uint8_t* buf, int32_t room, int32_t kind, const char* sound,
                        const GameVector* pos); // 49
// The in-game players of the team: slot index and object index.
int32_t server_PutTeamList(uint8_t* buf, int32_t room, int32_t team); // 73
// Up to 32 dead objects from the position on, and the position to ask from next; 0 when
// none is left to list (the client's walk ends).
int32_t server_PutObjectList(uint8_t* buf, int32_t room, uint32_t since, uint32_t until,
                             uint32_t position); // 75
// The map marker kind of an object (0 none).
int32_t server_MarkerKind(const dcb* object);

// ---- per-client updates

// The per-update budgets (rebuilt every update before the per-client updates).
struct ServerBudgets {
    int32_t activePlayers; // in use, in game, player active
    int32_t rounds;        // recorded in this update
    int32_t peersPerClient;
    int32_t roundsPerClient;
};
extern ServerBudgets server_Budgets;
// The budgets of n active players and r rounds within the score budget.
ServerBudgets server_BudgetsFor(int32_t activePlayers, int32_t rounds, int32_t budget);

// A shot as the server checks and relays it: client message 3 or the host's own.
struct ServerRoundRequest {
    dcb* shooter;       // none
    uint32_t fireFlags; // bit 0 from a weapon slot, bit 1 the number is an ammunition type
    int32_t number;     // weapon or ammunition number
    GameVector origin;
    BinAngle heading, pitch;
    uint32_t serial; // the round's network id as the shooter made it
    int32_t weaponMode;
    int32_t weaponSlotWord;
    uint32_t timeWord;
    int32_t scope;
    int32_t target;  // object index, -1 none
    uint32_t random; // the shooter's main random stream when it fired
    int32_t fromClient;
};
// Checks a reported shot; 1 when it was fired and recorded for relay, else 0.
int32_t server_ClientFiredRound(ClientSlot* slot, ServerRoundRequest* request);
// Fires the round in the world and records it for relay: 1, or 0 (and "Too many rounds"
// in the error log) when 255 rounds are recorded in this update already.
int32_t server_RecordRound(const ServerRoundRequest* round, dcb* shooter, uint32_t fireFlags, int32_t weapon,
                           int32_t ammo, uint32_t extra);
// The three round types whose relay is favoured (rockets and the like).
extern int32_t server_PriorityRoundTypes[3];

// The six built-in words of the server's word table, stored scrambled (each character
// combined with SERVER_WORD_KEY); clients undo it with the same key.
enum : uint8_t { SERVER_WORD_KEY = 0x5A, SERVER_WORD_KEY2 = 0xA5 };
struct ServerWord {
    int8_t minKind; // the least client kind that is sent the word
    uint8_t code;
    uint8_t length;
    uint8_t chars[8];
};
enum { SERVER_WORDS = 6 };
extern ServerWord server_WordTable[SERVER_WORDS];

// ---- joining

// Server settings of the join verdict: the squad password and its seed (off and 0 after
// start), and whether the game takes new players.
extern int32_t server_SquadPasswordOn;
extern int32_t server_SquadSeed;
extern int32_t server_GameClosed;
// No weapon loadout is given on entering (the slots stay as they are).
extern int32_t server_NoLoadouts;
// The eight digits of the squad password of a name under a seed, and a terminator.
void server_SquadPassword(const char* name, int32_t seed, char out[9]);
// 1 when the address or the name is banned (the ban list).
int32_t server_IsBanned(uint32_t address, const char* name);
// Records a "_PUNT.TXT" line and punts and kicks the slot's player.
void server_PuntAndKick(ClientSlot* slot, const char* code, int32_t reason, uint32_t first, uint32_t second);

// ---- team changes

// The team-change scheduler's two lists.
struct TeamRequest {
    int32_t object; // object index
    int32_t team;
};
struct TeamPending {
    int32_t object;
    int32_t team;
    int32_t waited; // seconds
    int32_t toWait;
};
struct ChangeTracker {
    TeamRequest* requests;
    int32_t requestCount, requestCapacity, requestStep;
    TeamPending* pending;
    int32_t pendingCount, pendingCapacity, pendingStep;
};
extern ChangeTracker server_Changes;
// Empties both lists and sets their growth steps.
void server_ResetChanges(int32_t requestStep, int32_t pendingStep);
// The objects whose team the server changed (object indices), for the late-join walk.
extern U32List server_TeamChanged;
// On the owning machine: a request to move the player object to the team (not twice).
void server_TrackObjectChange(dcb* obj, int32_t team);
// The scheduler step, every 63rd frame.
void server_RunTeamChanges();
// On the owning machine, when the team differs: the object's and its slot's team, message 77.
void server_SetTeam(dcb* obj, int32_t team);
// Message 25 (codes 41/42 pending, 43/44 done) for items that announce team changes.
void server_AnnounceTeamPending(dcb* obj, int32_t team);
void server_AnnounceTeamDone(dcb* obj);

// ---- services the world, the session and the foundation call

// Flag items (ids 4091, 4093, 4095): message 25 with code 35, 36 or 37 to all clients; others nothing.
void server_AnnounceFlag(dcb* flag);
// Host only: message 25 (person index, object position) to all clients.
void server_AnnounceSeatChange(dcb* person, dcb* object);
// Message 35 to all clients, then the effect spawned here and the set played at the point.
void server_BroadcastEffect(const GameVector* pos, int32_t effect, const SoundSet* sound);
// Ends the game with the result (1-4 a winning team, 0 none): clients to state 5, reports sent.
void server_EndGame(int32_t result);
// Host: score event 1 and the capture notice; the flag goes home (game type 7: removed).
void server_FlagCaptured(dcb* person, dcb* flag);
// Host: the return notice (person and position) to all clients and score event 2.
void server_FlagReturned(dcb* person, dcb* flag, Fixed16 x, Fixed16 y, Fixed16 z);
// Looks up the person's client slot; no other effect.
void server_FlagTaken(dcb* person, dcb* flag);
// Hit points 0 for the objects in use inside the box (unprotected persons, pool 1,
// pool 2 but buildings).
void server_KillObjectsInBox(Fixed16 x0, Fixed16 y0, Fixed16 z0, Fixed16 x1, Fixed16 y1, Fixed16 z1);
// The team names "TEAM%03i" of the text section "Team Names".
void server_LoadTeamNames();
// Revives a dead player.
void server_MedicRevive(dcb* person, dcb* medic);
// A host announces a destroyed object (message 14) and scores it; killer may be none.
void server_ObjectDestroyed(dcb* obj, dcb* killer);
// Places the slot's player at spawn point 1..2655 of its team, or one it chooses for 0 or no such point.
void server_PlaceAtSpawn(ClientSlot* slot, int32_t spawnIndex);
// Host only: the death to all clients and to the game type's scoring; respawn time set.
void server_PlayerDied(dcb* player);
// One line to "_PUNT.TXT" while the punt file is on (no slot: the start record).
void server_PuntRecord(ClientSlot* slot, const char* kind, const char* detail);
// Scores a kill (event 6) by a player; in single player the kill also counts, with the
// target item's score scaled by difficulty, in the statistics of the target's kind.
void server_RecordHit(dcb* shooter, dcb* obj);
// Single player: mission points, scaled by difficulty, added and counted.
void server_AddMissionPoints(int32_t goal, int32_t points);
// Message 36 (dialog name, line) to every client but the host's own.
void server_BroadcastDialogLine(const char* dialog, int32_t id);
// A named sound at a point (message 49 of kind 1) to every client but the host's own.
void server_SendMoverState(const char* sound, const GameVector* at);
// The client slots of both players (none for one that is no client's).
void server_FindClientByPlayerPair(const dcb* shooter, const dcb* victim, ClientSlot** shooterSlot,
                                   ClientSlot** victimSlot);
// Steps the current weapon of every in-game client's player.
void server_RefreshClientWeapons();
// Sends message 13 reliably, then frees the object (nothing for none).
void server_RemoveObject(dcb* obj);
// Writes "banned.txt", one line per banned address.
void server_SaveBanList();
// Host only: message 29 of kind 0, 1 or 2 to all clients, then the blast here.
void server_SendBlastKind0(dcb* owner, const Placement* placement, int32_t fragments);
void server_SendBlastKind1(dcb* owner, const Placement* placement);
void server_SendBlastKind2(dcb* owner, const Placement* placement);
// Message 52 (object, door state, door 1..n) to all clients; a door past the count sends 0.
void server_SendDoorState(dcb* obj, int32_t door);
// Stamps the object's last host action and sends message 34 (object, state) to all clients.
void server_SendObjectState(dcb* obj, int16_t state);
// Resets the mission counters and the game millisecond counter.
void server_StartMissionCounters();
// Host only: message 34 with state 0 to all clients; attribute 0x1000 items are scored (kind 3).
void server_TargetDestroyed(dcb* destroyer, dcb* obj);
// Host: the pickup's weapon into the owner's client slots and message 50; no client record: nothing.
void server_TransferWeapon(dcb* owner, dcb* pickup);
// Appends the noted punts to "punt.log"; the close result, 0 when it cannot be opened.
int32_t server_WritePuntLog();

// ---- the server's part of a mission's start, updates and end
// Frees the sorted record list, resets the change tracker, clears the pointer array.
void server_ClearMissionLists();
// A player object, with its weapons cached, for every connected client (none for a
// dedicated server's own slot, whose host plays no one).
void server_SpawnClientPlayers();
// The teams in use and the objects by class, for the game-type rules.
void server_CountTeams();
// The marker list, built without and then with collecting.
void server_RebuildMarkerList();
// Frees the spawn list; with collect non-zero builds it anew for the game type.
void server_BuildMarkerList(int32_t collect);
// Resets the 17 client slots (those not in use are cleared).
void server_ResetClients();

// Mission counters of the game-type rules (cleared at mission start).
struct ServerMission {
    int32_t flags[3];   // flags of team 1 (item 4091) and team 2 (4093), by team
    int32_t targets[3]; // targets owned by team 1 and team 2
    int32_t spawnMarkers[SERVER_SPAWN_TYPES];
    int32_t gamesPlayed;
    int32_t wins[5]; // by winning team 1-4 (kept across missions)
    int32_t result;  // the result of the ended game
};
extern ServerMission server_Mission;
// The spawn list: positions of the markers the game type uses.
struct ServerSpawn {
    Placement pos;
    int32_t type; // the marker's item id
};
extern ServerSpawn* server_SpawnList;
extern int32_t server_SpawnCount;
// The single-player statistics (MissionScore): mission points and their count, enemy
// objects by kind and neutral objects, hits and points per kind. The mission points
// are the objective words 17 and 16 of the mission counters, so that the profile's
// best play counts them too.
extern int32_t &server_MissionPoints, &server_MissionPointCount;
// The single-player statistics of the running mission as the score screen shows them.
struct MissionScore {
    int32_t targetTotal, objectiveTotal, enemyTotal;
    int32_t targetCount, targetPoints;
    int32_t enemyCount[3], enemyPoints[3]; // persons, vehicles, other enemies
    int32_t friendlyCount, friendlyPoints;
    int32_t objectiveCount, objectivePoints;
};
// Reads them from the mission counters, the counted targets and the mission's win
// goals (those of the eight that name a win message).
MissionScore server_GetMissionScore();
// The game summary of the end of a game.
struct ServerSummaryRow {
    uint32_t object;
    char name[16];
    char squad[16];
    int32_t score;
    int32_t counters[5]; // points, hit value, enemy kills, deaths, flags saved
    int32_t team;
};
struct ServerSummary {
    int32_t result;
    int32_t count;
    ServerSummaryRow row[SERVER_SUMMARY_ROWS];
};
extern ServerSummary server_Summary;
// Clears the summary; with rank non-zero fills it from the players in game, best first.
void server_BuildGameSummary(int32_t rank);
// Answers a start-over request and respawns the host's own player.
void server_RespawnClient(ClientSlot* slot, int32_t spawnIndex);
// The marker of that type farthest from every other network player (at random when there
// is no other); false when the type has no marker.
bool server_PickSpawnMarker(dcb* player, int32_t markerType);
// The weapon name cache back into weapons.
void server_RestoreCachedWeapons(ClientSlot* slot);
// Counts the markers per type and marks high ones as air spawns.
void server_CountSpawnMarkers();
// Applies the four session options to the character classes 1-6.
void server_ResetCharAttrOptions();
// One message 62 per attribute the options switch off, to that client.
void server_SendAttribOptions(int32_t slotIndex);

// ---- the server's game rules
// Fire-mission records: owner, impact point, countdown in frames.
struct FireMission {
    uint32_t owner; // object index
    int32_t x, y;
    int32_t countdown;
};
enum { SERVER_FIRE_MISSIONS = 16 };
extern FireMission server_FireMissions[SERVER_FIRE_MISSIONS];
extern int32_t server_FireSteer; // frames the impact points still move toward the steering point
extern int32_t server_FireSteerX, server_FireSteerY;
// Grants a fire mission to the player: 1, or 0 when none is left or no record is free.
int32_t server_FireMissionRequest(ClientSlot* slot);
// Map markers of a quarter of the objects to the client (every 32 frames per client).
void server_SendMapMarkers(ClientSlot* slot);
// The map point of client message 17 (x and y as Fixed16) and its countdown.
extern int32_t server_MapPointX, server_MapPointY, server_MapPointCountdown;

// ---- steps of the frame that later work fills in
// The message handlers of the server's table (client message types 2-42 but 18).
extern const MsgHandlerRow server_HandlerTable[];
extern NetHandlerIndex server_Handlers;
// Per-client update of a slot in states 1-5.
void server_SendUpdates(ClientSlot* slot);
// The per-update budgets of peers and rounds per client.
void server_ComputeBudgets();
// The rules of the frame: challenges, fire missions, drowning, the score board, the checks,
// the end of the game, conduct, the lobby report and the flag position.
void server_RunChallenges();
void server_UpdateFireMissions();
void server_UpdateDrowning();
void server_SendScoreBoard();
void server_SendChecks();
void server_CheckEndOfGame();
void server_CheckConduct();
void server_ReportToLobby(int32_t withdraw);
void server_SendFlagPosition();
void server_ValidateMove(int32_t slotIndex);
// Records a punt (reason, the player's and the server's values) for an in-use slot.
void server_PuntPlayer(int32_t slotIndex, int32_t reason, uint32_t first, uint32_t second);
// Message 42 to the slot's client; the kicked flag set.
void server_KickClient(int32_t slotIndex);
// Message 76 (the slot's score record) into buf: the length, or -1 when nothing is to be sent.
int32_t server_PutScoreRecord(uint8_t* buf, int32_t room, const ClientSlot* slot);
// The slot's weapon name cache from its weapon slots.
void server_CacheWeaponNames(ClientSlot* slot);
// The AppID text for the online service.
void server_MakeAppID();
// The ban list from "banned.txt" (emptied first), the punt ring emptied.
void server_LoadBanList();
void server_ClearPunts();
// The six built-in words of the server's word table.
void server_StoreWordTable();
