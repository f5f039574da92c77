// Request bodies of HttpSession: form-encoded POST bodies, the
// configuration-restore body, the streamed multipart/form-data upload with
// its progress deliveries, and downloads into files.

#include "HttpSessionImpl.h"

#include "Log.h"
#include "cgis/BaseCommand.h"

#include <Utility/ReplacingFileWriter.h>

#include <string>

namespace Corvane::Device {

// Declared outside the unnamed namespace below so that it keeps external linkage. Moved inside, it
// would name a different function, local to this file, and the link would fail.
bool PartnerEditionEnabled();

namespace {

// The same text must appear in three places: the Content-Type header, the line that opens the part
// and the line that closes it. The receiver finds the part by matching them, so change it only
// here.
const std::string UploadBoundary = "+=================nywvqe_rhorrcd_jaqald==+";

// The leading CRLF belongs to the delimiter and not to the file, so the receiver does not count it
// as file data. The length is announced before the line is sent, so the result must be the same at
// both uses.
std::string ClosingLine()
{
    return "\r\n--" + UploadBoundary + "--\r\n";
}

// Treats both slash kinds as separators: "C:\fw/cam.bin" becomes "C:\fw\cam.bin" and then
// "cam.bin". A path without a separator is returned whole, and one that ends in a separator gives
// an empty name.
std::string UploadFileName(const std::string& path)
{
    std::string name = path;
    for (char& c : name)
        if (c == '/')
            c = '\\';
    const auto slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The file name inside the quoted header value, encoded as browsers do
// (quote and line breaks percent-encoded), so no name ends the value or the
// header early.
std::string QuotedHeaderFileName(const std::string& fileName)
{
    std::string out;
    for (char c : fileName) {
        // For example, a"b.bin becomes a%22b.bin. A percent sign already in the name passes
        // unchanged, so the result cannot be decoded back with certainty.
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// The empty line at the end closes the part's headers, and the file bytes must follow it directly.
std::string MakeUploadPartHeader(const std::string& fileName)
{
    return "--" + UploadBoundary + "\r\n" + "Content-Disposition: form-data; name=\"UploadedFile\"; filename=\""
        + QuotedHeaderFileName(fileName) + "\"\r\n" + "Content-Type: application/octet-stream\r\n\r\n";
}

// Succeeds only if the stream yields the full task->fileSize bytes. A file that has become shorter
// gives false, and one that has grown is read up to the recorded size.
bool ReadWholeFile(HttpRequestTask& task, std::string& out)
{
    // An earlier read to the end leaves the stream in a failed state, in which the seek and the
    // read would do nothing.
    task.fileStream.clear();
    task.fileStream.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(task.fileSize));
    if (task.fileSize > 0)
        task.fileStream.read(out.data(), static_cast<std::streamsize>(task.fileSize));
    // With an empty file no read takes place, so gcount() still tells of some earlier read. That
    // is why size 0 is accepted on its own.
    return static_cast<uint64_t>(task.fileStream.gcount()) == task.fileSize || task.fileSize == 0;
}

} // namespace

// Base64 is applied first, and the device encoding then covers the whole text, tags included. When
// the file cannot be read in full, the result is false and body stays as the caller passed it.
bool HttpSession::Impl::buildFormBody(const TaskPtr& task, std::string& body)
{
    std::string source;
    switch (task->method) {
    case RequestMethod::encodedUpload: {
        std::string file;
        if (!ReadWholeFile(*task, file))
            return false;
        source = ToBase64(file);
        break;
    }
    // In this mode task->body holds the decryption key, while the configuration itself comes from
    // the file stream.
    case RequestMethod::configRestore: {
        std::string file;
        if (!ReadWholeFile(*task, file))
            return false;
        // The devices expect the key between two identical opening tags.
        source = "<DecryptionKey>" + ToBase64(task->body) + "<DecryptionKey>" + "<ConfigFile>" + ToBase64(file)
            + "</ConfigFile>";
        break;
    }
    default:
        source = ToBase64(task->body);
        break;
    }
    // Devices read form bodies in exactly this encoding.
    body = BaseCommand::EncodeDeviceText(source);
    CLOG_DEBUG(m_logPrefix.c_str(), "Read encodedUpload ContentLength={}", body.size());
    return true;
}

// Starts the upload chain: request header, part header, file chunks, then the wait for the answer.
// Each write is started from the completion handler of the one before, so only one is in flight.
void HttpSession::Impl::asyncFileUploadHeader(const TaskPtr& task)
{
    const std::string fileName = UploadFileName(task->filePath);
    CLOG_DEBUG(m_logPrefix.c_str(), "asyncFileUplaod() Start, path={}, size={}, name={}", task->filePath,
               task->fileSize, fileName);
    auto& request = m_io->uploadRequest;
    // Starts from an empty request, so no field of an earlier upload, such as its authorization,
    // is carried over.
    request = {};
    request.version(11);
    request.method(http::verb::post);
    request.keep_alive(true);
    request.target(task->url);
    request.set(http::field::host, hostHeader(true));
    request.set(http::field::user_agent, "Corvane Morvax Agent(Boost.Beast/347)");
    request.set(http::field::connection, "keep-alive");
    if (m_digestAuth.isReady)
        request.set(http::field::authorization, m_digestAuth.authorization);
    request.set(http::field::content_type, "multipart/form-data; boundary=" + UploadBoundary);
    if (PartnerEditionEnabled() && !m_macAddress.empty()) {
        CLOG_DEBUG(m_logPrefix.c_str(),
                   "[HttpSession] asyncFileUplaodHeader : z4Support set mac address in the request = {}",
                   m_macAddress);
        request.set("NVR-Identify-ID", m_macAddress);
    }
    const std::string partHeader = MakeUploadPartHeader(fileName);
    // The length must match what is sent later to the byte: part header, file and closing line.
    // For an empty file it is just the sum of the two framing texts.
    request.content_length(partHeader.size() + task->fileSize + ClosingLine().size());
    // No data yet, but more is true: the body is still to come. With more false, the serializer
    // would take the body as finished.
    request.body().data = nullptr;
    request.body().size = 0;
    request.body().more = true;
    // The serializer refers to the request and does not copy it. Later steps feed it by changing
    // request.body(), so the request must stay in place until the upload ends.
    m_io->uploadSerializer = std::make_unique<http::request_serializer<http::buffer_body>>(request);
    // The deadline is set anew before each write, so timeoutSec limits a single step and not the
    // whole upload.
    m_io->tcp().expires_after(std::chrono::seconds(task->timeoutSec));

    // self keeps the session alive until the handler runs. The io and generation values are those
    // of the start, so the handler works on the connection it began with, even if m_io has changed
    // since.
    auto onHeader = [self = shared_from_this(), task, io = m_io, partHeader, generation = m_generation](
                        const boost::system::error_code& ec, std::size_t sent) {
        if (self->isStale(task, generation, ec))
            return;
        if (ec) {
            CLOG_ERROR(self->m_logPrefix.c_str(), "http_async_write_header() failed :: uri={}, ec={}", task->logUrl,
                       ec.message());
            self->failed(task, ec, 200);
            return;
        }
        CLOG_DEBUG(self->m_logPrefix.c_str(), "http_async_write_header() success, byteTransferred={}", sent);
        // The request body only points at memory, so the bytes must sit in a buffer that outlives
        // this handler, which the captured string does not.
        io->uploadBuffer.assign(partHeader.begin(), partHeader.end());
        auto& body = io->uploadRequest.body();
        body.data = io->uploadBuffer.data();
        body.size = io->uploadBuffer.size();
        body.more = true;
        io->tcp().expires_after(std::chrono::seconds(task->timeoutSec));
        auto onPartHeader = [self, task, io, generation](boost::system::error_code ec, std::size_t sent) {
            // need_buffer is the normal result here: the serializer has used up the buffer and, as
            // more is true, asks for the next one. It must be cleared before the checks below take
            // it for a failure.
            if (ec == http::error::need_buffer)
                ec = {};
            if (self->isStale(task, generation, ec))
                return;
            if (ec) {
                CLOG_ERROR(self->m_logPrefix.c_str(), "http_async_write()-content header failed :: uri={}, ec={}",
                           task->logUrl, ec.message());
                self->failed(task, ec, 200);
                return;
            }
            CLOG_DEBUG(self->m_logPrefix.c_str(), "http_async_write()-content header success, byteTransferred={}, done={}",
                       sent, io->uploadSerializer->is_done());
            self->asyncFileUploadContent(task);
        };
        self->withStream([&](auto& stream) { http::async_write(stream, *io->uploadSerializer, std::move(onPartHeader)); });
    };
    // The lambda refers to locals by reference, so withStream has to call it before it returns.
    withStream([&](auto& stream) { http::async_write_header(stream, *m_io->uploadSerializer, std::move(onHeader)); });
}

// Sends one chunk per call, and the stream's read position carries the progress from call to call.
// With 4096-byte chunks, a 10000-byte file goes out as 4096, 4096 and 1808 bytes plus the closing
// line, reported as 40, 81 and 100.
void HttpSession::Impl::asyncFileUploadContent(const TaskPtr& task)
{
    auto& buffer = m_io->uploadBuffer;
    buffer.resize(m_settings.uploadChunkSize);
    task->fileStream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    auto n = static_cast<std::size_t>(task->fileStream.gcount());
    // The end shows only when a read asks for more than is left. A file of exactly two chunks
    // therefore takes a third round, which reads 0 bytes and sends just the closing line.
    const bool eof = task->fileStream.eof();
    // A short last read sets the fail flag together with the end flag, so failure alone does not
    // mean a read error.
    if (task->fileStream.fail() && !eof) {
        CLOG_WARN(m_logPrefix.c_str(), "asyncFileUplaodContent() read stream failed, path={}, gc_count={}, eof={}",
                  task->filePath, n, eof);
        failed(task, http::error::bad_method, 200);
        return;
    }
    // After the short last read the stream is in a failed state and tellg() would return -1, so
    // the known size stands in for it.
    const uint64_t position = eof ? task->fileSize : static_cast<uint64_t>(task->fileStream.tellg());
    CLOG_DEBUG(m_logPrefix.c_str(), "asyncFileUplaodContent() sending fileUpload sendBytes={}, {}/{}", n, position,
               task->fileSize);
    if (eof) {
        // Cuts off the unused rest of the chunk, so that the closing line follows the last file
        // byte directly.
        buffer.resize(n);
        const std::string closing = ClosingLine();
        buffer.insert(buffer.end(), closing.begin(), closing.end());
        n += closing.size();
        CLOG_DEBUG(m_logPrefix.c_str(), "asyncFileUplaodContent() appending lastLine={}", n);
    }
    // An empty file is wholly sent once its closing line is: 100 %.
    const double progress = task->fileSize == 0 ? 100.0 : static_cast<double>(position) / task->fileSize * 100.0;
    auto& body = m_io->uploadRequest.body();
    body.data = buffer.data();
    body.size = n;
    // False on the last piece lets the serializer finish the message.
    body.more = !eof;
    m_io->tcp().expires_after(std::chrono::seconds(task->timeoutSec));
    auto handler = [self = shared_from_this(), task, io = m_io, eof, progress, generation = m_generation](
                       boost::system::error_code ec, std::size_t sent) {
        if (ec == http::error::need_buffer)
            ec = {};
        if (self->isStale(task, generation, ec))
            return;
        if (ec) {
            CLOG_ERROR(self->m_logPrefix.c_str(), "asyncFileUplaodContent() failed :: uri={}, ec={} timeout={}",
                       task->logUrl, ec.message(), task->timeoutSec);
            self->failed(task, ec, 200);
            return;
        }
        CLOG_DEBUG(self->m_logPrefix.c_str(), "asyncFileUplaodContent() success, byteTransferred={}, done={}", sent,
                   io->uploadSerializer->is_done());
        // The fraction is cut, not rounded, and the figure goes out only after its chunk has been
        // written.
        const std::string text =
            "Status=Uploading\r\nProgress=" + std::to_string(static_cast<int64_t>(progress)) + "\r\n";
        if (eof)
            CLOG_DEBUG(self->m_logPrefix.c_str(),
                       "asyncFileUplaodContent() eof, start to wait response from server, path={}", task->filePath);
        self->success(task, "text/plain", text, true);
        // The callback may have closed the session.
        if (self->isStale(task, generation, {}))
            return;
        if (eof)
            self->asyncReadHeader(task);
        else
            self->asyncFileUploadContent(task);
    };
    withStream([&](auto& stream) { http::async_write(stream, *m_io->uploadSerializer, std::move(handler)); });
}

// Saves an octet-stream body under task->filePath. A response of another type is left untouched,
// body included, so that its text can still reach the caller.
void HttpSession::Impl::deliverDownload(const TaskPtr& task, HttpResponse& response)
{
    if (response.contentType.find("octet-stream") == std::string::npos) {
        CLOG_INFO(m_logPrefix.c_str(), "HttpSession::success RequestMethod::download={}", task->logUrl);
        return;
    }
    // A new owner-only file takes the name: an older backup there is
    // replaced, a link there is not followed.
    std::string reason;
    if (!ReplacingFileWriter::Write(task->filePath, response.body.data(), response.body.size(), &reason)) {
        // A full disk must not pass for a saved file.
        CLOG_WARN(m_logPrefix.c_str(), "Can not write file, path={}, {}", task->filePath, reason);
        response.isFailed = true;
        response.errorCode = http::error::bad_method;
    }
    // Emptied after a failed write too, so the file content does not travel on with the response.
    response.body.clear();
}

} // namespace Corvane::Device
