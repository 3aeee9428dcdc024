#pragma once

#include "sim/core/SimRecords.h"

#include <QHash>
#include <QStringList>
#include <QVector>

// The contracts the simulated broker lists, read from allContracts.csv
// (UTF-8, a header line, comma-separated, at least 14 fields: 0 code,
// 1 exchange, 2 name, 4 product, 12 multiplier, 13 tick; optional: 8 largest
// market order, 10 largest limit order, 14 reference price). Main-contract rows
// (continuous series) are not tradable and are left out.
class ContractList {
public:
    bool load(const QString& path, QString* error = nullptr);
    void add(const SimContract& contract);

    const SimContract* find(const QString& code) const;
    QStringList codes() const; // in file order
    int size() const { return m_contracts.size(); }

private:
    QVector<SimContract> m_contracts;
    QHash<QString, int> m_index;
};
