#pragma once

#include "widgets/baseWidget.h"

class QTableWidget;

// The "日志" tab: the status messages shown to the user, with their time.
class logGrid : public baseWidget {
    Q_OBJECT
public:
    explicit logGrid(QWidget* parent = nullptr);

    QTableWidget* table() const { return m_tableWidget; }

public slots:
    // time as "yyyyMMdd hh:mm:ss.zzz"; the same text within the same second adds no row.
    void appendLogRow(const QString& time, const QString& text, bool isError);

private:
    QTableWidget* m_tableWidget = nullptr;
    quint64 m_nextArrival = 0;
};
