// A first start killed (SIGKILL) at any moment while it creates
// management.sqlite: every later start must open or create a good file.
//
// The test re-runs its own executable as a helper (CORVANE_KILL_TEST_FDS
// names the two pipe ends it talks over). Starting a fresh executable for
// every kill would spend the time on start-up, so the helper forks one
// worker per start instead: the worker writes "r", opens the database
// (a first start) and writes "d" once it is closed again; the helper kills
// it the given number of microseconds after "r" and answers whether it was
// already done. Commands are lines "<folder> <delay in us>"; a negative
// delay lets the worker finish and answers the microseconds it took.

#include "ManagementDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

extern char** environ;

using namespace Corvane::Core;
using namespace CorvaneTest;

namespace {

constexpr const char* FdsVariable = "CORVANE_KILL_TEST_FDS";
constexpr int Cycles = 300;
constexpr int MinCycles = 100;
// Past this time the run stops as soon as MinCycles are done.
constexpr auto Budget = std::chrono::seconds(25);

using Clock = std::chrono::steady_clock;

std::string OwnExecutable()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// Reads one byte from `fd`, waiting at most `timeout`; 0 on time-out or end.
char ReadByte(int fd, std::chrono::milliseconds timeout)
{
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0)
        return 0;
    char byte = 0;
    return ::read(fd, &byte, 1) == 1 ? byte : 0;
}

// Reads up to a line break; empty on end or time-out.
std::string ReadLine(int fd, std::chrono::milliseconds timeout)
{
    std::string line;
    for (char c; (c = ReadByte(fd, timeout)) != 0 && c != '\n';)
        line += c;
    return line;
}

bool WriteAll(int fd, const std::string& text)
{
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// One first start in a forked worker; see the file comment.
std::string RunOneStart(const std::string& dir, long delayUs)
{
    // fork() copies the calling thread alone: with no other thread there is
    // no lock another thread could hold in the copy.
    if (ThreadCount() != 1)
        return "error: the helper has more than one thread";
    int fds[2];
    if (::pipe(fds) != 0)
        return "error: pipe";
    const pid_t worker = ::fork();
    if (worker == 0) {
        ::close(fds[0]);
        bool ok = ::write(fds[1], "r", 1) == 1;
        {
            ManagementDatabase db;
            ok = db.Open(QString::fromStdString(dir)) && ok;
        }
        if (ok)
            ok = ::write(fds[1], "d", 1) == 1;
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    std::string answer;
    if (worker < 0 || ReadByte(fds[0], std::chrono::seconds(20)) != 'r') {
        answer = "error: the worker did not start";
    } else if (delayUs < 0) {
        const auto start = Clock::now();
        const bool done = ReadByte(fds[0], std::chrono::seconds(20)) == 'd';
        answer = done ? std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start)
                                           .count())
                      : "error: an undisturbed start failed";
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(worker, SIGKILL);
        answer = ReadByte(fds[0], std::chrono::milliseconds(0)) == 'd' ? "done" : "killed";
    }
    if (worker > 0) {
        ::kill(worker, SIGKILL);
        ::waitpid(worker, nullptr, 0);
    }
    ::close(fds[0]);
    return answer;
}

void RunAsHelper(const char* fdsText)
{
    int in = -1;
    int out = -1;
    if (std::sscanf(fdsText, "%d,%d", &in, &out) != 2)
        ::_exit(2);
    // One start here before any worker: the SQL driver's plugin is then
    // loaded and the code every start runs is mapped and bound in the
    // helper, which each forked worker inherits, so that the kills land in
    // the database's creation rather than in the loading of the program's
    // code, which writes nothing.
    {
        TempDir warm;
        ManagementDatabase db;
        if (!db.Open(QString::fromStdString(warm.path())))
            ::_exit(3);
    }
    for (std::string line; !(line = ReadLine(in, std::chrono::seconds(60))).empty();) {
        const auto space = line.rfind(' ');
        const std::string answer =
            RunOneStart(line.substr(0, space), std::strtol(line.c_str() + space + 1, nullptr, 10));
        if (!WriteAll(out, answer + "\n"))
            break;
    }
    // Straight out: no test report, no clean-up of the test framework.
    ::_exit(0);
}

