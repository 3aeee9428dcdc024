#pragma once

#include <QLoggingCategory>

// The reachability probes' line for every server that answered, once a second
// for each: off by default, so that a session's output keeps what matters;
// turn it on with QT_LOGGING_RULES="korvel.status.probe.debug=true". A server
// that does not answer is still said on the debug output.
Q_DECLARE_LOGGING_CATEGORY(probeDiagnostics)
