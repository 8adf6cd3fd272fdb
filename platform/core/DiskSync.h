// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Flushing a file or a folder to the disk, for writes that must survive a power cut.

#include <QString>

namespace nalvor {

// Flushes a file, or a folder (its entries: the renames and creations made in it), to the disk, so a
// rename that follows never exposes a file whose content is not written yet, and a rename is itself
// kept. False when the path cannot be opened or the flush fails.
bool syncPath(const QString& path, bool folder = false);

} // namespace nalvor
