// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlainDrawing.h"
#include "BenchSupport.h"
#include "report/ReportOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cstdio>

namespace nalvor::bench {

// Turns a recorded report document into plain QPainter shapes in device units, then draws them to
// PDF or to images and times that against the canvas's own output. plainPagesOf converts the
// fonts, the pens and each page's draw ops once, before any timing. drawPlainPage replays one page
// and sets a font or pen only when its index changes. writePlainPdf and plainPageImage give it a
// device, timeOutput and pdfSize measure, and compareWithPlainDrawing runs both sides and prints
// the comparison.
PlainPages plainPagesOf(const report::ReportDocument& doc, int firstPage, int pageCount, double dpi)
{
    using report::DrawOp;
    PlainPages plain;
    plain.widthInches = doc.setup().width;
    plain.heightInches = doc.setup().height;
    for (const report::FontSpec& font : doc.fonts())
        plain.fonts.push_back(report::toQFont(font));
    for (const report::PenSpec& spec : doc.pens()) {
        // Pen widths are in inches and are scaled to dots, with at least one dot: 0.002 in at 100
        // dpi would give 0.2, which is raised to 1.0.
        QPen pen(QColor::fromRgba(spec.color), std::max(1.0, spec.width * dpi), spec.style);
        pen.setCapStyle(Qt::SquareCap);
        plain.pens.push_back(pen);
    }
    const auto point = [dpi](float x, float y) { return QPointF(x * dpi, y * dpi); };
    // The loop stops at the document's last page, so a pageCount past the end gives fewer pages,
    // and a firstPage past the end gives none.
    for (int i = firstPage; i < firstPage + pageCount && i < doc.pageCount(); ++i) {
        // The shape list is added before its ops are read, so a page whose ops are all images
        // still takes its place and page indices stay in step.
        std::vector<PlainShape>& shapes = plain.pages.emplace_back();
        for (const DrawOp& op : doc.page(i).ops) {
            PlainShape shape;
            // style carries a font index for text, a pen index for lines and boxes, and an RGBA
            // colour for fills.
            shape.style = int(op.style);
            switch (op.kind) {
            case DrawOp::Kind::Text:
                shape.kind = PlainShape::Kind::Text;
                shape.at = point(op.x1, op.y1);
                shape.text = op.text;
                break;
            case DrawOp::Kind::Line:
                shape.kind = PlainShape::Kind::Line;
                shape.line = QLineF(point(op.x1, op.y1), point(op.x2, op.y2));
                break;
            case DrawOp::Kind::Rect:
                shape.kind = PlainShape::Kind::Box;
                shape.rect = QRectF(point(op.x1, op.y1), point(op.x2, op.y2));
                break;
            case DrawOp::Kind::Fill:
                shape.kind = PlainShape::Kind::Fill;
                shape.rect = QRectF(point(op.x1, op.y1), point(op.x2, op.y2));
                shape.color = QColor::fromRgba(op.style);
                break;
            // Image ops have no plain shape: continue skips the push, so the baseline draws no
            // images.
            case DrawOp::Kind::Image:
                continue;
            }
            shapes.push_back(std::move(shape));
        }
    }
    return plain;
}

void drawPlainPage(QPainter& painter, const PlainPages& pages, int index)
{
    // Neither start value is a valid index, so the first text sets its font and the first line
    // sets its pen; -1 marks the black text pen and differs from -2, so the first text also sets
    // black.
    int font = -1, pen = -2; // -1 is the text pen
    for (const PlainShape& shape : pages.pages[std::size_t(index)]) {
        switch (shape.kind) {
        case PlainShape::Kind::Text:
            if (font != shape.style)
                painter.setFont(pages.fonts[std::size_t(font = shape.style)]);
            if (pen != -1) {
                painter.setPen(Qt::black);
                pen = -1;
            }
            painter.drawText(shape.at, shape.text);
            break;
        case PlainShape::Kind::Line:
        case PlainShape::Kind::Box:
            if (pen != shape.style)
                painter.setPen(pages.pens[std::size_t(pen = shape.style)]);
            if (shape.kind == PlainShape::Kind::Line)
                painter.drawLine(shape.line);
            else
                painter.drawRect(shape.rect);
            break;
        case PlainShape::Kind::Fill:
            // fillRect leaves the pen alone, so the pen tracking stays valid across fills.
            painter.fillRect(shape.rect, shape.color);
            break;
        }
    }
}

void writePlainPdf(const PlainPages& pages, double dpi, QIODevice& out)
{
    QPdfWriter writer(&out);
    writer.setResolution(int(dpi));
    // QPageSize::id expects the portrait size and orientation is set apart: an A4 landscape page
    // of 11.69 x 8.27 in becomes 8.27 x 11.69, is matched to A4 and laid out landscape.
    const QSizeF portrait(std::min(pages.widthInches, pages.heightInches),
                          std::max(pages.widthInches, pages.heightInches));
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::id(portrait, QPageSize::Inch, QPageSize::FuzzyMatch)),
                    pages.widthInches > pages.heightInches ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF()));
    QPainter painter(&writer);
    for (int i = 0; i < int(pages.pages.size()); ++i) {
        // The writer starts with one page, so newPage comes only between pages and leaves no blank
        // page at the end.
        if (i)
            writer.newPage();
        drawPlainPage(painter, pages, i);
    }
}

