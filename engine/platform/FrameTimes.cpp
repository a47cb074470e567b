/*
 * Turns running totals into per-frame samples and prints them as text. The caller hands Presented
 * the clock, work counters and processor time after each swap; it stores the difference from the
 * call before in memory, so no file is touched until Write.
 */
#include "engine/platform/FrameTimes.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include "engine/core/Log.h"

namespace wf::platform {

void FrameTimes::Presented(double now, double gameTime, double swapSeconds, Work work, double processCpuSeconds) {
    Work frame{work.programs - lastWork_.programs, work.textureUploads - lastWork_.textureUploads,
               work.meshUploads - lastWork_.meshUploads};
    // The first call has no earlier swap to measure from and only sets the baseline, so n calls
    // give n-1 samples. Going from 2.000 to 2.016 s stores 16 ms.
    if (last_ >= 0.0)
        samples_.push_back({gameTime, (now - last_) * 1000.0, swapSeconds * 1000.0, frame, (processCpuSeconds - lastCpu_) * 1000.0});
    last_ = now;
    lastWork_ = work;
    lastCpu_ = processCpuSeconds;
}

bool FrameTimes::Write(const std::string& path, int64_t peakRssKib) const {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        Log::Error("Frame times: cannot write {}", path);
        return false;
    }
    bool ok = std::fprintf(f, "# game_seconds frame_ms cpu_ms swap_ms programs textures meshes process_cpu_ms\n") > 0;
    // The print stands left of `&& ok`, so later lines are still written after one fails, and the
    // failure is kept.
    for (const Sample& s : samples_)
        ok = std::fprintf(f, "%.4f %.3f %.3f %.3f %u %u %u %.3f\n", s.gameTime, s.ms, s.ms - s.swapMs, s.swapMs, s.work.programs,
                          s.work.textureUploads, s.work.meshUploads, s.processCpuMs) > 0 &&
             ok;
    ok = std::fprintf(f, "# peak_rss_kib %lld\n", static_cast<long long>(peakRssKib)) > 0 && ok;
    ok = std::fflush(f) == 0 && ok;
    // Buffered data may fail only at flush or close, so both results count; the close runs even
    // after an error, to release the file.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) Log::Error("Frame times: writing {} failed", path);
    return ok;
}

double ProcessCpuSeconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0.0;
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int64_t PeakResidentKib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // Matches only at the start of a line; +6 skips the label, and atoll passes the blanks and
    // stops at the unit.
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
    return 0;
}

}  // namespace wf::platform
