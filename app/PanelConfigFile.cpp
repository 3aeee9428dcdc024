/*
 * Reads the panel's start settings and keeps the saved contract list, handing problems back to the
 * caller as text. read fills a PanelConfig, startProblem judges its values and store copies them
 * into the InstrumentConfig. For the contract list, loadSavedContracts tells a missing file from a
 * damaged one, so that a caller can move the damaged one away with keepAside before
 * writeSavedContracts replaces it. The methods are static and share no state; both readers go
 * through readPanelFile with the same size limit.
 */
#include "app/PanelConfigFile.h"

#include "base/AtomicFile.h"
#include "base/JsonNumber.h"
#include "base/PanelFileRead.h"
#include "catalogue/InstrumentConfig.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTextCodec>

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {
// Digits inside a JSON text, or a JSON number with the same value. A negative,
// fractional or too large one reads as 0 with a diagnostic line; other kinds of
// value, and texts that are not a whole number, read as 0.
int whole(const QJsonObject& object, const QString& key, qint64 largest)
{
    const QJsonValue value = object.value(key);
    qint64 number = 0;
    bool valid = true;
    if (value.isString()) {
        bool ok = false;
        // Text that does not parse, such as 12.5 or abc, becomes 0 without a log line, whereas -5
        // parses and is caught by the range check below.
        number = value.toString().toLongLong(&ok, 10);
        if (!ok)
            number = 0;
    } else if (value.isDouble()) {
        const std::optional<qint64> d = jsonWholeNumber(value, 0, largest);
        valid = d.has_value();
        number = d.value_or(0);
    }
    if (!valid || number < 0 || number > largest) {
        // QJsonDocument holds only an array or an object, so the value is wrapped in an array to
        // print it: the text 70000 given as a port appears as ["70000"].
        qDebug().noquote() << QStringLiteral("korvel.json 中 %1 的值无效（负数、小数或超出范围），按 0 处理:").arg(key)
                           << QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
        return 0;
    }
    // The cast loses nothing as long as callers pass a largest that fits an int, as read does.
    return static_cast<int>(number);
}

bool isUtf8(const QByteArray& bytes)
{
    // remainingChars catches a multi-byte character cut off at the end of the data, which
    // invalidChars alone would not show.
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Returns false so that a caller can log, report and leave in one return statement; problem may be
// null.
bool fail(QString* problem, const QString& text)
{
    qDebug().noquote() << text;
    if (problem)
        *problem = text;
    return false;
}
} // namespace

bool PanelConfigFile::read(const QString& path, const QString& simulationServer, PanelConfig* config, QString* problem)
{
    QByteArray bytes;
    QString refusal;
    if (readPanelFile(path, BoundedFile::kSettingsLimit, &bytes, &refusal) != BoundedFile::Status::Ok)
        return fail(problem, QStringLiteral("无法打开配置文件：") + refusal);
    // Checked before parsing, so a file in another encoding is reported as such and not as a JSON
    // error.
    if (!isUtf8(bytes))
        return fail(problem, QStringLiteral("配置文件不是 UTF-8 编码：") + path);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (document.isNull())
        return fail(
            problem,
            QStringLiteral("JSON 解析失败：%1（%2，第 %3 字节）").arg(path, error.errorString()).arg(error.offset));
    if (!document.isObject())
        return fail(problem, QStringLiteral("配置文件不是 JSON 对象：") + path);
    const QJsonObject object = document.object();
    // Collected in a local and copied out at the very end, so no failure leaves *config half
    // filled.
    PanelConfig values;
    // toString gives an empty text for a missing key or a value of another type, so a userId
    // written as a JSON number counts as missing in startProblem.
    values.userId = object.value(QStringLiteral("userId")).toString();
    values.tradeServer = object.value(QStringLiteral("tradeServer")).toString();
    values.marketDataServer = object.value(QStringLiteral("marketDataServer")).toString();
    // Out of range it would wrap round to some other port when bound.
    values.tdCallbackQt = whole(object, QStringLiteral("tdCallbackQt"), 65535);
    values.sendOrderAlert = whole(object, QStringLiteral("sendOrderAlert"), std::numeric_limits<int>::max());
    values.cancelOrderAlert = whole(object, QStringLiteral("cancelOrderAlert"), std::numeric_limits<int>::max());
    // An empty setting would be a substring of every address.
    values.isSimulation =
        !simulationServer.isEmpty() && values.tradeServer.contains(simulationServer, Qt::CaseInsensitive);
    *config = values;
    return true;
}

// The user id comes first, so when both values are bad only that one is told. preparePanelStart
// depends on this order: it refuses to start on an empty user id and then treats whatever is left
// as the port problem, which it reports before going on.
QString PanelConfigFile::startProblem(const PanelConfig& config)
{
    if (config.userId.isEmpty())
        return QStringLiteral("配置文件 korvel.json 中没有账号 userId");
    if (config.tdCallbackQt == 0)
        return QStringLiteral("配置文件 korvel.json 中的回报端口 tdCallbackQt 为 0 或无效，收不到交易回报");
    return QString();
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

SavedContracts PanelConfigFile::loadSavedContracts(const QString& path)
{
    SavedContracts saved;
    QByteArray bytes;
    QString refusal;
    const BoundedFile::Status status = readPanelFile(path, BoundedFile::kSettingsLimit, &bytes, &refusal);
    if (status == BoundedFile::Status::Missing) {
        qDebug().noquote() << QStringLiteral("[korvelApp] 未找到 korvelAppSymbol.json，跳过加载");
        return saved;
    }
    // Set ahead of the checks so that each early return below reports Damaged; only a file that
    // passes them all becomes Loaded.
    saved.state = SavedContracts::Damaged;
    if (status != BoundedFile::Status::Ok) {
        saved.problem = refusal;
        qDebug().noquote() << QStringLiteral("[korvelApp] korvelAppSymbol.json 无法读取:") << refusal;
        return saved;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        saved.problem = QStringLiteral("解析失败：%1（第 %2 字节）").arg(error.errorString()).arg(error.offset);
        qDebug().noquote() << QStringLiteral("[korvelApp] korvelAppSymbol.json 解析失败:") << error.errorString();
        return saved;
    }
    // object() is empty for a document that holds an array, so the lookup can come before the
    // isObject test.
    const QJsonValue list = document.object().value(QStringLiteral("marketWatchContracts"));
    if (!document.isObject() || !list.isArray()) {
        saved.problem = QStringLiteral("没有合约列表 marketWatchContracts");
        qDebug().noquote() << QStringLiteral("[korvelApp] korvelAppSymbol.json 中没有合约列表");
        return saved;
    }
    // An empty array counts as Loaded with no contracts, not as damage. File order and duplicates
    // are kept.
    saved.state = SavedContracts::Loaded;
    for (const QJsonValue& value : list.toArray()) {
        const QString code = value.toString().trimmed();
        if (!code.isEmpty())
            saved.contracts.append(code);
    }
    if (!saved.contracts.isEmpty())
        qDebug().noquote() << QStringLiteral("[korvelApp] 加载") << saved.contracts.size() << QStringLiteral("个合约");
    return saved;
}

QString PanelConfigFile::keepAside(const QString& path, const QDateTime& at)
{
    const QString base = path + QStringLiteral(".bad-") + at.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    // exists follows links and is false for a dangling one, hence the isSymLink test: a rename
    // could otherwise replace that entry. The bare name is tried first, then -2 to -100, and the
    // result is empty when all 100 are taken.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
        if (n > 100)
            return QString();
        target = base + QStringLiteral("-%1").arg(n);
    }
    // The system's rename keeps whatever the entry is (file, link, FIFO) exactly as it was;
    // QFile::rename would fall back to copying, which blocks on a FIFO.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(path).toStdString(), QFile::encodeName(target).toStdString(), error);
    return error ? QString() : target;
}

bool PanelConfigFile::writeSavedContracts(const QString& path, const QStringList& contracts, const QDateTime& savedAt)
{
    QJsonObject object;
    object.insert(QStringLiteral("marketWatchContracts"), QJsonArray::fromStringList(contracts));
    // Not read back: loadSavedContracts looks only at the contract list.
    object.insert(QStringLiteral("saveTime"), savedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));

    if (!AtomicFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Indented))) {
        qDebug().noquote() << QStringLiteral("[korvelApp] 无法写入文件:") << path;
        return false;
    }
    qDebug().noquote() << QStringLiteral("[korvelApp] 已保存") << contracts.size() << QStringLiteral("个合约到")
                       << path;
    return true;
}
