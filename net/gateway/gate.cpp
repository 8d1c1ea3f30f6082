/*
 * Asks a gateway one question per session over UDP and picks typed values out of the text that
 * comes back. gate_Open makes a session with its own socket, gate_Start hands it to a worker
 * thread, and gate_Poll, gate_GetReply and gate_Close follow in that order. The worker scrambles
 * the request and sends it through udp_SendTo, which adds the CRC frame; a reply passes the frame
 * check in udp_RecvFrom before it is unscrambled. Sessions share gate_Scrambler and s_list, whose
 * netStarted flag ties socket start-up and clean-up to the first open and the last close.
 */
#include "net/gateway/gate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/input/devlist.h"
#include "net/gateway/dgram.h"
#include "net/gateway/txt.h"
#include "net/gateway/wsock.h"
#include "platform/net.h"

// The public gateway is not a fixed part of this build: empty until configured.
char gate_ServerAddress[64] = "";
int32_t gate_ServerPort = 0;

namespace {

constexpr GateScrambler kDefaultScrambler = {"KESTREL", 0x6F4Du, 0x2C1Bu, 0x51A7u};
constexpr int32_t kBufferSize = 65536;
// One less than GATE_REPLY_SIZE, so a reply of full length still has room for its closing zero.
constexpr int32_t kMaxPayload = 65535;
constexpr uint32_t kBroadcast = 0xFFFFFFFFu;

// Only the low 16 bits survive, so wrap-around in the 32-bit product changes nothing. With an odd
// multiplier each step flips the parity of g.
uint32_t nextGen(uint32_t a, uint32_t g) { return (a * g + 1u) & 0xFFFFu; }

struct Generator {
    uint32_t x1, x2, x3;
};

// Three chained steps from the key hash: x1 starts the running offset, x2 is its step, x3 decides
// the reversal and seeds the byte stream. With the default multiplier, which is odd, an odd hash
// gives x1 even, x2 odd and x3 even, so no reversal.
Generator generatorOf(const char* key)
{
    const uint32_t a = gate_Scrambler.multiplier;
    Generator g{};
    g.x1 = nextGen(a, gate_KeyHash(key));
    g.x2 = nextGen(a, g.x1);
    g.x3 = nextGen(a, g.x2);
    return g;
}

void reverse(uint8_t* d, int32_t n)
{
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
        const uint8_t t = d[i];
        d[i] = d[j];
        d[j] = t;
    }
}

uint32_t elapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

} // namespace

GateScrambler gate_Scrambler = kDefaultScrambler;

void gate_ResetScrambler() { gate_Scrambler = kDefaultScrambler; }

// Sums c * c + i over the key, then adds its length and hashStart. For "AB" that is 4225 + 4357 +
// 2 = 8584, and 29487 with the default hashStart of 20903.
uint32_t gate_KeyHash(const char* key)
{
    if (!key)
        return gate_Scrambler.noKeyStart;
    const uint32_t len = static_cast<uint32_t>(std::strlen(key));
    uint32_t h = 0;
    for (uint32_t i = 0; i < len; ++i) {
        // Characters count as signed on every platform: byte 0xFF is -1 and adds 1, not 65025.
        const int32_t c = static_cast<int8_t>(key[i]);
        h += static_cast<uint32_t>(c * c) + i;
    }
    return h + len + gate_Scrambler.hashStart;
}

// Adds the key, perhaps reverses, adds a running offset, then adds a generator stream, all modulo
// 256. gate_Unscramble undoes these steps in the opposite order, so a change to one must be
// mirrored in the other.
void gate_Scramble(uint8_t* data, int32_t length, const char* key)
{
    if (!data || length < 1)
        return;
    const int32_t l = key ? static_cast<int32_t>(std::strlen(key)) : 0;
    const Generator gen = generatorOf(key);
    // l > 0 keeps i % l from dividing by zero when there is no key text.
    for (int32_t i = 0; l > 0 && i < length; ++i)
        data[i] = static_cast<uint8_t>(data[i] + static_cast<uint8_t>(key[i % l]));
    if (gen.x3 & 1u)
        reverse(data, length);
    // Byte i gains i plus s, and s grows by d each time: with s = 10 and d = 3 the first three
    // bytes gain 10, 14 and 18.
    uint8_t s = static_cast<uint8_t>(gen.x1);
    const uint8_t d = static_cast<uint8_t>(gen.x2);
    for (int32_t i = 0; i < length; ++i) {
        data[i] = static_cast<uint8_t>(data[i] + (i % 256) + s);
        s = static_cast<uint8_t>(s + d);
    }
    uint32_t g = gen.x3;
    for (int32_t i = 0; i < length; ++i) {
        // Stepped before use, so the first byte gets the value after x3, not x3 itself.
        g = nextGen(gate_Scrambler.multiplier, g);
        data[i] = static_cast<uint8_t>(data[i] + static_cast<uint8_t>(g));
    }
}

