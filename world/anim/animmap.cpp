// Animation maps and per-object animation states.
#include "world/anim/animmap.h"

#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "foundation/text/str.h"
#include "render/models/model.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Holds the events of the object updated last: each animmap_UpdateDcb call overwrites it, with 0
// when the sampled clip is finished. A caller must read it before the next object is updated.
uint32_t animmap_LastEvent;

namespace {

constexpr uint32_t ANIM_ID = 45056;

// The single record behind the module. Maps hang off it as a list; each map holds the slots, one
// ring of clips per animation id, and a list of states, one for each attached object.
// animmap_AddClip links a new state into a map and points it at the map's slots.
struct AnimRoot {
    uint32_t ready;
    uint32_t mapCount;
    AnimMap* maps;
    // The state that animmap_Load chose last. It links the calls: animmap_ParseLine adds its clips
    // to this state's map, and animmap_AttachDcb gives the next object a place on it.
    AnimState* current;
    BonesFile* failsafe;
};
AnimRoot* g_root;
// Every clip and state made, so that all of them are freed with the maps even
// when a slot no longer points at them.
std::vector<AnimClip*> g_clips;
std::vector<AnimState*> g_states;

// ---- names ----

const char* const kDirections[8] = {"forward", "forwardright", "right", "backright",
                                    "back",    "backleft",     "left",  "forwardleft"};
const char* const kSides[4] = {"forward", "right", "back", "left"};
// The order fixes the ids: death_bullet_head_back is part 2, side 2, so 168 + 4 * 2 + 2 = 178. The
// last one, leftfoot_left, is 227, right before the grenade deaths at 228.
const char* const kParts[15] = {"hip",       "torso",     "head",      "rightshoulder", "leftshoulder",
                                "rightarm",  "leftarm",   "righthand", "lefthand",      "rightthigh",
                                "leftthigh", "rightcalf", "leftcalf",  "rightfoot",     "leftfoot"};
const char* const kFrom128[30] = {"out_of_ground", "post_attack",  "swim_idle",      "swim_forward", "wash_idle",
                                  "wash_walk",     "wash_run",     "reload",         "swim_attack",  "cover_idle",
                                  "cover_run",     "cover_attack", "cover_attack_2", "hold_rope",    "jog_forward",
                                  "crawl_forward", "crawl_attack", "guard",          "pre_attack",   "run_attack",
                                  "run_away",      "burn",         "burn_2",         "burn_3",       "burn_4",
                                  "hover",         "sit",          "roll_left",      "roll_right",   "emplaced"};

struct NameRow {
    std::string name; // without "anim_"
    AnimId id;
};

std::string numbered(const char* base, int n) { return n == 1 ? base : std::string(base) + "_" + std::to_string(n); }

// Every name a map may use.
const std::vector<NameRow>& nameTable()
{
    static const std::vector<NameRow> rows = [] {
        std::vector<NameRow> r;
        r.push_back({"reset", 0});
        for (int i = 1; i <= 10; i++)
            r.push_back({numbered("idle", i), i});
        r.push_back({"idle_crouch", 11});
        r.push_back({"idle_prone", 12});
        // The weapon names share ids 1 to 8 with the idles: wpn_fire and idle_2 both mean 2. A map
        // that used both names would put their clips into the same slot as variants.
        const char* wpn[8] = {"idle", "fire", "recoil", "reload", "empty", "switchto", "switchfrom", "switchrank"};
        for (int i = 0; i < 8; i++)
            r.push_back({std::string("wpn_") + wpn[i], i + 1});
        r.push_back({"jump_start", 13});
        r.push_back({"jump_loop", 14});
        r.push_back({"alert", 15});
        for (int i = 1; i <= 3; i++)
            r.push_back({numbered("taunt", i), 15 + i});
        for (int i = 1; i <= 14; i++)
            r.push_back({numbered("attack", i), 18 + i});
        const char* climb[4] = {"idle", "up", "right", "left"};
        for (int i = 0; i < 4; i++)
            r.push_back({std::string("climb_") + climb[i], 33 + i});
        for (int i = 0; i < 8; i++) {
            r.push_back({std::string("run_") + kDirections[i], 37 + i});
            r.push_back({std::string("walk_") + kDirections[i], 64 + i});
            r.push_back({std::string("walk_crouch_") + kDirections[i], 72 + i});
            r.push_back({std::string("walk_prone_") + kDirections[i], 80 + i});
        }
        r.push_back({"damage", 46});
        r.push_back({"damage_2", 47});
        for (int i = 0; i < 30; i++)
            r.push_back({kFrom128[i], 128 + i});
        for (int p = 0; p < 15; p++)
            for (int s = 0; s < 4; s++)
                r.push_back({std::string("death_bullet_") + kParts[p] + "_" + kSides[s], 168 + 4 * p + s});
        for (int s = 0; s < 4; s++)
            r.push_back({std::string("death_grenade_") + kSides[s], 228 + s});
        r.push_back({"death_fire", 232});
        r.push_back({"death_pungi", 233});
        r.push_back({"death_drown", 234});
        r.push_back({"crawl_die", 235});
        return r;
    }();
    return rows;
}

// The display table of animmap_IdToName, in its own order.
const std::vector<NameRow>& displayTable()
{
    static const std::vector<NameRow> rows = [] {
        std::vector<NameRow> r;
        r.push_back({"reset", 0});
        for (int i = 1; i <= 9; i++)
            r.push_back({numbered("idle", i), i});
        const char* names[] = {"walk_forward", "walk_back",    "jog_forward",    "climb_up",      "guard",
                               "burn",         "burn_2",       "burn_3",         "burn_4",        "hover",
                               "sit",          "emplaced",     "roll_left",      "roll_right",    "crawl_forward",
                               "crawl_attack", "crawl_die",    "run_forward",    "jump_loop",     "attack",
                               "attack_2",     "attack_3",     "attack_4",       "swim_idle",     "swim_forward",
                               "swim_attack",  "wash_idle",    "wash_walk",      "wash_run",      "cover_idle",
                               "cover_run",    "cover_attack", "cover_attack_2", "out_of_ground", "post_attack",
                               "reload",       "hold_rope",    "pre_attack",     "run_attack",    "run_away",
                               "death_fire",   "death_pungi",  "death_drown",    "crawl_die"};
        for (const char* n : names)
            for (const NameRow& row : nameTable())
                if (row.name == n) {
                    r.push_back(row);
                    break;
                }
        for (int s = 0; s < 4; s++)
            r.push_back({std::string("death_grenade_") + kSides[s], 228 + s});
        for (int p = 0; p < 15; p++)
            for (int s = 0; s < 4; s++)
                r.push_back({std::string("death_bullet_") + kParts[p] + "_" + kSides[s], 168 + 4 * p + s});
        // Must stay last, since animmap_IdToName falls back to the last row. Its id 0 is never
        // matched, because reset comes first. Id 13, jump_start, is one that ends up here.
        r.push_back({"?unlisted?", 0});
        return r;
    }();
    return rows;
}

// ---- records ----

void copyName(char* dst, const char* src)
{
    std::strncpy(dst, src, ANIM_NAME_SIZE - 1);
    dst[ANIM_NAME_SIZE - 1] = 0;
}

// The name with its last extension (after the last '.', past the last folder) replaced.
std::string withExtension(const char* name, const char* ext)
{
    std::string s(name);
    size_t dot = s.find_last_of('.');
    size_t slash = s.find_last_of("/\\");
    // A dot inside a folder name is no extension: a.b/run becomes a.b/run.bad, while run.old
    // becomes run.bad.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        s.resize(dot);
    return s + ext;
}

AnimClip* newClip(const char* name, BonesFile* bones)
{
    auto* c = static_cast<AnimClip*>(mem_GetMemId(sizeof(AnimClip), 16, 0, "animmap ln:558", ANIM_ID));
    if (!c)
        return nullptr;
    std::memset(c, 0, sizeof *c);
    copyName(c->name, name);
    c->bones = bones;
    // A new clip is a ring of one. takeVariant and the insertion in animmap_AddClip follow next
    // without a null check, so it must lead back to the start.
    c->next = c;
    g_clips.push_back(c);
    return c;
}

AnimState* newState()
{
    auto* s = static_cast<AnimState*>(mem_GetMemId(sizeof(AnimState), 16, 0, "animmap ln:577", ANIM_ID));
    if (!s)
        return nullptr;
    std::memset(s, 0, sizeof *s);
    // The state goes along as the channel's owner, through which animmap_NextVariant finds its way
    // back.
    bone_ClearChannel(&s->channel, s);
    g_states.push_back(s);
    return s;
}

void freeState(AnimState* s)
{
    g_states.erase(std::remove(g_states.begin(), g_states.end(), s), g_states.end());
    mem_FreeMem(s);
}

AnimMap* newMap(const char* tag)
{
    auto* m = static_cast<AnimMap*>(mem_GetMemId(sizeof(AnimMap), 16, 0, tag, ANIM_ID));
    if (!m)
        return nullptr;
    std::memset(m, 0, sizeof *m);
    m->next = g_root->maps;
    g_root->maps = m;
    g_root->mapCount++;
    return m;
}

// States carry no link to their map, so the lists are searched by address. Null means the state is
// in no map yet, which animmap_AddClip takes as the sign to make one.
AnimMap* mapOf(const AnimState* s)
{
    if (!g_root || !s)
        return nullptr;
    for (AnimMap* m = g_root->maps; m; m = m->next)
        for (AnimState* t = m->states; t; t = t->next)
            if (t == s)
                return m;
    return nullptr;
}

// An animation the map does not define plays animation 0 instead. The filled slot points at the
// very same clip, and animmap_AddClip uses that to tell a filler from a real entry.
void fillEmptySlots(AnimMap* m)
{
    for (int i = 1; i < ANIM_SLOTS; i++)
        if (!m->slots[i])
            m->slots[i] = m->slots[0];
}

// Starts the state on its map's animation 0: false when the map has none.
bool startOnReset(AnimState* s, AnimMap* m)
{
    if (!m || !m->slots[0])
        return false;
    AnimClip* c = m->slots[0];
    bone_SetSkeleton(&s->channel, c->bones);
    bone_StartChannel(&s->channel, &s->channel.a, c->bones, BONE_FLAGS_FROM_FILE, 0.0f);
    s->current = 0;
    s->clip = c;
    s->bones = c->bones;
    // The slots are shared, not copied: when one object takes a variant, the next object on this
    // map gets the following one.
    s->slots = m->slots;
    return true;
}

// The slot's current variant; the slot moves on to the next one.
AnimClip* takeVariant(AnimClip** slots, AnimId id)
{
    if (!slots || id < 0 || id >= ANIM_SLOTS || !slots[id])
        return nullptr;
    AnimClip* c = slots[id];
    slots[id] = c->next;
    return c;
}

bool validId(int32_t id) { return id >= 0 && id < ANIM_SLOTS; }

// classNumber holds the id of an animation waiting its turn. While the clip runs, its low 16 flag
// bits are held at 0; once it is finished, the id moves to moveState and the flags are set back to
// those of the file. animmap_UpdateDcb has compared moveState before this call, so the blend
// starts on the next update.
void takeQueued(BonePlay* p, dcb* o)
{
    if (p->flags & BONE_FINISHED) {
        o->moveState = o->classNumber;
        o->classNumber = 0;
        p->flags = p->bones ? (p->bones->flags & 0xFFFF) : 0;
    } else {
        p->flags &= ~0xFFFFu;
    }
}

} // namespace

