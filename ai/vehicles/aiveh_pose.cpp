/*
 * Copies an AI vehicle's gun, rotor, gear, wheel and steering state into the model's animation
 * channels, and hands the drawing itself to the common pose. The channel values are not kept per
 * object: what one vehicle writes stays until something overwrites it.
 */
#include "ai/vehicles/aiveh_pose.h"

#include "ai/core/ai.h"
#include "render/models/model_channel.h"
#include "world/classes/pose.h"
#include "world/objects/dcb.h"

// The model draws through the common pose; only the channels are the vehicle's.
void aiveh_PoseDraw(const RenderPart* mesh, int32_t word, dcb* object, int32_t level)
{
    gnrc_PoseDraw(mesh, word, object, level);
}

void aiveh_SetChannels(dcb* object)
{
    const AiBlock* b = object ? object->aiBlock : nullptr;
    if (!b)
        return;
    // Looked up once, on the first call that gets past the block check.
    static const int32_t rotor = model_FindChannel("HELO_ROTOR"), tailRotor = model_FindChannel("HELO_TAILROTOR"),
                         heloYaw = model_FindChannel("HELO_GUNYAW"), heloPitch = model_FindChannel("HELO_GUNPITCH"),
                         gear = model_FindChannel("HELO_GEAR"), wheels = model_FindChannel("VEHICLE_WHEELS"),
                         steering = model_FindChannel("VEHICLE_STEERING"),
                         vehYaw = model_FindChannel("VEHICLE_GUNYAW"), vehPitch = model_FindChannel("VEHICLE_GUNPITCH");
    // Drops an index outside the table instead of writing past the array.
    auto set = [](int32_t channel, int32_t value) {
        if (channel >= 0 && channel < MODEL_CHANNEL_COUNT)
            model_ChannelValues[channel] = value;
    };
    const bool helo = b->profile && b->profile->type == AI_TYPE_HELO;
    set(helo ? heloYaw : vehYaw, b->turretYaw >> 16);
    set(helo ? heloPitch : vehPitch, b->turretPitch >> 16);
    // The tail rotor's shift is one bit shorter, so it turns twice as fast: angle 0x20000 gives 2
    // and 4.
    if (helo) {
        set(rotor, static_cast<int32_t>(b->veh.rotorAngle >> 16));
        set(tailRotor, static_cast<int32_t>(b->veh.rotorAngle >> 15));
        set(gear, b->veh.gearValue);
    } else {
        set(wheels, static_cast<int32_t>(b->veh.wheelAngle >> 16));
        set(steering, b->veh.steerAngle >> 16);
    }
}
