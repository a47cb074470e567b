/*
 * Fetches one URL per object with libcurl on that object's own thread and leaves the reply, or an
 * error text, for another thread to read. Get and PostJson check the scheme first: a refused
 * address comes back already Failed with no thread started, otherwise Run does the whole transfer.
 * Run fills the plain fields first and stores the atomic state_ last, so readers must see isDone()
 * before touching the rest.
 */
#include "engine/web/WebRequest.h"

#include <curl/curl.h>
#include "engine/core/Log.h"

namespace wf {

namespace {
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};
// The function-local static is initialised exactly once even when several workers arrive together,
// so libcurl's global setup precedes every handle made here.
void EnsureCurl() { static CurlGlobal g; }

struct Sink {
    std::vector<unsigned char>* out;
    size_t max;
    bool overflow = false;
};
// libcurl calls this repeatedly as data arrives. A chunk that exactly reaches max is kept: with
// max 10 and 8 bytes held, 2 more fit, while 3 set overflow and stop the transfer.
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
}  // namespace

bool WebRequest::SchemeAllowed(const std::string& url, const Options& o) {
    if (url.rfind("https://", 0) == 0) return true;
    if (o.allowPlainHttp && url.rfind("http://", 0) == 0) return true;
    if (o.allowFileScheme && url.rfind("file://", 0) == 0) return true;
    return false;
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) { return Get(url, Options{}); }

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, const Options& opts) {
    std::shared_ptr<WebRequest> r(new WebRequest());
    r->url_ = url;
    if (!SchemeAllowed(url, opts)) {
        r->error_ = "refused: only http and https addresses are fetched";
        r->state_ = State::Failed;
        Log::Warn("web: {} ({})", r->error_, url);
        return r;
    }
    // The thread copies its arguments but holds only a raw pointer to the request, which stays
    // valid because the destructor joins.
    r->worker_ = std::thread(&WebRequest::Run, r.get(), "GET", std::string(), std::vector<std::string>(), opts);
    return r;
}

std::shared_ptr<WebRequest> WebRequest::PostJson(const std::string& url, const std::string& body,
                                                 const std::vector<std::string>& headers) {
    return PostJson(url, body, headers, Options{});
}

std::shared_ptr<WebRequest> WebRequest::PostJson(const std::string& url, const std::string& body,
                                                 const std::vector<std::string>& headers, const Options& opts) {
    std::shared_ptr<WebRequest> r(new WebRequest());
    r->url_ = url;
    if (!SchemeAllowed(url, opts)) {
        r->error_ = "refused: only http and https addresses are fetched";
        r->state_ = State::Failed;
        Log::Warn("web: {} ({})", r->error_, url);
        return r;
    }
    auto h = headers;
    h.push_back("Content-Type: application/json; charset=utf-8");
    r->worker_ = std::thread(&WebRequest::Run, r.get(), "POST", body, h, opts);
    return r;
}

// Dropping the last reference blocks until the worker has finished, which can take as long as the
// transfer's timeout.
WebRequest::~WebRequest() { Join(); }

void WebRequest::Join() {
    if (worker_.joinable()) worker_.join();
}

void WebRequest::Run(std::string method, std::string body, std::vector<std::string> headers, Options opts) {
    EnsureCurl();
    CURL* c = curl_easy_init();
    if (!c) {
        error_ = "cannot start a web request";
        state_ = State::Failed;
        return;
    }
    Sink sink{&bytes_, opts.maxBytes};
    curl_easy_setopt(c, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, opts.timeoutSeconds);
    // The default 15 s limit gives 10 s to connect; a 5 s limit gives 5 s.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, std::min(opts.timeoutSeconds, 10L));
    // Keeps libcurl from using signals for timeouts, which would be unsafe with transfers on
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    // Redirects stay on http(s): a server cannot bounce us to file:// or other schemes.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, opts.allowFileScheme ? "http,https,file" : "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Wrenfield/1.0");
    struct curl_slist* hl = nullptr;
    for (auto& h : headers) hl = curl_slist_append(hl, h.c_str());
    if (hl) curl_easy_setopt(c, CURLOPT_HTTPHEADER, hl);
    if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so body has to outlive the perform call; the
        // explicit size lets it contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body.size()));
    }
    CURLcode rc = curl_easy_perform(c);
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    if (hl) curl_slist_free_all(hl);
    curl_easy_cleanup(c);
    status_ = code;
    // Tested before rc, because an aborted write also makes rc an error and its generic text would
    // hide the real cause.
    if (sink.overflow) {
        error_ = "reply larger than " + std::to_string(opts.maxBytes) + " bytes";
        bytes_.clear();
        state_ = State::Failed;
        return;
    }
    // Only transport errors fail here. A 404 reply still ends as Done with its body kept, and ok()
    // rejects it by status.
    if (rc != CURLE_OK) {
        error_ = curl_easy_strerror(rc);
        bytes_.clear();
        state_ = State::Failed;
        return;
    }
    // A file transfer has no HTTP status, so it is given 200 to let ok() succeed.
    if (url_.rfind("file://", 0) == 0 && status_ == 0) status_ = 200;
    body_.assign(bytes_.begin(), bytes_.end());
    state_ = State::Done;
}

}  // namespace wf
