#pragma once
// Video playback through an outside player: the front end and the graphics
// device are stopped, the player runs while the game's window is hidden and
// the game waits for it, pumping its messages; then the device is made again
// (on the adapter and with the anti-aliasing in use) and the front end comes
// back at the screen the player left. A missing player or video is logged
// and nothing else happens. Main thread only.
#include <cstdint>

struct MnuButton;

// The player's command: the program and its arguments, blank-separated; the
// video's path is added last. Default "ffplay -autoexit -fs"; the environment
// variable SWA_VIDEO_PLAYER, when set, replaces it at the first play.
extern char video_PlayerCommand[256];

// Plays one video; returns when the player has ended (or the window is being destroyed).
void video_Play(const char* file);
// Counters of what the plays did since start-up.
struct VideoCounters {
    int32_t started;  // the player was started
    int32_t missing;  // no player or no video: nothing was done
    int32_t restarts; // device and front end made again
    int32_t exitCode; // of the last player that ended
};
extern VideoCounters video_Counters;

// The rows of the action table.
int32_t playintro(MnuButton* b, int32_t arg);
int32_t playcredits(MnuButton* b, int32_t arg);
int32_t playintronow(MnuButton* b, int32_t arg);
int32_t playcreditsnow(MnuButton* b, int32_t arg);
int32_t playendingnow(MnuButton* b, int32_t arg);
