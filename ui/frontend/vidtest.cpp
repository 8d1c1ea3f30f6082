#include "ui/frontend/vidtest.h"

int32_t vidtest_DeviceChanged() { return 0; } // STANDIN(screens): the device never changed
int32_t vidtest_Run() { return 1; }           // STANDIN(screens): no dialog, the test passes
