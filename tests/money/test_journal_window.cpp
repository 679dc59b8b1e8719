// The journal window's rules: the state of every desk of a journal with the list of desks
// that may stay open, the output guard of a journal number, the proposed names of its
// reports and the names of its automatic PDFs across journal numbers, which never replace
// a file that is there.
#include <QtTest>

#include <QDir>
#include <QFile>

#include "engines/money/journal_window.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
namespace jw = engines::money::journal_window;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

void head(house_fixture& h, const char* desk, long long posting, const char* journal = "07")
{
    const QString ident = xbase::padr(s(desk) + s(journal), 5) + xbase::padl(QString::number(posting), 12);
    h.insert(s("s_jhead"), {{s("ident"), ident}, {s("jnumber"), dec("1")}, {s("jstate"), s("2")}, {s("transact"), s("40")},
                            {s("journal"), s(journal)}, {s("journalno"), dec("3")}, {s("journalpno"), xbase::decimal(posting)},
                            {s("jposno"), s(desk)}, {s("jdayno"), s("2030061001")}});
}

void desk_row(house_fixture& h, const char* desk, const char* anumber)
{
    h.insert(s("c_number"), {{s("field"), s("pos-") + s(desk)}, {s("anumber"), s(anumber)}});
}

}  // namespace

class test_journal_window : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    // Every desk that booked under the journal code is listed once in code order with its
    // name, shift and state; a desk counts as open when its row is missing or not closed,
    // unless the exclusion list names its whole code.
    void desk_states_data()
    {
        QTest::addColumn<QString>("exclusion");  // control of "exclude2"; "-" no entry
        QTest::addColumn<QString>("want");       // desk|name|shift|status|open, ...
        QTest::addColumn<QString>("openstatus");
        const QString closed1 = s("001|Front desk|2030-06-10/01  C|closed|0");
        QTest::newRow("no exclusion list")
            << s("-") << closed1 + s(",002|Bar|2030-06-10/02   |open|1,003|||open|1,015|Pool|2030-06-09/04  C|closed|0") << s("XX");
        QTest::newRow("open desks excluded")
            << s(" 002 / 003 ") << closed1 + s(",002|Bar|2030-06-10/02   |open OK|0,003|||open OK|0,015|Pool|2030-06-09/04  C|closed|0")
            << QString();
        QTest::newRow("whole codes only")
            << s("0020,00,0150") << closed1 + s(",002|Bar|2030-06-10/02   |open|1,003|||open|1,015|Pool|2030-06-09/04  C|closed|0")
            << s("XX");
        QTest::newRow("closed desk listed") << s("001") << s("001|Front desk|2030-06-10/01  C|closed OK|0,002|Bar|2030-06-10/02   |open|1,"
                                                             "003|||open|1,015|Pool|2030-06-09/04  C|closed|0")
                                             << s("XX");
    }
    void desk_states()
    {
        QFETCH(QString, exclusion);
        QFETCH(QString, want);
        QFETCH(QString, openstatus);
        house_fixture h;
        h.house();
        h.code(s("posd"), s("001"), {}, s("Front desk"));
        h.code(s("posd"), s("002"), {}, s("Bar"));
        h.code(s("posd"), s("015"), {}, s("Pool"));
        // the seed's lists: "posstatus" (" " open, "C" closed) and the empty exclusion list
        if (exclusion != u"-")
            h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'germany' AND trim(code) = 'exclude2'")
                                      .arg(exclusion));
        desk_row(h, "001", "2030061001 C");
        desk_row(h, "002", "2030061002");
        desk_row(h, "015", "2030060904 C");
        desk_row(h, "009", "2030061001");  // a desk of no head of the journal
        head(h, "015", 1);
        head(h, "002", 2);
        head(h, "001", 3);
        head(h, "003", 4);
        head(h, "002", 5);
        head(h, "009", 6, "06");
        db::session& ss = h.session();
        db::cursor& heads = ss.open(s("s_jhead"));
        const jw::desk_states st = jw::states(h.config(s("a_journal")), heads, s("07"));
        QStringList got;
        for (const jw::desk_state& d : st.rows)
            got << QStringList{d.desk, d.name, d.shift, d.status, QString::number(d.open)}.join(u'|');
        QCOMPARE(got.join(u','), want);
        QCOMPARE(st.openstatus, openstatus);
    }

    // Output is for the current number when it is the current one or has no line.
    void output_guard()
    {
        house_fixture h;
        h.house();
        h.insert(s("s_journal"), {{s("ident"), s("x")}, {s("journal"), s("07")}, {s("journalno"), dec("2")}});
        h.insert(s("s_journal"), {{s("ident"), s("y")}, {s("journal"), s("06")}, {s("journalno"), dec("1")}});
        db::cursor& lines = h.session().open(s("s_journal"));
        QVERIFY(!jw::is_current(lines, s("07"), 2, 3));  // closed, with lines
        QVERIFY(jw::is_current(lines, s("07"), 3, 3));   // the current number
        QVERIFY(jw::is_current(lines, s("07"), 1, 3));   // closed, without lines
        QVERIFY(jw::is_current(lines, s("07"), 12, 13)); // "12" is not "2" of another length
        QVERIFY(!jw::is_current(lines, s("06"), 1, 3));
    }

    // The proposed name: caption as a plain name, the caller's parts, date, seconds rounded.
    void proposed_names_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("want");
        QTest::newRow("journal") << s("  Journal: Reports/Closing ") << QStringList{s("D1"), s("07"), s("1234")}
                                 << s("journal__reports_closing-D1-07-1234-20300610-34201-7.pdf");
        QTest::newRow("every illegal character") << s("a?b\\c>d<e\"f*g|h i") << QStringList{s("01"), s("001")}
                                                 << s("a_b_c_d_e_f_g_h_i-01-001-20300610-34201-7.pdf");
    }
    void proposed_names()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, parts);
        QFETCH(QString, want);
        const QDateTime at(QDate(2030, 6, 10), QTime(9, 30, 0, 600));  // 34200.6 s
        QCOMPARE(jw::proposed_name(caption, parts, at, 7), want);
    }

    // The per-layout PDF carries the whole journal number: two digits at least, never cut.
    void layout_pdf_names_data()
    {
        QTest::addColumn<long long>("journalno");
        QTest::addColumn<QString>("want");
        QTest::newRow("one digit") << 7LL << s("20300610_093005_07_r_jour1.hqr.pdf");
        QTest::newRow("two digits") << 42LL << s("20300610_093005_42_r_jour1.hqr.pdf");
        QTest::newRow("three digits") << 123LL << s("20300610_093005_123_r_jour1.hqr.pdf");
        QTest::newRow("eight digits") << 12345678LL << s("20300610_093005_12345678_r_jour1.hqr.pdf");
    }
    void layout_pdf_names()
    {
        QFETCH(long long, journalno);
        QFETCH(QString, want);
        QCOMPARE(jw::layout_pdf_name(QDateTime(QDate(2030, 6, 10), QTime(9, 30, 5)), journalno, s("/x/reports/pdfday/r_jour1.hqr")),
                 want);
    }

    // A name taken keeps its file: the next free name is made, in the folder only.
    void no_file_replaced()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + s("/pdf");
        const QString first = jw::new_file(folder, s("r.pdf"));
        QCOMPARE(first, folder + s("/r.pdf"));
        QFile f(first);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
        f.close();
        QCOMPARE(jw::new_file(folder, s("r.pdf")), folder + s("/r-2.pdf"));
        QCOMPARE(jw::new_file(folder, s("r.pdf")), folder + s("/r-3.pdf"));
        QCOMPARE(jw::new_file(folder, s("../up/r.pdf")), folder + s("/r-4.pdf"));  // the name's last part only
        QFile kept(first);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        QCOMPARE(jw::new_file(folder, s("..")), QString());
        QVERIFY(!QDir(dir.path() + s("/up")).exists());
    }
};

QTEST_MAIN(test_journal_window)
#include "test_journal_window.moc"
