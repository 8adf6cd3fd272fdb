// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's help commands, which serve every window of the program, and the about box.
#include "MainWindow.h"

#include "AboutWindow.h"
#include "forms/DataModule.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// F1 opens the help of the window it is pressed in, in every window of the program. The main
// window's F1 shortcut reaches only the windows that show its action (itself and the preview); in
// any other window the key goes on as a key press, which this filter on the application takes.
class HelpKeyFilter : public QObject
{
public:
    explicit HelpKeyFilter(TFormMain* main) : QObject(main), m_main(main) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        if (!key->isAutoRepeat()) { // a held key opens the page once
            nalvor::ui::runGuarded(
                m_main, [this, watched] { m_main->ShowHelpOf(static_cast<QWidget*>(watched)->window()); });
        }
        return true;
    }

private:
    TFormMain* m_main;
};

} // namespace

void TFormMain::installHelpKeyFilter()
{
    QApplication::instance()->installEventFilter(new HelpKeyFilter(this));
}

void TFormMain::AboutExecute()
{
    TFormAbout about(this);
    nalvor::ui::execModal(about);
}

void TFormMain::HelpContextExecute()
{
    const QWidget* active = QApplication::activeWindow();
    ShowHelpOf(active ? active : this);
}

void TFormMain::ShowHelpOf(const QWidget* window)
{
    const int context = window->property("helpContext").toInt();
    if (context > 0)
        FormDM->HelpRouter1.showContext(context);
    else
        FormDM->HelpRouter1.showIndex();
}

void TFormMain::HelpTopicSearch1Execute()
{
    FormDM->HelpRouter1.showIndex();
}

void TFormMain::DialogHelpExecute()
{
    if (const int context = nalvor::help::contextForReportKind(ReportKind); context > 0)
        FormDM->HelpRouter1.showContext(context);
}
