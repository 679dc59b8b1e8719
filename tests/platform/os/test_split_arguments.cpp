// An argument list as macros and the command line write it, split at the commas that stand
// outside quotes and brackets.
#include <QtTest>

#include "platform/os/split_arguments.h"

// Each row added in split_data() runs split() once, with the list as written and the arguments
// expected from it.
class test_split_arguments : public QObject {
    Q_OBJECT

private slots:
    void split_data()
    {
        // The column names and types have to match the QFETCH calls in split().
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QString() << QStringList();
        QTest::newRow("blank") << QStringLiteral("   ") << QStringList();
        QTest::newRow("one, trimmed") << QStringLiteral("  .T. ") << QStringList{QStringLiteral(".T.")};
        QTest::newRow("commas in quotes") << QStringLiteral("'a, b', \"c,d\", e")
                                          << QStringList{QStringLiteral("'a, b'"), QStringLiteral("\"c,d\""), QStringLiteral("e")};
        // The apostrophe is plain text inside double quotes; if it opened a quote of its own, the
        // comma before 2 would not split.
        QTest::newRow("one quote inside the other") << QStringLiteral("\"it's, so\", 2")
                                                    << QStringList{QStringLiteral("\"it's, so\""), QStringLiteral("2")};
        QTest::newRow("commas in brackets") << QStringLiteral("f(1, g(2, 3)), a[1, 2], x")
                                            << QStringList{QStringLiteral("f(1, g(2, 3))"), QStringLiteral("a[1, 2]"), QStringLiteral("x")};
        // With no bracket open, the closing one must not hide the comma after it, as a depth of -1
        // might.
        QTest::newRow("a stray closing bracket") << QStringLiteral("a), b")
                                                 << QStringList{QStringLiteral("a)"), QStringLiteral("b")};
        // Two commas make three arguments, the empty ones included, although a wholly blank list
        // makes none.
        QTest::newRow("empty ones kept") << QStringLiteral("a,,") << QStringList{QStringLiteral("a"), QString(), QString()};
        QTest::newRow("an open quote runs to the end") << QStringLiteral("'a, b")
                                                       << QStringList{QStringLiteral("'a, b")};
    }
    void split()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, arguments);
        QCOMPARE(os::split_arguments(list), arguments);
    }
};

QTEST_GUILESS_MAIN(test_split_arguments)
#include "test_split_arguments.moc"
