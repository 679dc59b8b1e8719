// kovauto: the unattended synchronisation program. It runs the same forms as hqdesk
// without showing them, so the offscreen platform is forced before the application exists.
#include <QApplication>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovauto"));
    return 0;
}
