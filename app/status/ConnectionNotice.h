#pragma once

#include <QString>

#include <optional>

// The message area may show a text about the trade connection (an order
// refused because the front is down). Such a text is wrong once the
// connection changes, so it is replaced then; any other text stays.
class ConnectionNotice {
public:
    // A text about the connection was just shown, as the message area shows it.
    void noteShown(const QString& shownText);
    // The trade indicator's new state, and what the message area shows now.
    // Returns the text that replaces it, or an empty text when it stays: the
    // state did not change, or the area no longer shows a connection text.
    QString connectionChanged(bool connected, const QString& current);

    // "交易前置已连接" / "交易前置已断开".
    static QString connectionText(bool connected);

private:
    QString m_shown;
    std::optional<bool> m_connected; // unknown until the first indicator state
};
