#include "support/TestIsolation.h"

#include "support/ScriptedUi.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace testisolation {

namespace {

class Isolation : public testing::EmptyTestEventListener {
public:
    Isolation() : m_locale(QLocale()), m_folder(QDir::currentPath()), m_env(QProcessEnvironment::systemEnvironment()) {}

    void OnTestEnd(const testing::TestInfo& test) override
    {
        // An answer armed for a dialog that never came (a refused scan) would answer the next
        // test's.
        const QObjectList armed = armedByThisTest()->children();
        qDeleteAll(armed);
        closeLeftWindows(test);
        // Deletions a test asked for, and the calls it queued (what a read reports once the
        // event loop turns), happen now, not inside the next test's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        undoQuit();
        QLocale::setDefault(m_locale);
        QDir::setCurrent(m_folder);
        restoreEnvironment(test);
        // Answers a test scripted and did not use, and what it was asked, go with it.
        ScriptedUi::resetDefault();
    }

private:
    // A window the test made and did not delete would still listen to what the next test's
    // database announces.
    static void closeLeftWindows(const testing::TestInfo& test)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A popup or dialog with a parent goes with its parent.
            if (w->parentWidget() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Desktop)
                continue;
            if (qEnvironmentVariableIsSet("ORVANTA_TEST_SHOW_LEFTOVERS"))
                fprintf(stderr, "left by %s.%s: %s %s\n", test.test_suite_name(), test.name(),
                        w->metaObject()->className(), qPrintable(w->objectName()));
            w->deleteLater();
        }
    }

    // A test that ends the program (its login window left before a login) asks the application to
    // quit with no loop running to take it; the request stays, and every event loop of the next
    // tests (a modal dialog's, a start-up's pause) would end as soon as it starts. The
    // application's own loop takes it once, and forgets it.
    static void undoQuit()
    {
        QEventLoop probe;
        QTimer turn;
        turn.setSingleShot(true);
        QObject::connect(&turn, &QTimer::timeout, &probe, [&probe] { probe.exit(1); });
        turn.start(0);
        if (probe.exec() == 1)
            return;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    void restoreEnvironment(const testing::TestInfo& test)
    {
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        if (now == m_env)
            return;
        for (const QString& key : now.keys())
            if (!m_env.contains(key)) {
                ADD_FAILURE() << test.name() << " left the variable " << key.toStdString() << " set";
                qunsetenv(key.toLocal8Bit().constData());
            }
        for (const QString& key : m_env.keys())
            if (now.value(key) != m_env.value(key) || !now.contains(key)) {
                ADD_FAILURE() << test.name() << " left the variable " << key.toStdString() << " changed";
                qputenv(key.toLocal8Bit().constData(), m_env.value(key).toLocal8Bit());
            }
    }

    QLocale m_locale;
    QString m_folder;
    QProcessEnvironment m_env;
};

}  // namespace

void install() { testing::UnitTest::GetInstance()->listeners().Append(new Isolation); }

QObject* armedByThisTest()
{
    static QObject owner;
    return &owner;
}

}  // namespace testisolation
