// Runs one measurement in a fresh process - this program started again with
// other arguments - so that each has its own peak memory. The child prints
// one result line; the parent reads it and the child's peak resident set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// What one measurement reports.
struct Measurement {
    double seconds = 0;        // the timed part (the best of the repetitions); 0 before the first
    double cpuSeconds = 0;     // processor time (user + system) of that best repetition
    std::uint64_t flushes = 0; // fsync and fdatasync system calls during the timed part
    std::uint64_t layerFlushes = 0;  // the same as the engine's file layer counts them (seam, VFS shim)
    std::uint64_t check = 0;   // a checksum of what was read, to compare the engines
    std::uint64_t count = 0;   // operations done
    long peakKiB = 0;          // the child's peak resident set (filled by the parent)
    bool ok = false;
    std::string error;
};

// In the child: prints the result line the parent reads.
void ReportToParent(const Measurement& m);

// In the parent: runs this program with `args` and returns what it reported.
Measurement RunChild(const std::vector<std::string>& args);

// Seconds of a steady clock.
double Now();

// Times one repetition of a workload, in wall-clock and processor time.
class Stopwatch {
public:
    Stopwatch();
    // Keeps this repetition in m when it is the fastest so far.
    void stop(Measurement& m) const;

private:
    double wall0_;
    double cpu0_;
};

// The system load averages of the last 1, 5 and 15 minutes, as uptime shows them.
std::string LoadAverages();

}  // namespace bench
