// A test program whose second test dies in the way HARNESS_DEMO_DEATH names (segv, abort, exit,
// hang) and whose third fails, for the harness tests to run under the supervisor. Without the
// variable every test passes.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string death() { return std::getenv("HARNESS_DEMO_DEATH") ? std::getenv("HARNESS_DEMO_DEATH") : ""; }

TEST(Demo, First) { SUCCEED(); }

TEST(Demo, Dies)
{
    const std::string how = death();
    if (how == "segv")
        std::raise(SIGSEGV);
    else if (how == "abort")
        std::abort();
    else if (how == "exit")
        std::exit(0);
    else if (how == "hang")
        std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(Demo, FailsAfter)
{
    if (!death().empty())
        ADD_FAILURE() << "the failure after the death";
}

TEST(Demo, Last) { SUCCEED(); }

}  // namespace