// Not the inverse of animmap_NameToId: id 2 gives idle_2 even if the map said wpn_fire. The
// pointer belongs to a static table and stays valid.
const char* animmap_IdToName(AnimId id)
{
    const auto& t = displayTable();
    for (const NameRow& r : t)
        if (r.id == id)
            return r.name.c_str();
    return t.back().name.c_str();
}

AnimId animmap_NameToId(const char* name)
{
    // The prefix is required but letter case does not matter: ANIM_Run_Back gives 41, run_back
    // gives -1.
    if (!name || !name[0] || str_CompareNoCaseN(name, "anim_", 5) != 0)
        return -1;
    for (const NameRow& r : nameTable())
        if (str_CompareNoCase(name + 5, r.name.c_str()) == 0)
            return r.id;
    return -1;
}

void animmap_Init()
{
    // A second call keeps what is loaded and starts each state's channel again on its map's
    // animation 0.
    if (g_root) {
        for (AnimMap* m = g_root->maps; m; m = m->next)
            for (AnimState* s = m->states; s; s = s->next)
                if (m->slots[0])
                    bone_StartChannel(&s->channel, &s->channel.a, m->slots[0]->bones, BONE_FLAGS_FROM_FILE, 0.0f);
        return;
    }
    bone_InitPools(BONE_CAPACITY, 62, animmap_NextVariant);
    g_root = static_cast<AnimRoot*>(mem_GetMemId(sizeof(AnimRoot), 16, 0, "animmap ln:78", ANIM_ID));
    if (!g_root) {
        bone_FreePools();
        return;
    }
    std::memset(g_root, 0, sizeof *g_root);
    g_root->failsafe = bonefile_LoadBonesFile("failsafe.bad");
    g_root->ready = 1;
}

