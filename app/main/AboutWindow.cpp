// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutWindow.h"

#include "Startup.h"
#include "forms/SharedState.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

// The shared about form, null until a caller creates one and assigns it here.
TFormAbout* FormAbout = nullptr;

namespace {

// The program icon: the application's window icon when it has one, otherwise the program's mark
// drawn at the size asked.
QPixmap programIcon(int size)
{
    // The application's window icon, when one is set, wins over the drawn mark below.
    if (!QApplication::windowIcon().isNull())
        return QApplication::windowIcon().pixmap(size, size);
    // The fallback starts from a transparent pixmap so that only the rounded square shows. Its
    // corner radius is a sixth of the size, so 8 pixels at size 48.
    QPixmap icon(size, size);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1F, 0x4E, 0x8C));
    painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    QFont mark(QStringLiteral("Arial"));
    mark.setBold(true);
    // The letter is two thirds of the icon's height, so 32 pixels at size 48, and it is centred in
    // the full square.
    mark.setPixelSize(size * 2 / 3);
    painter.setFont(mark);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("N"));
    return icon;
}

} // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("Nalvor "));
    QFont arial(QStringLiteral("Arial"));
    setFont(arial);

    auto* layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(programIcon(48));
    Image1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image1);
    auto* product = new QLabel(QStringLiteral("Nalvor\u00AE"), this);
    QFont productFont(QStringLiteral("Arial"), 20, QFont::Bold);
    product->setFont(productFont);
    product->setAlignment(Qt::AlignCenter);
    layout->addWidget(product);

    // The version and build texts come from macros fixed at build time, not from the settings.
    auto* version = new QLabel(QStringLiteral("Version  %1").arg(QStringLiteral(NALVOR_VERSION)), this);
    version->setObjectName(QStringLiteral("RzVersionInfoStatus1"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    auto* build = new QLabel(QStringLiteral("Build  %1").arg(QStringLiteral(NALVOR_BUILD)), this);
    build->setObjectName(QStringLiteral("RzVersionInfoStatus2"));
    build->setAlignment(Qt::AlignCenter);
    layout->addWidget(build);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Data Folder:"), this));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setWordWrap(true);
    // Stretch factor 1 gives the path label the spare width of the row, so a long path wraps while
    // the Folder button keeps its size.
    folderRow->addWidget(Label6, 1);
    Button1 = new QPushButton(QStringLiteral("Folder"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Display the Data Folder"));
    folderRow->addWidget(Button1);
    layout->addLayout(folderRow);
    // The stretch keeps the OK panel at the bottom when the dialog is taller than its controls
    // need.
    layout->addStretch();

    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    auto* panelLayout = new QHBoxLayout(RzPanel1);
    panelLayout->addStretch();
    OKButton = new QPushButton(QStringLiteral("OK"), RzPanel1);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK also takes the Enter key.
    OKButton->setDefault(true);
    panelLayout->addWidget(OKButton);
    panelLayout->addStretch();
    layout->addWidget(RzPanel1);

    connect(Button1, &QPushButton::clicked, this, &TFormAbout::Button1Click);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 360);
    // FormCreate runs last because it writes into Label6, which must exist by then.
    FormCreate();
}

void TFormAbout::FormCreate()
{
    Label6->setText(QDir::toNativeSeparators(DataPath));
    // If the settings cannot be read, the exception is reported and the dialog is still completed,
    // so the splash and about box show without the pilot's name.
    try {
        InitUserSettings();
    } catch (const std::exception& e) {
        // The program goes on without the pilot's name; the pilot learns why.
        nalvor::NalvorApplication::handleException(e);
    }
}

// Centred on the screen, as the splash and as the about box.
void TFormAbout::showEvent(QShowEvent* event)
{
    // Only a show the program asks for is centred, so a show the window system sends does not move
    // the form again. For example, a 1920x1040 area and a 420x360 frame give the position (749,
    // 339).
    if (QScreen* shown = screen(); shown && !event->spontaneous())
        move(shown->availableGeometry().center() -
             QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    QDialog::showEvent(event);
}

void TFormAbout::showAsSplash()
{
    RzPanel1->hide();
    Button1->hide();
    setFixedHeight(315);
    setWindowFlag(Qt::SplashScreen);
    // repaint() and processEvents() get the splash painted before start-up work continues, even
    // before the event loop runs.
    show();
    repaint();
    QCoreApplication::processEvents();
}

void TFormAbout::Button1Click()
{
    // openUrl returns false when no handler takes the folder, and the warning then names the path
    // that could not be shown.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(DataPath)))
        nalvor::ui::showWarning(
            QStringLiteral("No file manager could be started to show the data folder:\n") +
                QDir::toNativeSeparators(DataPath),
            this);
}
