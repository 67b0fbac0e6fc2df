#pragma once

// What one test may leave behind in the process and the next must not find: installed as a
// GoogleTest listener, it puts the process back as the test program started it after each test.
namespace testisolation {

// Remembers the process's starting state; call once the QApplication and the default scripted
// UI services exist.
void install();

}  // namespace testisolation
