#pragma once
// Video playback through the outside player.
#include <cstdint>

// Rows playintro .. playendingnow.
void video_Least();
// Plays a video file; the front end is restarted afterwards.
void video_Play(const char* file);
