#pragma once
// The push-notification client the game talks to. A phone build installs its push SDK with
// SetCurrent; the desktop client speaks plain JSON over HTTPS to the server named by
// "pushServer" in settings.json, and does nothing at all when none is configured (no
// identity, so nothing is ever scheduled):
//
//   POST <server>/players        {"app_id", "device_type": "desktop"}  ->  {"id": "...", "token": "..."}
//   POST <server>/notifications  the request plus "app_id"              ->  a JSON object
//
// Every reply is checked (size, time, JSON shape, the identity's characters). On the desktop
// a notification is delivered from the command line: `--notification FILE` hands its payload
// to the opened handler as soon as the client is initialised.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace wf {
class Component;
}

struct PushNotification {
    std::string title;
    std::string body;
    nlohmann::json data = nlohmann::json::object();  // extra fields of the payload
};

class PushClient {
public:
    using Handler = std::function<void(const PushNotification&)>;
    using IdsCallback = std::function<void(const std::string& playerId, const std::string& pushToken)>;
    using Result = std::function<void(const nlohmann::json& response)>;

    virtual ~PushClient() = default;
    // `host` runs the client's waiting routines (a persistent component).
    virtual void Init(wf::Component& host, const std::string& appId, Handler opened, Handler received) = 0;
    // Notifications that arrive while the game is in front: true = shown as system ones.
    virtual void SetInFocusDisplaySystem(bool system) = 0;
    virtual void IdsAvailable(IdsCallback cb) = 0;
    virtual void ClearNotifications() = 0;
    virtual void PostNotification(const nlohmann::json& request, Result onSuccess, Result onFailure) = 0;

    // The platform's client (the desktop one unless SetCurrent installed another).
    static PushClient& Current();
    static void SetCurrent(std::unique_ptr<PushClient> client);

    // A notification the player opened / one that arrived while playing; held until a client
    // is initialised, then handed to its handler.
    static void DeliverOpened(PushNotification n);
    static void DeliverReceived(PushNotification n);
    // Drops the handlers (their owner is gone); later deliveries are held again.
    static void Detach();
    // Tests: no client, no handlers, nothing held.
    static void ResetForTests();

    // A payload as `--notification` reads it: {"title": text, "body": text, "data": {...}},
    // "title" required. Nothing on error, with the reason in `error`.
    static std::optional<PushNotification> ParsePayload(const std::string& text, std::string* error);
    struct Identity {
        std::string playerId, pushToken;
    };
    // The push server's identity reply ({"id": ..., "token": ...}, token optional and dropped
    // when unusable); nothing, with the reason in `error`, when it has no usable id.
    static std::optional<Identity> ReadIdentity(const std::string& text, std::string* error);
    // A player id or token as the desktop client accepts it: 1-128 of [A-Za-z0-9_.:-].
    static bool ValidId(const std::string& id);

protected:
    // Hands the held deliveries to the initialised client's handlers.
    static void Attach(Handler opened, Handler received);
};

// The desktop client (also the one tests drive).
class HttpPushClient : public PushClient {
public:
    explicit HttpPushClient(std::string server = {});  // empty: "pushServer" of settings.json
    void Init(wf::Component& host, const std::string& appId, Handler opened, Handler received) override;
    void SetInFocusDisplaySystem(bool system) override { inFocusSystem_ = system; }
    void IdsAvailable(IdsCallback cb) override;
    void ClearNotifications() override;
    void PostNotification(const nlohmann::json& request, Result onSuccess, Result onFailure) override;

    bool inFocusSystem() const { return inFocusSystem_; }

private:
    std::optional<std::string> Base() const;
    std::string server_;
    std::string appId_;
    wf::Ptr<wf::Component> host_;
    bool inFocusSystem_ = false;
};
