// SPDX-License-Identifier: GPL-3.0-or-later
// The yardsticks of the start-up benchmark: an empty Qt window of the main
// window's size; with an argument, the same window showing that text in the
// window's font, so that font set-up is paid as by any window with text.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(798, 535);
    if (argc > 1) {
        QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
        font.setPixelSize(12);
        QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
        auto* label = new QLabel(QString::fromLocal8Bit(argv[1]), &window);
        label->setFont(font);
        label->move(8, 8);
    }
    window.show();
    return QApplication::exec();
}
