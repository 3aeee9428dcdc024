#pragma once

#include "base/capi/mt5RtnOrder.h"
#include "sim/core/CallbackDatagrams.h"
#include "sim/core/DatagramSender.h"
#include "sim/core/FrontLink.h"
#include "sim/core/LibraryLog.h"
#include "sim/core/LibrarySettings.h"
#include "sim/core/SimRecords.h"

#include <QJsonObject>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The stand-in trading library behind the C exports: one broker session at a
// time with the simulated front, the day's orders as 852-byte records, and
// the trade callback datagrams to the panel. Every entry point may be called
// from any thread.
class TradeLibrary {
public:
    static TradeLibrary& instance();
    ~TradeLibrary();

    const char16_t* mt5FilePath() const { return m_folderUtf16.c_str(); }
    void connect(const QString& token, const QString& clientTag);
    void release(const QString& token);
    bool isConnected();
    bool isLoggedIn();
    int queryAccount();
    int queryPositionDetail();
    int orderCount();
    int copyOrders(mt5RtnOrder* buffer, int count);
    int sendOrder(const QString& instrument, char direction, char offset, double price, int volume,
                  const QString& orderRef, char hedge, SimPriceType priceType, SimTimeInForce timeInForce);
    void cancel(const QString& exchange, const QString& instrument, const QString& orderSysId);
    void log(bool isError, const QString& message, const QString& token);

    // Library return codes beyond the broker's refusal codes.
    enum Code { NotLoggedIn = -103, NoAnswer = -104 };

private:
    struct Session {
        LibrarySettings settings;
        std::unique_ptr<FrontLink> link;
        std::atomic<bool> loggedIn{false};
        std::atomic<int> nextOrderRef{1};
        std::atomic<bool> ratesRequested{false};
        std::mutex mutex; // the fields below
        CallbackDatagrams::Identity identity;
        QString tradingDay;
        int lastSeq = 0;
        std::set<QString> ratedAfterTrade;
        ~Session();
    };

    TradeLibrary();
    std::shared_ptr<Session> current();
    bool tokenAccepted(const QString& token);
    bool handshake(Session* session, FrontLink& link, const QString& clientTag);
    void onEvent(Session* session, const QJsonObject& event);
    void storeOrder(const QJsonObject& order);
    void clearOrders();
    void sendRates(Session* session, const QJsonObject& reply);
    CallbackDatagrams::Identity identityOf(Session* session);
    void datagram(Session* session, const QByteArray& bytes, DatagramSender::Lane lane = DatagramSender::Lane::Event);

    QString m_folder;
    std::u16string m_folderUtf16;
    LibraryLog m_log;
    DatagramSender m_sender;
    // A position-detail query asked while the answer before it waited to go
    // out: asked of the front once that answer begins.
    std::atomic<bool> m_detailQueryWanted{false};

    std::mutex m_connectMutex; // one connect or release at a time
    std::mutex m_sessionMutex; // m_session, m_settings
    std::shared_ptr<Session> m_session;
    LibrarySettings m_settings; // as read at load and at each connect

    std::mutex m_ordersMutex; // the day's order records
    std::vector<mt5RtnOrder> m_orders;
    std::map<QString, std::size_t> m_orderIndex;
};
