#include <QtTest>
class test_ntak_report : public QObject { Q_OBJECT };
QTEST_MAIN(test_ntak_report)
#include "test_ntak_report.moc"
