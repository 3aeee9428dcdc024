#include "app/korvelApp.h"

#include "app/PanelConfigFile.h"
#include "app/ProcessExit.h"
#include "catalogue/InstrumentConfig.h"
#include "widgets/AppPaths.h"
#include "widgets/Clock.h"
#include "widgets/PanelSettings.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QUrl>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

korvelApp::korvelApp(QWidget* parent) : QMainWindow(parent)
{
    // 1. Shared state.
    m_config = InstrumentConfig::instance();
    m_accountRequeryMarkMs = 0;
    m_positionRequeryMarkMs = 0;
    m_tradeConnected = true;
    m_userLoggedIn = true;

    // 2.
    loadConfig();

    // 3. Frame and panels.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setSpacing(3);
    layout->setContentsMargins(2, 2, 2, 2);

    m_accountInfo = new QWidget(central);
    layout->addWidget(m_accountInfo);

    m_splitterS1 = new QSplitter(Qt::Vertical, central);
    m_marketWatch = new QWidget(m_splitterS1);
    m_splitterS1->addWidget(m_marketWatch);
    m_splitterS2 = new QSplitter(Qt::Vertical);
    m_splitterS3 = new QSplitter(Qt::Horizontal);
    m_placeOrderTab = new QWidget(m_splitterS3);
    m_orderTab = new QWidget(m_splitterS3);
    m_splitterS3->addWidget(m_placeOrderTab);
    m_splitterS3->addWidget(m_orderTab);
    m_splitterS3->setSizes({360, 780});
    m_splitterS4 = new QSplitter(Qt::Horizontal);
    m_positionGrid = new QWidget(m_splitterS4);
    m_positionGridDetail = new QWidget(m_splitterS4);
    m_splitterS4->addWidget(m_positionGrid);
    m_splitterS4->addWidget(m_positionGridDetail);

    // 4.-5. Account calculator and the panel-to-panel rows; then the splitter sizes.
    const int half = m_splitterS4->width() / 2;
    m_splitterS4->setSizes({half, half});
    m_splitterS2->addWidget(m_splitterS3);
    m_splitterS2->addWidget(m_splitterS4);
    m_splitterS2->setSizes({500, 300});
    m_splitterS1->addWidget(m_splitterS2);
    m_splitterS1->setSizes({200, 650});
    layout->addWidget(m_splitterS1);
    setCentralWidget(central);

    // 6.
    setupStatusBar();
    // 7.-8.
    setupTradeWorker();
    setupMarketWorker();
    // 9.
    loadSavedContracts();

    // 11. Callback receiver: loopback only, the sender is the trading library on this machine.
    m_udpSocket = new QUdpSocket(this);
    m_udpSocket->bind(QHostAddress::LocalHost, static_cast<quint16>(m_config->tdCallbackQt()),
                      QAbstractSocket::ShareAddress);
    connect(m_udpSocket, &QUdpSocket::readyRead, this, &korvelApp::onReadyRead);

    // 12.
    m_requeryTimer = new QTimer(this);
    connect(m_requeryTimer, &QTimer::timeout, this, &korvelApp::onRequestQueryAccountPositionDetail);
    m_requeryTimer->start(1000);
}

korvelApp::~korvelApp() = default;

void korvelApp::loadConfig()
{
    PanelConfig config;
    if (PanelConfigFile::read(AppPaths::filePath(QStringLiteral("korvel.json")), PanelSettings::simulationServer(),
                              &config))
        PanelConfigFile::store(config, m_config);
}

void korvelApp::loadSavedContracts()
{
    const QStringList contracts =
        PanelConfigFile::readSavedContracts(AppPaths::filePath(QStringLiteral("korvelAppSymbol.json")));
    Q_UNUSED(contracts);
}

void korvelApp::saveContracts()
{
    PanelConfigFile::writeSavedContracts(AppPaths::filePath(QStringLiteral("korvelAppSymbol.json")), QStringList(),
                                         Clock::now());
}

void korvelApp::setupStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setStyleSheet(QStringLiteral("QStatusBar { background-color: #F0F0F0; color: white; font-size: 12px; "
                                      "padding: 2px; } QStatusBar::item { border: none; }"));

    m_messageLabel = new QLabel(QStringLiteral("就绪"), this);
    m_messageLabel->setStyleSheet(QStringLiteral("color: black; font-size: 14px;font-weight: bold;"));
    bar->addWidget(m_messageLabel);

    // Without the website switch an empty label keeps the other items in their places.
    auto* website = new QLabel(this);
    if (m_config->isWebsite()) {
        website->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0066CC; text-decoration:none;\">官网</a>")
                             .arg(PanelSettings::websiteUrl().toHtmlEscaped()));
        website->setTextFormat(Qt::RichText);
        website->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; padding: 0px 5px;"));
        website->setTextInteractionFlags(Qt::TextBrowserInteraction);
        website->setOpenExternalLinks(false);
        connect(website, &QLabel::linkActivated, this,
                [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    }
    bar->addPermanentWidget(website);
    bar->addPermanentWidget(new QLabel(QString(11, QLatin1Char(' ')), this));

    m_tradeStatusLabel = new QLabel(QStringLiteral("🔵交易"), this);
    m_tradeStatusLabel->setStyleSheet(QStringLiteral("color: #000000; font-weight: bold; font-size: 14px;"));
    bar->addPermanentWidget(m_tradeStatusLabel);

    auto* separator = new QLabel(QStringLiteral(" | "), this);
    separator->setStyleSheet(QStringLiteral("color: #999999; padding: 0px 5px;"));
    bar->addPermanentWidget(separator);

    m_marketStatusLabel = new QLabel(QStringLiteral("🔵行情"), this);
    m_marketStatusLabel->setStyleSheet(QStringLiteral("color: #000000; font-weight: bold; font-size: 14px;"));
    bar->addPermanentWidget(m_marketStatusLabel);
}

void korvelApp::setupTradeWorker()
{
    m_tradeThread = new QThread(this);
    m_tradeThread->start(QThread::InheritPriority);
    qDebug().noquote() << QStringLiteral("交易工作线程已启动，线程ID:") << QThread::currentThreadId();
}

void korvelApp::setupMarketWorker()
{
    m_marketThread = new QThread(this);
    m_marketThread->start(QThread::InheritPriority);
    qDebug().noquote() << QStringLiteral("行情工作线程已启动，线程ID:") << QThread::currentThreadId();
}

void korvelApp::onReadyRead() {}
void korvelApp::processUdpData(QByteArray datagram) { Q_UNUSED(datagram); }
void korvelApp::onTradeConnectionStatusChanged(bool isConnected) { Q_UNUSED(isConnected); }
void korvelApp::onMarketDataConnectionStatusChanged(bool isConnected) { Q_UNUSED(isConnected); }
void korvelApp::onRequestQueryAccountPositionDetail() {}
void korvelApp::checkMarketConnection() {}
void korvelApp::checkTradeConnection() {}
void korvelApp::getTradeConnectionStatus(bool isTradeConnected) { m_tradeConnected = isTradeConnected; }
void korvelApp::getUserLoginStatus(bool isUserLogin) { m_userLoggedIn = isUserLogin; }

void korvelApp::closeEvent(QCloseEvent* event)
{
    saveContracts();
    QThread::msleep(100);
    event->accept();
    // The workers are still running: end without running destructors under them.
    ProcessExit::request(0);
}
