// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintPreview.h"

#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"

#include "ReportSystem.h"
#include "forms/EditControls.h"
#include "forms/WindowPlacement.h"
#include "report/ReportOutput.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QAction>
#include <QDir>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace report = nalvor::report;

namespace {

// Each zoom step adds or removes 10 percentage points. setZoom keeps the result between 10 and
// 400.
constexpr double kZoomStep = 10; // percent
constexpr double kMinZoom = 10, kMaxZoom = 400;

} // namespace

TFormPrintPreview::TFormPrintPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPrintPreview"));
    setWindowTitle(QStringLiteral("Nalvor Print Preview"));
    resize(1100, 740); // room for the whole toolbar

    // Every action is added to the dialog itself, so its shortcut works wherever focus is in the
    // window. The tooltip and the status tip share the hint.
    actnFile_Print = addAction("actnFile_Print", QStringLiteral("&Print"), QStringLiteral("Print report"),
                               QKeySequence(QStringLiteral("Ctrl+P")));
    actnFile_Save = addAction("actnFile_Save", QStringLiteral("&Save As"), QStringLiteral("Save report"),
                              QKeySequence(QStringLiteral("Ctrl+S")));
    actnFile_Exit = addAction("actnFile_Exit", QStringLiteral("E&xit"), QStringLiteral("Exit viewer"), {});
    actnFile_Open = addAction("actnFile_Open", QStringLiteral("&Open"), QStringLiteral("Open another report"),
                              QKeySequence(QStringLiteral("Ctrl+O")));
    actnPage_First = addAction("actnPage_First", QStringLiteral("&First"), QStringLiteral("First page"),
                               QKeySequence(QStringLiteral("Ctrl+Home")));
    actnPage_Previous = addAction("actnPage_Previous", QStringLiteral("&Previous"),
                                  QStringLiteral("Previous page"), QKeySequence(QStringLiteral("Ctrl+PgUp")));
    actnPage_Next = addAction("actnPage_Next", QStringLiteral("&Next"), QStringLiteral("Next page"),
                              QKeySequence(QStringLiteral("Ctrl+PgDown")));
    actnPage_Last = addAction("actnPage_Last", QStringLiteral("&Last"), QStringLiteral("Last page"),
                              QKeySequence(QStringLiteral("Ctrl+End")));
    actnPage_Goto = addAction("actnPage_Goto", QStringLiteral("&Go to Page #"), QString(),
                              QKeySequence(QStringLiteral("Ctrl+G")));
    actnZoom_In = addAction("actnZoom_In", QStringLiteral("Zoom &In"), QStringLiteral("Zoom In (+)"), {});
    actnZoom_Out = addAction("actnZoom_Out", QStringLiteral("Zoom &Out"), QStringLiteral("Zoom Out (-)"), {});
    actnZoom_PageWidth =
        addAction("actnZoom_PageWidth", QStringLiteral("Fit to Page &Width"),
                  QStringLiteral("Zoom to fit page width"), QKeySequence(QStringLiteral("Ctrl+W")));
    actnZoom_Page = addAction("actnZoom_Page", QStringLiteral("Fit to &Page"),
                              QStringLiteral("Zoom to fit page"), QKeySequence(QStringLiteral("Ctrl+F")));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = MainMenu1->addMenu(QStringLiteral("&File"));
    file->addActions({actnFile_Open, actnFile_Save, actnFile_Print, actnFile_Exit});
    QMenu* page = MainMenu1->addMenu(QStringLiteral("&Page"));
    page->addActions({actnPage_First, actnPage_Previous, actnPage_Next, actnPage_Last, actnPage_Goto});
    QMenu* zoomMenu = MainMenu1->addMenu(QStringLiteral("&Zoom"));
    zoomMenu->addActions({actnZoom_In, actnZoom_Out, actnZoom_Page, actnZoom_PageWidth});
    // Help is the main window's: its pages open on this window's context.
    setProperty("helpContext", nalvor::help::PrintPreview);
    // The action only forwards to the main window. Without one it does nothing, and no Help menu
    // is built below.
    ActnHelp_Context = addAction("ActnHelp_Context", QStringLiteral("Help"), QStringLiteral("Help"), {});
    connect(ActnHelp_Context, &QAction::triggered, this, [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
    if (FormMain) {
        QMenu* help = MainMenu1->addMenu(QStringLiteral("&Help"));
        help->addActions(
            {FormMain->HelpContents1, FormMain->HelpTopicSearch1, FormMain->HelpContext, FormMain->About});
    }

    RzToolbar1 = new QToolBar(this);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    // The buttons share the actions, so UpdatePreviewActions enabling or disabling an action also
    // does so for its button.
    BtnOpen = AddActionButton(RzToolbar1, actnFile_Open, "BtnOpen");
    BtnSave = AddActionButton(RzToolbar1, actnFile_Save, "BtnSave");
    RzToolbar1->addSeparator();
    BtnFirst = AddActionButton(RzToolbar1, actnPage_First, "BtnFirst");
    BtnPrevious = AddActionButton(RzToolbar1, actnPage_Previous, "BtnPrevious");
    BtnNext = AddActionButton(RzToolbar1, actnPage_Next, "BtnNext");
    BtnLast = AddActionButton(RzToolbar1, actnPage_Last, "BtnLast");
    RzToolbar1->addSeparator();
    BtnZoomIn = AddActionButton(RzToolbar1, actnZoom_In, "BtnZoomIn");
    BtnZoomOut = AddActionButton(RzToolbar1, actnZoom_Out, "BtnZoomOut");
    SBZoomPageWidth = AddActionButton(RzToolbar1, actnZoom_PageWidth, "SBZoomPageWidth");
    SBZoomPage = AddActionButton(RzToolbar1, actnZoom_Page, "SBZoomPage");
    RzToolbar1->addSeparator();
    RzToolbar1->addWidget(new QLabel(QStringLiteral(" Page "), RzToolbar1));
    PageEdit = new QLineEdit(RzToolbar1);
    PageEdit->setObjectName(QStringLiteral("PageEdit"));
    // The range follows the pages shown (NDRPreviewPageChange).
    m_pageValidator = new QIntValidator(1, 1, PageEdit);
    PageEdit->setValidator(m_pageValidator);
    // Four digits fit in the box, plus room for its frame.
    PageEdit->setFixedWidth(PageEdit->fontMetrics().horizontalAdvance(QStringLiteral("9999")) + 12);
    RzToolbar1->addWidget(PageEdit);
    PageLabel = new QLabel(RzToolbar1);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    RzToolbar1->addWidget(PageLabel);
    RzToolbar1->addWidget(new QLabel(QStringLiteral("  Zoom "), RzToolbar1));
    ZoomEdit = new QLineEdit(RzToolbar1);
    ZoomEdit->setObjectName(QStringLiteral("ZoomEdit"));
    auto* zoomValidator = new QDoubleValidator(kMinZoom, kMaxZoom, 1, ZoomEdit);
    zoomValidator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale fixes the decimal point as ".", matching ZoomEditExit's parse and the "." key
    // that keyPressEvent leaves to the boxes.
    zoomValidator->setLocale(QLocale::c());
    ZoomEdit->setValidator(zoomValidator);
    // Wide enough for the largest zoom, even when the toolbar is short of room.
    ZoomEdit->setFixedWidth(ZoomEdit->fontMetrics().horizontalAdvance(QStringLiteral("1000.0")) + 14);
    RzToolbar1->addWidget(ZoomEdit);
    RzToolbar1->addWidget(new QLabel(QStringLiteral(" % "), RzToolbar1));
    RzToolbar1->addSeparator();
    hp = AddActionButton(RzToolbar1, ActnHelp_Context, "hp");
    pr = AddActionButton(RzToolbar1, actnFile_Print, "pr");
    cl = AddActionButton(RzToolbar1, actnFile_Exit, "cl");

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    // The label holds the rendered page and renderCurrentPage resizes it to the image, so the
    // scroll area scrolls over the whole page.
    m_pageImage = new QLabel;
    m_pageImage->setObjectName(QStringLiteral("PageImage"));
    ScrollBox1->setWidget(m_pageImage);
    // A right click on the page area offers zoom in and zoom out.
    ScrollBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ScrollBox1->addActions({actnZoom_In, actnZoom_Out});

    sbarMain = new QStatusBar(this);
    sbarMain->setObjectName(QStringLiteral("sbarMain"));
    sbarMain->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(RzToolbar1);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(sbarMain);

    connect(actnFile_Print, &QAction::triggered, this, &TFormPrintPreview::actnFile_PrintExecute);
    connect(actnFile_Save, &QAction::triggered, this, &TFormPrintPreview::actnFile_SaveExecute);
    connect(actnFile_Open, &QAction::triggered, this, &TFormPrintPreview::actnFile_OpenExecute);
    connect(actnFile_Exit, &QAction::triggered, this, &QDialog::reject);
    connect(actnPage_First, &QAction::triggered, this, [this] { setPage(1); });
    // Previous and Next pass an unchecked page number. setPage clamps it, so Next on the last page
    // only redraws a page that is not yet drawn.
    connect(actnPage_Previous, &QAction::triggered, this, [this] { setPage(m_page - 1); });
    connect(actnPage_Next, &QAction::triggered, this, [this] { setPage(m_page + 1); });
    connect(actnPage_Last, &QAction::triggered, this, [this] { setPage(pageCount()); });
    connect(actnPage_Goto, &QAction::triggered, this, &TFormPrintPreview::actnPage_GotoExecute);
    connect(actnZoom_In, &QAction::triggered, this, [this] { setZoom(m_zoom + kZoomStep); });
    connect(actnZoom_Out, &QAction::triggered, this, [this] { setZoom(m_zoom - kZoomStep); });
    connect(actnZoom_PageWidth, &QAction::triggered, this, &TFormPrintPreview::actnZoom_PageWidthExecute);
    connect(actnZoom_Page, &QAction::triggered, this, &TFormPrintPreview::actnZoom_PageExecute);
    // Not editingFinished: the boxes' validators hold that back for a number out of range or an
    // emptied box, which must still give way to the page or zoom in force.
    PageEdit->installEventFilter(this);
    ZoomEdit->installEventFilter(this);

    // With no document yet, printing and all page moves start disabled.
    UpdatePreviewActions();
    // The key must match the one the destructor saves under.
    RestoreFormPosition(this, QStringLiteral("FormPrintPrev"));
}

TFormPrintPreview::~TFormPrintPreview()
{
    SaveFormPosition(this, QStringLiteral("FormPrintPrev"));
    // The file dialogs may have moved the current folder.
    if (!m_dataPath.isEmpty())
        QDir::setCurrent(m_dataPath);
}

// Registers the action with QDialog explicitly, since this member hides QWidget::addAction.
// Without that registration the shortcut would not fire.
QAction* TFormPrintPreview::addAction(const char* name, const QString& caption, const QString& hint,
                                      const QKeySequence& keys)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    QDialog::addAction(action);
    return action;
}

