/*
 * Serves one connection at a time on a background thread: a request is parsed, recorded under the
 * mutex, passed to the callback, and the text that comes back is sent before the socket is closed.
 * The constructor has the port open before it returns, so a client may connect to base() at once.
 * Test code reads the record as copies taken under the same mutex, while the thread keeps adding
 * to it. Destruction stops and joins the thread first and closes the sockets afterwards.
 */
#pragma once
// An HTTP server on 127.0.0.1 that keeps every request it got (method, path, body) and
// answers each with `reply(request)`: a whole HTTP reply, or "" to never answer (the
// connection is held open until the server stops).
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

class CaptureServer {
public:
    struct Request {
        std::string method, path, body;
    };
    using Reply = std::function<std::string(const Request&)>;

    explicit CaptureServer(Reply reply) : reply_(std::move(reply)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        // The bind asked for port 0, which lets the system pick a free one; getsockname is how the
        // chosen port becomes known to base().
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started in the constructor body because m_, got_ and held_ are declared after thread_
        // and must be constructed before Serve uses them.
        thread_ = std::thread([this] { Serve(); });
    }
    ~CaptureServer() {
        stop_ = true;
        // held_ has no lock of its own: the thread alone touches it until this join, and only then
        // is it walked here.
        thread_.join();
        for (int c : held_) close(c);
        close(fd_);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> l(m_);
        return got_;
    }
    size_t count() const {
        std::lock_guard<std::mutex> l(m_);
        return got_.size();
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms timeout brings the loop back to its stop_ check; a bare accept would block
            // the destructor's join until another client came.
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            Request r;
            if (!ReadRequest(c, r)) {
                close(c);
                continue;
            }
            {
                // Recorded before the callback runs, so count() called from inside it already
                // includes this request. The lock is released first, as the mutex is not recursive
                // and such a call would deadlock.
                std::lock_guard<std::mutex> l(m_);
                got_.push_back(r);
            }
            const std::string out = reply_(r);
            if (out.empty()) {
                held_.push_back(c);
                continue;
            }
            for (size_t off = 0; off < out.size();) {
                // send may take only part of the text, hence the offset. MSG_NOSIGNAL turns a
                // client that has hung up into an error return instead of a SIGPIPE that would
                // kill the test process.
                ssize_t w = send(c, out.data() + off, out.size() - off, MSG_NOSIGNAL);
                if (w <= 0) break;
                off += size_t(w);
            }
            close(c);
        }
    }
    static bool ReadRequest(int c, Request& r) {
        std::string data;
        char buf[4096];
        size_t headEnd = std::string::npos;
        // TCP may split the head anywhere, so the search covers all data so far; the last chunk
        // may also carry the start of the body, which is picked up below.
        while (headEnd == std::string::npos) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, size_t(n));
            headEnd = data.find("\r\n\r\n");
        }
        const std::string head = data.substr(0, headEnd);
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        r.method = head.substr(0, sp1);
        // For "POST /players HTTP/1.1", sp1 is 4 and sp2 is 13, so 8 characters from position 5
        // give "/players".
        r.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t length = 0;
        for (const char* key : {"Content-Length:", "content-length:"}) {
            size_t at = head.find(key);
            // 15 is the length of either spelling with its colon, and strtoul skips the blank that
            // follows. With no such header the length stays 0 and no more body is awaited.
            if (at != std::string::npos) length = size_t(std::strtoul(head.c_str() + at + 15, nullptr, 10));
        }
        // A client that sent "Expect: 100-continue" may hold its body back until it sees this
        // interim reply, which is 25 bytes with its blank line.
        if (head.find("100-continue") != std::string::npos) send(c, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
        r.body = data.substr(headEnd + 4);
        while (r.body.size() < length) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            r.body.append(buf, size_t(n));
        }
        return true;
    }

    Reply reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex m_;
    std::vector<Request> got_;
    std::vector<int> held_;
};

// A whole HTTP/1.1 reply.
inline std::string HttpReply(int code, const std::string& body) {
    // The announced length is the body's size in bytes, and "Connection: close" matches the server
    // closing the socket after the reply.
    return "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
