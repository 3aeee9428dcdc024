#pragma once

#include <QString>
#include <QStringList>

// Loads contracts of the test list into the catalogue, from the test's own folder.
namespace TestCatalogue {

// Writes folder/allContracts.csv with the codes (and any extra rows of the test's
// own) and loads it. Returns false when writing or loading failed.
bool load(const QString& folder, const QStringList& codes, const QStringList& extraRows = {});

} // namespace TestCatalogue
