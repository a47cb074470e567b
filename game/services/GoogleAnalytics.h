#pragma once
// Usage events of the game. Until a statistics client is configured the events are only
// written to the debug log and kept in a short list (the last 64) that tests can read.
#include <deque>
#include <string>

struct AnalyticsEvent {
    std::string category, action, label;
    long value = 0;
};

class GoogleAnalytics {
public:
    static void LogEvent(const std::string& category, const std::string& action, const std::string& label, long value);
    static const std::deque<AnalyticsEvent>& Recent();
    static void ClearForTests();
};
