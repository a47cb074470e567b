#pragma once
// Web requests on libcurl. A request runs on a worker thread; game code polls it or waits
// for it inside a waiting routine on the main thread:
//
//   auto req = wf::WebRequest::Get("https://example.org/ad/1.json");
//   co_await req->Wait();
//   if (req->ok()) Parse(req->text());
//
// Only http and https are fetched; replies are capped in size and time, so a hostile or
// broken server cannot stall or flood the game.
#include <atomic>
#include <memory>
#include <mutex>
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

    ~WebRequest();

    bool isDone() const { return state_.load() != State::Pending; }
    bool ok() const { return state_.load() == State::Done && status_ >= 200 && status_ < 300; }
    State state() const { return state_.load(); }
    long status() const { return status_; }
    const std::string& url() const { return url_; }
    // Valid once done.
    const std::string& text() const { return body_; }
    const std::vector<unsigned char>& bytes() const { return bytes_; }
    const std::string& error() const { return error_; }

    // Awaitable inside a waiting routine.
    WaitUntil Wait() {
        auto self = shared_from_this();
        return WaitUntil{[self] { return self->isDone(); }};
    }
    // Blocks the calling thread (tools and tests only).
    void Join();

private:
    WebRequest() = default;
    void Run(std::string method, std::string body, std::vector<std::string> headers, Options opts);
    static bool SchemeAllowed(const std::string& url, const Options& o);

    std::string url_;
    std::atomic<State> state_{State::Pending};
    long status_ = 0;
    std::string body_;
    std::vector<unsigned char> bytes_;
    std::string error_;
    std::thread worker_;
};

}  // namespace wf
