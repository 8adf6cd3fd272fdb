// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The baseline of the report benchmarks: the content of recorded pages drawn straight with
// QPainter, as a page printer written directly against QPdfWriter would draw it (each font and pen
// made once, set when it changes, boxes as rectangles, no antialiasing on PDF). The pages are
// turned into plain shapes in device units before any timing, so only the drawing is measured.

#include "report/ReportDocument.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPen>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;
class QPainter;

namespace nalvor::bench {

struct PlainShape
{
    enum class Kind
    {
        Text,
        Line,
        Box,
        Fill
    };
    Kind kind = Kind::Text;
    int style = 0; // font or pen index
    QPointF at;    // text baseline start
    QLineF line;
    QRectF rect;
    QColor color;
    QString text;
};

struct PlainPages
{
    std::vector<QFont> fonts;
    std::vector<QPen> pens;
    std::vector<std::vector<PlainShape>> pages;
    double widthInches = 0, heightInches = 0;
};

// The given pages of doc as plain shapes for a device of dpi dots per inch.
PlainPages plainPagesOf(const report::ReportDocument& doc, int firstPage, int pageCount, double dpi);

void drawPlainPage(QPainter& painter, const PlainPages& pages, int index);
// All pages into one PDF at dpi (as given to plainPagesOf), written to out.
void writePlainPdf(const PlainPages& pages, double dpi, QIODevice& out);

// Timing of one output of n pages: pages per second and PDF bytes per page.
struct OutputFigures
{
    double pagesPerSecond = 0;
    double bytesPerPage = 0;
};
// One page as an image at dpi (as given to plainPagesOf), antialiased as a preview is.
QImage plainPageImage(const PlainPages& pages, int index, double dpi);

// The median of runs outputs of pages pages by write, which returns the bytes it wrote.
OutputFigures timeOutput(int runs, int pages, const std::function<qint64()>& write);
// Writes a PDF by write into a temporary file and returns its size.
qint64 pdfSize(const std::function<void(QIODevice&)>& write);

// The canvas's output of the first pdfPages pages of doc to PDF and of the first imagePages pages
// to images at imageDpi, against the plain drawing of the same pages: prints the rates, the PDF
// bytes per page and the ratios, and returns the figures of the plain PDF.
OutputFigures compareWithPlainDrawing(const char* prefix, const report::ReportDocument& doc, int pdfPages,
                                      int imagePages, int runs, double imageDpi);

} // namespace nalvor::bench
