#pragma once

#include "base/capi/MarketTick.h"

#include <cstddef>

// Reads a tick event line of the market-data front (docs/protocol.md)
// straight into the 576-byte record, without a QJsonDocument: a whole market
// is over a thousand lines a second, and the document, its objects and its
// strings cost most of what the library spends on a tick.
//
// It reads only what it can read exactly as QJsonDocument::fromJson and
// TickRecordFill::fromJson would (texts in plain ASCII without escapes,
// numbers in JSON's own form, each key of an object once); for anything else (a
// reply, another event, an escape, a non-ASCII text, a number at the edge of
// the double range, a malformed line) it declines, and the line takes the
// general path, whose answer it is by definition.
class TickEventReader {
public:
    // True when the line was a tick event and tick holds its record.
    static bool read(const char* line, std::size_t size, MarketTick* tick);
};
