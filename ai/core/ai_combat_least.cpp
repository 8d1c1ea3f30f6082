#include "ai/core/ai_combat.h"

#include "ai/core/ai.h"
#include "world/objects/dcb.h"

// STANDIN(aivehicles): no ally is alerted.
void ai_AlertAllies(dcb*, Fixed16) {}

// STANDIN(aivehicles): only the block's target is set; no targeted-by counts.
void ai_SetTargetNotify(dcb* object, dcb* target)
{
    if (object && object->aiBlock)
        object->aiBlock->target = target;
}
