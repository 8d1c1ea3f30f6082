#pragma once
// The navigation graph of a mission and its path lists. The graph stays
// loaded until the next reset.

// Clears the navigation graph.
void ainav_Reset();
// Loads the mission's navigation graph (the mission file's name with extension "ain").
void ainav_LoadForMission();
// Resets the three path lists (path nodes, free list, path cache).
void ainav_ResetPathLists();
