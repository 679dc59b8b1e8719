// The spreadsheet guest import, on the files and on the server: the saved mapping by the
// file's name part, the three kinds of import with the master-key reference, the zip/city
// line, cells bound as values (never as expression text), a counter that cannot be drawn,
// and the undo of exactly the last import with the counter put back only while nobody drew
// after it.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "engines/guests/sheet_import.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/report/sheet_writer.h"

using fixtures::house_fixture;
using engines::guests::sheet_import;

namespace {

QString one(db::session& s, const QString& sql, const std::vector<xbase::value>& p = {})
{
    QString v = QStringLiteral("<none>");
    s.read_rows(sql, p, [&](const std::vector<xbase::value>& r) {
        v = r[0].is_text() ? r[0].text().trimmed() : r[0].is_numeric() ? QString::number(r[0].number().to_int()) : xbase::to_text(r[0]);
        return false;
    });
    return v;
}

QString write_csv(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
}

void set(std::vector<sheet_import::target>& m, const QString& field, const QString& e)
{
    for (auto& t : m)
        if (t.fieldname == field)
            t.expr = e;
}

QString write_bytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

long long counter(db::session& s) { return one(s, QStringLiteral("SELECT nnumber FROM c_number WHERE field = 'guest'")).toLongLong(); }

}  // namespace

class test_sheet_import : public QObject {
    Q_OBJECT

private slots:
    void mapping_saved_by_name_part();
    void kinds_names_and_master_keys();
    void cells_are_values_not_text();
    void counter_refusal_and_undo();
    void text_files_by_their_encoding_data();
    void text_files_by_their_encoding();
    void names_lose_control_characters();
};

void test_sheet_import::mapping_saved_by_name_part()
{
    house_fixture h;
    h.house();
    QCOMPARE(sheet_import::name_part(QStringLiteral("/x/guest list.xls")), QStringLiteral("guest_list  "));
    QCOMPARE(sheet_import::name_part(QStringLiteral("guests_of_the_year.xlsx")), QStringLiteral("guests_of_th"));
    sheet_import imp(h.session(), framework::g());
    auto m = imp.targets(sheet_import::kind::organisations);
    QCOMPARE(m[0].fieldname, QStringLiteral("masterkey"));
    QCOMPARE(m[1].fieldname, QStringLiteral("org_main"));
    for (const auto& t : m)
        QVERIFY(t.fieldname != u"guest" && t.fieldname != u"zip_city" && t.fieldname != u"user");
    set(m, QStringLiteral("org_main"), QStringLiteral("  (1)  "));
    set(m, QStringLiteral("city"), QStringLiteral("UPPER((3))"));
    imp.save_mapping(QStringLiteral("guest list.xls"), m);
    QCOMPARE(one(h.session(), QStringLiteral("SELECT control FROM c_code WHERE field = 'gimport' AND code = 'guest_list  002'")),
             QStringLiteral("org_main       =(1)"));
    // found again by the same name; names sharing their first 12 characters share it
    QCOMPARE(imp.saved_mapping(QStringLiteral("/y/guest list.xls"), sheet_import::kind::organisations)[1].expr, QStringLiteral("(1)"));
    imp.save_mapping(QStringLiteral("guests_of_the_year.xlsx"), m);
    QCOMPARE(imp.saved_mapping(QStringLiteral("guests_of_the_day.csv"), sheet_import::kind::organisations)[1].expr, QStringLiteral("(1)"));
    imp.save_mapping(QStringLiteral("guests_of_the_year.xlsx"), imp.targets(sheet_import::kind::organisations));
    QCOMPARE(imp.saved_mapping(QStringLiteral("other.xls"), sheet_import::kind::organisations)[1].expr, QString());
    // an emptied expression removes its row
    set(m, QStringLiteral("org_main"), QString());
    imp.save_mapping(QStringLiteral("guest list.xls"), m);
    QCOMPARE(one(h.session(), QStringLiteral("SELECT COUNT(*) FROM c_code WHERE field = 'gimport'")), QStringLiteral("1"));
}

