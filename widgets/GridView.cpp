/*
 * Takes both counts from the model, or 0 without one.
 */
#include "widgets/GridView.h"

int GridView::rowCount() const
{
    return model() ? model()->rowCount() : 0;
}

int GridView::columnCount() const
{
    return model() ? model()->columnCount() : 0;
}
