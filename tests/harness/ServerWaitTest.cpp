#include "support/GtestQt.h"

#include "core/db/ConnectBound.h"
#include "support/Relay.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"
#include "support/TestSupervisor.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

// A test's connection to its server when the server is short of processor time: a session the
// server does not let in within the program's own bound is asked for again, each time said in the
// test's log, for as long as the test's supervisor lets it wait; a server that answers with a
// refusal is taken at its word at once.
namespace {

enum class Server {
    SlowOnce,     // lets no session in until the first try has given up
    NeverLetsIn,  // lets no session in for as long as the test may wait
    Down,         // closes every connection as it comes
};

struct Meeting {
    const char* name;
    Server server;
    const char* waitAllowed;  // ORVANTA_TEST_TIMEOUT for the test, or nullptr to keep its own
    bool opened;
};

std::ostream& operator<<(std::ostream& os, const Meeting& m) { return os << m.name; }

const Meeting kMeetings[] = {
    {"AServerSlowToLetTheSessionInIsAskedAgainAndSaidOnce", Server::SlowOnce, nullptr, true},
    {"AServerThatNeverLetsItInIsAskedUntilTheTestMayWaitNoLonger", Server::NeverLetsIn, "13", false},
    {"AServerThatIsDownIsAnsweredAtOnceAndNothingIsSaid", Server::Down, nullptr, false},
};

// The test's own bound, set for one case and given back after it.
class WaitAllowed {
public:
    explicit WaitAllowed(const char* seconds)
    {
        if (!seconds)
            return;
        if (const char* was = std::getenv(testsupervisor::kTestTimeout))
            m_was = was;
        ::setenv(testsupervisor::kTestTimeout, seconds, 1);
    }
    ~WaitAllowed()
    {
        if (m_was)
            ::setenv(testsupervisor::kTestTimeout, m_was->c_str(), 1);
        else
            ::unsetenv(testsupervisor::kTestTimeout);
    }

private:
    std::optional<std::string> m_was;
};

class ATestsConnection : public ::testing::TestWithParam<Meeting> {};

TEST_P(ATestsConnection, WaitsForASlowServerOnly)
{
    TestDatabase t;
    if (!t.isPostgres())
        GTEST_SKIP() << "a database file has no server to wait for";
    const Meeting& m = GetParam();
    const WaitAllowed allowed(m.waitAllowed);
    Relay relay(t.target());
    // The opening words of a session of this test's schema.
    const QByteArray session = t.target().schemaName.toLatin1();
    if (m.server == Server::Down)
        relay.cut();
    else
        relay.hold(session);

    QStringList said;
    DbError err;
    auto db = openWaitingForTheServer(relay.target(), &err, false, [&](const QString& line) {
        said << line;
        if (m.server == Server::SlowOnce)
            relay.release(session);
    });

    ASSERT_EQ(db != nullptr, m.opened) << err.description.toStdString();
    switch (m.server) {
    case Server::SlowOnce: {
        ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
        EXPECT_TRUE(said[0].startsWith(
            QStringLiteral("[ RETRYING ] the test server let no session in within %1 s (").arg(kConnectBoundSeconds)))
            << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QStringLiteral("; try 2 after "))) << said[0].toStdString();
        auto r = db->selectRaw(QStringLiteral("SELECT current_schema()"));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->rows[0][0].toString(), t.target().schemaName);
        break;
    }
    case Server::NeverLetsIn: {
        // Each try but the last was said; the last one ended before the test's bound would have.
        ASSERT_GE(said.size(), 1);
        EXPECT_EQ(err.kind, DbError::Kind::Connection);
        EXPECT_TRUE(err.description.contains(QStringLiteral(" (tried %1 times over ").arg(said.size() + 1)))
            << err.description.toStdString();
        for (int i = 0; i < said.size(); ++i)
            EXPECT_TRUE(said[i].contains(QStringLiteral("; try %1 after ").arg(i + 2))) << said[i].toStdString();
        EXPECT_TRUE(said.last().endsWith(QStringLiteral("of the 13 s a test may wait"))) << said.last().toStdString();
        break;
    }
    case Server::Down:
        EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
        EXPECT_EQ(err.kind, DbError::Kind::Connection);
        EXPECT_FALSE(err.description.isEmpty());
        EXPECT_FALSE(err.description.contains(QStringLiteral("tried"))) << err.description.toStdString();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Server, ATestsConnection, ::testing::ValuesIn(kMeetings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
