// ZIP archives for the updater's tests on Windows, where no Python runs beside
// the test: written with minizip's own writer, names stored as given (UTF-8,
// flagged so), unsafe ones included.
#include "tests/updater/TestZip.h"

#include <QDateTime>

#include <zip.h>

bool TestZip::write(const QString& path, const QVariantList& entries, QString* error)
{
    zipFile archive = zipOpen64(path.toUtf8().constData(), APPEND_STATUS_CREATE);
    if (!archive) {
        *error = QStringLiteral("cannot create ") + path;
        return false;
    }
    bool good = true;
    for (const QVariant& value : entries) {
        const QVariantMap entry = value.toMap();
        const QByteArray name = entry.value(QStringLiteral("name")).toString().toUtf8();
        const bool isFolder = entry.value(QStringLiteral("folder")).toBool();
        const QByteArray data = isFolder ? QByteArray() : entry.value(QStringLiteral("data")).toString().toUtf8();
        const bool stored = isFolder || entry.value(QStringLiteral("method")).toString() == QLatin1String("stored");
        // A corrupt entry: stored raw with the CRC of the true data, and its
        // first byte flipped, so only the CRC gives it away.
        const bool corrupt = entry.value(QStringLiteral("corrupt")).toBool() && !data.isEmpty();
        QByteArray bytes = data;
        if (corrupt)
            bytes[0] = static_cast<char>(bytes.at(0) ^ 0xFF);
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2024;
        info.tmz_date.tm_mon = 5;
        info.tmz_date.tm_mday = 16;
        info.tmz_date.tm_hour = 9;
        info.tmz_date.tm_min = 30;
        info.external_fa = isFolder ? 0x10 : 0;
        const int opened =
            zipOpenNewFileInZip4_64(archive, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    stored ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, corrupt ? 1 : 0, -MAX_WBITS,
                                    DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1 << 11, 0);
        if (opened != ZIP_OK ||
            (!bytes.isEmpty() &&
             zipWriteInFileInZip(archive, bytes.constData(), static_cast<unsigned>(bytes.size())) != ZIP_OK) ||
            (corrupt ? zipCloseFileInZipRaw64(
                           archive, static_cast<ZPOS64_T>(data.size()),
                           crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())))
                     : zipCloseFileInZip(archive)) != ZIP_OK) {
            *error = QStringLiteral("cannot write the entry ") + QString::fromUtf8(name);
            good = false;
            break;
        }
    }
    if (zipClose(archive, nullptr) != ZIP_OK && good) {
        *error = QStringLiteral("cannot close ") + path;
        good = false;
    }
    return good;
}
