#pragma once

#include <QMainWindow>
#include <QString>

class InstrumentConfig;
class QCloseEvent;
class QLabel;
class QSplitter;
class QThread;
class QTimer;
class QUdpSocket;
class QWidget;

// The panel's one window: builds every panel, both workers and the callback
// socket, wires them, and owns the status bar and the follow-up timer.
class korvelApp : public QMainWindow {
    Q_OBJECT
public:
    explicit korvelApp(QWidget* parent = nullptr);
    ~korvelApp() override;

    void loadConfig();
    void loadSavedContracts();
    void saveContracts();
    void setupStatusBar();
    void showStatusMessage(const QString& message, bool isError);

    // Reachable for tests of the frame.
    QSplitter* splitterS1() const { return m_splitterS1; }
    QSplitter* splitterS2() const { return m_splitterS2; }
    QSplitter* splitterS3() const { return m_splitterS3; }
    QSplitter* splitterS4() const { return m_splitterS4; }
    QLabel* messageLabel() const { return m_messageLabel; }
    QLabel* tradeStatusLabel() const { return m_tradeStatusLabel; }
    QLabel* marketStatusLabel() const { return m_marketStatusLabel; }
    QUdpSocket* callbackSocket() const { return m_udpSocket; }

public slots:
    void onReadyRead();
    void processUdpData(QByteArray datagram);
    void onTradeConnectionStatusChanged(bool isConnected);
    void onMarketDataConnectionStatusChanged(bool isConnected);
    void onRequestQueryAccountPositionDetail();
    void checkMarketConnection();
    void checkTradeConnection();
    void getTradeConnectionStatus(bool isTradeConnected);
    void getUserLoginStatus(bool isUserLogin);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupTradeWorker();
    void setupMarketWorker();

    InstrumentConfig* m_config = nullptr;

    QWidget* m_accountInfo = nullptr;
    QWidget* m_marketWatch = nullptr;
    QWidget* m_positionGrid = nullptr;
    QWidget* m_positionGridDetail = nullptr;
    QWidget* m_placeOrderTab = nullptr;
    QWidget* m_orderTab = nullptr;

    QSplitter* m_splitterS1 = nullptr;
    QSplitter* m_splitterS2 = nullptr;
    QSplitter* m_splitterS3 = nullptr;
    QSplitter* m_splitterS4 = nullptr;

    QThread* m_tradeThread = nullptr;
    QThread* m_marketThread = nullptr;

    QUdpSocket* m_udpSocket = nullptr;
    QTimer* m_requeryTimer = nullptr;
    qint64 m_accountRequeryMarkMs = 0;
    qint64 m_positionRequeryMarkMs = 0;

    QLabel* m_messageLabel = nullptr;
    QLabel* m_tradeStatusLabel = nullptr;
    QLabel* m_marketStatusLabel = nullptr;
    QString m_tradeHost;
    int m_tradePort = 0;
    QString m_marketHost;
    int m_marketPort = 0;
    QTimer* m_marketCheckTimer = nullptr;
    QTimer* m_tradeCheckTimer = nullptr;
    bool m_tradeConnected = true;
    bool m_userLoggedIn = true;
};
