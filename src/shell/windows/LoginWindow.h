#pragma once

#include <QWidget>

struct AppContext;
class QLineEdit;
class QPushButton;

// The login window (frmLogin). A good login fills the session, marks the user on line, sets the
// main window's menus and toolbar and closes the window; leaving it before a login succeeded
// ends the program.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoginWindow(AppContext& ctx, QWidget* parent = nullptr);

    bool loginOK() const { return m_loginOK; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ok();
    void exitClicked();
    void endProgram();

    AppContext& m_ctx;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    bool m_loginOK = false;
    bool m_placed = false;
};
