#include "ai/core/ai.h"

#include "foundation/platform/standin.h"

// STANDIN(aicore): no AI tables yet; the call is noted.
void ai_Init() { standin_Note("ai_Init"); }
