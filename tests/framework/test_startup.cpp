#include <QtTest>
class test_startup : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(test_startup)
#include "test_startup.moc"
