#pragma once
// Model channels: 65 named values that game code sets before drawing and that
// a model's animated values read through its control registers.
#include <cstdint>

enum : int32_t { MODEL_CHANNEL_COUNT = 65 };

// The names by channel index, "LOD_FRAC" to "VEHICLE_SPECIAL2".
extern const char* const model_ChannelNames[MODEL_CHANNEL_COUNT];
// One value a channel (Fixed16 in practice); the model system never resets them.
extern int32_t model_ChannelValues[MODEL_CHANNEL_COUNT];

// The index of the channel of that name (case not counted); 0 ("LOD_FRAC") for
// a name not in the table and for null.
int32_t model_FindChannel(const char* name);
