#pragma once

#include "app/AppNavigator.h"
#include "core/LookupCache.h"
#include "support/TestDatabase.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

#include <QWidget>
#include <functional>
#include <memory>

// A second workstation on the same database as a window test's: a connection, cached lists,
// windows and a navigator of its own, answered by the same scripted user. `setUp` registers the
// windows it opens and reads the cached lists they show. Like AppFixture.h, a header: a test
// program that uses it links orvanta_app.
class WorkstationWindows {
public:
    WorkstationWindows(TestDatabase& t, const QString& user, const std::function<void(AppContext&, LookupCache&)>& setUp)
        : m_db(t.openAnother()), m_cache(*m_db)
    {
        m_ctx.db = m_db.get();
        m_ctx.cache = &m_cache;
        m_ctx.windows = &m_windows;
        m_ctx.navigator = &m_navigator;
        m_ctx.session.currentUser = user;
        setUp(m_ctx, m_cache);
    }
    ~WorkstationWindows()
    {
        for (QWidget* w : m_windows.loaded())
            delete w;
    }
    WorkstationWindows(const WorkstationWindows&) = delete;
    WorkstationWindows& operator=(const WorkstationWindows&) = delete;

    AppContext& ctx() { return m_ctx; }
    WindowRegistry& windows() { return m_windows; }

private:
    std::unique_ptr<Database> m_db;
    LookupCache m_cache;
    WindowRegistry m_windows;
    AppContext m_ctx;
    AppNavigator m_navigator{m_ctx};
};
