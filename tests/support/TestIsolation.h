#pragma once

// What one test may leave behind in the process and the next must not find: installed as a
// GoogleTest listener, it puts the process back as the test program started it after each test.
class QObject;

namespace testisolation {

// Remembers the process's starting state; call once the QApplication and the default scripted
// UI services exist.
void install();

// The owner of what a test arms to act later (a timer that answers a dialog once it shows): what
// it holds is deleted when the test ends, whether it acted or not, so that it never acts in the
// next test.
QObject* armedByThisTest();

}  // namespace testisolation
