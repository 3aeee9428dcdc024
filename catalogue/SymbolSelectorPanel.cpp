/*
 * Runs the popup in which the user picks a contract, either by category or by typing into a search
 * box. showBelow() rebuilds the lists from the catalogue, places the panel at a widget and shows
 * it. One grid serves the three views (categories, contracts of a category, search hits), so each
 * view empties it with clearGrid() before filling it. A click on a contract, or Enter on the first
 * hit, ends in onContractClicked(), which emits symbolSelected and closes the panel. The views
 * read only the members that reloadFromCatalogue() filled, so a catalogue published later shows up
 * at the next reload.
 */
#include "catalogue/SymbolSelectorPanel.h"

#include "catalogue/DisplayNames.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/MarketQuote.h"
#include "widgets/DisplayStyle.h"

#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Also the column span of titles and contract buttons. Four buttons of 118 pixels, three gaps of 1
// and the grid's side margins of 2 take 479 of the 497 pixels inside the panel's margins, which
// leaves 18 for the vertical scroll bar; the horizontal one is switched off.
constexpr int kCategoriesPerRow = 4;

// Built on the first call and kept for the life of the process, as are the two styles below, so
// themed() does not run on this text during static initialisation.
const QString& categoryButtonStyle()
{
    static const QString style = DisplayStyle::themed(
        QStringLiteral("QPushButton { background-color: #FFFFFF; border: 1px solid #BDC3C7; font-size: 14px; "
                       "font-weight: normal; color: #000000; padding: 0px; }"
                       "QPushButton:hover { background-color: #1F6FB2; border-color: #1F6FB2; color: white; }"));
    return style;
}

const QString& backButtonStyle()
{
    static const QString style = DisplayStyle::themed(
        QStringLiteral("QPushButton { background-color: #ECF0F1; border: 1px solid #BDC3C7; font-size: 14px; "
                       "font-weight: bold; color: #000000; text-align: left; padding-left: 8px; }"
                       "QPushButton:hover { background-color: #E0E0E0; }"));
    return style;
}

const QString& contractButtonStyle()
{
    static const QString style = DisplayStyle::themed(
        QStringLiteral("QPushButton { background-color: #FFFFFF; border: 1px solid #BDC3C7; font-size: 14px; "
                       "color: #000000; text-align: left; padding-left: 8px; }"
                       "QPushButton:hover { background-color: #1F6FB2; border-color: #1F6FB2; color: white; }"));
    return style;
}
} // namespace

// Builds only the empty frame; the grid has no content until reloadFromCatalogue() runs. Qt::Popup
// makes a click outside the panel close it. The configuration is the process-wide instance and is
// not owned here.
SymbolSelectorPanel::SymbolSelectorPanel(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_config(InstrumentConfig::instance())
{
    setObjectName(QStringLiteral("SymbolSelectorPanel"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the panel's colour and border would be missing.
    setAttribute(Qt::WA_StyledBackground, true);
    // The fixed size is also what lets showBelow() compute a position from size() before the panel
    // is first shown.
    setFixedSize(501, 370);
    setStyleSheet(DisplayStyle::themed(
        QStringLiteral("SymbolSelectorPanel { background-color: #F0F0F0; border: 1px solid #BDC3C7; }")));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(2, 2, 2, 2);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("pickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("代码、名称或拼音首字母，如 rb、螺纹、lwg"));
    layout->addWidget(m_search);
    // textChanged, unlike textEdited, also fires when the program changes the text;
    // reloadFromCatalogue() relies on that when it clears the box.
    connect(m_search, &QLineEdit::textChanged, this, &SymbolSelectorPanel::showSearch);
    connect(m_search, &QLineEdit::returnPressed, this, &SymbolSelectorPanel::onSearchConfirmed);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("QScrollArea { border: none; background-color: #F0F0F0; }")));

    m_contentWidget = new QWidget(m_scrollArea);
    // The style below selects by this name, so its background applies to the content widget alone
    // and does not cascade to the buttons inside.
    m_contentWidget->setObjectName(QStringLiteral("symbolSelectorContent"));
    m_contentWidget->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("#symbolSelectorContent { background-color: #F0F0F0; }")));
    m_gridLayout = new QGridLayout(m_contentWidget);
    m_gridLayout->setSpacing(1);
    m_gridLayout->setContentsMargins(2, 2, 2, 2);
    // Keeps a few rows packed at the top instead of spread over the height of the view.
    m_gridLayout->setAlignment(Qt::AlignTop);
    m_scrollArea->setWidget(m_contentWidget);
    layout->addWidget(m_scrollArea);

    hide();
}

