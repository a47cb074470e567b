/*
 * Holds the platform's push client, passes notifications to the game's handlers and implements the
 * desktop client over HTTP. Deliveries that come before a handler is attached wait in queues,
 * which Init empties through Attach. IdsAvailable and PostNotification start coroutines on the
 * host component; these wait for the reply, check it and then call back. Init therefore has to
 * come before either of them.
 */
#include "game/services/PushClient.h"

#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"
#include "game/services/ServiceSettings.h"

using nlohmann::json;

namespace {
std::unique_ptr<PushClient>& Slot() {
    static std::unique_ptr<PushClient> c;
    return c;
}

// Kept apart from the client in Slot, so a notification can be held before a client exists, and
// replacing the client loses neither handlers nor held notifications.
struct Deliveries {
    PushClient::Handler opened, received;
    std::deque<PushNotification> heldOpened, heldReceived;
};
Deliveries& D() {
    static Deliveries d;
    return d;
}

std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

wf::WebRequest::Options Limits() {
    wf::WebRequest::Options o;
    o.timeoutSeconds = 10;
    o.maxBytes = 64u << 10;  // a push reply is a few hundred bytes
    return o;
}

// A request error is preferred; without one the status explains the failure, for example "HTTP
// 404".
std::string Why(const wf::WebRequest& r) {
    if (!r.error().empty()) return r.error();
    return "HTTP " + std::to_string(r.status());
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references to the caller's temporaries would dangle at the first wait. On failure cb is not
// called, so nothing gets scheduled.
wf::Routine Register(std::string url, std::string body, PushClient::IdsCallback cb) {
    auto req = wf::WebRequest::PostJson(url, body, {}, Limits());
    co_await req->Wait();
    if (!req->ok()) {
        wf::Log::Warn("push: no device identity ({}); notifications stay off this run", Why(*req));
        co_return;
    }
    std::string why;
    auto id = PushClient::ReadIdentity(req->text(), &why);
    if (!id) {
        wf::Log::Warn("push: the server's identity reply {}; notifications stay off this run", why);
        co_return;
    }
    if (cb) cb(id->playerId, id->pushToken);
}

wf::Routine Post(std::string url, std::string body, PushClient::Result ok, PushClient::Result fail) {
    auto req = wf::WebRequest::PostJson(url, body, {}, Limits());
    co_await req->Wait();
    // Parsing without exceptions gives a discarded value for bad text. Replacing anything but an
    // object with {} lets the lines below add an "error" field, which would throw on an array or a
    // number.
    json reply = json::parse(req->text(), nullptr, false);
    if (!reply.is_object()) reply = json::object();
    if (!req->ok()) {
        reply["error"] = Why(*req);
        if (fail) fail(reply);
        co_return;
    }
    // A good HTTP status is not enough: a reply with "errors" or an empty one is a failure as
    // well. The server's own "errors" is passed on unchanged, while an empty reply gets an "error"
    // text.
    if (reply.contains("errors") || req->text().empty()) {
        if (!reply.contains("errors")) reply["error"] = "empty reply";
        if (fail) fail(reply);
        co_return;
    }
    if (ok) ok(reply);
}
}  // namespace

// ---------------------------------------------------------------- the platform slot

PushClient& PushClient::Current() {
    // The desktop client is created on first use, unless SetCurrent has installed another before.
    if (!Slot()) Slot() = std::make_unique<HttpPushClient>();
    return *Slot();
}

void PushClient::SetCurrent(std::unique_ptr<PushClient> client) { Slot() = std::move(client); }

void PushClient::Attach(Handler opened, Handler received) {
    Deliveries& d = D();
    d.opened = std::move(opened);
    d.received = std::move(received);
    // Oldest first. Each notification leaves the queue before its handler runs, so a handler that
    // attaches again does not receive it twice. The handler is tested on each round because it may
    // be empty or detach itself; the rest then stays held.
    while (!d.heldOpened.empty() && d.opened) {
        PushNotification n = std::move(d.heldOpened.front());
        d.heldOpened.pop_front();
        d.opened(n);
    }
    while (!d.heldReceived.empty() && d.received) {
        PushNotification n = std::move(d.heldReceived.front());
        d.heldReceived.pop_front();
        d.received(n);
    }
}

// Queued notifications are kept; just the handlers are dropped.
void PushClient::Detach() {
    D().opened = nullptr;
    D().received = nullptr;
}

void PushClient::ResetForTests() {
    D() = Deliveries{};
    Slot().reset();
}

void PushClient::DeliverOpened(PushNotification n) {
    if (D().opened) D().opened(n);
    else D().heldOpened.push_back(std::move(n));
}

void PushClient::DeliverReceived(PushNotification n) {
    if (D().received) D().received(n);
    else D().heldReceived.push_back(std::move(n));
}

std::optional<PushNotification> PushClient::ParsePayload(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<PushNotification> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Parse errors come back as a discarded value instead of an exception, and the object test
    // below catches them together with valid JSON of another kind.
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return fail("not a JSON object");
    if (!j.contains("title") || !j["title"].is_string()) return fail("\"title\" must be a text");
    PushNotification n;
    n.title = j["title"].get<std::string>();
    // A missing "body" or "data" keeps its default, but one of the wrong type rejects the whole
    // payload: {"title":"A","body":5} gives no notification.
    if (j.contains("body")) {
        if (!j["body"].is_string()) return fail("\"body\" must be a text");
        n.body = j["body"].get<std::string>();
    }
    if (j.contains("data")) {
        if (!j["data"].is_object()) return fail("\"data\" must be an object");
        n.data = j["data"];
    }
    return n;
}

std::optional<PushClient::Identity> PushClient::ReadIdentity(const std::string& text, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<Identity> {
        if (error) *error = why;
        return std::nullopt;
    };
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return fail("is not a JSON object");
    if (!j.contains("id") || !j["id"].is_string()) return fail("has no \"id\" text");
    Identity id{j["id"].get<std::string>(), {}};
    if (!ValidId(id.playerId)) return fail("has an \"id\" that is not a plain identifier");
    if (j.contains("token")) {
        // The token is optional, so a bad one costs a warning and stays empty, while a bad id
        // above rejects the whole reply.
        if (j["token"].is_string() && ValidId(j["token"].get<std::string>())) id.pushToken = j["token"].get<std::string>();
        else wf::Log::Warn("push: the server's \"token\" is not usable; ignored");
    }
    return id;
}

bool PushClient::ValidId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    // Plain ASCII ranges, independent of the locale. Spaces, quotes, slashes and the bytes of
    // accented letters are refused.
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ':';
        if (!ok) return false;
    }
    return true;
}

