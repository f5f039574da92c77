#pragma once

#include <QString>

namespace Corvane {

// Starts the program with the desktop session: an XDG autostart entry (a
// ".desktop" file) in the user's autostart folder.
class AutoStartEntry
{
public:
    // "$HOME/.config/autostart".
    static QString DefaultFolder();

    // fileName is the entry's file name in folder ("CorvaneViewer.desktop"),
    // title the name sessions show, program the executable to start.
    AutoStartEntry(QString folder, QString fileName, QString title, QString program);

    QString path() const;
    bool exists() const;
    // The entry's text.
    QString desktopEntry() const;
    // Writes the entry, owner-only like every file the programs write (the
    // session reads it as its user). false when the write fails.
    bool create() const;
    // false when there was no entry or it could not be removed.
    bool remove() const;

private:
    QString m_folder;
    QString m_fileName;
    QString m_title;
    QString m_program;
};

} // namespace Corvane
