#pragma once

#include "core/Session.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// The rights of a user: twelve bits of the rights value, one toolbar button each.
namespace rights {

struct RightDef {
    Right bit;
    QString key;      // the toolbar button's key and picture key
    QString caption;  // the check box on the User page
};

// The twelve rights, highest bit first (the toolbar's order and the check boxes' order).
const QVector<RightDef>& all();
const RightDef* find(const QString& key);

// What a rights value gives, read as the toolbar reads it: from 2048 down, a bit is held when
// the value left divided by it is exactly 1, so a value of 4096 or more holds no Customer right
// and the remainder drops everything from 2048 up.
struct Decoded {
    QStringList keys;  // the toolbar buttons, in order
    int held = 0;      // the bits held
    bool bookingIn = false;
    bool sales = false;
};
Decoded decode(int value);

// May the logged-in user open the window of this name, which `guard` guards (the rights bits of
// which the user needs one; 0 for none)? `usersExist` is asked only for the options window when no
// administrator is logged in (the first use of an empty database).
bool mayOpen(const QString& window, int guard, const Session& session, const std::function<bool()>& usersExist);

}  // namespace rights
