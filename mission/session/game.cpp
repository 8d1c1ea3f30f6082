#include "mission/session/game.h"

int32_t game_EndCode = 0;
int32_t game_ShuttingDown = 0;

GameFontRecord game_Fonts[3] = {};
const GameMissionRecord* game_CurrentMission = nullptr;

GameStartSettings game_StartSettings;
