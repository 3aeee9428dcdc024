#pragma once

#include "ticket/TicketKeys.h"

#include <QJsonObject>
#include <QStringList>

// The trader's fast-entry choices, the "fastEntry" section of the panel's
// options file: the ticket's keys, whether a double-click on the ladder
// trades, and whether 自动 is on when the panel starts.
struct FastEntryOptions {
    TicketKeys keys;
    bool clickToTrade = false;
    bool autoOffset = false;

    static QString sectionName() { return QStringLiteral("fastEntry"); }
    // What the section holds; whatever is missing or unreadable keeps its
    // default, with one line in `problems` for each unreadable entry. Two
    // actions on one key are said too, and both keep the key as written.
    static FastEntryOptions fromJson(const QJsonObject& section, QStringList* problems);
    QJsonObject toJson() const;

    bool operator==(const FastEntryOptions& other) const
    {
        return keys == other.keys && clickToTrade == other.clickToTrade && autoOffset == other.autoOffset;
    }
    bool operator!=(const FastEntryOptions& other) const { return !(*this == other); }
};
