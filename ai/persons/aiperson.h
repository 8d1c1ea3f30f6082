#pragma once
// The AI persons' own steps inside the shared person frame: the decisions and
// turning of the squad soldiers ("org0") and of the stand-alone persons
// ("org1"), their launches and close attacks, the soldiers' climbing and the
// stand-alone persons' return after death. Main thread only; no state of its own.
#include "foundation/types.h"

#include <cstdint>

struct dcb;

// Decisions and turning (where the simulation is owned). 1 when the person was
// freed (an "org1" body without lives left): the frame must end at once.
int32_t aiperson_Think(dcb* person, bool org1, uint32_t phase);
// The launch and close-attack events (0x4, 0x8, 0x10) of the animation step.
void aiperson_Launch(dcb* person, bool org1, uint32_t events);
// A soldier's vertical velocity: climbs toward the route's next node while on a
// climb link, else falls (-0xa7).
void aiperson_VerticalStep(dcb* person);

// The ground step of an "org1" person, every fourth phase. Done: given the position
// before the step, sets the stuck flag when the step pushed the person straight back
// against its heading, and spreads the step's height change over the next four updates
// (z goes back; the correction step is a quarter of the change).
void aiperson_GroundStepDone(dcb* person, const GameVector& before);
// Every update of an "org1" person: z += the height correction step.
void aiperson_HeightCorrection(dcb* person);
// The stuck flag (0 or 1) and the height correction step of an "org1" person (0 without Aidata).
int32_t aiperson_Stuck(const dcb* person);
int32_t aiperson_CorrectionStep(const dcb* person);

// The fixed lean of a person: the low 5 bits of its mission id as -16..15 times 0x800000.
uint32_t aiperson_Lean(const dcb* person);
// "org1" last known target: the object, or none (also after a failed search).
dcb* aiperson_LastKnown(dcb* person);
void aiperson_SetLastKnown(dcb* person, dcb* target);
