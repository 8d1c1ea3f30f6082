#include "ui/frontend/video.h"

#include "foundation/platform/standin.h"

// STANDIN(screens): no videos are played; the rows do nothing.
void video_Least() {}
void video_Play(const char*) { standin_Note("video_Play"); }
