#include "PosMetaManager.h"

#include "Log.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTextCodec>

#include <pugixml.hpp>

#include <chrono>
#include <utility>

namespace Corvane::Media {

namespace {

constexpr const char* kPosMetaManagerTag = "[PosMetaManager] ";

QMutex gInstanceMutex;
QPointer<PosMetaManager> gInstance;

} // namespace

PosMetaManager* PosMetaManager::instance()
{
    QMutexLocker lock(&gInstanceMutex);
    if (!gInstance && !QCoreApplication::closingDown())
        gInstance = new PosMetaManager();
    return gInstance.data();
}

void PosMetaManager::ensureInstance() { instance(); }

PosMetaManager::PosMetaManager(QObject* parent)
    : QObject(parent)
{
    CLOG_INFO(kPosMetaManagerTag, "PosMetaManager() THREAD START");
    start();
}

PosMetaManager::~PosMetaManager()
{
    stop();
    CLOG_INFO(kPosMetaManagerTag, "~PosMetaManager() THREAD STOP");
}

void PosMetaManager::onNewMetaFrame(const MetaFrameSharedPtr& frame)
{
    if (!frame)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_metaFrameQueue.size() >= kQueueLimit)
            m_metaFrameQueue.pop_front();
        m_metaFrameQueue.push_back(frame);
    }
    wake();
}

void PosMetaManager::setPosConfList(const std::vector<Device::TextSearchItem>& list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posConfList = list;
}

QString PosMetaManager::posMeta() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posMeta;
}

std::size_t PosMetaManager::queuedFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_metaFrameQueue.size();
}

void PosMetaManager::setPosMeta(QString posMeta)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_posMeta == posMeta)
            return;
        m_posMeta = posMeta;
    }
    emit posDataChanged(posMeta);
}

std::string PosMetaManager::ReceiptContent(const std::string& xml)
{
    pugi::xml_document document;
    // Read as UTF-8 bytes, never converted by what the declaration claims:
    // the till's character set decodes the content afterwards.
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8)
        || !document.document_element())
        return {};
    try {
        // The tills write the "tt" prefix without always declaring it; the
        // names are matched as written.
        const pugi::xpath_node frame = document.select_node("//tt:POSData/tt:POSFrame");
        if (!frame)
            return {};
        const pugi::xpath_node content = frame.node().select_node("content/text()");
        return content ? std::string(content.node().value()) : std::string();
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

QString PosMetaManager::DecodeTillText(const QByteArray& bytes, const QString& encoding)
{
    QTextCodec* codec = encoding.isEmpty() ? nullptr : QTextCodec::codecForName(encoding.toLatin1());
    if (!codec)
        return QString::fromUtf8(bytes);
    return codec->toUnicode(bytes);
}

QString PosMetaManager::encodingOfFirstEnabledTill() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& till : m_posConfList)
        if (till.enable)
            return QString::fromStdString(till.encodingType);
    return {};
}

void PosMetaManager::loopTask()
{
    MetaFrameSharedPtr frame;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_metaFrameQueue.empty()) {
            frame = std::move(m_metaFrameQueue.front());
            m_metaFrameQueue.pop_front();
        }
    }
    if (!frame) {
        idleWait(std::chrono::milliseconds(kIdleWaitMs));
        return;
    }
    const std::string content = ReceiptContent(frame->text);
    const QString text = DecodeTillText(QByteArray::fromStdString(content), encodingOfFirstEnabledTill());
    setPosMeta(text);
    idleWait(std::chrono::milliseconds(kFrameWaitMs));
}

} // namespace Corvane::Media
