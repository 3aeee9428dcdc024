#pragma once

#include "base/PriceTone.h"

#include <QColor>

// The trade colours of the current theme: red up, green down, plain text, grey stale.
QColor toneColour(PriceTone tone);
