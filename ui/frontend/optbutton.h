#pragma once
// Small helpers the option screens share: a button's number parameters, its
// display state together with the TEXT element its PARAM2 names, and its
// value and checked mark.
#include <cstdint>
#include <cstdlib>

#include "ui/menulib/mnu.h"

inline int32_t opt_Number(const char* s) { return static_cast<int32_t>(std::strtol(s, nullptr, 10)); }

// Disabling also disables the TEXT element named by PARAM2; enabling returns both to 0.
inline void opt_SetState(MnuButton* b, int32_t state)
{
    b->state = state;
    if (b->param2[0])
        mnu_SetTextState(b->param2, state == MNU_STATE_DISABLED ? MNU_STATE_DISABLED : MNU_STATE_NORMAL);
}
inline void opt_Enable(MnuButton* b, bool on)
{
    if (!on)
        opt_SetState(b, MNU_STATE_DISABLED);
    else if (b->state == MNU_STATE_DISABLED)
        opt_SetState(b, MNU_STATE_NORMAL);
}
inline void opt_SetChecked(MnuButton* b, bool on)
{
    if (on)
        b->input |= MNU_INPUT_CHECKED;
    else
        b->input &= ~MNU_INPUT_CHECKED;
}
// The value a button shows: its list index, and its checked mark when non-zero.
inline void opt_ShowValue(MnuButton* b, int32_t value)
{
    b->listIndex = value;
    opt_SetChecked(b, value != 0);
}
