#include "foundation/platform/standin.h"
#include "ui/input/input.h"

// STANDIN(commands): no command queues yet; each call is only noted.
void input_Start() { standin_Note("input_Start"); }
void input_Frame(uint32_t updateNumber) { standin_Note("input_Frame", static_cast<int32_t>(updateNumber)); }
void input_Reset() { standin_Note("input_Reset"); }

// STANDIN(commands): no command is ever held; queued game commands are only noted (with the command).
int32_t input_IsCommandActive(int32_t) { return 0; }
void cmd_QueueInternal(int32_t command, uint32_t, int32_t, int32_t, int32_t)
{
    standin_Note("cmd_QueueInternal", command);
}