void TFormPrintPreview::ShowPreviewStream(std::shared_ptr<report::ReportDocument> doc, std::vector<int> pages,
                                          int zoom)
{
    // The pages are document page numbers in display order. m_page is a 1-based position in that
    // list, not a document page number.
    m_doc = std::move(doc);
    m_pages = std::move(pages);
    // The data folder is taken only once, on the first show with a system set. The destructor
    // restores it as the current folder.
    if (m_system && m_dataPath.isEmpty())
        m_dataPath = m_system->dataPath;
    m_zoom = zoom;
    // An empty page list gives page 0, and renderCurrentPage then clears the image.
    m_page = m_pages.empty() ? 0 : 1;
    // Both refresh calls run so the zoom box, the page box, the labels and the action states all
    // reflect the new document.
    NDRPreviewZoomChange();
    NDRPreviewPageChange();
    UpdatePreviewActions();
}

bool TFormPrintPreview::LoadSnapshotFile(const QString& fileName)
{
    std::unique_ptr<report::ReportDocument> doc;
    // On a failed load the warning is shown and the document already on screen stays as it was.
    try {
        doc = report::loadSnapshotFile(fileName);
    } catch (const report::ReportError& e) {
        nalvor::ui::showWarning(e.text(), this);
        return false;
    }
    std::vector<int> pages = report::selectPages(doc->pageCount(), report::PageSelection::All);
    // The current zoom is kept but truncated to an integer, so 87.5 becomes 87.
    ShowPreviewStream(std::shared_ptr<report::ReportDocument>(std::move(doc)), std::move(pages), int(m_zoom));
    setWindowTitle(QStringLiteral("Nalvor - [ ") + QFileInfo(fileName).fileName() + QStringLiteral(" ]"));
    return true;
}

