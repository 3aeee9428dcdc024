#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// What the contract picker offers, without a widget: the products grouped by
// exchange in the exchange table's order and, inside a group, in the pinyin
// order of their names; each product's main contract; and the search that
// finds contracts by code prefix, product name or the name's pinyin initials.
class ContractPicker {
public:
    using ContractEntry = QPair<QString, QString>; // contract code, display text

    struct Product {
        QString category; // the product's Chinese name, as the contract list gives it
        QString product;  // product code
        QString exchange; // exchange code
        QString initials; // pinyin initials of the name (product table), may be empty
        QVector<ContractEntry> contracts;
        QString mainContract; // empty when none is known
    };
    struct Group {
        QString exchange;
        QString exchangeName;
        QVector<Product> products;
    };

    // The main contract (主力) of a product: the contract with the largest open
    // interest in the latest quotes; on a tie the earlier code. None when no
    // contract has a quote with open interest.
    static QString mainContract(const QStringList& contracts,
                                const std::function<double(const QString&)>& openInterest);

    // Groups in the exchange table's order (exchanges it lacks after them, by
    // code); products by their names in Chinese (pinyin) order.
    static QVector<Group> group(const QVector<Product>& products);

    // Contracts that the query finds, in the groups' order: every contract of a
    // product whose name holds the query or whose initials start with it, and
    // the contracts whose code starts with it; letters in any case. An empty
    // query finds nothing.
    static QVector<ContractEntry> search(const QVector<Group>& groups, const QString& query);
};
