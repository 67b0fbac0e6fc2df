#pragma once

#include "app/AppNavigator.h"
#include "ui/AppContext.h"
#include "core/LookupCache.h"
#include "ui/WindowRegistry.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// What a window test starts from: a fresh database, its cached lists, a window registry, the
// program's navigator, an application context whose folders lie in a temporary folder, and the
// scripted UI services.
class AppFixture : public ::testing::Test {
protected:
    AppFixture() = default;
    // On a database of its own whose server orders texts by this locale (TestDatabase).
    explicit AppFixture(const TestDatabase::ServerLocale& locale) : t(locale) {}

    TestDatabase t;
    Rows rows{t.db()};
    LookupCache cache{t.db()};
    WindowRegistry windows;
    AppContext ctx;
    AppNavigator navigator{ctx};
    QTemporaryDir folder;
    ScriptedUi::Scope scope;
    ScriptedUi& ui = scope.ui();

    void SetUp() override
    {
        ctx.db = &t.db();
        ctx.cache = &cache;
        ctx.windows = &windows;
        ctx.navigator = &navigator;
        ctx.paths.roaming = folder.path() + QStringLiteral("/roaming/");
        ctx.paths.local = folder.path() + QStringLiteral("/local/");
        ctx.paths.program = folder.path() + QStringLiteral("/program/");
    }
};
