// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A page printer for tests: three pages of a boxed table (date, registration, hours, remark),
// a remark wrapped over several lines, a rule under each table and a small bitmap.

#include "report/ReportCanvas.h"

#include <QImage>
#include <QStringList>

namespace nalvor::test {

// Row numbers run on across pages, so page 2 starts at row 7.
inline constexpr int kTestRowsPerPage = 6;
inline const QString kTestRemark =
    QStringLiteral("Crosswind <b>landing</b> practice at the coast with a long "
                   "remark that goes on over several lines of the cell");

// Wraps greedily: words are added to a line while its measured width fits. A word wider than width
// still gets a line of its own, unsplit. Text with no words gives an empty list.
inline QStringList wrapText(const report::ReportCanvas& canvas, const QString& text, double width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ')) {
        const QString candidate = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && canvas.textWidth(candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

inline void printTestPages(report::ReportCanvas& canvas, int pages = 3)
{
    using report::BoxAll;
    using report::Justify;
    // A 16 × 16 dark blue image is stretched into a 0.5 square at the top right, from pageWidth −
    // 1.3 to pageWidth − 0.8.
    QImage stamp(16, 16, QImage::Format_RGB32);
    stamp.fill(Qt::darkBlue);
    for (int page = 1; page <= pages; ++page) {
        // The canvas starts on page one, so newPage is called only between pages.
        if (page > 1)
            canvas.newPage();
        canvas.setFont(QStringLiteral("Arial"), 14);
        canvas.setBold(true);
        canvas.printCenter(QStringLiteral("Test Report"), canvas.pageWidth() / 2);
        canvas.stretchDraw(QRectF(canvas.pageWidth() - 1.3, 0.5, 0.5, 0.5), stamp);
        canvas.newLine();
        canvas.newLine();
        canvas.setFont(QStringLiteral("Times New Roman"), 10);
        canvas.setBold(false);
        // There are four boxed columns from 0.5, each starting after the previous one, with widths
        // 1.2, 1.2, 0.8 and 3.5, so the table ends at 7.2. Headings use shade 10 and body rows use
        // shade 0.
        const auto columns = [&canvas](int shade) {
            canvas.clearTabs();
            canvas.setTab(0.5, Justify::Left, 1.2, 0.02, BoxAll, shade);
            canvas.setTab(report::TabStop::kAfterPrevious, Justify::Left, 1.2, 0.02, BoxAll, shade);
            canvas.setTab(report::TabStop::kAfterPrevious, Justify::Right, 0.8, 0.02, BoxAll, shade);
            canvas.setTab(report::TabStop::kAfterPrevious, Justify::Left, 3.5, 0.02, BoxAll, shade);
        };
        columns(10);
        // The override centres the headings. It is cleared before the body, so each column's own
        // justification applies there.
        canvas.setJustifyOverride(Justify::Center);
        for (const char* heading : {"Date", "Aircraft", "Hours", "Remarks"})
            canvas.printTab(QString::fromLatin1(heading));
        canvas.setJustifyOverride(std::nullopt);
        canvas.newLine();
        columns(0);
        for (int row = 1; row <= kTestRowsPerPage; ++row) {
            // For example, page 3, row 2 gives n = 14, which prints as "2024-03-14", "G-AB14" and
            // "14:30".
            const int n = (page - 1) * kTestRowsPerPage + row;
            const QStringList remark = row == 2 ? wrapText(canvas, kTestRemark, 3.5 - 0.04)
                                                : QStringList{QStringLiteral("Row %1").arg(n)};
            for (int line = 0; line < remark.size(); ++line) {
                // Continuation lines of the wrapped remark leave the date, aircraft and hours
                // cells empty.
                canvas.printTab(line ? QString()
                                     : QStringLiteral("2024-03-%1").arg(n, 2, 10, QLatin1Char('0')));
                canvas.printTab(line ? QString() : QStringLiteral("G-AB%1").arg(n, 2, 10, QLatin1Char('0')));
                canvas.printTab(line ? QString() : QStringLiteral("%1:30").arg(n));
                canvas.printTab(remark[line]);
                canvas.newLine();
            }
        }
        canvas.setPen(Qt::black, 0.02);
        // The rule runs under the last row, across the full 6.7 width of the columns.
        canvas.line(0.5, canvas.yPos(), 0.5 + 1.2 + 1.2 + 0.8 + 3.5, canvas.yPos());
        canvas.printFooter(QStringLiteral("Page %1").arg(canvas.currentPage()), Justify::Center);
    }
}

} // namespace nalvor::test
