// Travellers and documents without forms: the counts of a registration (persons less
// children, set-aside rows that come back), the customer's name and street taken apart, the
// save of exactly 1..n in one transaction with the customer's document number, a web import
// that wrote meanwhile, the scanner's answers (pieces, readiness, the fill of one traveller,
// the derived Spanish issue date), the scanner dialogue against the loopback scanner, and the
// document store's folders, copies, removal and positions.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "engines/travellers/document_store.h"
#include "engines/travellers/scan_answer.h"
#include "engines/travellers/scan_dialogue.h"
#include "engines/travellers/scan_fill.h"
#include "engines/travellers/traveller_rules.h"
#include "engines/travellers/traveller_store.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/devices/document_scanner.h"
#include "platform/devices/scanner_sim.h"
#include "platform/xbase/convert.h"

using engines::travellers::traveller;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
namespace rules = engines::travellers::traveller_rules;

namespace {

// Exercises the traveller rules, the traveller and document stores, the scan parser and the scan
// dialogue, one concern to a test slot. Rule and parser tests work on plain values; store tests
// build a fresh house_fixture, act through the store and read the tables back with count_rows and
// text_of, so the check does not lean on the store's own reading. Scanner tests talk to a
// scanner_sim within the same process and therefore need a running event loop while they wait. The
// class has no fields: fixtures, temporary folders and sessions are local to a slot, so no slot
// relies on what an earlier one left behind.
QString s(const char* t) { return QString::fromLatin1(t); }

// Builds the least a save needs here: number, last name and document number. Without the third
// argument docnum is still set, to an empty text.
traveller named(int no, const QString& last, const QString& doc = {})
{
    traveller t;
    t.no = no;
    t.set(s("lastname"), last);
    t.set(s("docnum"), doc);
    return t;
}

// Reads one number from the first column of the first row; the callback returns false because a
// COUNT or MAX has no second row to offer. Without any row the result stays 0.
long long count_rows(db::session& ss, const QString& sql, const std::vector<xbase::value>& p = {})
{
    long long n = 0;
    ss.read_rows(sql, p, [&n](const std::vector<xbase::value>& r) {
        n = r[0].number().to_double();
        return false;
    });
    return n;
}

// Gives the first column without its trailing blanks. No row, a value that is not text and a blank
// field all come out as an empty string, so a comparison with QString() cannot tell these three
// apart.
QString text_of(db::session& ss, const QString& sql, const std::vector<xbase::value>& p = {})
{
    QString out;
    ss.read_rows(sql, p, [&out](const std::vector<xbase::value>& r) {
        out = r[0].is_text() ? xbase::rtrim(r[0].text()) : QString();
        return false;
    });
    return out;
}

}  // namespace

// Qt Test calls the private slots by name. A slot ending in _data is no test of its own: it fills
// the table for the slot named before the suffix, so the two names must change together.
class test_travellers : public QObject {
    Q_OBJECT

private slots:
    void counts_and_messages_data();
    void counts_and_messages();
    void set_aside_rows_come_back();
    void customer_prefill_parts();
    void issue_dates_data();
    void issue_dates();
    void save_writes_exactly_one_to_n();
    void failed_save_keeps_customer_number();
    void web_import_meanwhile_is_not_overwritten();
    void answers_in_pieces_and_readiness();
    void scan_fills_one_traveller_data();
    void scan_fills_one_traveller();
    void images_only_after_a_good_result();
    void dialogue_against_scanner_data();
    void dialogue_against_scanner();
    void dialogue_cancel_and_time_out();
    void result_files_only_on_acceptance();
    void document_paths_refused();
    void document_add_copy_remove();
    void two_desks_file_at_once();
};

// persons, children, stored number, stored children -> number, children, message, rows follow
void test_travellers::counts_and_messages_data()
{
    // Column names and types are matched at run time with QFETCH and QTEST in the test slot; a
    // changed name or type here compiles and then fails there.
    QTest::addColumn<int>("persons");
    QTest::addColumn<int>("children");
    QTest::addColumn<int>("stored_number");
    QTest::addColumn<int>("stored_children");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("rows_follow");
    QTest::newRow("unchanged") << 4 << 1 << 4 << 1 << 4 << QString() << false;
    // What decides is persons less children: 6 - 1 = 5 travellers against 4 - 1 = 3 stored, so
    // rows have to be added.
    QTest::newRow("more to register") << 6 << 1 << 4 << 1 << 6 << s("msgbox21") << true;
    // 3 - 1 = 2 travellers against 6 - 1 = 5 stored, so the surplus rows have to go.
    QTest::newRow("fewer to register") << 3 << 1 << 6 << 1 << 3 << s("msgbox22") << true;
    // 5 - 2 = 3 and 4 - 1 = 3: the persons differ but the travellers do not, so there is a message
    // and yet no change of rows.
    QTest::newRow("persons changed, travellers not") << 5 << 2 << 4 << 1 << 5 << s("msgbox07") << false;
}

