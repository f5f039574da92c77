// Configuration backup (device -> local file) and restore (local file ->
// device), on the upload session, which each transfer closes and reopens.
//
// A password protects the file on the device side. When the device wants it
// RSA-encrypted (its attributes say so), the key is fetched on the general
// session first; if no usable key comes back the operation stops with an
// error instead of going on without the password the operator asked for,
// and nothing is written or sent. Neither the password nor its encrypted
// form is logged.

#include "DeviceConfigBackupRestore.h"

#include "DeviceOperationTask.h"
#include "HttpSession.h"
#include "Log.h"
#include "SecurityManager.h"
#include "cgis/SecurityCgi.h"
#include "cgis/SystemMaintenanceCgi.h"

#include <Responses/DeviceMaintenanceResponses.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Device {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// A path for a log line: NUL bytes shown as "\0".
std::string Printable(const std::string& path)
{
    std::string out;
    for (const char c : path) {
        if (c == '\0')
            out += "\\0";
        else
            out.push_back(c);
    }
    return out;
}

template <class Request>
using TransferStep = void (*)(MorvaxDeviceClientImpl&, const std::shared_ptr<Request>&, const ResponseHandler&);

// Fetches the key, replaces the request's password by its encrypted form
// and runs `next`; stops with NotSupportDevice when it cannot encrypt.
template <class Request>
void EncryptThen(MorvaxDeviceClientImpl& client, const std::shared_ptr<Request>& request,
                 const ResponseHandler& handler, const char* logLine, TransferStep<Request> next)
{
    CLOG_INFO(client.logPrefix().c_str(), "{}", logLine);
    auto rsa = std::make_shared<SecurityRsa>(client.logPrefix());
    auto encrypt = [weak = client.weak_from_this(), rsa, request, handler, next] {
        auto self = weak.lock();
        if (!self)
            return;
        std::string cipher;
        if (!rsa->publicKey().empty())
            cipher = SecurityManager::EncryptPassword(rsa->publicKey(), request->password);
        if (cipher.empty()) {
            CLOG_ERROR(self->logPrefix().c_str(),
                       "No usable RSA key from the device: stopped instead of transferring the configuration "
                       "without its password");
            AnswerNow<ResponseBase>(handler, ErrorCode::NotSupportDevice);
            return;
        }
        request->password = std::move(cipher);
        next(*self, request, handler);
    };
    client.asyncRequest(client.httpConfigSession(), rsa, handler, std::move(encrypt), AsyncRequestType::Get, false,
                        nullptr, 10);
}

void BackupInternal(MorvaxDeviceClientImpl& client, const std::shared_ptr<DeviceConfigBackupRequest>& request,
                    const ResponseHandler& handler)
{
    CLOG_INFO(client.logPrefix().c_str(), "MorvaxDeviceClientImpl::DeviceConfigBackupInternal");
    // Ends whatever transfer runs on the session (it reports its failure).
    client.httpUploadSession()->close();
    auto command = std::make_shared<ConfigBackupControl>(client.logPrefix(), request);
    const auto kind = request->password.empty() ? AsyncRequestType::Download : AsyncRequestType::PostDownload;
    client.asyncRequest(client.httpUploadSession(), command, handler, nullptr, kind, false, nullptr, 60);
}

void RestoreInternal(MorvaxDeviceClientImpl& client, const std::shared_ptr<DeviceConfigRestoreRequest>& request,
                     const ResponseHandler& handler)
{
    CLOG_INFO(client.logPrefix().c_str(), "MorvaxDeviceClientImpl::DeviceConfigRestoreInternal");
    CLOG_INFO(client.logPrefix().c_str(), "Start to restore device configruation!!");
    client.httpUploadSession()->close();
    auto command = std::make_shared<ConfigRestoreControl>(client.logPrefix(), request);
    const auto kind =
        request->password.empty() ? AsyncRequestType::EncodedUpload : AsyncRequestType::ConfigRestore;
    client.asyncRequest(client.httpUploadSession(), command, handler, nullptr, kind, false, nullptr, 60);
}

} // namespace

