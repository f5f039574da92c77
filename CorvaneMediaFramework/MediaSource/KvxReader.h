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
// dropped, an index count outside 0..16 leaves the file without sections
// (it opens but yields nothing), and a record that does not fit its section
// ends reading there. The file is opened read-only, so exports on
// read-only media play.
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

    QMap<int, QPair<qint64, qint64>> m_sections; // id -> [start, end)
    QByteArray m_signature;
    QByteArray m_certificate;
};

} // namespace Corvane::Media
