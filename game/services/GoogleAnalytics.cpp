/*
 * Builds statistics records, checks them, logs them and keeps the latest 64 in memory; exception
 * records are also posted as JSON when a report server is configured. A static call picks one of
 * two trackers, a builder in AnalyticsRecords turns the arguments into a record, and Record logs
 * it, sends it if asked and stores the outcome. The trackers belong to the component registered in
 * Instance, with static fallbacks while there is none. The installation's id lives in Prefs, and
 * the component's trackers carry a copy.
 */
#include "game/services/GoogleAnalytics.h"

#include <chrono>
#include <climits>
#include <random>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/web/WebRequest.h"
#include "game/core/Config.h"
#include "game/localization/TextTables.h"
#include "game/services/ServiceSettings.h"

namespace {
// What the client accepts per field, in bytes.
constexpr size_t kCategoryMax = 150, kActionMax = 500, kLabelMax = 500, kScreenMax = 2048, kDescriptionMax = 150;
// One limit for both trackers, because SendException keeps a single static list of requests.
constexpr size_t kMaxInFlight = 8;

// A function-local static exists from its first use, so records can be logged even during static
// initialisation.
std::deque<GoogleAnalytics::Logged>& RecentLog() {
    static std::deque<GoogleAnalytics::Logged> l;
    return l;
}

// Cuts `s` to at most `max` bytes without splitting a UTF-8 sequence.
std::string Clip(const std::string& s, size_t max) {
    if (s.size() <= max) return s;
    // s[n] is the first byte to be dropped. If it continues a character, the cut moves back to
    // that character's lead byte and the whole character goes: with max 150 and a two-byte
    // character at bytes 149 and 150, 149 bytes remain.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

// Stores a text field or notes why it cannot. Only the first problem is kept, so an event lacking
// both category and action reports "no category". An absent optional field is left out, an empty
// one is stored as empty, and a text over the limit is not stored at all.
bool PutText(AnalyticsRecord& r, const char* key, const std::optional<std::string>& v, size_t max, const char* what,
             bool required) {
    if (!v || v->empty()) {
        if (required && r.problem.empty()) r.problem = std::string("no ") + what;
        if (v && !required) r.fields[key] = *v;
        return !required;
    }
    if (v->size() > max) {
        if (r.problem.empty()) r.problem = std::string(what) + " longer than " + std::to_string(max) + " bytes";
        return false;
    }
    r.fields[key] = *v;
    return true;
}

// Copies the values, so the component's fields must be filled in before this runs; changing them
// later does not reach the tracker.
void FillTracker(AnalyticsTracker& t, const std::string& name, const std::string& property, const GoogleAnalytics& ga) {
    t.name = name;
    t.Set("tid", property);
    t.Set("an", ga.AppName);
    t.Set("aid", ga.BundleID);
    t.Set("av", ga.AppVersion);
    t.Set("cid", GoogleAnalytics::clientID());
    t.Set("ul", ga.userLanguage);
    t.dispatchPeriod = float(ga.DispatchPeriod);
    t.sampleFrequency = ga.SampleFrequency;
}
}  // namespace

namespace AnalyticsRecords {
AnalyticsRecord Event(const std::optional<std::string>& category, const std::optional<std::string>& action,
                      const std::optional<std::string>& label, long value) {
    AnalyticsRecord r;
    r.kind = AnalyticsRecord::Kind::Event;
    PutText(r, "ec", category, kCategoryMax, "category", true);
    PutText(r, "ea", action, kActionMax, "action", true);
    if (label) PutText(r, "el", label, kLabelMax, "label", false);
    // The value is still written below, so the logged record shows what was passed.
    if (value < 0 && r.problem.empty()) r.problem = "negative value";
    r.fields["ev"] = std::to_string(value);
    return r;
}

AnalyticsRecord Screen(const std::optional<std::string>& title) {
    AnalyticsRecord r;
    r.kind = AnalyticsRecord::Kind::Screen;
    PutText(r, "cd", title, kScreenMax, "screen name", true);
    return r;
}

AnalyticsRecord Exception(const std::string& description, bool fatal) {
    AnalyticsRecord r;
    r.kind = AnalyticsRecord::Kind::Exception;
    if (description.empty()) r.problem = "no description";
    else r.fields["exd"] = Clip(description, kDescriptionMax);
    r.fields["exf"] = fatal ? "1" : "0";
    return r;
}
}  // namespace AnalyticsRecords

// Checks run from cheap to costly: record, server address, then free capacity. True means that a
// request was started, not that the report arrived; the result is never looked at here.
bool AnalyticsTracker::SendException(const AnalyticsRecord& r) {
    if (!r.valid() || r.kind != AnalyticsRecord::Kind::Exception) return false;
    auto base = ServiceSettings::ServerBase(ServiceSettings::ReportServer(), "report server");
    if (!base) return false;  // nothing leaves the machine without a configured address
    static std::vector<std::shared_ptr<wf::WebRequest>> inFlight;
    // Finished requests are released only here, on the next attempt to send. Without this step the
    // list would fill up after eight reports and block all later ones.
    std::erase_if(inFlight, [](const auto& q) { return q->isDone(); });
    if (inFlight.size() >= kMaxInFlight) {
        wf::Log::Warn("error report dropped: {} reports are still on their way", inFlight.size());
        return false;
    }
    nlohmann::json body = nlohmann::json::object();
    for (const auto& [k, v] : fields) body[k] = v;
    // Written after the tracker's own fields, so the record wins where both use a key. "v" and "t"
    // come last and cannot be replaced by either, not even by a "t" set through SetOnTracker.
    for (const auto& [k, v] : r.fields) body[k] = v;
    body["v"] = "1";
    body["t"] = "exception";
    wf::WebRequest::Options o;
    o.timeoutSeconds = 10;
    o.maxBytes = 4096;  // the reply is not read
    // With the replace handler, invalid UTF-8 in a description becomes a replacement character;
    // the default handler would throw while an error is being reported.
    const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The list holds a reference to the request until it is done.
    inFlight.push_back(wf::WebRequest::PostJson(*base + "/collect", text, {}, o));
    return true;
}

// ------------------------------------------------------------------ component

void GoogleAnalytics::Awake() {
    // A later component stops here with its trackers unfilled, and the checks in Start and
    // OnDestroy keep it from logging or from clearing Instance.
    if (Instance && Instance != this) return;  // the first one stays the statistics component
    Instance = this;
    BundleID = Config::BundleID;
    AppVersion = wf::Application::Version();
    clientID();  // created once per installation
    userLanguage = l10n::LanguageNameForLocale(wf::Application::SystemLanguage());
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    for (char& c : userLanguage) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Comes last because the trackers copy the bundle id, version and language set above.
    FillTracker(RURMobileTracker, "RUR", RURPropertyID, *this);
    FillTracker(MobileTracker, "game", PropertyID, *this);
}

void GoogleAnalytics::Start() {
    if (Instance == this) LogScreen("Start");
}

void GoogleAnalytics::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// The fallback starts with a name but no identity fields; it holds only what is set on it.
AnalyticsTracker& GoogleAnalytics::Game() {
    static AnalyticsTracker fallback{"game"};
    return Instance ? Instance->MobileTracker : fallback;
}

AnalyticsTracker& GoogleAnalytics::Rur() {
    static AnalyticsTracker fallback{"RUR"};
    return Instance ? Instance->RURMobileTracker : fallback;
}

// Invalid records are logged and kept in the recent list with their problem, but not sent.
void GoogleAnalytics::Record(AnalyticsTracker& t, AnalyticsRecord r, bool send) {
    if (!r.valid()) wf::Log::Warn("statistics ({}): record not valid ({}); dropped", t.name, r.problem);
    else wf::Log::Debug("statistics ({}): {}", t.name, nlohmann::json(r.fields).dump(-1, ' ', false,
                                                                                         nlohmann::json::error_handler_t::replace));
    // Has to run before the record is moved into the list below.
    const bool sent = send && t.SendException(r);
    auto& l = RecentLog();
    l.push_back({t.name, std::move(r), sent});
    while (l.size() > 64) l.pop_front();
}

void GoogleAnalytics::LogEvent(const std::optional<std::string>& c, const std::optional<std::string>& a,
                               const std::optional<std::string>& l, long value) {
    Record(Game(), AnalyticsRecords::Event(c, a, l, value), false);
}
void GoogleAnalytics::RURLogEvent(const std::optional<std::string>& c, const std::optional<std::string>& a,
                                  const std::optional<std::string>& l, long value) {
    Record(Rur(), AnalyticsRecords::Event(c, a, l, value), false);
}
void GoogleAnalytics::LogScreen(const std::optional<std::string>& title) {
    Record(Game(), AnalyticsRecords::Screen(title), false);
}
void GoogleAnalytics::RURLogScreen(const std::optional<std::string>& title) {
    Record(Rur(), AnalyticsRecords::Screen(title), false);
}
void GoogleAnalytics::LogError(const std::string& description, bool isFatal) {
    Record(Game(), AnalyticsRecords::Exception(description, isFatal), true);
}
void GoogleAnalytics::RURLogError(const std::string& description, bool isFatal) {
    Record(Rur(), AnalyticsRecords::Exception(description, isFatal), true);
}

void GoogleAnalytics::SetOnTracker(const std::string& field, const std::string& value) {
    Game().Set(field, value);
    Rur().Set(field, value);
}

// Creates the id when the key is missing and otherwise returns the stored one, so the value stays
// the same between runs until setClientID replaces it.
std::string GoogleAnalytics::clientID() {
    if (!wf::Prefs::HasKey("DeviceID")) {
        // Seconds since 1970 followed by a random 32-bit number. Drawn from a source of its own:
        // the game's random generator is seeded per run so that runs repeat.
        std::random_device rd;
        std::mt19937 gen(rd());
        // The number may be negative, and its sign then ends up inside the id: 1700000000 seconds
        // and -42 give "1700000000-42".
        std::uniform_int_distribution<int64_t> dist(INT_MIN, int64_t(INT_MAX) - 1);
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count();
        wf::Prefs::SetString("DeviceID", std::to_string(secs) + std::to_string(dist(gen)));
        wf::Prefs::Save();
    }
    return wf::Prefs::GetString("DeviceID");
}

void GoogleAnalytics::setClientID(const std::string& id) {
    wf::Prefs::SetString("DeviceID", id);
    wf::Prefs::Save();
    // The trackers keep their own copy of the id, so storing it alone would leave them reporting
    // the old one.
    Game().Set("cid", id);
    Rur().Set("cid", id);
}

const std::deque<GoogleAnalytics::Logged>& GoogleAnalytics::Recent() { return RecentLog(); }
// Empties the list only; the trackers and their fields stay as they are.
void GoogleAnalytics::ClearForTests() { RecentLog().clear(); }

void GoogleAnalytics::Reflect(wf::TypeBuilder<GoogleAnalytics>& t) {
    t.Field("AppName", &GoogleAnalytics::AppName).Field("PropertyID", &GoogleAnalytics::PropertyID);
    t.Field("RURPropertyID", &GoogleAnalytics::RURPropertyID).Field("DispatchPeriod", &GoogleAnalytics::DispatchPeriod);
    t.Field("SampleFrequency", &GoogleAnalytics::SampleFrequency).Field("SessionTimeout", &GoogleAnalytics::SessionTimeout);
}

WF_COMPONENT(GoogleAnalytics)
