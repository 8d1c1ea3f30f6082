#pragma once
// The world renderer: one camera's world after the sky and the terrain, in a
// fixed pass order (lights, visibility, sun, the object, person and building
// lists with per-object lighting and level of detail, water passes, light
// sprites, sun traces), with the translucent list drained between passes;
// and the full-screen tints the frame draws after it. Main thread only.
#include "foundation/types.h"
#include "world/view/view.h"

#include <cstdint>

struct dcb;
struct ModelRecord;

// The main view's record, set up by the frame every frame.
extern ViewRecord render_MainView;
// Nodes hidden for every object drawn now (bit n hides node n): the object
// draw callbacks OR it with the object's own mask. Set per building pass.
extern uint32_t render_HiddenNodes;

// A draw-list entry.
struct RenderListEntry {
    dcb* object; // cleared when the occluder test removes it
    Fixed16 size;
    int32_t clip;
    int16_t viewX, viewY;
    Fixed16 viewZ;
    uint32_t interior;
};
enum : int32_t { RENDER_MAX_OBJECTS = 4000, RENDER_MAX_PERSONS = 262, RENDER_MAX_BUILDINGS = 4000 };

void render_World(ViewRecord* view);
// The world for the water's reflection camera (the main view record as set up
// for it): buildings without the line-of-sight throttle, and of the other
// objects only those whose item reflects (every one when allObjects is not 0);
// debris, particles and light sprites above object detail 2; no water passes.
void render_WorldReflection(int32_t allObjects);
// The LOD scale of the pass: (640 / width) x (detail x 0.33 + 0.34).
float render_LodScale();
// Outdoor scene lights from the environment's colours.
void render_SetLights();
void render_SetInteriorLights();
void render_LightObject(dcb* object);
// Outdoor lights for one object: the sun scaled by its share.
void render_SetObjectLights(dcb* object, int32_t shadowLevel);
// How many of the object's four sun rays (to its position + (-50, 0, 100) units,
// the starts stepped by (0, 0.5, 0.5), (0, -1, 0), (0, 0.5, 0.5)) meet nothing near it.
int32_t render_ClearSunRays(dcb* object);
// The sun's share on an object: (1 + clear rays of 4) / 5 x (65536 - shadow level / 2) / 65536.
float render_SunShare(int32_t clearRays, int32_t shadowLevel);
// Fills the draw lists for the view.
void render_Visibility(ViewRecord* view);
void render_DrawObjects();
void render_DrawBuildings();
// Level of detail and one model draw, with the glows of the model's lights.
void render_DrawObject(dcb* object, Fixed16 size, int32_t clip);
// The LOD to draw a model with at a scaled size: -1 for none (too small).
// Past the model's last real LOD it falls back to the lowest one it has.
int32_t render_ChooseLod(const ModelRecord* model, int32_t scaledSize);
// The lists of the last visibility pass.
const RenderListEntry* render_GetList(int32_t which, int32_t* count); // 0 objects, 1 persons, 2 buildings
// A full-viewport quad of the colour (0xAARRGGBB): mode 0 default material 3,
// modes 1 and 2 default material 2.
void render_ScreenTint(int32_t width, int32_t height, uint32_t colour, int32_t mode);
void render_UnderwaterTint(const ViewRecord* view, uint32_t colour, uint32_t alpha);
// How far a destroyed object's husk has come: the updates since its destruction
// over the object's destroy timing, 0 to 1 (1 without a timing or a time).
// Also sets the destruction channels once that timing has run out (e updates
// after it; duration D and step S the item's second and third destroy timings,
// 50 and 25 when 0): "OBJECT_DESTROY0k" = clamp((e - (k - 1) S) / D) and
// "OBJECT_DESTROY" = clamp(e / (4 S + D)), x 65536; all 0 before and without a time.
float render_SetFadeChannels(dcb* object);
// The destruction channels of a husk that swaps to its pending model: 0 while
// the first timing runs, then e / (4 S + D) (past 1 once every piece is done),
// e counting the updates since that timing ran out. 1 without a time.
float render_SetDestroyChannels(dcb* object);
// Updates since the destruction restarted (the death, or once the first timing
// ran out, its end); -1 without a time.
int32_t render_DestroyFrames(const dcb* object);
// The husk and its pending model (the item's third model): by the item's husk
// swap values, the pending model is drawn beside the husk and then becomes the
// husk. Without swap time a is 0: progress t (render_SetDestroyChannels) of 1
// swaps, t of at least the swap fraction b draws both; with a, once a updates
// have gone by, b more swap and fewer draw both.
void render_DrawPendingModel(dcb* object, Fixed16 size, int32_t clip);

// The water height matrix of the reflection's underwater state: camera space to
// a first texture coordinate of the height above the water level + 0.5.
void render_WaterHeightMatrix(float out[16]);
// Whether a drawn object reaches below the water: its position less its radius,
// a building its collision bottom a quarter unit under the level.
bool render_ReachesUnderWater(const dcb* object, bool building);

// The world renderer's debug flag word: while any bit is set every object is
// drawn at LOD scale 4.0 and the environment cube is rendered every frame.
extern uint32_t render_DebugFlags;
