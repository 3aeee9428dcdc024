/*
 * Appends limit-hit records to the open order journal as JSON objects and reads them back from a
 * journal file into one time per contract. write and read agree on the kind value and on the field
 * names, so a change to one needs the same in the other. read drops a line it cannot use and goes
 * on, so one broken line does not cost the rest.
 */
#include "ticket/LimitHitJournal.h"

#include "base/OrderJournal.h"
#include "ticket/AbnormalTradingCounts.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

const QString kKind = QStringLiteral("limitHit");

} // namespace

bool LimitHitJournal::write(const QString& contract, const QString& exchange, const QString& side, double price,
                            const QString& time)
{
    OrderJournal* journal = OrderJournal::instance();
    if (!journal->isOpen())
        return false;
    return journal->write(QJsonObject{{QStringLiteral("kind"), kKind},
                                      {QStringLiteral("contract"), contract},
                                      {QStringLiteral("exchange"), exchange},
                                      {QStringLiteral("side"), side},
                                      {QStringLiteral("price"), price},
                                      {QStringLiteral("quoteTime"), time}});
}

QHash<QString, QString> LimitHitJournal::read(const QString& path, QStringList* problems)
{
    QHash<QString, QString> hits;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return hits;
    int lineNumber = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Counted before the filter, so that the number in a problem text is the line's place in
        // the file.
        ++lineNumber;
        // Only this kind is looked at: other lines need not be parsed.
        if (line.isEmpty() || !line.contains("\"limitHit\""))
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        const QJsonObject entry = document.object();
        // Another kind of entry may hold the quoted word too; it parses, fails the kind test and
        // is skipped without a problem text.
        if (error.error != QJsonParseError::NoError || entry.value(QStringLiteral("kind")).toString() != kKind) {
            if (problems && error.error != QJsonParseError::NoError)
                *problems << QStringLiteral("%1:%2: 不是一行 JSON").arg(path).arg(lineNumber);
            continue;
        }
        const QString contract = entry.value(QStringLiteral("contract")).toString().trimmed();
        const QString time = entry.value(QStringLiteral("quoteTime")).toString().trimmed();
        const QString key = AbnormalTradingCounts::sessionOrderKey(time);
        if (contract.isEmpty() || key.isEmpty()) {
            if (problems)
                *problems << QStringLiteral("%1:%2: 涨跌停记录缺少合约或时间").arg(path).arg(lineNumber);
            continue;
        }
        const auto known = hits.constFind(contract);
        // Keys are compared, not the texts of the times. On equal keys the first line read stays,
        // and left(8) cuts 09:30:15.500 to 09:30:15.
        if (known == hits.constEnd() || AbnormalTradingCounts::sessionOrderKey(*known) > key)
            hits.insert(contract, time.left(8));
    }
    return hits;
}
