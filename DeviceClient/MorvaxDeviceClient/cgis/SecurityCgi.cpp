/*
 * Builds the security.cgi requests for the public key, the user list, a password update and the
 * password expiry, and turns the replies into members or a response. Each class hands itself to
 * BaseCommand as the parser of its reply, except SecurityUserUpdate, which passes nullptr and has
 * none. The parse methods only fill members; ProcessPost and the accessors read them, so they mean
 * something only after parsing. SecurityUserUpdate takes the kind of index text that
 * SecurityUserView::users() holds, so the list is read before an update is built.
 */
#include "cgis/SecurityCgi.h"

#include "Log.h"
#include "cgis/CgiUri.h"
#include "cgis/NameValueText.h"

#include <rapidjson/document.h>

#include <vector>

namespace Corvane::Device {

namespace {

// Pieces between separators, empty pieces kept ("a..b" gives three).
std::vector<std::string> SplitKeepEmpty(const std::string& text, char separator)
{
    // "Users.3" gives "Users" and "3". Empty text gives one empty piece, so the result has at
    // least one element.
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        // After a trailing separator, start equals the text length: find then returns npos and
        // substr gives an empty last piece instead of throwing.
        start = end + 1;
    }
}

} // namespace

// --- SecurityRsa ------------------------------------------------------------

SecurityRsa::SecurityRsa(std::string logPrefix)
    : BaseCommand(static_cast<JsonParser*>(this), std::move(logPrefix), std::make_shared<ResponseBase>(), true, true)
{
}

SecurityRsa::~SecurityRsa() = default;

std::string SecurityRsa::RequestUri()
{
    return "/vlk-cgi/security.cgi?msubmenu=rsa&action=view";
}

std::shared_ptr<ResponseBase> SecurityRsa::ProcessPost()
{
    // The key is not looked at here, so the caller has to test publicKey() for emptiness itself.
    return nullptr;
}

bool SecurityRsa::parseJson(const rapidjson::Document& document)
{
    // FindMember may only be called on an object, so this test comes first. Returning true keeps a
    // reply of another shape from counting as a parse failure.
    if (!document.IsObject())
        return true;
    const auto key = document.FindMember("PublicKey");
    if (key != document.MemberEnd() && key->value.IsString())
        m_publicKey.assign(key->value.GetString(), key->value.GetStringLength());
    return true;
}

// --- SecurityUserView ---------------------------------------------------------

SecurityUserView::SecurityUserView(std::string logPrefix, std::string userId)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::make_shared<ResponseBase>())
    , m_userId(std::move(userId))
{
}

SecurityUserView::~SecurityUserView() = default;

std::string SecurityUserView::RequestUri()
{
    // The id is encoded so that a character such as "&" in it stays part of the value and does not
    // start another parameter.
    return "/vlk-cgi/security.cgi?msubmenu=users&action=view&UserID="
        + CgiUri::EncodeQueryComponent(m_userId);
}

std::shared_ptr<ResponseBase> SecurityUserView::ProcessPost()
{
    // parseIni must have filled m_users by now. The match is exact, letter case included: "Admin"
    // is not found when the device lists "admin", and an empty list ends in InvalidRequest.
    if (m_users.count(m_userId) != 0)
        return nullptr;
    m_response->errorCode = ErrorCode::InvalidRequest;
    return m_response;
}

bool SecurityUserView::parseIni(const NameValueText& table)
{
    // Lines look like "Users.<index>=<user id>/<more fields>".
    for (const auto& [key, value] : table.m_valueList) {
        // "Users.0" gives two pieces and the second is the index, kept as text. "Users" (one
        // piece) or "Users.0.Name" (three) is logged and skipped, and the other lines are still
        // read.
        const auto keyParts = SplitKeepEmpty(key, '.');
        if (keyParts.size() != 2) {
            CLOG_ERROR(m_logPrefix.c_str(), "Failed to find a exact index : {}", key);
            continue;
        }
        // "admin/1/0" is stored under "admin". Without a slash, find returns npos and substr takes
        // the whole value. emplace leaves an existing entry alone, which is what makes the first
        // index win; an assignment would let the last one win.
        m_users.emplace(value.substr(0, value.find('/')), keyParts[1]);
    }
    return true;
}

// --- SecurityUserUpdate -------------------------------------------------------

SecurityUserUpdate::SecurityUserUpdate(std::string logPrefix, std::string index, std::string userId,
                                       PasswordForm form, std::string password)
    : BaseCommand(nullptr, std::move(logPrefix), std::make_shared<ResponseBase>())
    , m_index(std::move(index))
    , m_userId(std::move(userId))
    , m_form(form)
    , m_password(std::move(password))
{
}

