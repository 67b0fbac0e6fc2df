// The program's own dialogs, driven as a user would.
#include "ui/QtUiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(QtUiServices, TheSaveDialogReplacesAChosenFileWithoutAsking)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("Stock_List_010326.csv"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old list\n");
    f.close();

    // The user picks the existing file and presses Save; a question before replacing it would
    // be answered Yes and counted.
    bool asked = false;
    bool accepted = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        if (box) {
            asked = true;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
            return;
        }
        QFileDialog* dlg = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                dlg = d;
        if (dlg && !accepted) {
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            name->setText(existing);
            accepted = true;
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
        }
    });
    user.start(20);

    ui::QtServices services;
    const QString chosen = services.saveFile(nullptr, dir.filePath(QStringLiteral("Stock_List.csv")),
                                             QStringLiteral("Comma Separated Values (*.csv)"), QString());
    user.stop();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(chosen, existing);
    EXPECT_FALSE(asked);
}

// A question whose default is No: Enter, as much as Escape, answers No.
class DefaultNoKey : public ::testing::TestWithParam<Qt::Key> {};

TEST_P(DefaultNoKey, AnswersNo)
{
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                user.stop();
                QTest::keyClick(box, GetParam());
            }
    });
    user.start(20);
    ui::QtServices services;
    EXPECT_EQ(services.message(nullptr, QStringLiteral("Do you wish to use Serial No for Barcode printout?"),
                               ui::Buttons::YesNoDefaultNo, ui::Icon::Information, QStringLiteral("Select Barcode")),
              ui::Answer::No);
}

INSTANTIATE_TEST_SUITE_P(QtUiServices, DefaultNoKey, ::testing::Values(Qt::Key_Return, Qt::Key_Escape),
                         [](const ::testing::TestParamInfo<Qt::Key>& i) {
                             return std::string(i.param == Qt::Key_Return ? "Enter" : "Escape");
                         });

}  // namespace
