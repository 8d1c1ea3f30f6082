// "swa.cfg" lines through the key reader, the clamps and the writer's format.
#include "foundation/text/config.h"
#include "foundation/text/def.h"
#include "testsupport/fuzz_seed.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The writer's own output of the defaults, and a hand-written file.
    config_SetDefaults();
    std::vector<uint8_t> defaults(8192);
    uint32_t n = config_FormatFile(reinterpret_cast<char*>(defaults.data()), static_cast<uint32_t>(defaults.size()));
    defaults.resize(n);
    std::string hand = "version = 5\nMAXPLAYERS = 99\ngamma = 3.0\nhw3d_res800x600 = 1\ngame_res = 9\n"
                       "location = \"\"\nhw3d_name = \"" +
        std::string(80, 'x') + "\"\ngame_password = \"pw1:00\"\n";
    fuzz_SeedCorpus(*argc, *argv, {defaults, std::vector<uint8_t>(hand.begin(), hand.end())});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    config_SetDefaults();
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start).substr(0, DEF_PLAIN_LINE_MAX);
        DefTokens tokens;
        config_ReadKey(def_Tokenize(&tokens, line.c_str()), 1);
        start = end + 1;
    }
    config_ReadKey(nullptr, 2);
    config_Clamp();
    config_ApplyResolutionMask();
    // Passwords stay out of the format: protecting them would make a user key.
    const size_t pw[] = {offsetof(ConfigBlock, login_password), offsetof(ConfigBlock, game_password),
                         offsetof(ConfigBlock, squad_password), offsetof(ConfigBlock, red_password),
                         offsetof(ConfigBlock, blue_password),  offsetof(ConfigBlock, yellow_password),
                         offsetof(ConfigBlock, violet_password)};
    for (size_t off : pw)
        reinterpret_cast<char*>(&config_Block)[off] = 0;
    char out[8192];
    config_FormatFile(out, sizeof out);
    return 0;
}
