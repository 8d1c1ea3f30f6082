#pragma once
// Scope and zoom views.

// Non-zero while the local player looks through a scope or zoom view.
int scope_IsActive();
