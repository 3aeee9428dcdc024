#pragma once

#include "catalogue/InstrumentConfig.h"
#include "trading/OrderEntry.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/SoundSeam.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVector>

namespace TicketTest {

// One contract-list row with the fields the catalogue reads (0 code, 1 exchange,
// 2 name, 4 product, 12 multiplier, 13 tick); the rest stay empty.
inline QString row(const QString& code, const QString& exchange, const QString& name, const QString& product,
                   const QString& multiplier, const QString& tick)
{
    QStringList fields;
    for (int i = 0; i < 14; ++i)
        fields.append(QString());
    fields[0] = code;
    fields[1] = exchange;
    fields[2] = name;
    fields[4] = product;
    fields[12] = multiplier;
    fields[13] = tick;
    return fields.join(QLatin1Char(','));
}

// A small catalogue: SHFE rb and au, CZCE SR, DCE m, CFFEX IF/IH/IC, INE sc
// without a main row. rb2601 comes before rb2510 in the file on purpose.
inline QStringList standardRows()
{
    return {
        row(QStringLiteral("rb9999"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢主连"), QStringLiteral("rb"),
            QStringLiteral("10"), QStringLiteral("1")),
        row(QStringLiteral("rb2601"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2601"), QStringLiteral("rb"),
            QStringLiteral("10"), QStringLiteral("1")),
        row(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2510"), QStringLiteral("rb"),
            QStringLiteral("10"), QStringLiteral("1")),
        row(QStringLiteral("au9999"), QStringLiteral("SHFE"), QStringLiteral("黄金主连"), QStringLiteral("au"),
            QStringLiteral("1000"), QStringLiteral("0.02")),
        row(QStringLiteral("au2512"), QStringLiteral("SHFE"), QStringLiteral("黄金2512"), QStringLiteral("au"),
            QStringLiteral("1000"), QStringLiteral("0.02")),
        row(QStringLiteral("SR999"), QStringLiteral("CZCE"), QStringLiteral("白糖主连"), QStringLiteral("SR"),
            QStringLiteral("10"), QStringLiteral("1")),
        row(QStringLiteral("SR601"), QStringLiteral("CZCE"), QStringLiteral("白糖601"), QStringLiteral("SR"),
            QStringLiteral("10"), QStringLiteral("1")),
        row(QStringLiteral("m9999"), QStringLiteral("DCE"), QStringLiteral("豆粕主连"), QStringLiteral("m"),
            QStringLiteral("10"), QStringLiteral("1")),
        row(QStringLiteral("m2509"), QStringLiteral("DCE"), QStringLiteral("豆粕2509"), QStringLiteral("m"),
            QStringLiteral("10"), QStringLiteral("1")),
        row(QStringLiteral("IF9999"), QStringLiteral("CFFEX"), QStringLiteral("沪深300主连"), QStringLiteral("IF"),
            QStringLiteral("300"), QStringLiteral("0.2")),
        row(QStringLiteral("IF2509"), QStringLiteral("CFFEX"), QStringLiteral("沪深300股指2509"), QStringLiteral("IF"),
            QStringLiteral("300"), QStringLiteral("0.2")),
        row(QStringLiteral("IH9999"), QStringLiteral("CFFEX"), QStringLiteral("上证50主连"), QStringLiteral("IH"),
            QStringLiteral("300"), QStringLiteral("0.2")),
        row(QStringLiteral("IH2509"), QStringLiteral("CFFEX"), QStringLiteral("上证50股指2509"), QStringLiteral("IH"),
            QStringLiteral("300"), QStringLiteral("0.2")),
        row(QStringLiteral("IC9999"), QStringLiteral("CFFEX"), QStringLiteral("中证500主连"), QStringLiteral("IC"),
            QStringLiteral("200"), QStringLiteral("0.2")),
        row(QStringLiteral("IC2509"), QStringLiteral("CFFEX"), QStringLiteral("中证500股指2509"), QStringLiteral("IC"),
            QStringLiteral("200"), QStringLiteral("0.2")),
        row(QStringLiteral("sc2510"), QStringLiteral("INE"), QStringLiteral("sc2510"), QStringLiteral("sc"),
            QStringLiteral("1000"), QStringLiteral("0.1")),
    };
}

// Writes the rows below a header into the test's own folder and loads them.
inline bool loadCatalogue(const QTemporaryDir& dir, const QStringList& rows)
{
    const QString path = dir.filePath(QStringLiteral("allContracts.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QStringList lines = {QStringLiteral("code,exchange,name,f3,product,f5,f6,f7,f8,f9,f10,f11,multiplier,tick")};
    lines += rows;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    file.close();
    return InstrumentConfig::instance()->loadFromCsv(path);
}

// Stands in for the trade worker: records every order call and rate request.
// Safe to use from the thread it has been moved to.
class FakeOrderEntry : public QObject, public OrderEntry {
public:
    struct Call {
        QString function;
        QString contract;
        char buySell = 0;
        char openClose = 0;
        double price = 0.0;
        bool hasPrice = false;
        int volume = 0;
        QString orderRef;
        char hedge = 0;
    };

    int result = 0;
    bool sessionActive = false;

    int sendOrderLimit(QString id, char bs, char oc, double price, int volume, QString ref, char hedge) override
    {
        return record(QStringLiteral("sendOrderLimit"), id, bs, oc, price, true, volume, ref, hedge);
    }
    int sendOrderLimitFAK(QString id, char bs, char oc, double price, int volume, QString ref, char hedge) override
    {
        return record(QStringLiteral("sendOrderLimitFAK"), id, bs, oc, price, true, volume, ref, hedge);
    }
    int sendOrderLimitFOK(QString id, char bs, char oc, double price, int volume, QString ref, char hedge) override
    {
        return record(QStringLiteral("sendOrderLimitFOK"), id, bs, oc, price, true, volume, ref, hedge);
    }
    int sendOrderMarket(QString id, char bs, char oc, int volume, QString ref, char hedge) override
    {
        return record(QStringLiteral("sendOrderMarket"), id, bs, oc, 0.0, false, volume, ref, hedge);
    }
    int sendOrderMarketFAK(QString id, char bs, char oc, int volume, QString ref, char hedge) override
    {
        return record(QStringLiteral("sendOrderMarketFAK"), id, bs, oc, 0.0, false, volume, ref, hedge);
    }
    int sendOrderMarketFOK(QString id, char bs, char oc, int volume, QString ref, char hedge) override
    {
        return record(QStringLiteral("sendOrderMarketFOK"), id, bs, oc, 0.0, false, volume, ref, hedge);
    }
    bool isSessionActive() const override { return sessionActive; }
    void queryCommissionRate(QString symbol) override
    {
        QMutexLocker lock(&m_mutex);
        m_rateQueries.append(symbol);
        m_rateQueryThreads.append(QThread::currentThread());
    }
    QObject* orderEntryObject() override { return this; }

    QVector<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    QStringList rateQueries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_rateQueries;
    }
    QVector<QThread*> rateQueryThreads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_rateQueryThreads;
    }

private:
    int record(const QString& function, const QString& id, char bs, char oc, double price, bool hasPrice, int volume,
               const QString& ref, char hedge)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append({function, id, bs, oc, price, hasPrice, volume, ref, hedge});
        return result;
    }

    mutable QMutex m_mutex;
    QVector<Call> m_calls;
    QStringList m_rateQueries;
    QVector<QThread*> m_rateQueryThreads;
};

// Answers every message box at once and records boxes and sounds in one
// ordered list ("box:<title>|<text>", "sound:<resource>").
class SeamRecorder {
public:
    SeamRecorder()
    {
        MessageBoxSeam::setHandler([this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text,
                                          QMessageBox::StandardButtons) {
            events.append(QStringLiteral("box:") + title + QLatin1Char('|') + text);
            return QMessageBox::Ok;
        });
        SoundSeam::setHandler([this](const QString& resource) { events.append(QStringLiteral("sound:") + resource); });
    }
    ~SeamRecorder()
    {
        MessageBoxSeam::setHandler({});
        SoundSeam::setHandler({});
    }
    SeamRecorder(const SeamRecorder&) = delete;
    SeamRecorder& operator=(const SeamRecorder&) = delete;

    QStringList boxes() const { return withPrefix(QStringLiteral("box:")); }
    QStringList sounds() const { return withPrefix(QStringLiteral("sound:")); }

    QStringList events;

private:
    QStringList withPrefix(const QString& prefix) const
    {
        QStringList found;
        for (const QString& event : events) {
            if (event.startsWith(prefix))
                found.append(event.mid(prefix.size()));
        }
        return found;
    }
};

// Positions as the summary grid publishes them to the catalogue: each entry is
// (key "contract_买" or "contract_卖", today's lots, older lots).
struct Held {
    QString key;
    int today = 0;
    int old = 0;
};
inline void holdPositions(const QVector<Held>& held)
{
    PositionSummaryMap snapshot;
    for (const Held& position : held) {
        PositionSummary summary;
        summary.todayVolume = position.today;
        summary.oldVolume = position.old;
        summary.totalVolume = position.today + position.old;
        snapshot.insert(position.key, summary);
    }
    InstrumentConfig::instance()->setPositionSnapshot(snapshot);
}

inline QMap<QString, QString> quote(const QString& contract, const QString& lastPrice, const QString& bid,
                                    const QString& ask, const QString& upper, const QString& lower)
{
    QMap<QString, QString> record;
    record.insert(QStringLiteral("contract"), contract);
    record.insert(QStringLiteral("lastPrice"), lastPrice);
    record.insert(QStringLiteral("bidPrice"), bid);
    record.insert(QStringLiteral("bidVolume"), QStringLiteral("11"));
    record.insert(QStringLiteral("askPrice"), ask);
    record.insert(QStringLiteral("askVolume"), QStringLiteral("12"));
    record.insert(QStringLiteral("upperLimit"), upper);
    record.insert(QStringLiteral("lowerLimit"), lower);
    return record;
}

} // namespace TicketTest
