// The contact windows inside the program: opened from the main window's toolbar, as children of
// its window area, with the prospects reached from the customers.
#include "ContactUiTest.h"

#include "shell/windows/MainWindow.h"
#include "shell/windows/ShellWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

class ContactsInProgram : public ContactUiTest {
protected:
    // Becomes null if the window is destroyed elsewhere, so the delete in TearDown then does
    // nothing.
    QPointer<MainWindow> main;

    void SetUp() override
    {
        ContactUiTest::SetUp();
        registerShellWindows(ctx);
        main = windows.window<MainWindow>(QStringLiteral("MainMenuFrm"));
        main->resize(1100, 700);
        main->show();
        // Set before SetToolbar(), so that the toolbar is built with the customer and supplier
        // rights in place.
        ctx.session.toolbarValue = int(Right::Customer) | int(Right::Supplier);
        main->SetToolbar();
    }
    void TearDown() override
    {
        // The base class unloads the contact windows and runs their deferred deletes while the
        // main window that parents them still exists. Deleting the main window first would destroy
        // its children along with it.
        ContactUiTest::TearDown();
        delete main.data();
    }
};

TEST_F(ContactsInProgram, TheToolbarOpensOneListAtATimeAndTheProspectsAreReachedFromTheCustomers)
{
    contact(QStringLiteral("C1"), QStringLiteral("Customer"));
    contact(QStringLiteral("S1"), QStringLiteral("Supplier"));
    contact(QStringLiteral("P1"), QStringLiteral("Prospect"));
    main->dispatch(QStringLiteral("Supplier"));
    ContactListWindow* l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(listed(l), QStringList{QStringLiteral("S1")});
    EXPECT_FALSE(child<QAbstractButton>(l, "kindCbt")->isVisibleTo(l));
    auto* sub = qobject_cast<QMdiSubWindow*>(l->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->pos(), QPoint(0, 0));

    main->dispatch(QStringLiteral("Customer"));
    // Deferred deletes are run by hand so that the replaced supplier list is really gone before
    // the subwindows are counted. The old pointer may dangle from here on, hence the fresh list().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    l = list();
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Customer"));
    EXPECT_EQ(listed(l), QStringList{QStringLiteral("C1")});
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);

    auto* kind = child<QAbstractButton>(l, "kindCbt");
    EXPECT_EQ(kind->text(), QStringLiteral("Prospects"));
    click(l, "kindCbt");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    l = list();
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Prospect"));
    EXPECT_EQ(listed(l), QStringList{QStringLiteral("P1")});
    EXPECT_EQ(child<QAbstractButton>(l, "kindCbt")->text(), QStringLiteral("Customers"));

    // A new prospect, found in its list.
    click(l, "newCbt");
    ContactCard* c = card();
    EXPECT_EQ(boxText(c, "txtContactType"), QStringLiteral("Prospect"));
    EXPECT_EQ(qobject_cast<QMdiSubWindow*>(c->parentWidget())->pos(), QPoint(0, 0));
    type(c, "txtAccountName", QStringLiteral("Maybe Ltd"));
    // Clicking into the number box takes the focus out of the name box. No number is typed: "Maybe
    // Ltd" ends up listed as MAYBELTD.
    QTest::mouseClick(box(c, "txtAccountNumber"), Qt::LeftButton);
    click(c, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This Prospect has been successfully entered into database")});
    // The list that was open before the card shows the new prospect without being reopened, with
    // MAYBELTD ahead of P1.
    EXPECT_EQ(listed(l), (QStringList{"MAYBELTD", "P1"}));
}

}  // namespace
