#pragma once

#include "ui/KeyCombo.h"

// A combo box that says when its list is about to drop down, so that its window can fill the
// list afresh first (a list of contacts that another workstation may have added to).
class DropDownCombo : public KeyCombo {
    Q_OBJECT
public:
    using KeyCombo::KeyCombo;

    void showPopup() override;

signals:
    void aboutToDropDown();
};