void gate_Unscramble(uint8_t* data, int32_t length, const char* key)
{
    if (!data || length < 1)
        return;
    const int32_t l = key ? static_cast<int32_t>(std::strlen(key)) : 0;
    const Generator gen = generatorOf(key);
    // The stream depends on the position alone, not on the data, so it can be replayed forwards
    // from x3 and subtracted.
    uint32_t g = gen.x3;
    for (int32_t i = 0; i < length; ++i) {
        g = nextGen(gate_Scrambler.multiplier, g);
        data[i] = static_cast<uint8_t>(data[i] - static_cast<uint8_t>(g));
    }
    uint8_t s = static_cast<uint8_t>(gen.x1);
    const uint8_t d = static_cast<uint8_t>(gen.x2);
    for (int32_t i = 0; i < length; ++i) {
        data[i] = static_cast<uint8_t>(data[i] - (i % 256) - s);
        s = static_cast<uint8_t>(s + d);
    }
    // Must come before the key is taken off, since key letters were added by position before the
    // reversal.
    if (gen.x3 & 1u)
        reverse(data, length);
    for (int32_t i = 0; l > 0 && i < length; ++i)
        data[i] = static_cast<uint8_t>(data[i] - static_cast<uint8_t>(key[i % l]));
}

// ---- sockets

struct GateSocket {
    PlatSocket handle = PNET_NO_SOCKET;
    // The port actually bound, which can differ from the one asked for when the system chose it or
    // the search moved on.
    uint16_t localPort = 0;
    // udp_SendTo builds the framed datagram in sendBuf; recvBuf takes the raw one, which
    // dgram_Decode changes in place.
    std::vector<uint8_t> sendBuf, recvBuf;
    int32_t spare = 0;
};

GateSocket* udp_Open(const UdpOption* options)
{
    int32_t localPort = 1024, sendSize = kBufferSize, recvSize = kBufferSize, broadcast = 1, search = 0, spare = 0;
    // A repeated id takes its last value; a null list leaves all the defaults.
    for (const UdpOption* o = options; o && o->id != UDP_OPT_END; ++o) {
        switch (o->id) {
        case UDP_OPT_LOCAL_PORT:
            localPort = o->value;
            break;
        case UDP_OPT_SEND_BUFFER:
            sendSize = o->value;
            break;
        case UDP_OPT_RECV_BUFFER:
            recvSize = o->value;
            break;
        case UDP_OPT_BROADCAST:
            broadcast = o->value;
            break;
        case UDP_OPT_PORT_SEARCH:
            search = o->value;
            break;
        case UDP_OPT_SPARE:
            spare = o->value;
            break;
        default:
            return nullptr;
        }
    }
    if (sendSize < 8 || recvSize < 8 || localPort < 0 || localPort > 0xFFFF) {
        pnet_SetLastError(PNET_EINVAL);
        wsock_ErrorText();
        return nullptr;
    }
    PlatSocket h = PNET_NO_SOCKET;
    if (!search) {
        h = pnet_OpenUdp(0, static_cast<uint16_t>(localPort));
    } else {
        // Tries the ports with the same remainder by 4096, lowest first: 5000 gives 904, 5000,
        // 9096 and so on up to 62344. A multiple of 4096 starts at port 0, which lets the system
        // pick, so one try is enough.
        for (int32_t p = localPort % 4096; p <= 0xFFFF && h == PNET_NO_SOCKET; p += 4096) {
            h = pnet_OpenUdp(0, static_cast<uint16_t>(p));
            if (p == 0)
                break; // the system chose and still failed
        }
    }
    if (h == PNET_NO_SOCKET) {
        wsock_ErrorText();
        return nullptr;
    }
    if (broadcast && pnet_EnableBroadcast(h) != 0) {
        wsock_ErrorText();
        pnet_Close(h);
        return nullptr;
    }
    GateSocket* s = new (std::nothrow) GateSocket;
    if (!s) {
        pnet_Close(h);
        return nullptr;
    }
    s->handle = h;
    s->localPort = pnet_LocalPort(h);
    s->sendBuf.assign(static_cast<size_t>(sendSize), 0);
    s->recvBuf.assign(static_cast<size_t>(recvSize), 0);
    s->spare = spare;
    return s;
}

