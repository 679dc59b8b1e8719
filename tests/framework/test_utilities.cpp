#include <QtTest>
class test_utilities : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(test_utilities)
#include "test_utilities.moc"
