// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportDocument.h"

#include <QBuffer>
#include <QHash>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace nalvor::report {

namespace {

// fromSnapshot rejects any input that does not begin with these bytes, before reading a single
// field.
const QByteArray kMagic("NALVOR-SNAPSHOT\n");

// Paper sizes and side waste above this fail fromSnapshot. checkCoordinate allows ten times as
// much, so drawing may reach off the page.
constexpr double kMaxPageInches = 200; // no paper is larger; a bigger value means a damaged file

// Little-endian writer of the snapshot and page encodings.
class Writer
{
public:
    void u8(std::uint8_t v) { m_bytes.append(char(v)); }
    void u32(std::uint32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    // The float's bit pattern is written as it is, so NaN and infinity survive writing.
    // checkCoordinate rejects them when a page is decoded.
    void f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_bytes.append(b, 8);
    }
    void bytes(const QByteArray& data)
    {
        u32(std::uint32_t(data.size()));
        m_bytes.append(data);
    }
    void text(const QString& s) { bytes(s.toUtf8()); }
    // Seven bits go in each byte, lowest first, with the high bit set on every byte but the last.
    // For example, 300 is written as 0xAC 0x02; a value under 128 takes one byte, and any 32-bit
    // value at most five.
    void varint(std::uint32_t v)
    {
        while (v >= 0x80) {
            u8(std::uint8_t(v | 0x80));
            v >>= 7;
        }
        u8(std::uint8_t(v));
    }
    QByteArray& data() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reader that checks every length against what is left: a damaged file ends in ReportError,
// never in a read past the end or a huge allocation.
class Reader
{
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    // Every read goes through take(), which throws ReportError on a short buffer.
    std::uint8_t u8() { return std::uint8_t(*take(1)); }
    std::uint32_t u32() { return qFromLittleEndian<std::uint32_t>(take(4)); }
    float f32()
    {
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double f64()
    {
        const quint64 bits = qFromLittleEndian<quint64>(take(8));
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    QByteArray bytes()
    {
        const std::uint32_t size = u32();
        // take() checks size before anything is copied, so a huge stated size throws instead of
        // allocating.
        return QByteArray(take(size), qsizetype(size));
    }
    const char* raw(qsizetype size) { return take(size); }
    QString text() { return QString::fromUtf8(bytes()); }
    // Reads at most five bytes. In the fifth byte (shift 28) only four bits still fit, so anything
    // above 0x0f, including a set continuation bit, is damage.
    std::uint32_t varint()
    {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t b = u8();
            if (shift == 28 && b > 0x0f)
                damaged();
            v |= std::uint32_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        damaged();
    }
    // A varint count of items of at least minItemBytes each, checked against what is left.
    std::uint32_t varintCount(std::uint32_t minItemBytes)
    {
        const std::uint32_t n = varint();
        // Dividing instead of multiplying cannot overflow. For example, 10 bytes left at 3 bytes
        // per item allow at most 3 items. A minimum of 0 counts as 1.
        if (n > remaining() / std::max<std::uint32_t>(minItemBytes, 1))
            damaged();
        return n;
    }
    // A count of items of at least minItemBytes each, checked against what is left.
    std::uint32_t count(std::uint32_t minItemBytes)
    {
        const std::uint32_t n = u32();
        // Unlike varintCount, a minimum of 0 skips the check altogether.
        if (minItemBytes && n > remaining() / minItemBytes)
            damaged();
        return n;
    }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos == m_data.size(); }

    [[noreturn]] static void damaged()
    {
        throw ReportError(QStringLiteral("The report snapshot file is damaged and cannot be shown."));
    }

private:
    // The returned pointer points into m_data, which is only a reference: the Reader and what it
    // returns must not outlive the array being read.
    const char* take(qsizetype n)
    {
        if (n < 0 || n > remaining())
            damaged();
        const char* p = m_data.constData() + m_pos;
        m_pos += n;
        return p;
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

void checkCoordinate(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 10 * kMaxPageInches)
        Reader::damaged();
}

// A page in format 2: the distinct texts of the page, then the commands, each naming its text by
// index; a text carries its clip bounds only when it is clipped, a shape only the coordinates
// that do not repeat.
constexpr std::uint8_t kClippedBit = 0x10;
// The head byte of a command holds the kind in its low four bits, plus these two flags. decodePage
// rejects any other bit.
constexpr std::uint8_t kOverflowsBit = 0x20;
constexpr std::uint8_t kKindMask = 0x0f;

// The corners of a line, rectangle or image, most often shared with the shape before (the sides
// of one table row) or with each other (a vertical or horizontal line): a mask says which
// coordinates repeat, and only the others are written.
enum ShapeRepeat : std::uint8_t
{
    SameX1 = 1,
    SameY1 = 2,
    SameX2 = 4,
    SameY2 = 8,
    // X2IsX1 and Y2IsY1 are set only when that coordinate was not already taken from the previous
    // shape. The reader checks the two groups in the same order.
    X2IsX1 = 16,
    Y2IsY1 = 32,
};

// For example, take a vertical line at x 1 from y 2 to 3 after a shape at (1, 2, 5, 2). x1 and y1
// repeat (mask 3) and x2 equals x1 (16), giving mask 19, and only y2 is written. Equality is exact
// float comparison.
void writeShape(Writer& w, const DrawOp& op, const std::array<float, 4>& previous)
{
    const float mine[4] = {op.x1, op.y1, op.x2, op.y2};
    std::uint8_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (mine[i] == previous[std::size_t(i)])
            mask |= std::uint8_t(1 << i);
    if (!(mask & SameX2) && op.x2 == op.x1)
        mask |= X2IsX1;
    if (!(mask & SameY2) && op.y2 == op.y1)
        mask |= Y2IsY1;
    w.u8(mask);
    for (int i = 0; i < 4; ++i) {
        const bool repeated = (mask & (1 << i)) || (i == 2 && (mask & X2IsX1)) || (i == 3 && (mask & Y2IsY1));
        if (!repeated)
            w.f32(mine[i]);
    }
}

// Bits 6 and 7 are never written, so either one set means damage.
void readShape(Reader& r, DrawOp& op, const std::array<float, 4>& previous)
{
    const std::uint8_t mask = r.u8();
    if (mask & 0xc0)
        Reader::damaged();
    float mine[4];
    for (int i = 0; i < 4; ++i) {
        if (mask & (1 << i))
            mine[i] = previous[std::size_t(i)];
        else if (i == 2 && (mask & X2IsX1))
            mine[i] = mine[0];
        else if (i == 3 && (mask & Y2IsY1))
            mine[i] = mine[1];
        else
            mine[i] = r.f32();
    }
    op.x1 = mine[0];
    op.y1 = mine[1];
    op.x2 = mine[2];
    op.y2 = mine[3];
}

// The text table comes first in the output but is complete only after all the ops, so the ops go
// to their own Writer and are appended behind it. A text that repeats is written once, and each of
// its ops carries only the index.
QByteArray encodePage(const ReportPage& page)
{
    QHash<QString, std::uint32_t> textIndex; // 1-based, so a new entry reads 0
    std::vector<const QString*> texts;
    Writer ops;
    // The previous shape starts at zeros on every page, as in decodePage, so each page decodes
    // without its neighbours.
    std::array<float, 4> previousShape{};
    ops.varint(std::uint32_t(page.ops.size()));
    for (const DrawOp& op : page.ops) {
        ops.u8(std::uint8_t(std::uint8_t(op.kind) | (op.clipped ? kClippedBit : 0) |
                            (op.overflows ? kOverflowsBit : 0)));
        ops.varint(op.style);
        if (op.kind != DrawOp::Kind::Text) {
            writeShape(ops, op, previousShape);
            previousShape = {op.x1, op.y1, op.x2, op.y2};
            continue;
        }
        ops.f32(op.x1);
        ops.f32(op.y1);
        // operator[] inserts 0 for a text not seen yet. This is why indices are kept 1-based and
        // written less one.
        std::uint32_t& index = textIndex[op.text];
        if (index == 0) {
            // The pointers point into page.ops, which outlives this function's use of them.
            texts.push_back(&op.text);
            index = std::uint32_t(texts.size());
        }
        ops.varint(index - 1);
        if (op.clipped) {
            ops.f32(op.x2);
            ops.f32(op.y2);
        }
    }
    Writer w;
    w.varint(std::uint32_t(texts.size()));
    for (const QString* text : texts) {
        const QByteArray utf8 = text->toUtf8();
        w.varint(std::uint32_t(utf8.size()));
        w.data().append(utf8);
    }
    w.data().append(ops.data());
    return std::move(w.data());
}

void checkCoordinates(const DrawOp& op)
{
    for (float v : {op.x1, op.y1, op.x2, op.y2})
        checkCoordinate(v);
}

ReportPage decodePage(const QByteArray& bytes)
{
    Reader r(bytes);
    // Each text takes at least its one-byte length, and each command at least three bytes: head,
    // style and shape mask.
    std::vector<QString> texts(r.varintCount(1));
    for (QString& text : texts) {
        const std::uint32_t size = r.varint();
        text = QString::fromUtf8(r.raw(qsizetype(size)), qsizetype(size));
    }
    ReportPage page;
    std::array<float, 4> previousShape{};
    const std::uint32_t n = r.varintCount(3);
    page.ops.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        DrawOp op;
        const std::uint8_t head = r.u8();
        const std::uint8_t kind = head & kKindMask;
        // The kind must not be above Rect, and no head bit outside the kind and the two flags may
        // be set.
        if (kind > std::uint8_t(DrawOp::Kind::Rect) || (head & ~(kKindMask | kClippedBit | kOverflowsBit)))
            Reader::damaged();
        op.kind = DrawOp::Kind(kind);
        op.clipped = head & kClippedBit;
        op.overflows = head & kOverflowsBit;
        op.style = r.varint();
        if (op.kind != DrawOp::Kind::Text) {
            readShape(r, op, previousShape);
            previousShape = {op.x1, op.y1, op.x2, op.y2};
        } else {
            op.x1 = r.f32();
            op.y1 = r.f32();
            const std::uint32_t index = r.varint();
            if (index >= texts.size())
                Reader::damaged();
            op.text = texts[index];
            if (op.clipped) {
                op.x2 = r.f32();
                op.y2 = r.f32();
            }
        }
        // Every coordinate is checked, including x2 and y2 of a text that read none.
        checkCoordinates(op);
        page.ops.push_back(std::move(op));
    }
    // Bytes left after the last command mean damage, so a page with a wrong length is never
    // accepted.
    if (!r.atEnd())
        Reader::damaged();
    return page;
}

// A page in format 1, as older snapshot files hold it: every command at full length. A clipped
// text is taken to reach past its bounds, so it is clipped as it always was.
ReportPage decodeFormat1Page(const QByteArray& bytes)
{
    Reader r(bytes);
    ReportPage page;
    // 22 bytes is the least a command takes here: kind, flag, a 4-byte style and four floats. A
    // text adds its UTF-8 after them.
    const std::uint32_t n = r.count(22);
    page.ops.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        DrawOp op;
        const std::uint8_t kind = r.u8();
        if (kind > std::uint8_t(DrawOp::Kind::Image))
            Reader::damaged();
        op.kind = DrawOp::Kind(kind);
        // Its single flag byte sets both clipped and overflows.
        op.clipped = op.overflows = r.u8() != 0;
        op.style = r.u32();
        op.x1 = r.f32();
        op.y1 = r.f32();
        op.x2 = r.f32();
        op.y2 = r.f32();
        checkCoordinates(op);
        if (op.kind == DrawOp::Kind::Text)
            op.text = r.text();
        page.ops.push_back(std::move(op));
    }
    if (!r.atEnd())
        Reader::damaged();
    return page;
}

} // namespace

QFont toQFont(const FontSpec& spec)
{
    QFont font(spec.family);
    font.setPointSizeF(spec.size);
    font.setBold(spec.bold);
    font.setUnderline(spec.underline);
    font.setItalic(spec.italic);
    // With hinting off, glyph shapes and advances are not fitted to the device pixel grid, so
    // widths scale with the font size.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

// The index of value in table, appending it when it is new.
template <typename T> std::uint32_t internedIndex(std::vector<T>& table, const T& value)
{
    // A linear search with T's operator==. Entries are only appended, so an index once given stays
    // valid.
    const auto found = std::find(table.begin(), table.end(), value);
    if (found != table.end())
        return std::uint32_t(found - table.begin());
    table.push_back(value);
    return std::uint32_t(table.size() - 1);
}

} // namespace

PageSetup PageSetup::a4(bool landscape)
{
    PageSetup setup;
    // Landscape only swaps PageSetup's default width and height.
    if (landscape)
        std::swap(setup.width, setup.height);
    setup.landscape = landscape;
    return setup;
}

// Encoded pages: in memory until the budget is spent, then all in one temporary file.
struct ReportDocument::Store
{
    // inMemory is used until the spill and fileRanges after it, never both. pageCount() relies on
    // this.
    std::vector<QByteArray> inMemory;
    qint64 memoryBytes = 0;
    std::unique_ptr<QTemporaryFile> file;
    std::vector<std::pair<qint64, qint64>> fileRanges; // offset, length
};

ReportDocument::ReportDocument(PageSetup setup) : m_setup(setup), m_store(std::make_unique<Store>()) {}

ReportDocument::~ReportDocument() = default;

std::uint32_t ReportDocument::fontIndex(const FontSpec& font)
{
    return internedIndex(m_fonts, font);
}

std::uint32_t ReportDocument::penIndex(const PenSpec& pen)
{
    return internedIndex(m_pens, pen);
}

std::uint32_t ReportDocument::imageIndex(const QImage& image)
{
    // Matching is by cacheKey(), so two images with equal pixels but separate data get two
    // entries.
    for (std::size_t i = 0; i < m_imageKeys.size(); ++i)
        if (m_imageKeys[i] == image.cacheKey())
            return std::uint32_t(i);
    m_images.push_back(image);
    m_imageKeys.push_back(image.cacheKey());
    return std::uint32_t(m_images.size() - 1);
}

void ReportDocument::appendPage(const ReportPage& page)
{
    appendEncoded(encodePage(page));
}

void ReportDocument::appendEncoded(const QByteArray& bytes)
{
    Store& s = *m_store;
    // Once the held pages plus the new one would pass m_memoryBudget, every page held so far moves
    // into one temporary file, in order, and memory is freed. From then on every page goes to the
    // file.
    if (!s.file && s.memoryBytes + bytes.size() > m_memoryBudget) {
        s.file = std::make_unique<QTemporaryFile>();
        if (!s.file->open())
            throw ReportError(QStringLiteral("The report is too large to keep in memory, and no temporary "
                                             "file could be made for it: %1")
                                  .arg(s.file->errorString()));
        for (const QByteArray& kept : s.inMemory) {
            s.fileRanges.emplace_back(s.file->pos(), kept.size());
            s.file->write(kept);
        }
        s.inMemory.clear();
        s.memoryBytes = 0;
    }
    if (!s.file) {
        s.inMemory.push_back(bytes);
        s.memoryBytes += bytes.size();
        return;
    }
    // encodedPage() moves the file position to read pages back, so each append must seek to the
    // end first.
    s.file->seek(s.file->size());
    s.fileRanges.emplace_back(s.file->pos(), bytes.size());
    if (s.file->write(bytes) != bytes.size())
        throw ReportError(QStringLiteral("The report could not be written to its temporary file: %1")
                              .arg(s.file->errorString()));
}

int ReportDocument::pageCount() const
{
    return int(m_store->file ? m_store->fileRanges.size() : m_store->inMemory.size());
}

bool ReportDocument::spilled() const
{
    return m_store->file != nullptr;
}

QByteArray ReportDocument::encodedPage(int index) const
{
    // Indices count from 0, while the message names the page counting from 1.
    if (index < 0 || index >= pageCount())
        throw ReportError(QStringLiteral("The report has no page %1.").arg(index + 1));
    const Store& s = *m_store;
    if (!s.file)
        return s.inMemory[std::size_t(index)];
    const auto [offset, length] = s.fileRanges[std::size_t(index)];
    s.file->seek(offset);
    QByteArray bytes = s.file->read(length);
    if (bytes.size() != length)
        throw ReportError(QStringLiteral("The report's temporary file could not be read back."));
    return bytes;
}

ReportPage ReportDocument::page(int index) const
{
    return decodePage(encodedPage(index));
}

QByteArray ReportDocument::snapshot() const
{
    // Layout: magic, version, paper setup, the font, pen and image tables, then each page as its
    // length-prefixed encoding. Numbers are little-endian and images are PNG.
    Writer w;
    w.data().append(kMagic);
    w.u32(kSnapshotVersion);
    w.f64(m_setup.width);
    w.f64(m_setup.height);
    w.f64(m_setup.leftWaste);
    w.f64(m_setup.rightWaste);
    w.u32(std::uint32_t(m_setup.xdpi));
    w.u32(std::uint32_t(m_setup.ydpi));
    w.u8(m_setup.landscape ? 1 : 0);
    w.u32(std::uint32_t(m_fonts.size()));
    for (const FontSpec& f : m_fonts) {
        w.text(f.family);
        w.f64(f.size);
        w.u8(std::uint8_t((f.bold ? 1 : 0) | (f.underline ? 2 : 0) | (f.italic ? 4 : 0)));
    }
    w.u32(std::uint32_t(m_pens.size()));
    for (const PenSpec& p : m_pens) {
        w.u32(p.color);
        w.f64(p.width);
        w.u8(std::uint8_t(p.style));
    }
    w.u32(std::uint32_t(m_images.size()));
    for (const QImage& image : m_images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        w.bytes(png);
    }
    const int pages = pageCount();
    w.u32(std::uint32_t(pages));
    // Pages are copied in their encoded form, so a spilled document is read back from its file but
    // not decoded.
    for (int i = 0; i < pages; ++i)
        w.bytes(encodedPage(i));
    return std::move(w.data());
}

std::unique_ptr<ReportDocument> ReportDocument::fromSnapshot(const QByteArray& bytes)
{
    if (!bytes.startsWith(kMagic))
        throw ReportError(QStringLiteral("The file is not a Nalvor report snapshot."));
    // The body is a copy, and the Reader refers to it, so it must stay alive while r is used.
    const QByteArray body = bytes.mid(kMagic.size());
    Reader r(body);
    const std::uint32_t version = r.u32();
    if (version != 1 && version != kSnapshotVersion)
        throw ReportError(QStringLiteral("The report snapshot was written by another version of Nalvor "
                                         "(format %1) and cannot be shown.")
                              .arg(version));
    PageSetup setup;
    setup.width = r.f64();
    setup.height = r.f64();
    setup.leftWaste = r.f64();
    setup.rightWaste = r.f64();
    const std::uint32_t xdpi = r.u32();
    const std::uint32_t ydpi = r.u32();
    setup.landscape = r.u8() != 0;
    // Width and height must be positive, while waste may be zero.
    for (double v : {setup.width, setup.height})
        if (!std::isfinite(v) || v <= 0 || v > kMaxPageInches)
            Reader::damaged();
    for (double v : {setup.leftWaste, setup.rightWaste})
        if (!std::isfinite(v) || v < 0 || v > kMaxPageInches)
            Reader::damaged();
    if (xdpi == 0 || ydpi == 0 || xdpi > 100000 || ydpi > 100000)
        Reader::damaged();
    setup.xdpi = int(xdpi);
    setup.ydpi = int(ydpi);

    auto doc = std::make_unique<ReportDocument>(setup);
    // Fonts and pens each take at least 13 bytes (4 + 8 + 1). Images and pages take at least their
    // 4-byte length.
    const std::uint32_t fonts = r.count(13);
    for (std::uint32_t i = 0; i < fonts; ++i) {
        FontSpec f;
        f.family = r.text();
        f.size = r.f64();
        const std::uint8_t flags = r.u8();
        if (!std::isfinite(f.size) || f.size <= 0 || f.size > 1000)
            Reader::damaged();
        f.bold = flags & 1;
        f.underline = flags & 2;
        f.italic = flags & 4;
        doc->m_fonts.push_back(f);
    }
    const std::uint32_t pens = r.count(13);
    for (std::uint32_t i = 0; i < pens; ++i) {
        PenSpec p;
        p.color = r.u32();
        p.width = r.f64();
        const std::uint8_t style = r.u8();
        // Pen styles from NoPen up to DashDotDotLine are accepted.
        if (!std::isfinite(p.width) || p.width < 0 || p.width > 10 || style > Qt::DashDotDotLine)
            Reader::damaged();
        p.style = Qt::PenStyle(style);
        doc->m_pens.push_back(p);
    }
    const std::uint32_t images = r.count(4);
    for (std::uint32_t i = 0; i < images; ++i) {
        QImage image;
        if (!image.loadFromData(r.bytes(), "PNG"))
            Reader::damaged();
        doc->m_imageKeys.push_back(image.cacheKey());
        doc->m_images.push_back(std::move(image));
    }
    const std::uint32_t pages = r.count(4);
    for (std::uint32_t i = 0; i < pages; ++i) {
        const QByteArray encoded = r.bytes();
        // Format 1 pages are re-encoded in the current format by appendPage. Current pages are
        // decoded only to check them, then stored as read.
        const ReportPage page = version == 1 ? decodeFormat1Page(encoded) : decodePage(encoded);
        // Every reference is checked once here, so rendering never meets a bad index.
        for (const DrawOp& op : page.ops) {
            const bool known =
                (op.kind == DrawOp::Kind::Text && op.style < fonts) ||
                ((op.kind == DrawOp::Kind::Line || op.kind == DrawOp::Kind::Rect) && op.style < pens) ||
                (op.kind == DrawOp::Kind::Image && op.style < images) || op.kind == DrawOp::Kind::Fill;
            if (!known)
                Reader::damaged();
        }
        if (version == 1)
            doc->appendPage(page);
        else
            doc->appendEncoded(encoded);
    }
    // Anything after the last page means damage.
    if (!r.atEnd())
        Reader::damaged();
    return doc;
}

} // namespace nalvor::report
