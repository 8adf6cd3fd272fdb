// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScopeGuard>

#include <utility>

namespace nalvor {

// Undoes a change begun in a scope unless the scope dismiss()es the guard once the change is
// complete, so a failure leaves things as they were. The undo runs while an exception unwinds, so a
// failure of the undo itself is dropped: the error that started it is the one the caller sees.
template <typename F> [[nodiscard]] auto undoOnFailure(F undo)
{
    return qScopeGuard([undo = std::move(undo)]() mutable {
        try {
            undo();
        } catch (...) {
        }
    });
}

} // namespace nalvor
