// The script compiler over arbitrary text, its code then run for a bounded
// number of periodic runs against a small world with a player and a person.
#include "foundation/math/fixmath.h"
#include "mission/script/script.h"
#include "terrain_fx/sky/sky.h"
#include "testsupport/fuzz_seed.h"
#include "testsupport/fuzz_world.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"

#include <cstdint>
#include <string>

namespace {
// Feeds the input bytes to the script compiler as two scripts in one load, then drives the
// periodic run and unloads the code. The world, with a player and one person five units away, is
// built once at start-up and keeps whatever earlier inputs changed in it. Each input loads its own
// code block.
TempDir& folder()
{
    static TempDir dir("fuzz_script_compile", false);
    return dir;
}

dcb* person(int32_t item, int32_t x, uint32_t id)
{
    dcb t{};
    t.item = uint32_t(items_FindById(item));
    t.itemDef = items_Get(int32_t(t.item));
    // Positions are 16.16 fixed point, so x = 5 becomes 327680.
    t.pos.pos = {x * 65536, 0, 0};
    t.playerSlot = -1;
    t.missionId = id;
    return dcb_Alloc(&t);
}

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_InitWorld(folder(), dkitems_Sample(), FuzzPools::made);
    math_InitSinTable();
    obj_Player = person(4999, 0, 1);
    person(4200, 5, 2);
    sky_Env.fogDistance.current = 300 * 65536;
    fuzz_SeedCorpus(*argc, *argv,
                    {bytes("IF elapse 5 AND NOT never THEN inc V1 consol# \"tick\" V1 ELSE dec G3 ENDIF\r\n"),
                     bytes("IF link 1 2 XOR chain 0 THEN set NearMove 300 set NearID 7 ENDIF\r\nset 5 G600\r\n"),
                     bytes("IF groupalive 5 OR random 3 THEN SSNanim 2 ANIM_IDLE fogcolor 1 2 3 ENDIF\r\n"
                           "sub V2 -5 forceanim V2 fx2tgt FX_SMOKE 1 ammo2tgt AMMO_X 2\r\n")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* names[] = {"fuzz.wac", "fuzz2.wac"};
    const char* texts[] = {text.c_str(), text.c_str()};
    // The second text is the first cut at half its length, so it can end inside an IF, a string or
    // an operand list.
    const uint32_t lengths[] = {uint32_t(size), uint32_t(size / 2)};
    script_LoadTexts(names, texts, lengths);
    // 512 ticks at one run per 64 give 8 runs, besides the one made by the load.
    for (int i = 0; i < 8 * 64; ++i)
        script_Tick();
    script_Unload();
    return 0;
}
