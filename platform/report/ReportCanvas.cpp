// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportCanvas.h"

#include <QFontMetricsF>
#include <QHash>

#include <cmath>

namespace nalvor::report {

namespace {

// Metrics measured on the device below are divided by this number (see Metrics::inches) to give
// inches; for example, an advance of 600 device units is 0.5 in.
constexpr int kMeasureDpi = 1200;

// A paint device at the measuring resolution, so metrics come in fine device units.
const QImage& measureDevice()
{
    // The image is built once, on first use, and then kept. Every QFontMetricsF made in Metrics
    // refers to it as its paint device.
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        // QImage keeps its resolution per metre, not per inch, so 1200 / 0.0254 is rounded to
        // 47244 dots per metre.
        const int dotsPerMeter = int(std::lround(kMeasureDpi / 0.0254));
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

// Maps a shade percent to a grey, where 0 is white and 100 is black. Values outside 0..100 are
// clamped first. For example, 25 gives 255 - 25*255/100 = 255 - 63 = 192, using integer division.
QRgb greyOf(int shadePercent)
{
    const int level = 255 - std::clamp(shadePercent, 0, 100) * 255 / 100;
    return qRgb(level, level, level);
}

} // namespace

// A font's metrics, and the widths of the texts measured in it so far: the pages measure the same
// headings, dates and figures again and again, and shaping a text costs far more than finding it.
struct ReportCanvas::Metrics
{
    // Each Metrics measures one FontSpec on the shared measuring device, so every value from fm is
    // in device units at kMeasureDpi.
    explicit Metrics(const FontSpec& spec) : fm(toQFont(spec), &measureDevice()) {}
    QFontMetricsF fm;
    double inches(double units) const { return units / kMeasureDpi; }

    double width(const QString& text) const
    {
        if (text.isEmpty())
            return 0;
        // The key is the exact text only. The same text in another font is cached in that font's
        // own Metrics.
        if (const auto known = widths.constFind(text); known != widths.cend())
            return *known;
        // Texts seen once (a remark) would grow the cache without end: it starts again when full.
        constexpr qsizetype kMaxWidths = 4096;
        // The whole cache is dropped at once, not only the oldest entries. Texts measured again
        // afterwards fill it anew.
        if (widths.size() >= kMaxWidths)
            widths.clear();
        const double w = inches(fm.horizontalAdvance(text));
        widths.insert(text, w);
        return w;
    }

