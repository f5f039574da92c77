#pragma once

#include "Decoder/MetaFrame.h"
#include "Runnable/MediaRunnable.h"

#include <Responses/DeviceSearchResponses.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Corvane::Media {

// The process-wide reader of the tills' receipt text. Players push the POS
// metadata frames of the stream they play; a worker on the media pool reads
// the receipt out of each frame's XML, decodes it from the till's character
// set and publishes it as posMeta, which the search pages show beside the
// video.
//
// Only the newest text matters, so the queue keeps at most kQueueLimit
// frames and drops the oldest when a player outruns the worker.
//
// Threads: onNewMetaFrame from any thread; setPosConfList and setPosMeta
// from the GUI thread; posDataChanged is emitted on the worker thread (QML
// bindings receive it queued). The manager's mutex keeps the worker's reads
// of the till list and the text apart from the GUI thread's writes.
class PosMetaManager : public QObject, public MediaRunnable
{
    Q_OBJECT
    Q_PROPERTY(QString posMeta READ posMeta WRITE setPosMeta NOTIFY posDataChanged)
public:
    static constexpr std::size_t kQueueLimit = 64;
    static constexpr int kIdleWaitMs = 5;
    static constexpr int kFrameWaitMs = 2;

    // The singleton, made on first use (no parent); null once the
    // application is closing down and none exists.
    static PosMetaManager* instance();
    static void ensureInstance();

    // Starts the worker at once. Tests make their own instance.
    explicit PosMetaManager(QObject* parent = nullptr);
    ~PosMetaManager() override;

    PosMetaManager(const PosMetaManager&) = delete;
    PosMetaManager& operator=(const PosMetaManager&) = delete;

    // Queues one frame; null frames are ignored.
    void onNewMetaFrame(const MetaFrameSharedPtr& frame);
    // The tills of the device whose receipts are shown: the first enabled
    // one names the character set.
    void setPosConfList(const std::vector<Device::TextSearchItem>& list);

    QString posMeta() const;
    std::size_t queuedFrames() const;

    // The receipt content of one frame's XML (the text of "content" in the
    // first tt:POSData/tt:POSFrame); empty when the XML does not parse or
    // holds none.
    static std::string ReceiptContent(const std::string& xml);
    // Decodes till text with the codec of that name; an unknown or empty
    // name reads it as UTF-8.
    static QString DecodeTillText(const QByteArray& bytes, const QString& encoding);

public slots:
    void setPosMeta(QString posMeta);

signals:
    void posDataChanged(QString pos);

protected:
    void loopTask() override;

private:
    QString encodingOfFirstEnabledTill() const;

    mutable std::mutex m_mutex; // guards everything below
    std::deque<MetaFrameSharedPtr> m_metaFrameQueue;
    std::vector<Device::TextSearchItem> m_posConfList;
    QString m_posMeta;
};

} // namespace Corvane::Media
