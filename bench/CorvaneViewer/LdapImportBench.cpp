// The LDAP page's directory search against ldapsearch, on a slapd of our own
// holding 10,000 people (plus the two of the tests' small directory):
//  ours:  LdapUserViewModel::checkLdapServerUrl() to its connCompleted (the
//         request through the Qt bridge to the real core, whose directory
//         client connects, starts TLS, binds and searches, and the answer
//         back), then showLdapUsers() filling the page's table;
//  peer:  `ldapsearch -x -ZZ -H ldap://… -D … -y pwfile -b … -LLL <filter>`,
//         one process writing LDIF to a file, the way an administrator
//         checks a directory by hand. -ZZ: the same StartTLS our client
//         always uses (it never binds in clear text), with the same test CA
//         (LDAPTLS_CACERT for the peer, the extra-trusted-CA-file setting
//         for ours).
// Same server, filter, base and bind on both sides, in the same run. Each
// round checks that both found every person (our table's rows, the peer's
// "dn:" lines); a round that fails prints why and gives no ratio. Sides are
// rotated over the rounds (first argument, default 5, at least 3). Figures
// are CPU time of the client side (this process with its in-process core,
// or the ldapsearch process: getrusage), with wall time and slapd's own CPU
// time (/proc) beside it, as median and spread.
// Run with scripts/bench.sh LdapImportBench.

#include "../../tests/CorvaneCommonLibrary/Smtp/TestCertificates.h"
#include "../CorvaneMediaFramework/BenchRounds.h"
#include "Slapd.h"
#include "ViewerCoreRig.h"

#include <LdapUserViewModel.h>

#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using namespace CorvaneTest;

namespace {

constexpr int People = 10000;
// The small directory's alice and Bob match the filter too.
constexpr int Expected = People + 2;
const char* const kFilter = "(|(objectClass=inetOrgPerson)(objectClass=person))";

using Clock = std::chrono::steady_clock;

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

double SelfCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double ChildrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// CPU seconds a process has used so far (utime + stime of /proc/<pid>/stat).
double ProcessCpu(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(in, line))
        return 0;
    // The fields after the command name, which ends with the last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::atof(field.c_str());
        else if (i == 15)
            stime = std::atof(field.c_str());
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs a program without a shell, its standard output into `out`; its exit
// status.
int Spawn(const std::vector<std::string>& argv, const std::string& out, const std::vector<std::string>& extraEnv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : envStrings)
        env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int CountEntries(const std::string& ldif)
{
    std::ifstream in(ldif);
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        count += line.rfind("dn: ", 0) == 0 ? 1 : 0;
    return count;
}

struct Side
{
    double wall = 0;
    double cpu = 0;
    double slapdCpu = 0;
    std::string failure; // empty: the side did its work
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    spdlog::set_level(spdlog::level::warn);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    if (!HaveProgram("ldapsearch") || !HaveProgram("/usr/sbin/slapd")) {
        std::fprintf(stderr, "ldapsearch (ldap-utils) and slapd are needed\n");
        return 1;
    }

    TempDir dir;
    RunCommand("mkdir -p " + dir.path() + "/slapd");
    const auto certs = TestCertificates::Make(dir.path(), "IP:127.0.0.1,DNS:localhost");
    const auto loaded = Clock::now();
    Slapd slapd(dir.path() + "/slapd", &certs, People);
    if (!slapd.ready()) {
        std::fprintf(stderr, "slapd did not start\n");
        return 1;
    }
    std::printf("slapd with %d people ready in %.1f s\n", People,
                std::chrono::duration<double>(Clock::now() - loaded).count());
    const int slapdPid = std::atoi(ReadFile(dir.path() + "/slapd/slapd.pid").c_str());
    const std::string passwordFile = dir.file("bind.pw");
    WriteFile(passwordFile, kSlapdAdminPassword);
    RunCommand("chmod 600 " + passwordFile);

    ViewerCoreRig::Options options;
    options.extraTrustedCaFile = certs.caFile;
    ViewerCoreRig rig(options);
    if (!rig.startCore() || !rig.setUp() || !rig.logIn()) {
        std::fprintf(stderr, "the core did not start: %s\n%s\n", rig.error().c_str(), rig.logs().c_str());
        return 1;
    }
    QCoreServiceManager* bridge = rig.bridge();

    Corvane::Viewer::LdapUserViewModel model(bridge);
    model.setServerUrl(QUrl(QString::fromStdString(slapd.LdapUrl())));
    model.setAdminDN(QString::fromLatin1(kSlapdAdminDn));
    model.setPassword(QString::fromLatin1(kSlapdAdminPassword));
    model.setSearchBase(QString::fromLatin1(kSlapdBase));
    model.setSearchFilter(QString::fromLatin1(kFilter));

