// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every analysis window shares: its place, its scaling, and its Print, Close and Help commands.

#include <QDialog>

#include <functional>

class QAbstractItemView;
class QPainter;
class QStyleOptionViewItem;
class QAction;
class QBoxLayout;
class QMenuBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace nalvor {

// What every analysis window shares: the window position kept under the form's name, the size it
// was designed at and the scaling of its controls when the pilot resizes it (wired only once it is
// shown, so restoring the position does not rescale it), the Print, Close and Help commands on a
// toolbar and a menu, the read-only colours of its grids and display edits, and its form variable
// cleared when it goes. A window builds its controls into body(), then calls finishCreate().
class AnalysisWindow : public QDialog
{
    Q_OBJECT

public:
    ~AnalysisWindow() override;

    // Prints what the window shows.
    virtual void prClick() = 0;
    // Stops the scaling and closes the window with an OK result.
    virtual void clClick();

    // Begins painting a cell of a period grid, whose first row is the heading: fills the cell (the
    // heading in the grid's button colour, the other rows read-only, every other one white with
    // colour banding) and sets black text, bold on the heading.
    static void beginPeriodCell(QPainter& painter, const QStyleOptionViewItem& option, const QWidget* grid,
                                int row);

    QMenuBar* MainMenu1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton *pr = nullptr, *cl = nullptr, *hp = nullptr;
    QAction *Print1 = nullptr, *Close1 = nullptr;

protected:
    // name: the form's object name, also the key its window position is kept under.
    AnalysisWindow(QWidget* parent, const QString& name, int helpContext);

    // The form is the program's instance (its form variable) until it is destroyed.
    template <class Form> void setInstance(Form*& instance)
    {
        instance = static_cast<Form*>(this);
        m_forgetInstance = [this, &instance] {
            if (instance == this)
                instance = nullptr;
        };
    }

    // Where the window's own controls go, below the toolbar.
    QVBoxLayout* body() const { return m_body; }

    // The end of FormCreate every window shares: the design size is kept, the display edits and
    // grids get their read-only colours and the window goes where it was last left.
    void finishCreate();
    // A data grid: read-only colour, alternate row colours only with colour banding on.
    static void colourGrid(QAbstractItemView* grid);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormActivate();
    void FormResize();

    QVBoxLayout* m_body = nullptr;
    int m_keptHeight = 0;
    int m_keptWidth = 0;
    bool m_resizeWired = false;
    std::function<void()> m_forgetInstance;
};

} // namespace nalvor
