#pragma once
// The mission events as the mission start and end run them (only where this
// machine owns the simulation).

// The events that fire at mission start.
void mission_RunStartEvents();
// The events that fire at mission end.
void mission_RunEndEvents();
// A quarter of the mission events, their triggers tested and their actions run;
// the server frame calls it where this machine owns the simulation.
void event_UpdateQuarter();
