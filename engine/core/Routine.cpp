/*
 * Both timed waits store a deadline test in the routine's promise, which Routine::Ready polls; the
 * 1e-6 slack absorbs rounding when the times are summed.
 */
#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace wf {
void WaitForSeconds::await_suspend(Routine::Handle h) {
    double until = double(Time::time()) + seconds;
    h.promise().ready = [until] { return double(Time::time()) >= until - 1e-6; };
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) {
    double until = double(Time::unscaledTime()) + seconds;
    h.promise().ready = [until] { return double(Time::unscaledTime()) >= until - 1e-6; };
}
}  // namespace wf
