// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report canvas the page printers draw on. Positions and sizes are inches from the top-left
// corner of the page. The cursor stands at the top of the current line (yPos) and at xPos; text is
// centred vertically in the line. Tables are rows of tab stops: tab() moves to the next stop and
// draws its shading and box lines across the line; printTab() does the same and prints a text into
// the stop, clipped to its width. Text is measured with the real fonts ("Arial" and "Times New
// Roman" come from fontconfig's metric-compatible Liberation faces), so layouts measure as printed.
//
// What is drawn is recorded page by page into a ReportDocument; nothing is rendered here.

#include "report/ReportDocument.h"

#include <QFont>
#include <QImage>
#include <QRectF>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace nalvor::report {

enum class Justify : std::uint8_t
{
    Left,
    Center,
    Right
};

// Box line sides of a tab stop, combined as a mask.
enum BoxLine : std::uint8_t
{
    BoxNone = 0,
    BoxLeft = 1,
    BoxRight = 2,
    BoxTop = 4,
    BoxBottom = 8,
    BoxAll = 15
};

// How a box side of every stop is drawn while an override is in force.
enum class LineOverride : std::uint8_t
{
    AsSet,
    Off,
    Hairline
};

struct TabStop
{
    static constexpr double kAfterPrevious = std::numeric_limits<double>::quiet_NaN();
    double left = kAfterPrevious; // or right after the previous stop
    double width = 1;
    Justify justify = Justify::Left;
    double margin = 0; // text margin inside the box
    std::uint8_t box = BoxNone;
    int shade = 0; // grey fill in percent, 0 none
    // Box sides drawn one device pixel wide (the pen's own width) instead of the tab line width.
    std::uint8_t thin = BoxNone;
};

// A hairline is 0.01 in, and never thinner than one device pixel when rendered.
inline constexpr double kHairline = 0.01;

class ReportCanvas
{
public:
    explicit ReportCanvas(PageSetup setup = {});
    ~ReportCanvas();
    ReportCanvas(const ReportCanvas&) = delete;
    ReportCanvas& operator=(const ReportCanvas&) = delete;

    // The paper.
    double pageWidth() const { return m_doc->setup().width; }
    double pageHeight() const { return m_doc->setup().height; }
    double leftWaste() const { return m_doc->setup().leftWaste; }
    double rightWaste() const { return m_doc->setup().rightWaste; }
    int xdpi() const { return m_doc->setup().xdpi; }
    int ydpi() const { return m_doc->setup().ydpi; }

    // Margins of the section; a new page starts at the top margin.
    void setMargins(double left, double top, double right, double bottom);
    double marginLeft() const { return m_marginLeft; }
    double marginTop() const { return m_marginTop; }
    double marginRight() const { return m_marginRight; }
    double marginBottom() const { return m_marginBottom; }
    double sectionBottom() const { return pageHeight() - m_marginBottom; }

    // The cursor.
    double xPos() const { return m_x; }
    double yPos() const { return m_y; }
    void setXPos(double x) { m_x = x; }
    void setYPos(double y) { m_y = y; }
    void gotoXY(double x, double y);
    void newLine(); // next line, at the left margin, before the first tab stop

    // The top of the page body below the page header, for the page printers' own use.
    void setBodyTop(double y) { m_bodyTop = y; }
    double bodyTop() const { return m_bodyTop; }
    int linesLeft() const; // whole lines between the cursor and the bottom of the section

    // Line height: fixed (lines per inch) or following the current font.
    void setLinesPerInch(double linesPerInch);
    void setLineHeightFromFont();
    double lineHeight() const;

    // Fonts.
    void setFont(const QString& family, double size);
    void setFontName(const QString& family) { m_font.family = family; }
    void setFontSize(double size) { m_font.size = size; }
    void setBold(bool on) { m_font.bold = on; }
    void setUnderline(bool on) { m_font.underline = on; }
    void setItalic(bool on) { m_font.italic = on; }
    const FontSpec& font() const { return m_font; }
    void pushFont();
    void popFont(); // restores the font of the matching pushFont; nothing when none is saved