void test_travellers::counts_and_messages()
{
    QFETCH(int, persons);
    QFETCH(int, children);
    QFETCH(int, stored_number);
    QFETCH(int, stored_children);
    // All four arguments are int, so a swapped pair would compile: the form's persons and children
    // come first, the stored pair second.
    const rules::recount r = rules::on_load(persons, children, stored_number, stored_children);
    QTEST(r.number, "number");
    QTEST(r.message, "message");
    QTEST(r.rows_follow, "rows_follow");

    // the children spinner's limits and the children list
    QCOMPARE(rules::children_refusal(-1, 4), s("msgbox05"));
    // As many children as persons is refused, because no one would be left to register as a
    // traveller; 3 of 4 passes, and an empty string means no refusal.
    QCOMPARE(rules::children_refusal(4, 4), s("msgbox06"));
    QCOMPARE(rules::children_refusal(3, 4), QString());
    // The digits of the list name counters from 1 on, while the array starts at 0: "24" takes
    // counters[1] = 1 and counters[3] = 2, together 3.
    const std::array<int, 9> counters{0, 1, 0, 2, 0, 0, 0, 0, 0};
    QCOMPARE(rules::children_count(s("24"), counters), std::optional<int>(3));
    // An empty list is a valid answer of 0 children. A character that is no digit voids the whole
    // list: "2x" gives no value, not the 1 its first digit would yield.
    QCOMPARE(rules::children_count(QString(), counters), std::optional<int>(0));
    QVERIFY(!rules::children_count(s("2x"), counters));
}

void test_travellers::set_aside_rows_come_back()
{
    rules::further_rows f;
    // The argument counts the main guest too, but rows() holds only the travellers after him: 3
    // gives the rows 2 and 3.
    f.partrecs(3);   // 4 persons, 1 child
    QCOMPARE(f.rows().size(), size_t(2));
    // find() goes by traveller number, not by index. The name marks this row so that it can be
    // recognised after it has been set aside.
    f.find(3)->set(s("lastname"), s("Kept"));
    f.partrecs(2);   // one more child
    QCOMPARE(f.rows().size(), size_t(1));
    // Row 3 leaves rows() but is kept with its fields, so a child entered by mistake does not cost
    // the clerk what was typed.
    QCOMPARE(f.set_aside(), size_t(1));
    f.partrecs(1);   // only the main guest
    QVERIFY(f.rows().empty());
    // Five travellers need the rows 2 to 5. Those set aside come back under their old numbers and
    // only the missing ones are new, which leaves nothing set aside.
    f.partrecs(5);
    QCOMPARE(f.rows().size(), size_t(4));
    QCOMPARE(f.find(3)->text(s("lastname")), s("Kept"));
    // The last row bears the highest number, so the returned rows and the new ones stand in order.
    QCOMPARE(f.rows().back().no, 5);
    QCOMPARE(f.set_aside(), size_t(0));
}

void test_travellers::customer_prefill_parts()
{
    // Outer blanks are ignored and the last word becomes the last name; whatever stands before it,
    // even several words, is the first name.
    const rules::name_parts n = rules::split_name(s("  Anna Maria Berger "));
    QCOMPARE(n.firstname, s("Anna Maria"));
    QCOMPARE(n.lastname, s("Berger"));
    // A single word counts as the last name, not as the first.
    QCOMPARE(rules::split_name(s("Berger")).lastname, s("Berger"));
    // The house number is looked for at the end of the text and may carry a letter, as in 12a.
    const rules::street_parts a = rules::split_street(s("Lindenweg 12a"));
    QCOMPARE(a.street, s("Lindenweg"));
    QCOMPARE(a.strnum, s("12a"));
    // A number in front is not taken off: the whole text stays the street and the number stays
    // empty, so nothing of the address is lost.
    const rules::street_parts b = rules::split_street(s("12 Rue Haute"));
    QCOMPARE(b.street, s("12 Rue Haute"));
    QCOMPARE(b.strnum, QString());
    // A two-digit year is placed so that no birth lies after the given year: 24 in 2024 is 2024
    // itself, while 25 would be the future and becomes 1925.
    QCOMPARE(rules::birth_year(24, 2024), 2024);
    QCOMPARE(rules::birth_year(25, 2024), 1925);
}

void test_travellers::issue_dates_data()
{
    QTest::addColumn<xbase::date>("birth");
    QTest::addColumn<xbase::date>("expiry");
    QTest::addColumn<xbase::date>("issue");
    // The issue date is the expiry less the validity for the holder's age: born in 1990, this
    // holder gets ten years, 2031 back to 2021, with day and month kept.
    QTest::newRow("adult, ten years") << ymd(1990, 5, 10) << ymd(2031, 3, 1) << ymd(2021, 3, 1);
    // Born in January 2020 and expiring in June 2024: a small child's document runs two years,
    // which leads back to June 2022.
    QTest::newRow("child, two years") << ymd(2020, 1, 15) << ymd(2024, 6, 30) << ymd(2022, 6, 30);
    // For this birth year no single validity applies, so the result is an empty date rather than a
    // guess.
    QTest::newRow("no band") << ymd(1940, 1, 1) << ymd(2030, 1, 1) << xbase::date();
}

void test_travellers::issue_dates()
{
    QFETCH(xbase::date, birth);
    QFETCH(xbase::date, expiry);
    // The expiry comes first and the birth second, the reverse of the table's columns. Both have
    // the same type, so the compiler would not notice a swap.
    QTEST(rules::derived_issue(expiry, birth), "issue");
    QCOMPARE(rules::iso2date(s("2031-03-01")), ymd(2031, 3, 1));
    // A day the calendar does not have gives an empty date; it is not carried over into March.
    QVERIFY(rules::iso2date(s("2031-02-30")).empty());
    QVERIFY(rules::iso2date(QString()).empty());
}

