/*
 * Lets an order ticket be tested without a broker, dialogs or sound. A test loads contracts into
 * the catalogue and may publish positions; the ticket's orders then end up in the FakeOrderEntry's
 * list, while a SeamRecorder logs the boxes and sounds. It has to exist before the action that
 * raises them. The catalogue and both seam handlers are shared by the whole process, so what one
 * case leaves there is still present for the next unless it is reset.
 */
#pragma once

#include "TestCatalogue.h"
#include "catalogue/InstrumentConfig.h"
#include "trading/OrderEntry.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/SoundSeam.h"

#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVector>

#include <mutex>

namespace TicketTest {

// SHFE rb and au, CZCE SR, DCE m, CFFEX IF/IH/IC, INE sc without a main row,
// from the test contract list. rb2601 comes before rb2510 on purpose.
inline QStringList standardContracts()
{
    // The codes go into the contract file in this order, and file order matters to the catalogue,
    // so sorting them would change what the tests exercise.
    return {QStringLiteral("rb9999"), QStringLiteral("rb2601"), QStringLiteral("rb2510"), QStringLiteral("au9999"),
            QStringLiteral("au2512"), QStringLiteral("SR999"),  QStringLiteral("SR601"),  QStringLiteral("m9999"),
            QStringLiteral("m2509"),  QStringLiteral("IF9999"), QStringLiteral("IF2509"), QStringLiteral("IH9999"),
            QStringLiteral("IH2509"), QStringLiteral("IC9999"), QStringLiteral("IC2509"), QStringLiteral("sc2510")};
}

// Loads the contracts into the catalogue from the test's own folder.
inline bool loadCatalogue(const QTemporaryDir& dir, const QStringList& codes)
{
    // False when the list could not be written or loaded; the caller has to stop there, as the
    // catalogue then lacks the contracts.
    return TestCatalogue::load(dir.path(), codes);
}

// Stands in for the trade worker: records every order call and rate request.
// Safe to use from the thread it has been moved to.
class FakeOrderEntry : public QObject, public OrderEntry {
public:
    // One order call with its arguments as received; calls() returns them in order of arrival.
    struct Call {
        QString function;
        QString contract;
        char buySell = 0;
        char openClose = 0;
        double price = 0.0;
        // Tells a market order, stored with price 0.0, from a limit order that was really given
        // the price 0.
        bool hasPrice = false;
        int volume = 0;
        QString orderRef;
        char hedge = 0;
    };

    // Returned by all six order functions. Whatever its value, the call is recorded first, so an
    // order answered with an error code still shows up in calls(). No lock guards a write to it,
    // so set it before another thread can send.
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
    // Only notes the request; no rate comes back. Symbol and thread are appended under one lock,
    // so the same index in rateQueries() and rateQueryThreads() belongs to the same request.
    void queryCommissionRate(QString symbol) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rateQueries.append(symbol);
        // The thread that executes the call, not the one that asked for it: a request queued to
        // this object's thread is listed with that thread.
        m_rateQueryThreads.append(QThread::currentThread());
    }
    QObject* orderEntryObject() override { return this; }

    // Hands out a copy made under the lock, so a test can go through it while the worker's thread
    // keeps recording.
    QVector<Call> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    QStringList rateQueries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rateQueries;
    }
    QVector<QThread*> rateQueryThreads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rateQueryThreads;
    }

private:
    int record(const QString& function, const QString& id, char bs, char oc, double price, bool hasPrice, int volume,
               const QString& ref, char hedge)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The values fill Call by position. Side and open/close are both char, so changing the
        // order of the fields would still compile and silently swap them.
        m_calls.append({function, id, bs, oc, price, hasPrice, volume, ref, hedge});
        return result;
    }

    // std::mutex: ThreadSanitizer sees it (Debian's QMutex it does not).
    mutable std::mutex m_mutex;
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
        // The answer is Ok whichever buttons were offered, so code behind any other answer is not
        // reached through this recorder.
        MessageBoxSeam::setHandler([this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text,
                                          QMessageBox::StandardButtons) {
            events.append(QStringLiteral("box:") + title + QLatin1Char('|') + text);
            return QMessageBox::Ok;
        });
        SoundSeam::setHandler([this](const QString& resource) { events.append(QStringLiteral("sound:") + resource); });
    }
    // Both handlers hold a pointer to this object, so they are taken out before its event list is
    // destroyed.
    ~SeamRecorder()
    {
        MessageBoxSeam::setHandler({});
        SoundSeam::setHandler({});
    }
    // A copy would not be the object the handlers write to, and its destructor would remove the
    // handlers of the original.
    SeamRecorder(const SeamRecorder&) = delete;
    SeamRecorder& operator=(const SeamRecorder&) = delete;

    QStringList boxes() const { return withPrefix(QStringLiteral("box:")); }
    QStringList sounds() const { return withPrefix(QStringLiteral("sound:")); }

    // Boxes and sounds share this list so that a test can check which came first. It has no lock.
    QStringList events;

private:
    QStringList withPrefix(const QString& prefix) const
    {
        QStringList found;
        for (const QString& event : events) {
            // With the prefix "box:", the event "box:Error|No price" gives "Error|No price", and
            // sounds are skipped.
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
        // The total is derived, so it cannot disagree with its parts: 3 lots of today and 2 older
        // ones give 5.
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
    // The two volumes are fixed but different, so a display that mixes up bid and ask shows 12
    // where 11 belongs.
    record.insert(QStringLiteral("bidVolume"), QStringLiteral("11"));
    record.insert(QStringLiteral("askPrice"), ask);
    record.insert(QStringLiteral("askVolume"), QStringLiteral("12"));
    record.insert(QStringLiteral("upperLimit"), upper);
    record.insert(QStringLiteral("lowerLimit"), lower);
    return record;
}

// A named child of the ticket; a test that names one the ticket lacks stops at once.
template <typename T> T* namedChild(const QObject* ticket, const char* name)
{
    // Searches nested children too, and both type and object name must match: a child of that name
    // but another type counts as missing. Callers need no null check.
    T* found = ticket->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("missing child %s", name);
    return found;
}

} // namespace TicketTest
