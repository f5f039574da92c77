/*
 * Downloads a file over HTTPS with libcurl on a worker thread and writes it straight to disk.
 * start() prepares a Transfer with the curl handles, the file descriptor and the counters, and
 * run() drives it while libcurl hands each piece of the body to Transfer::Write. Progress and the
 * outcome go back as queued calls that carry the generation number of their run. cancel() raises
 * that number, so calls still queued from an older run are ignored. The worker has to be joined
 * before the object goes away, because it uses it.
 */
#include "FirmwareFetch.h"

#include <Log.h>

#include <QByteArray>
#include <QMetaObject>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace Corvane::Viewer {

namespace {

constexpr const char* Tag = "[FirmwareFetch] ";
constexpr long MaxRedirects = 10;

bool CurlReady()
{
    // libcurl's global set-up once per process, whichever thread comes first.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// write() may take less than it was given: of 16384 bytes it may take 4096, and the loop then goes
// on with the remaining 12288. An interrupted call is repeated; any other error, or no progress,
// gives false.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// Shared by the object and its worker. While the worker runs, the other side only sets the
// cancelled flag and wakes the multi handle; the remaining fields are the worker's and need no
// lock.
struct FirmwareFetch::Transfer
{
    FirmwareFetch* owner = nullptr;
    std::uint64_t generation = 0;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    int fd = -1;
    QByteArray caFile;
    std::atomic<bool> cancelled{false};
    // Stays -1 until the length is known, which keeps "not known" apart from a real length of 0.
    qint64 announced = -1;
    qint64 written = 0;
    int percent = -1;
    bool stopped = false;     // no length, or longer than announced
    bool writeFailed = false; // the disk refused
    char error[CURL_ERROR_SIZE] = {};

    // The easy handle has to leave the multi handle before either is cleaned up. run() sets fd to
    // -1 after closing it, so it is not closed twice.
    ~Transfer()
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        if (fd >= 0)
            ::close(fd);
    }

    // Queues a signal only when the whole percent changes: 512 of 2048 bytes is 25, and nothing
    // more is sent until 26.
    void reportProgress()
    {
        const int now = announced > 0 ? static_cast<int>(written * 100 / announced) : 0;
        if (now == percent)
            return;
        percent = now;
        const qint64 received = written, total = announced;
        const std::uint64_t run = generation;
        FirmwareFetch* fetch = owner;
        QMetaObject::invokeMethod(
            owner,
            [fetch, run, received, total] {
                // Runs on the owner's thread, where m_generation is also changed, so the
                // comparison needs no lock.
                if (run == fetch->m_generation)
                    emit fetch->progress(received, total);
            },
            Qt::QueuedConnection);
    }

    // Called by libcurl on the worker thread. Returning anything but the full byte count makes
    // libcurl abort the transfer; the flags record why.
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user)
    {
        Transfer& t = *static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        if (t.cancelled.load(std::memory_order_relaxed))
            return 0;
        if (t.announced < 0) {
            curl_off_t length = -1;
            curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length < 0) {
                // Without an announced length no download can count as
                // complete; stop it instead of filling the disk.
                t.stopped = true;
                return 0;
            }
            t.announced = static_cast<qint64>(length);
        }
        std::size_t take = bytes;
        const qint64 room = t.announced - t.written;
        // With 1000 bytes announced and 900 written, a piece of 300 leaves room for 100: those are
        // written, the rest is dropped and the transfer is stopped.
        if (static_cast<qint64>(bytes) > room) {
            take = static_cast<std::size_t>(std::max<qint64>(room, 0));
            t.stopped = true;
        }
        if (take > 0 && !WriteAll(t.fd, data, take)) {
            t.writeFailed = true;
            return 0;
        }
        t.written += static_cast<qint64>(take);
        t.reportProgress();
        return t.stopped ? 0 : bytes;
    }

    static CURLcode AddCaFile(CURL*, void* sslContext, void* user)
    {
        const Transfer& t = *static_cast<const Transfer*>(user);
        // Added to the system's CAs, never instead of them; a file that does
        // not load adds nothing.
        if (SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(sslContext), t.caFile.constData(), nullptr) != 1)
            CLOG_WARN(Tag, "The extra trusted CA file {} did not load", t.caFile.toStdString());
        return CURLE_OK;
    }
};

FirmwareFetch::FirmwareFetch(QObject* parent)
    : QObject(parent)
{
}

// The worker calls back into this object, and destroying a joinable std::thread would end the
// program.
FirmwareFetch::~FirmwareFetch()
{
    cancel();
}

