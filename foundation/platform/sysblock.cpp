/*
 * Holds the platform and timer records and resets them field by field, because their atomic
 * members rule out assigning a whole record. A field added to either needs its own line here.
 */
#include "foundation/platform/sysblock.h"

SysBlock sys_Block;
GameClock sys_Clock;

void sys_ClearBlock()
{
    SysBlock& b = sys_Block;
    b.title = nullptr;
    b.version = nullptr;
    b.timerPeriod = 0;
    b.mainHeapSize = b.aux1HeapSize = b.aux2HeapSize = 0;
    b.window = 0;
    b.instance = 0;
    b.active.store(0);
    b.windowed = 0;
    b.blockScreenSaver = 0;
    b.dumpEnabled = 0;
    b.dumpFileName = nullptr;
    b.quitRequested = 0;
    b.destroyCallback = nullptr;
    b.crashCallback = nullptr;
    b.shutdownCallback = nullptr;
    b.messageHook = nullptr;
    b.activateCallback = nullptr;
    b.timerWorkCallback.store(nullptr);
    b.windowShutdownCallback = nullptr;
    b.windowStyle = 0;
    // This nested record has no atomic members, so a zeroed value can be assigned whole.
    b.windowClass = SysWindowClass{};
}

void sys_ClearClock()
{
    GameClock& c = sys_Clock;
    c.timerId = 0;
    c.resolution = 0;
    c.tickCounter.store(0);
    c.tickStep = 0;
    c.startTime = 0;
    c.running.store(0);
}
