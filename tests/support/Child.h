#pragma once

#include "support/ListRead.h"
#include "ui/RowSetModel.h"

#include <QWidget>

#include <gtest/gtest.h>
#include <type_traits>

// The widget named `name` inside `w`; the test fails (and goes on with nullptr) when there is none.
// A list's grid is handed over once it shows what its window was reading (see untilListed).
template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(c, nullptr) << name;
    if constexpr (std::is_base_of_v<DataGrid, T>)
        untilListed(c);
    return c;
}
