#pragma once
// Waiting routines (coroutines) run by the engine on the main thread:
//
//   wf::Routine Foo::Blink() {
//       for (int i = 0; i < 3; ++i) { light->SetEnabled(!light->enabled()); co_await wf::WaitForSeconds{0.5f}; }
//   }
//   ... StartCoroutine(Blink());
//
// A routine resumes at most once per frame, after Update. It stops when its component is
// destroyed or StopAllCoroutines() is called.
#include <coroutine>
#include <exception>
#include <functional>

namespace wf {

class Routine {
public:
    struct promise_type {
        std::function<bool()> ready;  // the wait in progress (empty: resume next frame)
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    // True when the current wait is over.
    bool Ready() const { return !h_ || !h_.promise().ready || h_.promise().ready(); }
    void Resume() {
        if (h_ && !h_.done()) {
            h_.promise().ready = nullptr;
            h_.resume();
        }
    }

private:
    Handle h_;
};

// A wait on a condition, checked once per frame.
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred && pred(); }
    void await_suspend(Routine::Handle h) { h.promise().ready = pred; }
    void await_resume() const {}
};
struct WaitWhile {
    std::function<bool()> pred;
    bool await_ready() const { return !pred || !pred(); }
    void await_suspend(Routine::Handle h) {
        auto p = pred;
        h.promise().ready = [p] { return !p(); };
    }
    void await_resume() const {}
};
// Waits for `seconds` of scaled game time.
struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const {}
};
// Waits for `seconds` of unscaled time (runs during pause).
struct WaitForSecondsRealtime {
    float seconds = 0;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const {}
};
// Resumes on the next frame.
struct NextFrame {
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) { h.promise().ready = nullptr; }
    void await_resume() const {}
};

}  // namespace wf
