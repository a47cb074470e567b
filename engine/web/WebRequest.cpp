#include "engine/web/WebRequest.h"

#include <curl/curl.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include "engine/core/Log.h"

namespace wf {

const std::string WebRequest::kEmpty;
const std::vector<unsigned char> WebRequest::kNoBytes;

namespace {
std::atomic<uint64_t> g_started{0};

// Initialised once and never torn down: a cancelled transfer may still be finishing on its
// detached worker while the process exits.
void EnsureCurl() {
    static const bool once = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)once;
}

// Workers still running. A dropped request's worker is detached and ends on its own soon after
// (its transfer is aborted at the next progress call); the process waits a moment for such
// workers at exit, so that none is cut off holding its connection's memory.
struct Workers {
    std::mutex m;
    std::condition_variable done;
    int live = 0;
    void Enter() {
        std::lock_guard<std::mutex> l(m);
        ++live;
    }
    void Leave() {
        {
            std::lock_guard<std::mutex> l(m);
            --live;
        }
        done.notify_all();
    }
    void WaitABit() {
        std::unique_lock<std::mutex> l(m);
        done.wait_for(l, std::chrono::seconds(3), [&] { return live == 0; });
    }
};
// Never destroyed: a worker that outlives the wait at exit still finds its counter.
Workers& LiveWorkers() {
    static Workers* w = new Workers;
    return *w;
}
struct WaitAtExit {
    WaitAtExit() { LiveWorkers(); }
    ~WaitAtExit() { LiveWorkers().WaitABit(); }
};

struct Sink {
    std::vector<unsigned char>* out;
    size_t max;
    bool overflow = false;
};
size_t OnData(char* ptr, size_t size, size_t n, void* user) {
    auto* s = static_cast<Sink*>(user);
    size_t bytes = size * n;
    if (s->out->size() + bytes > s->max) {
        s->overflow = true;
        return 0;  // aborts the transfer
    }
    s->out->insert(s->out->end(), ptr, ptr + bytes);
    return bytes;
}
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;  // non-zero aborts
}

bool StartsWith(const std::string& s, const char* p) {
    const size_t n = std::char_traits<char>::length(p);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != p[i]) return false;
    return true;
}

// The host of an http(s) address, lower case, without user, port or brackets.
std::string HostOf(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return "";
    size_t end = url.find_first_of("/?#", start + 3);
    std::string auth = url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
    if (size_t at = auth.rfind('@'); at != std::string::npos) auth = auth.substr(at + 1);
    std::string host;
    if (!auth.empty() && auth[0] == '[') {
        const size_t close = auth.find(']');
        host = close == std::string::npos ? "" : auth.substr(1, close - 1);
    } else {
        host = auth.substr(0, auth.find(':'));
    }
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return host;
}
}  // namespace

bool WebRequest::Allowed(const std::string& url, const Options& o) {
    if (StartsWith(url, "https://")) return !HostOf(url).empty();
    if (StartsWith(url, "http://")) {
        const std::string host = HostOf(url);
        return o.allowPlainHttp && (host == "127.0.0.1" || host == "localhost" || host == "::1");
    }
    return o.allowFileScheme && StartsWith(url, "file://");
}

uint64_t WebRequest::Started() { return g_started.load(); }

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) { return Get(url, Options{}); }

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, const Options& opts) {
    return Start("GET", url, std::string(), {}, opts);
}

std::shared_ptr<WebRequest> WebRequest::PostJson(const std::string& url, const std::string& body,
                                                 const std::vector<std::string>& headers) {
    return PostJson(url, body, headers, Options{});
}

std::shared_ptr<WebRequest> WebRequest::PostJson(const std::string& url, const std::string& body,
                                                 const std::vector<std::string>& headers, const Options& opts) {
    auto h = headers;
    h.push_back("Content-Type: application/json; charset=utf-8");
    return Start("POST", url, body, std::move(h), opts);
}

std::shared_ptr<WebRequest> WebRequest::Start(const std::string& method, const std::string& url, const std::string& body,
                                              std::vector<std::string> headers, const Options& opts) {
    ++g_started;
    std::shared_ptr<WebRequest> r(new WebRequest());
    r->url_ = url;
    if (!Allowed(url, opts)) {
        r->s_->error = "refused: only https addresses are fetched (plain http only from this machine)";
        r->s_->state = State::Failed;
        Log::Warn("web: {} ({})", r->s_->error, url);
        return r;
    }
    // The library is set up here, before the wait at exit exists: what it registers for exit
    // (the TLS library's clean-up) then runs after that wait, never under a running worker.
    EnsureCurl();
    static WaitAtExit waitAtExit;
    LiveWorkers().Enter();
    r->worker_ = std::thread([s = r->s_, url, method, body, headers = std::move(headers), opts]() mutable {
        Run(std::move(s), std::move(url), std::move(method), std::move(body), std::move(headers), opts);
        LiveWorkers().Leave();
    });
    return r;
}

WebRequest::~WebRequest() {
    s_->cancel = true;
    if (worker_.joinable()) worker_.detach();  // it ends on its own, owning what it writes
}

void WebRequest::Join() {
    if (worker_.joinable()) worker_.join();
}

void WebRequest::Run(std::shared_ptr<Shared> s, std::string url, std::string method, std::string body,
                     std::vector<std::string> headers, Options opts) {
    auto fail = [&](std::string why) {
        s->error = std::move(why);
        s->bytes.clear();
        s->body.clear();
        s->state = State::Failed;
    };
    EnsureCurl();
    CURL* c = curl_easy_init();
    if (!c) return fail("cannot start a web request");
    struct curl_slist* hl = nullptr;
    for (auto& h : headers) hl = curl_slist_append(hl, h.c_str());
    const bool startedSecure = StartsWith(url, "https://");
    CURLcode rc = CURLE_OK;
    long code = 0;
    Sink sink{&s->bytes, opts.maxBytes};
    // Redirects are followed here, one hop at a time, so that each target is checked: never
    // another scheme, never from https down to http.
    for (int hop = 0;; ++hop) {
        curl_easy_reset(c);
        s->bytes.clear();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &s->cancel);
        curl_easy_setopt(c, CURLOPT_TIMEOUT, opts.timeoutSeconds);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, std::min(opts.timeoutSeconds, 10L));
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, opts.allowFileScheme ? "http,https,file" : "http,https");
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_USERAGENT, "Wrenfield/1.0");
        if (hl) curl_easy_setopt(c, CURLOPT_HTTPHEADER, hl);
        if (method == "POST") {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body.size()));
        }
        rc = curl_easy_perform(c);
        code = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        if (rc != CURLE_OK || code < 300 || code >= 400) break;
        char* next = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
        if (!next) break;  // a 3xx without a place to go is the reply itself
        const std::string target = next;
        if (hop >= 3 || !Allowed(target, opts) || (startedSecure && !StartsWith(target, "https://"))) {
            if (hl) curl_slist_free_all(hl);
            curl_easy_cleanup(c);
            return fail(hop >= 3 ? "too many redirects" : "refused redirect to " + target);
        }
        url = target;
    }
    if (hl) curl_slist_free_all(hl);
    curl_easy_cleanup(c);
    s->status = code;
    if (s->cancel) return fail("cancelled");
    if (sink.overflow) return fail("reply larger than " + std::to_string(opts.maxBytes) + " bytes");
    if (rc != CURLE_OK) return fail(curl_easy_strerror(rc));
    if (StartsWith(url, "file://") && s->status == 0) s->status = 200;
    s->body.assign(s->bytes.begin(), s->bytes.end());
    s->state = State::Done;
}

}  // namespace wf
