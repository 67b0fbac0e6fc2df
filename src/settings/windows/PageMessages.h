#pragma once

class QWidget;

namespace settings {

// What a settings page says to a user who is not an administrator when they try to change
// something.
void refuseNotAdmin(QWidget* parent);

}  // namespace settings
