// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The output dialog of a print job: a printer, the preview or a file, with copies and duplex.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace nalvor::reports {
class ReportSystem;
}

// The output dialog of a print job: printer, preview or a file in one of the formats, with copies,
// collate and duplex for the printer.
class TFormPrintSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TFormPrintSetup(nalvor::reports::ReportSystem& system, QWidget* parent = nullptr);

    void FormShow();
    void PrinterRBClick();
    void FileRBClick();
    void FileNameSBClick();
    void editFileNameChange();
    void cboxFormatChange();
    void SetupBBClick();
    void bbtnOKClick();
    void UpdatePrinterLabel();
    void FillFormatList();

    // The save dialog's filter: entry k + 1 belongs to format k of the combo.
    static QString formatFilter();

    QLabel* PrinterLabel;
    QRadioButton *PrinterRB, *PreviewRB, *FileRB;
    QLineEdit* editFileName;
    QToolButton* FileNameSB;
    QComboBox* cboxFormat;
    QLineEdit* CopiesED;
    QCheckBox *CollateCK, *DuplexCK;
    QPushButton *bbtnOK, *CancelBB, *SetupBB;

private:
    void FormCreate();
    void enableDestinationControls();

    nalvor::reports::ReportSystem& m_system;
};