bool FirmwareFetch::start(const QUrl& url, const QString& caFile, const QString& path,
                          std::chrono::milliseconds silenceLimit)
{
    cancel();
    if (!CurlReady())
        return false;
    auto t = std::make_shared<Transfer>();
    t->owner = this;
    t->generation = ++m_generation;
    t->fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    t->multi = curl_multi_init();
    t->easy = curl_easy_init();
    // The early returns let the Transfer's destructor release whatever was opened; only the file
    // itself has to be removed here.
    if (t->fd < 0 || !t->multi || !t->easy) {
        if (t->fd >= 0)
            ::unlink(path.toLocal8Bit().constData());
        return false;
    }
    t->caFile = caFile.toLocal8Bit();
    const QByteArray address = url.toEncoded();
    // Rounded up to whole seconds, so 1500 ms gives 2. The minimum is 1 because libcurl takes 0 as
    // no limit.
    const long silenceSeconds =
        std::max<long>(1, static_cast<long>((silenceLimit.count() + 999) / 1000));
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, address.constData()); // copied by libcurl
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // With a hashed CA folder (the system's, libcurl's default) the issuer
    // is looked up there alone, as Qt's sockets do; the bundle file beside
    // it would be parsed whole, every certificate, for each download.
    char* caFolder = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_CAPATH, &caFolder) == CURLE_OK && caFolder && *caFolder)
        curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
    if (!t->caFile.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Transfer::AddCaFile);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, t.get());
    }
    curl_easy_setopt(e, CURLOPT_PROXY, ""); // as the program's other fetches: no proxy
    // An HTTP status of 400 or above fails the transfer, so an error page does not end up in the
    // file.
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(silenceLimit.count()));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, silenceSeconds);
    // libcurl keeps this pointer, so the buffer lives in the Transfer, which outlasts the easy
    // handle.
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    if (curl_multi_add_handle(t->multi, e) != CURLM_OK) {
        ::unlink(path.toLocal8Bit().constData());
        return false;
    }
    m_transfer = t;
    m_worker = std::thread([this, t] { run(t); });
    return true;
}

void FirmwareFetch::run(std::shared_ptr<Transfer> t)
{
    int running = 1;
    while (running > 0 && !t->cancelled.load()) {
        if (curl_multi_perform(t->multi, &running) != CURLM_OK)
            break;
        // Waits for network activity, a wakeup from cancel(), or at most one second.
        if (running > 0)
            curl_multi_poll(t->multi, nullptr, 0, 1000, nullptr);
    }
    if (t->cancelled.load())
        return;
    // Stands if the loop ended without a final message, so such a run counts as failed.
    CURLcode code = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(t->multi, &left))
        if (message->msg == CURLMSG_DONE)
            code = message->data.result;
    if (t->announced < 0 && code == CURLE_OK) {
        // An empty body never reached the write callback.
        curl_off_t length = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length < 0)
            t->stopped = true;
        else
            t->announced = static_cast<qint64>(length);
    }
    Outcome outcome = Outcome::Failed;
    // Tested before the curl code, because a stop from Write also reaches libcurl as an error and
    // would otherwise be reported as Failed.
    if (t->stopped || t->writeFailed)
        outcome = Outcome::Stopped;
    else if (code == CURLE_OK)
        outcome = Outcome::Complete;
    else
        CLOG_WARN(Tag, "The download failed: {}", t->error[0] ? t->error : curl_easy_strerror(code));
    t->percent = -1; // the last figure is always sent
    t->reportProgress();
    // close() can report a write error that appeared late, so a complete body is not called
    // Complete until it succeeds.
    if (::close(t->fd) != 0 && outcome == Outcome::Complete)
        outcome = Outcome::Stopped;
    t->fd = -1;
    const qint64 announced = t->announced, written = t->written;
    const std::uint64_t generation = t->generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, outcome, announced, written] {
            if (generation != m_generation)
                return;
            // Joined before the signal, so a slot already sees isRunning() as false and can start
            // the next fetch.
            join();
            emit finished(outcome, announced, written);
        },
        Qt::QueuedConnection);
}

void FirmwareFetch::cancel()
{
    if (m_transfer) {
        // Set before the wakeup, so the worker sees it as soon as its poll returns.
        m_transfer->cancelled.store(true);
        curl_multi_wakeup(m_transfer->multi);
    }
    ++m_generation; // whatever the old run still queued is dropped
    join();
}

// The Transfer is let go only after the thread has ended; with no worker this does no harm.
void FirmwareFetch::join()
{
    if (m_worker.joinable())
        m_worker.join();
    m_transfer.reset();
}

} // namespace Corvane::Viewer
