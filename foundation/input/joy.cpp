/*
 * Keeps a record for each controller and turns the selected one's raw reading into joy_State.
 * joy_Init opens the controller service, lists the devices and selects the first usable one;
 * joy_Update then polls it, scales the axes and packs buttons and hats into bits. When the service
 * doesn't open, the records come from the basic reader instead (kind 2, not 1). Device pointers
 * last until joy_Enumerate or joy_Shutdown frees the records, which also clears the selection.
 */
#include "foundation/input/joy.h"

#include "foundation/input/devlist.h"
#include "platform/input.h"

#include <cstdio>
#include <cstring>
#include <new>

JoyState joy_State;
JoyCaps joy_Caps;

namespace {

DevList<JoyDevice> g_list;
JoyDevice* g_selected = nullptr;
bool g_service = false; // the controller service is running
bool g_initialised = false;
uintptr_t g_instance = 0, g_window = 0;

constexpr int32_t kCentre = 32768;

void freeDevice(JoyDevice* d)
{
    // A freed record must not stay selected. Kind 2 has no device handle, so for it only the
    // record goes.
    if (d == g_selected)
        joy_SelectDevice(nullptr);
    devlist_Unlink(g_list, d);
    if (d->device) {
        plat_CtlUnacquire(d->device);
        plat_CtlReleaseDevice(d->device);
    }
    delete d;
}

// Dead zone of 2048 raw units round the centre, the rest scaled to -1023 .. 1023.
int32_t scaleAxis(int32_t raw)
{
    // 2182 / 65536 maps the 30720 units outside the dead zone to 1023, and adding 32768 rounds to
    // the nearest. Raw 0 gives -1023, 34000 lies in the zone and gives 0, 65535 gives 1023. A
    // negative input ends at 0 or below, so the second branch never scales it again.
    int64_t v = int64_t(raw) - 32768;
    if (v < 0)
        v = ((v + 2048 < 0 ? v + 2048 : 0) * 2182 + 32768) >> 16;
    if (v > 0)
        v = ((v - 2048 > 0 ? v - 2048 : 0) * 2182 + 32768) >> 16;
    return int32_t(v);
}

// Reads the low word as signed: 40000 becomes -25536.
int32_t low16(int32_t raw) { return int32_t(int16_t(uint16_t(uint32_t(raw) & 0xFFFF))); }

void copyName(char (&out)[64], const std::string& name) { std::snprintf(out, sizeof out, "%s", name.c_str()); }

} // namespace

bool joy_EnumCallback(const PlatCtlInfo* info, void*)
{
    if (info)
        joy_AddDevice(1, info->instanceName, info->productName, info->instanceGuid, info->productGuid, -1);
    return true;
}

int32_t joy_Init(uintptr_t instance, uintptr_t window)
{
    if (g_initialised)
        joy_Shutdown();
    g_instance = instance;
    g_window = window;
    joy_SelectDevice(nullptr);
    joy_ClearState();
    g_service = plat_CtlOpen();
    joy_Enumerate();
    joy_SelectDevice(joy_SelectBest());
    g_initialised = true;
    return 0;
}

void joy_Shutdown()
{
    if (!g_initialised)
        return;
    // Devices are released while the service they came from is still open.
    joy_FreeDevices();
    if (g_service)
        plat_CtlClose();
    g_service = false;
    plat_JoyBasicClose();
    g_initialised = false;
}

void joy_Enumerate()
{
    joy_FreeDevices();
    if (g_service) {
        plat_CtlEnumerate(joy_EnumCallback, nullptr);
        return;
    }
    uint32_t count = plat_JoyBasicCount();
    for (uint32_t i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "#%ld", long(i) + 1);
        JoyDevice* d = joy_AddDevice(2, name, name, nullptr, nullptr, int32_t(i));
        if (!d)
            break;
        // Drops numbers with no working controller; the rest keep the reader's own index, so there
        // can be gaps. Records from the service stay listed even when unusable.
        if (!(d->flags & JOY_USABLE))
            freeDevice(d);
    }
}

