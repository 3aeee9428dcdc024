#pragma once

#include <functional>

// Ends the process at once with the given status, without running static
// destructors under the worker threads that are still running. Tests replace
// the handler to see the status instead of losing the test process.
class ProcessExit {
public:
    using Handler = std::function<void(int status)>;

    [[noreturn]] static void now(int status);
    // Calls the test handler when one is set; otherwise ends the process.
    static void request(int status);
    static void setHandler(Handler handler);
};
