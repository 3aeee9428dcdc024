#pragma once

#include "app/OptionsPage.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// The 风控 page: each check of the order guard with its option and its default.
class GuardOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    explicit GuardOptionsPage(QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("风控"); }
    QString section() const override { return QStringLiteral("guard"); }
    void load(const QJsonObject& contents) override;
    QJsonObject save() const override;

    // "rb=10, hc=20" and back; entries that are no product=lots pair are left out.
    static QString productLimitsText(const QMap<QString, int>& limits);
    static QMap<QString, int> productLimitsOf(const QString& text);

private:
    QSpinBox* m_maxLots = nullptr;
    QLineEdit* m_productLimits = nullptr;
    QCheckBox* m_priceTick = nullptr;
    QCheckBox* m_priceLimits = nullptr;
    QSpinBox* m_throughTicks = nullptr;
    QCheckBox* m_closableLots = nullptr;
    QCheckBox* m_marginWarning = nullptr;
    QCheckBox* m_selfTrade = nullptr;
    QCheckBox* m_selfTradeRefuses = nullptr;
    QSpinBox* m_countWarnPercent = nullptr;
    QCheckBox* m_confirmEveryOrder = nullptr;
    QCheckBox* m_confirmCancelAll = nullptr;
};
