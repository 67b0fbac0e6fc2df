#pragma once

#include "core/Session.h"
#include "returns/windows/ReturnWindows.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

// What a test of the returns windows starts from: the program's windows of returns and credits,
// and BOSS at the keyboard, an administrator who may take returns and give credits. Every window
// is closed after the test, and what it left to delete is deleted.
class ReturnWindowsFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        registerReturnWindows(ctx);
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        ctx.session.heldRights = int(Right::Returns) | int(Right::Credits);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The child `name` of the window `in`; a test that misses it fails.
    template <class T = QWidget>
    T* child(QWidget* in, const char* name)
    {
        T* c = in ? in->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void press(QWidget* w, const char* button) { QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton); }
};
