#pragma once

#include "data/DbError.h"

#include <QWidget>

struct AppContext;
class Database;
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
    bool m_fitted = false;
};

// The administrator prompt: asks for an administrator's name and password and answers whether
// they belong to an administrator, telling the user when they do not. Database errors are
// returned for the caller to report.
Result<bool> AdminLogin(Database& db, QWidget* caller);
