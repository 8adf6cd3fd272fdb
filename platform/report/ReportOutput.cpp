// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportOutput.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace nalvor::report {

namespace {

// Converts the width in inches to device pixels: 0.01 in at 1200 dpi is 12 px, and the default 0
// is raised to 1 px. Square caps extend each end by half the width, so ruled lines close at
// corners.
QPen qtPen(const PenSpec& spec, double dpi)
{
    // A pen never draws thinner than one device pixel.
    QPen pen(QColor::fromRgba(spec.color), std::max(1.0, spec.width * dpi), spec.style);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// The paper is given as it lies on the page; a standard paper is named, so that a printer queue
// is asked for its own A4 or Letter and not for a custom size of about the same measure.
QPageSize pageSizeOf(const PageSetup& setup)
{
    // The shorter side is taken as width, so an 11.69 x 8.27 landscape page matches A4 just as the
    // portrait one does; the orientation is given apart by orientationOf.
    const QSizeF portrait(std::min(setup.width, setup.height), std::max(setup.width, setup.height));
    const QPageSize::PageSizeId id = QPageSize::id(portrait, QPageSize::Inch, QPageSize::FuzzyMatch);
    if (id != QPageSize::Custom)
        return QPageSize(id);
    // No standard size lies near enough, so the exact measure is kept as a custom size.
    return QPageSize(portrait, QPageSize::Inch, QString(), QPageSize::ExactMatch);
}

QPageLayout::Orientation orientationOf(const PageSetup& setup)
{
    // Decided by the measures alone, not by the landscape flag; a square page counts as portrait.
    return setup.width > setup.height ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QPageLayout pageLayoutOf(const PageSetup& setup)
{
    // Zero margins, because the recorded coordinates are measured from the paper's own corner.
    return QPageLayout(pageSizeOf(setup), orientationOf(setup), QMarginsF());
}

// Replays recorded pages on a painter. The Qt fonts and pens of the document are made once per
// job, and the painter's font, pen and clip change only where the commands change them: each
// change costs a PDF or printer output its own state operators. Antialiasing is for images only;
// a PDF or a printer draws its lines and text at its own resolution.
class Replay
{
public:
    // The font and pen caches start empty, one slot per table entry, and are filled on first use.
    Replay(QPainter& painter, const ReportDocument& doc, double dpiX, double dpiY)
        : m_painter(painter), m_doc(doc), m_dpiX(dpiX), m_dpiY(dpiY), m_fonts(doc.fonts().size()),
          m_pens(doc.pens().size())
    {
        const QPaintEngine* engine = painter.paintEngine();
        // Only a raster engine, as for a QImage, gets antialiasing in page().
        m_raster = engine && engine->type() == QPaintEngine::Raster;
    }

    void page(const ReportPage& page)
    {
        // Save and restore keep one page's render hints, brush, font and pen from reaching the
        // caller's painter.
        m_painter.save();
        if (m_raster) {
            m_painter.setRenderHint(QPainter::Antialiasing);
            m_painter.setRenderHint(QPainter::TextAntialiasing);
            m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        m_painter.setBrush(Qt::NoBrush);
        // At the start of a page the painter holds whatever font and pen the caller left, so both
        // cached indexes are marked unset and the first command sets them.
        m_font = m_pen = kNone;
        for (const DrawOp& op : page.ops)
            draw(op);
        m_painter.restore();
    }

private:
    // Markers for no font or pen set yet and for the plain text pen, kept at the top of the index
    // range.
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::uint32_t kTextPen = kNone - 1;
    static constexpr QRgb kTextColor = 0xff000000;

    // Inches to device pixels: (1.5, 2) in at 600 dpi is (900, 1200).
    QPointF point(float x, float y) const { return QPointF(x * m_dpiX, y * m_dpiY); }

    // index must be a valid position in the document's font table; a repeated index costs no
    // painter call.
    void useFont(std::uint32_t index)
    {
        if (m_font == index)
            return;
        if (!m_fonts[index])
            m_fonts[index] = toQFont(m_doc.fonts()[index]);
        m_painter.setFont(*m_fonts[index]);
        m_font = index;
    }

    void usePen(std::uint32_t index)
    {
        if (m_pen == index)
            return;
        // The text pen is no table entry, so it is handled before any lookup in m_pens.
        if (index == kTextPen) {
            // Text takes only the pen's colour: a black line pen serves it as it is.
            if (m_pen != kNone && m_doc.pens()[m_pen].color == kTextColor &&
                m_doc.pens()[m_pen].style == Qt::SolidLine)
                return;
            m_painter.setPen(QColor::fromRgba(kTextColor));
        } else {
            // The width converts at the smaller of the two resolutions, since a pen has one width
            // for both axes.
            if (!m_pens[index])
                m_pens[index] = qtPen(m_doc.pens()[index], std::min(m_dpiX, m_dpiY));
            m_painter.setPen(*m_pens[index]);
        }
        // Not reached when a black line pen is kept for text: m_pen then still names that pen, so
        // a following line in it needs no change either.
        m_pen = index;
    }

    void draw(const DrawOp& op)
    {
        switch (op.kind) {
        case DrawOp::Kind::Text:
            useFont(op.style);
            usePen(kTextPen);
            // Only a text that reaches past its bounds sets a clip. x2 and y2 are its left and
            // right bounds: 1.0 to 2.5 in at 300 dpi gives a clip 300 px from the left and 450 px
            // wide, over the page's full height.
            if (op.clipped && op.overflows) {
                m_painter.setClipRect(
                    QRectF(op.x2 * m_dpiX, 0, (op.y2 - op.x2) * m_dpiX, m_doc.setup().height * m_dpiY));
                m_painter.drawText(point(op.x1, op.y1), op.text);
                // Clipping is turned off at once, so the next command draws unclipped.
                m_painter.setClipping(false);
            } else {
                m_painter.drawText(point(op.x1, op.y1), op.text);
            }
            break;
        case DrawOp::Kind::Line:
            usePen(op.style);
            m_painter.drawLine(point(op.x1, op.y1), point(op.x2, op.y2));
            break;
        case DrawOp::Kind::Rect:
            usePen(op.style);
            m_painter.drawRect(QRectF(point(op.x1, op.y1), point(op.x2, op.y2)));
            break;
        // A fill takes its colour from style and does not touch the pen, so the pen cache stays
        // valid.
        case DrawOp::Kind::Fill:
            m_painter.fillRect(QRectF(point(op.x1, op.y1), point(op.x2, op.y2)), QColor::fromRgba(op.style));
            break;
        case DrawOp::Kind::Image:
            // Here style indexes the document's image table.
            m_painter.drawImage(QRectF(point(op.x1, op.y1), point(op.x2, op.y2)), m_doc.images()[op.style]);
            break;
        }
    }

    QPainter& m_painter;
    const ReportDocument& m_doc;
    double m_dpiX, m_dpiY;
    bool m_raster = false;
    std::vector<std::optional<QFont>> m_fonts;
    std::vector<std::optional<QPen>> m_pens;
    std::uint32_t m_font = kNone, m_pen = kNone;
};

// Draws the pages on a device that starts a new page when asked.
void renderPages(QPainter& painter, const ReportDocument& doc, const std::vector<int>& pages, double dpiX,
                 double dpiY, const std::function<void()>& nextPage)
{
    // One Replay for the whole job, so its font and pen caches carry over from page to page.
    Replay replay(painter, doc, dpiX, dpiY);
    bool first = true;
    for (int index : pages) {
        // A new page is asked for only between pages: no blank page follows the last, and an empty
        // list draws nothing.
        if (!first)
            nextPage();
        first = false;
        replay.page(doc.page(index));
    }
}

QString svgNumber(double v)
{
    // Four decimals of an inch, 0.0001 in, which is finer than a dot at 1200 dpi.
    return QString::number(v, 'f', 4);
}

QString svgColor(QRgb rgb)
{
    // name() gives the #rrggbb form.
    return QColor::fromRgb(rgb).name();
}

QString cssFamily(const QString& family)
{
    // A family holding "Arial" or "Sans" falls back to sans-serif, any other to serif: "Book Sans"
    // gives 'Book Sans', sans-serif.
    const QString fallback = family.contains(QStringLiteral("Arial"), Qt::CaseInsensitive) ||
                                     family.contains(QStringLiteral("Sans"), Qt::CaseInsensitive)
                                 ? QStringLiteral("sans-serif")
                                 : QStringLiteral("serif");
    return QStringLiteral("'%1', %2")
        .arg(family.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;")), fallback);
}

QString dashArray(Qt::PenStyle style)
{
    // Dash and gap lengths are in the page's user units, inches: dashes of 0.04 in with 0.02 in
    // gaps, dots of 0.01 in; every other style draws solid.
    switch (style) {
    case Qt::DashLine:
        return QStringLiteral(" stroke-dasharray=\"0.04 0.02\"");
    case Qt::DotLine:
        return QStringLiteral(" stroke-dasharray=\"0.01 0.02\"");
    default:
        return {};
    }
}

QString svgPage(const ReportDocument& doc, const ReportPage& page, const std::vector<QString>& imageUris)
{
    const PageSetup& setup = doc.setup();
    // The viewBox equals the page size in inches, so one user unit is one inch and recorded
    // coordinates are written unchanged.
    QString svg =
        QStringLiteral(
            "<svg class=\"page\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%1in\" height=\"%2in\" "
            "viewBox=\"0 0 %3 %4\">\n")
            .arg(svgNumber(setup.width), svgNumber(setup.height), svgNumber(setup.width),
                 svgNumber(setup.height));
    for (const DrawOp& op : page.ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text: {
            const FontSpec& f = doc.fonts()[op.style];
            double x = op.x1;
            // Unlike the painter replay, every clipped text gets a window here, overflowing or
            // not. The nested svg starts at the left bound x2, is y2 - x2 wide (never negative)
            // and spans the page's height, hiding what falls outside; x becomes relative to it: x1
            // 1.5 with x2 1.2 gives 0.3.
            if (op.clipped) {
                svg += QStringLiteral("<svg x=\"%1\" y=\"0\" width=\"%2\" height=\"%3\" overflow=\"hidden\">")
                           .arg(svgNumber(op.x2), svgNumber(std::max(0.0f, op.y2 - op.x2)),
                                svgNumber(setup.height));
                x -= op.x2;
            }
            // The size in points becomes inches, 12 / 72 = 0.1667; xml:space keeps runs of spaces
            // in the text.
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"%3\" font-size=\"%4\"%5%6%7 "
                                  "xml:space=\"preserve\">"
                                  "%8</text>")
                       .arg(svgNumber(x), svgNumber(op.y1), cssFamily(f.family), svgNumber(f.size / 72),
                            f.bold ? QStringLiteral(" font-weight=\"bold\"") : QString(),
                            f.italic ? QStringLiteral(" font-style=\"italic\"") : QString(),
                            f.underline ? QStringLiteral(" text-decoration=\"underline\"") : QString(),
                            op.text.toHtmlEscaped());
            if (op.clipped)
                svg += QStringLiteral("</svg>");
            svg += u'\n';
            break;
        }
        case DrawOp::Kind::Line: {
            const PenSpec& pen = doc.pens()[op.style];
            // A pen width of 0 has no SVG form as one device pixel, so any width below 0.007 in is
            // raised to it.
            svg +=
                QStringLiteral(
                    "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"%7/>\n")
                    .arg(svgNumber(op.x1), svgNumber(op.y1), svgNumber(op.x2), svgNumber(op.y2),
                         svgColor(pen.color), svgNumber(std::max(pen.width, 0.007)), dashArray(pen.style));
            break;
        }
        case DrawOp::Kind::Rect: {
            const PenSpec& pen = doc.pens()[op.style];
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" "
                                  "stroke=\"%5\" stroke-width=\"%6\"%7/>\n")
                       .arg(svgNumber(op.x1), svgNumber(op.y1), svgNumber(op.x2 - op.x1),
                            svgNumber(op.y2 - op.y1), svgColor(pen.color),
                            svgNumber(std::max(pen.width, 0.007)), dashArray(pen.style));
            break;
        }
        // The fill's style is the colour itself, not a table index.
        case DrawOp::Kind::Fill:
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                       .arg(svgNumber(op.x1), svgNumber(op.y1), svgNumber(op.x2 - op.x1),
                            svgNumber(op.y2 - op.y1), svgColor(op.style));
            break;
        case DrawOp::Kind::Image:
            // preserveAspectRatio none stretches the image into its box as the painter replay
            // does; imageUris is indexed like the document's image table.
            svg += QStringLiteral(
                       "<image x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" preserveAspectRatio=\"none\" "
                       "href=\"%5\"/>\n")
                       .arg(svgNumber(op.x1), svgNumber(op.y1), svgNumber(op.x2 - op.x1),
                            svgNumber(op.y2 - op.y1), imageUris[op.style]);
            break;
        }
    }
    return svg + QStringLiteral("</svg>\n");
}

} // namespace

// Numbers count from 1 but indexes from 0: Odd of 5 pages gives indexes 0, 2 and 4.
std::vector<int> selectPages(int pageCount, PageSelection selection)
{
    std::vector<int> pages;
    for (int i = 0; i < pageCount; ++i) {
        const int number = i + 1;
        if (selection == PageSelection::All || (selection == PageSelection::Odd && number % 2 == 1) ||
            (selection == PageSelection::Even && number % 2 == 0))
            pages.push_back(i);
    }
    return pages;
}

// first and last are 1-based positions within the given list, not page numbers; 0 or less leaves
// that end open. For the odd pages {0, 2, 4, 6}, first 2 and last 3 give {2, 4}.
std::vector<int> pagesInRange(const std::vector<int>& pages, int first, int last)
{
    std::vector<int> inRange;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const int number = int(i) + 1;
        if ((first <= 0 || number >= first) && (last <= 0 || number <= last))
            inRange.push_back(pages[i]);
    }
    return inRange;
}

void renderPage(QPainter& painter, const ReportDocument& doc, const ReportPage& page, double dpiX,
                double dpiY)
{
    // A fresh Replay, so fonts and pens are built again for each page drawn this way.
    Replay(painter, doc, dpiX, dpiY).page(page);
}

QImage pageImage(const ReportDocument& doc, int index, double pixelsPerInch)
{
    const PageSetup& setup = doc.setup();
    // The pixel size rounds to nearest: 8.27 in at 96 px per inch is 793.92, so the image is 794
    // wide.
    QImage image(QSize(int(setup.width * pixelsPerInch + 0.5), int(setup.height * pixelsPerInch + 0.5)),
                 QImage::Format_RGB32);
    // The image stores its resolution in dots per metre: 96 / 0.0254 is 3779.53, which rounds to
    // 3780.
    const int dotsPerMeter = int(pixelsPerInch / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds no set pixels, so the page is filled white before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(painter, doc, doc.page(index), pixelsPerInch, pixelsPerInch);
    return image;
}

void writePdf(const ReportDocument& doc, const std::vector<int>& pages, QIODevice& out,
              const std::function<void(int)>& pageStarted)
{
    QPdfWriter writer(&out);
    // The job's horizontal resolution is asked for; the painter then uses the resolution the
    // writer reports back, for both axes.
    writer.setResolution(doc.setup().xdpi);
    writer.setPageLayout(pageLayoutOf(doc.setup()));
    writer.setCreator(QStringLiteral("Nalvor"));
    writer.setTitle(doc.title());
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("The PDF file could not be started."));
    const double dpi = writer.resolution();
    int number = 1;
    // pageStarted gets 1 before the first page and each following number just before newPage; with
    // no pages it is never called.
    if (pageStarted && !pages.empty())
        pageStarted(number);
    renderPages(painter, doc, pages, dpi, dpi, [&] {
        if (pageStarted)
            pageStarted(++number);
        writer.newPage();
    });
    painter.end();
}

QByteArray htmlOf(const ReportDocument& doc, const std::vector<int>& pages, const QString& title)
{
    std::vector<QString> imageUris;
    // Each image is encoded once as a PNG data URI in table order, so an Image command's style
    // indexes imageUris as it indexes images().
    for (const QImage& image : doc.images()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        imageUris.push_back(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    }
    // The style centres each page's SVG as a white sheet with a shadow on grey; the title is
    // escaped as text.
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                       "<style>body { background: #ccc; margin: 0; } "
                       "svg.page { display: block; margin: 0.2in auto; background: white; "
                       "box-shadow: 2px 2px 6px #888; }</style>\n</head>\n<body>\n")
            .arg(title.toHtmlEscaped());
    for (int index : pages)
        html += svgPage(doc, doc.page(index), imageUris);
    html += QStringLiteral("</body>\n</html>\n");
    // UTF-8 matches the charset the head declares.
    return html.toUtf8();
}

QByteArray snapshotOf(const ReportDocument& doc, const std::vector<int>& pages)
{
    // When the count equals the document's, the whole document's own snapshot is returned; the
    // comparison goes by count alone.
    if (int(pages.size()) == doc.pageCount())
        return doc.snapshot();
    ReportDocument selected(doc.setup());
    // The style tables are copied in order so that the indexes the copied commands carry name the
    // same fonts, pens and images.
    for (const FontSpec& f : doc.fonts())
        selected.fontIndex(f);
    for (const PenSpec& p : doc.pens())
        selected.penIndex(p);
    for (const QImage& i : doc.images())
        selected.imageIndex(i);
    for (int index : pages)
        selected.appendPage(doc.page(index));
    return selected.snapshot();
}

PageSetup pageSetupOf(const QPrinter& printer)
{
    // A copy, so changing its units and mode leaves the printer's layout alone.
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Inch);
    // In standard mode paintRect excludes the printer's margins, and its distance to fullRect is
    // the waste at each side: a printable left edge at 0.17 in gives leftWaste 0.17.
    layout.setMode(QPageLayout::StandardMode);
    const QRectF paper = layout.fullRect();
    const QRectF printable = layout.paintRect();
    PageSetup setup;
    setup.width = paper.width();
    setup.height = paper.height();
    setup.leftWaste = std::max(0.0, printable.left() - paper.left());
    setup.rightWaste = std::max(0.0, paper.right() - printable.right());
    // One resolution for both axes, as the printer reports it.
    setup.xdpi = setup.ydpi = printer.resolution();
    setup.landscape = layout.orientation() == QPageLayout::Landscape;
    return setup;
}

