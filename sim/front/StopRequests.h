#pragma once

// Ends the front's event loop when the system asks the program to stop
// (SIGTERM, SIGINT, SIGHUP on Linux; Ctrl+C, close and shutdown on Windows),
// so that the front saves its state on the way out.
class StopRequests {
public:
    // Call once the application object exists. False (with the reason on
    // standard error) when the hook cannot be set.
    static bool install();
};
