// The yardstick of the start-up benchmark: an empty Qt window of the main
// window's size, with nothing else loaded.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(798, 535);
    window.show();
    return QApplication::exec();
}
