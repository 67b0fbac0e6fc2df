#pragma once

#include "core/db/NamedQuery.h"

// The statements of start-up, login and user administration (the users table).
namespace q {

extern const NamedQuery UserCount;
extern const NamedQuery UserByName;
extern const NamedQuery UserById;
extern const NamedQuery UserNames;
extern const NamedQuery UserGoOnline;
extern const NamedQuery UserGoOffline;
extern const NamedQuery UserGuard;
extern const NamedQuery UserOtherAdmins;
extern const NamedQuery UserInsert;
extern const NamedQuery UserUpdate;
extern const NamedQuery UserSetPassword;
extern const NamedQuery UserReplacePassword;
extern const NamedQuery UserDelete;

}  // namespace q
