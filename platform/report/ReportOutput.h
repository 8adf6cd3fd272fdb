// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Replays recorded pages: onto any painter (preview images, the printer), into PDF through
// QPdfWriter, into one HTML file, and into snapshot files. Every output takes the list of pages to
// produce, so odd/even page selection is applied here, at output, and never changes the document.

#include "report/ReportDocument.h"

#include <QImage>
#include <QString>

#include <vector>

class QIODevice;
class QPainter;
class QPrinter;

namespace nalvor::report {

enum class PageSelection
{
    All,
    Odd,
    Even
};

// The 0-based indexes of the pages of a job of pageCount pages that the selection outputs.
std::vector<int> selectPages(int pageCount, PageSelection selection);
// The pages numbered first to last of those output, counted from 1 in output order as the preview
// numbers them; 0 leaves an end open.
std::vector<int> pagesInRange(const std::vector<int>& pages, int first, int last);

// Draws one page on a painter whose device has the given resolution, from its top-left corner.
void renderPage(QPainter& painter, const ReportDocument& doc, const ReportPage& page, double dpiX,
                double dpiY);
// One page as an image at the given resolution (the preview).
QImage pageImage(const ReportDocument& doc, int index, double pixelsPerInch);

// The pages as PDF, on the document's paper, titled with the document's title. pageStarted, when
// given, hears the 1-based number of each page before it is drawn; it may throw to stop the output.
void writePdf(const ReportDocument& doc, const std::vector<int>& pages, QIODevice& out,
              const std::function<void(int)>& pageStarted = {});
// The pages as one HTML file, each page an inline SVG drawing; every text is escaped.
QByteArray htmlOf(const ReportDocument& doc, const std::vector<int>& pages, const QString& title);
// A snapshot file holding only the given pages.
QByteArray snapshotOf(const ReportDocument& doc, const std::vector<int>& pages);
// The paper of a printer as it is set up (its paper size and orientation), with the widths at the
// left and right edges that lie outside the printable area it reports, and its resolution.
PageSetup pageSetupOf(const QPrinter& printer);
// The pages on a printer set up by the caller (copies, collate, duplex). The printer is asked for
// the document's paper by its standard name and orientation, and each page is placed from the
// paper's corner, whatever printable margins the printer keeps.
void printPages(const ReportDocument& doc, const std::vector<int>& pages, QPrinter& printer);

// Writes a file through a temporary name renamed over the target, so a failure leaves the old file.
void writeFileSafely(const QString& path, const std::function<void(QIODevice&)>& write);

// Reads a snapshot file; a missing, unreadable or damaged file throws ReportError.
std::unique_ptr<ReportDocument> loadSnapshotFile(const QString& path);

} // namespace nalvor::report
