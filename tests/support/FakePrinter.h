// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A printer queue that stands in for a real one in tests. Like a CUPS queue it declares minimum
// margins that no layout can go below, and a page layout set whole brings its own mode along; unless
// full-page mode is on, drawing starts at the printable corner. It records the page size and
// orientation it was asked for and where on the paper each text landed.

#include <QMarginsF>
#include <QPageLayout>
#include <QPointF>
#include <QPrinter>
#include <QString>

#include <memory>
#include <vector>

namespace nalvor::test {

class FakePrinter : public QPrinter
{
public:
    struct Text
    {
        int page = 1;
        QPointF inches; // the left end of the baseline, from the paper's top-left corner
        QString text;
    };

    // What the queue was given; it outlives the printer, which a job may own.
    struct Log
    {
        QPageLayout layout; // in force when printing began
        int pages = 0;
        std::vector<Text> texts;
    };

    // A queue with this paper, portrait, and these minimum margins in inches.
    FakePrinter(const QPageSize& paper, const QMarginsF& minimumMargins, int dpi = 600);
    ~FakePrinter() override;

    QPageLayout layout() const; // as it is set up now
    std::shared_ptr<const Log> log() const;

private:
    class PrintEngine;
    class PaintEngine;
    std::unique_ptr<PrintEngine> m_print;
    std::unique_ptr<PaintEngine> m_paint;
};

} // namespace nalvor::test
