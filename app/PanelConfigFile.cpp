#include "app/PanelConfigFile.h"

#include "base/AtomicFile.h"
#include "catalogue/InstrumentConfig.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The three numbers are digits inside a JSON text; a JSON number reads as empty text, so 0.
int digitsValue(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString().toInt(nullptr, 10);
}
} // namespace

bool PanelConfigFile::read(const QString& path, const QString& simulationServer, PanelConfig* config)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("无法打开配置文件：") + path;
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isNull()) {
        qDebug().noquote() << QStringLiteral("JSON 解析失败");
        return false;
    }
    const QJsonObject object = document.object();
    PanelConfig values;
    values.userId = object.value(QStringLiteral("userId")).toString();
    values.tradeServer = object.value(QStringLiteral("tradeServer")).toString();
    values.marketDataServer = object.value(QStringLiteral("marketDataServer")).toString();
    values.tdCallbackQt = digitsValue(object, QStringLiteral("tdCallbackQt"));
    // Out of range it would wrap round to some other port when bound.
    if (values.tdCallbackQt < 0 || values.tdCallbackQt > 65535) {
        qDebug().noquote() << QStringLiteral("tdCallbackQt 超出端口范围:") << values.tdCallbackQt;
        values.tdCallbackQt = 0;
    }
    values.sendOrderAlert = digitsValue(object, QStringLiteral("sendOrderAlert"));
    values.cancelOrderAlert = digitsValue(object, QStringLiteral("cancelOrderAlert"));
    // An empty setting would be a substring of every address.
    values.isSimulation =
        !simulationServer.isEmpty() && values.tradeServer.contains(simulationServer, Qt::CaseInsensitive);
    *config = values;
    return true;
}

void PanelConfigFile::store(const PanelConfig& config, InstrumentConfig* catalogue)
{
    catalogue->setUserId(config.userId);
    catalogue->setTradeServer(config.tradeServer);
    catalogue->setMarketDataServer(config.marketDataServer);
    catalogue->setTdCallbackQt(config.tdCallbackQt);
    catalogue->setOrderCountLimit(config.sendOrderAlert);
    catalogue->setCancelCountLimit(config.cancelOrderAlert);
    // Never cleared while the panel runs.
    if (config.isSimulation)
        catalogue->setSimulation(true);
}

QStringList PanelConfigFile::readSavedContracts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("[korvelApp] 未找到 korvelAppSymbol.json，跳过加载");
        return {};
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << QStringLiteral("[korvelApp] korvelAppSymbol.json 解析失败:") << error.errorString();
        return {};
    }
    QStringList contracts;
    const QJsonArray array = document.object().value(QStringLiteral("marketWatchContracts")).toArray();
    for (const QJsonValue& value : array) {
        const QString code = value.toString().trimmed();
        if (!code.isEmpty())
            contracts.append(code);
    }
    if (!contracts.isEmpty())
        qDebug().noquote() << QStringLiteral("[korvelApp] 加载") << contracts.size() << QStringLiteral("个合约");
    return contracts;
}

bool PanelConfigFile::writeSavedContracts(const QString& path, const QStringList& contracts, const QDateTime& savedAt)
{
    QJsonObject object;
    object.insert(QStringLiteral("marketWatchContracts"), QJsonArray::fromStringList(contracts));
    object.insert(QStringLiteral("saveTime"), savedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));

    if (!AtomicFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Indented))) {
        qDebug().noquote() << QStringLiteral("[korvelApp] 无法写入文件:") << path;
        return false;
    }
    qDebug().noquote() << QStringLiteral("[korvelApp] 已保存") << contracts.size() << QStringLiteral("个合约到")
                       << path;
    return true;
}
