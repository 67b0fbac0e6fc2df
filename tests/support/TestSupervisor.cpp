#include "support/TestSupervisor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupervisor {

namespace {

// ---- the child's side: one line a test, written whole so the lines never mix

void sendLine(int fd, char kind, const std::string& name)
{
    const std::string line = std::string(1, kind) + ' ' + name + '\n';
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= size_t(n);
    }
}

std::string fullName(const testing::TestInfo& t) { return std::string(t.test_suite_name()) + '.' + t.name(); }

class Reporter : public testing::EmptyTestEventListener {
public:
    explicit Reporter(int fd) : m_fd(fd) {}

    // Filter and shard are applied by now: what should run is this child's plan.
    void OnTestIterationStart(const testing::UnitTest& unit, int iteration) override
    {
        if (iteration != 0)
            return;
        for (int s = 0; s < unit.total_test_suite_count(); ++s) {
            const testing::TestSuite* suite = unit.GetTestSuite(s);
            for (int i = 0; i < suite->total_test_count(); ++i)
                if (suite->GetTestInfo(i)->should_run())
                    sendLine(m_fd, 'P', fullName(*suite->GetTestInfo(i)));
        }
        sendLine(m_fd, 'R', std::string());
    }
    void OnTestStart(const testing::TestInfo& t) override { sendLine(m_fd, 'S', fullName(t)); }
    void OnTestEnd(const testing::TestInfo& t) override
    {
        sendLine(m_fd, t.result() && t.result()->Failed() ? 'F' : 'E', fullName(t));
    }

private:
    int m_fd;
};

// ---- the parent's side

struct Progress {
    std::vector<std::string> planned;  // the first child's plan: the tests this shard owns
    bool planKnown = false;
    std::set<std::string> ended;       // ended, passed or failed, or died in
    std::vector<std::string> failed;   // ended with a failure
    std::string current;               // started and not ended

    void take(const std::string& line)
    {
        if (line.size() < 2)
            return;
        const std::string name = line.substr(2);
        switch (line[0]) {
        case 'P':
            if (!planKnown)
                planned.push_back(name);
            break;
        case 'R':
            planKnown = true;
            break;
        case 'S':
            current = name;
            break;
        case 'F':
            failed.push_back(name);
            [[fallthrough]];
        case 'E':
            ended.insert(name);
            current.clear();
            break;
        default:
            break;
        }
    }

    std::vector<std::string> remaining() const
    {
        std::vector<std::string> out;
        for (const std::string& n : planned)
            if (!ended.count(n))
                out.push_back(n);
        return out;
    }
};

// The processor time (clock ticks) used by `root` and every process below it: those running, and
// those ended and reaped by one of them. A test program that starts another program (a second
// test program, the desktop's stand-ins) is charged for it.
long long ticksOfTree(pid_t root)
{
    std::map<pid_t, std::pair<pid_t, long long>> processes;  // pid: parent, ticks
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = pid_t(std::atoll(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (command) state ppid ...: the command may hold blanks and brackets.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::string state;
        long long ppid = 0, skip = 0, utime = 0, stime = 0, cutime = 0, cstime = 0;
        fields >> state >> ppid;
        for (int i = 0; i < 9; ++i)  // pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt
            fields >> skip;
        fields >> utime >> stime >> cutime >> cstime;
        processes[pid] = {pid_t(ppid), utime + stime + cutime + cstime};
    }
    ::closedir(proc);
    std::multimap<pid_t, pid_t> children;
    for (const auto& [pid, p] : processes)
        children.emplace(p.first, pid);
    long long ticks = 0;
    std::vector<pid_t> next{root};
    while (!next.empty()) {
        const pid_t pid = next.back();
        next.pop_back();
        if (auto it = processes.find(pid); it != processes.end())
            ticks += it->second.second;
        for (auto [c, end] = children.equal_range(pid); c != end; ++c)
            next.push_back(c->second);
    }
    return ticks;
}

// Whether the test that runs in `pid` hangs: it has used `limit` seconds of processor time (a loop
// that never ends), or none at all for `limit` seconds (a wait for what never comes). A test that
// goes on working is never stopped however busy the machine is, and however long that makes it.
class HangWatch {
public:
    HangWatch(pid_t pid, int limit) : m_pid(pid), m_limitTicks(limit * ::sysconf(_SC_CLK_TCK)), m_limit(limit) {}

    // A test started: its time counts from now.
    void startTest()
    {
        m_startTicks = m_lastTicks = ticksOfTree(m_pid);
        m_lastWork = m_lastLook = std::chrono::steady_clock::now();
    }
    // How it hangs, or nothing while it does not.
    std::string hangs()
    {
        // Once a second is enough, however many lines the test writes meanwhile.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastLook < std::chrono::seconds(1))
            return {};
        m_lastLook = now;
        const long long ticks = ticksOfTree(m_pid);
        if (ticks > m_lastTicks) {
            m_lastTicks = ticks;
            m_lastWork = now;
        }
        if (ticks - m_startTicks >= m_limitTicks)
            return "used " + std::to_string(m_limit) + " s of processor time, stopped";
        if (now - m_lastWork >= std::chrono::seconds(m_limit))
            return "used no processor time for " + std::to_string(m_limit) + " s, stopped";
        return {};
    }

private:
    const pid_t m_pid;
    const long long m_limitTicks;
    const int m_limit;
    long long m_startTicks = 0;
    long long m_lastTicks = 0;
    std::chrono::steady_clock::time_point m_lastWork;
    std::chrono::steady_clock::time_point m_lastLook;
};

void say(const std::string& text)
{
    std::fflush(stdout);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

std::string howItDied(int status, const std::string& hang)
{
    if (!hang.empty())
        return hang;
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "the process ended with exit code " + std::to_string(WEXITSTATUS(status)) + " before its tests did";
}

}  // namespace

int timeoutSeconds()
{
    const char* v = std::getenv(kTestTimeout);
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 300;
}

bool wanted(int argc, char** argv)
{
    const char* on = std::getenv(kEnable);
    if (!on || !*on || std::strcmp(on, "0") == 0)
        return false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0 || std::strcmp(argv[i], "--help") == 0
            || std::strcmp(argv[i], "-h") == 0)
            return false;
    return true;
}

