// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDataFolder.h"

#include <stdexcept>

namespace nalvor::test {

TempDataFolder::TempDataFolder()
{
    // QTemporaryDir creates the folder when built; failing throws, so no test runs without it.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

} // namespace nalvor::test
