#pragma once
// The run function and the ordered start-up and shutdown of every subsystem.
#include <cstdint>

struct TextTable;

// The string tables loaded at start-up; null when missing.
extern TextTable* game_ErrorTextTable; // "gameerr.bin"
extern TextTable* game_TextTable;      // "gametext.bin"
extern TextTable* game_KeyHelpTable;   // "keyhelp.bin"

// Start-up, the main loop from "MainMenu" when start-up succeeded, and the
// shutdown, which always runs.
void game_Run(char* commandLine);
// 1 when the program is ready to run, 0 when it must stop. A missing
// "demores.pff" ends the process (exit code -1).
int32_t game_Init(char* commandLine);
// The start-up step that mounts "demores.pff" from the working folder, else
// from the data-set folder's "swaSETUP": 0 mounted; -1 not, after the reason
// went to the error stream (and the log), the early-error box (line 4) was
// shown and the lock keys were restored: the caller then exits (sys_Exit).
[[nodiscard]] int32_t game_MountArchive();
// Destroy callback: the game-end code becomes 2, so a running mission ends.
void game_OnWindowDestroyed();
// Crash callback: the box "SYSDUMP.TXT saved" ("Program Error").
void game_OnCrash();
