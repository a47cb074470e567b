#pragma once
// "--frame-times FILE": the time of every presented frame, measured by the game between one
// buffer swap and the next, written when the run ends with the peak resident memory. The
// frame-rate benchmark reads it (bench/window_fps.sh).
#include <cstdint>
#include <string>
#include <vector>

namespace wf::platform {

class FrameTimes {
public:
    // Called right after each swap: `now` in seconds of a steady clock, `gameTime` the
    // game's unscaled time of that frame.
    void Presented(double now, double gameTime);
    // One line per frame, "game_seconds frame_ms", then "# peak_rss_kib N" (0 when unknown).
    // False (and the reason logged) when the file cannot be written completely.
    bool Write(const std::string& path, int64_t peakRssKib) const;

    struct Sample {
        double gameTime;
        double ms;
    };
    const std::vector<Sample>& samples() const { return samples_; }

private:
    std::vector<Sample> samples_;
    double last_ = -1.0;
};

// Peak resident memory of this process in KiB ("VmHWM" of /proc/self/status); 0 when unknown.
int64_t PeakResidentKib();

}  // namespace wf::platform