void test_sheet_import::kinds_names_and_master_keys()
{
    house_fixture h;
    h.house();
    QTemporaryDir dir;
    // a workbook by the project's writer: heading, two organisations, a contact of the first
    const QString book = dir.filePath(QStringLiteral("firms.xlsx"));
    const std::vector<std::vector<xbase::value>> data{
        {xbase::value(QStringLiteral("K1")), xbase::value(QStringLiteral("Quist")), xbase::value(QStringLiteral("AG")),
         xbase::value(QStringLiteral("1010")), xbase::value(QStringLiteral("Wien")), xbase::value(QString()), xbase::value(QStringLiteral("O"))},
        {xbase::value(QStringLiteral("K2")), xbase::value(QStringLiteral("Solo")), xbase::value(QString()),
         xbase::value(QStringLiteral("8010")), xbase::value(QStringLiteral("Graz")), xbase::value(QStringLiteral("K9")), xbase::value(QStringLiteral("O"))},
        {xbase::value(QStringLiteral("K3")), xbase::value(QStringLiteral("Ann")), xbase::value(QStringLiteral("Berg")),
         xbase::value(QStringLiteral("1010")), xbase::value(QStringLiteral("Wien")), xbase::value(QStringLiteral("K1")), xbase::value(QStringLiteral("P"))}};
    size_t at = 0;
    QString why;
    QVERIFY(report::sheet_writer::write(book, {QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("zip"),
                                               QStringLiteral("city"), QStringLiteral("master"), QStringLiteral("kind")},
                                        [&](std::vector<xbase::value>& row) {
                                            if (at == data.size())
                                                return false;
                                            row = data[at++];
                                            return true;
                                        },
                                        &why));
    sheet_import imp(h.session(), framework::g());
    QVERIFY(imp.load(book, 2));
    QCOMPARE(int(imp.rows().size()), 3);
    auto m = imp.targets(sheet_import::kind::mixed);
    set(m, QStringLiteral("masterkey"), QStringLiteral("(1)"));
    set(m, QStringLiteral("org_main"), QStringLiteral("(2)"));
    set(m, QStringLiteral("org_sub"), QStringLiteral("(3)"));
    set(m, QStringLiteral("ind_first"), QStringLiteral("(2)"));
    set(m, QStringLiteral("ind_last"), QStringLiteral("(3)"));
    set(m, QStringLiteral("zip"), QStringLiteral("(4)"));
    set(m, QStringLiteral("city"), QStringLiteral("(5)"));
    set(m, QStringLiteral("guestma"), QStringLiteral("getguestwithkey((6))"));
    set(m, QStringLiteral("stays"), QStringLiteral("(99)"));  // no column 99: the number itself
    // outside an import the reference is not found; a broken expression says so
    QCOMPARE(imp.example(QStringLiteral("getguestwithkey('K1')"), 0), QStringLiteral("NOT_FOUND"));
    QCOMPARE(imp.example(QStringLiteral("(2) +"), 0), QStringLiteral("Error evaluating expression: (_col2) +"));
    QCOMPARE(imp.example(QStringLiteral("LEN((2)) * 1.6"), 0), QStringLiteral("8"));
    const QString start = one(h.session(), QStringLiteral("SELECT nnumber FROM c_number WHERE field = 'guest'"));
    const auto out = imp.import(sheet_import::kind::mixed, QStringLiteral("(7) = 'O'"), m, framework::house_key(h.org(), h.firm()), QStringLiteral("01"));
    QCOMPARE(out.added, 3);
    QVERIFY(out.messages.isEmpty());
    const QStringList n = imp.numbers();
    const auto field = [&](int i, const char* f) {
        return one(h.session(), QStringLiteral("SELECT %1 FROM s_guest WHERE guest = ?").arg(QString::fromLatin1(f)), {xbase::value(n[i])});
    };
    QCOMPARE(n[0].trimmed(), start);
    // an organisation with a sub-name, one without, an individual
    QCOMPARE(field(0, "name1") + u'|' + field(0, "name2") + u'|' + field(0, "lastname"), QStringLiteral("Quist|AG|AG"));
    QCOMPARE(field(1, "name1") + u'|' + field(1, "name2") + u'|' + field(1, "lastname"), QStringLiteral("|Solo|Solo"));
    QCOMPARE(field(2, "firstname") + u'|' + field(2, "lastname") + u'|' + field(2, "name2"), QStringLiteral("Ann|Berg|Ann Berg"));
    // the contact found its organisation above it; a key further down or unknown is not found
    QCOMPARE(field(2, "guestma"), n[0].trimmed());
    QCOMPARE(field(1, "guestma"), QStringLiteral("NOT_FOUND"));
    QCOMPARE(field(0, "zip_city") + u'|' + field(0, "zip_city_c"), QStringLiteral("1010 Wien|01"));
    QCOMPARE(field(0, "stays"), QStringLiteral("99"));
    QCOMPARE(field(0, "user"), imp.stamp());
    QCOMPARE(imp.stamp().size(), 10);
    // the individuals' kind: an empty first name leaves a blank before the last name
    sheet_import ind(h.session(), framework::g());
    QVERIFY(ind.load(write_csv(dir, QStringLiteral("people.csv"), QStringLiteral(";Berg\n")), 1));
    auto mi = ind.targets(sheet_import::kind::individuals);
    set(mi, QStringLiteral("ind_first"), QStringLiteral("(1)"));
    set(mi, QStringLiteral("ind_last"), QStringLiteral("(2)"));
    QCOMPARE(ind.import(sheet_import::kind::individuals, {}, mi, framework::house_key(h.org(), h.firm()), QStringLiteral("01")).added, 1);
    QCOMPARE(one(h.session(), QStringLiteral("SELECT name2 FROM s_guest WHERE guest = ?"), {xbase::value(ind.numbers()[0])}).size(), 4);
}

