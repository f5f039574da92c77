#pragma once

#include <CoreLink/IMediaCoreLink.h>

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>

namespace Corvane::Media {

// The pictures of the timeline's thumbnail row and the one picture above
// the hovered time, asked of the recording device. The row is two strips,
// front and rear, each one device picture of equally wide thumbnails over
// one visible span; scrolling needs a new strip only when the window passes
// a strip's end. Strips are cached per key (device, channel, overlapped id)
// and asked once per key and layout.
//
// The recorder is not flooded: strips go out at most two at a time and only
// when none is in flight, none for 600 ms after a reset (a zoom or another
// layout), and at most one hovered picture is in flight (hovered times are
// whole seconds).
//
// Without a core link (the stand-alone player) the bookkeeping runs but
// nothing is asked and no picture arrives.
//
// Threads: GUI thread only.
class ThumbnailModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QImage frontThumbnail READ frontThumbnail WRITE setFrontThumbnail NOTIFY frontThumbnailChanged)
    Q_PROPERTY(QImage rearThumbnail READ rearThumbnail WRITE setRearThumbnail NOTIFY rearThumbnailChanged)
    Q_PROPERTY(QImage hoveredThumbnail READ hoveredThumbnail WRITE setHoveredThumbnail NOTIFY hoveredThumbnailChanged)
    Q_PROPERTY(float frontThumbnailPosition READ frontThumbnailPosition WRITE setFrontThumbnailPosition NOTIFY
                   frontThumbnailPositionChanged)
    Q_PROPERTY(float rearThumbnailPosition READ rearThumbnailPosition WRITE setRearThumbnailPosition NOTIFY
                   rearThumbnailPositionChanged)
    Q_PROPERTY(bool hoveredThumbnailVisible READ hoveredThumbnailVisible WRITE setHoveredThumbnailVisible NOTIFY
                   hoveredThumbnailVisibleChanged)
    Q_PROPERTY(int thumbnailWidth READ thumbnailWidth WRITE setThumbnailWidth NOTIFY thumbnailWidthChanged)
    Q_PROPERTY(int thumbnailHeight READ thumbnailHeight WRITE setThumbnailHeight NOTIFY thumbnailHeightChanged)
    Q_PROPERTY(float mouseX READ mouseX WRITE setMouseX NOTIFY mouseXChanged)
    Q_PROPERTY(float selectRectanglePosition READ selectRectanglePosition WRITE setSelectRectanglePosition NOTIFY
                   selectRectanglePositionChanged)
    Q_PROPERTY(bool selectRectangleVisible READ selectRectangleVisible WRITE setSelectRectangleVisible NOTIFY
                   selectRectangleVisibleChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool thumbnailCap READ thumbnailCap WRITE setThumbnailCap NOTIFY thumbnailCapChanged)