void test_travellers::save_writes_exactly_one_to_n()
{
    house_fixture h;
    h.house();
    const QString id = house_fixture::ident(s("R1"));
    h.reservation(id, s("100"), house_fixture::guest_no(1), {{s("number"), dec("6")}});
    // The customer starts with another number, so the later check proves that the save replaced it
    // and did not merely find it there.
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("match2"), s("OLD")}});
    engines::travellers::traveller_store store(h.session());
    engines::travellers::traveller_store::request r{framework::house_key(h.org(), h.firm()), id, s("ANNA")};
    r.main = named(1, s("Berger"), s("P123"));
    // 6 persons with 1 child make 5 travellers: the main guest as number 1 and the loop's numbers
    // 2 to 5.
    r.main.set(s("number"), 6);
    r.main.set(s("children"), 1);
    for (int no = 2; no <= 5; ++no)
        r.further.push_back(named(no, s("Traveller %1").arg(no)));
    // copy_to names the customer whose match2 takes the document number within the same save.
    r.copy_to = engines::travellers::traveller_store::customer{framework::house_key(h.org(), h.firm()), house_fixture::guest_no(1), s("P123")};
    QCOMPARE(store.save(r).what, engines::travellers::traveller_store::outcome::saved);
    const std::vector<xbase::value> key{xbase::value(id)};
    QCOMPARE(count_rows(h.session(), s("SELECT COUNT(*) FROM s_reser_pa WHERE ident = ?"), key), 5LL);
    QCOMPARE(text_of(h.session(), s("SELECT match2 FROM s_guest WHERE guest = ?"), {xbase::value(house_fixture::guest_no(1))}),
             s("P123"));

    // fewer persons: travellers 1 and 2 stay, 3 to 5 go
    engines::travellers::traveller_store::loaded l = store.load(framework::house_key(h.org(), h.firm()), id);
    QVERIFY(l.main);
    QCOMPARE(l.main->text(s("docnum")), s("P123"));
    // load() hands the main guest over separately, so the 5 stored rows appear as main and 4
    // further ones.
    QCOMPARE(l.further.size(), size_t(4));
    // Only traveller 2 is left in the request. The store has to delete what is no longer listed,
    // as the numbers 3 to 5 are nowhere named for removal.
    r.further.resize(1);
    // The first save changed the rows, so the request takes over the stamp of the state just
    // loaded before it is saved again.
    r.read_stamp = l.stamp;
    r.copy_to->match2.clear();   // an empty document number empties the customer's
    QCOMPARE(store.save(r).what, engines::travellers::traveller_store::outcome::saved);
    QCOMPARE(count_rows(h.session(), s("SELECT COUNT(*) FROM s_reser_pa WHERE ident = ?"), key), 2LL);
    // The count alone would also fit the rows 1 and 5; with the highest number being 2 as well,
    // the rows left are 1 and 2.
    QCOMPARE(count_rows(h.session(), s("SELECT MAX(no) FROM s_reser_pa WHERE ident = ?"), key), 2LL);
    QCOMPARE(text_of(h.session(), s("SELECT match2 FROM s_guest WHERE guest = ?"), {xbase::value(house_fixture::guest_no(1))}),
             QString());
}

void test_travellers::failed_save_keeps_customer_number()
{
    // The customer's number and the travellers are one transaction: neither stays alone.
    house_fixture h;
    h.house();
    const QString id = house_fixture::ident(s("R2"));
    h.reservation(id, s("101"), house_fixture::guest_no(2), {{s("number"), dec("2")}});
    h.guest(house_fixture::guest_no(2), s("ST"), {{s("match2"), s("OLD")}});
    // The refusal strikes only at traveller 2, so the save breaks off in the middle, with
    // traveller 1 already acceptable to the database. That makes a missing rollback visible.
    h.refuse(s("s_reser_pa"), s("INSERT"), s("NEW.no = 2"));
    engines::travellers::traveller_store store(h.session());
    engines::travellers::traveller_store::request r{framework::house_key(h.org(), h.firm()), id, s("ANNA")};
    r.main = named(1, s("Berger"), s("NEW1"));
    r.further.push_back(named(2, s("Second")));
    r.copy_to = engines::travellers::traveller_store::customer{framework::house_key(h.org(), h.firm()), house_fixture::guest_no(2), s("NEW1")};
    const engines::travellers::traveller_store::result res = store.save(r);
    QCOMPARE(res.what, engines::travellers::traveller_store::outcome::failed);
    // The failure must be reported as one of the store, which is another case than
    // changed_meanwhile.
    QVERIFY(res.failure.store_failed());
    // Traveller 1 would have been accepted by itself; 0 rows show that it was taken back together
    // with the rest.
    QCOMPARE(count_rows(h.session(), s("SELECT COUNT(*) FROM s_reser_pa WHERE ident = ?"), {xbase::value(id)}), 0LL);
    QCOMPARE(text_of(h.session(), s("SELECT match2 FROM s_guest WHERE guest = ?"), {xbase::value(house_fixture::guest_no(2))}),
             s("OLD"));
    // the same request goes through once the store takes it
    h.lift_refusal(s("s_reser_pa"));
    // The request object is sent again unchanged, so a failed save must neither use it up nor
    // leave the session stuck in its transaction.
    QCOMPARE(store.save(r).what, engines::travellers::traveller_store::outcome::saved);
    QCOMPARE(count_rows(h.session(), s("SELECT COUNT(*) FROM s_reser_pa WHERE ident = ?"), {xbase::value(id)}), 2LL);
}

