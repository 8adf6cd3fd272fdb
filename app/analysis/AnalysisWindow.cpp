// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnalysisWindow.h"

#include "forms/EditControls.h"
#include "forms/SharedState.h"
#include "forms/WindowPlacement.h"
#include "main/MainWindow.h"
#include "ui/Guard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nalvor {

AnalysisWindow::AnalysisWindow(QWidget* parent, const QString& name, int helpContext) : QDialog(parent)
{
    setObjectName(name);
    // The help context is kept on the window as a dynamic property.
    setProperty("helpContext", helpContext);

    Print1 = new QAction(QStringLiteral("&Print"), this);
    Print1->setObjectName(QStringLiteral("Print1"));
    Print1->setToolTip(QStringLiteral("Print"));
    Close1 = new QAction(QStringLiteral("&Close"), this);
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setToolTip(QStringLiteral("Close"));
    auto* help = new QAction(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HelpAction"));
    help->setToolTip(QStringLiteral("Help"));
    connect(Print1, &QAction::triggered, this, ui::guarded(this, [this] { prClick(); }));
    connect(Close1, &QAction::triggered, this, ui::guarded(this, [this] { clClick(); }));
    // Help is the main window's, opened on this window's context.
    connect(help, &QAction::triggered, this, [this] {
        if (FormMain)
            FormMain->ShowHelpOf(this);
    });

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = MainMenu1->addMenu(QStringLiteral("&File"));
    file->addActions({Print1, Close1});
    // The Help menu is the main window's own actions, and it is added only if a main window exists
    // when the window is built.
    if (FormMain) {
        QMenu* helpMenu = MainMenu1->addMenu(QStringLiteral("&Help"));
        helpMenu->addActions(
            {FormMain->HelpContext, FormMain->HelpContents1, FormMain->HelpTopicSearch1, FormMain->About});
    }

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    pr = AddActionButton(ToolBar1, Print1, "pr");
    cl = AddActionButton(ToolBar1, Close1, "cl");
    hp = AddActionButton(ToolBar1, help, "hp");
    pr->setText(QStringLiteral("Print"));
    cl->setText(QStringLiteral("Close"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(ToolBar1);
    // The area under the toolbar, with 8-pixel margins, where each analysis window lays out its
    // own content.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(m_body, 1);
}

AnalysisWindow::~AnalysisWindow()
{
    // The position is saved under the object name, the same key finishCreate restores from. A
    // forget callback, when one was set, runs last.
    SaveFormPosition(this, objectName());
    if (m_forgetInstance)
        m_forgetInstance();
}

// Meant to be called after the body is filled: adjustSize fits the content, and that size is kept
// as the scaling base before the saved placement is restored.
void AnalysisWindow::finishCreate()
{
    SetEditColors(this);
    adjustSize();
    m_keptHeight = height();
    m_keptWidth = width();
    RestoreFormPosition(this, objectName());
}

void AnalysisWindow::colourGrid(QAbstractItemView* grid)
{
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, windowsColor(NoEditColor));
    grid->setPalette(palette);
    grid->setAlternatingRowColors(ColorBanding);
}

// Row 0 is a heading: it gets the button colour and a bold font. With banding on, odd rows are
// white, so row 3 is white and row 2 keeps the no-edit colour. The painter keeps the pen and font
// for the text the caller draws next.
void AnalysisWindow::beginPeriodCell(QPainter& painter, const QStyleOptionViewItem& option,
                                     const QWidget* grid, int row)
{
    QColor fill = windowsColor(NoEditColor);
    if (row == 0)
        fill = grid->palette().color(QPalette::Button);
    else if (ColorBanding && row % 2 == 1)
        fill = Qt::white;
    painter.fillRect(option.rect, fill);
    painter.setPen(Qt::black);
    if (row == 0) {
        QFont bold = option.font;
        bold.setBold(true);
        painter.setFont(bold);
    }
}

void AnalysisWindow::clClick()
{
    // Cleared before closing, so resizes during the close do not scale, and a reopened window
    // wires itself again on show.
    m_resizeWired = false;
    done(QDialog::Accepted);
}

void AnalysisWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void AnalysisWindow::FormActivate()
{
    // Runs once per showing; a window shown maximized is scaled straight away.
    if (m_resizeWired)
        return;
    m_resizeWired = true;
    if (isMaximized())
        FormResize();
}

void AnalysisWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_resizeWired)
        FormResize();
}

void AnalysisWindow::FormResize()
{
    // Scales from the last kept size to the current one, then keeps the current size as the base
    // for the next resize.
    ScaleForm(this, m_keptHeight, m_keptWidth);
    m_keptHeight = height();
    m_keptWidth = width();
}

} // namespace nalvor
