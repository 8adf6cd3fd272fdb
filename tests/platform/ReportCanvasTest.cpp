// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportCanvas.h"
#include "report/ReportOutput.h"
#include "support/FakePrinter.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace nalvor::report {
namespace {

// Returns copies of the page's operations of one kind, in the order the page holds them.
std::vector<DrawOp> opsOf(const ReportPage& page, DrawOp::Kind kind)
{
    std::vector<DrawOp> ops;
    for (const DrawOp& op : page.ops)
        if (op.kind == kind)
            ops.push_back(op);
    return ops;
}

// The box lines of a page, each rectangle as its four sides (left, right, top, bottom).
std::vector<DrawOp> sidesOf(const ReportPage& page)
{
    std::vector<DrawOp> sides;
    for (const DrawOp& op : page.ops) {
        if (op.kind == DrawOp::Kind::Line)
            sides.push_back(op);
        if (op.kind != DrawOp::Kind::Rect)
            continue;
        // Each rectangle becomes four line copies, in the order left, right, top, bottom. Each
        // copy keeps the rectangle's style, so tests can look up its pen. Because lines and
        // expanded rectangles come out in page order, indexes such as lines[10] refer to fixed
        // sides.
        for (const auto& [x1, y1, x2, y2] :
             {std::array{op.x1, op.y1, op.x1, op.y2}, std::array{op.x2, op.y1, op.x2, op.y2},
              std::array{op.x1, op.y1, op.x2, op.y1}, std::array{op.x1, op.y2, op.x2, op.y2}}) {
            DrawOp side = op;
            side.kind = DrawOp::Kind::Line;
            side.x1 = x1;
            side.y1 = y1;
            side.x2 = x2;
            side.y2 = y2;
            sides.push_back(side);
        }
    }
    return sides;
}

// A canvas with a row of three boxed stops: 1 in left at 0.5 in, centred 1 in, right-aligned 1.5 in.
class TabRow : public ::testing::Test
{
protected:
    // Each kAfterPrevious stop starts where the previous one ends: 0.5 + 1 = 1.5 for the second
    // stop, and 1.5 + 1 = 2.5 for the third. Each stop has a 0.02 in margin.
    void SetUp() override
    {
        canvas.setFont(QStringLiteral("Times New Roman"), 10);
        canvas.setTab(0.5, Justify::Left, 1, 0.02, BoxAll);
        canvas.setTab(TabStop::kAfterPrevious, Justify::Center, 1, 0.02, BoxAll, 20);
        canvas.setTab(TabStop::kAfterPrevious, Justify::Right, 1.5, 0.02, BoxLeft | BoxRight);
    }
    // The document is read only after finish(), and only the last page is returned.
    ReportPage finished()
    {
        canvas.finish();
        return canvas.document().page(canvas.document().pageCount() - 1);
    }
    ReportCanvas canvas;
};

TEST_F(TabRow, StopsFollowEachOtherAndPlaceTextByJustification)
{
    // Stops are indexed from zero, so tabLeft(1) is the second stop.
    EXPECT_DOUBLE_EQ(canvas.tabLeft(1), 1.5);
    EXPECT_DOUBLE_EQ(canvas.tabLeft(2), 2.5);
    canvas.printTab(QStringLiteral("left"));
    canvas.printTab(QStringLiteral("mid"));
    canvas.printTab(QStringLiteral("right"));
    const double rightWidth = canvas.textWidth(QStringLiteral("right"));
    const double midWidth = canvas.textWidth(QStringLiteral("mid"));
    const auto texts = opsOf(finished(), DrawOp::Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    // Left-justified text starts inside the stop's margin: 0.5 + 0.02.
    EXPECT_NEAR(texts[0].x1, 0.52, 1e-5);
    // Centred text splits the stop's spare width equally, so with the 1 in stop at 1.5 it starts
    // at 1.5 + (1 - midWidth) / 2.
    EXPECT_NEAR(texts[1].x1, 1.5 + (1 - midWidth) / 2, 1e-5);
    // Right-justified text ends at the third stop's right edge less its margin: 2.5 + 1.5 - 0.02 =
    // 3.98.
    EXPECT_NEAR(texts[2].x1 + rightWidth, 2.5 + 1.5 - 0.02, 1e-5);
    // Text put into a stop is clipped to the stop inside its margins.
    EXPECT_TRUE(texts[2].clipped);
    EXPECT_FALSE(texts[2].overflows);
    // A clipped text's x2 and y2 hold the stop's inner left and right edges, 2.5 + 0.02 and 3.98.
    EXPECT_NEAR(texts[2].x2, 2.52, 1e-5);
    EXPECT_NEAR(texts[2].y2, 3.98, 1e-5);
}

TEST_F(TabRow, BoxLinesShadingAndOverrides)
{
    canvas.printTab(QStringLiteral("a"));
    canvas.printTab(QStringLiteral("b"));
    canvas.printTab(QStringLiteral("c"));
    canvas.newLine();
    canvas.setLineOverride(BoxTop | BoxBottom, LineOverride::Off);
    canvas.setLineOverride(BoxLeft, LineOverride::Hairline);
    canvas.setJustifyOverride(Justify::Center);
    canvas.printTab(QStringLiteral("x"));
    const ReportPage page = finished();
    const auto lines = sidesOf(page);
    // First row: 4 + 4 + 2 sides; second row, first stop: the left hairline and the right side only.
    ASSERT_EQ(lines.size(), 12u);
    // A box with all four sides in one pen is one rectangle.
    EXPECT_EQ(opsOf(page, DrawOp::Kind::Rect).size(), 2u);
    // lines[10] is the first side of the second row, its left side, which the override turned into
    // a hairline.
    EXPECT_EQ(canvas.document().pens()[lines[10].style].width, kHairline);
    const auto fills = opsOf(page, DrawOp::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    // The only fill starts at the second stop's left edge. The second row prints nothing in that
    // stop, so it adds no fill.
    EXPECT_NEAR(fills[0].x1, 1.5, 1e-5);
    const auto texts = opsOf(page, DrawOp::Kind::Text);
    // The justify override centres "x" across the whole first stop, from 0.5 to 1.5, although that
    // stop is left-justified.
    EXPECT_NEAR(texts.back().x1, 0.5 + (1 - canvas.textWidth(QStringLiteral("x"))) / 2, 1e-5);
}

// A stop can draw some of its sides one device pixel wide beside the hairlines of the others; a
// hairline override still wins.
TEST(ReportCanvas, ThinSidesAreOneDevicePixelWide)
{
    ReportCanvas canvas;
    TabStop stop;
    stop.left = 1;
    stop.box = BoxAll;
    stop.thin = BoxLeft | BoxRight;
    canvas.setTab(stop);
    canvas.tab();
    canvas.newLine();
    canvas.setLineOverride(BoxLeft, LineOverride::Hairline);
    canvas.tab();
    canvas.finish();
    const auto lines = sidesOf(canvas.document().page(0));
    ASSERT_EQ(lines.size(), 8u);
    // Row one: the thin left and right sides use pen width 0, and top and bottom use hairlines.
    // Row two: the override makes the left side a hairline, the right side stays thin, and top and
    // bottom are hairlines.
    const double expected[] = {0, 0, kHairline, kHairline, kHairline, 0, kHairline, kHairline};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(canvas.document().pens()[lines[i].style].width, expected[i]);
    }
}

TEST(ReportCanvas, TextWiderThanItsStopIsCutAtTheStop)
{
    ReportCanvas canvas;
    canvas.setFont(QStringLiteral("Times New Roman"), 10);
    canvas.setTab(0.5, Justify::Left, 1, 0.02);
    canvas.printTab(QStringLiteral("a text far wider than its one-inch stop"));
    canvas.finish();
    const auto texts = opsOf(canvas.document().page(0), DrawOp::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].overflows);
    // The page is drawn at 100 pixels per inch, so the stop spans x 50 to 150. Rows 75 to 95 cover
    // the text line from 0.75 in. Any ink from x 150 to 300 would be text drawn past the stop.
    const QImage image = pageImage(canvas.document(), 0, 100);
    int inkInside = 0, inkOutside = 0;
    for (int y = 75; y < 95; ++y)
        for (int x = 40; x < 300; ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++(x < 150 ? inkInside : inkOutside);
    EXPECT_GT(inkInside, 0);
    EXPECT_EQ(inkOutside, 0);
}

TEST_F(TabRow, TextAfterAnExplicitTabIsNotClipped)
{
    canvas.tab();
    // print() after tab() is not clipped to the stop, but it still starts at the stop's inner
    // left, 0.52.
    canvas.print(QStringLiteral("a text far wider than its one-inch stop"));
    const auto texts = opsOf(finished(), DrawOp::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(texts[0].clipped);
    EXPECT_NEAR(texts[0].x1, 0.52, 1e-5);
}

TEST(ReportCanvas, LinesLeftLineHeightFontsAndPages)
{
    // The page is A4 portrait, 8.27 by 11.69 in, and five lines per inch make a 0.2 in line.
    ReportCanvas canvas(PageSetup::a4(false));
    canvas.setMargins(0.3, 0.75, 0.3, 0.75);
    canvas.setLinesPerInch(5);
    canvas.gotoXY(0.3, 0.75);
    // 11.69 - 1.5 inches of body hold 50 lines of 0.2 in.
    EXPECT_EQ(canvas.linesLeft(), 50);
    // 11.69 - 0.75 - 0.2 leaves exactly one 0.2 in line above the bottom margin.
    canvas.setYPos(11.69 - 0.75 - 0.2);
    EXPECT_EQ(canvas.linesLeft(), 1);

    canvas.setFont(QStringLiteral("Arial"), 20);
    canvas.setLineHeightFromFont();
    // A line height set from a 20-point font is more than 20/72 in, the font's size in inches.
    EXPECT_GT(canvas.lineHeight(), 20.0 / 72);
    canvas.pushFont();
    canvas.setFont(QStringLiteral("Times New Roman"), 8);
    canvas.setBold(true);
    // popFont undoes both the font change and setBold, giving back plain Arial 20.
    canvas.popFont();
    EXPECT_EQ(canvas.font(), (FontSpec{QStringLiteral("Arial"), 20}));

    // Real font metrics: Arial is wider than Times New Roman at the same size.
    const double arial = canvas.textWidth(QStringLiteral("Flight Time"));
    canvas.setFont(QStringLiteral("Times New Roman"), 20);
    EXPECT_GT(arial, canvas.textWidth(QStringLiteral("Flight Time")));

    canvas.print(QStringLiteral("one"));
    canvas.newPage();
    EXPECT_EQ(canvas.currentPage(), 2);
    // A new page starts at the top margin.
    EXPECT_DOUBLE_EQ(canvas.yPos(), 0.75);
    canvas.printFooter(QStringLiteral("footer"), Justify::Right);
    canvas.finish();
    ASSERT_EQ(canvas.document().pageCount(), 2);
    const auto footer = opsOf(canvas.document().page(1), DrawOp::Kind::Text);
    ASSERT_EQ(footer.size(), 1u);
    // A right-justified footer ends at the page width less the right margin: 8.27 - 0.3 = 7.97.
    EXPECT_NEAR(footer[0].x1 + canvas.textWidth(QStringLiteral("footer")), 8.27 - 0.3, 1e-4);
    // The footer lies inside the last line above the bottom margin.
    EXPECT_GT(footer[0].y1, 11.69 - 0.75 - canvas.lineHeight());
    EXPECT_LT(footer[0].y1, 11.69 - 0.75);
}

// A text measured again is as wide as a canvas measuring it the first time finds it: in its own font
// (the same text in bold is wider), and after more texts than the canvas keeps the widths of.
TEST(ReportCanvas, TextsMeasuredAgainKeepTheWidthOfTheirFont)
{
    // Measures a text on a new canvas, so no earlier measurement can affect the result.
    const auto firstMeasure = [](bool bold, const QString& text) {
        ReportCanvas fresh;
        fresh.setFont(QStringLiteral("Times New Roman"), 8);
        fresh.setBold(bold);
        return fresh.textWidth(text);
    };
    const QString label = QStringLiteral("Total this Page: ");
    ReportCanvas canvas;
    canvas.setFont(QStringLiteral("Times New Roman"), 8);
    const double plain = canvas.textWidth(label);
    EXPECT_EQ(plain, firstMeasure(false, label));
    canvas.setBold(true);
    EXPECT_EQ(canvas.textWidth(label), firstMeasure(true, label));
    EXPECT_GT(canvas.textWidth(label), plain);
    canvas.setBold(false);
    // Ten thousand different texts exceed the widths the canvas keeps. The label must still
    // measure as before, both once this loop ends and for the last text it measured.
    for (int i = 0; i < 10000; ++i)
        canvas.textWidth(QStringLiteral("Navigation exercise %1").arg(i));
    EXPECT_EQ(canvas.textWidth(label), plain);
    EXPECT_EQ(canvas.textWidth(QStringLiteral("Navigation exercise 9999")),
              firstMeasure(false, QStringLiteral("Navigation exercise 9999")));
    // An empty text measures zero.
    EXPECT_EQ(canvas.textWidth(QString()), 0.0);
}

// Each page has a text with markup characters, a rule at 1 in, and a boxed stop whose text
// overflows it. It also has a 4 by 4 red image stretched over 1 to 3 in across and 2 to 3 in down.
// clearTabs keeps the stop from being added again on each page.
QByteArray threePageSnapshot()
{
    ReportCanvas canvas;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int page = 0; page < 3; ++page) {
        if (page)
            canvas.newPage();
        canvas.print(QStringLiteral("Page %1 <b>").arg(page + 1));
        canvas.line(0.3, 1, 7.97, 1);
        canvas.clearTabs();
        canvas.setTab(0.5, Justify::Left, 1, 0.02, BoxAll);
        canvas.printTab(QStringLiteral("a text far wider than its one-inch stop"));
        canvas.stretchDraw(QRectF(1, 2, 2, 1), image);
    }
    canvas.finish();
    return canvas.document().snapshot();
}

TEST(ReportDocument, SnapshotReadsBackTheSamePages)
{
    const QByteArray bytes = threePageSnapshot();
    const auto doc = ReportDocument::fromSnapshot(bytes);
    ASSERT_EQ(doc->pageCount(), 3);
    // Writing the read document again gives back the same bytes.
    EXPECT_EQ(doc->snapshot(), bytes);
    EXPECT_EQ(opsOf(doc->page(2), DrawOp::Kind::Text)[0].text, QStringLiteral("Page 3 <b>"));
    const auto texts = opsOf(doc->page(1), DrawOp::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FALSE(texts[0].clipped);
    EXPECT_TRUE(texts[1].clipped && texts[1].overflows);
    // The clipped text's right limit is 0.5 + 1 - 0.02 = 1.48.
    EXPECT_NEAR(texts[1].y2, 1.48, 1e-5);
    // The boxed stop, with all four sides in one pen, is kept as a single rectangle.
    EXPECT_EQ(opsOf(doc->page(1), DrawOp::Kind::Rect).size(), 1u);
    // Shapes keep every corner, whichever coordinates repeat.
    struct Case
    {
        DrawOp::Kind kind;
        // The image, given as x, y, width and height (1, 2, 2, 1), is stored as the corners (1, 2)
        // and (3, 3).
        std::array<float, 4> corners;
    } cases[] = {{DrawOp::Kind::Line, {0.3f, 1, 7.97f, 1}},
                 {DrawOp::Kind::Image, {1, 2, 3, 3}},
                 {DrawOp::Kind::Rect, {0.5f, 0.75f, 1.5f, 0.95f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const auto shapes = opsOf(doc->page(1), c.kind);
        ASSERT_EQ(shapes.size(), 1u);
        const std::array<float, 4> corners{shapes[0].x1, shapes[0].y1, shapes[0].x2, shapes[0].y2};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(corners[i], c.corners[i], 1e-5) << i;
    }
}

TEST(ReportDocument, DamagedSnapshotsGiveAMessage)
{
    const QByteArray good = threePageSnapshot();
    QByteArray badVersion = good;
    // The byte at offset 16 must be read as the version, since changing it gives the "another
    // version" message.
    badVersion[16] = 9;
    QByteArray badFont = good;
    // The first page's text refers to font 0; make the font table empty instead.
    const qsizetype fontCount = 16 + 4 + 8 * 4 + 4 + 4 + 1;
    // Zeroing this count empties the font table, while the first page's text still refers to font
    // 0.
    badFont[fontCount] = 0;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"empty", QByteArray(), QStringLiteral("not a Nalvor report snapshot")},
        {"other file", QByteArray("%PDF-1.4 hello"), QStringLiteral("not a Nalvor report snapshot")},
        {"other version", badVersion, QStringLiteral("another version")},
        {"cut short", good.left(good.size() - 7), QStringLiteral("damaged")},
        {"trailing bytes", good + "xx", QStringLiteral("damaged")},
        {"font table gone", badFont, QStringLiteral("damaged")},
        {"huge count", good.left(16 + 4) + QByteArray(60, '\xff'), QStringLiteral("damaged")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must throw ReportError with its message. A read that succeeds is reported as
        // a failure.
        try {
            ReportDocument::fromSnapshot(c.bytes);
            ADD_FAILURE() << "read without complaint";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().contains(c.message)) << e.text().toStdString();
        }
    }
    // Every single-byte change is read or refused, never a crash.
    for (qsizetype i = 0; i < good.size(); i += 3) {
        QByteArray flipped = good;
        flipped[i] = char(flipped[i] ^ 0x5a);
        try {
            ReportDocument::fromSnapshot(flipped);
        } catch (const ReportError&) {
        }
    }
}

TEST(ReportDocument, LongJobsMoveToATemporaryFile)
{
    ReportCanvas canvas;
    // A 4096-byte budget is far less than forty pages of ten rows, so the document must spill to a
    // file.
    canvas.document().setMemoryBudget(4096);
    for (int page = 0; page < 40; ++page) {
        if (page)
            canvas.newPage();
        for (int row = 0; row < 10; ++row) {
            canvas.print(QStringLiteral("row %1 of page %2").arg(row).arg(page + 1));
            canvas.newLine();
        }
    }
    canvas.finish();
    EXPECT_TRUE(canvas.document().spilled());
    ASSERT_EQ(canvas.document().pageCount(), 40);
    // print() with no tabs adds one text operation per row, so ops[9] is the tenth row of page 38.
    // Reading page 37 and page 0 checks that the pages come back from the spill.
    EXPECT_EQ(canvas.document().page(37).ops[9].text, QStringLiteral("row 9 of page 38"));
    EXPECT_EQ(canvas.document().page(0).ops[0].text, QStringLiteral("row 0 of page 1"));
}

TEST(ReportOutput, PageSelection)
{
    struct Case
    {
        int pages;
        PageSelection selection;
        std::vector<int> expected;
    } cases[] = {
        {3, PageSelection::All, {0, 1, 2}}, {3, PageSelection::Odd, {0, 2}}, {3, PageSelection::Even, {1}},
        {1, PageSelection::Even, {}},       {0, PageSelection::All, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        EXPECT_EQ(selectPages(c.pages, c.selection), c.expected);
    }
}

TEST(ReportOutput, PageRangeCountsThePagesOutput)
{
    struct Case
    {
        std::vector<int> pages;
        int first, last;
        std::vector<int> expected;
    } cases[] = {
        {{0, 1, 2}, 0, 0, {0, 1, 2}}, {{0, 1, 2}, 2, 2, {1}}, {{0, 1, 2}, 2, 9, {1, 2}},
        {{0, 2, 4}, 2, 2, {2}}, // odd pages: the second one output is the job's third
        {{0, 1, 2}, 5, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        EXPECT_EQ(pagesInRange(c.pages, c.first, c.last), c.expected);
    }
}

// One page with a text at 1 in from the left edge and 2 in from the top of the paper.
std::unique_ptr<ReportDocument> markedPage(const PageSetup& setup)
{
    // The text's style is the index of its font in the document's own font table.
    auto doc = std::make_unique<ReportDocument>(setup);
    DrawOp text;
    text.style = doc->fontIndex(FontSpec{QStringLiteral("Arial"), 10});
    text.x1 = 1;
    text.y1 = 2;
    text.text = QStringLiteral("Mark");
    // The page holds the one text operation and no other.
    doc->appendPage(ReportPage{{text}});
    return doc;
}

TEST(ReportOutput, APrinterGetsItsOwnPaperByNameAndThePageFromThePapersCorner)
{
    PageSetup letter = PageSetup::a4(false);
    letter.width = 8.5;
    letter.height = 11;
    struct Case
    {
        const char* name;
        PageSetup setup;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
    } cases[] = {
        {"A4 landscape", PageSetup::a4(true), QPageSize::A4, QPageLayout::Landscape},
        {"A4 portrait", PageSetup::a4(false), QPageSize::A4, QPageLayout::Portrait},
        {"Letter", letter, QPageSize::Letter, QPageLayout::Portrait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A queue that cannot print within 0.25 in of the sides and 0.5 in of the top and bottom.
        test::FakePrinter printer(QPageSize(QPageSize::A4), QMarginsF(0.25, 0.5, 0.25, 0.5));
        printPages(*markedPage(c.setup), {0}, printer);
        const auto log = printer.log();
        EXPECT_EQ(log->layout.pageSize().id(), c.paper);
        EXPECT_EQ(log->layout.orientation(), c.orientation);
        ASSERT_EQ(log->texts.size(), 1u);
        // The text must land 1 in and 2 in from the paper's corner, within 0.01 in, despite the
        // unprintable margins.
        EXPECT_NEAR(log->texts[0].inches.x(), 1, 0.01);
        EXPECT_NEAR(log->texts[0].inches.y(), 2, 0.01);
    }
}

TEST(ReportOutput, ThePagesLayoutComesFromThePrintableAreaThePrinterReports)
{
    struct Case
    {
        QPageLayout::Orientation orientation;
        double width, height;
    } cases[] = {{QPageLayout::Portrait, 8.27, 11.69}, {QPageLayout::Landscape, 11.69, 8.27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        test::FakePrinter printer(QPageSize(QPageSize::A4), QMarginsF(0.3, 0.2, 0.1, 0.2));
        printer.setPageOrientation(c.orientation);
        // Margins the pilot widened beyond the printer's own count as the printable area.
        printer.setPageMargins(QMarginsF(0.4, 0.2, 0.1, 0.2), QPageLayout::Inch);
        const PageSetup setup = pageSetupOf(printer);
        const QRectF printable = printer.pageRect(QPrinter::Inch);
        const QRectF paper = printer.paperRect(QPrinter::Inch);
        // In landscape, width and height swap.
        EXPECT_NEAR(setup.width, c.width, 0.01);
        EXPECT_NEAR(setup.height, c.height, 0.01);
        EXPECT_NEAR(setup.leftWaste, printable.left() - paper.left(), 1e-6);
        EXPECT_NEAR(setup.rightWaste, paper.right() - printable.right(), 1e-6);
        EXPECT_NEAR(setup.leftWaste, 0.4, 1e-6);
        EXPECT_EQ(setup.landscape, c.orientation == QPageLayout::Landscape);
        EXPECT_EQ(setup.xdpi, 600);
    }
}

TEST(ReportOutput, ThePdfIsTitledWithTheReportsTitle)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("titled.pdf"));
    auto doc = markedPage(PageSetup::a4(true));
    doc->setTitle(QStringLiteral("Flight Records: Logbook"));
    writeFileSafely(path, [&doc](QIODevice& out) { writePdf(*doc, {0}, out); });
    QProcess info;
    // The title is read back with the pdfinfo tool. If it cannot be started, waitForFinished
    // returns false and the test stops there.
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^Title: +Flight Records: Logbook$"),
                                                 QRegularExpression::MultilineOption)))
        << text.toStdString();
}

TEST(ReportOutput, HtmlEscapesEveryText)
{
    const auto doc = ReportDocument::fromSnapshot(threePageSnapshot());
    // Only pages 0 and 2 are written, so no text from page 2 may appear. Both the page texts and
    // the title must come out escaped.
    const QString html = QString::fromUtf8(htmlOf(*doc, {0, 2}, QStringLiteral("Pilot <i>x</i>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Page 1 &lt;b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Page 3 &lt;b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("Page 2")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Pilot &lt;i&gt;x&lt;/i&gt;</title>")));
    // The red image is embedded as a PNG data URI.
    EXPECT_TRUE(html.contains(QStringLiteral("data:image/png;base64,")));
}

// A paint device that counts the state changes the replay makes before each drawing.
class CountingDevice : public QPaintDevice
{
public:
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& changed) override
        {
            // Changes build up until the next drawing call, so each drawing counts at most one
            // font, pen and clip change.
            pending |= changed.state();
            if (changed.state() & DirtyHints)
                antialiased = changed.renderHints() & QPainter::Antialiasing;
        }
        void drawn()
        {
            fontChanges += (pending & DirtyFont) ? 1 : 0;
            penChanges += (pending & DirtyPen) ? 1 : 0;
            // Any of the three clip flags counts as one clip change.
            clipChanges += (pending & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) ? 1 : 0;
            pending = {};
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { drawn(); }
        void drawTextItem(const QPointF&, const QTextItem&) override
        {
            drawn();
            ++texts;
        }
        void drawRects(const QRectF*, int count) override
        {
            drawn();
            // Counts rectangles, not calls, since one call may draw several.
            rects += count;
        }
        Type type() const override { return QPaintEngine::User; }
        QPaintEngine::DirtyFlags pending = {};
        int fontChanges = 0, penChanges = 0, clipChanges = 0, texts = 0, rects = 0;
        bool antialiased = false;
    };
    QPaintEngine* paintEngine() const override { return &engine; }
    // The device reports an 8 by 11 in page at 300 dots per inch on both axes.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 8 * 300;
        case PdmHeight:
            return 11 * 300;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        default:
            return QPaintDevice::metric(metric);
        }
    }
    // mutable lets the const paintEngine() return the engine.
    mutable Engine engine;
};

