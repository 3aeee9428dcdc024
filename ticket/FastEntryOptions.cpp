/*
 * Turns the fast-entry choices into JSON and back. fromJson() starts from a default-constructed
 * object and replaces a value only when the section holds a readable one, so one bad entry does
 * not cost the others. Key conflicts are reported but do not change the result.
 */
#include "ticket/FastEntryOptions.h"

namespace {

// Callers that do not want the messages pass a null list.
void note(QStringList* problems, const QString& line)
{
    if (problems)
        problems->append(line);
}

// A missing entry is normal and silent, while one of another type is noted: a 1 in place of true
// gives the fallback and one line.
bool readFlag(const QJsonObject& section, const QString& name, bool fallback, QStringList* problems)
{
    const QJsonValue value = section.value(name);
    if (value.isUndefined())
        return fallback;
    if (!value.isBool()) {
        note(problems, QStringLiteral("fastEntry.%1 不是 true 或 false，使用默认值").arg(name));
        return fallback;
    }
    return value.toBool();
}

} // namespace

FastEntryOptions FastEntryOptions::fromJson(const QJsonObject& section, QStringList* problems)
{
    FastEntryOptions options;
    options.clickToTrade = readFlag(section, QStringLiteral("clickToTrade"), options.clickToTrade, problems);
    options.autoOffset = readFlag(section, QStringLiteral("autoOffset"), options.autoOffset, problems);

    const QJsonValue keysValue = section.value(QStringLiteral("keys"));
    if (keysValue.isUndefined())
        return options;
    if (!keysValue.isObject()) {
        note(problems, QStringLiteral("fastEntry.keys 不是对象，快捷键使用默认值"));
        return options;
    }
    const QJsonObject keys = keysValue.toObject();
    for (TicketKeys::Action action : TicketKeys::actions()) {
        const QJsonValue value = keys.value(TicketKeys::jsonName(action));
        if (value.isUndefined())
            continue;
        // A value that is not a string joins the unrecognised texts as nullopt, so both get the
        // same note and keep the default.
        const auto key = value.isString() ? TicketKeys::keyOfText(value.toString()) : std::nullopt;
        if (!key) {
            note(problems, QStringLiteral("fastEntry.keys.%1 的按键无法识别，使用默认值 %2")
                               .arg(TicketKeys::jsonName(action), TicketKeys::keyText(TicketKeys::defaultKey(action))));
            continue;
        }
        options.keys.setKey(action, *key);
    }
    // Checked only after the loop, because a key from the file can also clash with the default of
    // an action the file does not mention.
    for (const QString& line : options.keys.conflicts())
        note(problems, line);
    return options;
}

QJsonObject FastEntryOptions::toJson() const
{
    QJsonObject keyTable;
    // Actions without a key are written as well, since fromJson() would give a missing entry its
    // default key.
    for (TicketKeys::Action action : TicketKeys::actions())
        keyTable.insert(TicketKeys::jsonName(action), TicketKeys::keyText(keys.key(action)));
    QJsonObject section;
    section.insert(QStringLiteral("keys"), keyTable);
    section.insert(QStringLiteral("clickToTrade"), clickToTrade);
    section.insert(QStringLiteral("autoOffset"), autoOffset);
    return section;
}