// ---------------------------------------------------------------- desktop client

HttpPushClient::HttpPushClient(std::string server) : server_(std::move(server)) {}

// A server given to the constructor wins over the settings. An empty result means there is no
// server to talk to, and both callers test for it.
std::optional<std::string> HttpPushClient::Base() const {
    return ServiceSettings::ServerBase(server_.empty() ? ServiceSettings::PushServer() : server_, "push server");
}

void HttpPushClient::Init(wf::Component& host, const std::string& appId, Handler opened, Handler received) {
    host_ = &host;
    appId_ = appId;
    // Last, because Attach may call the opened handler at once, and that handler should find host
    // and app id already set.
    Attach(std::move(opened), std::move(received));
}

void HttpPushClient::IdsAvailable(IdsCallback cb) {
    auto base = Base();
    // Without a server the callback is not called at all, so the caller must not wait for it.
    if (!base) {
        wf::Log::Info("push: no push server configured; no device identity, nothing is scheduled");
        return;
    }
    if (!host_) {
        wf::Log::Error("push: identity asked before the client was initialised");
        return;
    }
    const json body = {{"app_id", appId_}, {"device_type", "desktop"}};
    host_->StartCoroutine(Register(*base + "/players", Dump(body), std::move(cb)));
}

void HttpPushClient::ClearNotifications() {
    // The desktop shows no system notifications, so there is nothing to take down.
    wf::Log::Debug("push: notifications cleared");
}

void HttpPushClient::PostNotification(const json& request, Result onSuccess, Result onFailure) {
    auto base = Base();
    // Here the failure is reported before this method returns, unlike the errors of a sent
    // request, which come later from the coroutine.
    if (!base || !host_) {
        if (onFailure) onFailure(json{{"error", base ? "push client not initialised" : "no push server configured"}});
        return;
    }
    // Works on a copy since the request is const; an "app_id" already in it is replaced by the one
    // given to Init.
    json body = request;
    body["app_id"] = appId_;
    host_->StartCoroutine(Post(*base + "/notifications", Dump(body), std::move(onSuccess), std::move(onFailure)));
}
