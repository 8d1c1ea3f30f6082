#pragma once
// The mission-start passes over the objects: item bindings, object names,
// building zones, settling, object lights and object effects.

void game_BindItemTypes();
void game_NameObjects();
void game_RegisterBuildingZones();
void game_SettleObjects();
void game_CreateObjectLights();
void game_StartObjectEffects();
