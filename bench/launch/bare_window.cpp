// The peer of the launch benchmark: a bare Qt Widgets program that maps one window of the control panel's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(184, 210);
    window.show();
    return app.exec();
}
