#pragma once
// Pilot profiles: five PilotProfile records in "swadmplr.sav" (79156 bytes:
// "FPBC", "0071", five 15828-byte records, "fsaSYaof"), read and written field
// by field at the offsets of the record's layout, little-endian. The file is
// written through a temporary file renamed over the old one. Main thread only.
#include <cstdint>

constexpr const char* PILOT_FILE_NAME = "swadmplr.sav";
constexpr int32_t PILOT_COUNT = 5;
constexpr uint32_t PILOT_RECORD_SIZE = 15828;
constexpr uint32_t PILOT_FILE_SIZE = 8 + PILOT_COUNT * PILOT_RECORD_SIZE + 8; // 79156
constexpr int32_t PILOT_STAT_SLOTS = 128;
constexpr int32_t PILOT_MISSIONS = 32; // numbers 1..32 have progress entries
constexpr int32_t PILOT_WEAPON_SLOTS = 25;
constexpr uint32_t PILOT_WEAPON_BYTES = 825; // 25 x (used flag + 32 characters)
constexpr uint32_t PILOT_KEY_BYTES = 10500;

// One mission/difficulty statistics slot (24 bytes in the file); free when
// mission and difficulty are both 0.
struct PilotMissionStat {
    uint8_t mission, difficulty, played, failed;
    int32_t bestPoints;      // sum of the six point words of the mission counters
    uint16_t hitCounts[3];   // counter words 8, 10, 12 of the best play
    uint16_t enemyCounts[3]; // counter words 3, 4, 5
    uint8_t objectives;      // counter word 16
    uint8_t teams;           // counter word 1
    uint16_t hits14;         // counter word 14
};

struct PilotWeaponSlot {
    uint8_t used;
    char name[32]; // not terminated when 32 long, as in the file
};

// Field comments give the record offset.
struct PilotProfile {
    char version[4];                           // 0 "0071"
    char name[16];                             // 4, always terminated in memory
    uint32_t mpOption;                         // 20 (3 new)
    uint32_t campaignState;                    // 36
    uint32_t missionResult[33];                // 48, by mission number
    uint8_t missionDifficulty[PILOT_MISSIONS]; // 180, mission n at n - 1
    PilotMissionStat stats[PILOT_STAT_SLOTS];  // 212
    char radioMacros[10][40];                  // 3284, always terminated in memory
    uint32_t faceIndex;                        // 3684
    uint32_t mpKills;                          // 3696
    uint32_t mpDeaths;                         // 3704
    uint32_t mpPoints;                         // 3712
    uint32_t mpWins;                           // 3716
    uint32_t spKills;                          // 3724
    uint32_t spMissions;                       // 3732
    uint32_t spPoints;                         // 3740
    uint32_t spDeaths;                         // 3744
    uint32_t spRules[7];         // 3752: no abilities, no recoil, no scope drift, no spread, wind, GPS icons, no drops
    int32_t spDifficulty;        // 3780 (-1 new)
    uint32_t playIntro;          // 3812
    uint32_t playCredits;        // 3816
    uint32_t mouseOn;            // 3820
    uint32_t word3824;           // 3824 (128 new)
    uint32_t invertMouse;        // 3828
    uint32_t joystickOn;         // 3832
    uint32_t invertJoystick;     // 3836
    uint32_t throttleOn;         // 3840
    uint32_t forceFeedback;      // 3844
    uint32_t reverseRudder;      // 3848
    uint32_t reverseThrottle;    // 3852
    uint32_t rudderOn;           // 3856
    uint32_t word3860;           // 3860, taken back from the game-start settings after a mission
    uint32_t word3864;           // 3864 (1 new)
    uint32_t word3868;           // 3868 (127 new)
    uint32_t word3872, word3876; // 3872, 3876
    uint32_t mouseSensitivity;   // 3880
    uint32_t viewMode;           // 3884 (1)
    uint32_t targetingMode;      // 3888
    uint32_t controlLayout;      // 3892
    uint32_t targetFriendly;     // 3896
    uint32_t controlBits;        // 3900 (1)
    uint32_t controllerBits;     // 3904 (1)
    uint32_t joystickAxis;       // 3908 (1)
    uint32_t controllerPresent;  // 3912
    uint32_t slipControl;        // 3916 (1)
    uint32_t cyclicLimit;        // 3920 (1)
    uint32_t rotorDamage;        // 3924
    PilotWeaponSlot weapons[PILOT_WEAPON_SLOTS]; // 3928
    uint32_t campaignEnd;                        // 4876
    uint32_t keyTableWord;                       // 5024
    uint8_t keyBindings[PILOT_KEY_BYTES];        // 5028
};

extern PilotProfile pilot_Profiles[PILOT_COUNT];
// The current profile (pilot_Profiles[player_index]) once pilot_LoadFile ran.
extern PilotProfile* pilot_Current;

// Reads the loose "swadmplr.sav"; a missing, short or foreign file (or profile
// 0 of another version) gives five new profiles and player_index 0. A
// player_index outside 0..4 becomes 0. Text fields are always terminated.
void pilot_LoadFile();
// Writes header, records and trailer; 0, or -1 (profiles kept in memory). A
// file that pilot_LoadFile found but could not read is first renamed aside
// ("swadmplr.sav.bad", ...) and told; when that fails it is not replaced (-1).
int32_t pilot_SaveFile();
// A new profile; weaponList is NUL-separated names ended by an empty name, or null.
// It takes the 10500 bytes of default bindings and the key-table word last handed over.
void pilot_InitRecord(PilotProfile* profile, const char* weaponList);
// The default bindings new profiles copy (kept by reference; null: cleared).
void pilot_SetDefaultKeys(const uint8_t* bindings, uint32_t keyTableWord);
// Adds the finished game to the current profile and saves the file. Reads the
// game-start settings (multiplayer, game type, mission result, the profile word
// to take back), the current mission record (number, difficulty), the score
// table's local entry (kills, deaths, 16.16 weight) and team words (a won team
// game; in single player, local team 1 = success) and the server's mission
// counters. A mission number above 32 keeps statistics but no progress entry;
// above 255 no statistics. Defined with the session (mission/session/pilot_result.cpp),
// which owns what it reads.
void pilot_RecordMissionResult();
// The statistics slot of (mission, difficulty), taking a free one for a new
// pair; null when all 128 are in use.
PilotMissionStat* pilot_StatSlot(PilotProfile* p, uint8_t mission, uint8_t difficulty);

// The record's bytes as they stand in the file, and back (false when size is short).
void pilot_WriteRecord(const PilotProfile* profile, uint8_t* out);
bool pilot_ReadRecord(PilotProfile* profile, const uint8_t* in, uint32_t size);

// The default weapon list of a new profile, in the form pilot_InitRecord takes.
extern const char pilot_DefaultWeapons[];
