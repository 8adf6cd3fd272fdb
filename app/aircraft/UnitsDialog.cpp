// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnitsDialog.h"

#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/Guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The last parenthesised units written by CapsChange, such as "(KTS)".
QString CapsUnit;
QString SpeedsUnit;
TFormUnits* FormUnits = nullptr;

namespace {

// A stored unit "(LBS/USG)" shows without its parentheses; "?" (none yet) shows empty.
QString shownUnit(const QString& stored, int width)
{
    // The leading parenthesis is dropped and at most width characters kept: "(LBS/USG)" at width 7
    // gives "LBS/USG", while "(KG)" gives "KG)", whose parenthesis is then chopped.
    QString text = stored.mid(1, width);
    if (text.endsWith(u')'))
        text.chop(1);
    return text;
}

QString inParentheses(const QString& text)
{
    // An empty list text gives an empty unit, which the performance editor treats as leaving that
    // unit unchanged.
    return text.isEmpty() ? QString() : QLatin1Char('(') + text + QLatin1Char(')');
}

} // namespace

TFormUnits::TFormUnits(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormUnits"));
    setWindowTitle(QStringLiteral("Select A/C Performance Data Units"));
    setProperty("helpContext", nalvor::help::PerformanceData);
    auto* layout = new QGridLayout(this);
    auto list = [this](const char* name, const QStringList& items, int rows, int width) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setEditable(true);
        // Typed text is not added to the list but still stands as the current text.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(items);
        combo->setMaxVisibleItems(rows);
        // These lengths match the widths shownUnit reads, 7 for capacities and 3 for speeds.
        combo->lineEdit()->setMaxLength(width);
        return combo;
    };
    Caps = list("Caps",
                {QStringLiteral("LBS/USG"), QStringLiteral("LBS/GAL"), QStringLiteral("LBS/LTR"),
                 QStringLiteral("KGS/LTR"), QStringLiteral("KGS/USG"), QStringLiteral("KGS/GAL")},
                6, 7);
    // The empty item lets the pilot show no speed unit.
    Speeds = list("Speeds", {QStringLiteral("KTS"), QStringLiteral("MPH"), QStringLiteral("KPH"), QString()},
                  3, 3);
    layout->addWidget(new QLabel(QStringLiteral("Capacities"), this), 0, 0);
    layout->addWidget(Caps, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Speeds"), this), 1, 0);
    layout->addWidget(Speeds, 1, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    help->setAutoDefault(false);
    layout->addWidget(ok, 2, 0);
    layout->addWidget(cancel, 2, 1);
    layout->addWidget(help, 2, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] {
        if (FormMain)
            FormMain->HelpContextExecute();
    });
    FormUnits = this;
    // The stored units are loaded before the change signals are connected, so filling the lists
    // does not call CapsChange and write them straight back.
    FormCreate();
    for (QComboBox* combo : {Caps, Speeds})
        connect(combo, &QComboBox::currentTextChanged, this,
                nalvor::ui::guarded(this, [this, combo] { CapsChange(combo); }));
}

TFormUnits::~TFormUnits()
{
    if (FormUnits == this)
        FormUnits = nullptr;
}

void TFormUnits::FormCreate()
{
    const nalvor::Settings settings = UserSettings();
    Caps->setCurrentText(shownUnit(settings.caps(), 7));
    Speeds->setCurrentText(shownUnit(settings.speeds(), 3));
}

QString TFormUnits::shownCaps() const
{
    return inParentheses(Caps->currentText());
}

QString TFormUnits::shownSpeeds() const
{
    return inParentheses(Speeds->currentText());
}

void TFormUnits::CapsChange(QComboBox* changed)
{
    // Both globals are rebuilt on each change; unlike inParentheses, an empty text here gives
    // "()".
    CapsUnit = QLatin1Char('(') + Caps->currentText() + QLatin1Char(')');
    SpeedsUnit = QLatin1Char('(') + Speeds->currentText() + QLatin1Char(')');
    nalvor::Settings settings = UserSettings();
    // Only the setting of the list that changed is written.
    if (changed == Caps)
        settings.setCaps(CapsUnit);
    else
        settings.setSpeeds(SpeedsUnit);
}
