#pragma once

#include <QString>

class QDateTime;
class QLabel;
class QStatusBar;
class logGrid;

// Texts, styles and rules of the main window's status bar: the message area,
// the trade and market-data indicators and the website link. The window owns
// the labels and calls these; nothing here keeps state.
namespace StatusIndicators {

// The labels that buildStatusBar adds, left to right.
struct StatusBarLabels {
    QLabel* message = nullptr;   // normal item, "就绪"
    QLabel* website = nullptr;   // 1st permanent: the "官网" link, or an empty label
    QLabel* spacer = nullptr;    // eleven blanks
    QLabel* trade = nullptr;     // "🔵交易"
    QLabel* separator = nullptr; // " | "
    QLabel* market = nullptr;    // "🔵行情"
};

// Styles the status bar and adds the six labels in their places. The link is
// shown only when showWebsite is set; it opens websiteUrl in the system browser.
StatusBarLabels buildStatusBar(QStatusBar* statusBar, bool showWebsite, const QString& websiteUrl);

QString statusBarStyle();
QString initialMessageText();    // "就绪"
QString initialTradeText();      // "🔵交易"
QString initialMarketText();     // "🔵行情"
QString initialIndicatorStyle(); // black, bold, 14 px
QString websiteLinkHtml(const QString& websiteUrl);

QString tradeIndicatorText(bool connected);  // "🔵交易已连接" / "⛔交易已断开"
QString marketIndicatorText(bool connected); // "🔵行情已连接" / "⛔行情已断开"
QString indicatorStyle(bool connected);      // green / red, bold, 14 px
void applyTradeIndicator(QLabel* label, bool connected);
void applyMarketIndicator(QLabel* label, bool connected);

// A successful trade probe shows connected only while the worker's last
// reports were connected and logged in; a failed probe always shows disconnected.
bool tradeIndicatorConnected(bool probeOk, bool tradeConnected, bool userLoggedIn);

// The status message: "yyyyMMdd hh:mm:ss.zzz", then " | " and the message,
// red when it is an error, else black.
QString statusMessageTime(const QDateTime& time);
QString statusMessageText(const QString& time, const QString& message);
QString statusMessageStyle(bool isError);

// The whole of showStatusMessage: dropped without trace while lastOrderQueryTime
// is empty; else the label shows the stamped message and the log grid gets the
// row. Returns whether the message was shown. The grid may be null.
bool presentStatusMessage(QLabel* messageLabel, logGrid* grid, const QString& lastOrderQueryTime,
                          const QString& message, bool isError, const QDateTime& now);
// The same without the gate, for what must never go unseen (a refused order
// while the session is down).
void writeStatusMessage(QLabel* messageLabel, logGrid* grid, const QString& message, bool isError,
                        const QDateTime& now);

} // namespace StatusIndicators
