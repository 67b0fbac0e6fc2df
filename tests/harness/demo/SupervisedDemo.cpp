// A test program for the harness tests. Demo: its second test dies in the way HARNESS_DEMO_DEATH
// names (segv, abort, exit, hang: waits for ever, spin: works for ever) or, with "slow", works on
// in short bursts for twice the supervisor's bound; its third fails. Isolation: with HARNESS_DEMO_LEAVE set,
// the first test leaves a window, a locale and a variable behind and the second looks for them;
// the third arms the answer to a fault box that never comes, and the fourth opens one and finds
// nobody answering it. Without the variables every test passes.
#include "support/FaultBox.h"
#include "support/GtestQt.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string death() { return std::getenv("HARNESS_DEMO_DEATH") ? std::getenv("HARNESS_DEMO_DEATH") : ""; }

// Works for `howLong`, a hundredth of a second at a time with a rest between: the machine may
// be as busy as it likes, the test goes on.
void work(std::chrono::seconds howLong)
{
    const auto until = std::chrono::steady_clock::now() + howLong;
    while (std::chrono::steady_clock::now() < until) {
        const auto burst = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
        while (std::chrono::steady_clock::now() < burst) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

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
    else if (how == "spin")
        for (std::atomic<unsigned long> n{0};; n.fetch_add(1, std::memory_order_relaxed)) {
        }
    else if (how == "slow")
        work(std::chrono::seconds(2 * (std::getenv("ORVANTA_TEST_TIMEOUT") ? std::atoi(std::getenv("ORVANTA_TEST_TIMEOUT")) : 2)));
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

// As a road does before a scan that is then refused: the box the answer waits for never comes.
TEST(Isolation, ArmsTheAnswerToAFaultBoxThatNeverComes)
{
    if (leaving())
        answerFault(QStringLiteral("LEFT OVER"));
}

TEST(Isolation, FindsItsOwnFaultBoxUnanswered)
{
    QDialog box;
    box.setObjectName(QStringLiteral("frmFault"));
    auto* fault = new QPlainTextEdit(&box);
    fault->setObjectName(QStringLiteral("txtFaultReport"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setObjectName(QStringLiteral("OKButton"));
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    // Closed unanswered by this test once the timers armed before it would have run many times.
    QTimer::singleShot(100, &box, &QDialog::reject);
    EXPECT_EQ(box.exec(), QDialog::Rejected);
    EXPECT_EQ(fault->toPlainText(), QString());
}

}  // namespace
