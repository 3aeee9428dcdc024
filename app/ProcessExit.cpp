#include "app/ProcessExit.h"

#include <cstdio>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {
ProcessExit::Handler& handlerSlot()
{
    static ProcessExit::Handler handler;
    return handler;
}
} // namespace

void ProcessExit::now(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef _WIN32
    // _exit would go through ExitProcess, which ends the other threads first and
    // then runs every library's detach: a library that waits there for its
    // threads never returns, and the frozen window keeps the account's guard.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
#endif
    ::_exit(status);
}

void ProcessExit::request(int status)
{
    if (handlerSlot()) {
        handlerSlot()(status);
        return;
    }
    now(status);
}

void ProcessExit::setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}
