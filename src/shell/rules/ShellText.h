/*
 * Supplies the wording for refused windows, rejected user details and the rules about
 * administrators. The functions are inline, so the header can be included in several sources
 * without duplicate definitions.
 */
#pragma once

#include <QString>

// Texts of the shell's messages that more than one window shows.
namespace shelltext {

inline QString userDoesNotExist() { return QStringLiteral("User does not exist!"); }
inline QString passwordCannotBeEmpty() { return QStringLiteral("Password cannot be empty"); }
inline QString optionsRefused()
{
    return QStringLiteral("You do not access privileges to change Options.\nPlease use an Admin account to alter global settings");
}
inline QString windowRefused() { return QStringLiteral("You do not have access rights to open this window."); }
inline QString lastAdminDelete() { return QStringLiteral("The last user with Admin access rights cannot be deleted."); }
inline QString lastAdminKeep()
{
    return QStringLiteral("The last user with Admin access rights must keep them.");
}
inline QString usersForAdminsOnly() { return QStringLiteral("Only a user with Admin access rights can change users."); }
// `most` is the longest length still accepted: 42 reads "longer than 42 characters".
inline QString nameTooLong(int most)
{
    return QStringLiteral("A User Name cannot be longer than %1 characters.").arg(most);
}
// Takes a string, not a single QChar, because one character may need two UTF-16 units.
inline QString nameCannotHold(const QString& character)
{
    return QStringLiteral("A User Name cannot hold the character \"%1\".\n"
                          "User Names are made of the letters, digits and signs of Western European languages.")
        .arg(character);
}
inline QString initialsCannotBeEmpty() { return QStringLiteral("Initials cannot be empty"); }
// Suits the UsersExist answer of UserAccounts::addUser, where the table was no longer empty when
// the first user was to be added.
inline QString firstUserTaken()
{
    return QStringLiteral("Users have been added on another workstation in the meantime.\nPlease log in.");
}

}  // namespace shelltext
