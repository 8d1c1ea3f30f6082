#pragma once
// The game client's services that the world and the foundation call.
#include "foundation/types.h"
#include "net/netmsg.h"
#include <cstdint>

struct dcb;
struct PlayerRoster;

// The objective list, built when the player enters the game (message 10); the HUD and the
// command map read it.
enum { CLIENT_MAX_BASES = 32, CLIENT_MAX_OBJECTIVES = 64 };
struct ClientGameStart {
    int32_t baseCount;
    uint16_t bases[CLIENT_MAX_BASES]; // object indices of the own team's bases
    int32_t objectiveCount;
    uint16_t objectives[CLIENT_MAX_OBJECTIVES]; // object indices, in the order they are shown
    int32_t objectiveIndex;                     // the one shown; cleared at respawn
};
extern ClientGameStart client_GameStart;

extern int32_t client_SaveScores; // set by "/S"; the client writes its scores at the game's end
extern int32_t client_UpdateRate; // object-data sends per second the client asks for
extern uint8_t client_LocalSlot;  // 0 on the host and in single player; high bits of local round ids
extern NetMsgQueue client_Queue;  // the client's outgoing queue toward the server (one per process)

enum { CLIENT_SLOTS = 17, CLIENT_WORDS = 16, CLIENT_KILL_ROWS = 64, CLIENT_REPORT_ROWS = 64, CLIENT_TEAMS = 16 };
enum : uint8_t { CLIENT_NO_PULL = 255 };
enum : int32_t { CLIENT_EXIT_COMMAND = 3 }; // the "exit" player command

struct ClientWord {
    uint8_t code;
    uint8_t length;   // 0 = empty entry
    uint8_t chars[8]; // scrambled as they came
};
struct ClientKillRow {
    char name[32];
    int16_t score, counter;
    uint16_t object, object2; // the player's object index (twice, as the server's table has it)
};
struct ClientTeamEntry {
    int16_t a, b;
    int8_t c, d;
};
struct ClientReportRow {
    char name[16];
    int8_t team;
    int16_t score, points, kills, deaths, flagsSaved;
};
struct ClientTeamCountdown {
    dcb* object; // none: nothing shown
    uint8_t team, requested;
    int32_t shown, target, end; // in 64ths of a second
};
// The session settings of server message 2.
struct ClientGameSettings {
    char mission[32], mission2[32];
    uint32_t timeLimit, kothLimit, maxPlayers, replay, gameType, maxTeamLives, maxKills, timeout, startDelay,
        destroyBuildings, deathMessages, attribOptions;
    uint8_t allow[7];
    int8_t difficulty;
};

// The client's network state (one per process; cleared by client_Reset).
struct ClientNetState {
    uint32_t updatesSincePacket;
    uint32_t intervalCounter;
    uint8_t goOn;           // message 12
    uint32_t startValue;    // message 20
    uint8_t startFlag;      // message 21
    uint32_t lateJoinValue; // message 74 for the own slot
    uint32_t loadingStage;  // 0-6, only raised
    int32_t verdict;        // message 26; 0 while waiting
    uint32_t pollTime, lastSent, lastRecv, lastKeepAlive;
    uint32_t bytesReceived;
    uint8_t notPlaced;
    uint8_t clockRun; // the clock check has its base values
    uint32_t clockTick;
    int64_t clockWall;             // seconds
    uint8_t filters[CLIENT_SLOTS]; // bit 0 chat muted, bit 1 marked points ignored
    ClientWord words[CLIENT_WORDS];
    int32_t scoreMode;    // 0 score panel, 1 kill list, 2 nothing
    uint8_t killListPair; // with more than two teams: 1 shows teams 3 and 4
    uint8_t boardFlags;
    int32_t killCount;
    ClientKillRow kills[CLIENT_KILL_ROWS];
    int32_t teamCount;
    ClientTeamEntry teams[CLIENT_TEAMS];
    int8_t winner, localTeam;
    int32_t reportCount, reportOwnRow;
    ClientReportRow report[CLIENT_REPORT_ROWS];
    uint8_t scoresWritten;
    ClientTeamCountdown teamChange;
    uint8_t ownSlot, rosterRows, pullIndex;
    uint8_t gameEnded; // message 24 (a joining machine)
    uint8_t revived;   // message 55: the local player's next respawn keeps its weapons
    uint8_t hold;      // weapon drops held (message 51)
    uint8_t timeLeftKnown;
    int16_t timeLeft;
    uint16_t hitPoints, mana;         // message 5
    uint8_t status[3];                // message 5's timers: penalty, medic, respawn
    uint32_t delayMs;                 // message 22
    uint16_t options;                 // message 63
    // The spawn point being taken over, for the HUD's bar: no server message carries them, so
    // they stay 0 and the bar is not shown.
    int32_t spawnCaptureProgress, spawnCaptureTotal;
    uint8_t spawnCaptureTeam;
    char gameName[32], gameName2[32]; // message 40
};
extern ClientNetState client_State;
extern ClientGameSettings client_Settings;
extern PlayerRoster* client_Roster;

