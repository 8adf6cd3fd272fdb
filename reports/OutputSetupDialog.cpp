// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputSetupDialog.h"

#include "ReportSystem.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using nalvor::reports::Destination;
using nalvor::reports::FileFormat;
using nalvor::reports::ReportSystem;

namespace {

// One output file format: the caption shown in the combo, the patterns of its save-dialog filter,
// and the extension bbtnOKClick appends to a file name given without one.
struct FormatEntry
{
    QString caption;
    QString filter;
    QString extension;
};

// The order is the FileFormat order: FormShow sets the combo index from int(options.format),
// bbtnOKClick turns it back with FileFormat(format), and cboxFormatChange compares it with
// FileFormat::NativePrinter, so entry k must be format k.
const FormatEntry kFormats[] = {
    {QStringLiteral("Adobe Acrobat (PDF)"), QStringLiteral("*.pdf"), QStringLiteral(".pdf")},
    {QStringLiteral("Web Page (HTML)"), QStringLiteral("*.html *.htm"), QStringLiteral(".html")},
    {QStringLiteral("Nalvor Snapshot File (NDR)"), QStringLiteral("*.NDR *.ndr"), QStringLiteral(".ndr")},
    {QStringLiteral("Native Printer Output (PRN)"), QStringLiteral("*.PRN *.prn"), QStringLiteral(".prn")},
};

// Sets the object name and hands back the same pointer, so each widget is created, named and
// stored in its member in one expression.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// The handlers are connected before FormShow runs, so FormShow's setText, setCurrentIndex and
// setChecked calls already fire them.
TFormPrintSetup::TFormPrintSetup(ReportSystem& system, QWidget* parent) : QDialog(parent), m_system(system)
{
    setObjectName(QStringLiteral("FormPrintSetup"));
    setWindowTitle(QStringLiteral("Output Options"));

    // The group holds only the label that UpdatePrinterLabel fills with the printer name and page
    // range.
    auto* printerGroup = named(new QGroupBox(QStringLiteral("Selected Printer"), this), "GroupBox1");
    PrinterLabel = named(new QLabel(printerGroup), "PrinterLabel");
    (new QVBoxLayout(printerGroup))->addWidget(PrinterLabel);

    auto* destination = named(new QGroupBox(QStringLiteral("Report Destination"), this), "GroupBox2");
    PrinterRB = named(new QRadioButton(QStringLiteral("&Printer"), destination), "PrinterRB");
    PreviewRB = named(new QRadioButton(QStringLiteral("Pre&view"), destination), "PreviewRB");
    FileRB = named(new QRadioButton(QStringLiteral("&File"), destination), "FileRB");
    editFileName = named(new QLineEdit(destination), "editFileName");
    FileNameSB = named(new QToolButton(destination), "FileNameSB");
    FileNameSB->setText(QStringLiteral("..."));
    cboxFormat = named(new QComboBox(destination), "cboxFormat");
    auto* destinationLayout = new QVBoxLayout(destination);
    auto* radios = new QHBoxLayout;
    radios->addWidget(PrinterRB);
    radios->addWidget(PreviewRB);
    radios->addWidget(FileRB);
    destinationLayout->addLayout(radios);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(editFileName, 1);
    fileRow->addWidget(FileNameSB);
    destinationLayout->addLayout(fileRow);
    auto* formatRow = new QFormLayout;
    formatRow->addRow(QStringLiteral("Format:"), cboxFormat);
    destinationLayout->addLayout(formatRow);

    auto* optionsGroup = named(new QGroupBox(QStringLiteral("Options"), this), "GroupBox3");
    CopiesED = named(new QLineEdit(optionsGroup), "CopiesED");
    // The validator limits typing to 1 to 999 but lets the edit be left empty; bbtnOKClick then
    // keeps the previous copies count, because it takes only a positive number it could parse.
    CopiesED->setValidator(new QIntValidator(1, 999, CopiesED));
    CollateCK = named(new QCheckBox(QStringLiteral("C&ollate"), optionsGroup), "CollateCK");
    DuplexCK = named(new QCheckBox(QStringLiteral("&Duplex"), optionsGroup), "DuplexCK");
    auto* optionsLayout = new QFormLayout(optionsGroup);
    optionsLayout->addRow(QStringLiteral("&Copies"), CopiesED);
    optionsLayout->addRow(CollateCK);
    optionsLayout->addRow(DuplexCK);

    bbtnOK = named(new QPushButton(QStringLiteral("   OK   "), this), "bbtnOK");
    bbtnOK->setDefault(true);
    bbtnOK->setAccessibleName(QStringLiteral("OK")); // the blanks only widen the button
    CancelBB = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBB");
    SetupBB = named(new QPushButton(QStringLiteral("&Setup"), this), "SetupBB");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOK);
    buttons->addWidget(CancelBB);
    buttons->addWidget(SetupBB);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerGroup);
    layout->addWidget(destination);
    layout->addWidget(optionsGroup);
    layout->addLayout(buttons);

    // Toggled, not clicked: a screen reader switches a radio button without a click.
    const auto onChecked = [this](QRadioButton* button, void (TFormPrintSetup::*handler)()) {
        // A switch between radio buttons emits toggled for the button going off and the one coming
        // on; only the one coming on runs its handler, so each switch calls it once.
        connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked)
                (this->*handler)();
        });
    };
    onChecked(PrinterRB, &TFormPrintSetup::PrinterRBClick);
    onChecked(PreviewRB, &TFormPrintSetup::PrinterRBClick);
    onChecked(FileRB, &TFormPrintSetup::FileRBClick);
    connect(FileNameSB, &QToolButton::clicked, this, &TFormPrintSetup::FileNameSBClick);
    connect(editFileName, &QLineEdit::textChanged, this, &TFormPrintSetup::editFileNameChange);
    connect(cboxFormat, &QComboBox::currentIndexChanged, this, &TFormPrintSetup::cboxFormatChange);
    connect(SetupBB, &QPushButton::clicked, this, &TFormPrintSetup::SetupBBClick);
    connect(bbtnOK, &QPushButton::clicked, this, &TFormPrintSetup::bbtnOKClick);
    // Cancel only rejects: destination, file, copies, collate and duplex reach the options in
    // bbtnOKClick alone, though a printer chosen through Setup has already been taken.
    connect(CancelBB, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
    // The dialog's state depends only on the job, so it is settled before it shows.
    FormShow();
}

