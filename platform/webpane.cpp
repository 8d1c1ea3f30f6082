#include "platform/webpane.h"

#include <curl/curl.h>
#include <litehtml/litehtml.h>

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fontface.h"

namespace {

constexpr size_t kMaxPage = 4u << 20; // a page larger than this is not shown
constexpr long kFetchSeconds = 20;
constexpr int32_t kScrollStep = 40;

// Our own defaults for the elements the service's pages use.
constexpr const char* kMasterCss =
    "html,address,blockquote,body,dd,div,dl,dt,fieldset,form,frame,frameset,h1,h2,h3,h4,h5,h6,noframes,ol,p,ul,"
    "center,dir,hr,menu,pre,header,footer,section,nav,article{display:block}"
    "head,style,script,title,meta,link{display:none}"
    "li{display:list-item}table{display:table;border-spacing:2px}tr{display:table-row}"
    "thead{display:table-header-group}tbody{display:table-row-group}td,th{display:table-cell;padding:1px}"
    "body{margin:8px}h1{font-size:2em;margin:.67em 0;font-weight:bold}h2{font-size:1.5em;margin:.75em 0;"
    "font-weight:bold}h3{font-size:1.17em;margin:.83em 0;font-weight:bold}p,ul,ol{margin:1em 0}"
    "ul,ol{padding-left:40px}b,strong,th{font-weight:bold}i,em{font-style:italic}center{text-align:center}"
    "a{color:#3060ff;text-decoration:underline;cursor:pointer}pre{white-space:pre;font-family:monospace}"
    "br{display:block}hr{border:1px inset;margin:.5em 0}";

struct Font {
    PlatFontFace* face;
    bool underline;
    int32_t ascent, height;
};

struct Canvas {
    uint32_t* px;
    int32_t w, h;
    litehtml::position clip;
    bool clipped;
};

uint32_t decodeUtf8(const unsigned char*& p)
{
    uint32_t c = *p++;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra)
        c &= 0x3Fu >> extra;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra)
        c = (c << 6) | (*p++ & 0x3Fu);
    return extra ? 0xFFFDu : c;
}

