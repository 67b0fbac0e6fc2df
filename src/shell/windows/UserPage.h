#pragma once

#include <QVector>
#include <QWidget>

struct AppContext;
class OptionsWindow;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The User page of the options window: adds users (add mode) and changes or deletes them (edit
// mode), with their rights and administrator flag. Passwords are never loaded: the edit mode's
// password box starts empty, and left empty it keeps the user's password.
class UserPage : public QWidget {
    Q_OBJECT
public:
    UserPage(AppContext& ctx, OptionsWindow& options, QWidget* parent = nullptr);

    void ShowUserPage();
    void SelectChecks();

private:
    void clearChecks();
    void loadUserList();
    void newOrEdit();
    void addOrUpdate();
    void addUser();
    void updateUser();
    void deleteUser();
    void chooseUser(const QString& name);
    int rightsValue() const;
    void invalid(const QString& text, QLineEdit* focus, const QString& title = {});

    AppContext& m_ctx;
    OptionsWindow& m_options;
    QGroupBox* m_addFra = nullptr;
    QGroupBox* m_editFra = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_initials = nullptr;
    QLineEdit* m_pwd1 = nullptr;
    QLineEdit* m_pwd2 = nullptr;
    QComboBox* m_userList = nullptr;
    QLineEdit* m_changePwd = nullptr;
    QLineEdit* m_changeIni = nullptr;
    QVector<QCheckBox*> m_checks;
    QCheckBox* m_admin = nullptr;
    QPushButton* m_newUser = nullptr;
    QPushButton* m_addUser = nullptr;
    QPushButton* m_delete = nullptr;
};
