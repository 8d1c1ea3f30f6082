// The script machine: the load, the periodic run, the Near variables and the
// scripted speech. The keyword handlers are in script_words.cpp.
#include "audio/mixer/audiomgr.h"
#include "audio/mixer/audiomgr_sound.h"
#include "audio/music.h"
#include "audio/sndtrig.h"
#include "foundation/files/file.h"
#include "foundation/math/fixmath.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/standin.h"
#include "foundation/text/config.h"
#include "foundation/text/str.h"
#include "mission/script/script_state.h"
#include "mission/session/game.h"
#include "terrain_fx/sky/sky.h"
#include "world/classes/classfn.h"
#include "world/objects/dcb.h"
#include "world/objects/items.h"
#include "world/objects/obj.h"

#include <cmath>
#include <cstring>
#include <vector>

// Runs the compiled script against the live world. A load compiles the texts into a fresh block,
// resets the run state and runs the code once; script_Tick then repeats the run every 64th call. A
// run copies the player's and the nearest person's state into the named variables, steps through
// the code words calling keyword handlers, and copies the changeable variables back to the
// objects. All of this, with the one scripted speech, lives in script_State, shared with the
// compiler.
ScriptState script_State = {};

// The order must follow ScriptVar: the compiler stores the index of the matching name, and
// script_Cell uses it as the index into S.vars.
const char* const script_VarNames[SV_COUNT] = {
    "result",     "ticks",     "wind",      "health",     "mana",   "NearTID",  "NearDist", "NearType", "NearSSN",
    "NearFlying", "NearGuard", "NearBlind", "NearCoward", "NearWP", "NearMode", "NearMove", "NearHP",   "NearID"};

