#pragma once
// Web requests on libcurl. A request runs on a worker thread; game code polls it or waits
// for it inside a waiting routine on the main thread:
//
//   auto req = wf::WebRequest::Get("https://example.org/ad/1.json");
//   co_await req->Wait();
//   if (req->ok()) Parse(req->text());
//
// Only https is fetched (plain http only from this machine's loopback address, for local
// servers and tests); redirects never leave https once there; replies are capped in size and
// time, so a hostile or broken server cannot stall or flood the game. Dropping a request
// cancels it at once.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "engine/core/Routine.h"

namespace wf {

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class State { Pending, Done, Failed };

    struct Options {
        long timeoutSeconds = 15;
        size_t maxBytes = 8u << 20;  // 8 MiB
        // Plain http to the loopback address (127.0.0.1, localhost, [::1]); never to others.
        bool allowPlainHttp = true;
        // Tests only: also allow file:// (never set by game code).
        bool allowFileScheme = false;
    };

    static std::shared_ptr<WebRequest> Get(const std::string& url);
    static std::shared_ptr<WebRequest> Get(const std::string& url, const Options& opts);
    static std::shared_ptr<WebRequest> PostJson(const std::string& url, const std::string& body,
                                                const std::vector<std::string>& headers, const Options& opts);
    static std::shared_ptr<WebRequest> PostJson(const std::string& url, const std::string& body,
                                                const std::vector<std::string>& headers = {});

    // Cancels a pending transfer and returns at once.
    ~WebRequest();

    bool isDone() const { return s_->state.load() != State::Pending; }
    bool ok() const { return s_->state.load() == State::Done && s_->status >= 200 && s_->status < 300; }
    State state() const { return s_->state.load(); }
    long status() const { return isDone() ? s_->status : 0; }
    const std::string& url() const { return url_; }
    // Valid once done.
    const std::string& text() const { return isDone() ? s_->body : kEmpty; }
    const std::vector<unsigned char>& bytes() const { return isDone() ? s_->bytes : kNoBytes; }
    const std::string& error() const { return isDone() ? s_->error : kEmpty; }

    // Awaitable inside a waiting routine.
    WaitUntil Wait() {
        auto self = shared_from_this();
        return WaitUntil{[self] { return self->isDone(); }};
    }
    // Blocks the calling thread (tools and tests only).
    void Join();

    // Whether an address may be fetched under these options (scheme and, for http, the host).
    static bool Allowed(const std::string& url, const Options& o);

    // Requests asked for since the process started, refused ones included: with no server
    // configured the game must leave this at zero.
    static uint64_t Started();

private:
    // What the worker thread writes; shared so that a dropped request never waits for it.
    struct Shared {
        std::atomic<State> state{State::Pending};
        std::atomic<bool> cancel{false};
        long status = 0;
        std::string body;
        std::vector<unsigned char> bytes;
        std::string error;
    };
    static const std::string kEmpty;
    static const std::vector<unsigned char> kNoBytes;

    WebRequest() = default;
    static std::shared_ptr<WebRequest> Start(const std::string& method, const std::string& url, const std::string& body,
                                             std::vector<std::string> headers, const Options& opts);
    static void Run(std::shared_ptr<Shared> s, std::string url, std::string method, std::string body,
                    std::vector<std::string> headers, Options opts);

    std::string url_;
    std::shared_ptr<Shared> s_ = std::make_shared<Shared>();
    std::thread worker_;
};

}  // namespace wf
