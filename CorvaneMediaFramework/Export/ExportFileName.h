#pragma once

// Names of export files: the dialog's file name with the device's name
// added, made safe to use as one file inside the chosen folder.

#include <QString>

namespace Corvane::Media {

class ExportFileName
{
public:
    // `text` as one part of a file name: path separators, control
    // characters and characters that some file systems reserve are removed,
    // and leading dots too, so it never names a folder above or a hidden file.
    static QString SafePart(const QString& text);

    // "<base>(<device name>).<extension>" from "<base>.<extension>", both
    // parts made safe; empty when `fileName` has no extension or no usable
    // base.
    static QString WithDeviceName(const QString& fileName, const QString& deviceName);

    // True when `fileName` names a file directly inside `folder` (no
    // separator, not "." or "..").
    static bool StaysInside(const QString& folder, const QString& fileName);
};

} // namespace Corvane::Media