// Starts the file name controls disabled; enableDestinationControls at the end of FormShow sets
// their state from the checked radio button.
void TFormPrintSetup::FormCreate()
{
    editFileName->setEnabled(false);
    FileNameSB->setEnabled(false);
}

// Joins one "caption (patterns)" entry per format with ";;", the separator of Qt's file dialog
// filters, giving "Adobe Acrobat (PDF) (*.pdf);;Web Page (HTML) (*.html *.htm);;" and so on, in
// the combo's order.
QString TFormPrintSetup::formatFilter()
{
    QStringList entries;
    for (const FormatEntry& format : kFormats)
        entries << QStringLiteral("%1 (%2)").arg(format.caption, format.filter);
    return entries.join(QStringLiteral(";;"));
}

void TFormPrintSetup::FillFormatList()
{
    // Clearing first keeps one entry per format when FormShow runs more than once.
    cboxFormat->clear();
    for (const FormatEntry& format : kFormats)
        cboxFormat->addItem(format.caption);
}

// The printer shown is the name saved in the options, else the system's default printer, else the
// first installed one; with no printer at all, only a warning text.
void TFormPrintSetup::UpdatePrinterLabel()
{
    if (!ReportSystem::printerInstalled()) {
        PrinterLabel->setText(QStringLiteral("No printers installed!"));
        return;
    }
    const auto& options = m_system.options;
    const QString name =
        options.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : options.printerName;
    QString label = name.isEmpty() ? ReportSystem::printerNames().value(0) : name;
    // The page range taken from the printer dialog is shown, so the pilot sees that it applies.
    if (options.fromPage > 0 || options.toPage > 0)
        label += QStringLiteral(", pages %1 to %2")
                     .arg(std::max(1, options.fromPage))
                     .arg(options.toPage > 0 ? QString::number(options.toPage) : QStringLiteral("the last"));
    // For fromPage 0 and toPage 5 the label ends ", pages 1 to 5"; for fromPage 3 and toPage 0 it
    // ends ", pages 3 to the last"; with both zero no range is added.
    PrinterLabel->setText(label);
}

void TFormPrintSetup::FormShow()
{
    FillFormatList();
    UpdatePrinterLabel();
    // Setting the index fires cboxFormatChange, so a saved native printer format shows its message
    // while the dialog is being built.
    cboxFormat->setCurrentIndex(int(m_system.options.format));
    editFileName->setText(m_system.options.fileName);
    const bool printer = ReportSystem::printerInstalled();
    // Without a printer the report can still be previewed and written to a file.
    PrinterRB->setEnabled(printer);
    // With no printer every saved destination, File included, opens as Preview; with one, the
    // saved destination is checked.
    switch (printer ? m_system.options.destination : Destination::Preview) {
    case Destination::Printer:
        PrinterRB->setChecked(true);
        break;
    case Destination::Preview:
        PreviewRB->setChecked(true);
        break;
    case Destination::File:
        FileRB->setChecked(true);
        break;
    }
    CopiesED->setText(QString::number(m_system.options.copies));
    CollateCK->setChecked(m_system.options.collate);
    DuplexCK->setChecked(m_system.options.duplex);
    SetupBB->setEnabled(printer);
    // Called last so the enabled states match the final radio and file name, whichever signals
    // fired on the way.
    enableDestinationControls();
}

