// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakePrinter.h"

#include <QPaintEngine>
#include <QPrintEngine>
#include <QTextItem>

#include <algorithm>

namespace nalvor::test {

namespace {

// Takes the larger of each side, so a margin asked below the queue's minimum is raised to it: left
// 0.1 with minimum 0.25 gives 0.25, while 1.0 stays 1.0. Both must be in the same unit, and the
// callers here pass inches.
QMarginsF atLeast(const QMarginsF& margins, const QMarginsF& minimum)
{
    return QMarginsF(std::max(margins.left(), minimum.left()), std::max(margins.top(), minimum.top()),
                     std::max(margins.right(), minimum.right()),
                     std::max(margins.bottom(), minimum.bottom()));
}

} // namespace

// Keeps the page layout, the minimum margins, the resolution and the shared Log; QPrinter reads
// and writes all its settings through setProperty and property, and the paint engine reads the
// layout from here too.
class FakePrinter::PrintEngine : public QPrintEngine
{
public:
    // The layout starts in portrait and in inches, with the minimum margins both as its margins
    // and as the floor that later page-size changes keep.
    PrintEngine(const QPageSize& paper, const QMarginsF& minimum, int dpi)
        : m_minimum(minimum), m_dpi(dpi),
          m_layout(paper, QPageLayout::Portrait, minimum, QPageLayout::Inch, minimum)
    {
    }

    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override
    {
        switch (key) {
        case PPK_QPageLayout: {
            const auto asked = value.value<QPageLayout>();
            QPageLayout layout = asked;
            // Only the copy is switched to inches, so its margins can be compared with m_minimum,
            // which is in inches like m_layout.
            layout.setUnits(QPageLayout::Inch);
            m_layout.setPageSize(asked.pageSize(), m_minimum);
            m_layout.setOrientation(asked.orientation());
            m_layout.setMargins(atLeast(layout.margins(), m_minimum));
            // The mode comes from the asked layout, so a whole layout can switch full-page mode on
            // or off.
            m_layout.setMode(asked.mode());
            break;
        }
        case PPK_QPageSize:
            m_layout.setPageSize(value.value<QPageSize>(), m_minimum);
            break;
        case PPK_Orientation:
            m_layout.setOrientation(QPageLayout::Orientation(value.toInt()));
            break;
        case PPK_FullPage:
            m_layout.setMode(value.toBool() ? QPageLayout::FullPageMode : QPageLayout::StandardMode);
            break;
        // The margins come with their unit, so they are set on a copy in that unit and read back
        // in inches before clamping: 6.35 mm becomes 0.25 inch.
        case PPK_QPageMargins: {
            const auto margins = value.value<QPair<QMarginsF, QPageLayout::Unit>>();
            QPageLayout inUnits = m_layout;
            inUnits.setUnits(margins.second);
            inUnits.setMargins(margins.first);
            inUnits.setUnits(QPageLayout::Inch);
            m_layout.setMargins(atLeast(inUnits.margins(), m_minimum));
            break;
        }
        default:
            // Any other key is kept as given and handed back by property.
            m_properties[key] = value;
            break;
        }
    }

    QVariant property(PrintEnginePropertyKey key) const override
    {
        switch (key) {
        // Layout keys are answered from m_layout, so QPrinter reads back the clamped margins and
        // not what it asked for.
        case PPK_QPageLayout:
            return QVariant::fromValue(m_layout);
        case PPK_QPageSize:
            return QVariant::fromValue(m_layout.pageSize());
        case PPK_Orientation:
            return int(m_layout.orientation());
        case PPK_FullPage:
            return m_layout.mode() == QPageLayout::FullPageMode;
        case PPK_Resolution:
            return m_dpi;
        case PPK_CopyCount:
        // Both copy keys read what was stored under PPK_CopyCount, or 1 if nothing was.
        case PPK_NumberOfCopies:
            return m_properties.value(PPK_CopyCount, 1);
        case PPK_SupportsMultipleCopies:
            return true;
        default:
            return m_properties.value(key);
        }
    }

