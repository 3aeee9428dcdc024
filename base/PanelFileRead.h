#pragma once

#include "base/BoundedFile.h"

#include <QByteArray>
#include <QString>

// BoundedFile for the panel's Qt code: reads path into *bytes within limit;
// on any other outcome *problem says the file and the reason.
BoundedFile::Status readPanelFile(const QString& path, std::uint64_t limit, QByteArray* bytes, QString* problem);