namespace {
ScriptState& S = script_State;
constexpr uint32_t kPeriod = 64;

uint32_t kindOf(uint32_t w) { return w >> 24; }
uint32_t low24(uint32_t w) { return w & 0xFFFFFF; }

void freeSpeech()
{
    // The channel is stopped before its sound data is freed, as it may still be playing from it.
    if (S.speechHandle)
        audio_StopChannel(S.speechHandle);
    S.speechHandle = 0;
    if (S.speech)
        mem_FreeMem(S.speech);
    S.speech = nullptr;
    S.speechSource = nullptr;
}

void freeCode()
{
    if (S.code)
        mem_FreeMem(S.code);
    // With no block, emit() and script_Execute's loop do nothing, so the other functions can still
    // be called.
    S.code = nullptr;
    S.codeEnd = 0;
}

// The run state of a fresh load; the G cells stay when the last mission
// followed a mission link.
void resetRunState()
{
    std::memset(S.v, 0, sizeof S.v);
    for (uint32_t& s : S.stamps)
        s = SCRIPT_STAMP_NEVER;
    // V cells are cleared at every load, while G cells survive when carryOver is 1, which lets one
    // mission leave values for the next.
    if (game_StartSettings.carryOver != 1)
        std::memset(S.g, 0, sizeof S.g);
    std::memset(S.vars, 0, sizeof S.vars);
    S.forcedAnim = 0;
    S.random = 0x12333333;
    // From 0, the first periodic run comes 64 ticks after the load.
    S.divider = 0;
    S.currentRule = 0;
    S.spare = 0;
    S.nearest = nullptr;
}

// Absolute difference held to 32 bits.
int32_t absDiff(int32_t a, int32_t b)
{
    // The difference of two 32-bit values may need 33 bits, so it is taken in 64 and then clamped.
    const int64_t d = int64_t(a) - b;
    const int64_t m = d < 0 ? -d : d;
    return m > INT32_MAX ? INT32_MAX : int32_t(m);
}

int32_t distance(const dcb* a, const dcb* b)
{
    return math_ApproxLength(absDiff(a->pos.pos.x, b->pos.pos.x), absDiff(a->pos.pos.y, b->pos.pos.y),
                             absDiff(a->pos.pos.z, b->pos.pos.z));
}

// The object that a NearID (object index + 1) names, when it is a person in use.
dcb* nearPerson(int32_t id)
{
    dcb* o = id > 0 ? dcb_FromIndex(id - 1) : nullptr;
    return o && o->item && dcb_PoolOf(o) == 0 ? o : nullptr;
}

// The + 1 leaves 0 to mean "none": object 0 is written as 1, and nearPerson() takes the 1 off
// again.
int32_t ref(const dcb* o) { return o ? dcb_Index(o) + 1 : 0; }

void setFlag(uint32_t& flags, uint32_t bit, int32_t on) { flags = on ? (flags | bit) : (flags & ~bit); }

// Runs at the end of every script run, also one that stopped early. The person is looked up by
// NearID as the run left it, so a script that sets NearID to 7 sends these values to the object
// with index 6. NearHP, NearType, NearSSN, NearDist, NearWP and NearMode are not copied back.
void writeBack()
{
    if (obj_Player) {
        // The low 16 bits are kept, so a script value of 70000 arrives as 4464.
        obj_Player->hp = int16_t(uint16_t(uint32_t(S.vars[SV_HEALTH]) & 0xFFFF));
        obj_Player->mana = int16_t(uint16_t(uint32_t(S.vars[SV_MANA]) & 0xFFFF));
    }
    dcb* p = nearPerson(S.vars[SV_NEAR_ID]);
    if (!p)
        return;
    const int32_t move = S.vars[SV_NEAR_MOVE];
    // A value outside the range leaves the person's state alone: a script that sets NearMove to
    // 300 changes nothing.
    if (move >= 0 && move < 256) // animation ids index 256 slots
        p->moveState = move;
    if (Aidata* a = p->aidata) {
        const int32_t tid = S.vars[SV_NEAR_TID];
        a->target = tid > 0 ? dcb_FromIndex(tid - 1) : nullptr;
        setFlag(a->flags, 0x1, S.vars[SV_NEAR_BLIND]);
        setFlag(a->flags, 0x10000, S.vars[SV_NEAR_COWARD]);
        setFlag(a->flags, 0x40000, S.vars[SV_NEAR_FLYING]);
        setFlag(a->flags, 0x2, S.vars[SV_NEAR_GUARD]);
    }
}

const ScriptKeyword* lookUp(uint32_t call)
{
    // The index is checked against the table its action bit selects; null makes script_Execute end
    // the run.
    const uint32_t index = call & 0x7FFF;
    if (call & SCRIPT_CALL_ACTION)
        return index < SCRIPT_ACTION_COUNT ? &script_Actions[index] : nullptr;
    return index < SCRIPT_CONDITION_COUNT ? &script_Conditions[index] : nullptr;
}

// The top 8 bits of the angle of (dx, dy).
uint32_t panOf(double dx, double dy, uint32_t heading)
{
    const double turns = std::atan2(dy, dx) / (2.0 * M_PI);
    // A full circle is 2^32, so negative angles and the subtraction of the heading wrap by
    // themselves. For dx = 0 and dy = 1, a quarter turn, the angle is 0x40000000 and the result
    // 64; for dy = -1 it is 192.
    const uint32_t angle = uint32_t(int64_t(std::llround(turns * 4294967296.0)) & 0xFFFFFFFF);
    return ((angle - heading) >> 24) & 0xFF;
}

uint32_t effectsVolume()
{
    const int32_t v = config_Block.SFXLevel;
    return v < 0 ? 0 : v > 255 ? 255 : uint32_t(v);
}

void compileAll(std::span<const char* const> names, std::span<const char* const> texts,
                std::span<const uint32_t> lengths)
{
    // One position runs through all texts, so their code lies end to end and is run as one
    // program.
    uint32_t pos = 0;
    for (size_t i = 0; i < texts.size() && i < lengths.size(); ++i)
        if (texts[i] &&
            script_Compile(i < names.size() ? names[i] : "", &pos, SCRIPT_OUTPUT_LIMIT, texts[i], lengths[i]))
            break; // the block is full: nothing more goes in
    // The compiler leaves this word free even when the block is full. codeEnd is the index of the
    // end word, and a run stops by that index without reading the word.
    if (S.code && pos < SCRIPT_CODE_WORDS) {
        S.code[pos] = SCRIPT_END_WORD;
        S.codeEnd = pos;
    }
}
} // namespace

