// Change of the password of the account the client logs in with, on the
// general session: the device's RSA key, the account's index in the user
// list, then the update.
//
// The new password is RSA-encrypted with the device's key, as the POST body
// of the update, when the device gave a usable key. Otherwise the device
// takes it in clear as the "Password" value of the update's target (a GET),
// and the client sends that only over HTTPS or once the operator confirmed
// sending it over plain HTTP. It never appears in a log line: logged
// targets mask the Password value.

#include "DeviceOperationTask.h"

#include "Log.h"
#include "SecurityManager.h"
#include "cgis/SecurityCgi.h"

namespace Corvane::Device {

namespace {

void SendUpdate(MorvaxDeviceClientImpl& client, const std::shared_ptr<DeviceChangeUserPasswordRequest>& request,
                const ResponseHandler& handler, const SecurityRsa& rsa, const SecurityUserView& view)
{
    const auto user = view.users().find(view.userId());
    if (user == view.users().end()) {
        view.response()->errorCode = ErrorCode::InvalidRequest;
        Reply(handler, view.response());
        return;
    }
    std::string cipher;
    if (!rsa.publicKey().empty())
        cipher = SecurityManager::EncryptPassword(rsa.publicKey(), request->password);

    const char* prefix = client.logPrefix().c_str();
    std::shared_ptr<SecurityUserUpdate> update;
    AsyncRequestType kind = AsyncRequestType::Post;
    if (!cipher.empty()) {
        update = std::make_shared<SecurityUserUpdate>(client.logPrefix(), user->second, view.userId(),
                                                      PasswordForm::Encrypted, std::move(cipher));
    } else if (client.connectionInfo().isSSL || request->unencryptedConfirmed) {
        CLOG_WARN(prefix, "No usable RSA key from the device: the new password goes unencrypted in the request ({})",
                  client.connectionInfo().isSSL ? "over HTTPS" : "over plain HTTP, as the operator confirmed");
        update = std::make_shared<SecurityUserUpdate>(client.logPrefix(), user->second, view.userId(),
                                                      PasswordForm::Plain, request->password);
        kind = AsyncRequestType::Get;
    } else {
        CLOG_ERROR(prefix, "No usable RSA key from the device: the new password is not sent unencrypted over plain "
                           "HTTP without the operator's confirmation");
        AnswerNow<ResponseBase>(handler, ErrorCode::NotSupportDevice);
        return;
    }
    client.asyncRequest(client.httpConfigSession(), update, handler, [] {}, kind, false, nullptr, 10);
}

} // namespace

void MorvaxDeviceClientImpl::DeviceChangeUserPassword(const std::shared_ptr<DeviceChangeUserPasswordRequest>& request,
                                                      const ResponseHandler& handler)
{
    RunOnClientStrand<ResponseBase>(*this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
        // The key step goes on whatever the device answers (no key, a
        // failure, an HTTP error); only a disconnected device ends it.
        auto rsa = std::make_shared<SecurityRsa>(client.logPrefix());
        auto afterKey = [weak = client.weak_from_this(), request, handler, rsa] {
            auto self = weak.lock();
            if (!self)
                return;
            auto view = std::make_shared<SecurityUserView>(self->logPrefix(), self->connectionInfo().user);
            auto afterView = [weak, request, handler, rsa, view] {
                if (auto alive = weak.lock())
                    SendUpdate(*alive, request, handler, *rsa, *view);
            };
            self->asyncRequest(self->httpConfigSession(), view, handler, std::move(afterView),
                               AsyncRequestType::Get, false, nullptr, 10);
        };
        client.asyncRequest(client.httpConfigSession(), rsa, handler, std::move(afterKey), AsyncRequestType::Get,
                            false, nullptr, 10);
    });
}

} // namespace Corvane::Device
