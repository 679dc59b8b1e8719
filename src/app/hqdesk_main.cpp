// hqdesk: the interactive front-office program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hqdesk"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("hqdesk"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
