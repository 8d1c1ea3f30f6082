#include "mission/session/game.h"

int32_t game_EndCode = 0;
int32_t game_ShuttingDown = 0;

GameFontRecord game_Fonts[3] = {};

GameStartSettings game_StartSettings;
GameState game_State = {};