QString TFormPrintPreview::SnapshotFileFilter()
{
    // Our own snapshot format; the file dialogs match the extension without regard to case.
    return QStringLiteral("Nalvor Snapshot Files (*.ndr)");
}

void TFormPrintPreview::UpdatePreviewActions()
{
    // Printing needs both a document and at least one page.
    const bool any = m_doc && !m_pages.empty();
    actnFile_Print->setEnabled(any);
    // Saving from the preview stays off: files are written through the output dialog, where the
    // pilot chooses the format.
    actnFile_Save->setEnabled(false);
    // With no pages m_page is 0 and pageCount() is 0, so every page move is disabled.
    actnPage_First->setEnabled(m_page > 1);
    actnPage_Previous->setEnabled(m_page > 1);
    actnPage_Next->setEnabled(pageCount() > m_page);
    actnPage_Last->setEnabled(pageCount() > m_page);
}

void TFormPrintPreview::setPage(int page)
{
    if (m_pages.empty())
        return;
    // For example, setPage(7) on a 3-page list shows page 3, and setPage(0) shows page 1.
    page = std::clamp(page, 1, pageCount());
    // The empty-pixmap check lets the same page number draw again after the image was cleared.
    if (page == m_page && !m_pageImage->pixmap().isNull())
        return;
    m_page = page;
    NDRPreviewPageChange();
}

