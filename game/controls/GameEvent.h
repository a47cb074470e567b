#pragma once
// A class-wide list of parameterless handlers (the game's equivalent of a static event).
// Subscribers keep the returned token to unsubscribe; raising iterates over a copy so that a
// handler may unsubscribe itself or others while the event runs.
#include <functional>
#include <utility>
#include <vector>

class GameEvent {
public:
    using Handler = std::function<void()>;
    int Subscribe(Handler h) {
        int token = ++lastToken_;
        handlers_.emplace_back(token, std::move(h));
        return token;
    }
    void Unsubscribe(int token) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->first == token) {
                handlers_.erase(it);
                return;
            }
    }
    void Raise() const {
        auto copy = handlers_;
        for (auto& [token, h] : copy)
            if (h) h();
    }
    void Clear() { handlers_.clear(); }
    int Count() const { return int(handlers_.size()); }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastToken_ = 0;
};