// Never returns null: a reference that is unknown or out of range, and any string operand, gets
// the shared spare cell. Handlers can therefore read and write through it without a test.
int32_t* script_Cell(uint32_t r)
{
    const uint32_t i = low24(r);
    switch (kindOf(r)) {
    case SCRIPT_REF_VAR:
        return i < SV_COUNT ? &S.vars[i] : &S.spare;
    case SCRIPT_REF_CONST:
        return i < S.constantCount ? &S.constants[i] : &S.spare;
    case SCRIPT_REF_G:
        return i < SCRIPT_GLOBALS ? &S.g[i] : &S.spare;
    case SCRIPT_REF_V:
        return i < SCRIPT_GLOBALS ? &S.v[i] : &S.spare;
    case SCRIPT_REF_MUSIC: {
        int32_t* m = i <= 0xFFFF ? music_GetVarAddr(int32_t(i)) : nullptr;
        return m ? m : &S.spare;
    }
    default:
        return &S.spare;
    }
}

const char* script_Text(uint32_t r)
{
    // Offsets below stringUsed lie in text that was stored with a terminator, so the result is a
    // proper C string.
    if (kindOf(r) != SCRIPT_REF_STRING || low24(r) >= S.stringUsed)
        return nullptr;
    return S.strings + low24(r);
}

void script_LoadTexts(std::span<const char* const> names, std::span<const char* const> texts,
                      std::span<const uint32_t> lengths)
{
    freeSpeech();
    freeCode();
    S.firstError[0] = 0;
    S.code = static_cast<uint32_t*>(mem_GetMemEx(SCRIPT_CODE_BYTES, 16, 0, "WacScript"));
    if (S.code)
        std::memset(S.code, 0, SCRIPT_CODE_BYTES);
    S.ruleCount = 0;
    S.stringUsed = 0;
    std::memset(S.strings, 0, sizeof S.strings);
    // The compiler's fallback operand is constant 0, so this cell has to hold zero before any text
    // is compiled.
    S.constants[0] = 0;
    S.constantCount = 1;
    compileAll(names, texts, lengths);
    // The state is reset before the first run, which therefore sees zero ticks and rules without
    // stamps.
    resetRunState();
    script_Execute();
}

void script_Load()
{
    standin_Note("script_Load"); // the session's order tests still read the call ring
    char mission[sizeof game_StartSettings.missionFile + 8];
    str_CopyCut(mission, game_StartSettings.missionFile, sizeof game_StartSettings.missionFile);
    str_SetExtension(mission, "wac");
    const char* names[2] = {"game.wac", mission};
    std::vector<uint8_t> buffers[2];
    const char* texts[2] = {nullptr, nullptr};
    uint32_t lengths[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        // A file that is skipped leaves its text null, and compileAll passes over it. That is also
        // how a session without a mission file still gets "game.wac".
        if (!names[k][0] || (k == 1 && !game_StartSettings.missionFile[0]) || !file_Exists(names[k]))
            continue;
        // The first call, without a buffer, asks for the size. The second must return the same
        // size, or the file is skipped.
        const int32_t size = file_RawLoaderEx(names[k], nullptr);
        if (size < 0)
            continue;
        // The extra byte stays zero as a terminator and gives an empty file a buffer too.
        buffers[k].resize(size_t(size) + 1);
        if (file_RawLoaderEx(names[k], buffers[k].data()) != size)
            continue;
        texts[k] = reinterpret_cast<const char*>(buffers[k].data());
        lengths[k] = uint32_t(size);
    }
    script_LoadTexts(names, texts, lengths);
}

void script_Unload()
{
    standin_Note("script_Unload"); // the session's order tests still read the call ring
    freeSpeech();
    freeCode();
}

void script_Tick()
{
    standin_Note("script_Tick"); // the session's order tests still read the call ring
    // The counter is raised first, so runs fall on calls 64, 128 and so on. Ticks therefore counts
    // periodic runs, not updates, and rule stamps are in the same unit.
    if (++S.divider % kPeriod == 0) {
        S.vars[SV_TICKS] = int32_t(uint32_t(S.vars[SV_TICKS]) + 1); // wraps, as the word it is
        script_Execute();
    }
}

