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

#include <string_view>

namespace Corvane::Device {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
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

bool IsPlainFilePath(const std::string& path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return !path.empty();
}

bool SanitiseBackupFilePath(std::string& path)
{
    if (!IsPlainFilePath(path))
        return false;
    std::size_t nameStart = path.size();
    while (nameStart > 0 && !IsSeparator(path[nameStart - 1]))
        --nameStart;
    std::string name = path.substr(nameStart);
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
            c = '_';
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    if (name.empty())
        return false;
    path.replace(nameStart, std::string::npos, name);
    return true;
}

void MorvaxDeviceClientImpl::DeviceConfigBackup(const std::shared_ptr<DeviceConfigBackupRequest>& request,
                                                const ResponseHandler& handler)
{
    RunOnClientStrand<ResponseBase>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        if (!SanitiseBackupFilePath(request->filePath)) {
            CLOG_ERROR(client.logPrefix().c_str(), "DeviceConfigBackup():: unusable file path={}", request->filePath);
            AnswerNow<ResponseBase>(handler, ErrorCode::InvalidRequest);
            return;
        }
        if (client.attributes().configBackupKeyEncrypted && !request->password.empty())
            EncryptThen<DeviceConfigBackupRequest>(client, request, handler,
                                                   "MorvaxDeviceClientImpl::DeviceConfigBackupGetRsa", BackupInternal);
        else
            BackupInternal(client, request, handler);
    });
}

void MorvaxDeviceClientImpl::DeviceConfigRestore(const std::shared_ptr<DeviceConfigRestoreRequest>& request,
                                                 const ResponseHandler& handler)
{
    RunOnClientStrand<ResponseBase>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        if (!IsPlainFilePath(request->filePath)) {
            CLOG_ERROR(client.logPrefix().c_str(), "DeviceConfigRestore():: unusable file path={}", request->filePath);
            AnswerNow<ResponseBase>(handler, ErrorCode::InvalidRequest);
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
