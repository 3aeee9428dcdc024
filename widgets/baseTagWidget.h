#pragma once

#include <QTabWidget>

// Base of the panel's tabbed containers; each sets its own tabs and look.
class baseTagWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit baseTagWidget(QWidget* parent = nullptr);
};
