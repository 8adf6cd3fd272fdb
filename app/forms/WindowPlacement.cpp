// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"
#include "SettingsFailure.h"
#include "SharedState.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kPositions = QStringLiteral("Positions");

} // namespace

QString FormatPosition(const TWindowPos& pos)
{
    if (pos.State == 2)
        return QStringLiteral("2");
    return QStringLiteral("%1 %2 %3").arg(pos.State).arg(pos.Top).arg(pos.Left);
}

bool ParsePosition(const QString& text, TWindowPos& pos)
{
    if (text == QLatin1String("2")) {
        pos.State = 2;
        return true;
    }
    const QStringList parts = text.split(u' ');
    if (parts.size() != 3)
        return false;
    bool okState = false, okTop = false, okLeft = false;
    const int state = parts[0].toInt(&okState);
    const int top = parts[1].toInt(&okTop);
    const int left = parts[2].toInt(&okLeft);
    if (!okState || !okTop || !okLeft)
        return false;
    pos.State = state == 1 ? 0 : state; // a minimized form comes back normal
    pos.Top = top;
    pos.Left = left;
    return true;
}

quint8 WindowStateMask(quint8 state)
{
    return state & 127;
}

Qt::WindowStates ToWindowState(int state)
{
    switch (state) {
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

void SaveFormPosition(QWidget* form, const QString& key)
{
    if (!IniFile)
        return;
    TWindowPos pos;
    const Qt::WindowStates states = form->windowState();
    pos.State = WindowStateMask(states & Qt::WindowMaximized ? 2 : (states & Qt::WindowMinimized ? 1 : 0));
    if (pos.State == 1)
        pos.State = 0;
    pos.Top = std::max(0, form->y());
    pos.Left = std::max(0, form->x());
    try {
        IniFile->writeString(kPositions, key, FormatPosition(pos));
    } catch (const nalvor::Error& e) {
        SettingsNotSaved(e.text());
    }
}

void ReleaseRecordForm(QWidget* form, nalvor::db::Dataset& dataset, const QString& key)
{
    QObject::disconnect(qApp, nullptr, form, nullptr);
    dataset.events = {};
    for (QObject* child : form->findChildren<QObject*>())
        child->blockSignals(true);
    SaveFormPosition(form, key);
}

namespace {

// Where a window of `length` pixels that was at `start` lies wholly inside the area (the window fits
// it): one that would reach past the far edge comes back to `margin` pixels inside it.
int fitInside(int start, int length, int areaStart, int areaLength, int margin)
{
    if (start + length > areaStart + areaLength)
        start = areaStart + areaLength - (length + margin);
    return std::max(start, areaStart);
}

// Puts the form at the saved place with the whole form on the screen: a position saved on a larger
// screen, or under another screen layout, would leave it out of reach. A form larger than the screen
// is shrunk to it.
void placeOnScreen(QWidget* form, const TWindowPos& pos)
{
    const QScreen* screen = QGuiApplication::screenAt(QPoint(pos.Left, pos.Top));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize frame = form->frameGeometry().size();
    const QSize fitted = frame.boundedTo(area.size());
    if (fitted != frame)
        form->resize(form->size() - (frame - fitted));
    form->move(fitInside(pos.Left, fitted.width(), area.left(), area.width(), 10),
               fitInside(pos.Top, fitted.height(), area.top(), area.height(), 0));
}

// A form's layout gives it the size it shows at only as it is first shown (it grows the form to
// what its controls need, which the lists and formats filled after the restore change too): the
// saved place is fitted to the screen again then, with that size.
class PlaceAtFirstShow : public QObject
{
public:
    PlaceAtFirstShow(QWidget* form, const TWindowPos& pos) : QObject(form), m_pos(pos)
    {
        setObjectName(QStringLiteral("PlaceAtFirstShow"));
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            auto* form = static_cast<QWidget*>(watched);
            form->removeEventFilter(this);
            if (!(form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
                placeOnScreen(form, m_pos);
            deleteLater();
        }
        return false;
    }

private:
    TWindowPos m_pos;
};

} // namespace

void RestoreFormPosition(QWidget* form, const QString& key)
{
    if (!IniFile)
        return;
    const QString text = IniFile->readString(kPositions, key, QStringLiteral("Default")).trimmed();
    TWindowPos pos;
    if (text.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 || !ParsePosition(text, pos))
        return;
    form->setWindowState(ToWindowState(pos.State));
    if (pos.State == 2)
        return;
    placeOnScreen(form, pos);
    delete form->findChild<QObject*>(QStringLiteral("PlaceAtFirstShow"), Qt::FindDirectChildrenOnly);
    if (!form->isVisible())
        new PlaceAtFirstShow(form, pos);
}

namespace {

int mulDiv(int value, int numerator, int denominator)
{
    return denominator == 0 ? value : int(std::lround(double(value) * numerator / denominator));
}

bool keepsItsSize(const QWidget* w)
{
    return qobject_cast<const QToolBar*>(w) || qobject_cast<const QToolButton*>(w) ||
           w->objectName().contains(QLatin1String("Navigator"), Qt::CaseInsensitive);
}

bool placedByLayout(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

} // namespace

void ScaleForm(QWidget* form, int prevHeight, int prevWidth)
{
    if (QApplication::activeWindow() != form || prevHeight <= 0 || prevWidth <= 0)
        return;
    const int newHeight = form->height();
    const int newWidth = form->width();
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (w->isWindow() || keepsItsSize(w) || placedByLayout(w))
            continue;
        bool insideFixed = false;
        for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
            insideFixed = insideFixed || keepsItsSize(p) || qobject_cast<QAbstractScrollArea*>(p);
        if (insideFixed)
            continue;
        const QRect r = w->geometry();
        const int left = mulDiv(r.left(), newWidth, prevWidth);
        const int top = mulDiv(r.top(), newHeight, prevHeight);
        const int right = mulDiv(r.left() + r.width(), newWidth, prevWidth);
        const int bottom = mulDiv(r.top() + r.height(), newHeight, prevHeight);
        w->setGeometry(left, top, right - left, bottom - top);

        if (auto* grid = qobject_cast<QTableView*>(w)) {
            // Grids scale their cells with them so the same rows and columns stay in view.
            QHeaderView* rows = grid->verticalHeader();
            rows->setDefaultSectionSize(mulDiv(rows->defaultSectionSize(), newHeight, prevHeight));
            QHeaderView* columns = grid->horizontalHeader();
            for (int c = 0; c < columns->count(); ++c)
                columns->resizeSection(c, mulDiv(columns->sectionSize(c), newWidth, prevWidth));
        }
    }
}
