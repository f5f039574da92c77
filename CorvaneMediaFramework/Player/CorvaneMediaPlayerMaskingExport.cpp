// The masked copy of a time range of the file the player shows: a
// transcoder reads it, paints the player's masks in and writes the copy; a
// progress model tells the masking screen how far it got.

#include "Player/CorvaneMediaPlayer.h"

#include "Log.h"
#include "Masking/MaskingTranscoder.h"
#include "MediaWriter/KvxFileParam.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QVariantList>

namespace Corvane::Media {

namespace {
constexpr const char* kCorvaneMediaPlayerMaskingExportTag = "[MediaPlayer] ";
} // namespace

void CorvaneMediaPlayer::startMaskingExport(qlonglong startTime, qlonglong endTime, QString filePath, QString fileName,
                                            bool usePassword, QString password, bool useDigitalSignature)
{
    CLOG_INFO(kCorvaneMediaPlayerMaskingExportTag, "CorvaneMediaPlayer::startMaskingExport() startTime:{}, endTime:{}, filePath:{}, fileName:{}",
              startTime, endTime, filePath.toStdString(), fileName.toStdString());
    // QML may still read the previous model until it takes the new one.
    if (m_maskingExportProgressModel)
        m_maskingExportProgressModel->deleteLater();
    m_maskingExportProgressModel = new MaskingExportProgressModel(this);
    emit maskingExportProgressModelChanged();
    m_maskingExportProgressModel->setFilePath(filePath);

    m_maskingTranscoder.reset();
    const QUrl resource = m_mediaParam->localResource();
    const QString source = resource.isLocalFile() ? resource.toLocalFile() : resource.path();
    const QString suffix = QFileInfo(source).suffix().toLower();
    int kind = -1;
    if (suffix == QLatin1String("kvx"))
        kind = MaskingTranscoder::ExportContainer;
    else if (suffix == QLatin1String("qel"))
        kind = MaskingTranscoder::LegacyBackup;
    if (kind < 0) {
        // Only our own files are masked; the screen is told at once instead
        // of waiting on a job that never starts.
        CLOG_WARN(kCorvaneMediaPlayerMaskingExportTag, "CorvaneMediaPlayer::startMaskingExport() unsupported source suffix: {}",
                  suffix.toStdString());
        m_maskingExportProgressModel->setFailed(true);
        return;
    }
    m_maskingTranscoder = std::make_unique<MaskingTranscoder>(kind);
    MaskingTranscoder* transcoder = m_maskingTranscoder.get();
    transcoder->start();
    transcoder->setMaskItems(maskItemListModel()->maskItems());
    transcoder->setPainter(m_maskPainter);
    KvxFileParam param;
    param.usePassword = usePassword;
    param.password = password;
    param.useDigitalSignature = useDigitalSignature;
    // No certificate named: the installation's own ("Cert/CorvaneViewerCert.pfx"),
    // whose password the signer keeps; none is built in.
    transcoder->setWriterParam(param);
    connect(transcoder, &MaskingTranscoder::progressChanged, m_maskingExportProgressModel.data(),
            &MaskingExportProgressModel::onProgressChanged, Qt::QueuedConnection);
    connect(transcoder, &MaskingTranscoder::writeFinished, m_maskingExportProgressModel.data(),
            &MaskingExportProgressModel::onWriteFinished, Qt::QueuedConnection);
    const QMap<qint64, qint64> ranges = localResourceTimeline();
    const qint64 span = ranges.isEmpty() ? 0 : ranges.last() - ranges.firstKey();
    transcoder->setSourceParam(span, startTime, endTime, QDir::toNativeSeparators(source), filePath, fileName,
                               m_localResourcePassword);
}

QVariantList CorvaneMediaPlayer::maskingExportSpan() const
{
    const QMap<qint64, qint64> ranges = localResourceTimeline();
    if (ranges.isEmpty())
        return {};
    return {ranges.firstKey(), ranges.last()};
}

void CorvaneMediaPlayer::stopMaskingExport()
{
    if (m_maskingTranscoder)
        m_maskingTranscoder->requestStop();
    if (m_maskingExportProgressModel && m_maskingExportProgressModel->progress() != 100)
        m_maskingExportProgressModel->setCanceled(true);
}

} // namespace Corvane::Media
