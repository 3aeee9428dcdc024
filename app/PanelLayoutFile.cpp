/*
 * Turns a PanelLayout into JSON bytes and back, and moves those bytes to and from disk. write
 * sends the output of encode to AtomicFile, while read loads the file under
 * BoundedFile::kSettingsLimit and passes it to decode. decode checks the root object first, then
 * the splitters, then gives each grid to readGrid, with readSizes underneath for the number lists.
 * The result grows in a local PanelLayout that is copied to the caller's only after the last
 * check, so a refusal leaves the caller's layout as it was.
 */
#include "app/PanelLayoutFile.h"

#include "base/AtomicFile.h"
#include "base/JsonNumber.h"
#include "base/PanelFileRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
const QString kKind = QStringLiteral("korvelAppLayout");
// decode accepts exactly this number, so raising it makes files written earlier refused.
constexpr int kVersion = 1;
// Larger than any screen: a bigger number is damage, not a layout.
constexpr int kLargestSize = 100000;

QJsonArray numbers(const QList<int>& values)
{
    QJsonArray array;
    for (int value : values)
        array.append(value);
    return array;
}

// On false, out may already be cleared or hold the items before the bad one. An empty array
// passes, so a caller that needs entries must check for them itself.
bool readSizes(const QJsonValue& value, QList<int>* out)
{
    if (!value.isArray())
        return false;
    out->clear();
    for (const QJsonValue& item : value.toArray()) {
        const std::optional<qint64> number = jsonWholeNumber(item, 0, kLargestSize);
        if (!number)
            return false;
        out->append(static_cast<int>(*number));
    }
    return true;
}

// Takes a copy because it sorts. Once sorted, a permutation of 0 to n-1 has each value equal to
// its index: {2,0,1} passes, while {0,2,2} fails at index 1.
bool isPermutation(QList<int> order)
{
    std::sort(order.begin(), order.end());
    for (int i = 0; i < order.size(); ++i) {
        if (order.at(i) != i)
            return false;
    }
    return true;
}

// Fills grid field by field and names the failing field in why. After false the grid is only
// partly filled, and decode drops it.
bool readGrid(const QJsonObject& object, GridLayout* grid, QString* why)
{
    if (!readSizes(object.value(QStringLiteral("widths")), &grid->widths) || grid->widths.isEmpty()) {
        *why = QStringLiteral("widths");
        return false;
    }
    // Both checks are needed: [1,0] is a permutation but does not fit three widths. WindowLayout
    // later uses the entries as column numbers.
    if (!readSizes(object.value(QStringLiteral("order")), &grid->order) || grid->order.size() != grid->widths.size() ||
        !isPermutation(grid->order)) {
        *why = QStringLiteral("order");
        return false;
    }
    // With four widths the range is -1 to 3, where -1 means no chosen sort. Widths must be read
    // first, since they set the upper bound.
    const std::optional<qint64> sort =
        jsonWholeNumber(object.value(QStringLiteral("sortColumn")), -1, grid->widths.size() - 1);
    if (!sort) {
        *why = QStringLiteral("sortColumn");
        return false;
    }
    grid->sortColumn = static_cast<int>(*sort);
    // A missing or non-text value reads as an empty string, matches neither word and is refused.
    const QString order = object.value(QStringLiteral("sortOrder")).toString();
    if (order != QLatin1String("ascending") && order != QLatin1String("descending")) {
        *why = QStringLiteral("sortOrder");
        return false;
    }
    grid->sortAscending = order == QLatin1String("ascending");
    // Only a missing key means "no choice stored". A present but empty list counts as a choice
    // that shows every column.
    grid->hasHidden = object.contains(QStringLiteral("hidden"));
    grid->hidden.clear();
    if (!grid->hasHidden)
        return true;
    QList<int> hidden;
    if (!readSizes(object.value(QStringLiteral("hidden")), &hidden)) {
        *why = QStringLiteral("hidden");
        return false;
    }
    // readSizes has ruled out negatives; this rules out columns past the widths and repeats. With
    // three widths, [3] and [1,1] are both refused.
    for (int column : qAsConst(hidden)) {
        if (column >= grid->widths.size() || grid->hidden.contains(column)) {
            *why = QStringLiteral("hidden");
            return false;
        }
        grid->hidden.append(column);
    }
    return true;
}
} // namespace

QString PanelLayoutFile::fileName()
{
    return QStringLiteral("korvelAppLayout.json");
}

