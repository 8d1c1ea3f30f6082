#pragma once
// The game-start settings that the configuration and the current pilot
// profile give a mission or a multiplayer game.

// Fills game_StartSettings from the configuration block and the current pilot
// profile (the first one when none is current); the four input fields are set
// by the caller first. The web panel's cookies and the mission text table are
// not handled here yet.
void session_FillFromConfig();