void test_sheet_import::cells_are_values_not_text()
{
    house_fixture h;
    h.house();
    h.code(QStringLiteral("nation2"), QStringLiteral("AT"));
    h.insert(QStringLiteral("c_code_d"), {{QStringLiteral("field"), QStringLiteral("nation2")}, {QStringLiteral("code"), QStringLiteral("AT")},
                                          {QStringLiteral("language"), QStringLiteral("E ")}, {QStringLiteral("descript"), QStringLiteral("Austria")}});
    h.insert(QStringLiteral("c_code_d"), {{QStringLiteral("field"), QStringLiteral("nation2")}, {QStringLiteral("code"), QStringLiteral("X1")},
                                          {QStringLiteral("language"), QStringLiteral("E ")}, {QStringLiteral("descript"), QStringLiteral("100% a_b")}});
    QTemporaryDir dir;
    // cells that would be code if they were pasted into the expression
    const QString file = write_csv(dir, QStringLiteral("odd.csv"),
                                   QStringLiteral("\"x\"\" + CHR(65) + \"\"y\",') + FILE('/etc/passwd\",aust*,a%b,1985-04-02,12abc\n"));
    sheet_import imp(h.session(), framework::g());
    QVERIFY(imp.load(file, 1));
    QCOMPARE(imp.example(QStringLiteral("(1)"), 0), QStringLiteral("x\" + CHR(65) + \"y"));
    QCOMPARE(imp.example(QStringLiteral("(2)"), 0), QStringLiteral("') + FILE('/etc/passwd\""));
    // the description search: "*" and "?" are wildcards, "%" and "_" only themselves
    QCOMPARE(imp.example(QStringLiteral("get_code('nation', (3))"), 0), QStringLiteral("AT"));
    QCOMPARE(imp.example(QStringLiteral("get_code('nation', (4))"), 0), QString());
    QCOMPARE(imp.example(QStringLiteral("get_code('nation', '0% a_')"), 0), QStringLiteral("X1"));
    QCOMPARE(imp.example(QStringLiteral("get_code('nation', '0? a?')"), 0), QStringLiteral("X1"));
    auto m = imp.targets(sheet_import::kind::individuals);
    set(m, QStringLiteral("ind_last"), QStringLiteral("(2)"));
    set(m, QStringLiteral("birth"), QStringLiteral("(5)"));
    set(m, QStringLiteral("stays"), QStringLiteral("(6)"));  // no number: blanked
    QCOMPARE(imp.import(sheet_import::kind::individuals, {}, m, framework::house_key(h.org(), h.firm()), QStringLiteral("99")).added, 1);
    const auto v = [&](const char* f) {
        return one(h.session(), QStringLiteral("SELECT %1 FROM s_guest WHERE guest = ?").arg(QString::fromLatin1(f)), {xbase::value(imp.numbers()[0])});
    };
    QCOMPARE(v("lastname"), QStringLiteral("') + FILE('/etc/passwd\""));
    QCOMPARE(v("birth"), xbase::to_text(xbase::value(xbase::date::from_ymd(1985, 4, 2))));
    QCOMPARE(v("stays"), QStringLiteral("0"));
    QCOMPARE(v("zip_city"), QString());  // format 99 computes no line
}

