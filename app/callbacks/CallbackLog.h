#pragma once

#include <QLoggingCategory>

// Per-datagram diagnostic lines of the callbacks (raw bytes, decoded texts).
// Off by default, so that a burst costs no output; turn them on with
// QT_LOGGING_RULES="korvel.callbacks.data.debug=true".
Q_DECLARE_LOGGING_CATEGORY(callbackData)
