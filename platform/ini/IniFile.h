// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A Windows-style INI file: "[section]" headers and "key=value" lines. Section and key names match
// without regard to case; values are plain text (no quoting or escapes). Every write goes to disk at
// once, atomically (a temporary file renamed over the old one), and keeps the rest of the file as it
// was: other sections, keys, comments and the order of lines. Writes that belong together go to disk
// as one replacement of the file through a Batch. The replacement keeps the file's owner and mode,
// and a link to the file stays a link, its target replaced. A file whose mode does not let the user
// write it is never replaced, not even by root.

#include "core/Error.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace nalvor {

class IniError : public Error
{
public:
    using Error::Error;
};

class IniFile
{
public:
    // Reads the file if it exists; a missing file is an empty one, created at the first write.
    // A file that cannot be read throws IniError, and so does one that is no regular file (a FIFO,
    // a device), is UTF-16 text or is a link that leads to no file: none is opened for reading nor
    // ever written over.
    explicit IniFile(const QString& path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& fileName() const { return m_path; }

    // The raw text of a value, or defaultValue when the section or key is missing. Surrounding
    // blanks of the value are not part of it.
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Writes the value (creating the section or key as needed) and saves the file; throws IniError
    // when the file cannot be written, leaving the file on disk as it was. Also throws IniError for a
    // name or value that would not read back as given (a line break, a key holding '=', ...).
    void writeString(const QString& section, const QString& key, const QString& value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSection(const QString& section) const; // the key names, in file order
    // Both save at once like writeString, and leave the file alone when there is nothing to remove.
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Reads the file again from disk (after another program changed it); throws as the constructor
    // does, and a file refused here is not written over by a later change. Drops the writes of an
    // open batch.
    void reload();

    // Gathers the writes, deletions and erasures made on the file while it is open, and saves them
    // as one replacement of the file, so that the file on disk holds either all of them or none.
    // Reads see the gathered changes at once. commit() saves (nothing to save: the file is left
    // alone) and throws as writeString does, leaving the file on disk and the object's values as
    // they were before the batch. A batch closed without a commit, a failed one included, drops its
    // changes. One batch at a time.
    class Batch
    {
    public:
        explicit Batch(IniFile& ini);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        void commit();

    private:
        IniFile& m_ini;
    };

private:
    struct Impl;
    QString m_path;
    std::unique_ptr<Impl> m_impl;
};

} // namespace nalvor
