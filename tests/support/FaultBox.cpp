/*
 * Answers a modal box from outside the call that opens it: a repeating timer, which also fires in
 * the box's own event loop, looks for the box until it is up.
 */
#include "support/FaultBox.h"

#include "support/TestIsolation.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

void answerFault(const QString& fault)
{
    auto* timer = new QTimer(testisolation::armedByThisTest());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fault] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("frmFault"))
            return;
        // Stopped before the click, so no later tick answers again.
        timer->stop();
        timer->deleteLater();
        box->findChild<QPlainTextEdit*>(QStringLiteral("txtFaultReport"))->setPlainText(fault);
        box->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
    });
    timer->start();
}
