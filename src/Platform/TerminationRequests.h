#pragma once

#include <QObject>

// Tells when the desktop or a terminal asks the program to end: SIGTERM (what a desktop sends at log-out) and SIGINT
// (Ctrl+C in a terminal). The program then ends as the tray's Quit ends it, pending saves first.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TerminationRequests() override = default;

Q_SIGNALS:
    // On the GUI thread, once per signal received.
    void requested(int signalNumber);
};
