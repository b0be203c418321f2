// A small HTTP load client for the gateway benchmarks: N connections send requests as fast as
// they are answered (kept alive or one connection per request), every reply is checked
// against the expected status and body, and the latency of each request is recorded. It can
// hold idle and slow connections open from other source addresses meanwhile, to show whether
// they keep the server from serving. Prints one line of key=value figures.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options
{
    std::string host = "127.0.0.1";
    int port = 80;
    std::string path = "/";
    std::string method = "GET";
    std::string body;
    std::vector<std::string> headers;
    int connections = 32;
    long requests = 20000;
    bool keepAlive = true;
    int expectStatus = 200;
    std::string expectBody;
    bool checkBody = false;
    std::string source;       // source address of the measured clients
    int idle = 0;             // connections that connect and say nothing
    int slow = 0;             // connections that send a request header a byte a second
    std::string attackSource; // their source address(es), comma separated
    int timeoutMs = 10000;
};

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool parseUrl(const std::string &url, Options &o)
{
    const std::string prefix = "http://";
    if (url.rfind(prefix, 0) != 0)
        return false;
    const std::string rest = url.substr(prefix.size());
    const auto slash = rest.find('/');
    const std::string hostPort = rest.substr(0, slash);
    o.path = slash == std::string::npos ? "/" : rest.substr(slash);
    const auto colon = hostPort.find(':');
    o.host = hostPort.substr(0, colon);
    o.port = colon == std::string::npos ? 80 : std::atoi(hostPort.c_str() + colon + 1);
    return true;
}