void test_travellers::web_import_meanwhile_is_not_overwritten()
{
    house_fixture h;
    h.house();
    const QString id = house_fixture::ident(s("R3"));
    h.reservation(id, s("102"), house_fixture::guest_no(3), {{s("number"), dec("2")}});
    engines::travellers::traveller_store desk(h.session());
    // This is the state the desk's form starts from: a reservation without travellers, hence no
    // main guest. Its stamp is what the later save is measured by.
    const engines::travellers::traveller_store::loaded before = desk.load(framework::house_key(h.org(), h.firm()), id);
    QVERIFY(!before.main);

    // the web check-in import stores the travellers while the form is open
    db::session other(h.installation());
    engines::travellers::traveller_store web(other);
    // The third value is the user under which the rows are written; the desk gets exactly this
    // name back in res.others.
    engines::travellers::traveller_store::request w{framework::house_key(h.org(), h.firm()), id, s("*WEBPART")};
    w.main = named(1, s("FromWeb"), s("W1"));
    QCOMPARE(web.save(w).what, engines::travellers::traveller_store::outcome::saved);

    engines::travellers::traveller_store::request r{framework::house_key(h.org(), h.firm()), id, s("ANNA")};
    r.main = named(1, s("Typed"));
    // The load found no rows, so its stamp may be empty. The text "none" then stands in, and the
    // request carries a stamp either way, one that does not fit the rows written since.
    r.read_stamp = before.stamp.isEmpty() ? s("none") : before.stamp;
    const engines::travellers::traveller_store::result res = desk.save(r);
    QCOMPARE(res.what, engines::travellers::traveller_store::outcome::changed_meanwhile);
    QCOMPARE(res.others, QStringList{s("*WEBPART")});
    // A save refused for this reason writes nothing: the imported name is still there.
    QCOMPARE(text_of(h.session(), s("SELECT lastname FROM s_reser_pa WHERE ident = ?"), {xbase::value(id)}), s("FromWeb"));
    r.overwrite = true;   // the clerk's answer
    // The stamp is still the old one; the overwrite flag alone lets the same request through.
    QCOMPARE(desk.save(r).what, engines::travellers::traveller_store::outcome::saved);
    QCOMPARE(text_of(h.session(), s("SELECT lastname FROM s_reser_pa WHERE ident = ?"), {xbase::value(id)}), s("Typed"));
}

void test_travellers::answers_in_pieces_and_readiness()
{
    const QByteArray answer = "<?xml version='1.0'?><scan2PMS><response result='True'></response></scan2PMS>";
    // The answer is 77 bytes long. Size 1 cuts it at each possible place, 3 leaves a last piece of
    // two bytes, 11 makes the root's end tag a piece of its own, and 200 delivers the whole at
    // once.
    for (int size : {1, 3, 11, 200}) {
        engines::travellers::scan_collector c;
        bool done = false;
        for (qsizetype at = 0; at < answer.size(); at += size) {
            // Checked before the next piece is added: the collector may report the end only with
            // the last piece, never while bytes are still to come.
            QVERIFY(!done);
            done = c.add(answer.mid(at, size));
        }
        QVERIFY(done);
        QCOMPARE(c.text(), QString::fromLatin1(answer));
        QVERIFY(engines::travellers::scan_text::ready(c.text()));
    }
    engines::travellers::scan_collector trailing;
    QVERIFY(!trailing.add(answer + "\r\n"));   // nothing may follow the root's end tag
    // The readiness test goes by the text, not by XML rules: the same value in double quotes does
    // not count as ready. The dialogue's "double quotes" row shows where that leads.
    QVERIFY(!engines::travellers::scan_text::ready(s("<scan2PMS><response result=\"True\"></response></scan2PMS>")));
    // The number arrives padded with blanks on the left; the request must carry it without them,
    // as <resNO>4711</resNO>.
    const QByteArray req = engines::travellers::scan_text::scan_request(s("     4711"));
    QVERIFY(req.contains("<request type='getID' workstation='FRONTDESK' getFaceImage='True' getImage='True' Device='SCANNER01'></request>"));
    QVERIFY(req.endsWith("<resNO>4711</resNO></scan2PMS>"));
}

void test_travellers::scan_fills_one_traveller_data()
{
    QTest::addColumn<QString>("fields");   // name=value;...
    QTest::addColumn<QString>("doctype");
    QTest::addColumn<QString>("docnum");
    QTest::addColumn<QString>("lastname");
    QTest::addColumn<QString>("lastname2");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<int>("dropped");   // control characters
    // With Spain as the state, the personal number goes before Id and is put in capitals:
    // 12345678z becomes 12345678Z. MiddleName holds the first surname here and LastName the
    // second, so they land in lastname and lastname2.
    QTest::newRow("spanish id card") << s("IDtype=DL-ID;_NationalityCode=ESP;_IssuingStateCode=ESP;_PersonalNumber=12345678z;"
                                         "Id=X;MiddleName=Garcia;LastName=Lopez;Sex=M")
                                     << s("1") << s("12345678Z") << s("Garcia") << s("Lopez") << s("1") << 0;
    // The same IDtype with another nationality gives type 4 instead of 1; the number comes from Id
    // and there is no second surname.
    QTest::newRow("foreign id card") << s("IDtype=DL-ID;_NationalityCode=AUT;Id=A99;LastName=Berger;Sex=F")
                                     << s("4") << s("A99") << s("Berger") << QString() << s("2") << 0;
    // A passport is numbered by PassportNumber. A sex other than M or F, here X, leaves the gender
    // empty.
    QTest::newRow("passport") << s("IDtype=Passport;PassportNumber=P77;LastName=Smith;Sex=X")
                              << s("2") << s("P77") << s("Smith") << QString() << QString() << 0;
    // A visa is treated as a passport: type 2, and its number also comes from PassportNumber.
    QTest::newRow("visa") << s("IDtype=Visa;PassportNumber=V1;LastName=Li") << s("2") << s("V1") << s("Li") << QString() << QString() << 0;
    QTest::newRow("spanish licence") << s("IDtype=Licencia de conducir;Id=L5;LastName=Ruiz") << s("3") << s("L5") << s("Ruiz")
                                     << QString() << QString() << 0;
    // An IDtype that is not recognised is not refused: it gets type 9 and takes its number from
    // Id.
    QTest::newRow("other kind") << s("IDtype=Card;Id=C1;LastName=Roe") << s("9") << s("C1") << s("Roe") << QString() << QString() << 0;
    // what XML lets through: tab, line ends, DEL and the C1 controls (CSI, the one-byte escape)
    QTest::newRow("control characters") << QString::fromUtf8("IDtype=Passport;PassportNumber=P\t7\x7f;LastName=\u009b31mSmi\nth\u0085")
                                        << s("2") << s("P7") << s("31mSmith") << QString() << QString() << 5;
}

