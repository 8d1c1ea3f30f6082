#pragma once
// The cursor's visibility: a display counter, shown while it is 0 or more.

// Hides until the counter is below 0.
void cursor_Hide();
// One step up.
void cursor_ShowStep();
// Shows until the counter is 0 or more.
void cursor_Show();
