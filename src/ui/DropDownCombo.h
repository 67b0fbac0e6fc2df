#pragma once

#include <QComboBox>

// A combo box that says when its list is about to drop down, so that its window can fill the
// list afresh first (a list of contacts that another workstation may have added to).
class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override;

signals:
    void aboutToDropDown();
};