bool startsNoCase(const std::string& s, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

bool isFileUrl(const std::string& u) { return startsNoCase(u, "file://"); }
bool isWebUrl(const std::string& u) { return startsNoCase(u, "http://") || startsNoCase(u, "https://"); }

// An address relative to the page's own.
std::string resolveUrl(const std::string& base, const std::string& href)
{
    if (isFileUrl(href) || isWebUrl(href))
        return href;
    if (href.find(':') != std::string::npos && href.find(':') < href.find('/'))
        return ""; // another scheme: nothing we open
    if (isWebUrl(base) && !href.empty() && href[0] == '/') {
        const size_t hostEnd = base.find('/', base.find("//") + 2);
        return base.substr(0, hostEnd) + href;
    }
    const size_t slash = base.rfind('/');
    const size_t schemeEnd = base.find("//") + 2;
    if (slash == std::string::npos || slash < schemeEnd)
        return base.substr(0, schemeEnd) + href;
    return base.substr(0, slash + 1) + href;
}

class Container;

struct Pending {
    uint64_t generation = 0;
    std::string url;
    std::string html;
};

struct Cookie {
    std::string name, value;
};

struct Panel {
    bool started = false;
    int32_t width = 0, height = 0;
    std::atomic<int32_t> enabled{0};
    std::atomic<WebpaneCallback> callbacks[WEBPANE_CALLBACKS] = {};
    // the fetcher's side
    std::thread worker;
    std::mutex m; // guards the fields below
    std::condition_variable wake;
    bool quit = false;
    std::string wanted;
    uint64_t wantedGeneration = 0;
    std::unique_ptr<Pending> arrived;
    std::vector<Cookie> cookies;
    std::atomic<int32_t> busy{0};
    // the main thread's side
    litehtml::context context;
    std::unique_ptr<Container> container;
    litehtml::document::ptr doc;
    std::string url, title;
    int32_t scrollY = 0;
    uint64_t generation = 0; // of the page shown
};

// Never destroyed: a panel left started at exit must not end the program.
Panel& panel()
{
    static Panel* p = new Panel;
    return *p;
}

void fire(int32_t number, int32_t argument)
{
    if (number > 0 && number < WEBPANE_CALLBACKS)
        if (WebpaneCallback fn = panel().callbacks[number].load())
            fn(argument);
}

class Container final : public litehtml::document_container {
public:
    std::string baseUrl;
    std::string clicked; // the address of a link let go of in this call

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override
    {
        std::string family = faceName ? faceName : "sans-serif";
        family = family.substr(0, family.find(','));
        family.erase(std::remove(family.begin(), family.end(), '"'), family.end());
        family.erase(std::remove(family.begin(), family.end(), '\''), family.end());
        const uint32_t style = (weight >= 600 ? uint32_t{PLATFONT_BOLD} : 0u) |
            (italic == litehtml::fontStyleItalic ? uint32_t{PLATFONT_ITALIC} : 0u);
        std::string path;
        int32_t index = 0;
        uint32_t synth = 0;
        if (!platfont_Match(family.c_str(), style, &path, &index, &synth))
            return 0;
        PlatFontFace* face = platfont_Open(path.c_str(), index, std::clamp(size, 1, 512), synth);
        if (!face)
            return 0;
        Font* f = new Font{face, (decoration & litehtml::font_decoration_underline) != 0, platfont_Ascent(face),
                           platfont_LineHeight(face)};
        if (fm) {
            fm->ascent = f->ascent;
            fm->descent = f->height - f->ascent;
            fm->height = f->height;
            fm->x_height = f->ascent / 2;
            fm->draw_spaces = f->underline;
        }
        return reinterpret_cast<litehtml::uint_ptr>(f);
    }
    void delete_font(litehtml::uint_ptr h) override
    {
        Font* f = reinterpret_cast<Font*>(h);
        if (!f)
            return;
        platfont_Close(f->face);
        delete f;
    }
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr h) override
    {
        Font* f = reinterpret_cast<Font*>(h);
        if (!f || !text)
            return 0;
        int w = 0;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;)
            w += platfont_Advance(f->face, decodeUtf8(p));
        return w;
    }
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr h,
                   litehtml::web_color color, const litehtml::position& pos) override
    {
        Canvas* c = reinterpret_cast<Canvas*>(hdc);
        Font* f = reinterpret_cast<Font*>(h);
        if (!c || !f || !text)
            return;
        int32_t x = pos.x;
        std::vector<uint32_t> sheet;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
            const uint32_t code = decodeUtf8(p);
            const int32_t adv = platfont_Advance(f->face, code);
            // A little room each side for overhanging strokes.
            const int32_t sw = adv + 8, sh = f->height;
            if (sw > 0 && sh > 0) {
                sheet.assign(static_cast<size_t>(sw) * static_cast<size_t>(sh), 0);
                platfont_DrawChar(f->face, code, sheet.data(), sw, sh, 4, 0);
                for (int32_t yy = 0; yy < sh; ++yy)
                    for (int32_t xx = 0; xx < sw; ++xx)
                        blend(c, x - 4 + xx, pos.y + yy, color, sheet[static_cast<size_t>(yy * sw + xx)] & 0xFF);
            }
            x += adv;
        }
        if (f->underline)
            fill(c, litehtml::position(pos.x, pos.y + f->ascent + 1, x - pos.x, 1), color);
    }
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override
    {
        Canvas* c = reinterpret_cast<Canvas*>(hdc);
        const litehtml::position& p = marker.pos;
        fill(c, litehtml::position(p.x + p.width / 4, p.y + p.height / 4, p.width / 2, p.height / 2), marker.color);
    }
    // Pictures are not shown: the service's pages are text and colour.
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override
    {
        sz.width = sz.height = 0;
    }
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        Canvas* c = reinterpret_cast<Canvas*>(hdc);
        // The root's background covers the whole canvas.
        fill(c, bg.is_root && c ? litehtml::position(0, 0, c->w, c->h) : bg.clip_box, bg.color);
    }
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p, bool) override
    {
        Canvas* c = reinterpret_cast<Canvas*>(hdc);
        auto side = [&](const litehtml::border& e, litehtml::position r) {
            if (e.width > 0 && e.style > litehtml::border_style_hidden)
                fill(c, r, e.color);
        };
        side(b.top, litehtml::position(p.x, p.y, p.width, b.top.width));
        side(b.bottom, litehtml::position(p.x, p.bottom() - b.bottom.width, p.width, b.bottom.width));
        side(b.left, litehtml::position(p.x, p.y, b.left.width, p.height));
        side(b.right, litehtml::position(p.right() - b.right.width, p.y, b.right.width, p.height));
    }
    void set_caption(const litehtml::tchar_t* caption) override { panel().title = caption ? caption : ""; }
    void set_base_url(const litehtml::tchar_t* base) override
    {
        if (base && *base)
            baseUrl = resolveUrl(baseUrl, base);
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override
    {
        if (url)
            clicked = url;
    }
    void set_cursor(const litehtml::tchar_t* cursor) override
    {
        const std::string c = cursor ? cursor : "";
        if (c == "pointer")
            fire(WEBPANE_CB_CURSOR, 0);
        else if (c == "text")
            fire(WEBPANE_CB_CURSOR, 1);
        else if (c == "wait" || c == "progress")
            fire(WEBPANE_CB_CURSOR, 2);
        else
            fire(WEBPANE_CB_CURSOR_RESET, 0);
    }
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        for (char& ch : text) {
            if (tt == litehtml::text_transform_uppercase && ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
            else if (tt == litehtml::text_transform_lowercase && ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    // Outside style sheets are not fetched: the pages carry their styles.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override
    {
        clip = pos;
        clipped = true;
    }
    void del_clip() override { clipped = false; }
    void get_client_rect(litehtml::position& client) const override
    {
        client = litehtml::position(0, 0, panel().width, panel().height);
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = panel().width;
        media.height = media.device_height = panel().height;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture = "";
    }

    litehtml::position clip;
    bool clipped = false;

private:
    void blend(Canvas* c, int32_t x, int32_t y, litehtml::web_color col, uint32_t cover)
    {
        if (cover == 0 || x < 0 || y < 0 || x >= c->w || y >= c->h || !inClip(x, y))
            return;
        const uint32_t a = cover * col.alpha / 255;
        uint32_t& d = c->px[static_cast<size_t>(y) * static_cast<size_t>(c->w) + static_cast<size_t>(x)];
        auto mix = [a](uint32_t dst, uint32_t src) { return (src * a + dst * (255 - a)) / 255; };
        const uint32_t r = mix((d >> 16) & 0xFF, col.red), g = mix((d >> 8) & 0xFF, col.green),
                       b = mix(d & 0xFF, col.blue);
        d = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    bool inClip(int32_t x, int32_t y) const
    {
        if (!clipped)
            return true;
        return x >= clip.x && y >= clip.y && x < clip.right() && y < clip.bottom();
    }
    void fill(Canvas* c, const litehtml::position& r, litehtml::web_color col)
    {
        if (!c || col.alpha == 0)
            return;
        const int32_t x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        const int32_t x1 = std::min(c->w, r.right()), y1 = std::min(c->h, r.bottom());
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                blend(c, x, y, col, 255);
    }
};

// ---- the fetcher thread

size_t collect(char* data, size_t size, size_t count, void* user)
{
    std::string* out = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (out->size() + n > kMaxPage)
        return 0; // ends the transfer
    out->append(data, n);
    return n;
}

std::string errorPage(const char* what)
{
    return std::string("<html><head><title>Error</title></head><body><h1>Cannot show the page</h1><p>") + what +
        "</p></body></html>";
}

// A page of the working folder ("file://name" or "file:///path").
std::string readFilePage(const std::string& url)
{
    const std::string path = url.substr(7);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return errorPage("The file cannot be read.");
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && s.size() <= kMaxPage)
        s.append(buf, n);
    std::fclose(f);
    return s.size() > kMaxPage ? errorPage("The page is too large.") : s;
}

void keepCookies(CURL* curl)
{
    struct curl_slist* list = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return;
    std::vector<Cookie> jar;
    // Netscape lines: domain, tailmatch, path, secure, expires, name, value (tabs).
    for (struct curl_slist* l = list; l; l = l->next) {
        std::vector<std::string> f;
        std::string line = l->data ? l->data : "";
        size_t at = 0;
        for (int i = 0; i < 6; ++i) {
            const size_t tab = line.find('\t', at);
            if (tab == std::string::npos)
                break;
            f.push_back(line.substr(at, tab - at));
            at = tab + 1;
        }
        if (f.size() == 6)
            jar.push_back({f[5], line.substr(at)});
    }
    curl_slist_free_all(list);
    Panel& p = panel();
    std::lock_guard<std::mutex> lock(p.m);
    p.cookies = std::move(jar);
}

void fetcher()
{
    Panel& p = panel();
    CURL* curl = curl_easy_init();
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, ""); // the cookie engine, in memory only
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        // Pages of the web never lead into the machine's files.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, kFetchSeconds);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L); // a missing page shows as one
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    }
    std::unique_lock<std::mutex> lock(p.m);
    for (;;) {
        p.wake.wait(lock, [&] { return p.quit || !p.wanted.empty(); });
        if (p.quit)
            break;
        const std::string url = std::move(p.wanted);
        p.wanted.clear();
        const uint64_t generation = p.wantedGeneration;
        lock.unlock();
        std::string html;
        if (isFileUrl(url)) {
            html = readFilePage(url);
        } else if (!curl) {
            html = errorPage("The page cannot be fetched.");
        } else {
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &html);
            if (curl_easy_perform(curl) != CURLE_OK)
                html = errorPage("The page cannot be fetched.");
            keepCookies(curl);
        }
        lock.lock();
        if (generation == p.wantedGeneration && !p.quit) {
            p.arrived = std::make_unique<Pending>(Pending{generation, url, std::move(html)});
            p.busy = 0;
            lock.unlock();
            fire(WEBPANE_CB_PAGE_CHANGED, 0);
            fire(WEBPANE_CB_RENDER, 0);
            lock.lock();
        }
    }
    lock.unlock();
    if (curl)
        curl_easy_cleanup(curl);
}

