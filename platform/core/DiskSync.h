// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Flushing a file or a folder to the disk, for writes that must survive a power cut.

#include <QString>

namespace nalvor {

// Flushes a file, or a folder (its entries: the renames and creations made in it), to the disk, so a
// rename that follows never exposes a file whose content is not written yet, and a rename is itself
// kept. False when the path cannot be opened or the flush fails.
bool syncPath(const QString& path, bool folder = false);

// Renames from over to in one step (rename(2)): to is either the old file or the new one, never
// missing. False when the rename fails, errno telling why.
bool renameOver(const QString& from, const QString& to);

// Gives file the second name name (a hard link, in the same folder: opening nothing, so a database
// holding the file keeps its locks), replacing whatever had that name, and flushes the folder. False
// when it fails, with nothing left under name; errno tells why.
bool addSecondName(const QString& file, const QString& name);

} // namespace nalvor
