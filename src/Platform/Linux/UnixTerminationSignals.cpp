/*
 * Carries a signal from handler context into the event loop: handleSignal() writes one byte to a
 * socket pair, the notifier wakes up at the other end, and readSignals() logs it and emits
 * requested(). The sockets and previous actions are globals because a signal handler receives no
 * object. A non-negative g_sockets[0] marks them as taken.
 */
#include "Platform/Linux/UnixTerminationSignals.h"

#include "Platform/LogStore.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_sockets[2] = {-1, -1};
struct sigaction g_previous[2];
constexpr int kSignals[2] = {SIGTERM, SIGINT};

void handleSignal(int signalNumber)
{
    // Async-signal-safe calls only.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The socket is non-blocking, so a full buffer loses the byte instead of hanging the handler.
    [[maybe_unused]] const ssize_t written = ::write(g_sockets[0], &byte, 1);
    // Resets just the signal that arrived: after a SIGTERM, a first SIGINT still comes through
    // this handler.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signalNumber, &standard, nullptr);
    errno = savedErrno;
}

} // namespace

UnixTerminationSignals::UnixTerminationSignals(QObject* parent) : TerminationRequests(parent)
{
    // The first test keeps a second instance from overwriting the sockets in use. On either
    // failure m_notifier stays null, so the destructor leaves the handlers alone.
    if (g_sockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_sockets) != 0) {
        LogStore::shared().append(
            QStringLiteral("App"),
            QStringLiteral("SIGTERM and SIGINT end the program at once: no handler could be set."),
            QStringLiteral("Warning"));
        return;
    }
    m_notifier = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixTerminationSignals::readSignals);
    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

UnixTerminationSignals::~UnixTerminationSignals()
{
    if (!m_notifier)
        return;
    // The handlers go before the sockets close, or a late signal could write to a closed or reused
    // descriptor.
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_sockets[0]);
    ::close(g_sockets[1]);
    g_sockets[0] = g_sockets[1] = -1;
}

void UnixTerminationSignals::readSignals()
{
    unsigned char byte = 0;
    // Reads until the non-blocking socket is empty, since one activation may stand for both
    // signals.
    while (::read(g_sockets[1], &byte, 1) == 1) {
        LogStore::shared().append(QStringLiteral("App"),
                                  QStringLiteral("Received %1: quitting.")
                                      .arg(byte == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT")));
        Q_EMIT requested(byte);
    }
}
