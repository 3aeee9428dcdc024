/*
 * Turns the contract file into a vector in file order and a hash from code to position in that
 * vector. load() reads row by row, drops the rows that cannot be traded and hands the rest to
 * add(), which replaces or appends; find() and codes() read the result. The stored positions stay
 * right because contracts are never removed singly: load() clears both containers together.
 */
#include "sim/core/ContractList.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace {
bool isMainContractRow(const QString& code, const QString& name)
{
    return name.contains(QStringLiteral("主连")) || name.contains(QStringLiteral("主力连续")) ||
           code.contains(QLatin1String("999"));
}
} // namespace

bool ContractList::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot open contract list %1: %2").arg(path, file.errorString());
        return false;
    }
    // Cleared only after the file has opened, so a failed open keeps the earlier list, while a
    // file without usable rows leaves it empty and returns false.
    m_contracts.clear();
    m_index.clear();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool header = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (header) {
            header = false;
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 14)
            continue;
        SimContract contract;
        contract.code = fields.at(0).trimmed();
        contract.exchange = fields.at(1).trimmed();
        contract.name = fields.at(2).trimmed();
        contract.product = fields.at(4).trimmed();
        if (contract.code.isEmpty() || contract.product.isEmpty() || contract.exchange.isEmpty())
            continue;
        if (isMainContractRow(contract.code, contract.name))
            continue;
        bool ok = false;
        const int multiplier = fields.at(12).trimmed().toInt(&ok);
        // A multiplier of "abc", "0" or "-5" becomes 10; the tick below falls back to 0.01 in the
        // same way, and the row is kept.
        contract.multiplier = ok && multiplier > 0 ? multiplier : 10;
        const double tick = fields.at(13).trimmed().toDouble(&ok);
        contract.tick = ok && tick > 0 ? tick : 0.01;
        contract.maxMarketVolume = std::max(0, fields.at(8).trimmed().toInt());
        contract.maxLimitVolume = std::max(0, fields.at(10).trimmed().toInt());
        if (fields.size() > 14) {
            const double price = fields.at(14).trimmed().toDouble(&ok);
            contract.referencePrice = ok && price > 0 ? price : 0;
        }
        add(contract);
    }
    if (m_contracts.isEmpty()) {
        if (error)
            *error = QStringLiteral("contract list %1 holds no tradable contract").arg(path);
        return false;
    }
    return true;
}

void ContractList::add(const SimContract& contract)
{
    const auto found = m_index.constFind(contract.code);
    if (found != m_index.constEnd()) {
        // A repeated code overwrites in place: rows A, B, A keep the order A, B with the data of
        // the last A.
        m_contracts[found.value()] = contract;
        return;
    }
    // The size before the append is the position the new contract gets, so this line must come
    // first.
    m_index.insert(contract.code, m_contracts.size());
    m_contracts.append(contract);
}

const SimContract* ContractList::find(const QString& code) const
{
    const auto found = m_index.constFind(code);
    // Points into the vector, so the result holds only until the next add() or load().
    return found == m_index.constEnd() ? nullptr : &m_contracts.at(found.value());
}

QStringList ContractList::codes() const
{
    QStringList list;
    list.reserve(m_contracts.size());
    for (const SimContract& contract : m_contracts)
        list.append(contract.code);
    return list;
}
