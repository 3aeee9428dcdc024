/*
 * Passes the parent to QTabWidget and adds nothing of its own.
 */
#include "widgets/baseTagWidget.h"

baseTagWidget::baseTagWidget(QWidget* parent) : QTabWidget(parent) {}
