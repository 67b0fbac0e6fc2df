#pragma once

#include <QWidget>

#include <gtest/gtest.h>

// The widget named `name` inside `w`; the test fails (and goes on with nullptr) when there is none.
template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(c, nullptr) << name;
    return c;
}