QStringList SymbolSelectorPanel::filteredCategories() const
{
    return filterCategories(m_config->categories());
}

// Drops a name that is in the set, ends in at least three digits, or consists of one to four Latin
// letters: "rb2510" and "PTA" go, "螺纹钢" stays. "SCFIS欧线" matches neither pattern, so only the set
// removes it.
QStringList SymbolSelectorPanel::filterCategories(const QStringList& categories)
{
    static const QSet<QString> excluded = {
        QStringLiteral("IF"), QStringLiteral("IC"),        QStringLiteral("IH"),      QStringLiteral("IM"),
        QStringLiteral("T"),  QStringLiteral("TF"),        QStringLiteral("TS"),      QStringLiteral("TL"),
        QStringLiteral("PL"), QStringLiteral("SCFIS欧线"), QStringLiteral("bc"),      QStringLiteral("bz"),
        QStringLiteral("ad"), QStringLiteral("生猪9999"),  QStringLiteral("烧碱999"),
    };
    // Any decimal digit counts, not only ASCII ones.
    static const QRegularExpression trailingDigits(QStringLiteral("\\d{3,4}$"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression latinCode(QStringLiteral("^[A-Za-z]{1,4}$"));

    QStringList kept;
    for (const QString& name : categories) {
        if (excluded.contains(name) || trailingDigits.match(name).hasMatch() || latinCode.match(name).hasMatch())
            continue;
        kept.append(name);
    }
    // Orders by UTF-16 code units, not by pinyin; this makes the result independent of the order
    // in which the names came.
    std::sort(kept.begin(), kept.end());
    return kept;
}

// Collects every decimal digit of the code, wherever it stands: "rb2510" gives "2510", and "CF509"
// gives "509", which becomes "2509" through the fixed leading 2. A code without digits gives an
// empty text.
QString SymbolSelectorPanel::deliveryDigits(const QString& code)
{
    // By code point: a digit outside the basic plane is one digit, not two halves.
    QVector<uint> digits;
    for (const uint codePoint : code.toUcs4()) {
        if (QChar::category(codePoint) == QChar::Number_DecimalDigit)
            digits.append(codePoint);
    }
    QString text = QString::fromUcs4(digits.constData(), digits.size());
    // Counts the code points and not text.size(), which would be 6 for three digits outside the
    // basic plane.
    if (digits.size() == 3)
        text.prepend(QLatin1Char('2'));
    return text;
}

// Pairs each code with its label, the category followed by the delivery digits: "rb2510" in "螺纹钢"
// becomes {"rb2510", "螺纹钢2510"}. Sorting is by code, and duplicates are kept.
QVector<SymbolSelectorPanel::ContractEntry> SymbolSelectorPanel::contractEntries(const QString& category,
                                                                                 const QStringList& contracts)
{
    QVector<ContractEntry> entries;
    entries.reserve(contracts.size());
    for (const QString& code : contracts)
        entries.append({code, category + deliveryDigits(code)});
    std::sort(entries.begin(), entries.end(),
              [](const ContractEntry& a, const ContractEntry& b) { return a.first < b.first; });
    return entries;
}

// Prefers the place under the anchor, shifts left at the right edge and flips above the anchor at
// the bottom edge. With 1920 x 1040 available, a 501 x 370 panel and an anchor at (1700, 800) of
// height 30, x becomes 1920 - 501 = 1419; 830 + 370 exceeds 1040, so y becomes 800 - 370 = 430.
QPoint SymbolSelectorPanel::placeBelow(const QRect& anchorGlobal, const QSize& panelSize, const QRect& available)
{
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The available edges are
    // computed from position and size for the same reason.
    QPoint pos(anchorGlobal.left(), anchorGlobal.bottom() + 1);
    const int availableRight = available.x() + available.width();
    const int availableBottom = available.y() + available.height();
    if (pos.x() + panelSize.width() > availableRight)
        pos.setX(availableRight - panelSize.width());
    if (pos.y() + panelSize.height() > availableBottom)
        pos.setY(anchorGlobal.top() - panelSize.height());
    return pos;
}

void SymbolSelectorPanel::reloadFromCatalogue()
{
    m_categoryProduct.clear();
    m_categoryEntries.clear();
    m_mainContracts.clear();
    QVector<ContractPicker::Product> products;
    // A contract counts as 0 when it has no quote yet, or when a plain record was stored after its
    // last quote, since latestQuote() is null in both cases.
    const auto openInterest = [this](const QString& contract) {
        const MarketQuotePtr quote = m_config->latestQuote(contract);
        return quote ? quote->openInterest : 0.0;
    };
    for (const QString& category : filteredCategories()) {
        const QString product = m_config->productOfCategory(category);
        // Skipped before either map is filled, so both maps hold the same categories and an empty
        // m_categoryProduct means there is nothing to show.
        if (product.isEmpty())
            continue;
        const QStringList contracts = m_config->contractsOf(category);
        m_categoryProduct.insert(category, product);
        m_categoryEntries.insert(category, contractEntries(category, contracts));
        ContractPicker::Product p;
        p.category = category;
        p.product = product;
        // The whole category is placed under the exchange of its first contract; a category
        // without contracts gets an empty exchange.
        p.exchange = contracts.isEmpty() ? QString() : m_config->exchangeOf(contracts.first());
        p.initials = productInitials(product);
        p.contracts = m_categoryEntries.value(category);
        p.mainContract = ContractPicker::mainContract(contracts, openInterest);
        if (!p.mainContract.isEmpty())
            m_mainContracts.insert(p.mainContract);
        products << p;
    }
    m_groups = ContractPicker::group(products);
    // Clearing a box that is already empty emits no textChanged, so the categories must be shown
    // directly then. Otherwise clear() reaches showCategories() through showSearch(), which also
    // drops the old hits. Both paths read m_groups, so it has to be assigned first.
    if (m_search->text().isEmpty())
        showCategories();
    else
        m_search->clear(); // shows the categories
}

void SymbolSelectorPanel::clearGrid()
{
    // The clicked button may be among these, so they go on the next turn of the event loop.
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Until its deferred deletion the widget remains a child of the content widget, so it
            // is hidden now to keep it from showing among the new rows.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the item to the caller. Deleting it does not delete the widget, which is
        // why the widget is dealt with separately.
        delete item;
    }
}

void SymbolSelectorPanel::showCategories()
{
    clearGrid();
    if (m_categoryProduct.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("无数据"), m_contentWidget);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(DisplayStyle::themed(QStringLiteral("color: red; font-size: 12px;")));
        m_gridLayout->addWidget(label, 0, 0, Qt::AlignCenter);
        return;
    }
    // Each exchange under its name, in the exchange table's order; its products in pinyin order.
    int row = 0;
    for (const ContractPicker::Group& group : qAsConst(m_groups)) {
        auto* title =
            new QLabel(group.exchangeName.isEmpty() ? QStringLiteral("其他") : group.exchangeName, m_contentWidget);
        title->setStyleSheet(
            DisplayStyle::themed(QStringLiteral("color: #555555; font-size: 12px; font-weight: bold;")));
        m_gridLayout->addWidget(title, row++, 0, 1, kCategoriesPerRow);
        int index = 0;
        for (const ContractPicker::Product& product : group.products) {
            const QString category = product.category;
            auto* button = new QPushButton(category, m_contentWidget);
            button->setFixedSize(118, 28);
            button->setStyleSheet(DisplayStyle::themed(categoryButtonStyle()));
            // The category is captured by value because a reload replaces m_groups while the
            // button may still exist.
            connect(button, &QPushButton::clicked, this, [this, category] { showContracts(category); });
            m_gridLayout->addWidget(button, row + index / kCategoriesPerRow, index % kCategoriesPerRow);
            ++index;
        }
        // Rounds up to whole rows so the next title starts below the last button: 5 products take
        // (5 + 3) / 4 = 2 rows, 8 also take 2, and none take 0.
        row += (index + kCategoriesPerRow - 1) / kCategoriesPerRow;
    }
}

