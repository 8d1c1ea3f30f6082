#include "net/objdata.h"

// STANDIN(server1): nothing packed
int32_t objdata_PackProjectile(dcb*, uint8_t*, int32_t, int32_t, int32_t* outLen)
{
    if (outLen)
        *outLen = 0;
    return -1;
}

// STANDIN(server1): the message is ignored
void objdata_UnpackById(const uint8_t*, int32_t) {}
