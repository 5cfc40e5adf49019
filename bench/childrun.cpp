// Child processes of the benchmarks: fork, exec of /proc/self/exe, the
// result line over a pipe, and the peak memory from wait4.
#include "childrun.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

// The marker of the one result line: ParseResult skips every line of the child's output that does
// not begin with it, so other prints of the child do no harm.
constexpr const char* kResultTag = "BENCH-RESULT";
constexpr std::size_t kReadChunk = 4096;

// Reads until end of file, which comes once every write end of the pipe is closed, or until a read
// error other than an interruption by a signal; what was read so far is returned either way.
std::string ReadAll(int fd) {
    std::string out;
    char buf[kReadChunk];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return out;
        }
    }
}

// Only the first tagged line counts. Its fields are read in the order ReportToParent prints them,
// and whatever follows the count, less one leading space, becomes the error text, so an error may
// contain spaces.
bool ParseResult(const std::string& output, Measurement& m) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag != kResultTag) continue;
        int ok = 0;
        in >> ok >> m.seconds >> m.cpuSeconds >> m.flushes >> m.layerFlushes >> m.check >> m.count;
        m.ok = ok != 0;
        std::getline(in, m.error);
        if (!m.error.empty() && m.error[0] == ' ') m.error.erase(0, 1);
        return true;
    }
    return false;
}

}  // namespace

// The error text goes last because it alone may hold spaces. The flush is needed because stdout is
// a pipe here, which the C library buffers fully, so the line would otherwise wait in the buffer.
void ReportToParent(const Measurement& m) {
    std::printf("%s %d %.9f %.9f %llu %llu %llu %llu %s\n", kResultTag, m.ok ? 1 : 0, m.seconds, m.cpuSeconds,
                static_cast<unsigned long long>(m.flushes), static_cast<unsigned long long>(m.layerFlushes), static_cast<unsigned long long>(m.check),
                static_cast<unsigned long long>(m.count), m.error.c_str());
    std::fflush(stdout);
}

// The child's stdout becomes the pipe's write end before exec, so the restarted program's result
// line reaches the parent.
Measurement RunChild(const std::vector<std::string>& args) {
    Measurement m;
    int fds[2];
    if (::pipe(fds) != 0) {
        m.error = "pipe failed";
        return m;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        m.error = "fork failed";
        return m;
    }
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        // execv takes non-const char*, hence a static array. /proc/self/exe names this same
        // program, so the child runs it again with args; it exits with 127 when exec fails.
        static char self[] = "/proc/self/exe";
        argv.push_back(self);
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(self, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed first, or ReadAll would never see end of file.
    // Reading before wait4 keeps a child with much output from blocking on a full pipe.
    const std::string output = ReadAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    // Retried while a signal interrupts it; wait4 also fills in the child's resource use.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!ParseResult(output, m)) {
        m.ok = false;
        // With no result line the exit status is reported, or -1 when the child did not exit
        // normally, for example when a signal killed it.
        m.error = "no result (exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    }
    // On Linux ru_maxrss is in kibibytes.
    m.peakKiB = usage.ru_maxrss;
    return m;
}

// A steady clock is never set back, so differences of two calls are true durations; its zero point
// means nothing by itself.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

// Processor time of the whole process, all threads, user and system time together.
double CpuNow() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

Stopwatch::Stopwatch() : wall0_(Now()), cpu0_(CpuNow()) {}

void Stopwatch::stop(Measurement& m) const {
    const double wall = Now() - wall0_;
    const double cpu = CpuNow() - cpu0_;
    // Keeps the fastest repetition; seconds of 0 means none is stored yet. The processor time kept
    // is that of the same repetition.
    if (m.seconds == 0 || wall < m.seconds) {
        m.seconds = wall;
        m.cpuSeconds = cpu;
    }
}

// When the file cannot be read the three values stay 0 and "0.00, 0.00, 0.00" is returned.
std::string LoadAverages() {
    std::ifstream in("/proc/loadavg");
    double a = 0, b = 0, c = 0;
    in >> a >> b >> c;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f, %.2f, %.2f", a, b, c);
    return buf;
}

}  // namespace bench
