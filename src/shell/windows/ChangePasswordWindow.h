/*
 * Declares the window in which the session's user replaces the password, with its three entry
 * boxes.
 */
#pragma once

#include <QWidget>

struct AppContext;
class QLineEdit;

// The password change of the logged-in user (changePwdFrm).
class ChangePasswordWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ok();

    AppContext& m_ctx;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    // Set on the first show, so sizing and initial focus happen once.
    bool m_fitted = false;
};
