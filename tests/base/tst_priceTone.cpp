// The trade colours' rule: where a price stands against its reference, and stale numbers.
#include "base/PriceTone.h"

#include <QtTest>

#include <cfloat>
#include <limits>

// Test data columns travel through QVariant, so the enum has to be known to the metatype system
// before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(PriceTone)

class PriceToneTest : public QObject {
    Q_OBJECT
private slots:
    void priceAgainstReference_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("reference");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<PriceTone>("tone");
        QTest::newRow("above") << 3521.0 << 3500.0 << false << PriceTone::Up;
        QTest::newRow("below") << 3499.0 << 3500.0 << false << PriceTone::Down;
        QTest::newRow("equal") << 3500.0 << 3500.0 << false << PriceTone::Normal;
        // In binary doubles 0.1 + 0.2 is slightly more than 0.3, so a plain comparison would
        // answer Up. The next row limits the tolerance: a difference of 0.001 at 0.2 must still
        // count.
        QTest::newRow("equal from two decimal texts") << 0.1 + 0.2 << 0.3 << false << PriceTone::Normal;
        QTest::newRow("one tick above a small price") << 0.201 << 0.2 << false << PriceTone::Up;
        QTest::newRow("stale above") << 3521.0 << 3500.0 << true << PriceTone::Stale;
        // Staleness is decided ahead of the missing price, which alone would give Normal.
        QTest::newRow("stale without a price") << 0.0 << 3500.0 << true << PriceTone::Stale;
        // Zero stands for an absent figure on either side. Compared as a number, this price would
        // be Down and the missing reference below would make its price Up.
        QTest::newRow("no price yet") << 0.0 << 3500.0 << false << PriceTone::Normal;
        QTest::newRow("no reference") << 3521.0 << 0.0 << false << PriceTone::Normal;
        // As an ordinary number DBL_MAX lies above every reference and would show as Up.
        QTest::newRow("library's missing-value marker") << DBL_MAX << 3500.0 << false << PriceTone::Normal;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 3500.0 << false
                                      << PriceTone::Normal;
    }
    void priceAgainstReference()
    {
        QFETCH(double, price);
        QFETCH(double, reference);
        QFETCH(bool, stale);
        QFETCH(PriceTone, tone);
        QCOMPARE(priceTone(price, reference, stale), tone);
    }

    // Here zero is a real value, neither gain nor loss, and staleness again outranks the sign.
    void signedFigure_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<PriceTone>("tone");
        QTest::newRow("gain") << 12.5 << false << PriceTone::Up;
        QTest::newRow("loss") << -0.5 << false << PriceTone::Down;
        QTest::newRow("zero") << 0.0 << false << PriceTone::Normal;
        // Negative zero compares equal to zero, so a test of the sign bit instead of a comparison
        // would wrongly give Down.
        QTest::newRow("negative zero") << -0.0 << false << PriceTone::Normal;
        QTest::newRow("stale gain") << 12.5 << true << PriceTone::Stale;
    }
    void signedFigure()
    {
        QFETCH(double, value);
        QFETCH(bool, stale);
        QFETCH(PriceTone, tone);
        QCOMPARE(signTone(value, stale), tone);
    }
};

QTEST_APPLESS_MAIN(PriceToneTest)
#include "tst_priceTone.moc"
