#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// The trader's settings of the order guard: the "guard" section of
// korvelAppOptions.json. Each check has its option here, with its default.
struct GuardOptions {
    // Most lots of one order; a product may have its own (keyed "rb").
    int maxLots = 100;
    QMap<QString, int> maxLotsByProduct;
    // A price that is no whole number of the contract's ticks is refused.
    bool priceTick = true;
    // A limit price outside the latest tick's limits is refused.
    bool priceLimits = true;
    // A limit price this many ticks through the last price warns; 0 turns it off.
    int throughTicks = 20;
    // A close above the lots that can be closed is refused.
    bool closableLots = true;
    // An order whose margin exceeds the available money warns.
    bool marginWarning = true;
    // An order that would trade with one of the trader's own working orders.
    bool selfTrade = true;
    bool selfTradeRefuses = true; // false: a warning
    // The exchanges' abnormal-trading counts warn from this share of a line (percent);
    // 0 turns the warning off, the question at the last one before it stays.
    int countWarnPercent = 80;
    // One confirmation box for every order.
    bool confirmEveryOrder = false;
    // 全撤 of more than one order asks with the count.
    bool confirmCancelAll = true;

    int maxLotsOf(const QString& product) const;

    // The ticket's own checks only (lots, price, the threshold): a submission
    // used without the panel's guard, as the ticket's parts are tested alone.
    static GuardOptions ticketChecksOnly();

    // Values that are missing take the default; a bad or unknown value is a
    // line in *problems and the default.
    static GuardOptions fromJson(const QJsonObject& json, QStringList* problems);
    QJsonObject toJson() const;

    bool operator==(const GuardOptions& other) const;
    bool operator!=(const GuardOptions& other) const { return !(*this == other); }
};
