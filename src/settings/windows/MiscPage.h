#pragma once

#include <QWidget>

struct AppContext;
class QCheckBox;

namespace switches {

// The Misc page of the options window: the label-printer switch and the EPOS switch.
class MiscPage : public QWidget {
    Q_OBJECT
public:
    explicit MiscPage(AppContext& ctx, QWidget* parent = nullptr);
    // Shows both stored switches; a switch without its row keeps its box as it was.
    void MiscInit();

private:
    void saveSwitches();

    AppContext& m_ctx;
    QCheckBox* m_intermec = nullptr;
    QCheckBox* m_epos = nullptr;
};

}  // namespace switches
