/*
 * Turns SIGTERM and SIGINT into received() on the event loop: the handler writes a byte to one end
 * of a socket pair, and a notifier watches the other.
 */
#include "termination_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the pipe from the signal handler to the event loop.
int signalWriteEnd = -1;

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalWriteEnd, &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0)
        return;
    // The handler uses this descriptor, so it is set before sigaction() installs the handler.
    signalWriteEnd = pair[0];
    _descriptor = pair[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    _notifier = std::make_unique<QSocketNotifier>(_descriptor, QSocketNotifier::Read);
    connect(_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Reading until the non-blocking socket is empty merges signals that arrived close
        // together into one received().
        while (::read(_descriptor, buffer, sizeof(buffer)) > 0) {
        }
        emit received();
    });
}

TerminationSignals::~TerminationSignals() {
    _notifier.reset();
    if (_descriptor >= 0)
        ::close(_descriptor);
}
