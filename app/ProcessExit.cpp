/*
 * Ends the process or hands the status to a replaceable handler.
 */
#include "app/ProcessExit.h"

#include <cstdio>
#include <unistd.h>

namespace {
ProcessExit::Handler& handlerSlot()
{
    static ProcessExit::Handler handler;
    return handler;
}
} // namespace

void ProcessExit::now(int status)
{
    // _exit does not flush the stdio buffers, so pending output would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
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
