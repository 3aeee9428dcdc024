#pragma once

#include "app/callbacks/CallbackDatagram.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <vector>

class QObject;

// What one trade callback datagram changes: grids, the account calculator,
// the catalogue's rate caches and counters, the status message with its
// sound, and the follow-up account and position-detail queries. Owned by the
// main window and used on the user-interface thread only; it reaches the
// panels through the hooks of Targets, so it runs without a window.
class CallbackDispatcher {
public:
    using Record = QMap<QString, QString>;

    struct Targets {
        // position detail grid
        std::function<void(const Record&)> updatePositionDetail;
        // the end marker of a position-detail answer arrived: the answer is complete
        std::function<void()> completePositionDetailAnswer;
        // Around consecutive position details of one hand-over, so the grids do
        // their sorting and summing once for all of them.
        std::function<void()> beginPositionDetailRun;
        std::function<void()> endPositionDetailRun;
        // quote board
        std::function<bool(const QString& contract)> isIgnored;
        std::function<void(const QString& contract)> subscribeContract;
        // order views
        std::function<void(const Record&)> updateFillRecord;
        std::function<void(const Record&)> updateOrder; // working orders
        // order history: the record with "TimeCondition" (field 12) and "VolumeCondition" (field 14)
        std::function<void(const Record&)> addOrderRecord;
        // The day's order book (the order history's record): false when the callback is behind what it holds
        // (an order query showed a later state); the grids then keep theirs.
        std::function<bool(const Record&)> acceptOrderCallback;
        // Around a hand-over that holds order callbacks, so the order grids sort
        // at most once for all of them.
        std::function<void()> beginOrderRun;
        std::function<void()> endOrderRun;
        // The same for the fills grid, from the first fill of a hand-over.
        std::function<void()> beginFillRun;
        std::function<void()> endFillRun;
        // The order guard's counts: every order callback (its record and its
        // "TimeCondition", field 12, which the record lacks) and every fill,
        // live or replayed.
        std::function<void(const Record&, const QString& timeCondition)> orderSeen;
        std::function<void(const Record&)> tradeSeen;
        // status bar and log grid
        std::function<void(const QString& message, bool isError)> showStatusMessage;
        // notification sound, given by its resource; the window plays it, so no widget library here
        std::function<void(const QString& resource)> playSound;
        // account calculator
        std::function<void(double)> setStaticEquity;
        std::function<void(double)> setCloseProfit;
        std::function<void(double)> setMargin;
        std::function<void(double)> setCommission;
        std::function<void(double)> setFrozenMargin;
        std::function<void(double)> addCloseProfitByTrade;
        std::function<void()> commitCloseProfitByTrade;
        // The trading day a datagram carries (a position detail, a trade, the
        // library's notice), after the datagram itself was handled.
        std::function<void(const QString& tradingDay)> tradingDaySeen;
        // Follow-up queries: run on the thread of tradeContext (the trade worker).
        QObject* tradeContext = nullptr;
        std::function<void()> queryAccount;
        std::function<void()> queryPositionDetail;
    };

    // Runs work on context's thread after delayMs. The default is a
    // single-shot timer with context as its context object.
    using Scheduler = std::function<void(int delayMs, QObject* context, std::function<void()> work)>;

    static constexpr int kAccountQueryDelayMs = 100;
    static constexpr int kPositionQueryDelayMs = 300;

    CallbackDispatcher();
    explicit CallbackDispatcher(Targets targets);

    void setTargets(Targets targets);
    const Targets& targets() const { return m_targets; }
    // Empty scheduler: back to the single-shot timer.
    void setScheduler(Scheduler scheduler);

    // Decodes and dispatches one datagram (the window's processUdpData).
    void processDatagram(const QByteArray& datagram);
    // Dispatches one datagram decoded elsewhere (the callback receiver's thread).
    void dispatch(const CallbackDatagram& decoded);
    // Dispatches a hand-over of decoded datagrams in order; each run of
    // consecutive position details in it is marked as one, and so is the
    // whole hand-over for the order grids when it holds an order callback.
    void dispatchAll(const std::vector<CallbackDatagram>& batch);

    // The same in slices, so that the event loop runs between them while a
    // storm of callbacks is dispatched: hand-overs wait in a queue, and each
    // slice dispatches the next records, in order, until it has spent
    // maxMs (by the Clock) or dispatched maxRecords, with its own runs of
    // position details; the order grids' run spans the hand-over's slices
    // (one sort of each per hand-over).
    struct SliceLimits {
        int maxRecords = 2000;
        int maxMs = 50;
    };
    void setSliceLimits(SliceLimits limits) { m_slice = limits; }
    void enqueue(std::vector<CallbackDatagram> batch);
    bool hasQueued() const { return m_next < m_queue.size(); }
    std::size_t queuedCount() const { return m_queue.size() - m_next; }
    // Dispatches one slice; true when records are still queued.
    bool dispatchSlice();
    // One tick of the window's 1000 ms follow-up timer: each mark set since
    // the previous tick asks for its query once, however late the tick is.
    void onRequestQueryAccountPositionDetail();

    qint64 accountRequeryMarkMs() const { return m_accountRequeryMarkMs; }
    qint64 positionRequeryMarkMs() const { return m_positionRequeryMarkMs; }

private:
    // Dispatches [first, last) with one order run (opened at its first order
    // callback) and a run per sequence of position details; stops early,
    // after a whole record, once the budget is spent. Returns where it stopped.
    template <typename It> It dispatchRun(It first, It last, std::size_t maxRecords, qint64 untilMs);

    void handlePositionDetail(const CallbackDatagram& d);
    void handleTradingAccount(const CallbackDatagram& d);
    void handleMarginRate(const CallbackDatagram& d);
    void handleCommissionRate(const CallbackDatagram& d);
    void handleTrade(const CallbackDatagram& d, const QString& queryTime);
    void handleOrder(const CallbackDatagram& d, const QString& queryTime);
    void handleOrderError(const CallbackDatagram& d, const QString& queryTime);

    void showStatus(const QString& message, bool isError);
    void playSound(const QString& resource);
    void schedule(int delayMs, const std::function<void()>& work);

    Targets m_targets;
    Scheduler m_scheduler;
    void markAccountRequery(qint64 now);
    void markPositionRequery(qint64 now);

    qint64 m_accountRequeryMarkMs = 0;
    qint64 m_positionRequeryMarkMs = 0;
    // Set with a mark, cleared by the tick that acts on it.
    bool m_accountRequeryDue = false;
    bool m_positionRequeryDue = false;

    // Ends the order run and the fill run under way, if any.
    void endOrderRun();
    // An order run is open: from the first order callback of a hand-over
    // until its last slice; a fill run likewise from its first fill.
    bool m_inOrderRun = false;
    bool m_inFillRun = false;

    std::vector<CallbackDatagram> m_queue;
    std::size_t m_next = 0;
    SliceLimits m_slice;
};
