/*
 * Turns command lines into argument lists for starting programs, and passes web addresses to the
 * platform's opener after checking their scheme. Failures come back as -1, without distinguishing
 * the cause.
 */
#include "foundation/platform/shell.h"

#include "foundation/text/errlog.h"
#include "platform/process.h"
#include "platform/shell.h"

#include <cstring>
#include <memory>

namespace {
constexpr int32_t kMaxWords = 64;
bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool startsNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        // Only the text is lowered, so prefix must be given in lower case.
        char c = (*text >= 'A' && *text <= 'Z') ? char(*text + 32) : *text;
        if (c != *prefix)
            return false;
    }
    return true;
}
} // namespace

int32_t shell_SplitCommandLine(const char* text, char* buffer, size_t bufferSize, const char** words, int32_t maxWords)
{
    if (!text || !buffer || !words || bufferSize == 0)
        return 0;
    int32_t count = 0;
    size_t used = 0;
    const char* p = text;
    while (*p) {
        while (isBlank(*p))
            ++p;
        if (!*p)
            break;
        size_t start = used;
        bool quoted = false;
        bool fits = true;
        // A quote may open or close inside a word: a"b c"d becomes the single word ab cd.
        for (; *p && (quoted || !isBlank(*p)); ++p) {
            if (*p == '"') {
                quoted = !quoted;
                continue;
            }
            if (used + 1 < bufferSize)
                buffer[used++] = *p;
            else
                fits = false;
        }
        if (!fits || count >= maxWords) {
            // Gives back the space of the dropped word; scanning goes on, so a shorter word later
            // may still be taken.
            used = start;
            continue;
        }
        buffer[used++] = 0;
        words[count++] = buffer + start;
    }
    return count;
}

int32_t shell_RunProcess(const char* commandLine)
{
    if (!commandLine)
        return -1;
    // Large enough for every word, since each terminating zero takes the place of a blank or of
    // the text's own end.
    size_t size = std::strlen(commandLine) + 1;
    std::unique_ptr<char[]> buffer(new char[size]);
    // The extra slot holds the null that ends the argument list even with 64 words.
    const char* words[kMaxWords + 1] = {};
    int32_t n = shell_SplitCommandLine(commandLine, buffer.get(), size, words, kMaxWords);
    if (n == 0)
        return -1;
    words[n] = nullptr;
    return plat_SpawnProcess(words[0], words, false, nullptr) == 0 ? 0 : -1;
}

int32_t shell_OpenUrlInBrowser(const char* address)
{
    if (!address || (!startsNoCase(address, "http://") && !startsNoCase(address, "https://"))) {
        errlog_Warn("shell_OpenUrlInBrowser(): not a web address: \"%s\"", address ? address : "");
        return -1;
    }
    return plat_OpenUrl(address) == 0 ? 0 : -1;
}