SecurityUserUpdate::~SecurityUserUpdate() = default;

// With index "3" and user "admin" the encrypted form ends in
// "&Index=3&UserID=admin&IsPasswordEncrypted=True", and the cipher bytes follow in RequestBody.
// Both methods choose by m_form and have to agree, or the password would be sent twice or not at
// all.
std::string SecurityUserUpdate::RequestUri()
{
    // The index comes from the device; encoded, it stays one value.
    // A plain password is a value of the target; logged targets mask it
    // (CgiUri::Redacted).
    return "/vlk-cgi/security.cgi?msubmenu=users&action=update&Index=" + EncodeUriValue(m_index)
        + "&UserID=" + CgiUri::EncodeQueryComponent(m_userId)
        + (m_form == PasswordForm::Encrypted ? std::string("&IsPasswordEncrypted=True")
                                             : "&Password=" + CgiUri::EncodeQueryComponent(m_password));
}

std::string SecurityUserUpdate::RequestBody()
{
    // The string carries raw cipher bytes, which may include zeros, so it must be handled by its
    // length and not as a C string.
    return m_form == PasswordForm::Encrypted ? m_password : std::string();
}

std::shared_ptr<ResponseBase> SecurityUserUpdate::ProcessPost()
{
    // There is no parser for this command, so nothing in a reply's text can change the result set
    // here.
    m_response->errorCode = ErrorCode::Success;
    return m_response;
}

// --- DevicePasswordExpiryView -------------------------------------------------

DevicePasswordExpiryView::DevicePasswordExpiryView(std::string logPrefix)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix),
                  std::make_shared<DeviceGetPasswordExpiryResponse>())
{
}

DevicePasswordExpiryView::~DevicePasswordExpiryView() = default;

std::string DevicePasswordExpiryView::RequestUri()
{
    return "/vlk-cgi/security.cgi?msubmenu=passwordexpiry&action=view";
}

std::shared_ptr<ResponseBase> DevicePasswordExpiryView::ProcessPost()
{
    // The cast holds because the constructor creates a DeviceGetPasswordExpiryResponse; changing
    // the type there means changing it here. Keys missing from the reply go out as the member
    // defaults, false and 0.
    auto& response = static_cast<DeviceGetPasswordExpiryResponse&>(*m_response);
    response.passwordExpired = m_expired;
    response.defaultExpiryDurationSettingInMonths = m_months;
    response.errorCode = ErrorCode::Success;
    return m_response;
}

bool DevicePasswordExpiryView::parseIni(const NameValueText& table)
{
    // The two keys may come in any order and others are ignored. A missing PasswordExpired leaves
    // m_expired false, whereas a present but unknown value, even "false" in lower case, sets it to
    // true.
    for (const auto& [key, value] : table.m_valueList) {
        if (key == "PasswordExpired") {
            // Only the exact "False" means not expired: an unknown answer
            // keeps the operator asked to change the password.
            m_expired = value != "False";
        } else if (key == "DefaultExpiryDurationSettingInMonths") {
            // The result of the conversion is ignored, so a malformed number does not fail the
            // parse or lose the expired flag.
            tryStoi(value, m_months, 0);
        }
    }
    return true;
}

// --- DeviceExtendPasswordExpirationAction -------------------------------------

DeviceExtendPasswordExpirationAction::DeviceExtendPasswordExpirationAction(std::string logPrefix)
    : BaseCommand(static_cast<IniParser*>(this), std::move(logPrefix), std::make_shared<ResponseBase>())
{
}

DeviceExtendPasswordExpirationAction::~DeviceExtendPasswordExpirationAction() = default;

std::string DeviceExtendPasswordExpirationAction::RequestUri()
{
    // The device restarts the period it has configured; 0 asks for no new one.
    return "/vlk-cgi/security.cgi?msubmenu=passwordexpiry&action=set&ExpiryDurationSettingInMonths=0";
}

std::shared_ptr<ResponseBase> DeviceExtendPasswordExpirationAction::ProcessPost()
{
    // Reaching this point is what counts as success; no value from the reply is consulted.
    m_response->errorCode = ErrorCode::Success;
    CLOG_DEBUG(m_logPrefix.c_str(), "DeviceExtendPasswordExpiration()::ProcessPost() response->errorCode={}",
               static_cast<int>(m_response->errorCode));
    return m_response;
}

bool DeviceExtendPasswordExpirationAction::parseIni(const NameValueText&)
{
    // Nothing in the reply is needed, so whatever names and values it holds are accepted.
    return true;
}

} // namespace Corvane::Device
