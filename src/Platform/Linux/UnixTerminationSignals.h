#pragma once

#include "Platform/TerminationRequests.h"

class QSocketNotifier;

// SIGTERM and SIGINT as termination requests: the handler only writes the signal's number into a socket pair, which a
// QSocketNotifier reads on the GUI thread. After the first signal the default action is back, so a second Ctrl+C ends
// a program that hangs while quitting. One per process; the previous handlers return when it goes.
class UnixTerminationSignals final : public TerminationRequests {
    Q_OBJECT
public:
    explicit UnixTerminationSignals(QObject* parent = nullptr);
    ~UnixTerminationSignals() override;

    // Whether the handlers are in place.
    bool isActive() const { return m_notifier != nullptr; }

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
};