void SymbolSelectorPanel::showContracts(const QString& category)
{
    clearGrid();
    auto* back = new QPushButton(QStringLiteral("← 返回"), m_contentWidget);
    back->setFixedHeight(30);
    back->setStyleSheet(DisplayStyle::themed(backButtonStyle()));
    connect(back, &QPushButton::clicked, this, &SymbolSelectorPanel::onBackToCategory);
    m_gridLayout->addWidget(back, 0, 0);

    const auto found = m_categoryEntries.constFind(category);
    if (found == m_categoryEntries.constEnd()) {
        qDebug() << "Category not found:" << category;
        auto* label = new QLabel(QStringLiteral("无合约数据"), m_contentWidget);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(DisplayStyle::themed(QStringLiteral("color: blue; font-size: 12px; padding: 10px;")));
        m_gridLayout->addWidget(label, 1, 0, Qt::AlignCenter);
        return;
    }
    // Row 0 holds the back button.
    int row = 1;
    for (const ContractEntry& entry : *found)
        addContractButton(entry, row++);
}

// Shared by the category view and the search view. The mark of a main contract is added to the
// button's caption only; the click passes on the bare code, with the label that also serves as
// tooltip.
void SymbolSelectorPanel::addContractButton(const ContractEntry& entry, int row)
{
    const QString code = entry.first;
    const QString text = entry.second;
    auto* button = new QPushButton(m_mainContracts.contains(code) ? code + mainMark() : code, m_contentWidget);
    button->setToolTip(text);
    button->setFixedHeight(25);
    button->setStyleSheet(DisplayStyle::themed(contractButtonStyle()));
    connect(button, &QPushButton::clicked, this, [this, code, text] { onContractClicked(code, text); });
    m_gridLayout->addWidget(button, row, 0, 1, kCategoriesPerRow);
}

