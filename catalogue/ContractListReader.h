#pragma once

#include "catalogue/CatalogueTables.h"

#include <QStringList>

class QTextStream;

// Reads the contract list (header line, then comma-separated rows with the code
// in field 0, exchange 1, Chinese name 2, product 4, the most lots of a market
// order 8 and of a limit order 10, multiplier 12, tick 13) into a complete new table set. `previous` supplies the
// exchanges and products of contracts that this list no longer names, so those two lookups keep answering.
CatalogueTables readContractList(QTextStream& in, const CatalogueTables& previous);

// The loading summary for the debug output, one entry per line.
QStringList catalogueSummaryLines(const CatalogueTables& tables);

// A main-contract row (rb9999 螺纹钢主连) names its product instead of being a contract.
bool isMainContractRow(const QString& code, const QString& name);
