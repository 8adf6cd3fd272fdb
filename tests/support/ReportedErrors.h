// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Guard.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <vector>

namespace nalvor::test {

// Takes the place of the program's error reporter while it lives and keeps what the guarded
// handlers reported, so a test sees the error a pilot's key or click raised where Qt let go of it.
class ReportedErrors
{
public:
    ReportedErrors()
        : m_previous(ui::setErrorReporter([this](const std::exception&, QObject* context) {
              m_reported.push_back({std::current_exception(), context});
          }))
    {
    }
    ~ReportedErrors() { ui::setErrorReporter(std::move(m_previous)); }
    ReportedErrors(const ReportedErrors&) = delete;
    ReportedErrors& operator=(const ReportedErrors&) = delete;

    int count() const { return int(m_reported.size()); }
    QObject* context(int i) const { return m_reported.at(size_t(i)).context; }
    // Throws the first reported error again, for the test to examine; nothing when none was.
    void rethrowFirst() const
    {
        if (!m_reported.empty())
            std::rethrow_exception(m_reported.front().error);
    }

private:
    struct Reported
    {
        std::exception_ptr error;
        QPointer<QObject> context;
    };
    ui::ErrorReporter m_previous;
    std::vector<Reported> m_reported;
};

} // namespace nalvor::test
