#pragma once
// Program-wide words of the game session that the foundation reads and writes.
#include <cstdint>

// Read after each game update: 8 re-enter, 4 restart in place, other non-zero
// values leave for the post-game menu. The window's destroy sets 2.
extern int32_t game_EndCode;
// 0 from the command-line parse on; 1 once the main loop has ended.
extern int32_t game_ShuttingDown;

// The game's three font records; start-up clears them, the font loader fills them.
struct GameFontRecord {
    uint32_t words[3];
};
extern GameFontRecord game_Fonts[3];
