#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The ticket's keys: each action has a key the trader may change, with its
// default. A key is Qt's key code with its modifiers or-ed in (what a
// QKeySequence of one key holds), written as Qt's portable text ("Ctrl+Esc"),
// so that the table needs no window to be read, written or checked.
class TicketKeys {
public:
    enum Action {
        PriceUp,       // one tick up in the price box
        PriceDown,     // one tick down
        PriceUpFast,   // five ticks up
        PriceDownFast, // five ticks down
        Buy,           // 买入
        Sell,          // 卖出
        Open,          // 开仓
        Close,         // 平仓 or 平今, as the exchange and position say
        AutoOffset,    // 自动 on and off
        Submit,        // 下单, in the volume or price box
        CancelLast,    // the last working order of the ticket's contract
        CancelAll,     // every working order of the ticket's contract
        ActionCount
    };

    TicketKeys(); // every action on its default key

    static QVector<Action> actions();
    static int defaultKey(Action action);
    // The name of the action in the options file ("priceUp").
    static QString jsonName(Action action);
    // What the options page calls it ("价格加一跳").
    static QString label(Action action);

    int key(Action action) const { return m_keys.value(action); }
    // 0 leaves the action without a key.
    void setKey(Action action, int key) { m_keys[action] = key; }
    // The action of a key press (key code and modifiers as the event gives them).
    // The keypad's Enter is Return; the keypad flag itself is ignored.
    std::optional<Action> actionOf(int key, int modifiers) const;
    // One line for each key given to two actions.
    QStringList conflicts() const;

    // Qt's portable text of a key ("PgUp", "Ctrl+Esc", "F1"); empty for 0.
    static QString keyText(int key);
    // The key of such a text; nullopt when it does not read. The empty text is 0 (no key).
    static std::optional<int> keyOfText(const QString& text);

    bool operator==(const TicketKeys& other) const { return m_keys == other.m_keys; }
    bool operator!=(const TicketKeys& other) const { return !(*this == other); }

private:
    QVector<int> m_keys;
};