    std::vector<double> ratios, wallRatios, oursCpu, peerCpu, oursWall, peerWall, oursSlapd, peerSlapd;
    for (int round = 0; round < rounds; ++round) {
        Side side[2];
        const std::function<void()> runs[2] = {
            [&] {
                Side& s = side[0];
                bool answered = false, searched = false;
                int found = 0;
                QString error;
                QEventLoop loop;
                const QMetaObject::Connection done = QObject::connect(
                    &model, &Corvane::Viewer::LdapUserViewModel::connCompleted, &loop,
                    [&](bool, bool searchSuccess, bool, int count, const QString& message) {
                        answered = true;
                        searched = searchSuccess;
                        found = count;
                        error = message;
                        loop.quit();
                    });
                QTimer::singleShot(120000, &loop, &QEventLoop::quit);
                const double slapdBefore = ProcessCpu(slapdPid);
                const double cpu = SelfCpu();
                const auto start = Clock::now();
                model.checkLdapServerUrl();
                if (!answered)
                    loop.exec();
                if (answered && searched)
                    model.showLdapUsers();
                s.wall = std::chrono::duration<double>(Clock::now() - start).count();
                s.cpu = SelfCpu() - cpu;
                s.slapdCpu = ProcessCpu(slapdPid) - slapdBefore;
                QObject::disconnect(done);
                if (!answered)
                    s.failure = "no connCompleted within two minutes";
                else if (!searched)
                    s.failure = "the search failed: " + error.toStdString();
                else if (found != Expected || model.rowCount() != Expected)
                    s.failure = "found " + std::to_string(found) + ", table rows " + std::to_string(model.rowCount()) +
                                ", not " + std::to_string(Expected);
            },
            [&] {
                Side& s = side[1];
                const std::string out = dir.file("peer.ldif");
                const double slapdBefore = ProcessCpu(slapdPid);
                const double cpu = ChildrenCpu();
                const auto start = Clock::now();
                const int status = Spawn({"ldapsearch", "-x", "-ZZ", "-H", slapd.LdapUrl(), "-D", kSlapdAdminDn, "-y",
                                          passwordFile, "-b", kSlapdBase, "-LLL", kFilter},
                                         out, {"LDAPTLS_CACERT=" + certs.caFile});
                s.wall = std::chrono::duration<double>(Clock::now() - start).count();
                s.cpu = ChildrenCpu() - cpu;
                s.slapdCpu = ProcessCpu(slapdPid) - slapdBefore;
                const int found = CountEntries(out);
                if (status != 0)
                    s.failure = "ldapsearch ended with " + std::to_string(status);
                else if (found != Expected)
                    s.failure = "ldapsearch found " + std::to_string(found) + ", not " + std::to_string(Expected);
            },
        };
        for (int k : BenchRounds::Rotation(2, round))
            runs[k]();

        std::printf("  round %d: ours %.3f s (cpu %.3f, slapd %.3f) | ldapsearch %.3f s (cpu %.3f, slapd %.3f)\n",
                    round + 1, side[0].wall, side[0].cpu, side[0].slapdCpu, side[1].wall, side[1].cpu,
                    side[1].slapdCpu);
        if (!side[0].failure.empty() || !side[1].failure.empty()) {
            std::printf("  round %d gives no ratio: ours: %s; peer: %s\n", round + 1,
                        side[0].failure.empty() ? "ok" : side[0].failure.c_str(),
                        side[1].failure.empty() ? "ok" : side[1].failure.c_str());
            continue;
        }
        oursCpu.push_back(side[0].cpu);
        peerCpu.push_back(side[1].cpu);
        oursWall.push_back(side[0].wall);
        peerWall.push_back(side[1].wall);
        oursSlapd.push_back(side[0].slapdCpu);
        peerSlapd.push_back(side[1].slapdCpu);
        ratios.push_back(side[0].cpu / side[1].cpu);
        wallRatios.push_back(side[0].wall / side[1].wall);
    }

    using BenchRounds::SpreadOf;
    using BenchRounds::Text;
    std::printf("\ndirectory search of %d entries, median (low-high):\n", Expected);
    std::printf("  ours:       cpu %s s, wall %s s, slapd cpu %s s\n", Text(SpreadOf(oursCpu)).c_str(),
                Text(SpreadOf(oursWall)).c_str(), Text(SpreadOf(oursSlapd)).c_str());
    std::printf("  ldapsearch: cpu %s s, wall %s s, slapd cpu %s s\n", Text(SpreadOf(peerCpu)).c_str(),
                Text(SpreadOf(peerWall)).c_str(), Text(SpreadOf(peerSlapd)).c_str());
    if (ratios.empty()) {
        std::printf("  no round gave a ratio\n");
        return 1;
    }
    std::printf("  ratio ours/ldapsearch: cpu %s, wall %s (aim <= 1.5)\n", Text(SpreadOf(ratios), "%.2f").c_str(),
                Text(SpreadOf(wallRatios), "%.2f").c_str());
    std::printf("  machine load (1, 5, 15 min): %s\n", BenchRounds::LoadAverage().c_str());
    return 0;
}
