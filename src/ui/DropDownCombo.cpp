/*
 * Emits aboutToDropDown before the list opens, so directly connected slots can refill it.
 */
#include "ui/DropDownCombo.h"

void DropDownCombo::showPopup()
{
    emit aboutToDropDown();
    KeyCombo::showPopup();
}
