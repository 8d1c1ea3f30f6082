#include "net/client.h"

#include "foundation/platform/standin.h"

#include "net/netmsg.h"

ClientGameStart client_GameStart = {};
int32_t client_SaveScores = 0;
int32_t client_UpdateRate = 0;
uint8_t client_LocalSlot = 0;

namespace {
NetMsgQueue s_queue;
}

// STANDIN(client): the kill is only noted with the object's index
void client_KillObject(int32_t objectIndex, int32_t, int32_t) { standin_Note("client_KillObject", objectIndex); }
// STANDIN(client): no network player slots to filter
void client_ClearReceiveFilters(dcb*) {}
// STANDIN(client): no server values, 0 for both
int32_t client_GetPlayerHitPoints() { return 0; }
int32_t client_GetPlayerHitPoints2() { return 0; }
// STANDIN(client): never held
int32_t client_IsUnlocked() { return 1; }
// STANDIN(server1): nothing packed
int32_t client_PackObjectData(dcb*, uint8_t*, int32_t, int32_t, int32_t* outLen)
{
    if (outLen)
        *outLen = 0;
    return -1;
}

int32_t client_PutU16(uint8_t* buf, int32_t room, uint16_t value)
{
    if (buf && room >= 2) {
        buf[0] = (uint8_t)value;
        buf[1] = (uint8_t)(value >> 8);
    }
    return 2;
}

int32_t client_PutTwoU32(uint8_t* buf, int32_t room, uint32_t a, uint32_t b)
{
    const uint32_t v[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        if (buf && room >= 4 * (i + 1))
            for (int k = 0; k < 4; ++k)
                buf[4 * i + k] = (uint8_t)(v[i] >> (8 * k));
    }
    return 8;
}

// STANDIN(client): no host to ask
void client_RequestDoor(dcb*, int32_t) {}

// STANDIN(client): only the queue and the inbound loopback side
void client_Reset()
{
    netmsg_ResetQueue(&s_queue, 0);
    netmsg_ClearLoopback(&netmsg_ToClient);
}

int32_t client_Send(int32_t type, int32_t reliable, int32_t sendCount, const void* payload, int32_t length)
{
    return netmsg_Queue(&s_queue, type, reliable, sendCount, payload, length);
}

// STANDIN(client): nothing sent
void client_SendCreateObject(int32_t, int32_t, const GameVector*, BinAngle, BinAngle, int32_t) {}
// STANDIN(client): nothing reported
void client_SendRoundFired(const Placement*, dcb*, int32_t, int32_t, int32_t) {}
// STANDIN(client): nothing sent
void client_SendWeaponState(dcb*, int32_t) {}
