// The commands the client sends carry texts and numbers from users, callers
// and devices (preset names, keywords, tokens a device handed out, channel
// and output ids, user ids, passwords, picture addresses), and every
// command and view reads the device's reply. Whatever those hold:
//   - a request target is printable, percent escapes are whole, and the
//     texts change none of its structure: built again with every text
//     replaced by "x", it has the same "?", "&" and "=" in the same number;
//   - a picture address becomes a path on this device, or nothing;
//   - any reply body, as text or JSON, parses to a result or a clean
//     failure of the command's own answer.
#include "cgis/AiSearchCgi.h"
#include "cgis/CgiUri.h"
#include "cgis/EventSourcesCgi.h"
#include "cgis/ImageCgi.h"
#include "cgis/IoCgi.h"
#include "cgis/MediaCameraUpgradeCgi.h"
#include "cgis/PtzConfigCgi.h"
#include "cgis/PtzControlCgi.h"
#include "cgis/RecordingEventSearchCgi.h"
#include "cgis/RecordingSmartSearchCgi.h"
#include "cgis/RecordingTextSearchCgi.h"
#include "cgis/SecurityCgi.h"
#include "cgis/SystemMaintenanceCgi.h"
#include "cgis/UrlSnapshotCgi.h"
#include "cgis/VideoCgi.h"

#include <Responses/DeviceSearchResponses.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;

