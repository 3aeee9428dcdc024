/*
 * Prepares the contract picker's content as pure functions on the lists passed in, with no state
 * kept between calls. group() arranges products under their exchanges, and search() walks those
 * groups, so the hits come out in the order shown. mainContract() stands apart and gets open
 * interest through a callback.
 */
#include "catalogue/ContractPicker.h"

#include "base/ExchangeRules.h"
#include "catalogue/DisplayNames.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

QString ContractPicker::mainContract(const QStringList& contracts,
                                     const std::function<double(const QString&)>& openInterest)
{
    QStringList sorted = contracts;
    // Ascending order together with the strict comparison below settles ties: with 1200 each,
    // rb2510 comes before rb2601 and keeps its place.
    std::sort(sorted.begin(), sorted.end());
    QString best;
    // Starting at zero means that a contract without open interest is never chosen, and the result
    // stays empty if none has any.
    double most = 0;
    for (const QString& contract : sorted) {
        // Calling an empty std::function would throw, so a missing callback counts as no open
        // interest.
        const double interest = openInterest ? openInterest(contract) : 0;
        if (interest > most) {
            most = interest;
            best = contract;
        }
    }
    return best;
}

QVector<ContractPicker::Group> ContractPicker::group(const QVector<Product>& products)
{
    QStringList order;
    for (const ExchangeRules& rules : ExchangeRules::all())
        order << rules.code;
    QStringList others;
    for (const Product& product : products) {
        if (!order.contains(product.exchange) && !others.contains(product.exchange))
            others << product.exchange;
    }
    std::sort(others.begin(), others.end());
    order << others;

    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    QVector<Group> groups;
    for (const QString& exchange : order) {
        Group g;
        g.exchange = exchange;
        g.exchangeName = exchangeNameOfCode(exchange);
        for (const Product& product : products) {
            if (product.exchange == exchange)
                g.products << product;
        }
        // An exchange of the table that has no products here gets no group.
        if (g.products.isEmpty())
            continue;
        std::stable_sort(g.products.begin(), g.products.end(), [&collator](const Product& a, const Product& b) {
            const int byName = collator.compare(a.category, b.category);
            // Names that the collator holds equal are ordered by their code units, so the result
            // does not depend on the input order unless the names are identical.
            return byName != 0 ? byName < 0 : a.category < b.category;
        });
        groups << g;
    }
    return groups;
}

QVector<ContractPicker::ContractEntry> ContractPicker::search(const QVector<Group>& groups, const QString& query)
{
    QVector<ContractEntry> found;
    const QString q = query.trimmed();
    // Every string contains the empty string, so without this return a blank query would list all
    // contracts.
    if (q.isEmpty())
        return found;
    for (const Group& g : groups) {
        for (const Product& product : g.products) {
            const bool wholeProduct =
                product.category.contains(q, Qt::CaseInsensitive) ||
                (!product.initials.isEmpty() && product.initials.startsWith(q, Qt::CaseInsensitive));
            for (const ContractEntry& entry : product.contracts) {
                // "lw" matches the initials lwg and brings every contract of 螺纹钢; "rb25" matches
                // neither name nor initials and brings only codes such as rb2510.
                if (wholeProduct || entry.first.startsWith(q, Qt::CaseInsensitive))
                    found << entry;
            }
        }
    }
    return found;
}