QImage plainPageImage(const PlainPages& pages, int index, double dpi)
{
    // Sizes are rounded to the nearest pixel: 8.27 in at 100 dpi gives 827 pixels.
    QImage image(QSize(int(pages.widthInches * dpi + 0.5), int(pages.heightInches * dpi + 0.5)),
                 QImage::Format_RGB32);
    // RGB32 has no alpha and starts uninitialised, so it is filled white like paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawPlainPage(painter, pages, index);
    return image;
}

OutputFigures timeOutput(int runs, int pages, const std::function<qint64()>& write)
{
    qint64 bytes = 0;
    const double ms = medianMs(runs, [&] { bytes = write(); });
    // With 50 pages in a median of 250 ms, this gives 200 pages/s. Image timings return zero
    // bytes, so their bytes per page are 0.
    return {pages / (ms / 1000), double(bytes) / pages};
}

namespace {

void printComparison(const char* prefix, const char* what, const OutputFigures& canvas,
                     const OutputFigures& plain)
{
    std::printf("%s_%s_canvas_rate: %.0f pages/s\n", prefix, what, canvas.pagesPerSecond);
    std::printf("%s_%s_plain_rate: %.0f pages/s\n", prefix, what, plain.pagesPerSecond);
    // Dividing the rates gives the ratio of times: a canvas at 100 pages/s against a plain 200
    // pages/s prints 2.00.
    std::printf("%s_%s_time_ratio: %.2f (canvas time / plain time)\n", prefix, what,
                plain.pagesPerSecond / canvas.pagesPerSecond);
    // Image outputs report zero bytes, so the size lines appear only for PDF.
    if (plain.bytesPerPage > 0) {
        std::printf("%s_%s_canvas_size: %.0f bytes/page\n", prefix, what, canvas.bytesPerPage);
        std::printf("%s_%s_plain_size: %.0f bytes/page\n", prefix, what, plain.bytesPerPage);
        std::printf("%s_%s_size_ratio: %.2f\n", prefix, what, canvas.bytesPerPage / plain.bytesPerPage);
    }
}

} // namespace

qint64 pdfSize(const std::function<void(QIODevice&)>& write)
{
    QTemporaryFile file;
    // When no temporary file can be opened, write is never called and the size is 0.
    if (!file.open())
        return 0;
    write(file);
    // The flush makes the buffered bytes count in the size.
    file.flush();
    return file.size();
}

OutputFigures compareWithPlainDrawing(const char* prefix, const report::ReportDocument& doc, int pdfPages,
                                      int imagePages, int runs, double imageDpi)
{
    using namespace report;
    pdfPages = std::min(pdfPages, doc.pageCount());
    imagePages = std::min(imagePages, doc.pageCount());
    // The plain PDF uses the document's own resolution, so the shapes and the writer's device
    // units match.
    const double dpi = doc.setup().xdpi;
    const std::vector<int> pages =
        pagesInRange(selectPages(doc.pageCount(), PageSelection::All), 1, pdfPages);
    // The conversion stays outside the timed lambdas.
    const PlainPages plainPdf = plainPagesOf(doc, 0, pdfPages, dpi);
    const OutputFigures canvasPdfFigures = timeOutput(
        runs, pdfPages, [&] { return pdfSize([&](QIODevice& out) { writePdf(doc, pages, out); }); });
    const OutputFigures plainPdfFigures = timeOutput(
        runs, pdfPages, [&] { return pdfSize([&](QIODevice& out) { writePlainPdf(plainPdf, dpi, out); }); });
    printComparison(prefix, "pdf", canvasPdfFigures, plainPdfFigures);

    const PlainPages plainImages = plainPagesOf(doc, 0, imagePages, imageDpi);
    const OutputFigures canvasImages = timeOutput(runs, imagePages, [&] {
        // The images are thrown away, so only rendering time counts.
        for (int i = 0; i < imagePages; ++i)
            pageImage(doc, i, imageDpi);
        return qint64(0);
    });
    const OutputFigures plainImageFigures = timeOutput(runs, imagePages, [&] {
        for (int i = 0; i < imagePages; ++i)
            plainPageImage(plainImages, i, imageDpi);
        return qint64(0);
    });
    printComparison(prefix, "image", canvasImages, plainImageFigures);
    // The plain PDF figures are returned; the logbook benchmark sets its whole-job rate against
    // them.
    return plainPdfFigures;
}

} // namespace nalvor::bench