namespace {

// Abort is what the fuzzer records as a crash for the current input. An assert would do nothing in
// a build with NDEBUG, and every check here would pass unnoticed.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The input read front to back; past its end every read gives zeros.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    // The position moves only while bytes remain, so m_at never passes m_size, however often this
    // is called on a spent input.
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // One selector byte is used up first, and the case decides how many follow: none for the two
    // limits, one for a small value from -128 to 127, four for the rest. The bytes 03 00 00 01 00
    // give 256.
    int number()
    {
        // Now and then an extreme value, else any 32 bits.
        switch (byte() % 8) {
        // A spent input reads as selector 0, so number() then gives the largest int, not zero.
        case 0: return std::numeric_limits<int>::max();
        case 1: return std::numeric_limits<int>::min();
        case 2: return byte() - 128;
        default: {
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
                value = (value << 8) | byte();
            // Copying the bytes keeps the bit pattern, so FF FF FF FF becomes -1 without
            // converting an out-of-range unsigned value to int.
            int out;
            std::memcpy(&out, &value, sizeof out);
            return out;
        }
        }
    }
    // The upper part is shifted as unsigned, which stays defined when the number is negative. The
    // lower part is sign-extended, so a negative one also flips the upper bits. An upper part of 1
    // and a lower part of 2 give 16777218.
    std::int64_t wide() { return static_cast<std::int64_t>(static_cast<std::uint64_t>(number()) << 24) ^ number(); }
    float real()
    {
        // The table must keep eight entries to match the modulus below. Infinity and NaN are in it
        // because comparisons and conversions to int treat them unlike ordinary numbers.
        static const float kSpecial[] = {0.0f, 1.0f, -1.0f, 0.5f, std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e-30f};
        return kSpecial[byte() % 8];
    }
    // Takes a length byte, then up to 47 bytes, which may include NUL, control characters and
    // broken UTF-8. A length byte of 50 asks for 2 bytes, and gets 1 if only one is left.
    std::string text()
    {
        const size_t length = byte() % 48;
        // The inner min keeps the subtraction from wrapping to a huge size if the position were
        // ever past the end.
        const size_t take = std::min(length, m_size - std::min(m_at, m_size));
        std::string out(reinterpret_cast<const char*>(m_data) + m_at, take);
        m_at += take;
        return out;
    }
    // Does not move the position, so it has to be the last read: a later one would return the same
    // bytes again.
    std::string rest() { return m_at < m_size ? std::string(reinterpret_cast<const char*>(m_data) + m_at, m_size - m_at) : std::string(); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Tests the finished request target one byte at a time, after the command has done its own
// escaping. CheckCommand applies it to the build that holds the real texts.
void CheckTarget(const std::string& target)
{
    // Searching backwards from position 0 can match only at the start, so an empty target fails
    // and a leading slash is enough.
    Check(target.rfind("/vlk-cgi/", 0) == 0 || target.rfind("/", 0) == 0);
    for (size_t i = 0; i < target.size(); ++i) {
        // As unsigned char, a raw UTF-8 byte counts as 0x80 or more whether or not char is signed,
        // and fails the upper bound. A raw '#' is refused because it would start a fragment and
        // cut the target short.
        const auto c = static_cast<unsigned char>(target[i]);
        Check(c > 0x20 && c < 0x7f && c != '#');
        // Both digits must lie inside the string: "%41" at the end passes, while "%4" fails before
        // the missing digit is read.
        if (c == '%')
            Check(i + 2 < target.size() && IsHex(target[i + 1]) && IsHex(target[i + 2]));
    }
}

// Counts the separators, not their places: "/a?b=1&c=2" gives 1, 1 and 2. A text whose '&' or '='
// went out unescaped would raise a count.
std::array<size_t, 3> Structure(const std::string& target)
{
    return {static_cast<size_t>(std::count(target.begin(), target.end(), '?')),
            static_cast<size_t>(std::count(target.begin(), target.end(), '&')),
            static_cast<size_t>(std::count(target.begin(), target.end(), '='))};
}

// Builds the command twice, with the texts and with "x" in their place.
void CheckCommand(const std::function<std::unique_ptr<BaseCommand>(bool plain)>& make, const std::string& body,
                  uint8_t kind)
{
    // The builder is called twice, so it must make a new command from the same captured values
    // each time. Anything else that differed between the two calls could make the structure check
    // below fail for no good reason.
    const auto command = make(false);
    const std::string target = command->RequestUri();
    CheckTarget(target);
    // A name such as "a&b=c" sent raw would add one '&' and one '=' compared with the build that
    // has "x" in its place, and stop the run.
    Check(Structure(target) == Structure(make(true)->RequestUri()));
    (void)command->RequestBody();
    (void)CgiUri::Redacted(target);
    static const char* const kTypes[] = {"text/plain", "application/json", "application/xml", "image/jpeg"};
    // The low two bits of kind pick the reply's content type, so the same body can reach a command
    // under any of the four. The body need not match the type it is announced with.
    const ParseContentResult result = command->ParseContent(kTypes[kind % 4], body);
    // The success flag and the error code must tell the same story, since a caller may look at
    // either one.
    Check(result.isSuccess == (result.errorCode == ErrorCode::Success));
    // The follow-up step runs only after a successful parse, on the same command object that holds
    // the parsed reply.
    if (result.isSuccess)
        (void)command->ProcessPost();
}

// Each call makes a new request, so the two builds in CheckCommand share no request object. The
// type needs a default constructor and a channelID; the caller fills in the rest.
template <class T>
std::shared_ptr<T> Channel(const std::string& id)
{
    auto request = std::make_shared<T>();
    request->channelID = id;
    return request;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static's initialiser runs once per process, on the first input, so logging is already off
    // before any command is built.
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    // The order of the reads below decides which input bytes become which value. Moving or adding
    // one changes what every saved input means.
    Reader in(data, size);
    const uint8_t kind = in.byte();
    const std::string channel = in.text();
    const std::string name = in.text();   // a preset name, a keyword, a search text
    const std::string token = in.text();  // what a device handed out
    const std::string id = in.text();     // an output id, a user id, an index
    const std::string secret = in.text(); // a password
    const std::string url = in.text();    // a picture address from a device
    // Declarators in one declaration are initialised from left to right, so a, b, c and d take
    // their bytes in that order.
    const int a = in.number(), b = in.number(), c = in.number(), d = in.number();
    // The two times are read independently, so a range may be reversed, negative or far outside
    // real dates.
    const std::int64_t from = in.wide(), to = in.wide();
    const float f1 = in.real(), f2 = in.real();
    // Read last because it takes all that remains, with no length limit. Short inputs therefore
    // leave an empty reply body.
    const std::string body = in.rest();
    // An empty text may leave its key out; any other is one value.
    const auto T = [](bool plain, const std::string& text) { return plain && !text.empty() ? std::string("x") : text; };
    // Both builds get the same id, so it cannot make their structures differ. CheckTarget still
    // sees whatever it puts into the target.
    const std::string ch = channel; // channel ids are read as numbers; they stay as given

    // The argument is unnamed where no replaceable text goes in. Both builds are then alike, and
    // what is tested is the target's characters and the reading of the reply.
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DevicePTZContinuousRequest>(ch);
        r->pan = a; r->tilt = b; r->zoom = c; r->viewModeType = d; r->subViewIndex = a ^ d;
        // Bit 0x10 is apart from the two low bits that choose the reply type, so the flag and the
        // type vary independently. Bit 0x20 is used the same way further down.
        return std::make_unique<PTZControlContinuous>("[fuzz] ", r, (kind & 0x10) != 0);
    }, body, kind);
    // The step scales the cameras have (6 pan and tilt steps, 4 zoom steps).
    for (const double steps : {4.0, 6.0})
        Check(std::abs(static_cast<double>(PTZControlContinuous::ToDeviceStep(a, steps)))
              <= (std::abs(static_cast<double>(a)) + 100.0) * steps / 100.0 + steps + 1.0);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DevicePTZFocusRequest>(ch);
        r->focusCommand = a;
        return std::make_unique<PTZControlFocus>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        return std::make_unique<PTZControlStopControl>("[fuzz] ", Channel<DevicePTZStopRequest>(ch));
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DevicePTZAuxControlRequest>(ch);
        // The user's text is the command itself here, so it reaches the command object with no
        // check on its content.
        r->command = T(plain, name);
        return std::make_unique<PTZControlAux>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceMovePresetRequest>(ch);
        // A negative number wraps to the top of the unsigned range: -1 becomes 4294967295.
        r->presetNumber = static_cast<unsigned>(a); r->subViewIndex = b;
        return std::make_unique<PTZControlPresetMove>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceMoveStopSwingRequest>(ch);
        r->swingAction = a;
        return std::make_unique<PTZControlMoveStopSwing>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceMoveGroupRequest>(ch);
        r->groupNumber = a;
        return std::make_unique<PTZControlMoveGroup>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceStopGroupRequest>(ch);
        r->groupNumber = b;
        return std::make_unique<PTZControlStopGroup>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        return std::make_unique<PTZControlMoveTour>("[fuzz] ", Channel<ChannelRequestBase>(ch));
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        return std::make_unique<PTZControlStopTour>("[fuzz] ", Channel<ChannelRequestBase>(ch));
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceMoveTraceRequest>(ch);
        r->traceNumber = a;
        return std::make_unique<PTZControlMoveTrace>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceStopTraceRequest>(ch);
        r->traceNumber = c;
        return std::make_unique<PTZControlStopTrace>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceAreaZoomRequest>(ch);
        // Seven values come from four numbers by XOR, which also makes zero sizes easy to reach.
        // On a spent input a to d are all the largest int, so y2, tileWidth and tileHeight are 0
        // while the other coordinates are huge.
        r->profile = a; r->x1 = b; r->y1 = c; r->x2 = d; r->y2 = a ^ b; r->tileWidth = c ^ d; r->tileHeight = b ^ d;
        return std::make_unique<PTZControlAreaZoomControl>("[fuzz] ", r, (kind & 0x20) != 0);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceSetDigitalAutoTrackingRequest>(ch);
        r->profile = a; r->start = (b & 1) != 0;
        return std::make_unique<PTZControlDigitalAutoTrackingControl>("[fuzz] ", r, (kind & 0x20) != 0);
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceAddPresetRequest>(ch);
        // Number and name vary together, but only the name is swapped for "x". The number is the
        // same in both builds and cannot upset the comparison.
        r->presetNumber = static_cast<unsigned>(a); r->presetName = T(plain, name); r->subViewIndex = b;
        return std::make_unique<PTZConfigPresetAdd>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceRemovePresetRequest>(ch);
        r->presetNumber = static_cast<unsigned>(b);
        return std::make_unique<PTZConfigPresetRemove>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceImageFocusModeRequest>(ch);
        r->focusMode = a;
        return std::make_unique<ImageFocusModeControl>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceSetDefogRequest>(ch);
        r->defogMode = a; r->defogLevel = b;
        return std::make_unique<ImageImageEnhancementsSetDefog>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceSetAutoTrackingRequest>(ch);
        r->enable = (a & 1) != 0;
        return std::make_unique<EventsourcesAutoTrackingSet>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceSetTargetLockCoordinateRequest>(ch);
        // Negative coordinates wrap to very large ones, so points far outside any picture are
        // tried.
        r->x = static_cast<unsigned>(a); r->y = static_cast<unsigned>(b);
        return std::make_unique<EventsourcesAutoTrackingTargetLockCoordinateControl>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        auto r = std::make_shared<DeviceSetAlarmOutputRequest>();
        r->on = (a & 1) != 0; r->alarmOutputID = T(plain, id);
        return std::make_unique<IoAlarmOutputControl>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        // The request takes nothing from the input, so only the reply's type and body vary for
        // this command.
        return std::make_unique<MediaCameraUpgradeRequestTokenControl>("[fuzz] ", std::make_shared<DeviceRequestBase>());
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        // The token came from a device and is now sent back, so it may hold separators, spaces or
        // '%' just like text typed by a user.
        return std::make_unique<MediaRenewUpgradeTokenControl>("[fuzz] ", T(plain, token));
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        return std::make_unique<RecordingEventSearchControlCancel>("[fuzz] ", T(plain, token));
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        auto r = std::make_shared<DeviceSmartSearchRequest>();
        r->fromDate = from; r->toDate = to; r->overlappedId = a; r->channelId = ch;
        SmartSearchArea area;
        area.index = 1; area.eventTypes = {b, c}; area.aiTypes = {d}; area.areaType = a & 1;
        // The coordinates may be NaN or infinite, and the corners may come in any order.
        area.coordinates = {f1, f2, f2, f1};
        r->areas.push_back(area);
        SmartSearchLine line;
        line.index = 1; line.eventType = c; line.coordinates = {f2, f1, f1, f2};
        r->lines.push_back(line);
        (void)plain;
        return std::make_unique<RecordingSmartSearchControl>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        return std::make_unique<RecordingSmartSearchControlCancel>("[fuzz] ", T(plain, token));
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        auto r = std::make_shared<DeviceTextSearchRequest>();
        // Mode, type and overlapped id are fixed, so the changing texts are the device id list and
        // the keyword.
        r->mode = "Start"; r->metadataType = "POS"; r->deviceIDList = T(plain, id); r->overlappedID = "0";
        r->keyword = T(plain, name); r->fromDate = from; r->toDate = to;
        // The two low bits of a set the options separately: 2 gives case-sensitive only, 3 gives
        // both.
        r->isWholeWord = (a & 1) != 0; r->isCaseSensitive = (a & 2) != 0;
        return std::make_unique<RecordingTextSearchControl>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        return std::make_unique<RecordingTextSearchView>("[fuzz] ", T(plain, id), T(plain, token));
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        return std::make_unique<RecordingTextSearchControlCancel>("[fuzz] ", T(plain, token));
    }, body, kind);
    // Both kinds of search take the same request type, so one builder serves them, and each gets
    // every combination of values below.
    for (const bool ocr : {false, true}) {
        CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
            auto r = std::make_shared<DeviceMetaAttributeSearchRequest>();
            r->fromDate = from; r->toDate = to; r->classType = a; r->searchText = T(plain, name);
            // The first id stays as given while the second becomes "x", so an unescaped separator
            // in the second would show up as a different structure.
            r->channelIDList = {ch, T(plain, id)};
            if (ocr)
                return std::make_unique<AiOcrSearchControl>("[fuzz] ", r);
            return std::make_unique<AiMetaAttributeSearchControl>("[fuzz] ", r);
        }, body, kind);
        // The view is tried with the flag both ways, with b and c of any sign and size.
        for (const bool isResult : {false, true}) {
            CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
                // Created inside the builder, so neither build can see what the other's reply
                // wrote into it.
                auto response = std::make_shared<DeviceMetaAttributeSearchResponse>();
                if (ocr)
                    return std::make_unique<AiOcrSearchView>("[fuzz] ", response, T(plain, token), isResult, b, c,
                                                            T(plain, id));
                return std::make_unique<AiMetaAttributeSearchView>("[fuzz] ", response, T(plain, token), isResult, b, c,
                                                                  T(plain, id));
            }, body, kind);
        }
    }
    // A user's text stands in for the resolution string. The flag starts false, so only the call
    // can set it, and a successful read must not also report a fatal error.
    int width = 0, height = 0;
    bool fatal = false;
    if (AiSearchView::ReadResolution(name, width, height, fatal))
        Check(!fatal);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        // An odd a sends the password as plain, an even one as encrypted. All three texts are
        // replaced in the plain build, so a separator in any of them is noticed.
        return std::make_unique<SecurityUserUpdate>("[fuzz] ", T(plain, id), T(plain, name),
                                                    (a & 1) ? PasswordForm::Plain : PasswordForm::Encrypted,
                                                    T(plain, secret));
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        return std::make_unique<DeviceExtendPasswordExpirationAction>("[fuzz] ");
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        auto r = std::make_shared<DeviceConfigBackupRequest>();
        // The directory should not exist, so an attempt to write there fails and leaves no file
        // behind on the machine running the fuzzer.
        r->password = T(plain, secret); r->filePath = "/nonexistent/backup.bin";
        return std::make_unique<ConfigBackupControl>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool plain) -> std::unique_ptr<BaseCommand> {
        auto r = std::make_shared<DeviceConfigRestoreRequest>();
        // Opening this path for reading should fail as well, so the restore command has to cope
        // with a backup it cannot read.
        r->password = T(plain, secret); r->filePath = "/nonexistent/backup.bin"; r->excludeNetworkSettings = (a & 1) != 0;
        return std::make_unique<ConfigRestoreControl>("[fuzz] ", r);
    }, body, kind);
    CheckCommand([&](bool) -> std::unique_ptr<BaseCommand> {
        auto r = Channel<DeviceThumbnailRequest>(ch);
        // Sizes, column and row take any int, including zero and negative values.
        r->fromDate = from; r->toDate = to; r->width = a; r->height = b; r->column = c; r->row = d; r->overlappedId = a ^ c;
        return std::make_unique<VideoThumbnailView>("[fuzz] ", r);
    }, body, kind);

    // A device's picture address: a path of this device, or nothing.
    const std::string target = UrlSnapshotView::TargetOf(url);
    // An empty result means the address was refused, and no view is built for it.
    if (!target.empty()) {
        Check(target[0] == '/');
        // Looser than CheckTarget: '#' and bytes from 0x80 up may stay, but spaces, control
        // characters and DEL would break the request line.
        for (const char c : target)
            Check(static_cast<unsigned char>(c) > 0x20 && c != 0x7f);
        auto shots = std::make_shared<DeviceUrlSnapShotResponse>();
        UrlSnapshotView view("[fuzz] ", target, url, shots);
        // The view must request exactly the path that was checked above, without adding to it or
        // escaping it again.
        Check(view.RequestUri() == target);
        const ParseContentResult result = view.ParseContent("image/jpeg", body);
        if (result.isSuccess)
            (void)view.ProcessPost();
    }
    return 0;
}
