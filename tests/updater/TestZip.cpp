// The entries of a test archive, the same on both systems; how the archive is
// written is the system's part.
#include "tests/updater/TestZip.h"

QVariantMap TestZip::file(const QString& name, const QString& data, const QString& method)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("data"), data}, {QStringLiteral("method"), method}};
}

QVariantMap TestZip::folder(const QString& name)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("folder"), true}};
}

QVariantMap TestZip::corrupt(const QString& name, const QString& data)
{
    QVariantMap entry = file(name, data, QStringLiteral("stored"));
    entry.insert(QStringLiteral("corrupt"), true);
    return entry;
}
