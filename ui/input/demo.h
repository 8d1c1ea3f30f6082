#pragma once
// Demo recording and playback files.

// Closes the demo record file / the playback file (nothing when none is open).
void demo_CloseRecord();
void demo_ClosePlayback();
