#include "ui/DropDownCombo.h"

void DropDownCombo::showPopup()
{
    emit aboutToDropDown();
    QComboBox::showPopup();
}
