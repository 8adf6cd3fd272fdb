// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The boundary between Qt and our handlers. Qt's signal and event code is not written for
// exceptions: one that leaves a slot, an event filter or an event override unwinds through Qt's
// frames, which Qt does not allow. So every handler of ours that may throw runs its work through
// runGuarded, which stops the exception there and hands it to the reporter the program installed
// (the program's exception handler). A declined question (SilentAbort) ends the work quietly.

#include <exception>
#include <functional>
#include <utility>

class QObject;

namespace nalvor::ui {

// context: the object whose handler failed (may be null); the message may depend on it.
using ErrorReporter = std::function<void(const std::exception& e, QObject* context)>;
// Installs the reporter; returns the one it replaces. Without one an error goes to the Qt log.
ErrorReporter setErrorReporter(ErrorReporter reporter);

// Runs work; true when it ran to its end. No exception leaves it.
bool runGuarded(QObject* context, const std::function<void()>& work);

// A slot that runs work through runGuarded, for connecting to a widget's signal (whose arguments
// it does not pass on).
inline auto guarded(QObject* context, std::function<void()> work)
{
    return [context, work = std::move(work)] { runGuarded(context, work); };
}

} // namespace nalvor::ui
