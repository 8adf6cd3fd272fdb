// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditControls.h"
#include "SharedState.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

QPushButton* AddToolButton(QWidget* form, QBoxLayout* toolbar, const char* name, const QString& caption,
                           const QString& hint)
{
    auto* b = new QPushButton(caption, form);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    // A click leaves the focus where the pilot was typing, in the grid or the record's edits; Tab
    // still reaches the button, so the keyboard can press every one.
    b->setFocusPolicy(Qt::TabFocus);
    toolbar->addWidget(b);
    return b;
}

QToolButton* AddActionButton(QToolBar* bar, QAction* action, const char* name)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setDefaultAction(action);
    bar->addWidget(button);
    return button;
}

void typeInUpperCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int caret = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(caret);
        }
    });
}

QColor windowsColor(qint32 value)
{
    const quint32 v = quint32(value);
    if ((v & 0xFF000000u) == 0x80000000u) {
        // A system colour: the index of one of the desktop's colours.
        const QPalette palette = QApplication::palette();
        switch (v & 0xFF) {
        case 5: // window background
            return palette.color(QPalette::Base);
        case 8: // window text
            return palette.color(QPalette::Text);
        case 13:
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 15: // button face
            return palette.color(QPalette::Button);
        case 16:
            return palette.color(QPalette::Dark);
        case 18:
            return palette.color(QPalette::ButtonText);
        case 20:
            return palette.color(QPalette::Light);
        case 23: // tool-tip text
            return palette.color(QPalette::ToolTipText);
        case 24: // tool-tip background
            return palette.color(QPalette::ToolTipBase);
        default:
            return palette.color(QPalette::Window);
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void SetEditColors(QWidget* form)
{
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const bool isEdit = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                            qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                            qobject_cast<QComboBox*>(w);
        if (!isEdit || qobject_cast<QLineEdit*>(w->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
            continue; // the line edit inside a spin box or combo box follows its owner
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base,
                         windowsColor(w->property("tag").toInt() == 0 ? EditColor : NoEditColor));
        w->setPalette(palette);
    }
}
