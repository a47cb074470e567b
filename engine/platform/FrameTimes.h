#pragma once
// "--frame-times FILE": the time of every presented frame, measured by the game between one
// buffer swap and the next, written when the run ends with the peak resident memory. The
// frame-rate benchmark reads it (bench/window_fps.sh).
#include <cstdint>
#include <string>
#include <vector>

namespace wf::platform {

// What else happened in a frame, for finding out what made a slow one slow.
struct FrameWork {
    unsigned programs = 0;        // shader programs built
    unsigned textureUploads = 0;  // textures sent to the driver
    unsigned meshUploads = 0;     // meshes sent to the driver
};

class FrameTimes {
public:
    using Work = FrameWork;
    // Called right after each swap: `now` in seconds of a steady clock, `gameTime` the
    // game's unscaled time of that frame, `swapSeconds` how long the swap itself took (a
    // software rasteriser finishes the frame's pixels in it), `work` the counters since the
    // start (the frame's share is the difference to the previous call).
    // `processCpuSeconds` is the processor time of all the process's threads so far (the
    // software rasteriser's included): on a shared machine, what a frame costs whatever the load.
    void Presented(double now, double gameTime, double swapSeconds = 0.0, Work work = {}, double processCpuSeconds = 0.0);
    // One line per frame, "game_seconds frame_ms cpu_ms swap_ms programs textures meshes
    // process_cpu_ms" (cpu_ms: from the previous swap to this one's start: the game, and the
    // draws handed to the driver), then "# peak_rss_kib N" (0 when unknown). False (and the
    // reason logged) when the file cannot be written completely.
    bool Write(const std::string& path, int64_t peakRssKib) const;

    struct Sample {
        double gameTime;
        double ms;
        double swapMs = 0.0;
        Work work;  // this frame's share
        double processCpuMs = 0.0;
    };
    const std::vector<Sample>& samples() const { return samples_; }

private:
    std::vector<Sample> samples_;
    double last_ = -1.0;
    Work lastWork_;
    double lastCpu_ = 0.0;
};

// Processor time of the whole process (all threads) in seconds; 0 when unknown.
double ProcessCpuSeconds();

// Peak resident memory of this process in KiB ("VmHWM" of /proc/self/status); 0 when unknown.
int64_t PeakResidentKib();

}  // namespace wf::platform
