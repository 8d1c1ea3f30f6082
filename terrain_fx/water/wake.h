#pragma once
// Water wakes.

// Ages the wakes; once per update.
void wake_Update();
