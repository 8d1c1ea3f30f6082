#include "net/client.h"

#include "foundation/platform/standin.h"

#include <cstring>

#include "net/netmsg.h"
#include "net/objdata.h"
#include "world/objects/dcb.h"

ClientGameStart client_GameStart = {};
int32_t client_SaveScores = 0;
int32_t client_UpdateRate = 0;
uint8_t client_LocalSlot = 0;

NetMsgQueue client_Queue;

// STANDIN(client): the kill is only noted with the object's index
void client_KillObject(int32_t objectIndex, int32_t, int32_t) { standin_Note("client_KillObject", objectIndex); }
// STANDIN(client): no network player slots to filter
void client_ClearReceiveFilters(dcb*) {}
// STANDIN(client): no server values, 0 for both
int32_t client_GetPlayerHitPoints() { return 0; }
int32_t client_GetPlayerHitPoints2() { return 0; }
// STANDIN(client): never held
int32_t client_IsUnlocked() { return 1; }
int32_t client_PackObjectData(uint8_t* buf, int32_t size, dcb* obj, int32_t flags)
{
    return objdata_PackCopy(objdata_PackClient, buf, size, obj, flags);
}

namespace {
void putLE(uint8_t* buf, int32_t room, int32_t at, uint32_t v, int32_t n)
{
    if (buf && at + n <= room)
        for (int32_t k = 0; k < n; ++k)
            buf[at + k] = static_cast<uint8_t>(v >> (8 * k));
}
} // namespace

int32_t client_PutU16(uint8_t* buf, int32_t room, uint16_t value)
{
    putLE(buf, room, 0, value, 2);
    return 2;
}

int32_t client_PutTwoU32(uint8_t* buf, int32_t room, uint32_t a, uint32_t b)
{
    putLE(buf, room, 0, a, 4);
    putLE(buf, room, 4, b, 4);
    return 8;
}

int32_t client_PutText(uint8_t* buf, int32_t room, const char* text)
{
    const int32_t n = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    if (buf && n + 1 <= room) {
        if (n)
            std::memcpy(buf, text, static_cast<size_t>(n));
        buf[n] = 0;
    }
    return n + 1;
}

int32_t client_PutByteText(uint8_t* buf, int32_t room, uint8_t value, const char* text)
{
    putLE(buf, room, 0, value, 1);
    return 1 + client_PutText(buf ? buf + 1 : nullptr, room - 1, text);
}

int32_t client_PutObjectRef(uint8_t* buf, int32_t room, const dcb* obj)
{
    const GameVector p = obj ? obj->pos.pos : GameVector{0, 0, 0};
    putLE(buf, room, 0, static_cast<uint32_t>(p.x), 4);
    putLE(buf, room, 4, static_cast<uint32_t>(p.y), 4);
    putLE(buf, room, 8, static_cast<uint32_t>(p.z), 4);
    return 12;
}

// STANDIN(client): no host to ask
void client_RequestDoor(dcb*, int32_t) {}

// STANDIN(client): only the queue and the inbound loopback side
void client_Reset()
{
    netmsg_ResetQueue(&client_Queue, 0);
    netmsg_ClearLoopback(&netmsg_ToClient);
}

int32_t client_Send(int32_t type, int32_t reliable, int32_t sendCount, const void* payload, int32_t length)
{
    return netmsg_Queue(&client_Queue, type, reliable, sendCount, payload, length);
}

// STANDIN(client): nothing sent
void client_SendCreateObject(int32_t, int32_t, const GameVector*, BinAngle, BinAngle, int32_t) {}
// STANDIN(client): nothing reported
void client_SendRoundFired(const Placement*, dcb*, int32_t, int32_t, int32_t) {}
// STANDIN(client): nothing sent
void client_SendWeaponState(dcb*, int32_t) {}
