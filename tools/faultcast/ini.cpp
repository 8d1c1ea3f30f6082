/*
 * Keeps the tool's settings in the globals Timeout, BailOnError, First, Name and Email and moves
 * them to and from a text file of key and value lines. Loading sets the defaults, then reads the
 * file twice: once to find the version, once more to take the values, so the VERSION line may
 * stand anywhere. When there is no file, loading writes one from the defaults. Saving builds the
 * whole text in memory before it touches the file.
 */
#include "tools/faultcast/ini.h"

#include <cstdio>

#include "net/gateway/txt.h"
#include "tools/faultcast/report.h"
#include "tools/faultcast/toolfile.h"

namespace {

const char kIniName[] = "Faultcast.ini";
constexpr int32_t kLineSize = 1024;
constexpr int32_t kMaxWords = 100;

// Leading blanks, a sign and digits; what follows is ignored; no digits give 0.
int32_t decimalValue(const char* t)
{
    while (*t == ' ' || *t == '\t' || *t == '\n' || *t == '\v' || *t == '\f' || *t == '\r')
        ++t;
    bool negative = false;
    // Steps over a plus as well as a minus.
    if (*t == '-' || *t == '+')
        negative = *t++ == '-';
    // Unsigned, so that too many digits wrap instead of overflowing a signed number: 4294967297
    // gives 1. "-12ms" collects 12 and returns -12.
    uint32_t v = 0;
    for (; *t >= '0' && *t <= '9'; ++t)
        v = v * 10u + (uint32_t)(*t - '0');
    return (int32_t)(negative ? 0u - v : v);
}

// The slashes count at the very start of the line; behind a blank they are split into words like
// other text.
bool skipped(const char* line) { return line[0] == 0 || (line[0] == '/' && line[1] == '/'); }

} // namespace

void ini_SetDefaults()
{
    Timeout = 30000;
    BailOnError = 1;
    First = 1;
    Name[0] = 0;
    Email[0] = 0;
}

int32_t ini_Load()
{
    // Has to come first: a key the file lacks, or an early return below, leaves its default
    // standing.
    ini_SetDefaults();
    if (!qjfile_Exists(kIniName)) {
        ini_Save();
        return 0;
    }
    ToolFile* f = toolfile_Open(kIniName, QJFILE_READ | QJFILE_SHARED);
    if (!f)
        return 0;
    char line[kLineSize];
    char words[kLineSize];
    char* word[kMaxWords];
    int32_t version = 0;
    while (toolfile_ReadLine(f, line, kLineSize) >= 0) {
        if (skipped(line))
            continue;
        // With several VERSION lines the last one counts, and a value without digits gives 0,
        // which keeps the settings from being read.
        if (txt_SplitWords(line, words, word, kMaxWords) >= 2 && txt_EqualNoCase(word[0], "VERSION"))
            version = decimalValue(word[1]);
    }
    // The first pass has run to the end of the file; if it cannot be rewound, the defaults stay.
    if (version >= 1 && toolfile_Seek(f, 0, 0) == 0) {
        while (toolfile_ReadLine(f, line, kLineSize) >= 0) {
            if (skipped(line) || txt_SplitWords(line, words, word, kMaxWords) < 2)
                continue;
            if (txt_EqualNoCase(word[0], "TIMEOUT"))
                Timeout = decimalValue(word[1]);
            else if (txt_EqualNoCase(word[0], "BAILONERROR"))
                BailOnError = decimalValue(word[1]);
            else if (txt_EqualNoCase(word[0], "FIRST"))
                First = decimalValue(word[1]);
            else if (txt_EqualNoCase(word[0], "FROM"))
                txt_CopyN(Name, word[1], REPORT_FIELD_MAX + 1);
            else if (txt_EqualNoCase(word[0], "EMAIL"))
                txt_CopyN(Email, word[1], REPORT_FIELD_MAX + 1);
        }
    }
    toolfile_Close(f);
    return 0;
}

int32_t ini_Save()
{
    char text[2 * REPORT_FIELD_SIZE + 256];
    const int n = std::snprintf(text, sizeof text,
                                "//############################################\r\n"
                                "// Dumpferry.exe INI file\r\n"
                                "//############################################\r\n"
                                "\r\n"
                                "VERSION %ld\r\n"
                                "\r\n"
                                "\r\n"
                                "TIMEOUT %ld\r\n"
                                "FROM \"%s\"\r\n"
                                "EMAIL \"%s\"\r\n"
                                "FIRST %ld\r\n"
                                "\r\n",
                                1L, (long)Timeout, Name, Email, (long)First);
    // snprintf returns the length it needed, so a value of at least the buffer size means the text
    // was cut. The existing file is then left as it is.
    if (n <= 0 || n >= (int)sizeof text)
        return -1;
    return toolfile_WriteWhole(kIniName, text, n);
}
