#pragma once
// The map environment: eased colours and values read by every pass that draws
// sky, clouds, terrain, water, particles and models; the weather step that
// eases them; the sky bodies (sun, glare, stars, light glows). One map at a
// time. Main thread only.
#include <cstdint>

#include "foundation/text/def.h"
#include "foundation/types.h"

struct dcb;
struct ModelRecord;

// One eased colour, 0x00RRGGBB. Drawing reads current; the file reader, the
// mission script and the setters write base; the weather step moves target
// toward base and current from target.
struct EnvColor {
    uint32_t base;
    uint32_t current;
    uint32_t target;
    uint32_t fraction; // eight fraction bits per channel of target
    uint32_t flash;    // added to target during a lightning flash
    uint32_t file;     // from the file, or the default
};

// One eased Fixed16 value.
struct EnvScalar {
    Fixed16 file;
    Fixed16 base;
    Fixed16 current;
};

constexpr int sky_NameLen = 16; // 15 characters and the terminating zero

using SkyLineProc = int32_t (*)(DefTokens* tokens, int32_t line);

struct EnvSettings {
    EnvColor fog, skyFog, sun, sky, ground, cloud, ceiling, floor, gain, dimming;
    uint32_t lightning, water, terrain, terrainComp, vertex, murk;
    EnvScalar fogDistance, fov, cloudHeight, cloudSpeed;
    int32_t fogType;
    Fixed16 waterLevel;
    Fixed16 fogLimit; // upper bound of the fog distance
    int32_t windGain; // 256 = 1.0; the script variable "wind"
    int32_t cloudScroll;
    char cloudMap1[sky_NameLen], cloudMap2[sky_NameLen];
    char sunModel[sky_NameLen], glareModel[sky_NameLen], starModel[sky_NameLen];
    Fixed16 lastFogDistance, lastCloudHeight; // handed to the drawing layer last
    SkyLineProc terrainLine;
    int32_t sunSlope;     // read, unused
    Fixed16 waterOpacity; // read, unused
};

// The program-wide environment record.
extern EnvSettings sky_Env;

// The weather step's record beside the environment.
struct WeatherState {
    uint32_t random;
    int32_t prevNoise;
    int32_t springPos, springVel, swingFilter;
    int32_t quake, nearFlash, farFlash;
};
extern WeatherState sky_Weather;

// Current water level (0 = no water), current fog distance and the terrain
// colour: names for fields of sky_Env that the rest of the game reads.
extern Fixed16& sky_WaterLevel;
extern Fixed16& sky_FogDistance;
extern uint32_t& sky_TerrainColour;
// The fade level and its drop per weather step (a blinding hit sets them).
extern int32_t sky_WorldFlash;
extern int32_t sky_WorldFlashDecay;
// The history index and the two 256-entry wind histories (values 0..65535)
// that become the "FLICKER" and "SWING" model channels.
extern uint32_t sky_FlickerPhase;
extern int32_t sky_FlickerTable[256];
extern int32_t sky_SwingTable[256];

// Zeroes a 12-byte record.
void sky_ClearVector(void* record);
// Where the segment crosses the water level plane; out untouched when it does not.
void sky_IntersectWaterLevel(const GameVector* start, const GameVector* end, GameVector* out);

// The last mission-header fog level (units) and fog colour handed over; the
// setters replace the file values of the fog distance and the fog colour.
extern int32_t sky_FogLevel;
extern uint32_t sky_FogColour;
void sky_SetHeaderFogLevel(int32_t units);
void sky_SetHeaderFogColour(uint32_t rgb);

// Every default; the five names emptied, then the default names copied.
void sky_SetDefaults();
// Reads "<terrain>.trn", then "<env>.env" when env is given and not empty,
// every line to the terrain handler first. 0, or -1 when a file is missing or
// its read fails (values read before stay).
[[nodiscard]] int32_t sky_LoadEnvironment(const char* terrain, const char* env, SkyLineProc terrainLine);
// The environment line handler (always 0).
int32_t sky_ReadKey(DefTokens* tokens, int32_t line);
// Map load: bases from the file values; then, after the script load, currents
// from the bases and 255 weather steps.
void sky_ResetBaseColours();
void sky_ApplyBaseColours();
// Once per drawn frame: fog range and cloud height when changed, the fog colour.
void sky_UpdateFogAndClouds();

// Getters give the current value; setters write the base (the weather step
// eases toward it). Lightning and water have one value for both.
uint32_t sky_GetLightningColor();
void sky_SetLightningColor(uint32_t rgb);
uint32_t sky_GetFogColor();
void sky_SetFogColor(uint32_t rgb);
uint32_t sky_GetSkyFogColor();
void sky_SetSkyFogColor(uint32_t rgb);
uint32_t sky_GetSunColor();
void sky_SetSunColor(uint32_t rgb);
uint32_t sky_GetSkyColor();
void sky_SetSkyColor(uint32_t rgb);
uint32_t sky_GetGroundColor();
void sky_SetGroundColor(uint32_t rgb);
uint32_t sky_GetWaterColor();
void sky_SetWaterColor(uint32_t rgb);
uint32_t sky_GetCloudColor();
void sky_SetCloudColor(uint32_t rgb);
uint32_t sky_GetCeilingColor();
void sky_SetCeilingColor(uint32_t rgb);
uint32_t sky_GetFloorColor();
void sky_SetFloorColor(uint32_t rgb);

// Once per update (and 255 times by sky_ApplyBaseColours): easing, flashes,
// fade, quake, wind histories, cloud scroll, the drawing layer's tint.
void sky_WeatherStep();

// Sky bodies: the sun, glare, star and glow models of a mission.
void sky_LoadBodies();
void sky_ForgetBodies();
// The star generator as the program starts it (it is never reset between
// missions, so each mission has a different star field).
void sky_ResetStarGenerator();
void sky_DrawSun();
void sky_DrawGlare();
void sky_DrawStars();
void sky_TraceSun();
void sky_TraceSunReflection();
void sky_DrawSunGlare();
// The glow model at every light point (type code "L") of the object's model
// within 48 units, unless a building stands between the camera and the light.
void sky_DrawLightGlows(dcb* object, ModelRecord* model);
struct ModelPoint;
bool sky_IsLightPoint(const ModelPoint* point);
// The sun and reflection glare levels (0..256), for the world's own checks.
int32_t sky_SunGlareLevel();
