#pragma once

#include "core/db/Database.h"

#include <future>
#include <memory>
#include <utility>

// Work of the start-up that no window needs at once, done on threads of their own while the
// window's thread makes the application and the splash.
namespace startup {

// Reads the system's font configuration, which the first text of any window needs and which
// takes as long as making the application. Begun before the application is made; it touches
// nothing of Qt's.
void readFontConfigAside();
// Waits until it is read; at once when it was never begun, or could not be.
void awaitFontConfig();

// Draws the splash's pictures, which the splash takes when it is made, and then loads the picture
// plugins and the icons' engine that the main window's first icons would load. The future ends
// when all is done; it is to be waited for before the application goes, and is invalid when no
// thread could be started (the splash then draws its own pictures).
[[nodiscard]] std::future<void> prepareWindowsAside();

// A database opened on a thread of its own while the splash is made, taken by the connection's
// first opening of that same database.
class OpenedAside {
public:
    OpenedAside() = default;
    // Begins opening `target`; nothing is opened when no thread can be started.
    explicit OpenedAside(const ConnectionTarget& target);

    // The database opened aside, waited for, when `target` is the one it opens and it was not
    // taken yet (`err` says why it failed, as Database::open's does); else Database::open.
    std::unique_ptr<Database> open(const ConnectionTarget& target, DbError* err);

private:
    ConnectionTarget m_target;
    std::future<std::pair<std::unique_ptr<Database>, DbError>> m_opened;
};

}  // namespace startup
