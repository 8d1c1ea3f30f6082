#include "net/objdata.h"

// Least until object network data is built: nothing packed.
int32_t objdata_PackProjectile(dcb* obj, uint8_t* buf, int32_t size, int32_t kind, int32_t* outLen)
{
    if (outLen)
        *outLen = 0;
    return -1;
}

// Least until object network data is built: the message is ignored.
void objdata_UnpackById(const uint8_t* payload, int32_t length) {}