void test_travellers::scan_fills_one_traveller()
{
    QFETCH(QString, fields);
    QString xml = s("<scan2PMS><response result='Success'/><resNO>7</resNO><errors/><SCANNEDINFO>");
    // The value is all that follows the first equals sign. It goes into the XML unescaped, so a
    // table row may hold neither markup characters nor a semicolon within a value.
    for (const QString& f : fields.split(u';')) {
        const QString n = f.section(u'=', 0, 0), v = f.section(u'=', 1);
        // Name and value go in with one arg() call, which fills both places in a single pass; with
        // two chained calls a value containing %2 would be replaced again.
        xml += s("<%1>%2</%1>").arg(n, v);
    }
    xml += s("<_NationalityCode2>AT</_NationalityCode2><City>Wien</City></SCANNEDINFO></scan2PMS>");
    // The expected number is padded while the answer says 7: the comparison has to disregard the
    // blanks.
    const engines::travellers::scan_result r = engines::travellers::scan_result::parse(xml, s("   7"));
    QVERIFY(r.accepted(s("   7")));
    traveller t;
    t.no = 2;
    // A type is already entered, so the passport row, for one, proves that the scan replaces 9 by
    // 2.
    t.set(s("doctype"), s("9"));
    engines::travellers::scan_fill::mapping m;
    m.nation2_element = s("_NationalityCode2");
    // Turns the scanner's country code into the house's own, or gives no value for an unknown one.
    // The result is padded to the field's width, yet text() below returns it as "A".
    m.nation2 = [](const QString& v) { return v == u"AT" ? std::optional<QString>(s("A  ")) : std::nullopt; };
    // False stands for a further traveller, who gets no address from the scan. The second call
    // applies the same result to the same traveller with true, and only then is the city filled.
    engines::travellers::scan_fill::apply(r, t, false, m);
    QTEST(t.text(s("doctype")), "doctype");
    QTEST(t.text(s("docnum")), "docnum");
    QTEST(t.text(s("lastname")), "lastname");
    QTEST(t.text(s("lastname2")), "lastname2");
    QTEST(t.text(s("gender")), "gender");
    // In the last row the tab and DEL in the number and U+009B, the line feed and U+0085 in the
    // name make 5. Only the control characters go; the 31m after U+009B is ordinary text and
    // stays.
    QTEST(int(r.controls_dropped), "dropped");
    QCOMPARE(t.text(s("nation2")), s("A"));
    QCOMPARE(t.text(s("nation1")), QString());   // no element named
    QCOMPARE(t.text(s("city")), QString());      // the address is the main guest's
    engines::travellers::scan_fill::apply(r, t, true, m);
    QCOMPARE(t.text(s("city")), s("Wien"));
}

void test_travellers::images_only_after_a_good_result()
{
    // Both image elements carry the same bytes, so any difference in the result comes from their
    // place: the face stands before resNO and errors, the full image after them.
    const QString late = s("<scan2PMS><response result='Success'/><ImageFaceBase64>%1</ImageFaceBase64><resNO>7</resNO>"
                           "<errors/><ImageBase64>%1</ImageBase64></scan2PMS>")
                             .arg(QString::fromLatin1(QByteArray("jpeg").toBase64()));
    const engines::travellers::scan_result r = engines::travellers::scan_result::parse(late, s("7"));
    QVERIFY(r.accepted(s("7")));
    // When the face was read, neither the number nor the errors had been seen, so it was dropped,
    // even though the answer as a whole is accepted in the end.
    QVERIFY(r.photo.isEmpty());
    QCOMPARE(r.fullimg, QByteArray("jpeg"));
    // An answer without SCANNEDINFO can still be accepted; has_info tells the two kinds apart.
    QVERIFY(!r.has_info);
    QVERIFY(!engines::travellers::scan_result::parse(s("<scan2PMS><response"), s("7")).readable);
    // The answer is for 7: expecting 8 turns the same well-formed text into a result that is not
    // accepted.
    QVERIFY(!engines::travellers::scan_result::parse(late, s("8")).accepted(s("8")));
}

// A scan against the loopback scanner: what the dialogue says at the end and whether the
// processing saw an answer.
void test_travellers::dialogue_against_scanner_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("processed");
    // The first three rows differ only in how the bytes arrive, so they must end with the same
    // code.
    QTest::newRow("whole answer") << s("") << s("05") << true;
    QTest::newRow("pieces") << s("pieces") << s("05") << true;
    QTest::newRow("late") << s("late") << s("05") << true;
    // Not ready and double quotes end alike with 04, as both fail at the status answer; a
    // connection closed on the scan has a code of its own, 16.
    QTest::newRow("not ready") << s("not ready") << s("04") << false;
    QTest::newRow("double quotes") << s("double") << s("04") << false;
    QTest::newRow("closed") << s("closed") << s("16") << false;
}

