#include "game/services/GoogleAnalytics.h"

#include "engine/core/Log.h"

namespace {
std::deque<AnalyticsEvent>& Events() {
    static std::deque<AnalyticsEvent> e;
    return e;
}
}  // namespace

void GoogleAnalytics::LogEvent(const std::string& category, const std::string& action, const std::string& label,
                               long value) {
    wf::Log::Debug("event: {} / {} / {} / {}", category, action, label, value);
    auto& e = Events();
    e.push_back({category, action, label, value});
    while (e.size() > 64) e.pop_front();
}

const std::deque<AnalyticsEvent>& GoogleAnalytics::Recent() { return Events(); }
void GoogleAnalytics::ClearForTests() { Events().clear(); }
