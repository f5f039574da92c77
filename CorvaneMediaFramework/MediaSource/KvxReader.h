#pragma once

#include "MediaSource/FileReaderBase.h"

#include <QByteArray>
#include <QMap>
#include <QPair>

#include <memory>

namespace Corvane::Media {

// Plays our own export container (.kvx): reads the offset index at the
// start of the file, the info section, the key-frame index, the recorded
// ranges, the password block and the signature block, then the frame
// records of section 2 in file order. A protected file stays open but
// unread until a password decrypts its password block to the verification
// text; record payloads are then decrypted one by one.
//
// The file comes from outside: every count, offset and length is checked
// against the section it belongs to and the size of the file before
// anything is read or allocated. Sections that lie outside the file are
// dropped, except the frames of a file cut short (a copy that stopped, a
// full medium): they are read up to the last whole record, and the
// key-frame index and recorded ranges lost with the cut are rebuilt from
// those records. A record that does not fit its section ends reading there.
// A file without one whole frame record (interrupted before its index was
// written, an index count outside 0..16, no frames section) fails to open
// as a ResourceError rather than opening to nothing. The file is opened
// read-only, so exports on read-only media play.
class KvxReader : public FileReaderBase
{
    Q_OBJECT
public:
    explicit KvxReader(std::shared_ptr<IMediaClock> clock = {}, QObject* parent = nullptr);
    ~KvxReader() override;

    // Read at open, kept until release (the worker's; for tests after the
    // open result).
    QByteArray signature() const { return m_signature; }
    QByteArray certificate() const { return m_certificate; }
    QMap<int, QPair<qint64, qint64>> sections() const { return m_sections; }

protected:
    void _open() override;
    void _seek(qint64 timeMsec) override;
    void _checkPassword() override;
    void release() override;
    void pushVideoFrame() override;
    bool readNextFrame() override;
    void loadInfos() override;
    void loadKeyFrameIndex() override;
    void loadTimelines() override;

private:
    void readOffsetIndex();
    bool hasSection(int id) const { return m_sections.contains(id); }
    // Reads `count` bytes at the file position; false when fewer came.
    bool readExact(char* data, qint64 count);
    // The pairs of a 16-byte table section.
    QList<QPair<qint64, qint64>> readPairs(int id);
    // Reading stops for good at the end of the frames.
    void endOfFrames();
    // The offset just past the whole record at `at` in [at, end), -1 when
    // no whole record starts there; its media type, frame type and
    // timestamp in the out parameters.
    qint64 wholeRecordEnd(qint64 at, qint64 end, int* mediaType, int* frameType, qint64* timestamp);
    // For a file cut short: ends the frames at the last whole record and
    // rebuilds the key-frame index and the recorded ranges from them.
    void recoverCutFrames();
    // Whether the frames section begins with a whole record.
    bool hasWholeRecord();

    QMap<int, QPair<qint64, qint64>> m_sections; // id -> [start, end)
    bool m_cutShort = false; // the frames section ran past the end of the file
    QByteArray m_signature;
    QByteArray m_certificate;
};

} // namespace Corvane::Media