void script_SetNearVars()
{
    S.vars[SV_HEALTH] = obj_Player ? obj_Player->hp : 0;
    S.vars[SV_MANA] = obj_Player ? obj_Player->mana : 0;
    for (int32_t v = SV_NEAR_TID; v <= SV_NEAR_ID; ++v)
        S.vars[v] = 0;
    S.vars[SV_WIND] = sky_Env.windGain;
    const int32_t range = sky_FogDistance < 0 ? 0 : sky_FogDistance;
    const int32_t twice = range > INT32_MAX / 2 ? INT32_MAX : range * 2;
    // The search starts at twice the fog distance. When nobody is found NearDist keeps that value,
    // so a fog distance of 300 units reads as 600 with NearID 0.
    int32_t best = twice;
    dcb* winner = nullptr;
    dcb* persons = dcb_Pools.pool[0];
    for (int32_t i = 0; obj_Player && persons && i < DCB_POOL_SIZE[0]; ++i) {
        dcb* p = &persons[i];
        // Skips free slots, the player, and objects without an item type; the type is read from
        // the winner below without another test.
        if (!p->item || p == obj_Player || !p->itemDef || !p->itemDef->type)
            continue;
        // A quick box test on x and y before the distance is worked out. Height counts only in the
        // distance itself.
        if (absDiff(p->pos.pos.x, obj_Player->pos.pos.x) > range ||
            absDiff(p->pos.pos.y, obj_Player->pos.pos.y) > range)
            continue;
        const int32_t d = distance(p, obj_Player);
        // On equal distances the earlier slot in the pool stays the winner.
        if (d < best) {
            best = d;
            winner = p;
        }
    }
    S.nearest = winner;
    if (winner) {
        S.vars[SV_NEAR_ID] = ref(winner);
        S.vars[SV_NEAR_HP] = winner->hp;
        S.vars[SV_NEAR_TYPE] = int32_t(winner->itemDef->type);
        S.vars[SV_NEAR_SSN] = int32_t(winner->missionId);
        S.vars[SV_NEAR_MOVE] = winner->moveState;
        S.vars[SV_NEAR_MODE] = objclass_GetMode(winner);
        if (const Aidata* a = winner->aidata) {
            S.vars[SV_NEAR_BLIND] = (a->flags & 0x1) ? 1 : 0;
            S.vars[SV_NEAR_COWARD] = (a->flags & 0x10000) ? 1 : 0;
            S.vars[SV_NEAR_FLYING] = (a->flags & 0x40000) ? 1 : 0;
            S.vars[SV_NEAR_GUARD] = (a->flags & 0x2) ? 1 : 0;
            S.vars[SV_NEAR_WP] = a->path;
            S.vars[SV_NEAR_TID] = ref(a->target);
        }
    }
    S.vars[SV_NEAR_DIST] = best >> 16;
}

void script_Execute()
{
    script_SetNearVars();
    int32_t& result = S.vars[SV_RESULT];
    result = 0;
    S.currentRule = 0;
    const uint32_t end = S.codeEnd;
    uint32_t pc = 0;
    while (S.code && pc < end) {
        const uint32_t w = S.code[pc];
        const uint32_t kind = w >> 24;
        if (kind == SCRIPT_WORD_RULE) {
            // An IF is refused inside a condition, so at a THEN this is still the number of the IF
            // it belongs to.
            S.currentRule = low24(w);
            ++pc;
        } else if (kind == SCRIPT_WORD_THEN || kind == SCRIPT_WORD_JUMP) {
            // A true THEN stamps its rule and falls into the branch. A false one goes to its
            // target, and so does the jump before an ELSE part, whatever the result is.
            if (kind == SCRIPT_WORD_THEN && result) {
                if (S.currentRule < SCRIPT_RULES)
                    S.stamps[S.currentRule] = uint32_t(S.vars[SV_TICKS]);
                ++pc;
                continue;
            }
            // Every target lies ahead: one that does not ends the run.
            if (low24(w) <= pc)
                break;
            pc = low24(w);
        } else {
            const ScriptKeyword* k = lookUp(w);
            const uint32_t n = (w >> 16) & 0xFF;
            // The operand count must match the table and fit the arrays of six, and the last
            // operand must lie before the end. Code cut off at the size limit can end in a call
            // without all its operands, and the run then stops there.
            if (!k || n != k->operands || n > 6 || pc + n >= end)
                break;
            int32_t* cells[6];
            const char* texts[6];
            for (uint32_t i = 0; i < n; ++i) {
                cells[i] = script_Cell(S.code[pc + 1 + i]);
                texts[i] = script_Text(S.code[pc + 1 + i]);
            }
            int32_t v = k->handler(cells, texts);
            if (w & SCRIPT_CALL_NOT)
                v = v == 0 ? 1 : 0;
            // Joins are bitwise and work from left to right without precedence: "a OR b AND c" is
            // (a OR b) AND c. A call without a join, as most actions are, replaces the result.
            switch ((w >> 24) & 0x7F) {
            case SCRIPT_JOIN_AND:
                result &= v;
                break;
            case SCRIPT_JOIN_OR:
                result |= v;
                break;
            case SCRIPT_JOIN_XOR:
                result ^= v;
                break;
            default:
                result = v;
                break;
            }
            pc += 1 + n;
        }
    }
    writeBack();
}

