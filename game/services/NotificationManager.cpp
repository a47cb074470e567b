/*
 * Schedules two announcements on the first run and turns an opened notification into a trip to the
 * garage. Awake settles which instance serves, Start gives its handlers to the push client and
 * asks for the device identity, and the identity callback then builds and posts the requests. A
 * payload named on the command line goes to PushClient, which holds it while no handler is
 * attached, so it may be read before an instance exists. The "firstlaunch" key decides whether
 * scheduling still has to happen.
 */
#include "game/services/NotificationManager.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "game/localization/FPLocalization.h"
#include "game/menus/Menu46.h"
#include "game/services/GarageAnalytics.h"
#include "game/services/GoogleAnalytics.h"
#include "game/services/PushClient.h"

using nlohmann::json;

namespace {
// --notification FILE: the payload of a notification the player opened.
const bool registered = wf::RegisterGameOption(
    {"--notification", "FILE", "open the notification whose payload (JSON) is in FILE",
     [](const std::string& value, wf::AppOptions&, std::string* error) {
         std::ifstream in(value, std::ios::binary);
         if (!in) {
             if (error) *error = "--notification: cannot read \"" + value + "\"";
             return false;
         }
         // One byte more than the limit: a file of exactly 65536 bytes passes, while a 65537th
         // byte proves it too large without reading the rest.
         std::string text(64 * 1024 + 1, '\0');
         in.read(text.data(), std::streamsize(text.size()));
         // Cuts the buffer to the bytes really read; the zero padding left behind would otherwise
         // reach the JSON parser.
         text.resize(size_t(in.gcount()));
         if (text.size() > 64 * 1024) {
             if (error) *error = "--notification: \"" + value + "\" is larger than 64 KiB";
             return false;
         }
         std::string why;
         auto n = PushClient::ParsePayload(text, &why);
         if (!n) {
             if (error) *error = "--notification: \"" + value + "\": " + why;
             return false;
         }
         PushClient::DeliverOpened(std::move(*n));
         return true;
     }});

// A text key that resolves (a missing one reads "?", which would match any title with a "?").
bool TitleNames(const std::string& title, const std::string& key) {
    // A substring test, because the scheduled title is a heading, a space and then the
    // helicopter's name. The empty check matters: find("") succeeds in any title.
    const std::string name = FPLocalization::TS(key);
    return !name.empty() && name != "?" && title.find(name) != std::string::npos;
}
}  // namespace

std::time_t NotificationManager::Now() const { return clock ? clock() : std::time(nullptr); }

std::string NotificationManager::UniversalFullDateTime(std::time_t t) {
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    // UTC parts, with months counted from 0 and years from 1900: t = 0 gives tm_wday 4, tm_mon 0
    // and tm_year 70, hence "Thursday, 01 January 1970 00:00:00". The fixed name tables keep the
    // text English whatever the locale.
    std::tm u{};
    gmtime_r(&t, &u);
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02}", kDays[u.tm_wday], u.tm_mday, kMonths[u.tm_mon],
                       u.tm_year + 1900, u.tm_hour, u.tm_min, u.tm_sec);
}

json NotificationManager::BuildRequest(const std::string& headings, const std::string& contents,
                                       const std::string& playerId, std::time_t sendAfter) {
    return json{{"headings", {{"en", headings}}},
                {"contents", {{"en", contents}}},
                {"include_player_ids", json::array({playerId})},
                {"send_after", UniversalFullDateTime(sendAfter)}};
}

void NotificationManager::Awake() {
    if (Instance && Instance != this) {
        // The menu was opened again: the first one keeps serving.
        wf::Destroy(gameObject());
        return;
    }
    Instance = this;
    wf::DontDestroyOnLoad(gameObject());
}

void NotificationManager::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here; it must neither clear Instance nor
    // detach the handlers of the one still serving.
    if (Instance != this) return;
    Instance = nullptr;
    // The attached handlers capture this object, so they have to go with it. Later notifications
    // are held for the next Attach.
    PushClient::Detach();
}

