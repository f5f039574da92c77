#pragma once

// Keeps Qt's INI reader from deserialising what the program never stores.
// Qt turns a value written "@Variant(...)" (or "@DateTime(...)") into a
// value of whatever type its bytes name, with that type's own stream
// reader; several of those trust counts and sizes they read, so a few bytes
// of a hand-made or damaged settings file crash every start inside
// QSettings. Before a settings file is handed to QSettings, its values are
// decoded the way Qt decodes them, and every serialised value must name
// one of the types the file's owner stores there (or one Qt does not know,
// which it refuses by itself).

#include <QByteArray>
#include <QList>
#include <QString>

namespace Corvane {

class SettingsFileGuard
{
public:
    // Larger than any settings file the programs write, by far.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    // Type names the file may store inside "@Variant(...)" values (for
    // example "QList<QStringList>"); they must be registered with stream
    // operators that survive any bytes.
    explicit SettingsFileGuard(QList<QByteArray> storedTypeNames = {});

    // Why Qt's INI reader must not read this text: which key holds a value
    // of another type, e.g. "the value of Main/UseController is stored as
    // type 75"; empty when every value is safe to read.
    QString problem(const QByteArray& iniText) const;
    // problem() of the file at `path`; also says when it is too large. Empty
    // when the file is fine, missing or cannot be opened (QSettings then
    // treats it as it always does).
    QString fileProblem(const QString& path) const;

private:
    QString variantProblem(const QByteArray& payload, bool dateTimeForm) const;

    QList<int> m_storedTypes;
};

} // namespace Corvane