void animmap_FreeAll()
{
    if (!g_root || !g_root->ready)
        return;
    g_root->ready = 0;
    // Several clips may share one bones file. Each distinct file is noted while its clips are
    // freed and is itself freed once afterwards.
    std::vector<BonesFile*> files;
    for (AnimClip* c : g_clips) {
        if (c->bones && std::find(files.begin(), files.end(), c->bones) == files.end())
            files.push_back(c->bones);
        mem_FreeMem(c);
    }
    g_clips.clear();
    if (g_root->failsafe && std::find(files.begin(), files.end(), g_root->failsafe) == files.end())
        files.push_back(g_root->failsafe);
    for (BonesFile* f : files)
        mem_FreeMem(f);
    for (AnimState* s : g_states) {
        // Objects still in the pools forget their state; the records are the pools'.
        if (dcb_Index(s->object) >= 0 && s->object->anim == s)
            s->object->anim = nullptr;
        mem_FreeMem(s);
    }
    g_states.clear();
    for (AnimMap* m = g_root->maps; m;) {
        AnimMap* next = m->next;
        mem_FreeMem(m);
        m = next;
    }
    mem_FreeMem(g_root);
    g_root = nullptr;
    bone_FreePools();
}

// Returns 1 when a map of that name is already there, -1 when the file is missing or no state
// could be made, else the result of def_LoadFile. Even with -1 for a missing file, out gets a
// state, set up on the failsafe clip.
int32_t animmap_Load(const char* name, uint32_t key, AnimState** out)
{
    if (!g_root || !g_root->ready || !name || !name[0])
        return -1;
    std::string file = withExtension(name, ".adm");
    // A map whose objects have all been detached has no states and is passed over, so its file is
    // loaded again into a new map.
    for (AnimMap* m = g_root->maps; m; m = m->next)
        if (m->states && str_CompareNoCase(m->name, file.c_str()) == 0) {
            g_root->current = m->states;
            if (out)
                *out = m->states;
            return 1;
        }
    AnimState* s = newState();
    // Must be set before the file is read, because animmap_ParseLine finds its target here. The
    // state is in no map until its first clip is added.
    g_root->current = s;
    if (out)
        *out = s;
    if (!s)
        return -1;
    int32_t result;
    if (!file_Exists(file.c_str())) {
        if (AnimClip* c = newClip("failsafe.bad", g_root->failsafe))
            animmap_AddClip(c, s, 0);
        result = -1;
    } else {
        result = def_LoadFile(file.c_str(), animmap_ParseLine, key);
    }
    // No map exists if the file added no clip. A failed load leaves the map unnamed, so the next
    // request tries the file again.
    AnimMap* m = mapOf(s);
    if (m && result != -1)
        copyName(m->name, file.c_str());
    startOnReset(s, m);
    return result;
}