void test_travellers::dialogue_against_scanner()
{
    QFETCH(QString, setup);
    devices::scanner_sim sim;
    // The port comes from the simulator and goes into the settings text below, so the test holds
    // no port number of its own.
    const quint16 port = sim.listen();
    sim.piece_size = setup == u"pieces" ? 7 : 0;
    sim.delay_ms = setup == u"late" ? 300 : 0;
    sim.ready = setup != u"not ready";
    sim.status_in_double_quotes = setup == u"double";
    sim.close_on_scan = setup == u"closed";
    // The fourth part is the scan's time-out in seconds; 20 leaves ample room for the late row's
    // 300 ms.
    engines::travellers::scan_settings set = engines::travellers::scan_settings::parse(s("SCAN;127.0.0.1;%1;20;N;own").arg(port));
    engines::travellers::scan_dialogue d(devices::make_scanner_link(), set, s("      4711"));
    int releases = 0;
    bool processed = false;
    d.release = [&releases] { ++releases; };
    // processed stays false both when the dialogue never calls this and when the answer is not
    // accepted. It is set before start(), as is the release counter.
    d.process = [&processed](const QString& answer) {
        processed = engines::travellers::scan_result::parse(answer, s("4711")).accepted(s("4711"));
        return processed;
    };
    QSignalSpy quit(&d, &engines::travellers::scan_dialogue::quit_enabled);
    d.start();
    // start() only sets things going: the exchange needs the event loop, which this macro keeps
    // running while it waits. The 8 s are an upper limit, not a fixed delay.
    QTRY_VERIFY_WITH_TIMEOUT(d.can_quit(), 8000);
    QTEST(d.message_code(), "code");
    QTEST(processed, "processed");
    // The release must come exactly once however the scan ends, so the failing rows are checked
    // here too.
    QCOMPARE(releases, 1);
    if (processed) {
        // Quitting can be allowed before the last phase is reached, hence a second wait instead of
        // a plain comparison.
        QTRY_COMPARE_WITH_TIMEOUT(d.current(), engines::travellers::scan_dialogue::phase::done, 3000);
        QVERIFY(d.readxml().endsWith(s("</scan2PMS>")));
        // One request asks for the status and the second for the scan; only the second carries the
        // registration's number, without its padding.
        QCOMPARE(sim.requests.size(), 2);
        QVERIFY(sim.requests[1].contains(s("<resNO>4711</resNO>")));
    }
}

void test_travellers::dialogue_cancel_and_time_out()
{
    devices::scanner_sim sim;
    const quint16 port = sim.listen();
    // The status is still answered but the scan is not, which holds the dialogue in the scan phase
    // until it is cancelled.
    sim.silent_scan = true;
    // a time-out of 0 or text gets the minimum; cancel works while the scan is outstanding
    QCOMPARE(engines::travellers::scan_settings::parse(s("SCAN;h;1;0;N;x")).timeout_s, engines::travellers::scan_settings::min_scan_seconds);
    // Only the 0 is raised to min_scan_seconds; a text that is no number falls back to
    // default_scan_seconds instead.
    QCOMPARE(engines::travellers::scan_settings::parse(s("SCAN;h;1;abc;N;x")).timeout_s, engines::travellers::scan_settings::default_scan_seconds);
    QVERIFY(engines::travellers::scan_settings::parse(s("off;h;1")).off());
    // The second part of this setting is the list of counters that children_count() takes, with 24
    // meaning the second and the fourth.
    QCOMPARE(engines::travellers::scan_settings::parse(s("ZEB;24;Y")).children_list, s("24"));
    {
        engines::travellers::scan_dialogue d(devices::make_scanner_link(), engines::travellers::scan_settings::parse(s("S;127.0.0.1;%1;0;N;x").arg(port)),
                                 s("1"));
        int releases = 0;
        d.release = [&releases] { ++releases; };
        d.start();
        // Cancelling earlier would strike the status phase; the wait makes sure that the scan
        // itself is outstanding.
        QTRY_COMPARE_WITH_TIMEOUT(d.current(), engines::travellers::scan_dialogue::phase::scan, 3000);
        QVERIFY(!d.can_quit());
        d.cancel();
        // No event loop runs between cancel() and these checks, so code, release and permission to
        // quit must be in place when cancel() returns.
        QVERIFY(d.can_quit());
        QCOMPARE(d.message_code(), s("02"));
        QCOMPARE(releases, 1);
    }
    {
        // the status that never comes ends after 5 s; nothing listens: the connect fails
        sim.silent_status = true;
        engines::travellers::scan_dialogue d(devices::make_scanner_link(), engines::travellers::scan_settings::parse(s("S;127.0.0.1;%1;0;N;x").arg(port)),
                                 s("1"));
        d.start();
        // The limit has to stay above the dialogue's own wait for the status, or the test would
        // give up first.
        QTRY_VERIFY_WITH_TIMEOUT(d.can_quit(), 8000);
        QCOMPARE(d.message_code(), s("12"));
    }
}

