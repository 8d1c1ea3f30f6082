// The online service's pages of the sample set: a start page, a list of games and the page
// whose title asks to join one, shown by the web panel of the "Skyloom" screen. They are
// local files: the sample game reaches no outside service.
#include "tools/datakit/sample.h"

#include <string>

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

const char* const kStyle = "<style>html{background-color:#1c2430}body{margin:0;padding:16px;color:#e8eaee;"
                           "font-family:sans-serif;font-size:18px}h1{color:#ffbc48;font-size:28px}"
                           "a{color:#7cc4ff}p{margin:10px 0}.box{border:1px solid #ffbc48;padding:8px}</style>";

std::string page(const char* title, const std::string& body)
{
    return std::string("<html><head><title>") + title + "</title>" + kStyle + "</head><body>" + body +
        "</body></html>\r\n";
}

} // namespace

void sample_Online(SampleSet& set)
{
    // "qq" takes the player's country code ("CC.BIN", else "us").
    set.push_back({"startup.htm",
                   bytes(page("Online service",
                              "<h1>Stonewatch online</h1><p>Welcome, soldier. Your region: qq.</p>"
                              "<p class=\"box\">This is the sample service: its pages are files beside the game."
                              "</p><p><a href=\"games.htm\">Find a game</a></p>")),
                   true});
    set.push_back({"games.htm",
                   bytes(page("Online games",
                              "<h1>Games</h1><div class=\"box\"><p><a href=\"join.htm\">Sandbar"
                              " (127.0.0.1, team deathmatch)</a></p></div>"
                              "<p><a href=\"startup.htm\">Back</a></p>")),
                   true});
    // Its title joins the game at 127.0.0.1:17479, coded with the panel's key table.
    set.push_back({"join.htm",
                   bytes(page("NK=lgzrrclub~dosuu&NI=127.0.0.1&NP=7597&BK=123456", "<p>Joining Sandbar...</p>")),
                   true});
}
