/*
 * Declares one command class per bookmark action, each being both the request that is sent and the
 * parser of its own reply. The base classes receive the parser and the response at construction,
 * and the request stays shared with the caller for the life of the command. Add and view return
 * typed responses with data, while update and remove report only an error code.
 */
#pragma once

// recording.cgi bookmark: bookmarks kept on the recorder (add, update the
// name, remove, view all). Replies are JSON.

#include "cgis/BaseCommand.h"
#include "cgis/JsonParser.h"

#include <Requests/DeviceBookmarkRequests.h>
#include <Responses/DeviceBookmarkResponses.h>

#include <memory>
#include <string>

namespace Corvane::Device {

class RecordingBookmarkAdd : public BaseCommand, public JsonParser
{
public:
    // The request is read when the URI is built, so changes the caller makes before then still
    // take effect.
    RecordingBookmarkAdd(std::string logPrefix, std::shared_ptr<DeviceAddBookmarkRequest> request);
    ~RecordingBookmarkAdd() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;

private:
    std::shared_ptr<DeviceAddBookmarkRequest> m_request;
};

// Sends only the identifier and the new name; times, category and channels cannot be changed
// through this command.
class RecordingBookmarkUpdate : public BaseCommand, public JsonParser
{
public:
    RecordingBookmarkUpdate(std::string logPrefix, std::shared_ptr<DeviceUpdateBookmarkRequest> request);
    ~RecordingBookmarkUpdate() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;

private:
    std::shared_ptr<DeviceUpdateBookmarkRequest> m_request;
};

class RecordingBookmarkRemove : public BaseCommand, public JsonParser
{
public:
    RecordingBookmarkRemove(std::string logPrefix, std::shared_ptr<DeviceRemoveBookmarkRequest> request);
    ~RecordingBookmarkRemove() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;

private:
    std::shared_ptr<DeviceRemoveBookmarkRequest> m_request;
};

class RecordingBookmarkView : public BaseCommand, public JsonParser
{
public:
    RecordingBookmarkView(std::string logPrefix, std::shared_ptr<DeviceGetAllBookmarkRequest> request);
    ~RecordingBookmarkView() override;
    std::string RequestUri() override;
    std::shared_ptr<ResponseBase> ProcessPost() override;
    bool parseJson(const rapidjson::Document& document) override;

private:
    // Needed after sending too: parseJson copies its deviceID into each bookmark.
    std::shared_ptr<DeviceGetAllBookmarkRequest> m_request;
};

} // namespace Corvane::Device
