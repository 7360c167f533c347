#include "KernelSignalRecovery.h"

#include <OSD_SIGBUS.hxx>
#include <OSD_SIGSEGV.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_NumericError.hxx>

#include <atomic>
#include <csignal>
#include <mutex>

namespace Ovra {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE};

struct sigaction g_previous[3];
std::atomic<bool> g_enabled{false};

int SlotOf(int signalNumber)
{
    for (int i = 0; i < 3; ++i) {
        if (kSignals[i] == signalNumber)
            return i;
    }
    return -1;
}

void PassOn(int signalNumber, siginfo_t* info, void* context)
{
    const int slot = SlotOf(signalNumber);
    const struct sigaction& previous = g_previous[slot < 0 ? 0 : slot];
    const bool custom = (previous.sa_flags & SA_SIGINFO)
        ? previous.sa_sigaction != nullptr
        : (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler);
    if (custom && (previous.sa_flags & SA_RESETHAND)) {
        // Do what the system would have done for that handler: it counts on finding the
        // default action in place when it raises the signal again.
        struct sigaction reset {};
        reset.sa_handler = SIG_DFL;
        sigemptyset(&reset.sa_mask);
        ::sigaction(signalNumber, &reset, nullptr);
    }
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(signalNumber, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
        previous.sa_handler(signalNumber);
        return;
    }
    // Back to the default action: the faulting instruction runs again on return and the
    // process ends by the same signal, with its core dump, as if we had never been here.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, nullptr);
    if (info == nullptr || info->si_code <= 0)
        ::raise(signalNumber);
}

void OnSignal(int signalNumber, siginfo_t* info, void* context)
{
    // The checkpoints are per thread: only a fault in a thread that is inside one is ours.
    if (Standard_ErrorHandler::IsInTryBlock()) {
        switch (signalNumber) {
        case SIGSEGV:
            OSD_SIGSEGV::NewInstance("SIGSEGV: access violation in the modelling kernel")->Jump();
            break;
        case SIGBUS:
            OSD_SIGBUS::NewInstance("SIGBUS: bus error in the modelling kernel")->Jump();
            break;
        default:
            Standard_NumericError::NewInstance("SIGFPE: arithmetic error in the modelling kernel")->Jump();
            break;
        }
    }
    PassOn(signalNumber, info, context);
}

void Install()
{
    for (int i = 0; i < 3; ++i) {
        struct sigaction action {};
        action.sa_sigaction = &OnSignal;
        sigemptyset(&action.sa_mask);
        // The jump leaves the handler without returning: without SA_NODEFER the signal would
        // stay blocked and the next fault in a checkpoint would kill the process.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    }
    g_enabled = true;
}

} // namespace

void EnableKernelSignalRecovery()
{
    static std::once_flag once;
    std::call_once(once, Install);
}

bool KernelSignalRecoveryEnabled()
{
    return g_enabled;
}

} // namespace Ovra
