#pragma once

#include "core/db/DbError.h"

class Database;
class QWidget;

// The administrator prompt: asks for an administrator's name and, in a password box, the
// password, and answers whether they belong to an administrator, telling the user when they do
// not. The name is looked up as the login looks it up. Database errors are returned for the
// caller to report.
Result<bool> AdminLogin(Database& db, QWidget* caller);
