#pragma once
// The multiplayer screens: service, LAN search and join, hosting.
#include <cstdint>

// Rows mp_joingame .. initmp.
void mpmenu_Least();
// After a multiplayer game: the session closed, server and client made anew.
void mp_EndSession();
