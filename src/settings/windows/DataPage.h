#pragma once

#include <QWidget>

struct AppContext;
class QLineEdit;

namespace switches {

// The Data page of the options window: the name of the data source through which the
// accounting interchange reaches the accounts.
class DataPage : public QWidget {
    Q_OBJECT
public:
    explicit DataPage(AppContext& ctx, QWidget* parent = nullptr);
    // Shows the stored name; without one the box keeps its text.
    void DataInit();

private:
    void saveName();

    AppContext& m_ctx;
    QLineEdit* m_name = nullptr;
};

}  // namespace switches
