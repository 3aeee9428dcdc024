#pragma once

#include "ticket/FastEntryOptions.h"

#include <QWidget>

class QCheckBox;

// The 下单 page of the options dialog: click-to-trade on the ladder and
// whether 自动 is on when the panel starts.
class FastEntryOrderPage : public QWidget {
    Q_OBJECT
public:
    explicit FastEntryOrderPage(QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("下单"); }
    void load(const FastEntryOptions& options);
    // Writes these two choices only; the keys are the 快捷键 page's.
    void store(FastEntryOptions* options) const;

signals:
    void changed();

private:
    QCheckBox* m_clickToTrade = nullptr;
    QCheckBox* m_autoOffset = nullptr;
};
