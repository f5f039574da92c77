#pragma once

// A cloud service that answers P2P requests from a script on a worker of its
// own, so the connection strategies can be driven through every cloud
// outcome without a cloud peer. Without a script it answers
// CloudRequestFailed; after Stop it answers like the real service.

#include "Cloud/CloudService.h"
#include "ThreadPool.h"

#include <boost/asio/post.hpp>

#include <functional>
#include <mutex>
#include <utility>

namespace CorvaneTest::Strategies {

class ScriptedCloudService : public Corvane::Library::CloudService
{
public:
    using Script = std::function<std::pair<Corvane::Library::CloudErrorCode, Corvane::Library::CloudP2PInfo>(
        const Corvane::Library::CloudP2PRequest&)>;

    ScriptedCloudService() { m_worker.start(); }
    ~ScriptedCloudService() override { m_worker.stop(); }

    void setP2PInfoScript(Script script)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script = std::move(script);
    }

    void asyncGetP2PInfo(Corvane::Library::CloudP2PRequest request, P2PInfoCallback callback) override
    {
        if (isStopped()) {
            CloudService::asyncGetP2PInfo(std::move(request), std::move(callback));
            return;
        }
        boost::asio::post(m_worker.ioContext(), [this, request = std::move(request), callback = std::move(callback)] {
            Script script;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                script = m_script;
            }
            std::pair<Corvane::Library::CloudErrorCode, Corvane::Library::CloudP2PInfo> result{
                Corvane::Library::CloudErrorCode::CloudRequestFailed, {}};
            if (script)
                result = script(request);
            callback(result.first, result.second);
        });
    }

private:
    std::mutex m_mutex;
    Script m_script;
    Corvane::ThreadPool m_worker{1};
};

} // namespace CorvaneTest::Strategies