int32_t script_StartSpeech(dcb* source, const char* file, int32_t range)
{
    // One speech exists at a time, so a new request ends the old one even if its own file then
    // fails to load.
    freeSpeech();
    if (!source || !obj_Player)
        return 0;
    S.speechSource = source;
    S.speech = file && file[0] ? audio_LoadSoundFile(file) : nullptr;
    // Whole units become 16.16 fixed point. Above 0x7FFF the shift would overflow, so the range is
    // clamped instead.
    S.speechRange = range < 0 ? 0 : range > 0x7FFF ? INT32_MAX : range << 16;
    if (!S.speech)
        return 0;
    const int32_t d = distance(obj_Player, source);
    const uint32_t p = sndtrig_Attenuate(d, S.speechRange, effectsVolume(), effectsVolume());
    const uint32_t pan =
        panOf(double(obj_Player->pos.pos.x) - source->pos.pos.x, double(obj_Player->pos.pos.y) - source->pos.pos.y, 0);
    S.speechHandle = audio_PlayOnChannel(0, S.speech, pan, p >> 8, p & 0xFF, 0x10000);
    return 0;
}

void script_UpdateSpeech()
{
    if (!S.speechHandle)
        return;
    dcb* src = S.speechSource;
    // When the speaker is gone or dead the channel is stopped, and the test below then releases
    // the speech on the same path as one that has played out.
    if (!src || !src->item || (src->flags & DCB_DEAD))
        audio_StopChannel(S.speechHandle);
    if (!audio_IsPlaying(S.speechHandle)) {
        // The handle is cleared first so that freeSpeech() does not stop a channel that has
        // already ended.
        S.speechHandle = 0;
        freeSpeech();
        return;
    }
    if (!obj_Player)
        return;
    const int32_t d = distance(obj_Player, src);
    const uint32_t p = sndtrig_Attenuate(d, S.speechRange, effectsVolume(), effectsVolume());
    const uint32_t pan = panOf(double(src->pos.pos.x) - obj_Player->pos.pos.x,
                               double(src->pos.pos.y) - obj_Player->pos.pos.y, obj_Player->pos.ang[0]);
    audio_SetChannel(S.speechHandle, pan, p >> 8, p & 0xFF, 0x10000);
}

std::span<const uint32_t> script_Code()
{
    if (!S.code)
        return {};
    // The + 1 takes in the end word, which codeEnd itself does not count.
    return {S.code, S.codeEnd + 1};
}
const char* script_FirstError() { return S.firstError; }
// An index outside the table gives the result variable, so the reference is always valid.
int32_t& script_Var(ScriptVar v) { return S.vars[v >= 0 && v < SV_COUNT ? v : SV_RESULT]; }
int32_t* script_GCell(int32_t n) { return n >= 0 && n < int32_t(SCRIPT_GLOBALS) ? &S.g[n] : nullptr; }
int32_t* script_VCell(int32_t n) { return n >= 0 && n < int32_t(SCRIPT_GLOBALS) ? &S.v[n] : nullptr; }
uint32_t script_Stamp(uint32_t rule) { return rule < SCRIPT_RULES ? S.stamps[rule] : SCRIPT_STAMP_NEVER; }
std::span<const int32_t> script_Constants() { return {S.constants, S.constantCount}; }
int32_t script_ForcedAnim() { return S.forcedAnim; }
// The source is set even when the sound did not start, so the handle decides whether a speech is
// playing.
dcb* script_SpeechSource() { return S.speechHandle ? S.speechSource : nullptr; }
