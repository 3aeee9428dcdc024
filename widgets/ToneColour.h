#pragma once

#include "base/PriceTone.h"

#include <QColor>

// The one spelling of the trade colours: red up, green down, black plain, grey stale.
QColor toneColour(PriceTone tone);