// One line names an animation and its variants: anim_idle a b adds a.bad and then b.bad to slot 1.
// A token that starts with a slash ends the line, and a line with an unknown name is skipped.
int32_t animmap_ParseLine(DefTokens* t, int32_t)
{
    if (!t || !g_root || !g_root->current || t->count < 2)
        return 0;
    AnimId id = animmap_NameToId(t->token[0]);
    if (id < 0)
        return 0;
    for (uint32_t i = 1; i < t->count; i++) {
        const char* tok = t->token[i];
        if (tok[0] == '/')
            break;
        if (!tok[0])
            continue;
        if (AnimClip* c = animmap_FindClip(tok))
            animmap_AddClip(c, g_root->current, id);
    }
    return 0;
}

AnimClip* animmap_FindClip(const char* token)
{
    if (!g_root)
        return nullptr;
    std::string name = withExtension(token, ".bad");
    // Stored names are cut to this length by copyName, so the search name is cut the same way or a
    // long one would never match.
    if (name.size() >= ANIM_NAME_SIZE)
        name.resize(ANIM_NAME_SIZE - 1);
    for (AnimMap* m = g_root->maps; m; m = m->next)
        for (int i = 0; i < ANIM_SLOTS; i++) {
            AnimClip* c = m->slots[i];
            if (!c)
                continue;
            AnimClip* v = c;
            do {
                // A match still gets a new record: next ties a clip to one ring, so the same
                // record could not sit in two slots. The bones file is shared and not loaded
                // again.
                if (str_CompareNoCase(v->name, name.c_str()) == 0)
                    return v->bones ? newClip(v->name, v->bones) : nullptr;
                v = v->next;
            } while (v && v != c);
        }
    if (BonesFile* f = bonefile_LoadBonesFile(name.c_str()))
        return newClip(name.c_str(), f);
    return g_root->failsafe ? newClip("failsafe.bad", g_root->failsafe) : nullptr;
}

