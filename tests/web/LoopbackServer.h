#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: serves each connection with `reply(path)` until
// stopped, at most `maxConnections` of them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class LoopbackServer {
public:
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
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, maxConnections] {
            for (int i = 0; i < maxConnections && !stop_; ++i) {
                int c = accept(fd_, nullptr, nullptr);
                if (c < 0) break;
                char buf[4096];
                ssize_t n = read(c, buf, sizeof buf - 1);
                std::string req(buf, n > 0 ? size_t(n) : 0);
                std::string path = req.substr(4, req.find(' ', 4) - 4);
                std::string out = reply_(path);
                size_t off = 0;
                while (off < out.size()) {
                    ssize_t w = write(c, out.data() + off, out.size() - off);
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

private:
    std::function<std::string(const std::string&)> reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A whole HTTP/1.1 reply with `body`.
inline std::string Http(int code, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
