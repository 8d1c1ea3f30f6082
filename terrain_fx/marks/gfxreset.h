#pragma once
// The device-reset dispatch of the world graphics: the callbacks a running
// mission registers with the graphics device layer.

// Releases every device-dependent render resource (before a device reset).
void gfx_OnDeviceLost();
// Re-creates them (after the reset).
void gfx_OnDeviceRestored();
