#pragma once

#include <QMap>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "catalogue/ContractPicker.h"

class InstrumentConfig;
class QGridLayout;
class QLineEdit;
class QScrollArea;

// Popup from which a contract is picked in two clicks: a category (a product
// by its Chinese name, grouped by exchange), then one of its contracts; or
// found by typing its code, its product's name or the name's pinyin initials.
// Reads the catalogue afresh each time it opens.
class SymbolSelectorPanel : public QWidget {
    Q_OBJECT
public:
    explicit SymbolSelectorPanel(QWidget* parent = nullptr);

    // Reloads, places the panel below the widget (kept inside the primary
    // screen's available area) and shows it.
    void showBelow(QWidget* widget);

    void reloadFromCatalogue();
    void showCategories();
    void showContracts(const QString& category);
    // The contracts the search text finds (ContractPicker::search); the categories when it is empty.
    void showSearch(const QString& text);
    QStringList filteredCategories() const;

    // The rules below touch no widget; they are static so that tests reach them directly.
    using ContractEntry = QPair<QString, QString>; // contract code, display text

    // Categories offered: not one of the excluded products, not a name ending
    // in three or four digits (index futures such as 沪深300), not a bare Latin
    // product code (a product without a Chinese name); sorted by code unit.
    static QStringList filterCategories(const QStringList& categories);
    // The delivery digits of a code; a three-digit CZCE month gets its decade
    // ("SR601" gives "2601").
    static QString deliveryDigits(const QString& code);
    // The entries of one category, sorted by contract code.
    static QVector<ContractEntry> contractEntries(const QString& category, const QStringList& contracts);
    // Top-left corner of a panel opened below an anchor (global rectangle):
    // moved left to keep inside the available area's right edge, and above
    // the anchor when it would reach past the bottom edge.
    static QPoint placeBelow(const QRect& anchorGlobal, const QSize& panelSize, const QRect& available);

    QGridLayout* gridLayout() const { return m_gridLayout; }
    QLineEdit* searchBox() const { return m_search; }
    const QVector<ContractPicker::Group>& groups() const { return m_groups; }
    // The mark after a product's main contract in the lists.
    static QString mainMark() { return QStringLiteral(" 主力"); }
    QMap<QString, QString> categoryProducts() const { return m_categoryProduct; }

signals:
    void symbolSelected(QString symbol, QString name);

public slots:
    void onCategoryClicked(const QString& category);
    void onContractClicked(const QString& symbol, const QString& name);
    void onBackToCategory();

private:
    void clearGrid();
    void addContractButton(const ContractEntry& entry, int row);
    void onSearchConfirmed();

    InstrumentConfig* m_config = nullptr;
    QMap<QString, QString> m_categoryProduct;
    QMap<QString, QVector<ContractEntry>> m_categoryEntries;
    QVector<ContractPicker::Group> m_groups;
    QSet<QString> m_mainContracts;
    QVector<ContractEntry> m_found;
    QLineEdit* m_search = nullptr;

    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_contentWidget = nullptr;
    QGridLayout* m_gridLayout = nullptr;
};