// Makes a page that has arrived the current one (main thread).
void adopt()
{
    Panel& p = panel();
    std::unique_ptr<Pending> page;
    {
        std::lock_guard<std::mutex> lock(p.m);
        page = std::move(p.arrived);
    }
    if (!page || !p.container)
        return;
    p.doc.reset();
    p.title.clear();
    p.url = page->url;
    p.container->baseUrl = page->url;
    p.scrollY = 0;
    p.generation = page->generation;
    p.doc = litehtml::document::createFromUTF8(page->html.c_str(), p.container.get(), &p.context);
    if (p.doc)
        p.doc->render(p.width);
}

void openResolved(const std::string& href)
{
    Panel& p = panel();
    const std::string target = resolveUrl(p.url, href);
    // A page of the web opens pages of the web only.
    if (target.empty() || (isWebUrl(p.url) && !isWebUrl(target)))
        return;
    webpane_OpenURL(target.c_str());
}

void copyOut(const std::string& s, char* buf, int32_t size, int32_t* length)
{
    *length = 0;
    if (!buf || size < 1)
        return;
    const size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
    *length = static_cast<int32_t>(n);
}

bool nameMatches(const std::string& name, const char* pattern)
{
    const size_t n = std::strlen(pattern);
    if (n > 0 && pattern[n - 1] == '*')
        return name.compare(0, n - 1, pattern, n - 1) == 0;
    return name == pattern;
}

} // namespace