    // This is mutable so that width() can fill the cache through the const references that
    // metrics() hands out.
    mutable QHash<QString, double> widths;
};

// The document is held through a shared_ptr, so whoever took sharedDocument() keeps the pages
// after the canvas is destroyed.
ReportCanvas::ReportCanvas(PageSetup setup) : m_doc(std::make_shared<ReportDocument>(setup))
{
    // The cursor starts at the default margins. A later setMargins() does not move it: x follows
    // the new left margin at the next newLine(), and both x and y follow at newPage().
    m_x = m_marginLeft;
    m_y = m_bodyTop = m_marginTop;
}

ReportCanvas::~ReportCanvas() = default;

// Fonts used so far are searched in order, and a new font gets its own Metrics appended. The
// shared_ptr keeps each Metrics at a fixed address, so references returned earlier stay valid when
// the vector grows.
const ReportCanvas::Metrics& ReportCanvas::metrics(const FontSpec& font) const
{
    for (const auto& [spec, m] : m_metrics)
        if (spec == font)
            return *m;
    m_metrics.emplace_back(font, std::make_shared<Metrics>(font));
    return *m_metrics.back().second;
}

// Only the stored margins change; the cursor and the body top stay where they are.
void ReportCanvas::setMargins(double left, double top, double right, double bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
}

void ReportCanvas::gotoXY(double x, double y)
{
    m_x = x;
    m_y = y;
}

// Leaving the stops here means the next tab() starts again from the first stop.
void ReportCanvas::newLine()
{
    m_y += lineHeight();
    m_x = m_marginLeft;
    m_tab = -1;
    m_inTab = false;
}

// When the cursor is already below the section bottom, the result is negative.
int ReportCanvas::linesLeft() const
{
    // A hair of tolerance: a line that ends exactly on the section bottom still fits.
    return int(std::floor((sectionBottom() - m_y) / lineHeight() + 1e-6));
}

// Zero or negative values are ignored and the previous line height stays.
void ReportCanvas::setLinesPerInch(double linesPerInch)
{
    if (linesPerInch > 0)
        m_fixedLineHeight = 1.0 / linesPerInch;
}

// Without a fixed height, lineHeight() follows the current font, so it changes with every font
// change.
void ReportCanvas::setLineHeightFromFont()
{
    m_fixedLineHeight.reset();
}

// The font-based height is the font's line spacing at the measuring resolution, converted to
// inches.
double ReportCanvas::lineHeight() const
{
    if (m_fixedLineHeight)
        return *m_fixedLineHeight;
    const Metrics& m = metrics(m_font);
    return m.inches(m.fm.lineSpacing());
}

void ReportCanvas::setFont(const QString& family, double size)
{
    m_font.family = family;
    m_font.size = size;
}

// The whole FontSpec is saved, including bold, italic and underline.
void ReportCanvas::pushFont()
{
    m_savedFonts.push_back(m_font);
}

void ReportCanvas::popFont()
{
    if (m_savedFonts.empty())
        return;
    m_font = m_savedFonts.back();
    m_savedFonts.pop_back();
}

void ReportCanvas::clearTabs()
{
    m_tabs.clear();
    m_tab = -1;
    m_inTab = false;
}

void ReportCanvas::setTab(const TabStop& stop)
{
    m_tabs.push_back(stop);
}

void ReportCanvas::setTab(double left, Justify justify, double width, double margin, std::uint8_t box,
                          int shade)
{
    setTab(TabStop{left, width, justify, margin, box, shade});
}

void ReportCanvas::resetTab()
{
    m_tab = -1;
    m_inTab = false;
}

// A stop without a left edge sits right after the previous one, so the edge is carried from the
// first stop up to index. For example, with stops {no left, width 1}, {no left, width 2}, {left
// 4}: stop 0 starts at the left margin 0.3, stop 1 at 1.3, and stop 2 at 4. An index past the last
// stop gives the last stop's edge, and -1 gives the left margin.
double ReportCanvas::tabLeft(int index) const
{
    double left = m_marginLeft;
    for (int i = 0; i <= index && i < int(m_tabs.size()); ++i) {
        const TabStop& stop = m_tabs[std::size_t(i)];
        if (std::isnan(stop.left))
            left = i == 0 ? m_marginLeft : left + m_tabs[std::size_t(i - 1)].width;
        else
            left = stop.left;
    }
    return left;
}

// Bits 0 to 3 of sides are left, right, top and bottom. This is the same order as the sides array
// in drawTabBox, which reads m_overrides by position.
void ReportCanvas::setLineOverride(std::uint8_t sides, LineOverride how)
{
    for (int bit = 0; bit < 4; ++bit)
        if (sides & (1 << bit))
            m_overrides[bit] = how;
}

// AsSet on all four sides returns every stop to its own box mask.
void ReportCanvas::clearLineOverrides()
{
    setLineOverride(BoxAll, LineOverride::AsSet);
}

// At the last stop this returns false and leaves the cursor, the current stop and m_inTab
// unchanged.
bool ReportCanvas::tab()
{
    if (m_tab + 1 >= int(m_tabs.size()))
        return false;
    ++m_tab;
    m_x = tabLeft(m_tab);
    drawTabBox(m_tab);
    m_inTab = true;
    return true;
}

// The box covers the current line, from m_y to m_y plus lineHeight(). The shading is recorded
// first, so the box lines lie over it.
void ReportCanvas::drawTabBox(int index)
{
    const TabStop& stop = m_tabs[std::size_t(index)];
    const double left = tabLeft(index);
    const double right = left + stop.width;
    const double top = m_y;
    const double bottom = m_y + lineHeight();
    if (stop.shade > 0)
        fillRect(QRectF(QPointF(left, top), QPointF(right, bottom)), QColor::fromRgb(greyOf(stop.shade)));
    struct Side
    {
        BoxLine bit;
        double x1, y1, x2, y2;
    };
    const Side sides[] = {{BoxLeft, left, top, left, bottom},
                          {BoxRight, right, top, right, bottom},
                          {BoxTop, left, top, right, top},
                          {BoxBottom, left, bottom, right, bottom}};
    std::optional<PenSpec> pens[4];
    for (int i = 0; i < 4; ++i) {
        const LineOverride how = m_overrides[i];
        // Off hides the side on every stop. AsSet draws it only where the stop's box mask has it.
        // Hairline draws it on every stop, even where the mask lacks it.
        if (how == LineOverride::Off || (how == LineOverride::AsSet && !(stop.box & sides[i].bit)))
            continue;
        // The pen keeps the current colour and width settings but is always solid, whatever style
        // setPen() chose.
        PenSpec pen = m_pen;
        pen.style = Qt::SolidLine;
        if (how == LineOverride::Hairline)
            pen.width = kHairline;
        else
            pen.width = (stop.thin & sides[i].bit) ? 0 : m_tabLineWidth;
        pens[i] = pen;
    }
    // A whole box in one pen is one rectangle, a quarter of the commands of its four sides.
    if (pens[0] && pens[0] == pens[1] && pens[0] == pens[2] && pens[0] == pens[3]) {
        addRect(left, top, right, bottom, *pens[0]);
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (pens[i])
            addLine(sides[i].x1, sides[i].y1, sides[i].x2, sides[i].y2, *pens[i]);
}

// Centre ignores the stop's margin, while left and right keep it. For example, with left 1, width
// 2, margin 0.1 and text 0.5 wide: left gives 1.1, centre gives 1.75, and right gives 2.4. A
// justify override applies to every stop while it is set.
double ReportCanvas::justifiedX(int index, double width) const
{
    const TabStop& stop = m_tabs[std::size_t(index)];
    const double left = tabLeft(index);
    switch (m_justifyOverride.value_or(stop.justify)) {
    case Justify::Center:
        return left + (stop.width - width) / 2;
    case Justify::Right:
        return left + stop.width - stop.margin - width;
    case Justify::Left:
        break;
    }
    return left + stop.margin;
}

void ReportCanvas::printTab(const QString& text)
{
    // When no stop is left, nothing is printed and the cursor stays where it is.
    if (!tab())
        return;
    const TabStop& stop = m_tabs[std::size_t(m_tab)];
    const double left = tabLeft(m_tab);
    const double width = textWidth(text);
    // The clip bounds are the stop's edges, each moved inward by the margin.
    drawText(justifiedX(m_tab, width), text,
             std::make_pair(left + stop.margin, left + stop.width - stop.margin), width);
    // Clearing m_inTab makes a following print() continue at the stop's right edge instead of
    // being justified into the stop again.
    m_x = left + stop.width;
    m_inTab = false;
}

// Only the first print after tab() is justified into the stop, and it is not clipped. Later prints
// continue from the cursor.
void ReportCanvas::print(const QString& text)
{
    const double width = textWidth(text);
    if (m_inTab && m_tab >= 0) {
        const double x = justifiedX(m_tab, width);
        drawText(x, text, std::nullopt);
        m_x = x + width;
        m_inTab = false;
        return;
    }
    drawText(m_x, text, std::nullopt);
    m_x += width;
}

void ReportCanvas::printXY(double x, double y, const QString& text)
{
    m_y = y;
    m_x = x;
    // Without this, a print right after tab() would be justified into the stop instead of going to
    // x.
    m_inTab = false;
    print(text);
}

// Neither printCenter nor printRight moves the cursor.
void ReportCanvas::printCenter(const QString& text, double x)
{
    drawText(x - textWidth(text) / 2, text, std::nullopt);
}

void ReportCanvas::printRight(const QString& text, double x)
{
    drawText(x - textWidth(text), text, std::nullopt);
}

// The footer takes the last whole line above the section bottom. m_y is restored afterwards, so
// the cursor does not move. Centring is between the left and right margins.
void ReportCanvas::printFooter(const QString& text, Justify justify)
{
    const double saved = m_y;
    m_y = sectionBottom() - lineHeight();
    const double width = textWidth(text);
    double x = m_marginLeft;
    if (justify == Justify::Center)
        x = (m_marginLeft + pageWidth() - m_marginRight - width) / 2;
    else if (justify == Justify::Right)
        x = pageWidth() - m_marginRight - width;
    drawText(x, text, std::nullopt);
    m_y = saved;
}

double ReportCanvas::textWidth(const QString& text) const
{
    return metrics(m_font).width(text);
}

double ReportCanvas::baseline() const
{
    const Metrics& m = metrics(m_font);
    const double ascent = m.inches(m.fm.ascent());
    const double height = ascent + m.inches(m.fm.descent());
    return m_y + (lineHeight() - height) / 2 + ascent;
}

// The font goes into the document's font table, and op.style holds its index.
void ReportCanvas::drawText(double x, const QString& text, std::optional<std::pair<double, double>> clip,
                            double width)
{
    if (text.isEmpty())
        return;
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.style = m_doc->fontIndex(m_font);
    op.x1 = float(x);
    op.y1 = float(baseline());
    if (clip) {
        op.clipped = true;
        op.x2 = float(clip->first);
        op.y2 = float(clip->second);
        // Within its bounds a text needs no clip, which costs the PDF a saved and restored state.
        constexpr double kTolerance = 1e-6;
        // For a text, x2 and y2 hold the left and right clip bounds, not a second point.
        op.overflows = x < clip->first - kTolerance || x + width > clip->second + kTolerance;
    }
    op.text = text;
    m_page.ops.push_back(std::move(op));
}

void ReportCanvas::setPen(const QColor& color, double width, Qt::PenStyle style)
{
    m_pen = PenSpec{color.rgba(), width, style};
}

void ReportCanvas::moveTo(double x, double y)
{
    m_penX = x;
    m_penY = y;
}

// The pen position moves to the end, so successive calls chain into a polyline.
void ReportCanvas::lineTo(double x, double y)
{
    line(m_penX, m_penY, x, y);
    moveTo(x, y);
}

void ReportCanvas::line(double x1, double y1, double x2, double y2)
{
    addLine(x1, y1, x2, y2, m_pen);
}

void ReportCanvas::addLine(double x1, double y1, double x2, double y2, const PenSpec& pen)
{
    addStroke(DrawOp::Kind::Line, QPointF(x1, y1), QPointF(x2, y2), pen);
}

// The corners are ordered, so x1,y1 is the top-left corner whatever order the caller gave.
void ReportCanvas::addRect(double x1, double y1, double x2, double y2, const PenSpec& pen)
{
    addStroke(DrawOp::Kind::Rect, QPointF(std::min(x1, x2), std::min(y1, y2)),
              QPointF(std::max(x1, x2), std::max(y1, y2)), pen);
}

void ReportCanvas::addStroke(DrawOp::Kind kind, QPointF from, QPointF to, const PenSpec& pen)
{
    if (pen.style == Qt::NoPen)
        return;
    DrawOp op;
    op.kind = kind;
    op.style = m_doc->penIndex(pen);
    op.x1 = float(from.x());
    op.y1 = float(from.y());
    op.x2 = float(to.x());
    op.y2 = float(to.y());
    m_page.ops.push_back(std::move(op));
}

void ReportCanvas::rectangle(double x1, double y1, double x2, double y2)
{
    // A dashed outline keeps its four lines, so each side starts its own dash pattern as before.
    if (m_pen.style == Qt::SolidLine) {
        addRect(x1, y1, x2, y2, m_pen);
        return;
    }
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

// A fill keeps its ARGB colour in style directly, not an index into a table.
void ReportCanvas::fillRect(const QRectF& rect, const QColor& color)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.style = color.rgba();
    op.x1 = float(rect.left());
    op.y1 = float(rect.top());
    op.x2 = float(rect.right());
    op.y2 = float(rect.bottom());
    m_page.ops.push_back(std::move(op));
}

// A null image records nothing. Each image is stored once in the document, found again by its
// cacheKey().
void ReportCanvas::stretchDraw(const QRectF& rect, const QImage& image)
{
    if (image.isNull())
        return;
    DrawOp op;
    op.kind = DrawOp::Kind::Image;
    op.style = m_doc->imageIndex(image);
    op.x1 = float(rect.left());
    op.y1 = float(rect.top());
    op.x2 = float(rect.right());
    op.y2 = float(rect.bottom());
    m_page.ops.push_back(std::move(op));
}

// The page is encoded into the document before the counters move. The handler then gets the new
// page's number. Tab stops stay set; only the current stop resets.
void ReportCanvas::newPage()
{
    m_doc->appendPage(m_page);
    m_page.ops.clear();
    ++m_pageNumber;
    m_x = m_marginLeft;
    m_y = m_marginTop;
    m_tab = -1;
    m_inTab = false;
    if (m_pageHandler)
        m_pageHandler(m_pageNumber);
}

void ReportCanvas::finish()
{
    // A second call adds no further page.
    if (m_finished)
        return;
    m_finished = true;
    m_doc->appendPage(m_page);
    m_page.ops.clear();
}

// The handler is called for every text set, even when it repeats the current one.
void ReportCanvas::setStatusText(const QString& text)
{
    m_status = text;
    if (m_statusHandler)
        m_statusHandler(text);
}

} // namespace nalvor::report