JoyDevice* joy_AddDevice(uint32_t kind, const char* instanceName, const char* productName, const uint8_t* instanceGuid,
                         const uint8_t* productGuid, int32_t index)
{
    PlatCtlDevice* device = nullptr;
    if (kind == 1) {
        if (!g_service || !instanceGuid || !productGuid)
            return nullptr;
        device = plat_CtlCreateDevice(instanceGuid);
        if (!device)
            return nullptr;
    } else if (kind != 2) {
        return nullptr;
    }
    auto* d = new (std::nothrow) JoyDevice{};
    if (!d) {
        plat_CtlReleaseDevice(device);
        return nullptr;
    }
    d->kind = kind;
    d->instanceName = instanceName ? instanceName : "";
    d->productName = productName ? productName : "";
    d->device = device;
    d->index = kind == 1 ? -1 : index;
    if (kind == 1) {
        std::memcpy(d->instanceGuid, instanceGuid, 16);
        std::memcpy(d->productGuid, productGuid, 16);
    } else {
        // There is no GUID here, so the first four bytes hold the index, low byte first: 258 gives
        // 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            d->instanceGuid[i] = d->productGuid[i] = uint8_t(uint32_t(index) >> (8 * i));
    }
    devlist_Append(g_list, d);
    if (kind == 1) {
        PlatCtlCaps caps{};
        if (plat_CtlGetCaps(device, &caps) && caps.attached) {
            d->flags |= JOY_USABLE;
            if (caps.slider)
                d->flags |= JOY_THROTTLE;
            if (caps.rz)
                d->flags |= JOY_RUDDER;
            for (uint32_t h = 0; h < 4 && h < caps.hats; ++h)
                d->flags |= JOY_HAT0 << h;
            if (caps.forceFeedback)
                d->flags |= JOY_FORCEFEEDBACK;
        }
        return d;
    }
    PlatJoyBasicCaps caps{};
    if (plat_JoyBasicGetCaps(uint32_t(index), &caps)) {
        d->flags |= JOY_USABLE;
        if (caps.hasZ)
            d->flags |= JOY_THROTTLE;
        if (caps.hasR)
            d->flags |= JOY_RUDDER;
        if (caps.hasPov)
            d->flags |= JOY_HAT0;
        // The axis flags have to be set before this poll, which reads the rudder only if it is
        // flagged. The calibration is still 0, so the value is raw and is taken as the rest
        // position: 33000 gives -232, and later polls turn 33000 into 32768.
        joy_PollDevice(d);
        d->rudderCalibration = 0x8000 - d->rudder;
    }
    return d;
}

void joy_FreeDevices()
{
    while (g_list.head)
        freeDevice(g_list.head);
}

void joy_PollDevice(JoyDevice* d)
{
    if (!d)
        return;
    for (uint32_t& h : d->hat)
        h = 0xFFFF;
    std::memset(d->buttons, 0, sizeof d->buttons);
    // A read that fails keeps these: the sticks at rest (the centre, so they
    // scale to 0) and the throttle low.
    d->x = d->y = d->rx = d->ry = d->rudder = kCentre;
    d->throttle = 0x3FF;
    if (d->kind == 1) {
        if (!(d->flags & JOY_USABLE))
            return;
        int acquired = plat_CtlAcquire(d->device);
        if (acquired != 0 && acquired != 1)
            return;
        PlatCtlState s;
        if (!plat_CtlGetState(d->device, &s))
            return;
        // Bit 0x80 means pressed. Button 37 goes to word 1, bit 5.
        for (uint32_t i = 0; i < 128; ++i)
            if (s.buttons[i] & 0x80)
                d->buttons[i / 32] |= 1u << (i % 32);
        for (uint32_t h = 0; h < 4; ++h)
            if (d->flags & (JOY_HAT0 << h))
                d->hat[h] = s.pov[h];
        d->x = s.x;
        d->y = s.y;
        d->z = s.z;
        d->rx = s.rx;
        d->ry = s.ry;
        d->rudder = s.rz;
        d->throttle = s.slider[0];
        d->slider2 = s.slider[1];
        return;
    }
    PlatJoyBasicPos p;
    if (!plat_JoyBasicGetPos(uint32_t(d->index), &p)) {
        // A failed read takes the usable flag away and a later good one gives it back, so a
        // controller can return without a new enumeration.
        d->flags &= ~JOY_USABLE;
        return;
    }
    d->flags |= JOY_USABLE;
    // Button k of the basic reader is bit k + 1 of the set.
    for (uint32_t k = 0; k < 16; ++k)
        if (p.buttons & (1u << k))
            d->buttons[0] |= 1u << (k + 1);
    d->x = int32_t(p.x);
    d->y = int32_t(p.y);
    if (d->flags & JOY_THROTTLE)
        d->throttle = int32_t(p.z);
    if (d->flags & JOY_RUDDER)
        d->rudder = int32_t(p.r) + d->rudderCalibration;
    if (d->flags & JOY_HAT0)
        d->hat[0] = p.pov & 0xFFFF;
}