void TFormPrintPreview::setZoom(double percent)
{
    m_zoom = std::clamp(percent, kMinZoom, kMaxZoom);
    NDRPreviewZoomChange();
}

void TFormPrintPreview::NDRPreviewPageChange()
{
    // The top never drops below 1, so the validator's range stays valid with no pages.
    m_pageValidator->setTop(std::max(1, pageCount()));
    PageEdit->setText(QString::number(m_page));
    PageLabel->setText(QStringLiteral("of") + u' ' + QString::number(pageCount()));
    // The label is fitted to its text, so "of 12" and "of 120" take only the room they need.
    PageLabel->setFixedWidth(PageLabel->fontMetrics().horizontalAdvance(PageLabel->text()) + 8);
    sbarMain->showMessage(QStringLiteral("Page") + u' ' + QString::number(m_page) + u' ' +
                          QStringLiteral("of") + u' ' + QString::number(pageCount()));
    renderCurrentPage();
    UpdatePreviewActions();
}

void TFormPrintPreview::NDRPreviewZoomChange()
{
    // One decimal place, so 87.5 shows as "87.5" and 100 as "100.0".
    ZoomEdit->setText(QString::number(m_zoom, 'f', 1));
    // Without a document the box is still updated but nothing is drawn.
    if (m_doc)
        renderCurrentPage();
}

void TFormPrintPreview::renderCurrentPage()
{
    if (!m_doc || m_page < 1 || m_page > pageCount()) {
        m_pageImage->clear();
        return;
    }
    // Points per inch scale the screen's logical DPI by the zoom. At 96 DPI and 150 percent the
    // page renders at 144.
    const double ppi = logicalDpiX() * m_zoom / 100;
    const QImage image = report::pageImage(*m_doc, m_pages[std::size_t(m_page - 1)], ppi);
    m_pageImage->setPixmap(QPixmap::fromImage(image));
    m_pageImage->resize(image.size());
}