void animmap_AddClip(AnimClip* clip, AnimState* s, AnimId id)
{
    if (!g_root || !clip || !s || !validId(id))
        return;
    AnimMap* m = mapOf(s);
    if (!m) {
        m = newMap("animmap ln:437");
        if (!m)
            return;
        s->next = nullptr;
        m->states = s;
    }
    AnimClip*& slot = m->slots[id];
    // Animation 0 keeps a single clip, and a new one replaces it. A slot that merely points at
    // clip 0 is replaced too; linking into it would pull clip 0 into the variants.
    if (!slot || id == 0 || slot == m->slots[0]) {
        slot = clip;
        clip->next = clip;
    } else {
        AnimClip* before = slot;
        // Finds the clip that leads back to the head, so the new one can go in front. Adding a, b,
        // c gives the ring c, b, a: the clip added last plays first.
        while (before->next != slot)
            before = before->next;
        before->next = clip;
        clip->next = slot;
        slot = clip;
    }
    m->clipCount++;
    if (id == 0)
        fillEmptySlots(m);
    s->slots = m->slots;
}

void animmap_PrepareModel(ModelRecord* model)
{
    if (!g_root || !g_root->ready || !model)
        return;
    ModelFileHeader& h = model->header;
    const int32_t tags = std::clamp(h.lodCount, 0, int32_t(MODEL_MAX_LODS));
    // Tags other than bfst are rewritten before pose_BindModel, which then sees the new codes.
    for (int32_t i = 0; i < tags; i++)
        if (h.classCode[i] != pose_Code("bfst"))
            h.classCode[i] = pose_Code("bone");
    pose_BindModel(model);
}

void animmap_AttachDcb(dcb* object)
{
    if (!g_root || !object || !g_root->current)
        return;
    AnimState* cur = g_root->current;
    AnimMap* m = mapOf(cur);
    // A map without animation 0 has nothing to play: the object stays without a state.
    if (!m || !m->slots[0])
        return;
    AnimState* s = cur;
    // The state made by animmap_Load is free for the first object. Each further one gets a state
    // of its own on the same map, so they play separately but share its slots.
    if (cur->object) {
        s = newState();
        if (!s)
            return;
        s->next = m->states;
        m->states = s;
    }
    s->object = object;
    object->anim = s;
    startOnReset(s, m);
    object->classNumber = 0;
    // 0 stands for no earlier height, so the first update reports no vertical movement.
    s->lastHeight = 0;
    fillEmptySlots(m);
}

void animmap_DetachDcb(dcb* object)
{
    if (!object || !object->anim)
        return;
    AnimState* s = object->anim;
    object->anim = nullptr;
    AnimMap* m = mapOf(s);
    if (!m)
        return;
    for (AnimState** p = &m->states; *p; p = &(*p)->next)
        if (*p == s) {
            *p = s->next;
            break;
        }
    // animmap_AttachDcb then does nothing until animmap_Load sets a state again.
    if (g_root->current == s)
        g_root->current = nullptr;
    freeState(s);
}

