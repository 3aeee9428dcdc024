/*
 * Shows market depth in labels whose texts are also the ladder's data: the getters, colours,
 * own-order marks and clicks all read the label text back. showRecord and showBest write the texts
 * and refresh the marks but do not recolour, so updateTones has to follow a change of prices,
 * settlement or feed state. Staleness is kept per contract: setFeedConnected(false) makes every
 * contract stale, and noteLive frees one at a time. A double-click filter and a press filter on
 * the price labels turn mouse events into the two signals.
 */
#include "ticket/DepthLadder.h"

#include "base/PriceTone.h"
#include "catalogue/QuoteRecordKeys.h"
#include "ticket/TicketRules.h"
#include "widgets/DisplayStyle.h"
#include "widgets/ThemeColours.h"
#include "widgets/ToneColour.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace TicketRules;

namespace {

// arg() fills the lowest-numbered marker first, so the size goes into %1 although %2 stands
// earlier in the text. The best level gets 26 px, the others 20. The colour is the light theme's
// name because addRow passes the sheet through DisplayStyle::themed.
QString sellRowStyle(bool best)
{
    return QStringLiteral("color: %2; font-size: %1px;")
        .arg(best ? 26 : 20)
        .arg(ThemeColours::lightName(ThemeColour::Up));
}

QString buyRowStyle(bool best)
{
    return QStringLiteral("color: %2; font-size: %1px;")
        .arg(best ? 26 : 20)
        .arg(ThemeColours::lightName(ThemeColour::Down));
}

// Sets the text colour of a ladder label, keeping its font size; a label that
// already shows the colour is left alone (ticks come many times a second).
void setTextColour(QLabel* label, const QColor& colour)
{
    // The last colour is remembered on the label itself. Code that later sets a label's sheet
    // directly must reset this property too, or the next call with the same colour returns early
    // and leaves the wrong one.
    const QString name = colour.name();
    if (label->property("textColour").toString() == name)
        return;
    label->setProperty("textColour", name);
    // Matches a colour rule only at the start or after a semicolon, so "background-color:" is not
    // touched. The rule has to end in a semicolon to be found.
    static const QRegularExpression colourRule(QStringLiteral("(^|;)\\s*color:[^;]*;"));
    QString sheet = label->styleSheet();
    sheet.replace(colourRule, QStringLiteral("\\1"));
    // For #112233, "color: red; font-size: 26px;" loses its first rule and becomes "color:
    // #112233; font-size: 26px;". Removing the old rule first keeps the sheet from growing with
    // each change.
    label->setStyleSheet(QStringLiteral("color: %1; ").arg(name) + sheet.trimmed());
}

} // namespace

DepthLadder::DepthLadder(QWidget* parent) : QWidget(parent)
{
    buildRows();
}

