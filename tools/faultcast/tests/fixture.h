#pragma once
// Fixtures of the error-report tool's tests: a real SMTP server (aiosmtpd, in a process
// of its own), a scripted SMTP server of our own for the failure replies, running the
// built program, and small file helpers.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net.h"

namespace fc {

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);
// The text with every LF turned into CR LF.
std::string crlf(const std::string& text);
// "Faultcast.ini" as the tool writes it, with these values.
std::string iniText(const std::string& from, const std::string& email, int first, int timeout = 30000);

// aiosmtpd on a free port of 127.0.0.1, storing what it receives in a folder of its own.
class SmtpSink {
public:
    SmtpSink();
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    int port() const { return port_; }
    // Mails received so far.
    int count() const;
    // Mail n (from 1): the data as received, and its envelope lines (HELO argument,
    // sender, recipients).
    std::string mail(int n) const;
    std::vector<std::string> envelope(int n) const;

private:
    std::filesystem::path dir_;
    int pid_ = -1;
    int input_ = -1; // the server's standard input; closing it stops the server
    int port_ = 0;
};

// An SMTP server that answers from a script. Each connection gets the script from the
// start: the greeting, then one reply for each line received. A "3" reply to "DATA"
// takes the lines up to "." before the next reply. Replies are raw bytes (CR LF
// included); "<pause>" inside one sends it in pieces 100 ms apart; "<close>" closes the
// connection; "<silent>" answers nothing more. After the script the connection stays
// open until the client closes it.
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<std::string> script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    int connections() const { return connections_.load(); }
    // Every byte received, over all connections.
    std::string received() const;

private:
    void run();
    void serve(PlatSocket c);

    std::vector<std::string> script_;
    PlatSocket listen_ = PNET_NO_SOCKET;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

// A local port where nothing listens.
int closedPort();

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs a program in the working folder, its standard input from /dev/null, with the
// environment of this process less the display and every FAULTCAST_ variable, plus env
// (a later setting of a name replaces an earlier one).
RunResult runProgram(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env);

} // namespace fc