void udp_Close(GateSocket* s)
{
    if (!s)
        return;
    pnet_Close(s->handle);
    delete s;
}

uint16_t udp_LocalPort(const GateSocket* s) { return s ? s->localPort : 0; }

int32_t udp_SendTo(GateSocket* s, uint32_t address, uint32_t port, const uint8_t* data, int32_t length)
{
    if (!s || port > 0xFFFF)
        return -1;
    // Goes in as the capacity and comes back as the framed length, which the send must match
    // exactly.
    int32_t size = static_cast<int32_t>(s->sendBuf.size());
    if (dgram_Encode(data, length, s->sendBuf.data(), &size) != 0)
        return -1;
    if (pnet_SendTo(s->handle, s->sendBuf.data(), size, address, static_cast<uint16_t>(port)) != size) {
        wsock_ErrorText();
        return -1;
    }
    return 0;
}

int32_t udp_RecvFrom(GateSocket* s, uint32_t* address, uint32_t* port, uint8_t* out, int32_t* length)
{
    if (!s || !out || !length || *length < 0)
        return -1;
    uint32_t from = 0;
    uint16_t fromPort = 0;
    const int32_t n =
        pnet_RecvFrom(s->handle, s->recvBuf.data(), static_cast<int32_t>(s->recvBuf.size()), &from, &fromPort);
    if (n < 0) {
        // An empty queue is ordinary for a polling caller, so it gets its own code and does not
        // touch the error text.
        if (pnet_LastError() == PNET_EWOULDBLOCK)
            return -2;
        wsock_ErrorText();
        return -1;
    }
    if (dgram_Decode(s->recvBuf.data(), n, out, length) != 0)
        return -1;
    if (address)
        *address = from;
    if (port)
        *port = fromPort;
    return 0;
}

// ---- sessions

struct GateSession {
    GateSession* prev = nullptr;
    GateSession* next = nullptr;
    std::string host;
    uint32_t port = 0;
    std::string request;
    uint32_t resendMs = 0, timeoutMs = 0;
    GateSocket* socket = nullptr;
    std::mutex mutex;
    // state is 1 during a run, 0 after a reply and -1 after a time-out; a stopped run leaves it at
    // 1, which gate_Poll reports as 0. stop is the caller's request, running the worker's own
    // mark.
    std::atomic<int32_t> running{0}, stop{0}, state{0};
    std::atomic<int32_t> begun{0}; // the worker has taken its first step
    std::thread worker;
    std::vector<uint8_t> reply; // GATE_REPLY_SIZE bytes
    // Counts the closing zero; 0 means no reply.
    int32_t replyLength = 0;
};