JoyDevice* joy_SelectBest()
{
    for (JoyDevice* d = g_list.head; d; d = d->next)
        if (d->flags & JOY_USABLE)
            return d;
    return nullptr;
}

void joy_SelectDevice(JoyDevice* d)
{
    g_selected = d;
    // joy_Caps is a copy made at selection; a later poll that changes the usable flag doesn't
    // reach it.
    joy_Caps = JoyCaps{};
    if (!d)
        return;
    for (uint32_t i = 0; i < 8; ++i)
        joy_Caps.flags[i] = uint8_t((d->flags >> i) & 1);
    copyName(joy_Caps.instanceName, d->instanceName);
    copyName(joy_Caps.productName, d->productName);
    std::memcpy(joy_Caps.instanceGuid, d->instanceGuid, 16);
    std::memcpy(joy_Caps.productGuid, d->productGuid, 16);
}

// v is in hundredths of a degree clockwise from up; above 33800 it is up again, and low word
// 0xFFFF is centred. The bits are b up, b + 1 down, b + 2 left, b + 3 right: 13500 with b = 128
// sets 129 and 131 and clears 128 and 130.
void joy_SetHat(uint32_t v, uint32_t b)
{
    bool up = false, down = false, left = false, right = false;
    if ((v & 0xFFFF) != 0xFFFF) {
        if (v <= 2200)
            up = true;
        else if (v <= 6800)
            up = right = true;
        else if (v <= 11200)
            right = true;
        else if (v <= 15000)
            down = right = true;
        else if (v <= 20200)
            down = true;
        else if (v <= 24800)
            down = left = true;
        else if (v <= 29200)
            left = true;
        else if (v <= 33800)
            up = left = true;
        else
            up = true;
    }
    const bool bits[4] = {up, down, left, right};
    for (uint32_t i = 0; i < 4; ++i) {
        if (bits[i])
            joy_SetBit(b + i);
        else
            joy_ClearBit(b + i);
    }
}

void joy_ClearState() { joy_State = JoyState{}; }

// The state has five words, so bits from 160 up are ignored. Bit 131 is bit 3 of word 4.
void joy_SetBit(uint32_t bit)
{
    if (bit < 160)
        joy_State.state[bit / 32] |= 1u << (bit % 32);
}

void joy_ClearBit(uint32_t bit)
{
    if (bit < 160)
        joy_State.state[bit / 32] &= ~(1u << (bit % 32));
}

void joy_Update()
{
    JoyDevice* d = g_selected;
    // Polled before the test below, since the poll can change the usable flag.
    if (d)
        joy_PollDevice(d);
    if (!d || !(d->flags & JOY_USABLE)) {
        joy_ClearState();
        return;
    }
    for (uint32_t w = 0; w < 4; ++w)
        joy_State.state[w] = d->buttons[w];
    joy_State.state[4] = 0;
    // Buttons fill words 0 to 3; hat h takes four bits from 128 + 4 * h, so hat 3 has 140 to 143.
    for (uint32_t h = 0; h < 4; ++h)
        if (d->flags & (JOY_HAT0 << h))
            joy_SetHat(d->hat[h], 128 + 4 * h);
    // The sign is kept: the readers take the axes as signed words.
    joy_State.x = scaleAxis(d->x);
    joy_State.y = scaleAxis(d->y);
    // A throttle left at its low default of 1023 scales to -989.
    joy_State.throttle = scaleAxis(d->throttle);
    joy_State.rudder = scaleAxis(d->rudder);
    joy_State.rx = scaleAxis(d->rx);
    joy_State.ry = scaleAxis(d->ry);
    joy_State.z = low16(d->z);
    joy_State.slider2 = low16(d->slider2);
    // A latch bit lasts only while its button or hat direction is held; releasing it clears the
    // latch.
    for (uint32_t w = 0; w < 5; ++w)
        joy_State.latch[w] &= joy_State.state[w];
}

JoyDevice* joy_FirstDevice() { return g_list.head; }
int32_t joy_DeviceCount() { return g_list.count; }
JoyDevice* joy_Selected() { return g_selected; }
bool joy_HasControllerService() { return g_service; }
