#pragma once
// The sample set's "ammo.def" and "weapon.def" (with "powerup.def"), as datakit
// writes them, put into a test's working folder and read as a mission start reads them.
#include "testsupport/tempdir.h"
#include "tools/datakit/sample.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"

inline void sample_LoadWeapons(const TempDir& dir)
{
    SampleSet set;
    sample_Session(set);
    for (const SampleFile& f : set)
        dir.write(f.name, f.bytes);
    ammodef_Load("ammo.def");
    weapon_ClearDefs();
    weapon_LoadDefs("weapon.def");
}
