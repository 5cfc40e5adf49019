// Orderly end on the signals a desktop session or a terminal sends
// (SIGTERM, SIGHUP, SIGINT): the signal handler only writes a byte into a
// pipe, and the GUI thread, woken by the pipe, runs the given action (the
// program quits its event loop, so the main window closes the bookkeeping
// and writes the configuration as on a normal end).
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform::qt {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Only one object may exist at a time.
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;
    bool installed() const { return notifier_ != nullptr; }

private:
    void readSignal();
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform::qt
