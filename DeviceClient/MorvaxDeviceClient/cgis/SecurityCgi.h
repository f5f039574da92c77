#pragma once

// security.cgi: the device's RSA public key, its user list and the update
// of one user's password, and the password-expiry view and extension.
//
// Passwords travel only in request bodies, never in a request target: the
// targets are written to the log.

#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"
#include "cgis/JsonParser.h"

#include <Responses/DeviceMaintenanceResponses.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Corvane::Device {

// The device's public key (PEM text). Read whatever the device answers: a
// failure, an HTTP error or a reply without a key leave the key empty and
// still let the caller's next step run (ProcessPost answers nothing).
class SecurityRsa : public BaseCommand, public JsonParser
{
public:
    explicit SecurityRsa(std::string logPrefix);
    ~SecurityRsa() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;

    const std::string& publicKey() const { return m_publicKey; }

private:
    std::string m_publicKey;
};

// The device's index of one user id, from its user list.
class SecurityUserView : public BaseCommand, public IniParser
{
public:
    SecurityUserView(std::string logPrefix, std::string userId);
    ~SecurityUserView() override;

    std::string RequestUri() override;
    // None when the user was found (the chain goes on); otherwise the
    // response with InvalidRequest.
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

    const std::string& userId() const { return m_userId; }
    // user id -> index text; a user listed twice keeps its first index.
    const std::unordered_map<std::string, std::string>& users() const { return m_users; }

private:
    std::string m_userId;
    std::unordered_map<std::string, std::string> m_users;
};

// How the new password travels in the update.
enum class PasswordForm {
    Encrypted, // RSA cipher bytes as the POST body; target ends "&IsPasswordEncrypted=True"
    Plain,     // the password itself, percent-encoded, as the target's "Password" value (a GET)
};

class SecurityUserUpdate : public BaseCommand
{
public:
    SecurityUserUpdate(std::string logPrefix, std::string index, std::string userId, PasswordForm form,
                       std::string password);
    ~SecurityUserUpdate() override;

    std::string RequestUri() override;
    std::string RequestBody() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;

private:
    std::string m_index;
    std::string m_userId;
    PasswordForm m_form;
    std::string m_password;
};

class DevicePasswordExpiryView : public BaseCommand, public IniParser
{
public:
    explicit DevicePasswordExpiryView(std::string logPrefix);
    ~DevicePasswordExpiryView() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;

private:
    bool m_expired = false;
    std::int32_t m_months = 0;
};

// Restarts the expiry period of the account's password.
class DeviceExtendPasswordExpirationAction : public BaseCommand, public IniParser
{
public:
    explicit DeviceExtendPasswordExpirationAction(std::string logPrefix);
    ~DeviceExtendPasswordExpirationAction() override;

    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseIni(const NameValueText& table) override;
};

} // namespace Corvane::Device
