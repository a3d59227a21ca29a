#include "platform/terminal/terminal_signals.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace tovik::terminal_signals {
namespace {

// What a signal handler needs to give the terminal back. Signal handlers can reach
// nothing else, so this is the one piece of process-wide state of the terminal layer.
struct EmergencyRestore {
    int fd = -1;
    termios saved{};
    std::array<char, 512> reset{};
    std::size_t resetLength = 0;
    int wakePipe = -1;
};
EmergencyRestore emergency;

// Lock-free, so that the handlers may set them.
std::atomic<bool> resizedFlag{false};
std::atomic<bool> stopFlag{false};
std::atomic<bool> continuedFlag{false};

// Every signal whose default action ends the process and that can be caught. The
// real-time signals are added when arming.
constexpr std::array<int, 22> FatalSignals = {
    SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,
    SIGABRT, SIGTRAP, SIGSYS,  SIGPIPE, SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGSTKFLT, SIGPWR,
};

void restoreTerminalNow() {
    if (emergency.fd < 0) {
        return;
    }
    if (emergency.resetLength > 0) {
        [[maybe_unused]] const auto n =
            ::write(emergency.fd, emergency.reset.data(), emergency.resetLength);
    }
    ::tcsetattr(emergency.fd, TCSANOW, &emergency.saved);
}

extern "C" void onFatalSignal(int sig, siginfo_t* info, void*) {
    // A file grown past its size limit: the write that did it fails with EFBIG, and the
    // program reports that as it reports a full disk. The kernel sends that one as from
    // the process itself; sent by another process, it ends the program.
    if (sig == SIGXFSZ && info != nullptr &&
        (info->si_code == SI_KERNEL || (info->si_code == SI_USER && info->si_pid == ::getpid()))) {
        return;
    }
    restoreTerminalNow();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void wakeUp() {
    const int savedErrno = errno;
    if (emergency.wakePipe >= 0) {
        const char byte = 'w';
        [[maybe_unused]] const auto n = ::write(emergency.wakePipe, &byte, 1);
    }
    errno = savedErrno;
}

extern "C" void onWakingSignal(int sig) {
    std::atomic<bool>& flag = sig == SIGWINCH  ? resizedFlag
                              : sig == SIGTSTP ? stopFlag
                                               : continuedFlag;
    flag.store(true);
    wakeUp();
}

void wakeOn(int sig) {
    struct sigaction waking {};
    waking.sa_handler = onWakingSignal;
    sigemptyset(&waking.sa_mask);
    waking.sa_flags = SA_RESTART;
    ::sigaction(sig, &waking, nullptr);
}

void catchUnlessIgnored(int sig) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction fatal {};
    fatal.sa_sigaction = onFatalSignal;
    fatal.sa_flags = SA_SIGINFO;
    sigemptyset(&fatal.sa_mask);
    ::sigaction(sig, &fatal, nullptr);
}

} // namespace

void armRestore(int fd, const termios& saved, std::string_view reset) {
    emergency.saved = saved;
    emergency.resetLength = std::min(reset.size(), emergency.reset.size());
    std::memcpy(emergency.reset.data(), reset.data(), emergency.resetLength);
    emergency.fd = fd;
    for (const int sig : FatalSignals) {
        catchUnlessIgnored(sig);
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        catchUnlessIgnored(sig);
    }
}

void disarmRestore() {
    emergency.fd = -1;
}

void endAsHungUp() {
    restoreTerminalNow();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGHUP, &fallback, nullptr);
    sigset_t hangUp;
    sigemptyset(&hangUp);
    sigaddset(&hangUp, SIGHUP);
    ::sigprocmask(SIG_UNBLOCK, &hangUp, nullptr);
    std::raise(SIGHUP);
    ::_exit(128 + SIGHUP); // not reached: the signal ends the process
}

bool wakeOnSignals(int fd) {
    static_assert(std::atomic<bool>::is_always_lock_free);
    emergency.wakePipe = fd;
    wakeOn(SIGWINCH);
    wakeOn(SIGCONT);
    struct sigaction old {};
    if (::sigaction(SIGTSTP, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
        return false;
    }
    wakeOn(SIGTSTP);
    return true;
}

Wakes takeWakes() {
    return Wakes{.resized = resizedFlag.exchange(false),
                 .stopAsked = stopFlag.exchange(false),
                 .continued = continuedFlag.exchange(false)};
}

void stopHere() {
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    std::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &ours, nullptr);
}

} // namespace tovik::terminal_signals
