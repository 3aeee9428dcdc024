/*
 * Builds the status bar's labels and turns connection states and messages into their texts and
 * styles. buildStatusBar() hands back the label pointers, which the apply and write functions take
 * as arguments. Style sheets pass through DisplayStyle::themed() before they are set. A message
 * goes through presentStatusMessage(), which may drop it, to writeStatusMessage(), which sends it
 * to the label and the log grid.
 */
#include "app/status/StatusIndicators.h"

#include "widgets/DisplayStyle.h"
#include "widgets/ThemeColours.h"
#include "widgets/logGrid.h"

#include <QDateTime>
#include <QLabel>
#include <QStatusBar>

namespace StatusIndicators {

QString statusBarStyle()
{
    return QStringLiteral("QStatusBar { background-color: #F0F0F0; color: white; font-size: 12px; padding: 2px; }"
                          "QStatusBar::item { border: none; }");
}

QString initialMessageText()
{
    return QStringLiteral("就绪");
}
QString initialTradeText()
{
    return QStringLiteral("🔵交易");
}
QString initialMarketText()
{
    return QStringLiteral("🔵行情");
}

QString initialIndicatorStyle()
{
    return QStringLiteral("color: #000000; font-weight: bold; font-size: 14px;");
}

// Escaping keeps a quote in the address from ending the href attribute. The two-argument arg()
// fills both markers in one pass, so a "%2F" inside the address is not taken for the colour's
// marker, as it would be with two chained calls.
QString websiteLinkHtml(const QString& websiteUrl)
{
    return QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">官网</a>")
        .arg(websiteUrl.toHtmlEscaped(), ThemeColours::name(ThemeColour::Link).toUpper());
}

// The bar must not be null: it is used at once and becomes the labels' parent, so it also deletes
// them. Permanent items line up in the order they are added, so moving a block moves its label.
StatusBarLabels buildStatusBar(QStatusBar* statusBar, bool showWebsite, const QString& websiteUrl)
{
    StatusBarLabels labels;
    statusBar->setStyleSheet(DisplayStyle::themed(statusBarStyle()));

    labels.message = new QLabel(initialMessageText(), statusBar);
    labels.message->setStyleSheet(DisplayStyle::themed(statusMessageStyle(false)));
    // A normal item sits on the left and is hidden while QStatusBar::showMessage() shows a
    // temporary text; the permanent items stay visible.
    statusBar->addWidget(labels.message);

    // Without the link an empty label keeps the other items in their places.
    labels.website = new QLabel(statusBar);
    if (showWebsite) {
        labels.website->setTextFormat(Qt::RichText);
        labels.website->setText(websiteLinkHtml(websiteUrl));
        // With this set the label opens the link itself and does not emit linkActivated.
        labels.website->setOpenExternalLinks(true);
        labels.website->setTextInteractionFlags(Qt::TextBrowserInteraction);
        labels.website->setStyleSheet(DisplayStyle::themed(
            QStringLiteral("font-weight: bold; font-size: 14px; padding-left: 5px; padding-right: 5px;")));
    }
    statusBar->addPermanentWidget(labels.website);

    labels.spacer = new QLabel(QString(11, QLatin1Char(' ')), statusBar);
    statusBar->addPermanentWidget(labels.spacer);

    labels.trade = new QLabel(initialTradeText(), statusBar);
    labels.trade->setStyleSheet(DisplayStyle::themed(initialIndicatorStyle()));
    statusBar->addPermanentWidget(labels.trade);

    labels.separator = new QLabel(QStringLiteral(" | "), statusBar);
    labels.separator->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("color: #666666; padding-left: 5px; padding-right: 5px;")));
    statusBar->addPermanentWidget(labels.separator);

    labels.market = new QLabel(initialMarketText(), statusBar);
    labels.market->setStyleSheet(DisplayStyle::themed(initialIndicatorStyle()));
    statusBar->addPermanentWidget(labels.market);
    return labels;
}

QString tradeIndicatorText(bool connected)
{
    return connected ? QStringLiteral("🔵交易已连接") : QStringLiteral("⛔交易已断开");
}

QString marketIndicatorText(bool connected)
{
    return connected ? QStringLiteral("🔵行情已连接") : QStringLiteral("⛔行情已断开");
}

QString indicatorStyle(bool connected)
{
    return connected ? QStringLiteral("color: green; font-weight: bold; font-size: 14px;")
                     : QStringLiteral("color: red; font-weight: bold; font-size: 14px;");
}

void applyTradeIndicator(QLabel* label, bool connected)
{
    if (!label)
        return;
    label->setText(tradeIndicatorText(connected));
    label->setStyleSheet(DisplayStyle::themed(indicatorStyle(connected)));
}

void applyMarketIndicator(QLabel* label, bool connected)
{
    if (!label)
        return;
    label->setText(marketIndicatorText(connected));
    label->setStyleSheet(DisplayStyle::themed(indicatorStyle(connected)));
}

// All three must hold: a reachable server with a connected worker but no login (true, true, false)
// still shows disconnected.
bool tradeIndicatorConnected(bool probeOk, bool tradeConnected, bool userLoggedIn)
{
    return probeOk && tradeConnected && userLoggedIn;
}

// Without an AM/PM marker "hh" runs from 00 to 23, so 3:05 in the afternoon starts with 15:05. An
// invalid time gives an empty text.
QString statusMessageTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMdd hh:mm:ss.zzz"));
}

QString statusMessageText(const QString& time, const QString& message)
{
    return time + QStringLiteral(" | ") + message;
}

QString statusMessageStyle(bool isError)
{
    return isError ? QStringLiteral("color: red; font-size: 14px;font-weight: bold;")
                   : QStringLiteral("color: black; font-size: 14px;font-weight: bold;");
}

bool presentStatusMessage(QLabel* messageLabel, logGrid* grid, const QString& lastOrderQueryTime,
                          const QString& message, bool isError, const QDateTime& now)
{
    // The query time serves only as a gate; the stamp on the message comes from now.
    if (lastOrderQueryTime.isEmpty())
        return false;
    writeStatusMessage(messageLabel, grid, message, isError, now);
    return true;
}

void writeStatusMessage(QLabel* messageLabel, logGrid* grid, const QString& message, bool isError, const QDateTime& now)
{
    // Formatted once, so the label and the log row carry the same stamp.
    const QString time = statusMessageTime(now);
    if (messageLabel) {
        messageLabel->setText(statusMessageText(time, message));
        // Setting a sheet polishes the label again even when it is the same
        // one: in a storm of callbacks, one message each, that was most of a
        // message's cost.
        const QString style = DisplayStyle::themed(statusMessageStyle(isError));
        // Compared after themed(), because styleSheet() returns the text that was set. Two errors
        // in a row set the sheet at most once; an error after a normal message sets it again.
        if (messageLabel->styleSheet() != style)
            messageLabel->setStyleSheet(style);
    }
    // Outside the label's check, so the row is logged even when there is no label.
    if (grid)
        grid->appendLogRow(time, message, isError);
}

} // namespace StatusIndicators