namespace {

bool HasParentComponent(const std::string& path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool IsPlainFilePath(const std::string& path)
{
    // A NUL byte would end the path the system opens early.
    return !path.empty() && !HasParentComponent(path) && path.find('\0') == std::string::npos;
}

bool SanitiseBackupFilePath(std::string& path, bool& nameChanged)
{
    nameChanged = false;
    if (path.empty() || HasParentComponent(path))
        return false;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('\0') < nameStart)
        return false;
    std::string name = path.substr(nameStart);
    const auto kept = std::remove(name.begin(), name.end(), '\0');
    nameChanged = kept != name.end();
    name.erase(kept, name.end());
    if (name.empty() || name == "." || name == "..")
        return false;
    path.replace(nameStart, std::string::npos, name);
    return true;
}

void MorvaxDeviceClientImpl::DeviceConfigBackup(const std::shared_ptr<DeviceConfigBackupRequest>& request,
                                                const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceConfigBackupResponse>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        bool nameChanged = false;
        if (!SanitiseBackupFilePath(request->filePath, nameChanged)) {
            CLOG_ERROR(client.logPrefix().c_str(), "DeviceConfigBackup():: unusable file path={}",
                       Printable(request->filePath));
            AnswerNow<DeviceConfigBackupResponse>(handler, ErrorCode::InvalidRequest);
            return;
        }
        if (nameChanged)
            CLOG_WARN(client.logPrefix().c_str(), "DeviceConfigBackup():: file name changed to path={}",
                      request->filePath);
        // Every step answers through this, whichever response it holds.
        const ResponseHandler answer = [handler, path = request->filePath,
                                        nameChanged](const std::shared_ptr<ResponseBase>& response) {
            auto backup = std::make_shared<DeviceConfigBackupResponse>();
            backup->errorCode = response ? response->errorCode : ErrorCode::NetworkError;
            backup->filePath = path;
            backup->fileNameChanged = nameChanged;
            Reply(handler, backup);
        };
        if (client.attributes().configBackupKeyEncrypted && !request->password.empty())
            EncryptThen<DeviceConfigBackupRequest>(client, request, answer,
                                                   "MorvaxDeviceClientImpl::DeviceConfigBackupGetRsa", BackupInternal);
        else
            BackupInternal(client, request, answer);
    });
}

void MorvaxDeviceClientImpl::DeviceConfigRestore(const std::shared_ptr<DeviceConfigRestoreRequest>& request,
                                                 const ResponseHandler& handler)
{
    RunOnClientStrand<ResponseBase>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        if (!IsPlainFilePath(request->filePath)) {
            CLOG_ERROR(client.logPrefix().c_str(), "DeviceConfigRestore():: unusable file path={}",
                       Printable(request->filePath));
            AnswerNow<ResponseBase>(handler, ErrorCode::InvalidRequest);
            return;
        }
        // A backup this client downloaded is at most a reply's length; a
        // larger file, a folder or a pipe is no backup of a device.
        struct stat info {};
        const std::size_t largest = HttpSessionSettings{}.bodyLimit;
        if (::stat(request->filePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)
            || static_cast<std::uint64_t>(info.st_size) > largest) {
            CLOG_ERROR(client.logPrefix().c_str(),
                       "DeviceConfigRestore():: not a regular file of at most {} bytes, path={}", largest,
                       Printable(request->filePath));
            AnswerNow<ResponseBase>(handler, ErrorCode::InCompatibleFile);
            return;
        }
        if (client.attributes().configRestoreKeyEncrypted && !request->password.empty())
            EncryptThen<DeviceConfigRestoreRequest>(
                client, request, handler, "MorvaxDeviceClientImpl::DeviceConfigRestoreGetRsa", RestoreInternal);
        else
            RestoreInternal(client, request, handler);
    });
}

} // namespace Corvane::Device
