#pragma once
// The multiplayer pre-game screen and its state machine: opens the chosen transport,
// hosts or joins, shows progress and errors in "tGameStatusLbl" / "tGameStatus" and
// asks for passwords; then starts "Game Loop".
#include <cstdint>

struct MnuButton;
struct MnuScreenEntry;

// initPreGame, pumpPreGame, preAccept.
void pregame_Init(MnuScreenEntry* entry);
void pregame_Pump();
int32_t pregame_Accept(MnuButton* button, int32_t arg);
// The pre-game machine's next step (1 steps back at once, 7 the host's next game).
void pregame_SetNextStep(int32_t step);
int32_t pregame_GetNextStep();
// A new host or join begins: the next entry of the pre-game screen is a first one.
void pregame_ResetProgress();
// The "PreMenu" update.
int32_t PreMenu_Update();

// The join list's selection.
void mp_SelectSession(int32_t index);
// 0 hosted; 1 the transport could not be opened; 2 the session could not be created;
// 3 the host's player could not be created; 4 the lobby address query failed.
int32_t mp_HostSession();
// 1 joined; 0 not (an error text was shown, a password is asked for, or Escape).
int32_t mp_JoinSession();

// The state the machine keeps (tests read it).
struct PreGameState {
    int32_t nextStep;  // 0 none, 1 back to the main menu, 4 start the game, 7 "PreMenu", 8 back after a prompt
    int32_t errorKind; // 0 none, 1 a password is needed, 2 or 3 an error text is shown
    int32_t phase;     // 0 start, 1 hosting, 2 joining, 4 verifying, 5 connected
    uint32_t sessionFlags;
    int32_t needGamePassword, needSquadPassword;
    int32_t selected;
    int32_t entered; // the screen's first entry is behind us
};
extern PreGameState pregame_State;
