// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The print preview: the pages of a job or a snapshot file, paged, zoomed, printed or saved.

#include "report/ReportDocument.h"

#include <QDialog>

#include <memory>
#include <vector>

class QAction;
class QIntValidator;
class QLabel;
class QLineEdit;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace nalvor::reports {
class ReportSystem;
}

// The print preview: the pages of a job or of a snapshot file, paged and zoomed, printed from here
// or saved as a snapshot.
class TFormPrintPreview : public QDialog
{
    Q_OBJECT

public:
    explicit TFormPrintPreview(QWidget* parent = nullptr);
    ~TFormPrintPreview() override;

    // Stored as given, not copied; ReportSystem1OverridePreview sets it before ShowPreviewStream,
    // and there the dialog is a local that ends before the system it points at.
    void setReportSystem(nalvor::reports::ReportSystem* system) { m_system = system; }
    void setDataPath(const QString& path) { m_dataPath = path; }

    // Takes the recorded document and the page list; zoom is a percentage in the same unit as
    // m_zoom. ReportSystem1OverridePreview passes the job's previewZoom here, then runs the dialog
    // modally.
    void ShowPreviewStream(std::shared_ptr<nalvor::report::ReportDocument> doc, std::vector<int> pages,
                           int zoom = 100);
    bool LoadSnapshotFile(const QString& fileName);
    static QString SnapshotFileFilter();
    void UpdatePreviewActions();
    // Empty here; a subclass may override it.
    virtual void FirePreviewEvent() {}

    // Reads 0 until something sets m_page.
    int currentPage() const { return m_page; } // 1-based
    // The length of the page list held in m_pages, not a count taken from the document.
    int pageCount() const { return int(m_pages.size()); }
    double zoom() const { return m_zoom; }
    void setPage(int page);
    void setZoom(double percent);

    void actnFile_PrintExecute();
    void actnFile_SaveExecute();
    void actnFile_OpenExecute();
    void actnPage_GotoExecute();
    void actnZoom_PageWidthExecute();
    void actnZoom_PageExecute();
    void PageEditExit();
    void ZoomEditExit();
    void FormKeyPress(QKeyEvent* event);

    QScrollArea* ScrollBox1;
    QToolBar* RzToolbar1;
    QStatusBar* sbarMain;
    QMenuBar* MainMenu1;
    QLineEdit *PageEdit, *ZoomEdit;
    QLabel* PageLabel;
    QToolButton *BtnOpen, *BtnSave, *BtnFirst, *BtnPrevious, *BtnNext, *BtnLast, *BtnZoomIn, *BtnZoomOut,
        *SBZoomPageWidth, *SBZoomPage, *hp, *pr, *cl;
    QAction *actnFile_Print, *actnFile_Save, *actnFile_Exit, *actnFile_Open, *actnPage_First,
        *actnPage_Previous, *actnPage_Next, *actnPage_Last, *actnPage_Goto, *actnZoom_In, *actnZoom_Out,
        *actnZoom_PageWidth, *actnZoom_Page, *ActnHelp_Context;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NDRPreviewPageChange();
    void NDRPreviewZoomChange();
    void renderCurrentPage();
    QAction* addAction(const char* name, const QString& caption, const QString& hint,
                       const QKeySequence& keys);

    nalvor::reports::ReportSystem* m_system = nullptr;
    // Shared with the caller, so the recorded document lives while either side still holds it.
    std::shared_ptr<nalvor::report::ReportDocument> m_doc;
    // The page numbers the preview steps through, in the order they were given.
    std::vector<int> m_pages;
    int m_page = 0;
    // A percentage, the unit setZoom and ShowPreviewStream's zoom take.
    double m_zoom = 100;
    QLabel* m_pageImage;
    QIntValidator* m_pageValidator;
    QString m_dataPath;
};