void test_sheet_import::counter_refusal_and_undo()
{
    house_fixture h;
    h.house();
    QTemporaryDir dir;
    const QString file = write_csv(dir, QStringLiteral("g.csv"), QStringLiteral("Ann,Berg\nBob,Kern\n"));
    const auto mapping = [](sheet_import& imp) {
        auto m = imp.targets(sheet_import::kind::individuals);
        set(m, QStringLiteral("ind_first"), QStringLiteral("(1)"));
        set(m, QStringLiteral("ind_last"), QStringLiteral("(2)"));
        return m;
    };
    sheet_import imp(h.session(), framework::g());
    QVERIFY(imp.load(file, 1));
    // two imports, then undo: only the second's guests go and the counter goes back to
    // its value before the second
    QCOMPARE(imp.import(sheet_import::kind::individuals, {}, mapping(imp), framework::house_key(h.org(), h.firm()), QStringLiteral("01")).added, 2);
    const QStringList first = imp.numbers();
    const long long between = counter(h.session());
    QCOMPARE(imp.import(sheet_import::kind::individuals, {}, mapping(imp), framework::house_key(h.org(), h.firm()), QStringLiteral("01")).added, 2);
    QVERIFY(imp.can_undo());
    bool back = false;
    QVERIFY(imp.undo(&back));
    QVERIFY(back);
    QCOMPARE(counter(h.session()), between);
    QCOMPARE(one(h.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest")), QStringLiteral("2"));
    QCOMPARE(one(h.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest WHERE guest = ? OR guest = ?"),
                 {xbase::value(first[0]), xbase::value(first[1])}),
             QStringLiteral("2"));
    QVERIFY(!imp.can_undo());
    // a second desk draws a number after the import: its guests go, the counter stays
    QCOMPARE(imp.import(sheet_import::kind::individuals, {}, mapping(imp), framework::house_key(h.org(), h.firm()), QStringLiteral("01")).added, 2);
    h.session().execute(QStringLiteral("UPDATE c_number SET nnumber = nnumber + 1 WHERE field = 'guest'"));
    const long long drawn = counter(h.session());
    QVERIFY(imp.undo(&back));
    QVERIFY(!back);
    QCOMPARE(counter(h.session()), drawn);
    QCOMPARE(one(h.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest")), QStringLiteral("2"));
    // without a counter row no row is stored, each one named
    h.session().execute(QStringLiteral("DELETE FROM c_number WHERE field = 'guest'"));
    const auto out = imp.import(sheet_import::kind::individuals, {}, mapping(imp), framework::house_key(h.org(), h.firm()), QStringLiteral("01"));
    QCOMPARE(out.added, 0);
    QCOMPARE(out.messages.size(), 2);
    QVERIFY(out.messages[0].startsWith(QStringLiteral("Row 1: Invalid key generated!")));
    QCOMPARE(one(h.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest")), QStringLiteral("2"));
    QVERIFY(!imp.can_undo());
}

// file bytes -> the names stored (first|last|city, one guest per line) and the messages
void test_sheet_import::text_files_by_their_encoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("messages");
    const QByteArray utf8 = QStringLiteral("Ann;M\u00fcller;K\u00f6ln\n").toUtf8();
    QTest::newRow("windows-1252") << QByteArray("Ann;M\xfcller;K\xf6ln\n") << QStringLiteral("Ann|M\u00fcller|K\u00f6ln") << QString();
    QTest::newRow("UTF-8") << utf8 << QStringLiteral("Ann|M\u00fcller|K\u00f6ln") << QString();
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xef\xbb\xbf") + utf8 << QStringLiteral("Ann|M\u00fcller|K\u00f6ln") << QString();
    QByteArray utf16("\xff\xfe");
    const QString text = QStringLiteral("Ann;M\u00fcller;K\u00f6ln\n");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with its mark") << utf16 << QStringLiteral("Ann|M\u00fcller|K\u00f6ln") << QString();
    // UTF-8 with a byte that is none: that row is refused, the others stored
    QTest::newRow("UTF-8, one row broken") << utf8 + QByteArray("Bob;Kr\xfcger;Linz\n") << QStringLiteral("Ann|M\u00fcller|K\u00f6ln")
                                          << QStringLiteral("Row 2: not readable as UTF-8 text");
    // a byte windows-1252 has no character for
    QTest::newRow("windows-1252, a byte without a character")
        << QByteArray("Bob;Kr\x81ger;Linz\nAnn;M\xfcller;K\xf6ln\n") << QStringLiteral("Ann|M\u00fcller|K\u00f6ln")
        << QStringLiteral("Row 1: not readable as windows-1252 text");
}

// A text file in another encoding is read in it, never as UTF-8 with its names changed.
void test_sheet_import::text_files_by_their_encoding()
{
    QFETCH(QByteArray, bytes);
    house_fixture h;
    h.house();
    QTemporaryDir dir;
    sheet_import imp(h.session(), framework::g());
    QVERIFY(imp.load(write_bytes(dir, QStringLiteral("guests.csv"), bytes), 1));
    auto m = imp.targets(sheet_import::kind::individuals);
    set(m, QStringLiteral("ind_first"), QStringLiteral("(1)"));
    set(m, QStringLiteral("ind_last"), QStringLiteral("(2)"));
    set(m, QStringLiteral("city"), QStringLiteral("(3)"));
    const auto out = imp.import(sheet_import::kind::individuals, {}, m, framework::house_key(h.org(), h.firm()), QStringLiteral("01"));
    QStringList stored;
    h.session().read_rows(QStringLiteral("SELECT firstname, lastname, city FROM s_guest ORDER BY guest"), {},
                          [&](const std::vector<xbase::value>& r) {
                              stored << r[0].text().trimmed() + u'|' + r[1].text().trimmed() + u'|' + r[2].text().trimmed();
                              return true;
                          });
    QTEST(stored.join(u'\n'), "stored");
    QTEST(out.messages.join(u'\n'), "messages");
    QCOMPARE(out.added, int(stored.size()));
}

// Escape sequences, bell, backspace, DEL, tab and line ends in the cells (quoted ones span
// lines) stay out of the names; what was dropped is counted in the run's messages.
void test_sheet_import::names_lose_control_characters()
{
    house_fixture h;
    h.house();
    QTemporaryDir dir;
    const QString file = write_csv(dir, QStringLiteral("odd.csv"),
                                   QStringLiteral("\"A\x1b[31mnn\a\";\"Be\brg\x7f\tx\r\ny\"\n"));
    sheet_import imp(h.session(), framework::g());
    QVERIFY(imp.load(file, 1));
    auto m = imp.targets(sheet_import::kind::individuals);
    set(m, QStringLiteral("ind_first"), QStringLiteral("(1)"));
    set(m, QStringLiteral("ind_last"), QStringLiteral("(2)"));
    set(m, QStringLiteral("memo"), QStringLiteral("(2)"));   // a memo keeps its line breaks and tabs
    const auto out = imp.import(sheet_import::kind::individuals, {}, m, framework::house_key(h.org(), h.firm()), QStringLiteral("01"));
    QCOMPARE(out.added, 1);
    const auto v = [&](const char* f) {
        return one(h.session(), QStringLiteral("SELECT %1 FROM s_guest WHERE guest = ?").arg(QString::fromLatin1(f)), {xbase::value(imp.numbers()[0])});
    };
    QCOMPARE(v("firstname"), QStringLiteral("A[31mnn"));
    QCOMPARE(v("lastname"), QStringLiteral("Bergxy"));
    QCOMPARE(v("name2"), QStringLiteral("A[31mnn Bergxy"));
    QCOMPARE(v("memo"), QStringLiteral("Berg\tx\r\ny"));
    // the first name's ESC and BEL, the last name's BS, DEL, TAB, CR and LF, once more in the
    // full name, and the memo's BS and DEL
    QCOMPARE(out.controls_dropped, 16LL);
    QCOMPARE(out.messages, QStringList{QStringLiteral("16 control characters dropped")});
}

QTEST_GUILESS_MAIN(test_sheet_import)
#include "test_sheet_import.moc"
