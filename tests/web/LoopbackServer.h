#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: serves each connection with `reply(path)` until
// stopped, at most `maxConnections` of them, one at a time. Every request (its first line,
// headers and body) is kept for the test to read. A reply of LoopbackServer::kStall never
// answers: the connection is held open until the server stops.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    static inline const std::string kStall = "\x01stall";

    explicit LoopbackServer(std::function<std::string(const std::string&)> reply, int maxConnections = 8)
        : reply_(std::move(reply)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 16);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, maxConnections] {
            for (int i = 0; i < maxConnections && !stop_; ++i) {
                int c = accept(fd_, nullptr, nullptr);
                if (c < 0) break;
                const std::string req = ReadRequest(c);
                {
                    std::lock_guard<std::mutex> l(m_);
                    requests_.push_back(req);
                }
                const size_t sp = req.find(' ');
                std::string path = sp == std::string::npos ? "" : req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
                std::string out = reply_(path);
                if (out == kStall) {
                    while (!stop_) {
                        pollfd p{c, POLLIN, 0};
                        if (poll(&p, 1, 50) > 0) {
                            char b[256];
                            if (recv(c, b, sizeof b, 0) <= 0) break;  // the client gave up
                        }
                    }
                    close(c);
                    continue;
                }
                size_t off = 0;
                while (off < out.size()) {
                    // MSG_NOSIGNAL: a client that hangs up early must not kill the test.
                    ssize_t w = send(c, out.data() + off, out.size() - off, MSG_NOSIGNAL);
                    if (w <= 0) break;
                    off += size_t(w);
                }
                close(c);
            }
        });
    }
    ~LoopbackServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Whole requests seen so far ("GET /path HTTP/1.1\r\n...\r\n\r\nbody").
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }
    // How many requests asked for a path that starts with `prefix`.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& r : requests()) {
            const size_t sp = r.find(' ');
            if (sp != std::string::npos && r.compare(sp + 1, prefix.size(), prefix) == 0) ++n;
        }
        return n;
    }

private:
    // Headers, then as many body bytes as Content-Length says.
    static std::string ReadRequest(int c) {
        std::string req;
        char buf[4096];
        size_t want = std::string::npos;
        for (;;) {
            if (want != std::string::npos && req.size() >= want) break;
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, size_t(n));
            if (want == std::string::npos) {
                const size_t end = req.find("\r\n\r\n");
                if (end == std::string::npos) continue;
                size_t body = 0;
                for (const char* h : {"Content-Length:", "content-length:"})
                    if (size_t at = req.find(h); at != std::string::npos && at < end)
                        body = size_t(std::strtoul(req.c_str() + at + 15, nullptr, 10));
                want = end + 4 + body;
            }
        }
        return req;
    }

    std::function<std::string(const std::string&)> reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex m_;
    std::vector<std::string> requests_;
};

// A whole HTTP/1.1 reply with `body`.
inline std::string Http(int code, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
