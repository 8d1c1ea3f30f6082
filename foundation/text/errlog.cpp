/*
 * Appends time-stamped lines to a log file that is opened and closed again for each line, so no
 * handle is held between calls. errlog_Printf and errlog_Warn format their text first and hand it
 * to errlog_Write, which tests the switch that errlog_Enable sets.
 */
#include "foundation/text/errlog.h"

#include "platform/files.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

namespace {
bool g_on = false;
void (*g_closeHook)() = nullptr;

// Texts are cut at 1023 characters.
__attribute__((format(printf, 1, 0))) std::string formatText(const char* format, va_list ap)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, ap);
    return text;
}
} // namespace

void errlog_Write(const char* text)
{
    if (!g_on)
        return;
    FILE* f = plat_FileOpenStream("_errlog.txt", "a");
    if (!f)
        return;
    std::time_t now = std::time(nullptr);
    // Zeroed so that a failed localtime still logs the text, stamped 1/0/1900, 0:00:00.
    std::tm t{};
    if (const std::tm* lt = std::localtime(&now))
        t = *lt;
    std::fputs(text ? text : "", f);
    std::fprintf(f, " - %i/%i/%i, %i:%02i:%02i\n", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min,
                 t.tm_sec);
    std::fclose(f);
}

void errlog_Printf(const char* format, ...)
{
    if (!g_on || !format)
        return;
    va_list ap;
    va_start(ap, format);
    const std::string text = formatText(format, ap);
    va_end(ap);
    errlog_Write(text.c_str());
}

void errlog_Warn(const char* format, ...)
{
    if (!format)
        return;
    va_list ap;
    va_start(ap, format);
    const std::string text = formatText(format, ap);
    va_end(ap);
    // Comes before errlog_Write tests the switch, so the warning is seen even with the log off.
    std::fprintf(stderr, "%s\n", text.c_str());
    errlog_Write(text.c_str());
}

void errlog_Enable(uint32_t on)
{
    plat_FileDelete("errorlog.txt");
    g_on = on != 0;
}

uint32_t errlog_IsOn() { return g_on ? 1 : 0; }

void errlog_Close()
{
    if (g_on && g_closeHook)
        g_closeHook();
}

void errlog_SetCloseHook(void (*hook)()) { g_closeHook = hook; }
