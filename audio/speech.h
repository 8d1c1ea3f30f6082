#pragma once
// The speech code's current speaker, read by the talking animation.
struct dcb;

// The object that speaks the current dialog line; none when none does.
dcb* speech_Object();