// The object of that index loses its hit points and, unless already dead, is
// killed (its event function with event 4), the hit part recorded.
void client_KillObject(int32_t objectIndex, int32_t hitPart, int32_t argument);
// Clears the client's receive-filter byte of the network player's slot.
void client_ClearReceiveFilters(dcb* player);
// The local player's hit points and mana (a client: the server's last values).
int32_t client_GetPlayerHitPoints();
int32_t client_GetPlayerHitPoints2();
// 1 while the client's hold flag (host message 51) is clear.
int32_t client_IsUnlocked();
// The object's network data (header and class fields, flags in the header) through a
// 1024-byte scratch buffer: the byte count, 0 on failure or when it does not fit the size.
int32_t client_PackObjectData(uint8_t* buf, int32_t size, dcb* obj, int32_t flags);
// Bounded encoders: each writes its field only when it fits in room and returns its size
// all the same (so a caller that adds them up learns what it would have needed).
// One u16; two u32; a text and its terminator; a byte then a text; an object's x, y, z
// (zeros for none). All little-endian.
int32_t client_PutU16(uint8_t* buf, int32_t room, uint16_t value);
int32_t client_PutTwoU32(uint8_t* buf, int32_t room, uint32_t a, uint32_t b);
int32_t client_PutText(uint8_t* buf, int32_t room, const char* text);
int32_t client_PutByteText(uint8_t* buf, int32_t room, uint8_t value, const char* text);
int32_t client_PutObjectRef(uint8_t* buf, int32_t room, const dcb* obj);
// Asks the host to operate door 1..n of the object (message 26).
void client_RequestDoor(dcb* obj, int32_t door);
// Builds the handler index, clears the state, the queue, the inbound loopback side, the
// word table and the filters; the three times become now.
void client_Reset();
// Frees the handler index, the roster and the statistics.
void client_Shutdown();
// Opens the transport: type 1 online service, 2 LAN; 1 when the connection opened, else 0.
int32_t client_Connect(int32_t type, int32_t, int32_t, const char* address, uint32_t port);
// Queues the join request (message 6) and flushes.
void client_Join();
// Pumps, reads what arrived; the verdict of message 26 (0 while none).
int32_t client_PollConnection();
// The flush of every update: the keep-alive test, then the packet (nothing while blocked
// or after the server left, and never a keep-alive on the hosting machine).
void client_KeepAlive();
// Reads one received packet (the updates-since-packet counter restarts).
void client_ProcessPacket(const uint8_t* packet, int32_t length);
// The client's handler table (81 rows) and the index built from it.
extern const MsgHandlerRow client_Handlers[];
extern NetHandlerIndex client_HandlerIndex;
// The answer a client owes the server's character check (message 54: message 28), clock
// check (64: 5), weapon check (44: 32) or ammunition check (45: 33), written into out: its
// type, 0 for another or a malformed message, -1 when out is too small. charClass: the
// player's (0 = the default class); nowMs: the client's clock.
int32_t client_AnswerChallenge(int32_t type, const uint8_t* payload, int32_t length, int32_t charClass, uint32_t nowMs,
                               uint8_t* out, int32_t room, int32_t* outLength);
// Queues one client-to-host message; 0 queued (or dropped by a blocked queue), -1 refused.
int32_t client_Send(int32_t type, int32_t reliable, int32_t sendCount, const void* payload, int32_t length);
// Asks the host to create an object (message 24; dropped weapons): placement code bit 0 on a
// building, bit 1 slow; owner the player whose weapon falls (his current weapon names the
// category the host answers with, message 53); ammo its six ammunition values (none: all 0;
// negative ones travel as 0). The lifetime is 11160 updates in multiplayer, else 37200.
void client_SendCreateObject(int32_t itemId, int32_t weaponIndex, const GameVector* pos, BinAngle heading,
                             BinAngle pitch, int32_t placementCode, dcb* owner, const int32_t* ammo);
