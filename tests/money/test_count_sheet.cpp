// The count sheet of a desk: which count-sheet rows a money count offers at a desk on a day
// (desk limit, first and last day of validity, both days included) and what it takes of
// each row; read afresh, so rows another workstation stored count at once. On the files
// and on the server.
#include <QtTest>

#include "engines/money/count_sheet.h"
#include "fixtures/house_fixture.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

QString articles(const std::vector<engines::money::count_sheet_row>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.article.trimmed();
    return out.join(u' ');
}

}  // namespace

class test_count_sheet : public QObject {
    Q_OBJECT

    // Rows of every kind of limit, stored out of article order on purpose.
    static void sheet_rows(house_fixture& h)
    {
        auto row = [&](const char* article, const char* pos, xbase::date from, xbase::date to) {
            h.insert(s("s_countca"), {{s("article"), s(article)}, {s("artd1"), s(article)}, {s("pos"), s(pos)},
                                      {s("dfrom"), from}, {s("dto"), to}});
        };
        row("50", "", {}, {});                               // every desk, always
        row("10", "001", {}, {});                            // desk 001 only
        row("20", "002", {}, {});                            // desk 002 only
        row("30", "", ymd(2030, 6, 10), {});                 // from 10 June
        row("40", "", {}, ymd(2030, 6, 10));                 // up to 10 June
        row("45", "001", ymd(2030, 6, 1), ymd(2030, 6, 30)); // desk 001 in June
    }

private slots:
    void rows_of_a_desk_and_day_data()
    {
        QTest::addColumn<QString>("desk");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("offered");
        QTest::newRow("desk 001 on 9 June") << s("001") << QDate(2030, 6, 9) << s("10 40 45 50");
        QTest::newRow("desk 001 on the first day of 30, last of 40") << s("001") << QDate(2030, 6, 10) << s("10 30 40 45 50");
        QTest::newRow("desk 001 a day after 40 ended") << s("001") << QDate(2030, 6, 11) << s("10 30 45 50");
        QTest::newRow("desk 001 after June") << s("001") << QDate(2030, 7, 1) << s("10 30 50");
        QTest::newRow("desk 002 (the called desk, not 001)") << s("002") << QDate(2030, 6, 9) << s("20 40 50");
        QTest::newRow("a desk without rows of its own") << s("015") << QDate(2030, 6, 9) << s("40 50");
        QTest::newRow("desk 001 the day before 45 begins") << s("001") << QDate(2030, 5, 31) << s("10 40 50");
    }
    void rows_of_a_desk_and_day()
    {
        QFETCH(QString, desk);
        QFETCH(QDate, day);
        QFETCH(QString, offered);
        house_fixture h;
        sheet_rows(h);
        QCOMPARE(articles(engines::money::count_sheet::rows(h.session(), desk, xbase::date::from_qdate(day))), offered);
    }

    // The sheet takes every value and flag of a row; a row stored after the sheet was read
    // once is on the next read (a second session stands for another workstation).
    void values_and_rows_stored_meanwhile()
    {
        house_fixture h;
        h.insert(s("s_countca"), {{s("article"), s("N050")}, {s("artd1"), s("50 pound note")}, {s("pricea"), dec("50")},
                                  {s("currency"), s("GBP")}, {s("jquantity"), dec("2")}, {s("inp_qu"), s("Y")}});
        h.insert(s("s_countca"), {{s("article"), s("FIX")}, {s("artd1"), s("Float")}, {s("amount"), dec("100.50")},
                                  {s("currency"), s("GBP")}});
        h.insert(s("s_countca"), {{s("article"), s("EUR")}, {s("artd1"), s("Euro")}, {s("currency"), s("EUR")},
                                  {s("inp_am"), s("y")}, {s("inp_de"), s("Y")}, {s("inp_cu"), s("Y")}, {s("inp_pr"), s("N")}});
        const xbase::date day = ymd(2030, 6, 9);
        auto rows = engines::money::count_sheet::rows(h.session(), s("001"), day);
        QCOMPARE(articles(rows), s("EUR FIX N050"));
        const auto& euro = rows[0];
        QVERIFY(euro.inp_am && euro.inp_de && euro.inp_cu && !euro.inp_pr && !euro.inp_qu);
        QVERIFY(!euro.counted());
        const auto& fix = rows[1];
        QCOMPARE(fix.amount, dec("100.50"));
        QVERIFY(!fix.counted() && !fix.inp_am);
        const auto& note = rows[2];
        QCOMPARE(note.article, s("N050    "));
        QCOMPARE(note.artd1.trimmed(), s("50 pound note"));
        QCOMPARE(note.pricea, dec("50"));
        QCOMPARE(note.jquantity, dec("2"));
        QCOMPARE(note.currency.trimmed(), s("GBP"));
        QVERIFY(note.counted());

        db::session other(h.installation());
        db::cursor& c = other.open(s("s_countca"), s("t_countca"));
        c.append();
        c.replace(s("article"), xbase::value(s("C001")));
        c.replace(s("pricea"), xbase::value(dec("0.01")));
        c.replace(s("inp_qu"), xbase::value(s("Y")));
        c.save();
        QCOMPARE(articles(engines::money::count_sheet::rows(h.session(), s("001"), day)), s("C001 EUR FIX N050"));
    }
};

QTEST_GUILESS_MAIN(test_count_sheet)
#include "test_count_sheet.moc"
