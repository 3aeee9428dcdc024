#pragma once

#include <QJsonValue>

#include <optional>

// A JSON number that must become an integer: only a whole, finite number
// within [lowest, highest] (checked before any conversion: casting 1e10 to int
// is undefined); nothing for anything else, other kinds of value included.
std::optional<qint64> jsonWholeNumber(const QJsonValue& value, qint64 lowest, qint64 highest);
