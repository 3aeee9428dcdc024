/*
 * Holds the table of ticket actions with their default keys and turns keys into actions, into text
 * and back. A key is one int, the code with its modifier bits, and kModifierMask separates the
 * two. actionOf and conflicts compare keys through normalised, so both treat the two Enter keys as
 * one. keyText and keyOfText share the name tables, which lets a written key be read back.
 */
#include "ticket/TicketKeys.h"

#include <Qt>

#include <utility>

namespace {

constexpr int kModifierMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

struct ActionRow {
    TicketKeys::Action action;
    const char* jsonName;
    const char* label; // UTF-8
    int key;
};

// Each action needs a row here: without one its key stays 0, actions() leaves it out and rowOf
// answers with the first row. Rows need not follow the enum's order, since the constructor stores
// by action, but actions() returns them in table order.
const ActionRow kRows[] = {
    {TicketKeys::PriceUp, "priceUp", "价格加一跳", Qt::Key_Up},
    {TicketKeys::PriceDown, "priceDown", "价格减一跳", Qt::Key_Down},
    {TicketKeys::PriceUpFast, "priceUpFast", "价格加五跳", Qt::Key_PageUp},
    {TicketKeys::PriceDownFast, "priceDownFast", "价格减五跳", Qt::Key_PageDown},
    {TicketKeys::Buy, "buy", "买入", Qt::Key_F1},
    {TicketKeys::Sell, "sell", "卖出", Qt::Key_F2},
    {TicketKeys::Open, "open", "开仓", Qt::Key_F3},
    {TicketKeys::Close, "close", "平仓/平今", Qt::Key_F4},
    {TicketKeys::AutoOffset, "autoOffset", "自动开平", Qt::Key_F6},
    {TicketKeys::Submit, "submit", "下单（手数或价格框中）", Qt::Key_Return},
    {TicketKeys::CancelLast, "cancelLast", "撤本合约最后一笔挂单", Qt::Key_Escape},
    {TicketKeys::CancelAll, "cancelAll", "全撤本合约挂单", int(Qt::ControlModifier) | Qt::Key_Escape},
};

const ActionRow& rowOf(TicketKeys::Action action)
{
    for (const ActionRow& row : kRows) {
        if (row.action == action)
            return row;
    }
    return kRows[0];
}

// The names of Qt's portable key text for the keys that are not one character.
const std::pair<int, const char*> kKeyNames[] = {
    {Qt::Key_Escape, "Esc"},    {Qt::Key_Tab, "Tab"},         {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"},     {Qt::Key_Insert, "Ins"},
    {Qt::Key_Delete, "Del"},    {Qt::Key_Pause, "Pause"},     {Qt::Key_Print, "Print"},
    {Qt::Key_Home, "Home"},     {Qt::Key_End, "End"},         {Qt::Key_Left, "Left"},
    {Qt::Key_Up, "Up"},         {Qt::Key_Right, "Right"},     {Qt::Key_Down, "Down"},
    {Qt::Key_PageUp, "PgUp"},   {Qt::Key_PageDown, "PgDown"}, {Qt::Key_Space, "Space"},
};

// keyText writes modifiers in this order, as in "Ctrl+Alt+Shift+A"; keyOfText accepts them in any
// order.
const std::pair<int, const char*> kModifierNames[] = {
    {Qt::ControlModifier, "Ctrl"},
    {Qt::AltModifier, "Alt"},
    {Qt::ShiftModifier, "Shift"},
    {Qt::MetaModifier, "Meta"},
};

// Only the code changes and the modifiers stay, so Ctrl+Enter becomes Ctrl+Return.
int normalised(int key)
{
    // The keypad's Enter is the same key to a trader.
    if ((key & ~kModifierMask) == Qt::Key_Enter)
        return (key & kModifierMask) | Qt::Key_Return;
    return key;
}

} // namespace

TicketKeys::TicketKeys() : m_keys(ActionCount, 0)
{
    for (const ActionRow& row : kRows)
        m_keys[row.action] = row.key;
}

QVector<TicketKeys::Action> TicketKeys::actions()
{
    QVector<Action> all;
    for (const ActionRow& row : kRows)
        all.append(row.action);
    return all;
}

int TicketKeys::defaultKey(Action action)
{
    return rowOf(action).key;
}

QString TicketKeys::jsonName(Action action)
{
    return QString::fromLatin1(rowOf(action).jsonName);
}

QString TicketKeys::label(Action action)
{
    return QString::fromUtf8(rowOf(action).label);
}

std::optional<TicketKeys::Action> TicketKeys::actionOf(int key, int modifiers) const
{
    // The keypad flag is not in the mask, so it drops out here.
    const int pressed = normalised((key & ~kModifierMask) | (modifiers & kModifierMask));
    if ((pressed & ~kModifierMask) == 0)
        return std::nullopt;
    // If two actions share a key, the one earlier in the enum gets the press.
    for (int index = 0; index < m_keys.size(); ++index) {
        if (m_keys[index] != 0 && normalised(m_keys[index]) == pressed)
            return static_cast<Action>(index);
    }
    return std::nullopt;
}

QStringList TicketKeys::conflicts() const
{
    QStringList lines;
    for (int first = 0; first < m_keys.size(); ++first) {
        for (int second = first + 1; second < m_keys.size(); ++second) {
            // Pairs are compared, so one key on three actions gives three lines. Actions without a
            // key never clash.
            if (m_keys[first] != 0 && normalised(m_keys[first]) == normalised(m_keys[second])) {
                lines.append(QStringLiteral("快捷键 %1 同时用于“%2”和“%3”")
                                 .arg(keyText(m_keys[first]), label(static_cast<Action>(first)),
                                      label(static_cast<Action>(second))));
            }
        }
    }
    return lines;
}

QString TicketKeys::keyText(int key)
{
    const int code = key & ~kModifierMask;
    // Modifiers without a key code have no text either.
    if (code == 0)
        return QString();
    QString text;
    for (const auto& modifier : kModifierNames) {
        if (key & modifier.first)
            text += QLatin1String(modifier.second) + QLatin1Char('+');
    }
    for (const auto& name : kKeyNames) {
        if (name.first == code)
            return text + QLatin1String(name.second);
    }
    // Function keys have consecutive codes: Key_F1 + 3 gives 3 + 1, so "F4".
    if (code >= Qt::Key_F1 && code <= Qt::Key_F35)
        return text + QLatin1Char('F') + QString::number(code - Qt::Key_F1 + 1);
    return text + QChar(code).toUpper();
}

std::optional<int> TicketKeys::keyOfText(const QString& textIn)
{
    const QString text = textIn.trimmed();
    if (text.isEmpty())
        return 0;
    // "Ctrl++" names the plus key: the last part is the key, whatever it holds.
    const int split = text.size() < 2 ? -1 : text.lastIndexOf(QLatin1Char('+'), text.size() - 2);
    // "Ctrl++" has 6 characters, so the search starts at index 4 and splits there into "Ctrl" and
    // "+". A lone "+" is kept from the search: its start would be -1, which means the last
    // character, and the key name would come out empty.
    const QString keyName = split < 0 ? text : text.mid(split + 1);
    int modifiers = 0;
    if (split >= 0) {
        const QStringList parts = text.left(split).split(QLatin1Char('+'));
        for (const QString& part : parts) {
            bool found = false;
            for (const auto& modifier : kModifierNames) {
                if (part.compare(QLatin1String(modifier.second), Qt::CaseInsensitive) == 0) {
                    modifiers |= modifier.first;
                    found = true;
                }
            }
            // One unknown part fails the whole text. "+A" fails too, the part before its plus
            // being empty.
            if (!found)
                return std::nullopt;
        }
    }
    for (const auto& name : kKeyNames) {
        if (keyName.compare(QLatin1String(name.second), Qt::CaseInsensitive) == 0)
            return modifiers | name.first;
    }
    // The length test lets a plain "F" through to the single-character case below. A longer name
    // starting with F must be F1 to F35, so "F36" does not read.
    if (keyName.size() >= 2 && (keyName[0] == QLatin1Char('F') || keyName[0] == QLatin1Char('f'))) {
        bool ok = false;
        const int number = keyName.mid(1).toInt(&ok);
        if (ok && number >= 1 && number <= 35)
            return modifiers | (Qt::Key_F1 + number - 1);
        return std::nullopt;
    }
    if (keyName.size() == 1) {
        // The code is that of the upper-case letter, so "a" and "A" both give 0x41 and no Shift is
        // added.
        const QChar c = keyName[0].toUpper();
        // Printable ASCII keys have their character's code.
        if (c.unicode() > 0x20 && c.unicode() < 0x7f)
            return modifiers | c.unicode();
    }
    return std::nullopt;
}
