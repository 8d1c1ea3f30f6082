#pragma once
// The weapons tests' world: the shared world fixture with the error log on, and
// "ammo.def" / "weapon.def" written by datakit's definition-file writer and read
// through the game's readers.
#include "foundation/platform/standin.h"
#include "foundation/text/def.h"
#include "foundation/text/errlog.h"
#include "testsupport/mission.h"
#include "tools/datakit/deffile.h"
#include "world/player/player.h"
#include "world/weapons/acttab.h"
#include "world/weapons/ammodef.h"
#include "world/weapons/weapon.h"
#include "world/weapons/wpnslots.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace weapontest {

class Weapons : public worldtest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        errlog_Enable(1);
        standin_Clear();
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        ammodef_Free();
        for (int32_t& l : weapon_ClassLimits)
            l = 0;
        // The action table lives for the run; earlier tests' actions must not use up its records.
        for (int32_t i = 0; i < ACTTAB_RECORDS; ++i)
            acttab_ResetRecord(&acttab_Table()[i]);
    }
    void TearDown() override
    {
        ammodef_Free();
        weapon_ClearDefs();
        player_State = PlayerState{};
        player_State.localPlayer = 1;
        errlog_Enable(0);
        World::TearDown();
    }
    void loadAmmo(const std::vector<std::string>& lines)
    {
        dir.write("ammo.def", dkdef_Build(dkdef_Lines(lines), def_GetSeed()));
        ammodef_Load("ammo.def");
    }
    void loadWeapons(const std::vector<std::string>& lines)
    {
        dir.write("weapon.def", dkdef_Build(dkdef_Lines(lines), def_GetSeed()));
        weapon_ClearDefs();
        weapon_LoadDefs("weapon.def");
    }
    static std::string log()
    {
        std::ifstream in("_errlog.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool logged(const std::string& text) { return log().find(text) != std::string::npos; }
};

} // namespace weapontest
