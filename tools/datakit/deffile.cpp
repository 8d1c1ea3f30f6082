/*
 * Makes definition files from text, plain or scrambled. dkdef_WriteFile reads the source, sends it
 * through dkdef_CrLf and dkdef_Build, and writes the result. The line ends must be settled first,
 * as the CRC and the scrambling both cover the final text.
 */
#include "tools/datakit/deffile.h"

#include "foundation/text/crc.h"
#include "tools/datakit/pff.h"

#include <algorithm>

std::string dkdef_Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

std::string dkdef_CrLf(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a bare LF gets a CR, so "a\nb\r\n" becomes "a\r\nb\r\n". The test for i == 0 keeps
        // the look back inside the string.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

void dkdef_Scramble(uint8_t* data, uint32_t length, uint32_t seed)
{
    if (!data || !length)
        return;
    // The reader reverses, then XORs with the generator stream: do it backwards.
    uint32_t state = seed;
    // With seed 1, r becomes 2049 and state 0x8011, so the first byte is XORed with 0x11; the
    // reversal then moves it to the end. Running this twice does not restore the text, since the
    // stream follows positions before the reversal.
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t r = state << 11 | state >> 21;
        r += state;
        state = (r << 4 | r >> 28) ^ 1u;
        data[i] ^= static_cast<uint8_t>(state);
    }
    std::reverse(data, data + length);
}

std::vector<uint8_t> dkdef_Build(const std::string& text, uint32_t seed)
{
    std::vector<uint8_t> out;
    // The CRC is of the plain text, so it must be taken before the scrambling.
    if (seed)
        dk_AppendU32(out, crc_Block(text.data(), static_cast<uint32_t>(text.size())));
    size_t at = out.size();
    out.insert(out.end(), text.begin(), text.end());
    // The pointer is taken after the insert, which may have moved the buffer. The CRC bytes before
    // it stay unscrambled.
    if (seed)
        dkdef_Scramble(out.data() + at, static_cast<uint32_t>(text.size()), seed);
    return out;
}

int dkdef_WriteFile(const std::string& src, const std::string& out, uint32_t seed, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (dk_ReadFile(src, bytes) != 0) {
        if (error)
            *error = "cannot read " + src;
        return -1;
    }
    if (dk_WriteFile(out, dkdef_Build(dkdef_CrLf(std::string(bytes.begin(), bytes.end())), seed)) != 0) {
        if (error)
            *error = "cannot write " + out;
        return -1;
    }
    return 0;
}
