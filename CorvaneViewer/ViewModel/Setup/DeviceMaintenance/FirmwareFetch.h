#pragma once

// One firmware file from the update server, fetched by libcurl on a thread
// of its own straight into a file. Qt's network access ran every byte
// through four buffers on two threads (socket, TLS, HTTP reply, the reply
// the model reads) and cost half again as much CPU as curl on the same
// file; here the decrypted bytes go from libcurl's buffer to the file. The
// system's CAs are looked up in their hashed folder, as Qt's sockets do,
// instead of parsing the whole bundle file for every download.
//
// The rules are those of every fetch from the update server: HTTPS only,
// the peer's certificate and host verified against the system's CAs and
// the one extra-trusted CA file (when set), redirects followed only to
// https, and a time limit on silence (no byte for that long ends the
// fetch). A body is taken only with an announced length and never beyond
// it: a reply without one, or one that goes on past it, is stopped.
//
// Lives on the GUI thread; progress and the end arrive there by queued
// calls. cancel() (and the destructor) stop the transfer at once and wait
// for the thread; nothing arrives from a cancelled fetch.

#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace Corvane::Viewer {

class FirmwareFetch : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Complete, // the body ended with the connection's end of it
        Failed,   // refused, HTTP error, TLS, dropped, time limit
        Stopped,  // by us: no announced length, or longer than announced
    };

    explicit FirmwareFetch(QObject* parent = nullptr);
    ~FirmwareFetch() override;

    // Creates `path` (owner-only, emptied) and starts fetching `url` into
    // it. False, with nothing started, when the file cannot be created.
    bool start(const QUrl& url, const QString& caFile, const QString& path, std::chrono::milliseconds silenceLimit);
    // Stops a running fetch and waits for its thread; the file stays for
    // the caller to remove.
    void cancel();
    bool isRunning() const { return m_worker.joinable(); }

signals:
    // Bytes written so far and the announced length; only when the whole
    // percent changes, and once at the end.
    void progress(qint64 received, qint64 total);
    void finished(Corvane::Viewer::FirmwareFetch::Outcome outcome, qint64 announced, qint64 written);

private:
    struct Transfer;
    void run(std::shared_ptr<Transfer> transfer);
    void join();

    std::shared_ptr<Transfer> m_transfer;
    std::thread m_worker;
    // Tells queued calls of a finished or cancelled fetch from the current one.
    std::uint64_t m_generation = 0;
};

} // namespace Corvane::Viewer
