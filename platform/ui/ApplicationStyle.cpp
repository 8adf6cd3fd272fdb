// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

#include <optional>

namespace nalvor::ui {

namespace {

// An icon that asks its style for the real picture the first time it is drawn or measured.
class DeferredIconEngine : public QIconEngine
{
public:
    // Holds only the style and which picture to ask for; nothing is read from the style until one
    // of the overrides below first calls real().
    DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap icon) : m_style(style), m_icon(icon) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return real().availableSizes(mode, state);
    }
    // The copy carries the cached icon too, so a clone made after the first draw does not ask the
    // style again.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }
    // Answering without calling real() keeps a null check on the icon from loading the picture.
    bool isNull() override { return false; }

private:
    // Asks the style once and caches the answer, even an empty icon, so later draws and measures
    // reuse it.
    const QIcon& real()
    {
        if (!m_real)
            m_real = m_style ? m_style->standardIcon(m_icon) : QIcon();
        return *m_real;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_icon;
    std::optional<QIcon> m_real;
};

} // namespace

QIcon ApplicationStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                     const QWidget* widget) const
{
    // Only these two pictures are deferred, and they are read from the base style that this proxy
    // wraps.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIconEngine(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace nalvor::ui
