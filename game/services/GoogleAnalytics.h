#pragma once
// Usage statistics: one component with two trackers, the game's own and the publisher's
// cross-promotion tracker (the RUR operations). Events and screens are built and checked but
// never leave the machine; errors go out as exception reports, and only to a configured report
// server ("reportServer" in settings.json). The static operations work before the component
// exists too (through a default pair of trackers), so no caller has to care.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class WebRequest;
}

// One hit of the analytics client, with the fields it would carry ("ec", "ea", "el", "ev" for
// events, "cd" for screens, "exd", "exf" for exceptions).
struct AnalyticsRecord {
    enum class Kind { Event, Screen, Exception };
    Kind kind = Kind::Event;
    std::map<std::string, std::string> fields;
    std::string problem;  // why the record is not valid ("" when it is)
    bool valid() const { return problem.empty(); }
    std::string field(const std::string& k) const {
        auto it = fields.find(k);
        return it == fields.end() ? "" : it->second;
    }
    bool has(const std::string& k) const { return fields.count(k) != 0; }
};

// The record builders and their checks: an event needs a category and an action, a screen a
// name, an exception a description; texts longer than the client takes make the record invalid,
// except an exception's description, which is cut (at a character boundary) to fit.
namespace AnalyticsRecords {
AnalyticsRecord Event(const std::optional<std::string>& category, const std::optional<std::string>& action,
                      const std::optional<std::string>& label, long value);
AnalyticsRecord Screen(const std::optional<std::string>& title);
AnalyticsRecord Exception(const std::string& description, bool fatal);
}  // namespace AnalyticsRecords

// A tracker of the analytics client: its identity fields ("tid", "an", "aid", "av", "cid",
// "ul" and whatever SetOnTracker adds) and the sending of exception reports.
class AnalyticsTracker {
public:
    std::string name;  // "game" or "RUR", for the log
    std::map<std::string, std::string> fields;
    float dispatchPeriod = 5.f;
    int sampleFrequency = 100;

    void Set(const std::string& field, const std::string& value) { fields[field] = value; }
    // Posts the record as JSON to "<reportServer>/collect". False (nothing sent) when no
    // report server is configured, the record is invalid or too many reports are in flight.
    bool SendException(const AnalyticsRecord& r);
};

class GoogleAnalytics : public wf::Component {
public:
    static inline GoogleAnalytics* Instance = nullptr;

    std::string AppName = "App Name Here";
    std::string PropertyID = "UA-00000000-1";
    std::string RURPropertyID = "UA-00000000-2";
    std::string BundleID, AppVersion;
    int DispatchPeriod = 5;
    int SampleFrequency = 100;
    int SessionTimeout = 1800;
    std::string userLanguage;
    AnalyticsTracker MobileTracker, RURMobileTracker;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<GoogleAnalytics>& t);

    static void LogEvent(const std::optional<std::string>& titleCat, const std::optional<std::string>& titleAction,
                         const std::optional<std::string>& titleLabel, long value);
    static void RURLogEvent(const std::optional<std::string>& titleCat, const std::optional<std::string>& titleAction,
                            const std::optional<std::string>& titleLabel, long value);
    static void LogScreen(const std::optional<std::string>& title);
    static void RURLogScreen(const std::optional<std::string>& title);
    static void LogError(const std::string& description, bool isFatal);
    static void RURLogError(const std::string& description, bool isFatal);
    static void SetOnTracker(const std::string& FieldName, const std::string& Value);
    static void StartSession() {}
    static void StopSession() {}
    static void RURStartSession() {}
    static void RURStopSession() {}
    static void ForceDispatchHits(bool /*RUR*/) {}

    // This installation's identifier, stored under "DeviceID" (created on first use).
    static std::string clientID();
    static void setClientID(const std::string& id);

    // The last records built (64 at most), with the tracker each went to; for tests and the
    // debug overlay.
    struct Logged {
        std::string tracker;
        AnalyticsRecord record;
        bool sent = false;
    };
    static const std::deque<Logged>& Recent();
    static void ClearForTests();

private:
    static AnalyticsTracker& Game();
    static AnalyticsTracker& Rur();
    static void Record(AnalyticsTracker& t, AnalyticsRecord r, bool send);
};
