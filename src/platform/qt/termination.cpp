// The self-pipe between the signal handler and the GUI thread.
#include "platform/qt/termination.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace platform::qt {

namespace {

// The signals routed into the socket pair; the destructor gives all three back their default
// action.
constexpr int HandledSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int WriteEnd = 0;
constexpr int ReadEnd = 1;

// File-scope so the handler can reach them; -1 means no pair is open.
int pipeEnds[2] = {-1, -1};

// Only async-signal-safe work here.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[WriteEnd], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> action, QObject* parent)
    : QObject(parent), onSignal_(std::move(action)) {
    // If the pair cannot be made, no handler is set and installed() stays false.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds) != 0) return;
    notifier_ = new QSocketNotifier(pipeEnds[ReadEnd], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes system calls interrupted by the signal instead of failing them with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    for (int s : HandledSignals) sigaction(s, &sa, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (notifier_ == nullptr) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    // Handlers go back to default before the sockets close, so a late signal never writes to a
    // closed descriptor.
    for (int s : HandledSignals) sigaction(s, &sa, nullptr);
    delete notifier_;
    notifier_ = nullptr;
    ::close(pipeEnds[WriteEnd]);
    ::close(pipeEnds[ReadEnd]);
    pipeEnds[WriteEnd] = pipeEnds[ReadEnd] = -1;
}

void TerminationSignals::readSignal() {
    char byte = 0;
    // Consumes one byte written by the handler, then runs the action.
    [[maybe_unused]] const ssize_t n = ::read(pipeEnds[ReadEnd], &byte, 1);
    if (onSignal_) onSignal_();
}

}  // namespace platform::qt
