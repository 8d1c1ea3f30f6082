#include "world/weapons/charattr.h"

#include "foundation/platform/standin.h"

int32_t charattr_GetValue(int32_t, int32_t, float*) { return 0; } // STANDIN(classspawn): no class is available
int32_t charattr_HasAttribute(int32_t, int32_t) { return 0; }     // STANDIN(classspawn): no class has an attribute

// STANDIN(classspawn): no class records: the check value is fixed, the same on every machine
uint32_t charattr_Checksum(int32_t, uint32_t value) { return 0x0C1A55E5u ^ value; }
// STANDIN(classspawn): no class records to change; the calls are noted (with the attribute)
void charattr_SetValue(int32_t, int32_t attribute, float) { standin_Note("charattr_SetValue", attribute); }
void charattr_SetAttribEnabled(int32_t attribute, int32_t) { standin_Note("charattr_SetAttribEnabled", attribute); }
void charattr_Attrib0Enabled() { standin_Note("charattr_Attrib0Enabled"); }
// STANDIN(classspawn): no game options are kept yet
uint16_t options_Pack() { return 0; }
void options_Unpack(uint16_t) {}
