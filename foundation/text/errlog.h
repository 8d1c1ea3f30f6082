#pragma once
// The error log "_errlog.txt" (option "/L"): appended to, never truncated.
// Each line is the caller's text (by custom "function(): what happened") and
// " - month/day/year, hour:minute:second\n". A log that cannot be opened loses
// the line silently. Off at start.
#include <cstdint>

// Appends text and the local date and time when the log is on; else nothing.
void errlog_Write(const char* text);
// printf form of errlog_Write (texts cut at 1023 characters).
void errlog_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line on the standard error stream, and in the error log when it is on:
// for what a player must hear of (damaged data that start-up goes on without).
void errlog_Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Log on (non-zero) or off. Switching on deletes a stale "errorlog.txt".
void errlog_Enable(uint32_t on);
// 1 when the log is on.
uint32_t errlog_IsOn();
// Shutdown: when the log is on, runs the close hook (the server's writer of its
// punt records, registered by server_Init); nothing without a hook.
void errlog_Close();
// Sets the hook errlog_Close runs (null: none).
void errlog_SetCloseHook(void (*hook)());