void DepthLadder::buildRows()
{
    m_contractInfoLabel = new QLabel(this);
    m_contractInfoLabel->setObjectName(QStringLiteral("m_contractInfoLabel"));
    m_contractInfoLabel->setStyleSheet(DisplayStyle::themed(QStringLiteral("color: black; font-size: 18px;")));

    m_lastPriceLabel = new QLabel(this);
    m_lastPriceLabel->setObjectName(QStringLiteral("m_lastPriceLabel"));

    // The side and the row index stored as properties are what eventFilter uses later to tell
    // which price was hit. The index is the position in the list, while nameIndex only shapes the
    // object name.
    auto makePriceLabel = [this](const QString& side, int index, int nameIndex) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("m_%1Price_%2").arg(side).arg(nameIndex));
        label->setProperty(kPriceTypeProperty, side);
        label->setProperty(kLevelProperty, index);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        return label;
    };
    auto makeVolumeLabel = [this](const QString& side, int nameIndex) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("m_%1Volume_%2").arg(side).arg(nameIndex));
        return label;
    };
    // Index 0 is the limit-up row, 1 to 5 are 卖5 down to 卖1 (object names m_sellPrice_5 .. _0).
    for (int index = 0; index < 6; ++index) {
        // List index and name run in opposite directions on this side: index 5, the best ask, is
        // named m_sellPrice_0.
        m_sellPriceLabels.append(makePriceLabel(QStringLiteral("sell"), index, 5 - index));
        m_sellVolumeLabels.append(makeVolumeLabel(QStringLiteral("sell"), 5 - index));
    }
    // Index 0 to 4 are 买1 to 买5, 5 is the limit-down row.
    for (int index = 0; index < 6; ++index) {
        // On this side both numbers agree: index 0, the best bid, is m_buyPrice_0.
        m_buyPriceLabels.append(makePriceLabel(QStringLiteral("buy"), index, index));
        m_buyVolumeLabels.append(makeVolumeLabel(QStringLiteral("buy"), index));
    }

    auto* ladder = new QVBoxLayout(this);
    ladder->setContentsMargins(30, 10, 0, 0);
    ladder->setAlignment(Qt::AlignTop);
    ladder->addWidget(m_contractInfoLabel);

    // The fixed widths of name, price and lots keep the columns aligned from row to row. A row
    // with a lots label also gets an own-order mark, limit rows included.
    auto addRow = [this, ladder](const QString& name, QLabel* price, QLabel* volume, const QString& nameStyle,
                                 const QString& valueStyle) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* nameLabel = new QLabel(name, this);
        nameLabel->setFixedWidth(50);
        nameLabel->setStyleSheet(DisplayStyle::themed(nameStyle));
        price->setFixedWidth(100);
        price->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        price->setStyleSheet(DisplayStyle::themed(valueStyle));
        row->addWidget(nameLabel);
        row->addWidget(price);
        if (volume) {
            volume->setFixedWidth(80);
            volume->setAlignment(Qt::AlignCenter);
            volume->setStyleSheet(DisplayStyle::themed(valueStyle));
            row->addWidget(volume);
            row->addWidget(ownMarkLabel(price));
        } else {
            // Takes the width of the missing lots column in the last-price row.
            row->addSpacing(80);
        }
        row->addStretch();
        ladder->addLayout(row);
    };

    addRow(QStringLiteral("涨停"), m_sellPriceLabels[0], m_sellVolumeLabels[0], sellRowStyle(false),
           sellRowStyle(false));
    for (int index = 1; index <= 5; ++index) {
        // Index 1 gives level 5 and index 5 gives level 1, the best ask, which stands lowest on
        // its side next to the last price.
        const int level = 6 - index;
        const bool best = level == 1;
        addRow(QStringLiteral("卖%1").arg(level), m_sellPriceLabels[index], m_sellVolumeLabels[index],
               sellRowStyle(best), sellRowStyle(best));
    }
    addRow(QStringLiteral("最新"), m_lastPriceLabel, nullptr, QStringLiteral("color: black; font-size: 21px;"),
           QStringLiteral("color: #555555; font-size: 26px;"));
    for (int index = 0; index < 5; ++index) {
        const bool best = index == 0;
        addRow(QStringLiteral("买%1").arg(index + 1), m_buyPriceLabels[index], m_buyVolumeLabels[index],
               buyRowStyle(best), buyRowStyle(best));
    }
    addRow(QStringLiteral("跌停"), m_buyPriceLabels[5], m_buyVolumeLabels[5], buyRowStyle(false), buyRowStyle(false));
}

void DepthLadder::showRecord(const QMap<QString, QString>& record, bool moveLast)
{
    // The texts are laid out in the same index order as the label lists, so one loop serves both
    // sides.
    const LadderTexts rows = ladderTexts(record);
    for (int index = 0; index < 6; ++index) {
        m_sellPriceLabels[index]->setText(rows.sellPrices[index]);
        m_buyPriceLabels[index]->setText(rows.buyPrices[index]);
        // The limit rows' lots labels stay as they are: a record has no lots for them.
        if (index > 0)
            m_sellVolumeLabels[index]->setText(rows.sellVolumes[index]);
        if (index < 5)
            m_buyVolumeLabels[index]->setText(rows.buyVolumes[index]);
    }
    if (moveLast)
        m_lastPriceLabel->setText(rows.lastPrice);
    // A missing or unreadable settlement becomes 0.0 rather than keeping the value of the previous
    // record. The new value shows in the colours at the next updateTones.
    m_preSettle = numberOf(record.value(QuoteKey::PreSettle)).value_or(0.0);
    // Has to come after the price texts are set, since each mark is looked up by the price now in
    // its row.
    refreshOwnMarks();
}

