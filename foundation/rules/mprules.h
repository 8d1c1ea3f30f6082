#pragma once
// The zone game rules of the king-of-the-hill types: the zone scoring and the zone
// limits, run every 63rd server frame; a reached limit ends the game through
// server_EndGame.
void mprules_ScoreZoneOccupants();
void mprules_CheckPlayerZoneLimit();
void mprules_CheckTeamZoneLimit();