void SymbolSelectorPanel::showSearch(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        // Without this, Enter in an emptied box would still pick the first hit of the previous
        // search.
        m_found.clear();
        showCategories();
        return;
    }
    clearGrid();
    // Kept as a member because onSearchConfirmed() picks from it; when nothing matches it is empty
    // and Enter does nothing.
    m_found = ContractPicker::search(m_groups, text);
    if (m_found.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("无匹配合约"), m_contentWidget);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(DisplayStyle::themed(QStringLiteral("color: #555555; font-size: 12px; padding: 10px;")));
        m_gridLayout->addWidget(label, 0, 0, Qt::AlignCenter);
        return;
    }
    int row = 0;
    for (const ContractEntry& entry : qAsConst(m_found))
        addContractButton(entry, row++);
}

void SymbolSelectorPanel::onSearchConfirmed()
{
    // Enter picks the first contract found.
    if (!m_found.isEmpty())
        onContractClicked(m_found.first().first, m_found.first().second);
}

void SymbolSelectorPanel::onCategoryClicked(const QString& category)
{
    showContracts(category);
}

void SymbolSelectorPanel::onContractClicked(const QString& symbol, const QString& name)
{
    // Directly connected slots run before the panel closes. The name sent is the label, such as
    // "螺纹钢2510", not the bare category.
    emit symbolSelected(symbol, name);
    close();
}

void SymbolSelectorPanel::onBackToCategory()
{
    showCategories();
}

// Reloads on every call, so a null widget still refreshes the lists but shows nothing.
void SymbolSelectorPanel::showBelow(QWidget* widget)
{
    reloadFromCatalogue();
    if (!widget)
        return;
    const QRect anchor(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    QRect available;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        available = screen->availableGeometry();
    // Without a screen the rectangle stays invalid, and the panel goes directly under the widget
    // with no edge checks.
    const QPoint pos =
        available.isValid() ? placeBelow(anchor, size(), available) : QPoint(anchor.left(), anchor.bottom() + 1);
    // Moved before it is shown so that it does not appear elsewhere first; the focus comes last,
    // once the window is up, so typing goes straight into the search.
    move(pos);
    show();
    raise();
    activateWindow();
    m_search->setFocus();
}
