#pragma once
// The first-run notifications: once the push service has given this device its identity,
// two notifications announcing new helicopters are scheduled, one and two days later, and
// "firstlaunch" is stored so that this happens once per installation. Opening one of them
// takes the player to that helicopter in the garage. One instance, on a persistent object of
// the menu scene.
#include <ctime>
#include <functional>
#include <string>
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

struct PushNotification;

class NotificationManager : public wf::Component {
public:
    static inline NotificationManager* Instance = nullptr;
    // Seconds since 1970 (UTC) used for the delivery times; tests set a fixed clock.
    static inline std::function<std::time_t()> clock;

    std::string OneSignalUserId;
    std::string OneSignalPushToken;
    std::string oneSignalDebugMessage;  // the last scheduling result, for diagnosis
    // This game's identifier at the push service.
    std::string appId = "4f6c1e2a-8b3d-4c5e-9a7f-0d2b6e8c1a53";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ScheduleOneSignalNotification(const std::string& Headings, const std::string& Contents, long SendAfterSeconds);
    void HandleIdsAvailableCallback(const std::string& playerId, const std::string& pushToken);
    void HandleNotificationOpened(const PushNotification& n);
    void HandleNotificationReceived(const PushNotification& n);

    // The request posted for one notification.
    static nlohmann::json BuildRequest(const std::string& headings, const std::string& contents,
                                       const std::string& playerId, std::time_t sendAfter);
    // The universal full date and time: "Monday, 04 January 2027 13:05:09" (UTC).
    static std::string UniversalFullDateTime(std::time_t t);

    static void Reflect(wf::TypeBuilder<NotificationManager>& t);

private:
    std::time_t Now() const;
};
