#pragma once
// Program-wide words of the game session that the foundation reads and writes.
#include "render/draw2d/font.h"

#include <cstdint>

// Read after each game update: 8 re-enter, 4 restart in place, other non-zero
// values leave for the post-game menu. The window's destroy sets 2.
extern int32_t game_EndCode;
// 0 from the command-line parse on; 1 once the main loop has ended.
extern int32_t game_ShuttingDown;

// The game's three font records (0 small text, 1 and 2 large display text);
// start-up clears them, game_LoadFonts fills them.
extern FontRecord game_Fonts[3];

// The record of the mission being played, set by the menus that choose it;
// null when none (the mission result then adds no mission statistics).
struct GameMissionRecord {
    int32_t number;     // 1.. for the campaign's missions, 0 for others
    int32_t difficulty; // 0..255
};
extern const GameMissionRecord* game_CurrentMission;

// The game-start settings: filled before a mission or a multiplayer game
// starts (the configuration and the current pilot profile fill most of it,
// session_FillFromConfig); the four input fields are set by the caller first.
struct GameStartSettings {
    // inputs
    int32_t multiplayer, fromWebPages, dedicated, gameType;
    char missionFile[64]; // mission file name, for the display name
    // display and sound
    int32_t gameRes;
    float gamma;
    int32_t prevResIndex, windowSize, turbo, crosshairs, hudColorIndex, hudDetail, picInPic, showGun, crosshairsColor,
        startWord, playerIndex, sfxLevel, dialogueLevel;
    int32_t detail[11]; // terrain_detail .. grouping in record order (bit_depth eighth)
    uint8_t noBlood, noCasings, noSmoke;
    // player and controls, from the current pilot profile
    char playerName[16];
    int32_t faceNumber, gender; // gender 0 male, 1 female
    int32_t mouseOn, invertMouse, joystickOn, invertJoystick, throttleOn, rudderOn, reverseRudder, reverseThrottle,
        forceFeedback, mouseSensitivity, viewMode, targetingMode, slipControl, cyclicLimit, rotorDamage;
    uint32_t profileWord;                            // profile offset 3860, taken back after the game
    uint32_t mpOption, word3824, word3872, word3876; // passed on as they stand
    uint8_t weapons[825];
    char radioMacros[10][40];
    // rules
    int32_t noCharAbilities, noWeaponRecoil, noCrossHairSpread, noScopeDrift, gpsIcons, wind, droppedWeaponDisappear,
        noDropWeapons, noRespawnWithPrimary;
    int32_t allow[7];    // cannon, hydra, stinger, hellfire, efams, artillery, autotargeting
    uint32_t optionWord; // the game option word
    int32_t difficulty;
    // multiplayer limits and values
    int32_t playerLimit, killLimit, maxTeamLives, useAltSlPort, numTeams, startDelay, destroyBuild, replay, deathMes,
        kothLimit, timeLimit, teamReq, flagReturnTime, timeout, verbose, sendPlayerList, ping, teamChangeTime;
    char gameName[32], gameName2[32], gamePassword[32], country[4], squadPassword[11];
    char teamPassword[4][11]; // red, blue, yellow, violet
    char missionName[64];     // display name
    char missionTitle[32];

    // the mission to start, set by the menus (mission start copies a pending
    // save's mission over missionFile)
    int32_t looseFile;   // the mission file is read as a loose file
    int32_t team;        // the player's team
    int32_t charClass;   // the player's character class
    int16_t pendingSave; // > 0: load the save named in saveFile at the next start; -1 once read
    char saveFile[64];
    uint8_t carryOver; // 1 when the last mission ended by following a mission link (end code 8)
    // set by the front end's mission, host and join screens
    uint32_t extraWord;     // the chosen list entry's word, with the mission name
    int32_t connectionType; // 1 online service, 2 LAN TCP/IP, 3 IPX, 4 TCP/IP, 5 modem, 6 serial
    int32_t host;           // 1: this machine owns the simulation
    int32_t hostPlays;      // 1: the hosting machine has a player
    int32_t modeWord;       // 1 for a single-player game
    int32_t sendInterval;   // object-data send interval in updates (packet interval P)
    int32_t altLock, altLockType;

    // the running mission
    uint32_t campaignFlags;   // the mission switch word of the last mission won
    uint32_t optionBits;      // cleared at every start
    uint32_t debugOptions;    // debug option word (0x2000: every game text reads "&")
    uint32_t renderBits;      // 0x02 .. 0x20 cleared at every start
    uint32_t missionSwitches; // the mission switch word (32 switches)
    int32_t missionOver;
    uint32_t missionResult; // 1 when won; kept for the mission by the pilot's progress
    uint32_t updateNumber;  // updates not paused since the start
    uint32_t playClock;     // every update; 0 only at a restart in place
    int32_t missionStats[208];
    int32_t hudDisplay;  // the HUD is shown
    int32_t displayMode; // the display mode in use, remembered for the menus
    int32_t frameDrawn;  // the draw ran since the last update
    int32_t framesThisSecond, framesPerSecond;
    int32_t scopeReticle; // 0..8
    int32_t commandMapOpen;
};

extern GameStartSettings game_StartSettings;

// Once per update, from the object pass: the wakes step and the two smoothed
// player gauges (gauge = (value + 7 x gauge) x 0.125). The AI message and
// cinematic steps join here when those services exist.
void game_UpdateExtras();
// The smoothed gauges: 1 hit points, 2 mana; 0 for any other number.
float game_GetGauge(int32_t which);
// Every mission's gauges ease up from empty, not from where the last mission left them.
void game_ResetGauges();
