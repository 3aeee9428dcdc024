#pragma once

#include <QString>
#include <QStringList>

// The one contract list of the tests. Every contract appears once, with the
// exchange, name, multiplier and tick the tests expect of it; a test takes the
// codes it needs, in the order it needs them (file order matters to the
// catalogue). Qt Core only, so that the simulated broker's tests use it too.
namespace TestContracts {

// The columns of allContracts.csv.
QString header();
// One row of the list; an unknown code stops the test run.
QString row(const QString& code);
// The header and the rows of the codes, in that order, one per line.
QString csv(const QStringList& codes);
// Writes csv(codes) plus the extra rows as folder/allContracts.csv; returns its path, empty when writing failed.
QString write(const QString& folder, const QStringList& codes, const QStringList& extraRows = {});

// A row of the test's own, for tests of the list reader: the 14 fields the
// catalogue reads, the unread ones carrying filler so that a reader taking the
// wrong field is caught.
QString csvRow(const QString& code, const QString& exchange, const QString& name, const QString& product,
               const QString& multiplier, const QString& tick);
// Writes the header and the rows to path.
bool writeCsv(const QString& path, const QStringList& rows,
              const QString& header =
                  QStringLiteral("code,exchange,name,exchangeCode,product,f5,f6,f7,f8,f9,f10,f11,multiplier,tick"));

} // namespace TestContracts