void NotificationManager::Start() {
    // A duplicate waiting for its destruction must not replace the serving instance's handlers
    // with its own.
    if (Instance != this) return;
    PushClient& push = PushClient::Current();
    // Init comes before IdsAvailable, since the desktop client needs the host to run its request.
    // Notifications held so far are handed over inside this call, so HandleNotificationOpened can
    // run before Start has finished.
    push.Init(*this, appId, [this](const PushNotification& n) { HandleNotificationOpened(n); },
              [this](const PushNotification& n) { HandleNotificationReceived(n); });
    push.SetInFocusDisplaySystem(true);
    push.IdsAvailable([this](const std::string& id, const std::string& token) { HandleIdsAvailableCallback(id, token); });
}

void NotificationManager::HandleIdsAvailableCallback(const std::string& playerId, const std::string& pushToken) {
    // Stored ahead of the first-launch check, so that later runs know the identity too, and ahead
    // of scheduling, which reads OneSignalUserId as the recipient.
    OneSignalUserId = playerId;
    OneSignalPushToken = pushToken;
    // The presence of the key counts, not its value.
    if (wf::Prefs::HasKey("firstlaunch")) return;
    PushClient::Current().ClearNotifications();
    const std::string heading = FPLocalization::TS("new_helicopter") + " ";
    const std::string content = FPLocalization::TS("new_helicopter_open");
    // Delays in seconds: 86400 is one day, 172800 two. The helicopter's name ends the title so
    // that TitleNames can find it again when the player opens the notification.
    ScheduleOneSignalNotification(heading + FPLocalization::TS("heli_6"), content, 86400);
    ScheduleOneSignalNotification(heading + FPLocalization::TS("heli_9"), content, 172800);
    wf::Prefs::SetInt("firstlaunch", 1);
    wf::Prefs::Save();
}

void NotificationManager::ScheduleOneSignalNotification(const std::string& Headings, const std::string& Contents,
                                                        long SendAfterSeconds) {
    const json request = BuildRequest(Headings, Contents, OneSignalUserId, Now() + std::time_t(SendAfterSeconds));
    // Invalid UTF-8 is replaced when dumping; the default handler would throw from inside a reply
    // callback.
    auto dump = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
    // The reply can arrive after this component is gone, so the callbacks hold a Ptr and test it
    // rather than capture the bare object.
    wf::Ptr<NotificationManager> self(this);
    PushClient::Current().PostNotification(
        request,
        [self, dump](const json& r) {
            if (!self) return;
            self->oneSignalDebugMessage =
                "Notification posted successful! Delayed by about 30 secounds to give you time to press the home button "
                "to see a notification vs an in-app alert.\n" + dump(r);
            wf::Log::Info("push: notification scheduled");
        },
        [self, dump](const json& r) {
            if (!self) return;
            self->oneSignalDebugMessage = "Notification failed to post:\n" + dump(r);
            wf::Log::Warn("push: notification could not be scheduled");
        });
}

void NotificationManager::HandleNotificationOpened(const PushNotification& n) {
    GoogleAnalytics::LogEvent("Notification", "Opened", n.title, 0);
    if (TitleNames(n.title, "heli_6")) {
        // The garage index counts from 0 and the text keys from 1: "heli_6" is 5, "heli_9" below
        // is 8. The two tests are independent, so a title naming both ends at 8.
        GarageAnalytics::heliName = 5;
        Menu46::GoGarage = true;
    }
    if (TitleNames(n.title, "heli_9")) {
        GarageAnalytics::heliName = 8;
        Menu46::GoGarage = true;
    }
    wf::Log::Info("push: notification opened{}", Menu46::GoGarage ? "; to the garage" : "");
}

void NotificationManager::HandleNotificationReceived(const PushNotification& n) {
    // Recorded for analytics alone: a notification that arrives during play does not move the
    // player to the garage.
    GoogleAnalytics::LogEvent("Notification", "Received While Playing", n.title, 0);
}

void NotificationManager::Reflect(wf::TypeBuilder<NotificationManager>& t) {
    t.Field("appId", &NotificationManager::appId);
}

WF_COMPONENT(NotificationManager)
