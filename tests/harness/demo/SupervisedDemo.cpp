// A test program for the harness tests. Demo: its second test dies in the way HARNESS_DEMO_DEATH
// names (segv, abort, exit, hang) and its third fails. Isolation: with HARNESS_DEMO_LEAVE set,
// the first test leaves a window, a locale and a variable behind and the second looks for them.
// Without the variables every test passes.
#include <QApplication>
#include <QLocale>
#include <QWidget>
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

bool leaving() { return std::getenv("HARNESS_DEMO_LEAVE") != nullptr; }

TEST(Isolation, LeavesAWindowALocaleAndAVariable)
{
    if (!leaving())
        return;
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("leftOpen"));
    w->show();
    // A locale no test run uses (the test command runs one pass under German).
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    ::setenv("HARNESS_DEMO_LEFT", "1", 1);
}

TEST(Isolation, FindsNoneOfThem)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("leftOpen"));
    EXPECT_NE(QLocale().language(), QLocale::Finnish);
    EXPECT_EQ(std::getenv("HARNESS_DEMO_LEFT"), nullptr);
}

}  // namespace
