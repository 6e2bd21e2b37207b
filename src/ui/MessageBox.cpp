/*
 * Shows the program's two kinds of box, both passing their text through MessageBoxLines. The
 * message box is built by hand: its label's width is measured first, the layout then fixes the
 * dialog's size around the label and button, and only that final size lets it be centred. The
 * error box leaves its layout to QMessageBox.
 */
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace zeltrovan::ui {

namespace {

// Without a parent, or when the parent has no screen, the primary screen is used.
QScreen* ScreenOf(const QWidget* parent) {
    QScreen* screen = parent != nullptr ? parent->screen() : nullptr;
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

} // namespace

QString MessageBoxLines(const QString& text) {
    QString lines;
    lines.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') {
            lines += c;
            continue;
        }
        lines += u'\n';
        // Only the opposite character is taken as the second half of a pair, so "\n\r" is one
        // break while "\n\n" stays two and keeps its blank line.
        const QChar partner = c == u'\n' ? u'\r' : u'\n';
        if (i + 1 < text.size() && text[i + 1] == partner) {
            ++i;
        }
    }
    return lines;
}

void ShowMessageBox(QWidget* parent, const QString& title, const QString& text) {
    QDialog box(parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(title);
    box.setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* label = new QLabel(&box);
    // Keeps a '<' in a message from being read as markup, which QLabel would otherwise detect by
    // itself.
    label->setTextFormat(Qt::PlainText);
    label->setFont(QApplication::font("QMessageBox"));
    label->setText(MessageBoxLines(text));
    label->setWordWrap(true);

    // The label is as wide as its longest line, up to half the screen; longer lines wrap.
    QScreen* screen = ScreenOf(parent);
    const int wrapWidth = std::max(1, screen->geometry().width() / 2);
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : label->text().split(u'\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // The extra pixel keeps the widest line from wrapping at its exact width. On a screen 1920
    // wide, a line of 300 gives 301 and one of 1200 is held to 960.
    label->setFixedWidth(std::min(widest + 1, wrapWidth));

    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);

    auto* layout = new QVBoxLayout(&box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    // The box needs its final size before the move, or its centre would be computed from a
    // provisional one.
    box.adjustSize();
    box.move(screen->geometry().center() - box.rect().center());
    // exec returns only after the box is closed, so the box and its child widgets can live on this
    // stack frame.
    box.exec();
}

void ShowErrorBox(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, MessageBoxLines(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace zeltrovan::ui
