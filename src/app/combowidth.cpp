/*
 * Fixes a combo box's minimum width at the hint for its current entries.
 */
#include "app/combowidth.h"

#include <QComboBox>

void fitToLongestEntry(QComboBox *box)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumWidth(0);
    box->setMinimumWidth(box->sizeHint().width());
}