// Writes only the limits and the best level of each side. Levels 2 to 5, the last price and
// m_preSettle keep what they had until showRecord or clear changes them.
void DepthLadder::showBest(const QString& upperLimit, const QString& lowerLimit, const QString& buy1Price,
                           const QString& buy1Volume, const QString& sell1Price, const QString& sell1Volume)
{
    m_sellPriceLabels[0]->setText(upperLimit);
    m_buyPriceLabels[5]->setText(lowerLimit);
    m_buyPriceLabels[0]->setText(buy1Price);
    m_buyVolumeLabels[0]->setText(buy1Volume);
    m_sellPriceLabels[5]->setText(sell1Price);
    m_sellVolumeLabels[5]->setText(sell1Volume);
    refreshOwnMarks();
}

void DepthLadder::setContractInfo(const QString& text)
{
    m_contractInfoLabel->setText(text);
}

void DepthLadder::clear()
{
    for (const QList<QLabel*>* labels :
         {&m_sellPriceLabels, &m_sellVolumeLabels, &m_buyPriceLabels, &m_buyVolumeLabels}) {
        for (QLabel* label : *labels)
            label->clear();
    }
    m_contractInfoLabel->clear();
    m_lastPriceLabel->clear();
    // The settlement goes with the prices, so that the next contract is not coloured against this
    // one's. The feed state and m_ownMarks are kept: they do not depend on what the ladder shows.
    m_preSettle = 0.0;
    refreshOwnMarks();
}

// Before the first drop nothing can be stale, so the set is left empty and does not grow with
// every contract seen.
void DepthLadder::noteLive(const QString& contract)
{
    if (m_hadFeedDrop)
        m_freshSinceDrop.insert(contract);
}

void DepthLadder::setFeedConnected(bool connected)
{
    // Reconnecting changes nothing here, because the numbers shown are still those from before the
    // drop; a contract becomes fresh through noteLive. m_hadFeedDrop stays true from the first
    // drop on.
    if (!connected) {
        // Every number on the ladder is now old, until its contract's next live record.
        m_hadFeedDrop = true;
        m_freshSinceDrop.clear();
    }
}

// After a drop and then a live record for A, A is fresh and B still stale. A second drop empties
// the set and makes A stale again.
bool DepthLadder::staleFor(const QString& contract) const
{
    return m_hadFeedDrop && !m_freshSinceDrop.contains(contract);
}

// Works from the label texts and m_preSettle as they are now, so it belongs after showRecord,
// showBest or clear, and also after a change of the feed state. Calling it on every tick is cheap,
// as setTextColour skips labels whose colour is unchanged.
void DepthLadder::updateTones(const QString& contract)
{
    const bool stale = staleFor(contract);
    // A blank or unreadable price is passed on as 0.0, and the stale flag goes along, so priceTone
    // decides on all three together.
    auto priceColour = [this, stale](const QLabel* label) {
        return toneColour(priceTone(numberOf(label->text()).value_or(0.0), m_preSettle, stale));
    };
    for (const QList<QLabel*>* labels : {&m_sellPriceLabels, &m_buyPriceLabels}) {
        for (QLabel* label : *labels)
            setTextColour(label, priceColour(label));
    }
    setTextColour(m_lastPriceLabel, priceColour(m_lastPriceLabel));
    // Volumes keep their side's colour; old ones are grey like the prices.
    for (QLabel* label : m_sellVolumeLabels)
        setTextColour(label, toneColour(stale ? PriceTone::Stale : PriceTone::Up));
    for (QLabel* label : m_buyVolumeLabels)
        setTextColour(label, toneColour(stale ? PriceTone::Stale : PriceTone::Down));
}

QString DepthLadder::bestBidText() const
{
    return m_buyPriceLabels[0]->text();
}

// The ask side is stored from the top of the ladder down, so its best price is the last entry, not
// the first as for the bid.
QString DepthLadder::bestAskText() const
{
    return m_sellPriceLabels[5]->text();
}