int connectTo(const Options &o, const std::string &source)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!source.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(o.port));
    ::inet_pton(AF_INET, o.host.c_str(), &remote.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return -1;
    }
    timeval tv{o.timeoutMs / 1000, (o.timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

bool sendAll(int fd, const std::string &data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

enum class Outcome { Ok, Wrong, Failed, OkClosing };

// Reads one reply; `pending` keeps bytes that arrived beyond it.
Outcome readReply(int fd, const Options &o, std::string &pending)
{
    char chunk[65536];
    std::size_t headerEnd;
    while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return Outcome::Failed;
        pending.append(chunk, static_cast<std::size_t>(n));
    }
    const std::string header = pending.substr(0, headerEnd + 4);
    int status = 0;
    std::sscanf(header.c_str(), "HTTP/1.%*d %d", &status);
    std::string lower = header;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const auto lengthAt = lower.find("\r\ncontent-length:");
    if (lengthAt == std::string::npos)
        return Outcome::Wrong;
    const std::size_t length = std::strtoull(header.c_str() + lengthAt + 17, nullptr, 10);
    pending.erase(0, headerEnd + 4);
    while (pending.size() < length) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return Outcome::Wrong; // fewer bytes than announced
        pending.append(chunk, static_cast<std::size_t>(n));
    }
    const bool same = status == o.expectStatus &&
                      (!o.checkBody || (length == o.expectBody.size() &&
                                        std::memcmp(pending.data(), o.expectBody.data(), length) == 0));
    pending.erase(0, length);
    if (!same)
        return Outcome::Wrong;
    return lower.find("\r\nconnection: close") != std::string::npos ? Outcome::OkClosing : Outcome::Ok;
}

std::string requestText(const Options &o)
{
    std::string text =
        o.method + " " + o.path + " HTTP/1.1\r\nHost: " + o.host + ":" + std::to_string(o.port) + "\r\n";
    for (const std::string &h : o.headers)
        text += h + "\r\n";
    if (!o.body.empty() || o.method == "POST")
        text += "Content-Length: " + std::to_string(o.body.size()) + "\r\n";
    if (!o.keepAlive)
        text += "Connection: close\r\n";
    return text + "\r\n" + o.body;
}

std::vector<std::string> split(const std::string &text, char sep)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

int usage()
{
    std::fputs(
        "usage: kivo-httpload URL [--method M] [--body-file F] [--header 'K: V']... [--connections N]\n"
        "       [--requests N] [--no-keep-alive] [--expect-status S] [--expect-file F] [--source ADDR]\n"
        "       [--idle N] [--slow N] [--attack-source ADDR[,ADDR…]] [--timeout-ms MS]\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (argc < 2 || !parseUrl(argv[1], o))
        return usage();
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--method" && more)
            o.method = argv[++i];
        else if (a == "--body-file" && more)
            o.body = readFile(argv[++i]);
        else if (a == "--header" && more)
            o.headers.emplace_back(argv[++i]);
        else if (a == "--connections" && more)
            o.connections = std::atoi(argv[++i]);
        else if (a == "--requests" && more)
            o.requests = std::atol(argv[++i]);
        else if (a == "--no-keep-alive")
            o.keepAlive = false;
        else if (a == "--expect-status" && more)
            o.expectStatus = std::atoi(argv[++i]);
        else if (a == "--expect-file" && more) {
            o.expectBody = readFile(argv[++i]);
            o.checkBody = true;
        } else if (a == "--source" && more)
            o.source = argv[++i];
        else if (a == "--idle" && more)
            o.idle = std::atoi(argv[++i]);
        else if (a == "--slow" && more)
            o.slow = std::atoi(argv[++i]);
        else if (a == "--attack-source" && more)
            o.attackSource = argv[++i];
        else if (a == "--timeout-ms" && more)
            o.timeoutMs = std::atoi(argv[++i]);
        else
            return usage();
    }

    // The idle and slow connections, spread over the attack addresses.
    const std::vector<std::string> attackers = split(o.attackSource, ',');
    std::vector<int> idle, slow;
    int refusedAttackers = 0;
    for (int i = 0; i < o.idle + o.slow; ++i) {
        const std::string source = attackers.empty() ? std::string() : attackers[i % attackers.size()];
        const int fd = connectTo(o, source);
        if (fd < 0) {
            ++refusedAttackers;
            continue;
        }
        (i < o.idle ? idle : slow).push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const std::string header = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n";
        for (std::size_t at = 0; !done; ++at) {
            for (const int fd : slow)
                ::send(fd, header.data() + (at % header.size()), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int t = 0; t < 10 && !done; ++t)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    const std::string request = requestText(o);
    std::atomic<long> next{0}, ok{0}, wrong{0}, failed{0};
    std::mutex latencyMutex;
    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(o.requests));
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < o.connections; ++c) {
        clients.emplace_back([&] {
            std::vector<double> mine;
            int fd = -1;
            std::string pending;
            while (next++ < o.requests) {
                const auto begin = Clock::now();
                if (fd < 0) {
                    fd = connectTo(o, o.source);
                    pending.clear();
                }
                Outcome outcome =
                    fd < 0 || !sendAll(fd, request) ? Outcome::Failed : readReply(fd, o, pending);
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
                const bool good = outcome == Outcome::Ok || outcome == Outcome::OkClosing;
                (good ? ok : outcome == Outcome::Wrong ? wrong : failed)++;
                if (!o.keepAlive || outcome != Outcome::Ok) {
                    if (fd >= 0)
                        ::close(fd);
                    fd = -1;
                }
            }
            if (fd >= 0)
                ::close(fd);
            std::lock_guard lock(latencyMutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread &t : clients)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // Whether the server still holds the attack connections open at the end.
    int attackersOpen = 0;
    for (const int fd : idle) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) == 0) // neither data nor the end: the server still holds it
            ++attackersOpen;
    }
    done = true;
    trickle.join();
    for (const int fd : idle)
        ::close(fd);
    for (const int fd : slow)
        ::close(fd);

    std::sort(latencies.begin(), latencies.end());
    const auto pct = [&](double p) {
        return latencies.empty() ? 0.0
                                 : latencies[std::min(latencies.size() - 1,
                                                      static_cast<std::size_t>(p * latencies.size()))];
    };
    std::printf(
        "requests=%ld ok=%ld wrong=%ld failed=%ld seconds=%.3f rps=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f "
        "attack_connected=%zu attack_refused=%d idle_still_open=%d\n",
        o.requests, ok.load(), wrong.load(), failed.load(), seconds, ok.load() / seconds, pct(0.50),
        pct(0.99), latencies.empty() ? 0.0 : latencies.back(), idle.size() + slow.size(), refusedAttackers,
        attackersOpen);
    return wrong.load() == 0 && failed.load() == 0 ? 0 : 1;
}