QByteArray PanelLayoutFile::encode(const PanelLayout& layout)
{
    QJsonObject splitters;
    for (auto it = layout.splitters.constBegin(); it != layout.splitters.constEnd(); ++it)
        splitters.insert(it.key(), numbers(it.value()));
    QJsonObject grids;
    for (auto it = layout.grids.constBegin(); it != layout.grids.constEnd(); ++it) {
        QJsonObject grid;
        grid.insert(QStringLiteral("widths"), numbers(it->widths));
        grid.insert(QStringLiteral("order"), numbers(it->order));
        grid.insert(QStringLiteral("sortColumn"), it->sortColumn);
        grid.insert(QStringLiteral("sortOrder"),
                    it->sortAscending ? QStringLiteral("ascending") : QStringLiteral("descending"));
        // The key is left out rather than written empty, so that decode gives hasHidden false
        // again and the grid keeps its own rule.
        if (it->hasHidden)
            grid.insert(QStringLiteral("hidden"), numbers(it->hidden));
        grids.insert(it.key(), grid);
    }
    QJsonObject root;
    root.insert(QStringLiteral("kind"), kKind);
    root.insert(QStringLiteral("version"), kVersion);
    // The geometry is binary, which JSON text cannot carry directly; base64 is plain ASCII, so
    // Latin-1 loses nothing.
    root.insert(QStringLiteral("window"), QString::fromLatin1(layout.windowGeometry.toBase64()));
    root.insert(QStringLiteral("splitters"), splitters);
    root.insert(QStringLiteral("grids"), grids);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool PanelLayoutFile::decode(const QByteArray& bytes, PanelLayout* layout, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("not JSON: %1").arg(parseError.errorString());
        return false;
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("kind")).toString() != kKind) {
        *error = QStringLiteral("not a panel layout");
        return false;
    }
    // An empty optional is unequal to kVersion, so a value that jsonWholeNumber rejects is refused
    // here too.
    if (jsonWholeNumber(root.value(QStringLiteral("version")), kVersion, kVersion) != kVersion) {
        *error = QStringLiteral("layout version %1").arg(root.value(QStringLiteral("version")).toVariant().toString());
        return false;
    }
    PanelLayout read;
    const QJsonValue window = root.value(QStringLiteral("window"));
    if (!window.isString()) {
        *error = QStringLiteral("window");
        return false;
    }
    const QByteArray base64 = window.toString().toLatin1();
    read.windowGeometry = QByteArray::fromBase64(base64);
    // fromBase64 skips characters it does not know, so damage shows only by encoding again:
    // "QU*I=" decodes like "QUI=" and comes back as that, which differs from the text read.
    if (read.windowGeometry.toBase64() != base64) {
        *error = QStringLiteral("window");
        return false;
    }
    const QJsonValue splitters = root.value(QStringLiteral("splitters"));
    if (!splitters.isObject()) {
        *error = QStringLiteral("splitters");
        return false;
    }
    const QJsonObject splitterObject = splitters.toObject();
    // Names are not checked here: WindowLayout::apply looks up its own parts by name, so an
    // unknown one has no effect. It also compares the number of sizes with the real splitter.
    for (auto it = splitterObject.constBegin(); it != splitterObject.constEnd(); ++it) {
        QList<int> sizes;
        if (!readSizes(it.value(), &sizes) || sizes.size() < 2) {
            *error = QStringLiteral("splitter %1").arg(it.key());
            return false;
        }
        read.splitters.insert(it.key(), sizes);
    }
    const QJsonValue grids = root.value(QStringLiteral("grids"));
    if (!grids.isObject()) {
        *error = QStringLiteral("grids");
        return false;
    }
    const QJsonObject gridObject = grids.toObject();
    for (auto it = gridObject.constBegin(); it != gridObject.constEnd(); ++it) {
        GridLayout grid;
        QString why;
        if (!it.value().isObject() || !readGrid(it.value().toObject(), &grid, &why)) {
            *error = QStringLiteral("grid %1: %2").arg(it.key(), why);
            return false;
        }
        read.grids.insert(it.key(), grid);
    }
    *layout = read;
    return true;
}

bool PanelLayoutFile::read(const QString& path, PanelLayout* layout, QString* error)
{
    QByteArray bytes;
    if (readPanelFile(path, BoundedFile::kSettingsLimit, &bytes, error) != BoundedFile::Status::Ok)
        return false;
    return decode(bytes, layout, error);
}

bool PanelLayoutFile::write(const QString& path, const PanelLayout& layout, QString* error)
{
    return AtomicFile::write(path, encode(layout), error);
}
