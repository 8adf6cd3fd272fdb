// SPDX-License-Identifier: GPL-3.0-or-later
// The recency check reads the flight records through the main window's lent table (given back
// however the check ends) and the sessions through its own table; the shared selection dates of
// the reports are never touched.
#include "RecencyWindow.h"

#include "Formats.h"
#include "core/Clock.h"
#include "db/Table.h"
#include "forms/DataModule.h"
#include "forms/EditControls.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/BusyCursor.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor.
TFormRecy* FormRecy = nullptr;

namespace {

QString shortDate(const QDate& date)
{
    return nalvor::Formats().formatDate(date);
}

// Runs work on the flight records: the main window's table when it lends one, else a table of its own.
template <class Work> void withFlightTable(Work work)
{
    if (FormMain) {
        nalvor::TableLoan loan = FormMain->borrowTable2();
        work(*loan);
        return;
    }
    // The fallback table reads LOGBOOK1 in Date order and is destroyed when work returns.
    nalvor::db::Table flights(&FormDM->nxDatabase1);
    flights.setTableName(QStringLiteral("LOGBOOK1"));
    flights.setIndexName(QStringLiteral("Date"));
    work(flights);
}

} // namespace

TFormRecy::TFormRecy(const TRecencyInputs& inputs, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRecy"));
    setProperty("helpContext", nalvor::help::RecentExperience);
    nxTable1 = new nalvor::db::Table(&FormDM->nxDatabase1, this);
    nxTable1->setObjectName(QStringLiteral("nxTable1"));
    nxTable1->setTableName(QStringLiteral("Logbook4"));
    nxTable1->setIndexName(QStringLiteral("Date"));
    buildView();
    // Set before FormCreate, so code that runs during the computation can already find the form
    // through FormRecy.
    FormRecy = this;
    FormCreate(inputs);
}

TFormRecy::~TFormRecy()
{
    // Cleared only if it still points here, so a newer form is not lost.
    if (FormRecy == this)
        FormRecy = nullptr;
}

void TFormRecy::buildView()
{
    auto* layout = new QVBoxLayout(this);
    // Boxes are stored in Edit by their number; numbers 1 to 14 are used, and Edit[0] is never
    // filled, so FormCreate's recolouring loop starts at 1.
    auto edit = [this](int n) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit%1").arg(n));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(fontMetrics().averageCharWidth() * 12);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(Qt::cyan)); // aqua until the figures are in
        e->setPalette(p);
        Edit[size_t(n)] = e;
        return e;
    };
    auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), this); };

    // "&&" shows a single ampersand in a Qt title.
    auto* ninety = new QGroupBox(QStringLiteral("90-Day T/Os && LDGs"), this);
    auto* ng = new QGridLayout(ninety);
    Label7 = new QLabel(ninety);
    Label7->setObjectName(QStringLiteral("Label7"));
    ng->addWidget(Label7, 0, 0, 1, 4, Qt::AlignHCenter);
    ng->addWidget(label("T/Os"), 1, 1, Qt::AlignHCenter);
    ng->addWidget(label("LDGs"), 1, 2, Qt::AlignHCenter);
    ng->addWidget(label("Expiry"), 1, 3, Qt::AlignHCenter);
    ng->addWidget(label("Non JAR-OPS 1 Pilots"), 2, 0, 1, 4);
    ng->addWidget(label("Day"), 3, 0);
    ng->addWidget(edit(5), 3, 1);
    ng->addWidget(edit(6), 3, 2);
    // Edit12, Edit13 and Edit14 hold the day, night and JAR-OPS expiry dates.
    ng->addWidget(edit(12), 3, 3);
    ng->addWidget(label("Night"), 4, 0);
    ng->addWidget(edit(7), 4, 1);
    ng->addWidget(edit(8), 4, 2);
    ng->addWidget(edit(13), 4, 3);
    ng->addWidget(label("JAR-OPS 1 Pilots"), 5, 0, 1, 4);
    ng->addWidget(label("Day/Night"), 6, 0);
    ng->addWidget(edit(9), 6, 1);
    ng->addWidget(edit(10), 6, 2);
    ng->addWidget(edit(14), 6, 3);
    layout->addWidget(ninety);

    auto* twelve = new QGroupBox(QStringLiteral("12-month Type/Class Ratings"), this);
    auto* tg = new QGridLayout(twelve);
    Label5 = new QLabel(twelve);
    Label5->setObjectName(QStringLiteral("Label5"));
    tg->addWidget(Label5, 0, 0, 1, 4, Qt::AlignHCenter);
    tg->addWidget(label("Single-Engine Piston (SEP)"), 1, 0, 1, 4);
    tg->addWidget(label("PIC Hours"), 2, 0);
    tg->addWidget(edit(1), 2, 1);
    tg->addWidget(label("Co-pilot/Dual Hours"), 2, 2);
    tg->addWidget(edit(2), 2, 3);
    tg->addWidget(label("T/Os"), 3, 0);
    tg->addWidget(edit(3), 3, 1);
    tg->addWidget(label("LDGs"), 3, 2);
    tg->addWidget(edit(4), 3, 3);
    tg->addWidget(label("Type & Multi-Engine Piston (MEP)"), 4, 0, 1, 4);
    tg->addWidget(label("Route Sectors"), 5, 0);
    tg->addWidget(edit(11), 5, 1);
    layout->addWidget(twelve);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    buttons->addWidget(OKBtn);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TFormRecy::OKBtnClick);
}