void printPages(const ReportDocument& doc, const std::vector<int>& pages, QPrinter& printer)
{
    // A whole page layout is not set: a queue keeps its own minimum margins and takes the layout's
    // mode with it, which would move the drawing to the printable corner.
    printer.setPageSize(pageSizeOf(doc.setup()));
    // The orientation goes separately, since pageSizeOf always gives the portrait size.
    printer.setPageOrientation(orientationOf(doc.setup()));
    // Full page puts the painter's origin at the paper's corner, not the printable area's.
    printer.setFullPage(true);
    if (!doc.title().isEmpty())
        printer.setDocName(doc.title());
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("The printer could not be started."));
    // Should the printer still draw from its printable corner, move the origin back to the paper's.
    painter.translate(printer.paperRect(QPrinter::DevicePixel).topLeft() -
                      printer.pageRect(QPrinter::DevicePixel).topLeft());
    // Drawn at the printer's own resolution, which may differ from the job's xdpi.
    const double dpi = printer.resolution();
    renderPages(painter, doc, pages, dpi, dpi, [&] {
        // A refused page ends the job with an error thrown from inside the replay.
        if (!printer.newPage())
            throw ReportError(QStringLiteral("The printer did not take the next page."));
    });
    painter.end();
}

void writeFileSafely(const QString& path, const std::function<void(QIODevice&)>& write)
{
    // QSaveFile writes to a temporary file and replaces path only on commit; if write throws, the
    // temporary file is discarded and any old file stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("The file %1 could not be written: %2").arg(path, file.errorString()));
    write(file);
    if (!file.commit())
        throw ReportError(
            QStringLiteral("The file %1 could not be written: %2").arg(path, file.errorString()));
}

std::unique_ptr<ReportDocument> loadSnapshotFile(const QString& path)
{
    QFile file(path);
    // Only a failure to open is reported here; the contents are checked by fromSnapshot.
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("The report snapshot %1 could not be opened: %2").arg(path, file.errorString()));
    return ReportDocument::fromSnapshot(file.readAll());
}

} // namespace nalvor::report
