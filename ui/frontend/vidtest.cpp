#include "ui/frontend/vidtest.h"

int32_t vidtest_DeviceChanged() { return 0; } // least: the device never changed
int32_t vidtest_Run() { return 1; }           // least: no dialog, the test passes