// Reports a fired round: flags 1 = index is an ammunition index (else a weapon index),
// 2 = fired from a weapon. A client sends message 3; the host creates the round itself.
void client_SendRoundFired(const Placement* pose, dcb* shooter, int32_t zero, int32_t flags, int32_t index);
// Message 37 {pool-0 index, slot number; 255 for an emplaced weapon}: the server reloads it.
void client_SendWeaponState(dcb* obj, int32_t slot);
void client_SendLoadall();
// Command "Gimme": every weapon again, through the host (message 22) in multiplayer, else at once.
// The three words are not read.
void client_ApplyLoadout(int32_t a, int32_t b, int32_t c);
void client_SendChoice(int32_t choice);
// Slot 1-16: message 20 and the filter bit toggled here (second kind: marked points).
void client_ToggleReceive(int32_t slot, int32_t secondKind);
int32_t client_ReceivesFilter1(dcb* player);
int32_t client_ReceivesFilter2(dcb* player);
// A chat line whose first word is SERVER (any case): the rest goes as message 36; 1, else 0.
int32_t client_SendServerCommand(const char* text);
// A line beginning with a word of the server's word table: message 4; 1, else 0.
int32_t client_MatchScrambledWord(const char* text);
int32_t client_GetPenaltyTimer();
int32_t client_GetMedicTimer();
int32_t client_GetPspRespawnTimer();
// Updates since the last packet x 16 / 1000.
int32_t client_GetSecondsSinceLastPacket();
// The bytes received since the last call; the count is cleared.
uint32_t client_TakeBytesReceived(uint32_t* out);
// Mode 0, 1, 2, 0 ...
void client_CycleScoreDisplay();
// In multiplayer before the game's end, on the 2D layer with the small font: the score
// panel (mode 0) or the kill list (mode 1) from the last score board; mode 2 draws nothing.
void client_DrawScorePanel();

// ---- the client's part of a mission's start, updates and end
// Frees the client's game statistics buffers.
void client_FreeGameStats();
// Hosting: the player roster with min(maximum players, 17) rows.
void client_CreateHostRoster();
// Message 7 (loaded), then wait, redrawing the loading screen: 0 go on (server
// message 12), 1 the game ended meanwhile, 3 the player pressed Escape.
int32_t client_SendLoadedAndWait();
// Message 8 (ready), then wait for message 21: 0, 1 or 3 as above.
int32_t client_SendReadyAndWait();
// Not hosting: pump the window messages, flush the queue, pump again.
void client_Flush();
// Resets the score display and the end-of-game state before a mission.
void client_ResetScoreState();
// Message 9: the map file name and its two check values.
void client_SendMapCheck();
// Clears the seven time counters of the mission.
void client_ClearTimeCounters();
// Once per update: total frames, frames alive, frames in the field.
void client_CountFrame();
// Ticks left of the multiplayer start delay (a client: the server's value; the
// host: the server's countdown); 0 outside multiplayer.
int32_t client_GetStartDelay();
// Once per update: every packet received, the player's object update sent, the
// timing check (its failure sets end code 6).
void client_Tick();

// ---- roster, scores and statistics
// The seven time counters of the mission (frames, frames unpaused, frames in play, ...).
extern uint32_t client_TimeCounters[7];
// The statistics record of message 76; none when freed.
struct SmStats;
extern SmStats* client_Stats;
// Appends this game's block to "scores.txt" once per game, when the write-scores option is
// on and in multiplayer; 0 written, 1 not due, -1 the file could not be written.
int32_t client_WriteScores();
// The kill-list name: the clan, a blank and the name when the row has a clan, else the name.
void client_RowName(char* out, int32_t size, const char* clan, const char* name);
// Removes every byte 7 with the up to two hexadecimal digits behind it.
void client_StripChatCodes(char* text);
// "$A" and "$B" become the names of persons a and b (a missing one: "STRCLI01" of "Client").
void client_ExpandNames(char* out, int32_t size, const char* text, const dcb* a, const dcb* b);
