#pragma once

#include <functional>

// Runs a test program's tests in as few processes as a crash allows. The tests run in a child
// process that reports each test it plans, starts and ends through a pipe; when the child dies
// inside a test (a crash, an abort, a test that hangs), that test is named as crashed and a
// new child runs the tests the dead one had not reached. Every test of the shard is run and
// every failure is named, whatever one test does to its process.
namespace testsupervisor {

// The environment variable that asks for supervision (set by ctest for each shard); a program
// run by hand runs its tests in its own process, as GoogleTest does, so a debugger sees them.
inline constexpr const char* kEnable = "ORVANTA_TEST_SUPERVISE";
// A test counts as hung once it has used this many seconds of processor time, or none at all for
// this many seconds (300 unless set); its process and every program it started count.
inline constexpr const char* kTestTimeout = "ORVANTA_TEST_TIMEOUT";

// The seconds of kTestTimeout: how long a test may use processor time, or wait without any.
int timeoutSeconds();

// True when the supervisor should run this program: asked for, and not a listing of the tests.
bool wanted(int argc, char** argv);

// Forks a child for `runTests` and again for the rest after each death; returns the exit code of
// the whole: 0 only when every child passed and none died. `runTests` gets the GoogleTest filter
// the child must run (empty: the program's own filter and shard) and the pipe's write end.
int supervise(const std::function<int(const char* filter, int reportFd)>& runTests);

// The listener a supervised child installs: reports the plan, each start and each end.
void installReporter(int reportFd);

}  // namespace testsupervisor