TEST(ReportOutput, ThePrinterAndPdfGetAStateChangeOnlyWhereTheStateChanges)
{
    ReportCanvas canvas;
    canvas.setTab(0.5, Justify::Left, 1, 0.02, BoxAll);
    canvas.setTab(TabStop::kAfterPrevious, Justify::Left, 1, 0.02, BoxAll);
    for (bool bold : {false, true}) {
        canvas.setBold(bold);
        for (int row = 0; row < 3; ++row) {
            canvas.printTab(QStringLiteral("row %1").arg(row));
            canvas.printTab(QStringLiteral("text"));
            canvas.newLine();
        }
    }
    // The overflowing text goes in the first stop of a seventh row, still in bold.
    canvas.printTab(QStringLiteral("a text far wider than its one-inch stop"));
    canvas.finish();

    CountingDevice device;
    QPainter painter(&device);
    renderPage(painter, canvas.document(), canvas.document().page(0), 300, 300);
    painter.end();
    const CountingDevice::Engine& engine = device.engine;
    // There are six rows of two texts plus the overflowing one, 13 in all. The twelve boxes and
    // the overflowing text's box also come to 13.
    EXPECT_EQ(engine.texts, 13);
    EXPECT_EQ(engine.rects, 13);
    // One font per run of texts in it, the box pen serves the black text, one clip for the text that
    // overflows its stop, and no antialiasing on a device that draws at its own resolution.
    EXPECT_EQ(engine.fontChanges, 2);
    EXPECT_EQ(engine.penChanges, 1);
    EXPECT_EQ(engine.clipChanges, 1);
    EXPECT_FALSE(engine.antialiased);
}

TEST(ReportOutput, PreviewImageShowsTheDrawing)
{
    const auto doc = ReportDocument::fromSnapshot(threePageSnapshot());
    // At 50 dots per inch, A4 comes to 413.5 by 584.5 pixels, and the image is 414 by 585.
    const QImage image = pageImage(*doc, 0, 50);
    EXPECT_EQ(image.size(), QSize(414, 585));
    // Pixel (75, 125) is at 1.5 in by 2.5 in, inside the image's 1 to 3 by 2 to 3 in area.
    EXPECT_EQ(image.pixelColor(75, 125), QColor(Qt::red)); // the bitmap at 1.5 in, 2.5 in
    // The rule at 1 in, one device pixel wide (smoothed over two rows).
    EXPECT_LT(std::min(qGray(image.pixel(200, 49)), qGray(image.pixel(200, 50))), 160);
    // At 1.2 in, just below the rule, the page is still white, so the rule is not spread further.
    EXPECT_EQ(image.pixelColor(200, 60), QColor(Qt::white));
}

} // namespace
} // namespace nalvor::report