void TFormPrintPreview::actnZoom_PageWidthExecute()
{
    if (!m_doc)
        return;
    // The 20 pixels leave a margin inside the viewport. Width times DPI gives the page's pixel
    // width at 100 percent, so the width is in inches. For example, 1000 free pixels over an
    // 8.5-inch page at 96 DPI (816 pixels) gives about 122.5 percent, before setZoom clamps it.
    const double width = ScrollBox1->viewport()->width() - 20;
    setZoom(100 * width / (m_doc->setup().width * logicalDpiX()));
}

void TFormPrintPreview::actnZoom_PageExecute()
{
    if (!m_doc)
        return;
    const double byWidth = (ScrollBox1->viewport()->width() - 20) / (m_doc->setup().width * logicalDpiX());
    const double byHeight = (ScrollBox1->viewport()->height() - 20) / (m_doc->setup().height * logicalDpiY());
    // The smaller of the two ratios is used so that the whole page fits both ways.
    setZoom(100 * std::min(byWidth, byHeight));
}

void TFormPrintPreview::PageEditExit()
{
    bool ok = false;
    const int page = PageEdit->text().toInt(&ok);
    if (ok && page != m_page)
        setPage(page);
    PageEdit->setText(QString::number(m_page)); // the page in force, not what was typed
    PageEdit->selectAll();
}

void TFormPrintPreview::ZoomEditExit()
{
    bool ok = false;
    // Parsed in the C locale to match the validator.
    const double value = QLocale::c().toDouble(ZoomEdit->text(), &ok);
    // An invalid value, or the current one, still goes through NDRPreviewZoomChange, which
    // rewrites the box and redraws.
    if (ok && value != m_zoom)
        setZoom(value);
    else
        NDRPreviewZoomChange(); // the zoom in force, not what was typed
    ZoomEdit->selectAll();
}

void TFormPrintPreview::actnPage_GotoExecute()
{
    // The prompt starts with the current page. Cancel does nothing, and a number out of range is
    // clamped by setPage.
    QString typed = QString::number(m_page);
    if (!nalvor::ui::inputText(QStringLiteral("Go to Page"), QStringLiteral("Enter page to move to:"), typed,
                               this))
        return;
    bool ok = false;
    const int page = typed.trimmed().toInt(&ok);
    if (ok && page != m_page)
        setPage(page);
}

void TFormPrintPreview::actnFile_PrintExecute()
{
    if (!m_doc || m_pages.empty())
        return;
    if (!nalvor::reports::ReportSystem::printerInstalled()) {
        nalvor::ui::showWarning(QStringLiteral("No printers installed!"), this);
        return;
    }
    // The fallback system lives only for this call, so printer choices made here are not kept when
    // no system is set.
    nalvor::reports::ReportSystem fallback;
    nalvor::reports::ReportSystem& system = m_system ? *m_system : fallback;
    QPrinter printer(QPrinter::HighResolution);
    if (!nalvor::ui::choosePrinter(printer, QStringLiteral("Print"), this))
        return;
    // The chosen printer settings fill the options, whose fromPage and toPage then select from the
    // shown page list.
    nalvor::reports::takePrinterChoices(system.options, printer);
    try {
        system.printDocument(*m_doc,
                             report::pagesInRange(m_pages, system.options.fromPage, system.options.toPage));
    } catch (const report::ReportError& e) {
        nalvor::ui::showWarning(QStringLiteral("Printing error.\n\n") + e.text(), this);
        return;
    }
    // FirePreviewEvent runs only after a print that raised no error.
    FirePreviewEvent();
}

void TFormPrintPreview::actnFile_SaveExecute()
{
    if (!m_doc || m_pages.empty())
        return;
    const QString chosen =
        nalvor::ui::chooseSaveFile(QStringLiteral("Save File"), QString(), SnapshotFileFilter(), this);
    if (chosen.isEmpty())
        return;
    QString name = chosen;
    // The extension is added only when the file name has no dot. "march" becomes "march.ndr",
    // while "march.v2" stays as typed.
    if (!QFileInfo(name).fileName().contains(u'.'))
        name += QStringLiteral(".ndr");
    // The file dialog asked about replacing a file already.
    const QString path = nalvor::reports::outputFilePath(name, m_dataPath, this, false);
    // An empty path stops the save without writing anything.
    if (path.isEmpty())
        return;
    try {
        report::writeFileSafely(path,
                                [&](QIODevice& file) { file.write(report::snapshotOf(*m_doc, m_pages)); });
    } catch (const report::ReportError& e) {
        nalvor::ui::showWarning(e.text(), this);
    }
}