namespace {

struct GateList : DevList<GateSession> {
    // One wsock_Startup serves all sessions; the flag pairs it with a single wsock_Cleanup.
    bool netStarted = false;
};
GateList s_list;

void stopNetUse()
{
    if (s_list.netStarted) {
        wsock_Cleanup();
        s_list.netStarted = false;
    }
}

// First address of the host, or the limited broadcast address (which cannot be sent to
// with broadcast off, so the session times out).
uint32_t resolve(const char* host)
{
    uint32_t a = 0;
    const char* rest = nullptr;
    // A numeric address counts only if the text ends right after it; otherwise the name lookup
    // decides.
    if (txt_ParseIPv4(host, &a, &rest) && rest && *rest == 0)
        return a;
    if (pnet_LookupHost(host, &a) == 0)
        return a;
    return kBroadcast;
}

void worker(GateSession* s)
{
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->running = 1;
        s->state = 1;
        s->replyLength = 0;
        // Set after running, so when gate_Start stops waiting, gate_Poll cannot mistake a run that
        // has yet to begin for one that ended.
        s->begun = 1;
    }
    // The lookup comes before the clock starts and before stop is looked at, so its duration adds
    // to the time-out and can hold up gate_Stop.
    const uint32_t address = resolve(s->host.c_str());
    const auto start = std::chrono::steady_clock::now();
    auto lastSend = start;
    bool sent = false;
    uint8_t request[GATE_REQUEST_MAX + 1];
    std::vector<uint8_t> in(static_cast<size_t>(kMaxPayload));
    while (!s->stop) {
        if (elapsedMs(start) > s->timeoutMs) {
            s->state = -1;
            break;
        }
        if (!sent || elapsedMs(lastSend) > s->resendMs) {
            // Built anew for each send because gate_Scramble works in place. Text beyond 511 bytes
            // is cut, and the closing zero travels too: a 5-letter request is 6 bytes, 10 with the
            // frame word.
            const size_t n = std::min(s->request.size(), static_cast<size_t>(GATE_REQUEST_MAX));
            std::memcpy(request, s->request.data(), n);
            request[n] = 0;
            gate_Scramble(request, static_cast<int32_t>(n + 1), gate_Scrambler.key);
            (void)udp_SendTo(s->socket, address, s->port, request, static_cast<int32_t>(n + 1));
            // Set even when the send failed, so the next attempt also waits for resendMs.
            lastSend = std::chrono::steady_clock::now();
            sent = true;
        }
        uint32_t from = 0, fromPort = 0;
        int32_t length = kMaxPayload;
        // An empty queue, a socket error, a bad frame and a datagram from another address all end
        // the same way: a short sleep and another pass.
        if (udp_RecvFrom(s->socket, &from, &fromPort, in.data(), &length) == 0 && from == address) {
            gate_Unscramble(in.data(), length, gate_Scrambler.key);
            std::memcpy(s->reply.data(), in.data(), static_cast<size_t>(length));
            s->reply[static_cast<size_t>(length)] = 0;
            s->replyLength = length + 1;
            s->state = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // running drops last, once reply, replyLength and state are in place, because callers take 0
    // as leave to read them.
    std::lock_guard<std::mutex> lock(s->mutex);
    s->running = 0;
}

} // namespace

GateSession* gate_Open(const char* host, uint32_t port, const char* request, uint32_t resendMs, uint32_t timeoutMs,
                       uint32_t localPort)
{
    if (!host || !request)
        return nullptr;
    if (localPort < 4096)
        localPort = 4096;
    if (!s_list.netStarted) {
        (void)wsock_Startup();
        s_list.netStarted = true; // set even on failure: the socket then fails
    }
    GateSocket* sock = nullptr;
    // Each try runs udp_Open's own search, so raising the port by one moves to another remainder.
    // From 4096 the first try asks the system for a port.
    for (uint32_t i = 0; i < GATE_PORT_TRIES && !sock && localPort + i <= 0xFFFF; ++i) {
        const UdpOption opts[] = {{UDP_OPT_LOCAL_PORT, static_cast<int32_t>(localPort + i)},
                                  {UDP_OPT_SEND_BUFFER, kBufferSize},
                                  {UDP_OPT_RECV_BUFFER, kBufferSize},
                                  {UDP_OPT_BROADCAST, 0},
                                  {UDP_OPT_PORT_SEARCH, 1},
                                  {UDP_OPT_END, 0}};
        sock = udp_Open(opts);
    }
    GateSession* s = sock ? new (std::nothrow) GateSession : nullptr;
    if (s) {
        try {
            // Copies of the texts are kept, so the caller's strings need not outlive the call.
            s->reply.assign(GATE_REPLY_SIZE + 1, 0);
            s->host = host;
            s->request = request;
        } catch (const std::bad_alloc&) {
            delete s;
            s = nullptr;
        }
    }
    if (!s) {
        udp_Close(sock);
        if (s_list.count == 0)
            stopNetUse();
        return nullptr;
    }
    s->port = port;
    s->resendMs = resendMs;
    s->timeoutMs = timeoutMs;
    s->socket = sock;
    // Linked only once complete, so the failure path above has nothing to unlink.
    devlist_Append<GateSession>(s_list, s);
    return s;
}

int32_t gate_Start(GateSession* s)
{
    if (!s)
        return -1;
    if (s->running)
        return 0;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        // The old worker cleared running under this mutex and needs it no more, so joining with
        // the lock held cannot deadlock. Assigning over a joinable thread would end the program.
        if (s->worker.joinable())
            s->worker.join(); // an earlier run has ended
        s->running = 0;
        s->stop = 0;
        s->begun = 0;
        try {
            s->worker = std::thread(worker, s);
        } catch (const std::system_error&) {
            return -1;
        }
    }
    // Waits outside the lock, because the worker needs it for its first step.
    while (!s->begun)
        std::this_thread::yield();
    return 0;
}