QString DepthLadder::upperLimitText() const
{
    return m_sellPriceLabels[0]->text();
}

// The last entry of the bid list is the limit row and not a sixth level.
QString DepthLadder::lowerLimitText() const
{
    return m_buyPriceLabels[5]->text();
}

QString DepthLadder::lastPriceText() const
{
    return m_lastPriceLabel->text();
}

// Qt reports the second press of a double-click as MouseButtonDblClick instead of another
// MouseButtonPress. A double-click on a level therefore sends priceClicked twice, once from each
// branch, and then levelDoubleClicked.
bool DepthLadder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && label->property(kPriceTypeProperty).isValid()) {
            // An empty row or a price of 0 gives no value, so clicking it sends no signal.
            const auto price = positiveNumberOf(label->text());
            if (price) {
                // A double-click is clicks too: it offers the price as a click does.
                emit priceClicked(*price);
                const bool bidSide = label->property(kPriceTypeProperty).toString() == QLatin1String("buy");
                const int level = label->property(kLevelProperty).toInt();
                // The limit rows sit at opposite ends of the lists: index 5 for the bid, index 0
                // for the ask. The best ask, index 5 on the sell side, passes and is sent with
                // bidSide false.
                if ((bidSide && level < 5) || (!bidSide && level > 0))
                    emit levelDoubleClicked(bidSide, *price);
            }
            // The event is consumed even when the row held no usable price, so a click on an empty
            // row does not travel on to the parent widget.
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* label = qobject_cast<QLabel*>(watched);
        // The property marks the ladder's own price labels; events of other objects go on to the
        // base class.
        if (label && label->property(kPriceTypeProperty).isValid()) {
            const QString text = label->text();
            const auto price = positiveNumberOf(text);
            if (price && text != QStringLiteral("涨停") && text != QStringLiteral("跌停")) {
                emit priceClicked(*price);
                qDebug() << "点击盘口价格:" << text << "已填入指定价";
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Creates the mark and registers it under its price label, which is how refreshOwnMarks finds it.
// Called once for each price row by addRow, after makePriceLabel has set the name and side read
// here.
QLabel* DepthLadder::ownMarkLabel(QLabel* priceLabel)
{
    auto* mark = new QLabel(this);
    const bool buy = priceLabel->property(kPriceTypeProperty).toString() == QLatin1String("buy");
    // m_sellPrice_0 gets a mark named m_sellOwn_0.
    mark->setObjectName(priceLabel->objectName().replace(QStringLiteral("Price"), QStringLiteral("Own")));
    mark->setFixedWidth(50);
    // The side's colour, as the ladder's rows have it, in the theme shown.
    mark->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("color: %1; font-size: 13px; font-weight: bold;")
                                 .arg(ThemeColours::lightName(buy ? ThemeColour::Down : ThemeColour::Up))));
    mark->setAlignment(Qt::AlignCenter);
    // Hidden until there are lots to show. A hidden widget takes no room in the layout, but the
    // mark stands after price and lots, so these do not shift when it appears.
    mark->hide();
    m_ownMarkLabels.insert(priceLabel, mark);
    return mark;
}

void DepthLadder::showOwnMarks(const LadderMarks& marks)
{
    // Kept as a whole, so that marks can move to other rows when prices change without the orders
    // being reported again.
    m_ownMarks = marks;
    refreshOwnMarks();
}

void DepthLadder::refreshOwnMarks()
{
    for (auto it = m_ownMarkLabels.constBegin(); it != m_ownMarkLabels.constEnd(); ++it) {
        const bool buy = it.key()->property(kPriceTypeProperty).toString() == QLatin1String("buy");
        // Asked by side as well as price, and the price comes from the row's text. When a tick
        // shifts the levels, the mark follows its price to the new row.
        const int lots = m_ownMarks.lotsAt(buy, numberOf(it.key()->text()).value_or(0.0));
        it.value()->setText(LadderMarks::markText(lots));
        // Also hides marks left from an earlier price or a finished order.
        it.value()->setVisible(lots > 0);
    }
}
