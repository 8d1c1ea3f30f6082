/*
 * Answers a test's web requests from a background thread, one connection at a time, closing each
 * after its reply. The constructor listens on a port the system picks and then starts the thread;
 * the test reaches it through url() and checks asked() afterwards. The pages do not change once
 * the thread runs and are read without a lock, while the list of paths is shared and guarded by
 * the mutex.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the web panel's tests: it serves fixed pages by
// path (with extra header lines such as cookies) and records the paths asked for.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"

namespace httptest {

struct Page {
    std::string body;
    // A last line without its "\r\n" would run into the Content-Length line that serve() adds
    // behind it.
    std::string headers; // extra lines, each ending "\r\n"
};

class HttpPeer {
public:
    explicit HttpPeer(std::map<std::string, Page> pages)
        : m_pages(std::move(pages))
    {
        pnet_Startup();
        m_listen = pnet_OpenTcp();
        // Port 0 lets the system choose a free one; m_port stays 0 when listening fails.
        if (m_listen != PNET_NO_SOCKET && pnet_Listen(m_listen, pnet_Address(127, 0, 0, 1), 0, 8) == 0)
            m_port = pnet_LocalPort(m_listen);
        m_thread = std::thread([this] { run(); });
    }
    ~HttpPeer()
    {
        // The thread must have ended before its listening socket is closed. It sees the flag
        // within about 10 ms when idle, or after the connection it is serving.
        m_quit = true;
        m_thread.join();
        pnet_Close(m_listen);
        pnet_Cleanup();
    }
    uint16_t port() const { return m_port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    std::vector<std::string> asked()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }

private:
    void run()
    {
        while (!m_quit) {
            if (pnet_Wait(m_listen, 0, 10) != 1)
                continue;
            uint32_t a = 0;
            uint16_t p = 0;
            const PlatSocket c = pnet_Accept(m_listen, &a, &p);
            if (c != PNET_NO_SOCKET)
                serve(c);
        }
    }
    void serve(PlatSocket c)
    {
        std::string request;
        char buf[2048];
        // Stops at the blank line that ends the headers; a silent client is dropped after 200
        // waits of 10 ms, about two seconds.
        for (int i = 0; i < 200 && request.find("\r\n\r\n") == std::string::npos; ++i) {
            if (pnet_Wait(c, 0, 10) != 1)
                continue;
            const int32_t n = pnet_Recv(c, buf, sizeof buf);
            if (n <= 0)
                break;
            request.append(buf, static_cast<size_t>(n));
        }
        const size_t sp = request.find(' ');
        const size_t sp2 = request.find(' ', sp + 1);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so substr(4, 2) gives "/a".
        const std::string path = sp == std::string::npos ? "" : request.substr(sp + 1, sp2 - sp - 1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Noted before the reply goes out, so a client that has its answer finds the path in
            // asked().
            m_asked.push_back(path);
        }
        const auto it = m_pages.find(path);
        std::string reply;
        if (it == m_pages.end()) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n" + it->second.headers +
                "Content-Length: " + std::to_string(it->second.body.size()) + "\r\n\r\n" + it->second.body;
        }
        size_t sent = 0;
        for (int i = 0; i < 500 && sent < reply.size(); ++i) {
            // A send may take just part of the reply; sent marks where the next one goes on.
            const int32_t n = pnet_Send(c, reply.data() + sent, static_cast<int32_t>(reply.size() - sent));
            if (n > 0)
                sent += static_cast<size_t>(n);
            else
                pnet_Wait(c, 1, 10);
        }
        pnet_Close(c);
    }

    std::map<std::string, Page> m_pages;
    PlatSocket m_listen = PNET_NO_SOCKET;
    uint16_t m_port = 0;
    std::atomic<bool> m_quit{false};
    std::mutex m_mutex;
    std::vector<std::string> m_asked;
    std::thread m_thread;
};

} // namespace httptest
