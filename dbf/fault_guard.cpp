#include "fault_guard.h"

#include <signal.h>

#include <mutex>

namespace quenby::fault_guard_detail {

namespace {

// Initial-exec: the handler reads it, and a dynamic model's first access may allocate.
__attribute__((tls_model("initial-exec"))) thread_local Frame* current = nullptr;

struct sigaction previous {};

void OnBusError(int signal, siginfo_t* info, void* context)
{
    Frame* frame = current;
    // Only a fault of the kernel's has an address; one sent by a process is never ours.
    const char* address = info != nullptr && info->si_code > 0 ? static_cast<const char*>(info->si_addr) : nullptr;
    if (frame != nullptr && address != nullptr && address >= frame->begin && address < frame->end) {
        current = nullptr;
        siglongjmp(frame->back, 1);
    }
    // Not a touch of ours: as the handler before would have it.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    // The default action: the faulting read runs again on return and ends the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
}

} // namespace

Frame*& CurrentFrame()
{
    return current;
}

void InstallHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &previous);
    });
}

} // namespace quenby::fault_guard_detail