int32_t webpane_InitEx2(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    Panel& p = panel();
    if (p.started)
        webpane_ShutDown();
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || bytesPerPixel != 4)
        return -1;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return -1;
    p.width = width;
    p.height = height;
    p.context.load_master_stylesheet(kMasterCss);
    p.container = std::make_unique<Container>();
    p.quit = false;
    try {
        p.worker = std::thread(fetcher);
    } catch (const std::system_error&) {
        p.container.reset();
        curl_global_cleanup();
        return -1;
    }
    p.started = true;
    return 0;
}

void webpane_ShutDown()
{
    Panel& p = panel();
    if (!p.started)
        return;
    {
        std::lock_guard<std::mutex> lock(p.m);
        p.quit = true;
        p.wanted.clear();
        p.arrived.reset();
        p.cookies.clear();
    }
    p.wake.notify_all();
    p.worker.join();
    for (auto& cb : p.callbacks)
        cb = nullptr;
    p.doc.reset();
    p.container.reset();
    p.context = litehtml::context();
    p.url.clear();
    p.title.clear();
    p.enabled = 0;
    p.busy = 0;
    p.scrollY = 0;
    p.started = false;
    curl_global_cleanup();
}

void webpane_EnableRender(int32_t on) { panel().enabled = on ? 1 : 0; }

void webpane_SetCallback(int32_t number, WebpaneCallback fn)
{
    if (number > 0 && number < WEBPANE_CALLBACKS)
        panel().callbacks[number] = fn;
}

int32_t webpane_OpenURL(const char* url)
{
    Panel& p = panel();
    if (!p.started || !url)
        return -1;
    const std::string u = url;
    if (!isFileUrl(u) && !isWebUrl(u))
        return -1;
    {
        std::lock_guard<std::mutex> lock(p.m);
        p.wanted = u;
        ++p.wantedGeneration;
        p.busy = 1;
    }
    p.wake.notify_all();
    return 0;
}