void TFormRecy::FormCreate(const TRecencyInputs& inputs)
{
    setWindowTitle(inputs.caption);
    nalvor::ui::BusyCursor busy;
    const QDate today = nalvor::today();
    nalvor::NinetyDayExperience ninety;
    std::optional<nalvor::RatingExperience> rating;
    // Worked out from the rating headings and dates before the table work; with no expiry, the
    // 12-month section is never filled.
    const std::optional<QDate> expiry = nalvor::ratingExpiry(inputs.ratingHeadings, inputs.ratingDates);
    withFlightTable([&](nalvor::db::Table& flights) {
        // The 90-day figures use both the flight records and this form's session table. That table
        // is closed straight after, because the rating figures need only the flights.
        ninety = nalvor::ninetyDayExperience(flights, *nxTable1, inputs.subject, today);
        nxTable1->close();
        if (expiry)
            rating = nalvor::ratingExperience(flights, inputs.subject, *expiry, today);
    });

    if (nalvor::instrumentRatingQuestionDue(ninety, inputs.irExpiry, today)) {
        // The normal cursor is restored for the question and the wait cursor pushed back after, so
        // the override-cursor stack is as it was.
        QApplication::restoreOverrideCursor();
        const bool covered = nalvor::ui::messageDlg(
                                 QStringLiteral("Is your IR valid for ") + inputs.caption.mid(27, 20) + u'?',
                                 nalvor::ui::MsgKind::Confirmation, nalvor::ui::MsgButtons::YesNo, this,
                                 QStringLiteral("IR Type?")) == nalvor::ui::MsgResult::Yes;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A Yes replaces the night expiry with the one allowed by the IR.
        if (covered)
            ninety.nightExpiry = nalvor::nightExpiryWithInstrumentRating(ninety, inputs.irExpiry);
    }
    showNinetyDays(ninety);
    if (rating)
        showRating(*rating);
    // Every box loses its aqua, whether or not a figure was written to it.
    for (size_t n = 1; n < Edit.size(); ++n) {
        QPalette p = Edit[n]->palette();
        p.setColor(QPalette::Base, windowsColor(NoEditColor));
        Edit[n]->setPalette(p);
    }
}

void TFormRecy::showNinetyDays(const nalvor::NinetyDayExperience& x)
{
    Label7->setText(shortDate(x.windowStart) + QStringLiteral(" - ") + shortDate(x.windowEnd));
    // The JAR-OPS expiry shows the same date as the day expiry.
    Edit[12]->setText(shortDate(x.dayExpiry));
    Edit[14]->setText(shortDate(x.dayExpiry));
    Edit[13]->setText(shortDate(x.nightExpiry));
    Edit[5]->setText(QString::number(x.dayTakeOffs));
    Edit[6]->setText(QString::number(x.dayLandings));
    Edit[7]->setText(QString::number(x.nightTakeOffs));
    Edit[8]->setText(QString::number(x.nightLandings));
    // The JAR-OPS figures are the day and night counts taken together.
    Edit[9]->setText(QString::number(x.takeOffs()));
    Edit[10]->setText(QString::number(x.landings()));
}

void TFormRecy::showRating(const nalvor::RatingExperience& x)
{
    Label5->setText(shortDate(x.windowStart) + QStringLiteral(" - ") + shortDate(x.windowEnd));
    // Single-engine piston ratings show hours and counts; other ratings show only route sectors,
    // and the remaining boxes stay empty.
    if (x.singleEnginePiston) {
        Edit[1]->setText(FormatMinutes(x.picMinutes));
        Edit[2]->setText(FormatMinutes(x.copilotDualMinutes));
        Edit[3]->setText(QString::number(x.takeOffs));
        Edit[4]->setText(QString::number(x.landings));
    } else {
        Edit[11]->setText(QString::number(x.routeSectors));
    }
}

void TFormRecy::OKBtnClick()
{
    close();
}