void test_travellers::result_files_only_on_acceptance()
{
    house_fixture h;
    h.house();
    QTemporaryDir program;
    QDir(program.path()).mkpath(s("scans"));
    engines::travellers::document_store store(h.session(), program.path(), {s("scans")});
    devices::scanner_sim sim;
    // The results are named by adding an ending to this beginning, such as _photo.jpg; the folder
    // in it must be one of those the store was given.
    const QString prefix = program.path() + s("/scans/0010014711_1_00000001");
    engines::travellers::document_store::document d{framework::house_key(h.org(), h.firm()), s("RG"), house_fixture::ident(s("R9")), house_fixture::guest_no(1),
                                        s("      4711")};
    const engines::travellers::scan_fill::file_switches all{true, true, true};
    // The simulator answers for 4711 while 4712 is expected. The parser keeps neither photo nor
    // lines, so another guest's data never reaches the step that writes files.
    const engines::travellers::scan_result wrong = engines::travellers::scan_result::parse(QString::fromUtf8(sim.scan_answer(s("4711"))), s("4712"));
    QVERIFY(!wrong.accepted(s("4712")));
    QVERIFY(wrong.photo.isEmpty() && wrong.lines.empty());

    const engines::travellers::scan_result good = engines::travellers::scan_result::parse(QString::fromUtf8(sim.scan_answer(s("4711"))), s("4711"));
    QVERIFY(good.accepted(s("4711")));
    const engines::travellers::scan_fill::filed f = engines::travellers::scan_fill::file_results(good, prefix, all, store, d);
    // attached counts the rows entered in the document store and files the files written; with the
    // three switches on, both are 3.
    QCOMPARE(f.attached, 3);
    QCOMPARE(f.files.size(), 3);
    QFile photo(prefix + s("_photo.jpg"));
    QVERIFY(photo.open(QIODevice::ReadOnly));
    QCOMPARE(photo.readAll(), sim.face);
    QFile fields(prefix + s("_scanflds.txt"));
    QVERIFY(fields.open(QIODevice::ReadOnly));
    // The field list is plain text with one name and quoted value to a line, ended by CR and LF.
    QVERIFY(fields.readAll().contains("LastName = \"Berger\"\r\n"));
    // nothing but the three files: no temporary names left
    QCOMPARE(QDir(program.path() + s("/scans")).entryList(QDir::Files).size(), 3);
    // The title is made of the scanned name and the kind of file. No ident is needed in the query,
    // as this fresh house has no other documents.
    QCOMPARE(text_of(h.session(), s("SELECT oletitle FROM s_auto WHERE position = 1")), s("Lena Berger - Photo"));
    // The row keeps the folder relative to the program folder and with a backslash, although the
    // prefix was absolute with slashes.
    QCOMPARE(text_of(h.session(), s("SELECT olepath FROM s_auto WHERE position = 3")), s("scans\\"));
}