int32_t webpane_Render(uint32_t* pixels)
{
    Panel& p = panel();
    if (!p.started || !pixels || !p.enabled)
        return 0;
    adopt();
    if (!p.doc)
        return 0;
    const size_t n = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    std::fill(pixels, pixels + n, 0xFFFFFFFFu);
    Canvas c{pixels, p.width, p.height, litehtml::position(0, 0, p.width, p.height), false};
    p.container->clipped = false;
    const litehtml::position clip(0, 0, p.width, p.height);
    p.doc->draw(reinterpret_cast<litehtml::uint_ptr>(&c), 0, -p.scrollY, &clip);
    return 1;
}

int32_t webpane_GetTitle(char* buf, int32_t size)
{
    adopt();
    int32_t n = 0;
    copyOut(panel().title, buf, size, &n);
    return n;
}

int32_t webpane_GetMetaValue(const char* name, char* buf, int32_t size)
{
    adopt();
    Panel& p = panel();
    int32_t n = 0;
    copyOut("", buf, size, &n);
    if (!p.doc || !name || !p.doc->root())
        return 0;
    for (const litehtml::element::ptr& e : p.doc->root()->select_all("meta")) {
        const char* nm = e->get_attr("name");
        if (nm && strcasecmp(nm, name) == 0) {
            const char* content = e->get_attr("content");
            copyOut(content ? content : "", buf, size, &n);
            return n;
        }
    }
    return 0;
}

void webpane_OnMouse(int32_t x, int32_t y, uint32_t flags)
{
    Panel& p = panel();
    if (!p.started)
        return;
    adopt();
    if (!p.doc)
        return;
    litehtml::position::vector boxes;
    const int32_t docY = y + p.scrollY;
    bool redraw = false;
    p.container->clicked.clear();
    if (flags & WEBPANE_MOVE)
        redraw = p.doc->on_mouse_over(x, docY, x, y, boxes);
    else if (flags & WEBPANE_LEFT_DOWN)
        redraw = p.doc->on_lbutton_down(x, docY, x, y, boxes);
    else if (flags & WEBPANE_LEFT_UP)
        redraw = p.doc->on_lbutton_up(x, docY, x, y, boxes);
    if (redraw)
        fire(WEBPANE_CB_RENDER, 0);
    if (!p.container->clicked.empty()) {
        const std::string href = p.container->clicked;
        p.container->clicked.clear();
        openResolved(href);
    }
}

void webpane_OnKeyDown(int32_t key)
{
    Panel& p = panel();
    if (!p.started)
        return;
    adopt();
    if (!p.doc)
        return;
    const int32_t most = std::max(0, p.doc->height() - p.height);
    int32_t y = p.scrollY;
    switch (key) {
    case 0x26:
        y -= kScrollStep;
        break; // Up
    case 0x28:
        y += kScrollStep;
        break; // Down
    case 0x21:
        y -= p.height - kScrollStep;
        break; // Page Up
    case 0x22:
        y += p.height - kScrollStep;
        break; // Page Down
    case 0x24:
        y = 0;
        break; // Home
    case 0x23:
        y = most;
        break; // End
    default:
        return;
    }
    y = std::clamp(y, 0, most);
    if (y != p.scrollY) {
        p.scrollY = y;
        fire(WEBPANE_CB_RENDER, 0);
    }
}

// The service's pages have no text fields here: key-up and characters are taken and unused.
void webpane_OnKeyUp(int32_t) {}
void webpane_OnChar(int32_t) {}

int32_t webpane_GetCookieValue(const char* name, char* buf, int32_t size)
{
    Panel& p = panel();
    int32_t n = 0;
    copyOut("", buf, size, &n);
    if (!name)
        return 0;
    std::lock_guard<std::mutex> lock(p.m);
    for (const Cookie& c : p.cookies)
        if (c.name == name) {
            copyOut(c.value, buf, size, &n);
            return n;
        }
    return 0;
}

int32_t webpane_GetCookieBufferData(const char* pattern, char* buf, int32_t size)
{
    Panel& p = panel();
    int32_t n = 0;
    copyOut("", buf, size, &n);
    if (!pattern)
        return 0;
    std::string all;
    {
        std::lock_guard<std::mutex> lock(p.m);
        for (const Cookie& c : p.cookies)
            if (nameMatches(c.name, pattern))
                all += c.name + "=" + c.value + ";";
    }
    copyOut(all, buf, size, &n);
    return n;
}

int32_t webpane_Busy() { return panel().busy.load(); }