void installReporter(int reportFd)
{
    testing::UnitTest::GetInstance()->listeners().Append(new Reporter(reportFd));
}

int supervise(const std::function<int(const char* filter, int reportFd)>& runTests)
{
    const int limit = timeoutSeconds();
    Progress progress;
    std::vector<std::string> died;  // each test a child died in, with how
    std::string filter;             // empty: the program's own filter and shard
    bool failed = false;

    for (;;) {
        int fds[2];
        if (::pipe(fds) != 0) {
            std::perror("pipe");
            return 1;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        if (pid == 0) {
            ::close(fds[0]);
            // A child whose supervisor is killed (ctest's own timeout) goes with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (!filter.empty()) {
                // The rest of this shard, named one by one: sharding again would split it anew.
                ::unsetenv("GTEST_TOTAL_SHARDS");
                ::unsetenv("GTEST_SHARD_INDEX");
            }
            const int rc = runTests(filter.empty() ? nullptr : filter.c_str(), fds[1]);
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(rc);
        }
        ::close(fds[1]);

        std::string pending;
        std::string hang;  // how the test hung, once stopped
        HangWatch watch(pid, limit);
        std::string watched;  // the test the watch counts for
        char buffer[4096];
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, 1000);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready > 0) {
                const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                pending.append(buffer, size_t(n));
                for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
                    progress.take(pending.substr(0, eol));
                    pending.erase(0, eol + 1);
                }
            }
            if (progress.current != watched) {
                watched = progress.current;
                watch.startTest();
            }
            if (hang.empty() && !watched.empty()) {
                hang = watch.hangs();
                if (!hang.empty())
                    ::kill(pid, SIGKILL);
            }
        }
        ::close(fds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }

        const bool exitedNormally = WIFEXITED(status) && hang.empty();
        std::vector<std::string> rest = progress.remaining();
        if (exitedNormally && progress.planKnown && rest.empty()) {
            failed = failed || WEXITSTATUS(status) != 0;
            break;
        }

        const std::string how = howItDied(status, hang);
        if (progress.current.empty()) {
            // Died before its first test, between two tests or after the last: nobody to blame
            // and nothing to resume safely.
            say("[  CRASHED ] the test program, outside any test: " + how + "\n");
            for (const std::string& n : rest)
                say("[  NOT RUN ] " + n + "\n");
            failed = true;
            break;
        }
        const std::string victim = progress.current;
        died.push_back(victim + " (" + how + ")");
        say("[  CRASHED ] " + victim + ": " + how + "\n");
        progress.ended.insert(victim);
        progress.current.clear();
        rest = progress.remaining();
        if (rest.empty())
            break;
        filter.clear();
        for (const std::string& n : rest)
            filter += (filter.empty() ? "" : ":") + n;
        say("[ RESUMING ] the " + std::to_string(rest.size()) + " tests that had not run, in a new process\n");
    }

    // Each process's own summary names its failures, but a process that died printed none:
    // the whole shard's are listed here.
    if (!died.empty() && !progress.failed.empty()) {
        say("[  FAILED  ] " + std::to_string(progress.failed.size())
            + (progress.failed.size() == 1 ? " test" : " tests") + " of this shard, listed below:\n");
        for (const std::string& f : progress.failed)
            say("[  FAILED  ] " + f + "\n");
    }
    if (!died.empty()) {
        say("[  CRASHED ] " + std::to_string(died.size()) + (died.size() == 1 ? " test" : " tests")
            + ", listed below (run one alone with --gtest_filter=<name>):\n");
        for (const std::string& d : died)
            say("[  CRASHED ] " + d + "\n");
    }
    return failed || !died.empty() || !progress.failed.empty() ? 1 : 0;
}

}  // namespace testsupervisor
