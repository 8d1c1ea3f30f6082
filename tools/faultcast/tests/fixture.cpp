#include "tools/faultcast/tests/fixture.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace fc {

namespace {

namespace fs = std::filesystem;

fs::path freshDir(const char* tag)
{
    static std::atomic<int> serial{0};
    static const unsigned run = std::random_device{}();
    const fs::path p =
        fs::temp_directory_path() / (std::string(tag) + "-" + std::to_string(run) + "-" + std::to_string(serial++));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::vector<std::string> split(const std::string& s, const std::string& sep)
{
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        const size_t f = s.find(sep, at);
        if (f == std::string::npos) {
            parts.push_back(s.substr(at));
            return parts;
        }
        parts.push_back(s.substr(at, f - at));
        at = f + sep.size();
    }
}

// Sends all bytes; false when the client has gone.
bool sendAll(PlatSocket c, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int32_t n = pnet_Send(c, bytes.data() + sent, (int32_t)(bytes.size() - sent));
        if (n < 0) {
            if (pnet_LastError() != PNET_EWOULDBLOCK)
                return false;
            pnet_Wait(c, 1, 20);
            continue;
        }
        sent += (size_t)n;
    }
    return true;
}

} // namespace

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string iniText(const std::string& from, const std::string& email, int first, int timeout)
{
    return "//############################################\r\n"
           "// Dumpferry.exe INI file\r\n"
           "//############################################\r\n"
           "\r\n"
           "VERSION 1\r\n"
           "\r\n"
           "\r\n"
           "TIMEOUT " +
        std::to_string(timeout) + "\r\nFROM \"" + from + "\"\r\nEMAIL \"" + email + "\"\r\nFIRST " +
        std::to_string(first) + "\r\n\r\n";
}

SmtpSink::SmtpSink()
    : dir_(freshDir("fc-sink"))
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        ADD_FAILURE() << "no pipe for the SMTP server";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[0], 0);
    posix_spawn_file_actions_addclose(&fa, pipeFds[1]);
    const std::string script = std::string(FAULTCAST_TEST_DIR) + "/smtp_sink.py";
    const std::string dir = dir_.string();
    char* argv[] = {(char*)FAULTCAST_PYTHON, (char*)script.c_str(), (char*)dir.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, FAULTCAST_PYTHON, &fa, nullptr, argv, environ) != 0)
        ADD_FAILURE() << "the SMTP server did not start";
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFds[0]);
    input_ = pipeFds[1];
    fcntl(input_, F_SETFD, FD_CLOEXEC);
    pid_ = pid;
    for (int i = 0; i < 1000 && !port_; ++i) {
        const std::string p = readFile(dir_ / "port");
        if (!p.empty())
            port_ = std::atoi(p.c_str());
        else
            sleepMs(10);
    }
    if (!port_)
        ADD_FAILURE() << "the SMTP server gave no port";
}

SmtpSink::~SmtpSink()
{
    if (input_ >= 0)
        close(input_);
    if (pid_ > 0) {
        int status = 0;
        for (int i = 0; i < 300; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            sleepMs(10);
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

int SmtpSink::count() const
{
    int n = 0;
    while (fs::exists(dir_ / ("mail" + std::to_string(n + 1) + ".eml")))
        ++n;
    return n;
}

std::string SmtpSink::mail(int n) const { return readFile(dir_ / ("mail" + std::to_string(n) + ".eml")); }

std::vector<std::string> SmtpSink::envelope(int n) const
{
    std::string text = readFile(dir_ / ("mail" + std::to_string(n) + ".env"));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return split(text, "\n");
}

ScriptedServer::ScriptedServer(std::vector<std::string> script)
    : script_(std::move(script))
{
    pnet_Startup();
    listen_ = pnet_OpenTcp();
    if (listen_ == PNET_NO_SOCKET || pnet_Listen(listen_, pnet_Address(127, 0, 0, 1), 0, 4) != 0)
        ADD_FAILURE() << "the scripted server cannot listen";
    port_ = pnet_LocalPort(listen_);
    thread_ = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer()
{
    stop_ = true;
    thread_.join();
    pnet_Close(listen_);
    pnet_Cleanup();
}

std::string ScriptedServer::received() const
{
    std::lock_guard<std::mutex> g(mutex_);
    return received_;
}

void ScriptedServer::run()
{
    while (!stop_) {
        if (pnet_Wait(listen_, 0, 20) != 1)
            continue;
        const PlatSocket c = pnet_Accept(listen_, nullptr, nullptr);
        if (c == PNET_NO_SOCKET)
            continue;
        connections_++;
        serve(c);
        pnet_Close(c);
    }
}

void ScriptedServer::serve(PlatSocket c)
{
    size_t next = 0;
    bool silent = false;
    // Sends script line `next`; false when the connection is to end.
    auto reply = [&]() -> bool {
        if (silent || next >= script_.size())
            return true;
        const std::string r = script_[next++];
        if (r == "<close>")
            return false;
        if (r == "<silent>") {
            silent = true;
            return true;
        }
        const std::vector<std::string> pieces = split(r, "<pause>");
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i)
                sleepMs(100);
            if (!sendAll(c, pieces[i]))
                return false;
        }
        return true;
    };
    if (!reply())
        return;
    std::string pending;
    bool inData = false;
    std::string lastLine;
    char buf[4096];
    while (!stop_) {
        if (pnet_Wait(c, 0, 20) != 1)
            continue;
        const int32_t n = pnet_Recv(c, buf, sizeof buf);
        if (n < 0 && pnet_LastError() == PNET_EWOULDBLOCK)
            continue;
        if (n <= 0)
            return;
        {
            std::lock_guard<std::mutex> g(mutex_);
            received_.append(buf, (size_t)n);
        }
        pending.append(buf, (size_t)n);
        size_t end;
        while ((end = pending.find("\r\n")) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            if (inData) {
                if (line == ".") {
                    inData = false;
                    if (!reply())
                        return;
                }
                continue;
            }
            const size_t at = next;
            if (!reply())
                return;
            if (line == "DATA" && at < script_.size() && !script_[at].empty() && script_[at][0] == '3')
                inData = true;
        }
    }
}

int closedPort()
{
    pnet_Startup();
    const PlatSocket s = pnet_OpenTcp();
    int port = 0;
    if (pnet_Listen(s, pnet_Address(127, 0, 0, 1), 0, 1) == 0)
        port = pnet_LocalPort(s);
    pnet_Close(s);
    pnet_Cleanup();
    return port;
}

RunResult runProgram(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env)
{
    RunResult result;
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("FAULTCAST_", 0) == 0)
            continue;
        envText.push_back(v);
    }
    for (const auto& [k, v] : env) {
        // A later setting of a name replaces an earlier one.
        for (std::string& e : envText)
            if (e.rfind(k + "=", 0) == 0)
                e.clear();
        envText.push_back(k + "=" + v);
    }
    std::erase(envText, std::string());
    std::vector<char*> envp;
    for (std::string& s : envText)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = args;
    std::vector<char*> argv;
    for (std::string& s : argText)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const fs::path outDir = freshDir("fc-run");
    const std::string outPath = (outDir / "out").string(), errPath = (outDir / "err").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    result.out = readFile(outDir / "out");
    result.err = readFile(outDir / "err");
    std::error_code ec;
    fs::remove_all(outDir, ec);
    return result;
}

} // namespace fc
