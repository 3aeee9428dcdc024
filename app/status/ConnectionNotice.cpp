/*
 * Remembers the last connection text shown and offers its replacement once the trade state flips.
 */
#include "app/status/ConnectionNotice.h"

void ConnectionNotice::noteShown(const QString& shownText)
{
    m_shown = shownText;
}

QString ConnectionNotice::connectionChanged(bool connected, const QString& current)
{
    if (m_connected == connected)
        return QString();
    // Stored before the text check, so a change counts even when nothing is replaced.
    m_connected = connected;
    if (m_shown.isEmpty() || current != m_shown)
        return QString();
    m_shown.clear();
    return connectionText(connected);
}

QString ConnectionNotice::connectionText(bool connected)
{
    return connected ? QStringLiteral("交易前置已连接") : QStringLiteral("交易前置已断开");
}