// File enables the file name, browse and format controls. Copies, collate and duplex need Printer
// checked and an installed printer. OK stays disabled while File is checked and the name is blank
// or only spaces.
void TFormPrintSetup::enableDestinationControls()
{
    const bool file = FileRB->isChecked();
    const bool printer = PrinterRB->isChecked() && ReportSystem::printerInstalled();
    editFileName->setEnabled(file);
    FileNameSB->setEnabled(file);
    cboxFormat->setEnabled(file);
    CopiesED->setEnabled(printer);
    CollateCK->setEnabled(printer);
    DuplexCK->setEnabled(printer);
    bbtnOK->setEnabled(!file || !editFileName->text().trimmed().isEmpty());
}

void TFormPrintSetup::PrinterRBClick()
{
    enableDestinationControls();
}

void TFormPrintSetup::FileRBClick()
{
    enableDestinationControls();
}

void TFormPrintSetup::editFileNameChange()
{
    enableDestinationControls();
}

// Shows the native printer message each time that format is picked, so the pilot is told before OK
// refuses it.
void TFormPrintSetup::cboxFormatChange()
{
    if (cboxFormat->currentIndex() == int(FileFormat::NativePrinter))
        nalvor::ui::showInformation(nalvor::reports::nativePrinterOutputMessage(), this);
}

// A cancelled save dialog returns an empty name and changes nothing. A chosen name also picks its
// format by suffix: "log.HTM" gives ".htm", "*.htm" is found in the HTML patterns regardless of
// case, and the combo moves there; an unknown suffix leaves it as it was.
void TFormPrintSetup::FileNameSBClick()
{
    const QString chosen =
        nalvor::ui::chooseSaveFile(QStringLiteral("Save File"), editFileName->text(), formatFilter(), this);
    if (chosen.isEmpty())
        return;
    editFileName->setText(chosen);
    const QString suffix = QStringLiteral(".") + QFileInfo(chosen).suffix().toLower();
    for (int i = 0; i < int(std::size(kFormats)); ++i)
        if (kFormats[i].filter.contains(QStringLiteral("*") + suffix, Qt::CaseInsensitive))
            cboxFormat->setCurrentIndex(i);
}

// Opens the printer dialog on the saved printer and page range; a cancel changes nothing. After OK
// the printer's choices go into the options, and the copies, collate and duplex controls show the
// printer's values until bbtnOKClick writes them.
void TFormPrintSetup::SetupBBClick()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!m_system.options.printerName.isEmpty())
        printer.setPrinterName(m_system.options.printerName);
    if (m_system.options.fromPage > 0 || m_system.options.toPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(m_system.options.fromPage, m_system.options.toPage);
    }
    if (!nalvor::ui::choosePrinter(printer, QStringLiteral("Print Setup"), this))
        return;
    nalvor::reports::takePrinterChoices(m_system.options, printer);
    CopiesED->setText(QString::number(printer.copyCount()));
    CollateCK->setChecked(printer.collateCopies());
    DuplexCK->setChecked(printer.duplex() != QPrinter::DuplexNone);
    UpdatePrinterLabel();
}

// Accepting makes ReportSystem1OverrideSetup return true. Printer and preview drop the file name;
// any return before accept leaves the dialog open.
void TFormPrintSetup::bbtnOKClick()
{
    auto& options = m_system.options;
    if (PrinterRB->isChecked()) {
        options.destination = Destination::Printer;
        options.fileName.clear();
    } else if (PreviewRB->isChecked()) {
        options.destination = Destination::Preview;
        options.fileName.clear();
    } else {
        // An index of -1, when the combo has no current item, is read as the first format.
        const int format = std::max(0, cboxFormat->currentIndex());
        // Native printer output is refused with a warning, and the dialog stays open for another
        // choice.
        if (format == int(FileFormat::NativePrinter)) {
            nalvor::ui::showWarning(nalvor::reports::nativePrinterOutputMessage(), this);
            return;
        }
        QString name = editFileName->text().trimmed();
        if (name.isEmpty())
            return;
        // Only the last part of the path is checked, so "logs.old/book" with PDF becomes
        // "logs.old/book.pdf", while "book.txt" is kept as typed.
        if (!QFileInfo(name).fileName().contains(u'.'))
            name += kFormats[format].extension;
        options.destination = Destination::File;
        options.format = FileFormat(format);
        options.fileName = name;
    }
    bool ok = false;
    const int copies = CopiesED->text().toInt(&ok);
    // A text that does not parse, such as an empty edit, keeps the previous copies count.
    if (ok && copies > 0)
        options.copies = copies;
    options.collate = CollateCK->isChecked();
    options.duplex = DuplexCK->isChecked();
    accept();
}