void animmap_UpdateDcb(AnimMotion* out, AnimState* s, dcb* o)
{
    BoneChannel& ch = s->channel;
    // moveState is what the object wants, current what the state plays. If no clip is found,
    // current stays as it is and the change is tried again on the next update.
    if (o->moveState != s->current && validId(o->moveState)) {
        if (AnimClip* c = takeVariant(s->slots, o->moveState)) {
            bone_StartBlend(&ch, c->bones, ANIM_BLEND_UPDATES, BONE_FLAGS_FROM_FILE);
            s->current = o->moveState;
            s->clip = c;
            s->bones = c->bones;
        }
    }
    // During a blend the queue waits for the incoming clip b, not the one fading out.
    if (o->classNumber) {
        if (!validId(o->classNumber))
            o->classNumber = 0;
        else
            takeQueued(ch.b.bones ? &ch.b : &ch.a, o);
    }
    bone_Advance(&ch);
    // A finished clip gives no movement and no events, so the object stops, but ka0 still samples
    // its height and step, so it does not drop.
    const MotionKey* ka = (ch.a.flags & BONE_FINISHED) ? nullptr : bone_SampleKey(&ch.a);
    const MotionKey* ka0 = bone_SampleKey(&ch.a);
    float side = ka ? ka->sideways : 0, fwd = ka ? ka->forward : 0;
    float height = ka0 ? ka0->height : 0, step = ka0 ? ka0->step : 0;
    uint32_t events = ka ? ka->events : 0;
    if (ch.b.bones) {
        const MotionKey* kb = (ch.b.flags & BONE_FINISHED) ? nullptr : bone_SampleKey(&ch.b);
        const MotionKey* kb0 = bone_SampleKey(&ch.b);
        float f = ch.blend;
        // blend is the weight of b: speeds 2 and 4 at 0.25 give 1.5 + 1 = 2.5.
        side = side * (1 - f) + (kb ? kb->sideways : 0) * f;
        fwd = fwd * (1 - f) + (kb ? kb->forward : 0) * f;
        height = height * (1 - f) + (kb0 ? kb0->height : 0) * f;
        step = step * (1 - f) + (kb0 ? kb0->step : 0) * f;
        // Events are not mixed; during a blend those of the incoming clip count alone.
        events = kb ? kb->events : 0;
    }
    animmap_LastEvent = events;
    // Fixed point: a speed of 0.5 becomes 16384, a height of 0.5 becomes 32768, and a step of 0.25
    // becomes 8192 + 16384 = 24576.
    out->forward = math_TruncToInt32(double(fwd) * 32768.0);
    out->sideways = math_TruncToInt32(double(side) * 32768.0);
    out->height = math_TruncToInt32(double(height) * 65536.0);
    out->step = 8192 + math_TruncToInt32(double(step) * 65536.0);
    // The change since the last update: 65536 and then 98304 gives 32768.
    out->vertical = s->lastHeight ? out->height - s->lastHeight : 0;
    s->lastHeight = out->height;
}

void animmap_Advance(AnimState* s) { bone_Advance(&s->channel); }

// Switches at once, without a blend, and ignores id 0. The object's moveState is not touched; if
// it names another animation, the next animmap_UpdateDcb blends to that one.
void animmap_SetAnim(AnimState* s, AnimId id)
{
    if (id == 0)
        return;
    AnimClip* c = takeVariant(s->slots, id);
    if (!c)
        return;
    bone_StartChannel(&s->channel, &s->channel.a, c->bones, BONE_FLAGS_FROM_FILE, 0.0f);
    s->current = id;
    s->clip = c;
    s->bones = c->bones;
}

// Returns 1 after starting another variant of the current animation at the given time, 0 to leave
// the channel alone. 0 is the answer for a slot with one clip, and also when other objects on the
// map have turned the ring back to the clip already playing.
int32_t animmap_NextVariant(BoneChannel* channel, float time)
{
    auto* s = static_cast<AnimState*>(channel->owner);
    if (!s)
        return 0;
    AnimClip* c = takeVariant(s->slots, s->current);
    if (!c || c == s->clip)
        return 0;
    bone_StartChannel(&s->channel, &s->channel.a, c->bones, BONE_FLAGS_FROM_FILE, time);
    s->clip = c;
    s->bones = c->bones;
    return 1;
}

