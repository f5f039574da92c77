#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace Corvane::Media {

// The part of the masking screen's file that a masked export writes, picked
// to the millisecond: a start and an end as times from the file's first
// recorded moment, shown and typed as "H:mm:ss.zzz". The start never passes
// the end and the end never passes the file. GUI thread.
class MaskingExportRange : public QObject
{
    Q_OBJECT
    // Whether the file's recorded span is known (else nothing can be picked).
    Q_PROPERTY(bool known READ known NOTIFY spanChanged)
    Q_PROPERTY(qint64 length READ length NOTIFY spanChanged)
    Q_PROPERTY(qint64 from READ from NOTIFY rangeChanged)
    Q_PROPERTY(qint64 to READ to NOTIFY rangeChanged)
    Q_PROPERTY(QString fromText READ fromText NOTIFY rangeChanged)
    Q_PROPERTY(QString toText READ toText NOTIFY rangeChanged)

public:
    explicit MaskingExportRange(QObject* parent = nullptr);

    bool known() const { return m_known; }
    qint64 length() const { return m_spanEnd - m_spanStart; }
    qint64 from() const { return m_from; }
    qint64 to() const { return m_to; }
    QString fromText() const { return format(m_from); }
    QString toText() const { return format(m_to); }

    // The file's span [first ms, last ms] as the player reports it; an empty
    // list forgets it. A new span selects all of it.
    Q_INVOKABLE void setSpan(const QVariantList& span);
    // Typed times; false (and the shown text back) when the text names no
    // time. A start past the end moves to the end; an end past the file, or
    // before the start, is held at the file's end or the start.
    Q_INVOKABLE bool setFromText(const QString& text);
    Q_INVOKABLE bool setToText(const QString& text);
    Q_INVOKABLE void setFrom(qint64 offsetMsec);
    Q_INVOKABLE void setTo(qint64 offsetMsec);

    // What the export job is given: the first millisecond, and an end that
    // makes the job stop right after the picked end (it writes on for its
    // margin past the end it is given).
    Q_INVOKABLE qint64 exportStartTime() const { return m_spanStart + m_from; }
    Q_INVOKABLE qint64 exportEndTime() const;

    // "H:mm:ss.zzz" of a time in ms; parse takes that, "m:ss.zzz" or
    // "ss.zzz" (the fraction optional, one to three digits). -1 when the
    // text is no time.
    static QString format(qint64 msec);
    static qint64 parse(const QString& text);

signals:
    void spanChanged();
    void rangeChanged();

private:
    bool m_known = false;
    qint64 m_spanStart = 0;
    qint64 m_spanEnd = 0;
    qint64 m_from = 0;
    qint64 m_to = 0;
};

} // namespace Corvane::Media