void test_travellers::document_paths_refused()
{
    house_fixture h;
    h.house();
    QTemporaryDir program, elsewhere;
    QDir(program.path()).mkpath(s("docs"));
    engines::travellers::document_store store(h.session(), program.path(), {s("docs")});
    QFile f(program.path() + s("/docs/a.pdf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("pdf");
    f.close();
    QFile exe(program.path() + s("/docs/run.pdf"));
    QVERIFY(exe.open(QIODevice::WriteOnly));
    exe.close();
    // The name ends in pdf but the file may be executed; it serves the openable() check below,
    // which must not go by the ending alone.
    exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // One link leads to a folder outside, the other to a permitted file within docs. Both are
    // refused, so it is the link that counts and not only its target.
    QFile::link(elsewhere.path(), program.path() + s("/docs/away"));
    QFile::link(program.path() + s("/docs/a.pdf"), program.path() + s("/docs/link.pdf"));

    // The stored form, relative with a backslash, and the absolute form below must lead to the
    // same file.
    QCOMPARE(store.checked(s("docs\\"), s("a.pdf")), program.path() + s("/docs/a.pdf"));
    QCOMPARE(store.checked(program.path() + s("/docs/"), s("a.pdf")), program.path() + s("/docs/a.pdf"));
    // The cases cover steps upwards in folder and name, a drive letter, an absolute path outside,
    // a folder not on the store's list, and links as folder and as file.
    const struct { const char* folder; const char* name; } refused[] = {
        {"docs\\..\\", "a.pdf"}, {"..\\docs\\", "a.pdf"}, {"docs\\", "..\\a.pdf"}, {"C:\\docs\\", "a.pdf"},
        {"/etc/", "passwd"},     {"own\\", "a.pdf"},       {"docs\\away\\", "x.pdf"}, {"docs\\", "link.pdf"}};
    // A refusal is an empty string, so callers have to test for that before they use the path. On
    // failure only the folder is printed, which the two plain docs cases share.
    for (const auto& r : refused)
        QVERIFY2(store.checked(s(r.folder), s(r.name)).isEmpty(), r.folder);
    const QStringList ext{s("pdf"), s("jpg")};
    QVERIFY(!store.openable(s("docs\\"), s("a.pdf"), ext).isEmpty());
    // The same file opens or not depending on the list of endings passed in; the store does not
    // add pdf by itself.
    QVERIFY(store.openable(s("docs\\"), s("a.pdf"), {s("jpg")}).isEmpty());
    QVERIFY(store.openable(s("docs\\"), s("run.pdf"), ext).isEmpty());
    QVERIFY(store.openable(s("docs\\"), s("link.pdf"), ext).isEmpty());
}

void test_travellers::document_add_copy_remove()
{
    house_fixture h;
    h.house();
    QTemporaryDir program, outside;
    // Unlike in the other document tests, the docs folder is not created here: the first add() has
    // to make it.
    engines::travellers::document_store store(h.session(), program.path(), {s("docs")});
    const QString source = outside.path() + s("/passport.pdf");
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("scan");
    f.close();
    const QString id = house_fixture::ident(s("R5"));
    engines::travellers::document_store::document d{framework::house_key(h.org(), h.firm()), s("RG"), id, house_fixture::guest_no(1), s("       200")};
    d.title = s("Passport");
    using out = engines::travellers::document_store::outcome;
    // add() copies the file in and leaves the source where it is; the later calls use the same
    // source again.
    const engines::travellers::document_store::result a = store.add(d, source, s("docs\\"), s("passport.pdf"));
    QCOMPARE(a.what, out::added);
    QCOMPARE(a.position, 1LL);
    QVERIFY(QFile::exists(program.path() + s("/docs/passport.pdf")));
    QCOMPARE(text_of(h.session(), s("SELECT olepath FROM s_auto WHERE ident1 = ?"), {xbase::value(id)}), s("docs\\"));
    // an existing target is not overwritten without the question
    QCOMPARE(store.add(d, source, s("docs\\"), s("passport.pdf")).what, out::target_exists);
    QCOMPARE(store.add(d, source, s("..\\"), s("passport.pdf")).what, out::refused_path);
    QCOMPARE(store.add(d, outside.path() + s("/gone.pdf"), s("docs\\"), s("x.pdf")).what, out::source_missing);
    // a row that cannot be written takes its copy with it
    h.refuse(s("s_auto"), s("INSERT"), s("1 = 1"));
    QCOMPARE(store.add(d, source, s("docs\\"), s("second.pdf")).what, out::write_failed);
    // The copy is made before the row is written, so a refused row must undo it; otherwise a file
    // would remain that no row points to.
    QVERIFY(!QFile::exists(program.path() + s("/docs/second.pdf")));
    h.lift_refusal(s("s_auto"));
    const engines::travellers::document_store::result b = store.add(d, source, s("docs\\"), s("second.pdf"));
    // The calls that failed in between used up no position: the next document is 2.
    QCOMPARE(b.position, 2LL);
    // a guest document counts over every RG row of the house
    engines::travellers::document_store::document g = d;
    // With ident1 and reg empty the count covers the kind RG as a whole: positions 1 and 2 are
    // taken, so 3 is next.
    g.ident1.clear();
    g.reg.clear();
    QCOMPARE(store.next_position(g.house, g.kind, g.ident1), 3LL);

    // remove: the row goes first, the file after it
    long long recno = 0;
    db::cursor& c = h.session().open(s("s_auto"), s("check_auto"));
    // remove() wants the record number, not the position, so the table is walked with a cursor to
    // find the row at position 1.
    for (c.go_top(); !c.eof(); c.skip())
        if (c.get_integer(c.field_index(s("position"))) == 1)
            recno = c.recno();
    // The 0 it started with means that no row was found; this stops the test before remove() is
    // called with it.
    QVERIFY(recno > 0);
    QCOMPARE(store.remove(recno, true).what, out::removed);
    QVERIFY(!QFile::exists(program.path() + s("/docs/passport.pdf")));
    // The row of second.pdf is left, so the removal touched only the record it was given.
    QCOMPARE(count_rows(h.session(), s("SELECT COUNT(*) FROM s_auto")), 1LL);
}

void test_travellers::two_desks_file_at_once()
{
    house_fixture h;
    h.house();
    QTemporaryDir program;
    QDir(program.path()).mkpath(s("docs"));
    // attach() enters a file that already lies in the folder, whereas add() brings one in, so the
    // files are made beforehand.
    for (const char* n : {"one.pdf", "two.pdf"}) {
        QFile f(program.path() + s("/docs/") + s(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    db::session other(h.installation());
    // A short wait, so that the attempt against the held lock below ends quickly.
    other.set_lock_timeout(200);
    engines::travellers::document_store first(h.session(), program.path(), {s("docs")});
    engines::travellers::document_store second(other, program.path(), {s("docs")});
    const QString id = house_fixture::ident(s("R6"));
    engines::travellers::document_store::document d{framework::house_key(h.org(), h.firm()), s("RG"), id, house_fixture::guest_no(1), s("       300")};
    // while the first desk draws its position the second waits for it
    const QString lock = s("s_auto ") + xbase::padr(h.org(), 3) + xbase::padr(h.firm(), 3) + s("RG") + id;
    // The test holds the lock in the first desk's place. The name must match the store's own to
    // the letter, blanks included; otherwise the second desk would not be held up and would attach
    // at once.
    QVERIFY(h.session().lock_name(s("hqvar"), lock));
    // After its wait the second desk reports locked and draws no number, as the positions 1 and 2
    // below confirm.
    QCOMPARE(second.attach(d, s("docs\\"), s("two.pdf")).what, engines::travellers::document_store::outcome::locked);
    // The lock has to go before the second desk tries again, or its next attach would end as
    // locked too.
    h.session().unlock_name(s("hqvar"), lock);
    const auto a = first.attach(d, s("docs\\"), s("one.pdf"));
    const auto b = second.attach(d, s("docs\\"), s("two.pdf"));
    QCOMPARE(a.position, 1LL);
    // The second session sees the row the first has just written and counts on from it, so the two
    // desks do not share a position.
    QCOMPARE(b.position, 2LL);
}

// Supplies main() with an application object, whose event loop the scanner tests need. The moc
// file is included after it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(test_travellers)
#include "test_travellers.moc"
