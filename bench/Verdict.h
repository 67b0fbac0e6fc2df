#pragma once

// Whether a measurement keeps its target, judged from every run of it: the medians decide, and
// how many single runs kept the target is counted beside them, so one lucky run cannot stand
// for a row and one slow run cannot sink it unseen.

#include <algorithm>
#include <vector>

namespace bench {

// At most `ratio` times the floor, under `ms` milliseconds, and no less than `atLeastMs` (what
// is promised to wait so long) (0: no such limit).
struct Limits {
    double ratio = 0;
    double ms = 0;
    double atLeastMs = 0;
    bool any() const { return ratio > 0 || ms > 0 || atLeastMs > 0; }
};

// The middle value; of an even count, the mean of the two middle ones. 0 when empty.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Verdict {
    int runs = 0;
    double programMs = 0;  // median of the program's runs
    double floorMs = 0;    // median of the floor's runs, 0 without a floor
    double ratio = 0;      // programMs / floorMs, 0 without a floor
    // Each run of the program over the floor's median: the lowest and highest ratio, and how
    // many runs kept every limit.
    double lowestRatio = 0, highestRatio = 0;
    int runsMet = 0;
    bool met = false;
};

// Times in milliseconds, one a run.
inline Verdict judge(const Limits& limits, const std::vector<double>& program, const std::vector<double>& floor)
{
    Verdict v;
    v.runs = int(program.size());
    v.programMs = median(program);
    v.floorMs = median(floor);
    const bool hasFloor = v.floorMs > 0;
    auto keeps = [&](double ms) {
        if (limits.ms > 0 && !(ms < limits.ms))
            return false;
        if (limits.atLeastMs > 0 && ms < limits.atLeastMs)
            return false;
        // A ratio target without a floor to measure it against is not kept.
        return limits.ratio <= 0 || (hasFloor && ms / v.floorMs <= limits.ratio);
    };
    if (hasFloor) {
        v.ratio = v.programMs / v.floorMs;
        const auto [lo, hi] = std::minmax_element(program.begin(), program.end());
        if (lo != program.end()) {
            v.lowestRatio = *lo / v.floorMs;
            v.highestRatio = *hi / v.floorMs;
        }
    }
    v.runsMet = int(std::count_if(program.begin(), program.end(), keeps));
    v.met = !program.empty() && keeps(v.programMs);
    return v;
}

}  // namespace bench