public:
    static constexpr int kHoldIntervalMs = 600;
    static constexpr int kHoveredHeight = 124;
    static constexpr int kMaxStripsPerBatch = 2;

    // One strip: `columns` thumbnails of width x height over `span` ms.
    struct ThumbnailStripLayout
    {
        int width = 0;
        int height = 0;
        int columns = 0;
        qint64 span = 0;
    };

    explicit ThumbnailModel(QObject* parent = nullptr);

    QImage frontThumbnail() const { return m_frontThumbnail; }
    void setFrontThumbnail(const QImage& image);
    QImage rearThumbnail() const { return m_rearThumbnail; }
    void setRearThumbnail(const QImage& image);
    QImage hoveredThumbnail() const { return m_hoveredThumbnail; }
    void setHoveredThumbnail(const QImage& image);
    float frontThumbnailPosition() const { return m_frontThumbnailPosition; }
    void setFrontThumbnailPosition(float position);
    float rearThumbnailPosition() const { return m_rearThumbnailPosition; }
    void setRearThumbnailPosition(float position);
    bool hoveredThumbnailVisible() const { return m_hoveredThumbnailVisible; }
    void setHoveredThumbnailVisible(bool visible);
    int thumbnailWidth() const { return m_thumbnailWidth; }
    void setThumbnailWidth(int width);
    int thumbnailHeight() const { return m_thumbnailHeight; }
    void setThumbnailHeight(int height);
    float mouseX() const { return m_mouseX; }
    void setMouseX(float x);
    float selectRectanglePosition() const { return m_selectRectanglePosition; }
    void setSelectRectanglePosition(float position);
    bool selectRectangleVisible() const { return m_selectRectangleVisible; }
    void setSelectRectangleVisible(bool visible);
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool loading);
    bool thumbnailCap() const { return m_thumbnailCap; }
    void setThumbnailCap(bool cap);

    Q_INVOKABLE void refreshTimelineThumbnail(const QString& deviceID, const QString& channelID, int overlappedId,
                                              qlonglong visibleStartTime, qlonglong visibleEndTime,
                                              float timelineWidth, int thumbnailHeight);
    Q_INVOKABLE void refreshHoveredThumbnail(const QString& deviceID, const QString& channelID, int overlappedId,
                                             qlonglong time, bool useThumbnailParam);
    Q_INVOKABLE void checkThumbnailCap(const QString& deviceID);

    // What tests read and set.
    void setHoldInterval(int milliseconds) { m_holdTimer.setInterval(milliseconds); }
    bool holding() const { return m_holdTimer.isActive(); }
    int sequenceNumber() const { return m_sequence; }
    QString currentKey() const { return m_currentKey; }
    const QList<qint64>& outstanding() const { return m_outstanding; }
    const QList<qint64>& waiting() const { return m_waiting; }
    const std::map<qint64, QImage>* strips(const QString& key) const;
    const ThumbnailStripLayout* layout(const QString& key) const;
    bool hoveredInFlight() const { return m_hoveredInFlight; }

signals:
    void frontThumbnailChanged();
    void rearThumbnailChanged();
    void hoveredThumbnailChanged();
    void frontThumbnailPositionChanged();
    void rearThumbnailPositionChanged();
    void hoveredThumbnailVisibleChanged();
    void thumbnailWidthChanged();
    void thumbnailHeightChanged();
    void mouseXChanged();
    void selectRectanglePositionChanged();
    void selectRectangleVisibleChanged();
    void isLoadingChanged();
    void thumbnailCapChanged();
    void additionalThumbnailLoaded(const QString& key);

private:
    static QString makeKey(const QString& deviceID, const QString& channelID, int overlappedId);
    void computeThumbnailSize(const QString& deviceID, const QString& channelID, int height);
    void clearThumbnails(const QString& key);
    void getAdditionalTimelineThumbnail(const QString& key, const QList<qint64>& times);
    void onLoadingTimer();
    void onStripReply(const QString& key, qint64 time, int sequence, const std::shared_ptr<ResponseBase>& response);
    void askHovered(const QString& deviceID, const QString& channelID, int overlappedId, qint64 time,
                    bool useThumbnailParam);
    void onHoveredReply(const QString& deviceID, const QString& channelID, int overlappedId, qint64 time,
                        bool useThumbnailParam, const std::shared_ptr<ResponseBase>& response);

    std::shared_ptr<IMediaCoreLink> m_link;
    QImage m_frontThumbnail;
    QImage m_rearThumbnail;
    QImage m_hoveredThumbnail;
    float m_frontThumbnailPosition = 0;
    float m_rearThumbnailPosition = 0;
    bool m_hoveredThumbnailVisible = false;
    int m_thumbnailWidth = 0;
    int m_thumbnailHeight = 0;
    float m_mouseX = 0;
    float m_selectRectanglePosition = 0;
    bool m_selectRectangleVisible = false;
    bool m_isLoading = false;
    bool m_thumbnailCap = false;

    QString m_currentKey;
    qint64 m_visibleSpan = 0;
    int m_sequence = 0;
    std::map<QString, std::map<qint64, QImage>> m_cache;
    std::map<QString, ThumbnailStripLayout> m_layouts;
    QList<qint64> m_outstanding;
    QList<qint64> m_waiting;
    QTimer m_holdTimer;
    bool m_hoveredInFlight = false;
    qint64 m_lastHoveredTime = 0;
};

} // namespace Corvane::Media
