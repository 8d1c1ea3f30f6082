#pragma once
// The rearming point's screen as a mission loads it.

// Clears the rearming-point state and reads "farppos.def".
void farp_LoadLayout();
// The screen images named in the layout.
void farp_LoadImages();
// Looks up and enables the rearming-pad item type.
void farp_EnableItem();