    // Tab stops.
    void clearTabs();
    void setTab(const TabStop& stop);
    void setTab(double left, Justify justify, double width, double margin = 0, std::uint8_t box = BoxNone,
                int shade = 0);
    void resetTab();                       // before the first stop again
    int tabIndex() const { return m_tab; } // the current stop, -1 before the first
    const std::vector<TabStop>& tabs() const { return m_tabs; }
    double tabLeft(int index) const; // resolved left edge
    void setLineOverride(std::uint8_t sides, LineOverride how);
    void clearLineOverrides();
    void setJustifyOverride(std::optional<Justify> justify) { m_justifyOverride = justify; }
    void setTabLineWidth(double inches) { m_tabLineWidth = inches; }

    // Moves to the next stop, drawing its shading and box lines; false when there is none.
    bool tab();
    // Next stop, then the text placed by the stop's justification and clipped to its width.
    void printTab(const QString& text);

    // Text: at the cursor (placed in the current stop when tab() was just called, else from xPos,
    // which advances), at a position, centred or right-aligned at a position, on the footer line.
    void print(const QString& text);
    void printXY(double x, double y, const QString& text);
    void printCenter(const QString& text, double x);
    void printRight(const QString& text, double x);
    void printFooter(const QString& text, Justify justify);
    double textWidth(const QString& text) const;

    // Pen and shapes.
    void setPen(const QColor& color, double width = 0, Qt::PenStyle style = Qt::SolidLine);
    const PenSpec& pen() const { return m_pen; }
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void line(double x1, double y1, double x2, double y2);
    void rectangle(double x1, double y1, double x2, double y2);
    void fillRect(const QRectF& rect, const QColor& color);
    void stretchDraw(const QRectF& rect, const QImage& image);

    // Pages. Page numbers count from 1; the page is recorded when the next one starts or at finish().
    void newPage();
    bool pageDrawn() const { return !m_page.ops.empty(); } // something is drawn on the current page
    int currentPage() const { return m_pageNumber; }
    void finish();

    // The print-status text shown while the job runs.
    void setStatusText(const QString& text);
    const QString& statusText() const { return m_status; }
    void setStatusHandler(std::function<void(const QString&)> handler)
    {
        m_statusHandler = std::move(handler);
    }
    // Called with the number of each page as it starts.
    void setPageHandler(std::function<void(int)> handler) { m_pageHandler = std::move(handler); }

    // The pages drawn so far (the current page once finish() has run).
    ReportDocument& document() { return *m_doc; }
    std::shared_ptr<ReportDocument> sharedDocument() { return m_doc; }

private:
    struct Metrics;
    const Metrics& metrics(const FontSpec& font) const;
    // width is the text's measured width, needed only when it is clipped.
    void drawText(double x, const QString& text, std::optional<std::pair<double, double>> clip,
                  double width = 0);
    void drawTabBox(int index);
    double justifiedX(int index, double textWidth) const;
    void addLine(double x1, double y1, double x2, double y2, const PenSpec& pen);
    void addRect(double x1, double y1, double x2, double y2, const PenSpec& pen);
    void addStroke(DrawOp::Kind kind, QPointF from, QPointF to, const PenSpec& pen);
    double baseline() const;

    std::shared_ptr<ReportDocument> m_doc;
    ReportPage m_page;
    int m_pageNumber = 1;
    bool m_finished = false;

    double m_marginLeft = 0.3, m_marginTop = 0.75, m_marginRight = 0.3, m_marginBottom = 0.75;
    double m_x = 0.3, m_y = 0.75, m_bodyTop = 0.75;
    double m_penX = 0, m_penY = 0;
    std::optional<double> m_fixedLineHeight = 1.0 / 5; // five lines per inch
    FontSpec m_font{QStringLiteral("Times New Roman"), 12};
    std::vector<FontSpec> m_savedFonts;
    PenSpec m_pen;

    std::vector<TabStop> m_tabs;
    int m_tab = -1;
    bool m_inTab = false; // tab() placed the cursor in a stop and nothing was printed there yet
    LineOverride m_overrides[4] = {LineOverride::AsSet, LineOverride::AsSet, LineOverride::AsSet,
                                   LineOverride::AsSet};
    std::optional<Justify> m_justifyOverride;
    double m_tabLineWidth = kHairline;

    QString m_status;
    std::function<void(const QString&)> m_statusHandler;
    std::function<void(int)> m_pageHandler;
    mutable std::vector<std::pair<FontSpec, std::shared_ptr<Metrics>>> m_metrics;
};

} // namespace nalvor::report
