#pragma once

// A private PulseAudio daemon for sound tests: its own runtime folder and
// socket, no system or user configuration, a null sink as the speaker (its
// monitor shows what was played) and a pipe source as the microphone (the
// test writes 8 kHz mono s16le samples into its FIFO). Both run at 8 kHz mono
// 16-bit so that nothing is resampled and played or captured bytes can be
// compared with an oracle.
//
// Qt's PulseAudio backend connects once per process, so one daemon serves the
// whole test process: take it with PulseAudioServer::shared() before the first
// Qt Multimedia call. Header only, so that no test target needs it linked.

#include "TestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__) || defined(CORVANE_SANITIZER_RUNTIME)
#include <sanitizer/lsan_interface.h>
#endif

namespace CorvaneTest {

class PulseAudioServer
{
public:
    static constexpr const char* kSpeaker = "speaker";
    static constexpr const char* kSpeakerMonitor = "speaker.monitor";
    static constexpr const char* kMicrophone = "mic";

    // The process's daemon, started on first use; check ok() before use.
    static PulseAudioServer& shared()
    {
        static PulseAudioServer server;
        current() = &server;
        return server;
    }

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    const std::string& micFifo() const { return m_fifo; }
    std::string logText() const { return ReadFile(m_dir.file("daemon.log")); }

    // Runs pactl against this daemon; its exit code.
    int pactl(const std::string& arguments, std::string* output = nullptr) const
    {
        return RunCommand("pactl " + arguments, output, true);
    }
    bool setDefaultSource(const std::string& name) const { return pactl("set-default-source " + name) == 0; }

    // A file descriptor writing into the microphone FIFO (opened once and
    // held: a pipe source without a writer makes up silence of its own).
    int micWriter()
    {
        if (m_micFd < 0)
            m_micFd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK);
        return m_micFd;
    }
    bool writeMic(const std::string& bytes)
    {
        const int fd = micWriter();
        size_t done = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fd >= 0 && done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2)); // FIFO full: the daemon reads on
        }
        return done == bytes.size();
    }

    // Records the speaker's monitor (8 kHz mono s16le) into a raw file until
    // the returned object goes.
    std::unique_ptr<ChildProcess> recordSpeaker(const std::string& rawFile) const
    {
        return std::make_unique<ChildProcess>(std::vector<std::string>{"parec", "--device", kSpeakerMonitor,
                                                                       "--rate=8000", "--channels=1",
                                                                       "--format=s16le", "--raw", "--latency-msec=20", rawFile},
                                              m_dir.file("parec.log"));
    }

    ~PulseAudioServer() { stopDaemon(); }

    // Ends a test process whose tests used the daemon. Qt's PulseAudio
    // backend tears its connection down at exit while its own event thread
    // still runs, and the client library then aborts now and again
    // ("Assertion 'pd' failed", "Assertion '!e->dead' failed") after every
    // test passed. Such a process leaves without running destructors: the
    // daemon is killed, its folder removed, the leak check run as at a normal
    // exit, and the output flushed. Other processes return `code`.
    static int finishProcess(int code)
    {
        PulseAudioServer* server = current();
        if (!server)
            return code;
        server->stopDaemon();
        std::error_code ignored;
        std::filesystem::remove_all(server->m_dir.path(), ignored);
#if defined(__SANITIZE_ADDRESS__) || defined(CORVANE_SANITIZER_RUNTIME)
        __lsan_do_leak_check();
#endif
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }

private:
    void stopDaemon()
    {
        if (m_micFd >= 0)
            ::close(m_micFd);
        m_micFd = -1;
        // At once: the daemon has nothing to keep, and a daemon shutting down
        // in order would still be talking to Qt's backend.
        if (m_daemon)
            m_daemon->kill();
    }

    static PulseAudioServer*& current()
    {
        static PulseAudioServer* server = nullptr;
        return server;
    }

    PulseAudioServer()
    {
        if (!HaveProgram("pulseaudio") || !HaveProgram("pactl") || !HaveProgram("parec")) {
            m_error = "pulseaudio, pactl or parec is missing (scripts/deps.sh --tests)";
            return;
        }
        const std::string socket = m_dir.file("native");
        m_fifo = m_dir.file("mic.fifo");
        // No memory shared with the daemon: it is killed while this process
        // may still be connected, and a lock left in shared memory by a dead
        // daemon would abort the process.
        WriteFile(m_dir.file("client.conf"), "autospawn = no\nenable-shm = no\nenable-memfd = no\n");
        WriteFile(m_dir.file("daemon.pa"),
                  ".fail\n"
                  "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket + "\n"
                  "load-module module-null-sink sink_name=" + std::string(kSpeaker) +
                      " rate=8000 channels=1 format=s16le\n"
                  "load-module module-pipe-source source_name=" + std::string(kMicrophone) + " file=" + m_fifo +
                      " rate=8000 channels=1 format=s16le\n"
                  "set-default-sink " + std::string(kSpeaker) + "\n"
                  "set-default-source " + std::string(kMicrophone) + "\n");
        // The whole process, Qt's backend and the command-line tools alike,
        // talks to this daemon only.
        ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        ::setenv("PULSE_RUNTIME_PATH", m_dir.file("run").c_str(), 1);
        ::setenv("PULSE_STATE_PATH", m_dir.file("state").c_str(), 1);
        ::setenv("PULSE_CLIENTCONFIG", m_dir.file("client.conf").c_str(), 1);
        m_daemon = std::make_unique<ChildProcess>(
            std::vector<std::string>{"pulseaudio", "--daemonize=no", "--system=no", "-n", "-F",
                                     m_dir.file("daemon.pa"), "--exit-idle-time=20", "--use-pid-file=no",
                                     "--realtime=no", "--high-priority=no",
                                     "--disable-shm=yes", "--log-target=stderr", "-v"},
            m_dir.file("daemon.log"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && m_daemon->running()) {
            std::string out;
            if (pactl("list short sources", &out) == 0 && out.find(kMicrophone) != std::string::npos) {
                m_ok = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_error = "pulseaudio did not come up: " + logText();
    }

    TempDir m_dir;
    std::string m_fifo;
    std::unique_ptr<ChildProcess> m_daemon;
    int m_micFd = -1;
    bool m_ok = false;
    std::string m_error;
};

} // namespace CorvaneTest