AnimMap* animmap_FirstMap() { return g_root ? g_root->maps : nullptr; }
int32_t animmap_MapCount() { return g_root ? int32_t(g_root->mapCount) : 0; }
AnimState* animmap_Current() { return g_root ? g_root->current : nullptr; }
BonesFile* animmap_Failsafe() { return g_root ? g_root->failsafe : nullptr; }

namespace {

// The pose of the state's bones on a model's part table; pivotOf(j) is part
// j's pivot in Direct3D axes, and own says whether a part turns about its own
// pivot (float tables) or its parent's (fixed tables).
template <typename PivotOf>
int32_t poseParts(AnimState* state, float out[][16], int32_t count, const uint32_t* parent, PivotOf pivotOf, bool own)
{
    static float L[BONE_CAPACITY][16];
    static float pos[BONE_CAPACITY][3];
    if (!state || !parent || !state->bones)
        return 0;
    bone_GetPose(&state->channel, L);
    const BonesFile* f = state->bones;
    // Parts without a bone must have offset 0, not what the last call left in this static array.
    std::memset(pos, 0, sizeof pos);
    int32_t parts = std::min<int32_t>(count, BONE_CAPACITY);
    for (uint32_t i = 0; i < f->boneCount; i++) {
        uint32_t p = f->bones[i].part;
        if (int32_t(p) >= parts)
            continue;
        const float* l = L[i];
        float* o = out[p];
        // The 3 by 3 part is transposed and mirrored in x: the terms with exactly one x index
        // change sign, and the x offset below does as well.
        const float rows[12] = {l[0], -l[4], -l[8], 0, -l[1], l[5], l[9], 0, -l[2], l[6], l[10], 0};
        std::memcpy(o, rows, sizeof rows);
        o[12] = o[13] = o[14] = 0.0f;
        o[15] = 1.0f;
        pos[p][0] = -l[12];
        pos[p][1] = l[13];
        pos[p][2] = l[14];
    }
    for (int32_t j = 0; j < parts; j++) {
        D3DMATRIX t, m;
        float pv[3], base[3];
        pivotOf(j, pv);
        const uint32_t q = parent[j];
        // A child needs the finished matrix of its parent in out[q], so parents must come before
        // children in the table; part 0 is a root.
        const bool hasParent = j > 0 && int32_t(q) < j;
        if (own || !hasParent)
            std::memcpy(base, pv, sizeof base);
        else
            pivotOf(int32_t(q), base);
        math_MatrixTranslationF(&t, -base[0], -base[1], -base[2]);
        // A part that no bone names uses the matrix the caller left in out[j].
        std::memcpy(&m, out[j], sizeof m);
        D3DMATRIX w = *math_MatrixMultiplyF(&t, &m);
        if (hasParent) {
            D3DMATRIX pm;
            std::memcpy(&pm, out[q], sizeof pm);
            float moved[3];
            // The parent's matrix says where this part's pivot goes. Unrotated, with a root
            // parent's pivot at 4 and the own pivot at 10, the shift is -10 + (10 - 4) = -4 when
            // own is set. That equals the parent's shift, so the two stay together.
            math_TransformPointF(&pm, pv, moved);
            w.m[3][0] += pos[j][0] + moved[0];
            w.m[3][1] += pos[j][1] + moved[1];
            w.m[3][2] += pos[j][2] + moved[2];
        }
        std::memcpy(out[j], &w, sizeof w);
    }
    // The number of bones in the file, which can differ from the number of parts posed.
    return int32_t(f->boneCount);
}

} // namespace

int32_t animmap_PoseParts(AnimState* state, float out[][16], const AnimPartTable* model)
{
    if (!model || !model->pivot)
        return 0;
    return poseParts(
        state, out, model->count, model->parent,
        [model](int32_t j, float v[3]) { std::memcpy(v, model->pivot[j], 3 * sizeof(float)); }, true);
}

int32_t animmap_PosePartsFixed(AnimState* state, float out[][16], const AnimPartTableFixed* model)
{
    if (!model || !model->pivot)
        return 0;
    return poseParts(
        state, out, model->count, model->parent,
        [model](int32_t j, float v[3]) { math_GameToD3DVector(v, &model->pivot[j]); }, false);
}