    bool newPage() override
    {
        // The count lives in the shared log; begin sets it to 1, so the first newPage starts page
        // 2.
        ++log->pages;
        return true;
    }
    bool abort() override { return false; }

    int metric(QPaintDevice::PaintDeviceMetric metric) const override
    {
        // Sizes are those of the printable area in pixels; millimetres are truncated, so 4800
        // pixels at 600 dpi, 203.2 mm, give 203.
        const QRect paint = m_layout.paintRectPixels(m_dpi);
        switch (metric) {
        case QPaintDevice::PdmWidth:
            return paint.width();
        case QPaintDevice::PdmHeight:
            return paint.height();
        case QPaintDevice::PdmWidthMM:
            return int(paint.width() * 25.4 / m_dpi);
        case QPaintDevice::PdmHeightMM:
            return int(paint.height() * 25.4 / m_dpi);
        case QPaintDevice::PdmNumColors:
            return INT_MAX;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            // The resolution metrics fall through to here and get m_dpi.
            return m_dpi;
        }
    }

    QPrinter::PrinterState printerState() const override { return m_state; }

    const QMarginsF m_minimum;
    const int m_dpi;
    QPageLayout m_layout;
    QHash<int, QVariant> m_properties;
    QPrinter::PrinterState m_state = QPrinter::Idle;
    // Shared so the log returned by FakePrinter::log stays readable after the printer, and so this
    // engine, is gone.
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

class FakePrinter::PaintEngine : public QPaintEngine
{
public:
    // Holds a reference to the print engine, which must outlive it; the printer builds the print
    // engine first for this reason.
    explicit PaintEngine(PrintEngine& print) : QPaintEngine(AllFeatures), m_print(print) {}

    bool begin(QPaintDevice*) override
    {
        // The layout is copied into the log here, so later changes to the printer do not alter
        // what the log says the job printed with.
        m_print.m_state = QPrinter::Active;
        m_print.log->layout = m_print.m_layout;
        m_print.log->pages = 1;
        return true;
    }
    bool end() override
    {
        m_print.m_state = QPrinter::Idle;
        return true;
    }
    void updateState(const QPaintEngineState& changed) override
    {
        // Only the transform is kept; drawTextItem needs it to place texts, and the other state
        // changes are ignored.
        if (changed.state() & QPaintEngine::DirtyTransform)
            m_transform = changed.transform();
    }
    // Only the texts are recorded.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // The device's origin is the corner of the area it paints on.
        const QRect paint = m_print.m_layout.paintRectPixels(m_print.m_dpi);
        // Device pixels are mapped through the painter's transform and shifted by the printable
        // corner before being divided by the resolution: at 600 dpi with 0.25-inch margins the
        // corner is (150, 150), so a point at (300, 0) lands at (0.75, 0.25) inches. In full-page
        // mode the corner is (0, 0).
        const QPointF onPaper = m_transform.map(p) + QPointF(paint.topLeft());
        // The page number is the log's current count, which newPage raises.
        m_print.log->texts.push_back({m_print.log->pages, onPaper / m_print.m_dpi, item.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    PrintEngine& m_print;
    QTransform m_transform;
};

FakePrinter::FakePrinter(const QPageSize& paper, const QMarginsF& minimumMargins, int dpi)
    : QPrinter(QPrinter::HighResolution), m_print(std::make_unique<PrintEngine>(paper, minimumMargins, dpi)),
      m_paint(std::make_unique<PaintEngine>(*m_print))
{
    // Replaces the engines QPrinter made with these two; m_print is declared before m_paint, so it
    // is built first and the reference handed to m_paint is valid.
    setEngines(m_print.get(), m_paint.get());
}

// Defined here, where both engine classes are complete, as unique_ptr needs to destroy them.
FakePrinter::~FakePrinter() = default;

QPageLayout FakePrinter::layout() const
{
    // The current setup, which may differ from the layout the log recorded when printing began.
    return m_print->m_layout;
}

std::shared_ptr<const FakePrinter::Log> FakePrinter::log() const
{
    return m_print->log;
}

} // namespace nalvor::test