void TFormPrintPreview::actnFile_OpenExecute()
{
    const QString chosen =
        nalvor::ui::chooseOpenFile(QStringLiteral("Open File"), QString(),
                                   SnapshotFileFilter() + QStringLiteral(";;All Files (*)"), this);
    if (!chosen.isEmpty())
        LoadSnapshotFile(chosen);
}

void TFormPrintPreview::FormKeyPress(QKeyEvent* event)
{
    const QString text = event->text();
    const QChar c = text.isEmpty() ? QChar() : text.front();
    // Only a lower-case x closes the window, besides Escape. The other letters work in either
    // case.
    if (event->key() == Qt::Key_Escape || c == u'x') {
        reject();
    } else if (c == u'b' || c == u'B') {
        setPage(1);
    } else if (c == u'e' || c == u'E') {
        setPage(pageCount());
    } else if ((c == u'n' || c == u'N') && m_page < pageCount()) {
        setPage(m_page + 1);
    } else if ((c == u'p' || c == u'P') && m_page > 1) {
        setPage(m_page - 1);
    } else if (c == u'w' || c == u'W') {
        actnZoom_PageWidthExecute();
    } else if (c == u'f' || c == u'F') {
        actnZoom_PageExecute();
    } else if (c == u'+') {
        setZoom(m_zoom + kZoomStep);
    } else if (c == u'-') {
        setZoom(m_zoom - kZoomStep);
    } else {
        // Keys not handled here return without accepting, so the caller does not treat them as
        // used.
        return;
    }
    event->accept();
}

bool TFormPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PageEdit || watched == ZoomEdit) {
        // Enter and leaving the box both commit its text. Enter is then consumed so it does not
        // reach the dialog.
        const bool enter =
            event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        if (enter || event->type() == QEvent::FocusOut) {
            nalvor::ui::runGuarded(watched, [this, watched] {
                if (watched == PageEdit)
                    PageEditExit();
                else
                    ZoomEditExit();
            });
        }
        if (enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormPrintPreview::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    // Ctrl does not change these keys; any other modifier passes them on.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ControlModifier;
    // PageDown scrolls within the page and, at the bottom, moves to the top of the next page.
    // PageUp moves to the bottom of the previous page.
    if (plain && event->key() == Qt::Key_PageDown) {
        if (bar->value() < bar->maximum())
            bar->setValue(bar->value() + bar->pageStep());
        else if (m_page < pageCount()) {
            setPage(m_page + 1);
            bar->setValue(0);
        }
        return;
    }
    if (plain && event->key() == Qt::Key_PageUp) {
        if (bar->value() > 0)
            bar->setValue(bar->value() - bar->pageStep());
        else if (m_page > 1) {
            setPage(m_page - 1);
            bar->setValue(bar->maximum());
        }
        return;
    }
    // Home and End only scroll within the current page; FormKeyPress's b and e change the page.
    if (plain && event->key() == Qt::Key_Home) {
        bar->setValue(0);
        return;
    }
    if (plain && event->key() == Qt::Key_End) {
        bar->setValue(bar->maximum());
        return;
    }
    // Digits, ".", Enter and Backspace belong to the page and zoom boxes.
    const QString text = event->text();
    const bool forBox = !text.isEmpty() && (text.front().isDigit() || text.front() == u'.');
    // Any other key, including letters typed while a box has focus, is offered to the letter
    // shortcuts first.
    if (!forBox && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter &&
        event->key() != Qt::Key_Backspace) {
        FormKeyPress(event);
        if (event->isAccepted())
            return;
    }
    QDialog::keyPressEvent(event);
}