int32_t gate_Stop(GateSession* s)
{
    if (!s)
        return -1;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->stop = 1;
    }
    // Joined outside the lock, because the worker takes the mutex for its last step.
    if (s->worker.joinable())
        s->worker.join();
    return 0;
}

int32_t gate_Poll(GateSession* s)
{
    if (!s)
        return -1;
    if (s->running)
        return 1;
    if (s->worker.joinable())
        s->worker.join(); // ended: the reply it wrote is now ours to read
    return s->state < 0 ? -1 : 0;
}

int32_t gate_IsRunning(GateSession* s) { return s ? s->running.load() : 0; }

int32_t gate_HasReply(GateSession* s) { return s && !s->running && s->replyLength > 0 ? 1 : 0; }

char* gate_GetReply(GateSession* s, int32_t* length)
{
    if (length)
        *length = 0;
    if (!gate_HasReply(s))
        return nullptr;
    char* copy = new (std::nothrow) char[static_cast<size_t>(s->replyLength)];
    if (!copy)
        return nullptr;
    std::memcpy(copy, s->reply.data(), static_cast<size_t>(s->replyLength));
    if (length)
        *length = s->replyLength;
    return copy;
}

void gate_FreeReply(char* copy) { delete[] copy; }

void gate_Close(GateSession* s)
{
    if (!s)
        return;
    // The worker uses both the socket and the session, so it must be joined before either goes.
    gate_Stop(s);
    udp_Close(s->socket);
    devlist_Unlink<GateSession>(s_list, s);
    delete s;
    if (s_list.count == 0)
        stopNetUse();
}

int32_t gate_OpenCount() { return s_list.count; }

uint16_t gate_LocalPort(const GateSession* s) { return s ? udp_LocalPort(s->socket) : 0; }

// outSize is looked at for text alone; the other kinds write four bytes, so out must point at an
// int32_t or uint32_t.
int32_t gate_GetVar(const char* reply, const char* name, int32_t kind, void* out, int32_t outSize)
{
    if (!reply || !name || kind < GATE_VAR_TEXT || kind > GATE_VAR_ADDRESS || !out ||
        (kind == GATE_VAR_TEXT && outSize < 1))
        return -1;
    char line[1024];
    char words[1024];
    char* table[8];
    const char* pos = reply;
    while (txt_ReadLine(pos, &pos, line, sizeof line) >= 0) {
        if (!line[0] || (line[0] == '/' && line[1] == '/'))
            continue;
        // A line needs the keyword, a name and a value to count.
        if (txt_SplitWords(line, words, table, 8) < 3)
            continue;
        if (!txt_EqualNoCase(table[0], "VAR") || !txt_EqualNoCase(table[1], name))
            continue;
        const char* value = table[2];
        if (kind == GATE_VAR_TEXT) {
            txt_CopyN(static_cast<char*>(out), value, outSize);
        } else if (kind == GATE_VAR_NUMBER) {
            int32_t v = 0, used = 0;
            // A value that does not parse still ends the search with 0, so a caller who must tell
            // presets the number.
            if (txt_ParseNumber(value, &v, &used))
                *static_cast<int32_t*>(out) = v;
        } else {
            uint32_t a = 0;
            if (!txt_ParseIPv4(value, &a, nullptr))
                a = 0;
            *static_cast<uint32_t*>(out) = a;
        }
        return 0;
    }
    return -1;
}