// The helper process, spoken to through two pipes.
class Helper
{
public:
    Helper()
    {
        int toHelper[2];
        int fromHelper[2];
        if (::pipe2(toHelper, O_CLOEXEC) != 0 || ::pipe2(fromHelper, O_CLOEXEC) != 0)
            return;
        // The helper's ends cross without O_CLOEXEC; ours stay here.
        const int helperIn = ::dup(toHelper[0]);
        const int helperOut = ::dup(fromHelper[1]);
        ::close(toHelper[0]);
        ::close(fromHelper[1]);
        m_in = toHelper[1];
        m_out = fromHelper[0];

        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e);
        environment.push_back(std::string(FdsVariable) + "=" + std::to_string(helperIn) + "," +
                              std::to_string(helperOut));
        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = OwnExecutable();
        std::string filter = "--gtest_filter=ManagementDatabaseKillTest.*";
        char* argv[] = {program.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(helperIn);
        ::close(helperOut);
    }
    ~Helper()
    {
        if (m_in >= 0)
            ::close(m_in); // the helper ends at the end of its input
        if (m_pid > 0) {
            ReadLine(m_out, std::chrono::seconds(5));
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool started() const { return m_pid > 0; }
    std::string Start(const std::string& dir, long delayUs)
    {
        if (!WriteAll(m_in, dir + " " + std::to_string(delayUs) + "\n"))
            return "error: the helper is gone";
        return ReadLine(m_out, std::chrono::seconds(60));
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
};

// What a later start finds: it must open, and the file must be whole.
void ExpectAGoodStart(const TempDir& dir, int cycle)
{
    ManagementDatabase db(FixedEnvironment());
    ASSERT_TRUE(db.Open(QString::fromStdString(dir.path()))) << "cycle " << cycle;
    const auto [integrity, version, tables] = db.Run([&] {
        QSqlDatabase connection = QSqlDatabase::database(db.ConnectionName(), false);
        QSqlQuery query(connection);
        std::string check, ver, count;
        if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
            check = query.value(0).toString().toStdString();
        if (query.exec(QStringLiteral("SELECT VER FROM T_VER")) && query.next())
            ver = query.value(0).toString().toStdString();
        if (query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")) && query.next())
            count = query.value(0).toString().toStdString();
        return std::make_tuple(check, ver, count);
    });
    EXPECT_EQ(integrity, "ok") << "cycle " << cycle;
    EXPECT_EQ(version, "6") << "cycle " << cycle;
    // 22 tables of the program, T_VER and SQLite's own sequence table.
    EXPECT_EQ(tables, "24") << "cycle " << cycle;
}

TEST(ManagementDatabaseKillTest, FirstStartKilledAnywhereLeavesAFileTheNextStartOpens)
{
    if (const char* fds = std::getenv(FdsVariable))
        RunAsHelper(fds);

    Helper helper;
    ASSERT_TRUE(helper.started());
    // How long an undisturbed first start takes from "r" to "d": the kills
    // are spread over that window and a little beyond it. The fastest of a
    // few starts is taken: on a busy machine a slow one would stretch the
    // window past the creation, and the kills would miss it.
    std::vector<long> runs;
    for (int i = 0; i < 5; ++i) {
        TempDir dir;
        const std::string answer = helper.Start(dir.path(), -1);
        ASSERT_EQ(answer.find_first_not_of("0123456789"), std::string::npos) << answer;
        runs.push_back(std::stol(answer));
        ExpectAGoodStart(dir, -1);
    }
    std::sort(runs.begin(), runs.end());
    const double window = static_cast<double>(runs.front()) * 1.2;

    std::mt19937 rng(std::random_device{}());
    std::uniform_real_distribution<double> delay(0.0, window);
    const auto deadline = Clock::now() + Budget;
    int cycles = 0;
    int killedEarly = 0;
    int secondKills = 0;
    // Up to Cycles within the budget, but never fewer than MinCycles: a slow
    // machine takes longer instead of proving less.
    for (; cycles < Cycles && (cycles < MinCycles || Clock::now() < deadline); ++cycles) {
        TempDir dir;
        // Now and then the start after a kill is killed as well.
        const int kills = rng() % 4 == 0 ? 2 : 1;
        for (int k = 0; k < kills; ++k) {
            const std::string answer = helper.Start(dir.path(), static_cast<long>(delay(rng)));
            ASSERT_TRUE(answer == "killed" || answer == "done") << "cycle " << cycles << ": " << answer;
            if (k == 0 && answer == "killed")
                ++killedEarly;
            secondKills += k;
        }
        ExpectAGoodStart(dir, cycles);
        if (HasFailure())
            break;
    }
    std::printf("%d cycles (%d with a second kill), %d first starts killed before they were done, "
                "window %.0f us\n",
                cycles, secondKills, killedEarly, window);
    EXPECT_GE(cycles, MinCycles);
    // The kills must land inside the creation, not only after it.
    EXPECT_GE(killedEarly, cycles / 4);
}

} // namespace
