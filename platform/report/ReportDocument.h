// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The recorded pages of one report: what the page printers drew, as compact drawing commands in
// inches, page by page. A job is generated once into a document and then replayed to the preview,
// the printer, PDF, HTML or a snapshot file. Pages are kept encoded; once they outgrow a memory
// budget they move to a temporary file, so a long job never holds every page at once.

#include "core/Error.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace nalvor::report {

// A damaged snapshot file or another report the program cannot read or write.
class ReportError : public Error
{
public:
    using Error::Error;
};

// The paper of a job, in inches, with the printer's non-printable widths at the left and right
// edges and its resolution.
struct PageSetup
{
    double width = 8.27; // A4
    double height = 11.69;
    double leftWaste = 0;
    double rightWaste = 0;
    int xdpi = 1200;
    int ydpi = 1200;
    bool landscape = false;

    static PageSetup a4(bool landscape);
    bool operator==(const PageSetup&) const = default;
};

struct FontSpec
{
    QString family;
    double size = 12; // points
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};

// The Qt font of a spec, unhinted so that text measures the same at every resolution.
QFont toQFont(const FontSpec& font);

struct PenSpec
{
    QRgb color = 0xff000000;
    double width = 0; // inches; 0 is one device pixel
    Qt::PenStyle style = Qt::SolidLine;
    bool operator==(const PenSpec&) const = default;
};

// One drawing command. Coordinates are inches from the top-left corner of the page.
struct DrawOp
{
    enum class Kind : std::uint8_t
    {
        Text,  // at (x1, y1) = left end of the baseline; clipped to [x2, y2] horizontally when clipped
        Line,  // from (x1, y1) to (x2, y2) with pen `style`
        Fill,  // rectangle (x1, y1)-(x2, y2) in colour `style` (an RGB value)
        Image, // image `style` stretched into (x1, y1)-(x2, y2)
        Rect,  // the outline of the rectangle (x1, y1)-(x2, y2) with pen `style`
    };
    Kind kind = Kind::Text;
    bool clipped = false;
    bool overflows = false;  // a clipped text that reaches past its bounds: only then is it clipped
    std::uint32_t style = 0; // font, pen, colour or image, by kind
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString text;
};

struct ReportPage
{
    std::vector<DrawOp> ops;
};

class ReportDocument
{
public:
    explicit ReportDocument(PageSetup setup = {});
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    const PageSetup& setup() const { return m_setup; }
    void setSetup(const PageSetup& setup) { m_setup = setup; }
    // The report's title, as its output names it (the PDF's title, the printer job's name).
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // Style tables: each distinct font, pen and image is stored once and named by its index.
    std::uint32_t fontIndex(const FontSpec& font);
    std::uint32_t penIndex(const PenSpec& pen);
    std::uint32_t imageIndex(const QImage& image);
    const std::vector<FontSpec>& fonts() const { return m_fonts; }
    const std::vector<PenSpec>& pens() const { return m_pens; }
    const std::vector<QImage>& images() const { return m_images; }

    void appendPage(const ReportPage& page);
    int pageCount() const;
    ReportPage page(int index) const; // 0-based

    // Pages above this many bytes of commands go to a temporary file.
    void setMemoryBudget(qint64 bytes) { m_memoryBudget = bytes; }
    bool spilled() const;

    // The snapshot file: the whole document in a versioned format of our own.
    QByteArray snapshot() const;
    // Reads a snapshot; a damaged or foreign file throws ReportError with a clear message.
    static std::unique_ptr<ReportDocument> fromSnapshot(const QByteArray& bytes);

    // Format 1 kept every command at full length with its own text; format 2 names the texts of a
    // page by index and leaves out the bounds of unclipped texts. Both are read.
    static constexpr std::uint32_t kSnapshotVersion = 2;

private:
    void appendEncoded(const QByteArray& bytes);
    QByteArray encodedPage(int index) const;

    PageSetup m_setup;
    QString m_title;
    std::vector<FontSpec> m_fonts;
    std::vector<PenSpec> m_pens;
    std::vector<QImage> m_images;
    std::vector<qint64> m_imageKeys;

    struct Store;
    std::unique_ptr<Store> m_store;
    // A few hundred logbook pages: beyond them a long job costs no more memory, only file space.
    qint64 m_memoryBudget = 8 * 1024 * 1024;
};

} // namespace nalvor::report
