// Inquiries: the memo stamp, the history row's values, the status over the houses of a
// guest file, and the form's save (number under the counter's lock, the category's letter
// queued with it, the history row, the mirror after the commit), its delete (the queued
// letters go with it) and two desks adding at once.
#include <QtTest>

#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

#include "correspondence/correspondence_forms.h"
#include "correspondence/s_inquiry.h"
#include "engines/correspondence/inquiry_save.h"
#include "engines/guests/stay_mirror.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_control.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/house_drag.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/text_drop_box.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::correspondence::inquiry_save;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const QString crlf = QStringLiteral("\r\n");

struct recording_mirror : engines::guests::stay_mirror {
    QStringList calls;
    bool open() override { return true; }
    void mark_all_deleted(const framework::house_key&, const QString& ident) override { calls << s("X ") + ident.trimmed(); }
    void push(const engines::guests::stay_row& r, QChar mode) override
    {
        QString ident;
        for (const auto& [name, v] : r)
            if (name == u"ident")
                ident = v.text().trimmed();
        calls << QString(mode) + u' ' + ident;
    }
    void close() override {}
};

// One row of a query, its columns joined by "|" (trailing blanks off); empty when none.
QString row_of(db::session& ss, const QString& sql, const std::vector<value>& p = {})
{
    QString out;
    ss.read_rows(sql, p, [&](const std::vector<value>& r) {
        QStringList cells;
        for (const value& v : r)
            cells << (v.is_text()      ? xbase::rtrim(v.text())
                      : v.is_numeric() ? v.number().normalized().to_qstring()
                      : v.is_date()    ? xbase::dtoc1(v.as_date())
                                       : QString());
        out = cells.join(u'|');
        return false;
    });
    return out;
}

QString count_of(db::session& ss, const QString& sql) { return row_of(ss, sql); }

// House 001/001 keeps the guest file; 001/002 uses it; 002/001 keeps its own.
void guest_file_houses(house_fixture& h)
{
    h.house();
    h.house_of(s("001"), s("002"), {{s("orgc"), s("001")}, {s("firmc"), s("001")}});
    h.house_of(s("002"), s("001"), {{s("orgc"), s("002")}, {s("firmc"), s("001")}});
}

// The inquiry form's setting: a guest, the category K1 with letter A03 in two copies, the
// inquiry counter.
void inquiry_house(house_fixture& h, bool counter = true)
{
    guest_file_houses(h);
    h.guest(house_fixture::guest_no(1), s("PRIV"), {{s("match1"), s("MILLER ANNA")}, {s("abc"), s("A")}, {s("language"), s("E ")},
                                                    {s("email"), s("anna@example.org")}});
    h.guest(house_fixture::guest_no(2), s("PRIV"), {{s("match1"), s("OKAFOR CHIDI")}});
    h.code(s("letter"), s("A03"), s("N2"), s("Inquiry answer"));
    h.code(s("catcode"), s("K1"), s("ANNA      A03"), s("Catalogue request"));
    h.code(s("catcode"), s("K2"), s("          A03"), s("Group request"));
    h.code(s("catstat"), s("0"), {}, s("Open"));
    h.code(s("catstat"), s("7"), {}, s("Has a reservation"));
    // a new installation's counter of the inquiries (rule s_inquiry.reg names it)
    h.raw_sql(s("hqvar"), counter ? s("UPDATE c_number SET nnumber = 41 WHERE TRIM(form) = 's_inquiry'") : s("DELETE FROM c_number WHERE TRIM(form) = 's_inquiry'"));
}

std::unique_ptr<correspondence::s_inquiry> open_form()
{
    auto f = std::make_unique<correspondence::s_inquiry>();
    f->start();
    return f;
}

bool type_into(QObject* form, const char* name, const value& v)
{
    forms::form_control* c = forms::find_control(form, s(name));
    return c && forms::input(*c, v);
}

}  // namespace

class test_inquiries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { correspondence::register_forms(); }
    void cleanup()
    {
        engines::guests::set_stay_mirror({});
        os::clock::reset();
    }
    void memo_stamp_data();
    void memo_stamp();
    void history_values();
    void status_over_the_guest_file();
    void status_from_another_installation();
    void status_kept_when_stays_unreadable();
    void list_names_category_and_guest();
    void list_user_filter_data();
    void list_user_filter();
    void list_user_filter_restores_the_order();
    void save_queue_and_history();
    void typed_memo_stamped_at_the_save();
    void memo_typed_after_its_stamp();
    void no_number_no_inquiry();
    void two_desks_add_at_once();
    void justclosed_cleared_unless_held();
    void drops_of_this_house();
};

void test_inquiries::memo_stamp_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("expected");
    const QString st = s("ANNA 05/06/30: ");
    const QString long_memo = QString(26, u'x');
    QTest::newRow("new, empty") << QString() << true << st + crlf + crlf;
    QTest::newRow("new, 25 characters give way") << s("  ") + QString(25, u'y') + s("  ") << true << st + crlf + crlf;
    QTest::newRow("new, 26 characters stay below") << long_memo << true << st + crlf + crlf + long_memo;
    QTest::newRow("edit, short memo stays below") << s("called") << false << st + crlf + crlf + s("called");
    QTest::newRow("same user and day: nothing added") << st + crlf + crlf + s("called") << false << st + crlf + crlf + s("called");
    QTest::newRow("another stamp above: one more") << s("BEN 05/06/30: ") + crlf + crlf + st << false
                                                   << st + crlf + crlf + s("BEN 05/06/30: ") + crlf + crlf + st;
}

void test_inquiries::memo_stamp()
{
    QFETCH(QString, memo);
    QFETCH(bool, adding);
    QFETCH(QString, expected);
    QCOMPARE(inquiry_save::stamp(s("ANNA      "), s("05/06/30")), s("ANNA 05/06/30: "));
    QCOMPARE(inquiry_save::stamped(memo, s("ANNA 05/06/30: "), adding), expected);
}

void test_inquiries::history_values()
{
    QCOMPARE(inquiry_save::stay_year(ymd(2031, 1, 9)), s("2031"));
    QCOMPARE(inquiry_save::stay_month(ymd(2031, 1, 9)), s("01"));
    QCOMPARE(inquiry_save::stay_year({}), s("   0"));
    QCOMPARE(inquiry_save::stay_month({}), s("00"));
    house_fixture h;
    QCOMPARE(inquiry_save::history_ident(h.session(), s("        42")), s("IQ        42     "));
    QCOMPARE(inquiry_save::history_text(s("ANNA      "), s("0 "), s(" Choir weekend "), s("memo")),
             s("ANNA / 0 / Choir weekend") + crlf + crlf + s("memo"));
}

// A reservation in any house whose guest file is the inquiry's makes "7", whichever role the
// guest has there; a house with a guest file of its own does not count. Rule catstat2 "N"
// switches the look-up off; a "7" without reservation falls back to "0" with the follow-up
// date of rule catreview.
void test_inquiries::status_over_the_guest_file()
{
    house_fixture h;
    guest_file_houses(h);
    const QString g1 = house_fixture::guest_no(1), g2 = house_fixture::guest_no(2), g3 = house_fixture::guest_no(3);
    h.insert(s("s_reser"), {{s("org"), s("001")}, {s("firm"), s("002")}, {s("ident"), s("R1")}, {s("guest_i"), g1}});
    h.insert(s("s_reser"), {{s("org"), s("002")}, {s("firm"), s("001")}, {s("ident"), s("R2")}, {s("guest_g"), g2}});
    h.insert(s("s_reser"), {{s("org"), s("001")}, {s("firm"), s("001")}, {s("ident"), s("R3")}, {s("guest_r"), g3}});
    nelv& n = h.config(s("s_inquiry"));
    inquiry_save save(h.session(), n, framework::g());
    QVERIFY(save.has_reservation(framework::house_key(s("001"), s("001")), g1));   // invoice recipient in a house of the file
    QVERIFY(!save.has_reservation(framework::house_key(s("001"), s("001")), g2));  // a house with its own guest file
    QVERIFY(save.has_reservation(framework::house_key(s("001"), s("001")), g3));   // reservation guest in the file's own house
    QVERIFY(!save.has_reservation(framework::house_key(s("001"), s("001")), QString(10, u' ')));

    db::cursor& q = h.session().open(s("s_inquiry"), s("s_inquiry"), db::buffering::table);
    const auto inquiry = [&](const QString& guest, const char* status) {
        q.append();
        q.replace(s("org"), value(s("001")));
        q.replace(s("firm"), value(s("001")));
        q.replace(s("guest"), value(guest));
        q.replace(s("catstat"), value(s(status)));
    };
    inquiry(g1, "0");
    QVERIFY(save.refresh_status(true, false) == inquiry_save::face::smile);
    QCOMPARE(q.text(s("catstat")), s("7 "));
    h.date_default(s("catreview"), ymd(2031, 3, 1));
    inquiry(g2, "7");
    QVERIFY(save.refresh_status(true, false) == inquiry_save::face::none);
    QCOMPARE(q.text(s("catstat")), s("0 "));
    QCOMPARE(q.day(s("catreview")), ymd(2031, 3, 1));
    inquiry(g2, "9");
    QVERIFY(save.refresh_status(false, false) == inquiry_save::face::unhappy);
    // browsing changes nothing
    inquiry(g1, "0");
    QVERIFY(save.refresh_status(false, false) == inquiry_save::face::smile);
    QCOMPARE(q.text(s("catstat")), s("0 "));
    QCOMPARE(q.text(s("memo")), QString());
    // look-up off: the status stays as chosen and no picture shows
    h.insert(s("c_check"), {{s("form"), s("s_inquiry")}, {s("field"), s("catstat2")}, {s("adefault"), s("N")}});
    inquiry(g1, "0");
    QVERIFY(save.refresh_status(true, false) == inquiry_save::face::none);
    QCOMPARE(q.text(s("catstat")), s("0 "));
}

// A house of the guest file that keeps its data in another installation is looked at there,
// read-only; a house whose folder holds no installation is passed over.
void test_inquiries::status_from_another_installation()
{
    house_fixture h;
    house_fixture far(s("003"), s("001"));
    h.house();
    h.house_of(s("003"), s("001"), {{s("orgc"), s("001")}, {s("firmc"), s("001")}, {s("fuser12"), value(far.root())}});
    h.house_of(s("004"), s("001"), {{s("orgc"), s("001")}, {s("firmc"), s("001")}, {s("fuser12"), value(h.root() + s("/nowhere"))}});
    const QString g4 = house_fixture::guest_no(4), g5 = house_fixture::guest_no(5);
    far.insert(s("s_reser"), {{s("org"), s("003")}, {s("firm"), s("001")}, {s("ident"), s("R4")}, {s("guest_r"), g4}});
    // the own installation's rows of that house do not count: its data lie over there
    h.insert(s("s_reser"), {{s("org"), s("003")}, {s("firm"), s("001")}, {s("ident"), s("R5")}, {s("guest_g"), g5}});
    inquiry_save save(h.session(), h.config(s("s_inquiry")), framework::g());
    QVERIFY(save.has_reservation(framework::house_key(s("001"), s("001")), g4));
    QVERIFY(!save.has_reservation(framework::house_key(s("001"), s("001")), g5));
    // the other installation was only read
    QCOMPARE(count_of(far.session(), s("SELECT COUNT(*) FROM s_reser")), s("1"));
}

// A house of the guest file whose installation cannot be read is no house without stays:
// the answer is the store's failure, and a "7" is not taken back while it lasts.
void test_inquiries::status_kept_when_stays_unreadable()
{
    house_fixture h;
    house_fixture far(s("003"), s("001"));
    h.house();
    h.house_of(s("003"), s("001"), {{s("orgc"), s("001")}, {s("firmc"), s("001")}, {s("fuser12"), value(far.root())}});
    far.raw_sql(s("hqvar"), s("DROP TABLE s_reser"));
    const QString g4 = house_fixture::guest_no(4);
    inquiry_save save(h.session(), h.config(s("s_inquiry")), framework::g());
    const inquiry_save::reservation_check r = save.has_reservation(framework::house_key(s("001"), s("001")), g4);
    QVERIFY(!r);
    QVERIFY(r.failure.store_failed());
    db::cursor& q = h.session().open(s("s_inquiry"), s("s_inquiry"), db::buffering::table);
    q.append();
    q.replace(s("org"), value(s("001")));
    q.replace(s("firm"), value(s("001")));
    q.replace(s("guest"), value(g4));
    q.replace(s("catstat"), value(s("7")));
    QVERIFY(save.refresh_status(true, false) == inquiry_save::face::none);
    QCOMPARE(q.text(s("catstat")), s("7 "));
}

// The list's category column shows code and description, its status column the status's
// text (the code where the list has none), its name column the guest's name2.
void test_inquiries::list_names_category_and_guest()
{
    fixtures::form_desk d;
    inquiry_house(d.h);
    d.h.guest(house_fixture::guest_no(3), s("PRIV"), {{s("match1"), s("NAKAMURA")}, {s("name2"), s("Yui Nakamura")}});
    d.h.insert(s("s_inquiry"), {{s("org"), s("001")}, {s("firm"), s("001")}, {s("reg"), s("        40")}, {s("guest"), house_fixture::guest_no(3)},
                                {s("catcode"), s("K2")}, {s("catstat"), s("7")}});
    d.h.insert(s("s_inquiry"), {{s("org"), s("001")}, {s("firm"), s("001")}, {s("reg"), s("        41")}, {s("catcode"), s("Q9")},
                                {s("catstat"), s("5")}});
    d.ready();
    fixtures::sign_on();
    auto f = open_form();
    QAbstractItemModel* m = f->grid->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    QStringList shown;
    for (int r = 0; r < m->rowCount(); ++r)
        shown << m->index(r, 0).data().toString() + u'|' + m->index(r, 9).data().toString();
    QCOMPARE(shown, (QStringList{s("K2 Group request|Yui Nakamura"), s("Q9|")}));
    QCOMPARE(m->index(0, 1).data().toString(), s("Has a reservation"));
    QCOMPARE(m->index(1, 1).data().toString(), s("5"));
}

// The list's user filter: with a filter user the inquiries whose staff or last writer is
// that user, or whose last writer is the signed-on user (ANNA); an empty box lists all. In
// number order the list then stands on the newest inquiry shown.
void test_inquiries::list_user_filter_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("empty") << QString() << QStringList{"40", "41", "42", "43", "44"};
    QTest::newRow("staff, or written by the user or by ANNA") << s("BEN") << QStringList{"40", "41", "42"};
    QTest::newRow("written by the user") << s("CARL") << QStringList{"40", "42", "43"};
    QTest::newRow("nobody's: ANNA's own") << s("NOBODY") << QStringList{"42"};
}

void test_inquiries::list_user_filter()
{
    QFETCH(QString, box);
    QFETCH(QStringList, shown);
    fixtures::form_desk d;
    inquiry_house(d.h);
    // number, staff, last writer
    const char* const rows[][3] = {{"40", "BEN", "CARL"}, {"41", "DORA", "BEN"}, {"42", "", "ANNA"}, {"43", "", "CARL"}, {"44", "BENNY", "DORA"}};
    for (const auto& r : rows)
        d.h.insert(s("s_inquiry"), {{s("org"), s("001")}, {s("firm"), s("001")}, {s("reg"), xbase::padl(s(r[0]), 10)},
                                    {s("staff"), s(r[1])}, {s("user"), s(r[2])}});
    d.ready();
    fixtures::sign_on();
    auto f = open_form();
    db::cursor& q = f->session().at(s("s_inquiry"));
    QLineEdit* filter = f->findChild<QLineEdit*>(s("i_user"));
    QVERIFY(filter);
    const auto listed = [&] {
        QAbstractItemModel* m = f->grid->model();
        while (m->canFetchMore({}))
            m->fetchMore({});
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 2).data().toString().trimmed();
        return out;
    };
    // first another filter, so that each case also shows the change
    filter->setText(s("DORA"));
    emit filter->editingFinished();
    QCOMPARE(listed(), (QStringList{"41", "42", "44"}));
    filter->setText(box);
    emit filter->editingFinished();
    QCOMPARE(listed(), shown);
    QCOMPARE(q.order(), s("lkey"));
    QCOMPARE(q.text(s("reg")).trimmed(), shown.last());
    // in another order the first row
    q.set_order(s("guest"));
    emit filter->editingFinished();
    QVERIFY(q.on_row());
    QVERIFY(shown.contains(q.text(s("reg")).trimmed()));
}

// A filter that hides every inquiry of the house leaves the list empty; the next filter
// restores the list's order and stands on the newest inquiry it shows. The rule's default
// fills the box at opening and filters at once.
void test_inquiries::list_user_filter_restores_the_order()
{
    fixtures::form_desk d;
    inquiry_house(d.h);
    d.h.insert(s("c_check"), {{s("form"), s("s_inquiry")}, {s("field"), s("user")}, {s("adefault"), s("BEN")}});
    d.h.insert(s("s_inquiry"), {{s("org"), s("001")}, {s("firm"), s("001")}, {s("reg"), s("        40")}, {s("staff"), s("BEN")}});
    d.h.insert(s("s_inquiry"), {{s("org"), s("001")}, {s("firm"), s("001")}, {s("reg"), s("        41")}, {s("staff"), s("DORA")}});
    d.h.insert(s("s_inquiry"), {{s("org"), s("001")}, {s("firm"), s("001")}, {s("reg"), s("        39")}, {s("user"), s("BEN")}});
    d.ready();
    fixtures::sign_on();
    auto f = open_form();
    db::cursor& q = f->session().at(s("s_inquiry"));
    QLineEdit* filter = f->findChild<QLineEdit*>(s("i_user"));
    QVERIFY(filter);
    QCOMPARE(filter->text(), s("BEN"));
    QCOMPARE(q.text(s("reg")).trimmed(), s("40"));
    QCOMPARE(f->grid->model()->rowCount(), 2);
    filter->setText(s("NOBODY"));
    emit filter->editingFinished();
    QCOMPARE(f->grid->model()->rowCount(), 0);
    QCOMPARE(q.order(), s("no"));
    filter->setText(s("DORA"));
    emit filter->editingFinished();
    QCOMPARE(q.order(), s("lkey"));
    QCOMPARE(q.text(s("reg")).trimmed(), s("41"));
    QCOMPARE(f->grid->model()->rowCount(), 1);
}

// A new inquiry: its number from the counter, the category's staff, the letter in its two
// copies and the history row, all stored by the one save; the mirror hears "I". A change of
// the memo only rewrites the history row; a new category replaces the letters ("U"). The
// delete takes the queued letters with it and leaves the history row ("D").
void test_inquiries::save_queue_and_history()
{
    fixtures::form_desk d;
    inquiry_house(d.h);
    d.ready();
    fixtures::sign_on();
    framework::g().inst.g_mysql = s("mirror");
    auto m = std::make_shared<recording_mirror>();
    engines::guests::set_stay_mirror(m);
    os::clock::set(QDateTime(QDate(2031, 1, 9), QTime(10, 0)));
    db::session& ss = d.h.session();

    auto f = open_form();
    QCOMPARE(f->corg + f->cfirm, s("001001"));
    f->bar->cmdadd_click();
    QVERIFY(f->bar->editmode());
    QVERIFY(type_into(f.get(), "i_guest", value(s("1"))));
    QVERIFY(type_into(f.get(), "i_catcode", value(s("K1"))));
    QCOMPARE(f->session().at(s("s_inquiry")).text(s("staff")), s("ANNA      "));
    QCOMPARE(f->session().at(s("s_inquiry")).text(s("match1")).trimmed(), s("MILLER ANNA"));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));

    QCOMPARE(row_of(ss, s("SELECT reg, guest, catcode, staff, inquiry FROM s_inquiry")),
             s("        41|         1|K1|ANNA|20310109"));
    QCOMPARE(row_of(ss, s("SELECT nnumber FROM c_number WHERE TRIM(form) = 's_inquiry'")), s("42"));
    QCOMPARE(count_of(ss, s("SELECT count(*) FROM s_spool WHERE reg = '        41' AND letter = 'A03'")), s("2"));
    QCOMPARE(row_of(ss, s("SELECT org, firm, guest, orgc, firmc, ident, stayyear, staymonth, reg, regcode FROM s_guest_st")),
             s("001|001|         1|001|001|IQ        41|2031|01|        41|K1"));
    const QString memo = row_of(ss, s("SELECT memo FROM s_inquiry"));
    QCOMPARE(memo, s("ANNA ") + xbase::dtoc(ymd(2031, 1, 9), f->session().settings()) + s(": ") + crlf + crlf);
    QCOMPARE(m->calls, QStringList{s("I IQ        41")});
    const QString spool_rows = row_of(ss, s("SELECT min(pkey), max(pkey) FROM s_spool"));

    // the memo alone: the history row again, the letters as they were
    f->bar->cmdedit_click();
    QVERIFY(f->bar->editmode());
    QVERIFY(type_into(f.get(), "i_memo", value::memo(s("Called back"))));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    QCOMPARE(row_of(ss, s("SELECT min(pkey), max(pkey) FROM s_spool")), spool_rows);
    QVERIFY(row_of(ss, s("SELECT infoh FROM s_guest_st")).endsWith(s("Called back")));
    QCOMPARE(count_of(ss, s("SELECT count(*) FROM s_guest_st")), s("1"));

    // a new category: its letters in place of the old ones
    f->bar->cmdedit_click();
    QVERIFY(type_into(f.get(), "i_catcode", value(s("K2"))));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    QCOMPARE(count_of(ss, s("SELECT count(*) FROM s_spool WHERE catcode = 'K2'")), s("2"));
    QCOMPARE(count_of(ss, s("SELECT count(*) FROM s_spool")), s("2"));
    QCOMPARE(m->calls.last(), s("U IQ        41"));

    // a reservation's letter of the same number in the same house stays
    d.h.insert(s("s_spool"), {{s("letter"), s("A01")}, {s("ident"), s("R9")}, {s("reg"), s("        41")}, {s("copy"), s("1")}});
    d.answer = 1;
    f->bar->cmddelete_click();
    QCOMPARE(count_of(ss, s("SELECT count(*) FROM s_inquiry")), s("0"));
    QCOMPARE(row_of(ss, s("SELECT letter FROM s_spool")), s("A01"));
    QCOMPARE(count_of(ss, s("SELECT count(*) FROM s_guest_st")), s("1"));
    QCOMPARE(m->calls.last(), s("D IQ        41"));
}

// A memo typed after the last status refresh (guest and category first, the memo last) is
// stamped by the save, in front of what was typed, and the history row carries it so.
void test_inquiries::typed_memo_stamped_at_the_save()
{
    fixtures::form_desk d;
    inquiry_house(d.h);
    d.ready();
    fixtures::sign_on();
    os::clock::set(QDateTime(QDate(2031, 1, 9), QTime(10, 0)));
    db::session& ss = d.h.session();
    auto f = open_form();
    f->bar->cmdadd_click();
    QVERIFY(type_into(f.get(), "i_guest", value(s("2"))));
    QVERIFY(type_into(f.get(), "i_catcode", value(s("K2"))));
    QVERIFY(type_into(f.get(), "i_memo", value::memo(s("Wants the price list for a school class"))));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    const QString stamp = s("ANNA ") + xbase::dtoc(ymd(2031, 1, 9), f->session().settings()) + s(": ");
    QCOMPARE(row_of(ss, s("SELECT memo FROM s_inquiry")), stamp + crlf + crlf + s("Wants the price list for a school class"));
    QVERIFY(row_of(ss, s("SELECT infoh FROM s_guest_st")).contains(stamp));
}

// A new inquiry's memo shows the clerk's stamp of the day: what the clerk types into the
// memo, reached by the keyboard, follows the stamp, and the save keeps the one stamp.
void test_inquiries::memo_typed_after_its_stamp()
{
    fixtures::form_desk d;
    inquiry_house(d.h);
    d.ready();
    fixtures::sign_on();
    os::clock::set(QDateTime(QDate(2031, 1, 9), QTime(10, 0)));
    db::session& ss = d.h.session();
    auto f = open_form();
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->bar->cmdadd_click();
    QVERIFY(type_into(f.get(), "i_catcode", value(s("K2"))));
    auto* memo = f->findChild<QPlainTextEdit*>(s("i_memo"));
    QVERIFY(memo);
    const QString stamp = s("ANNA ") + xbase::dtoc(ymd(2031, 1, 9), f->session().settings()) + s(": ");
    QVERIFY2(memo->toPlainText().startsWith(stamp), qPrintable(memo->toPlainText()));
    memo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(memo, s("A choir of 24"));
    forms::form_control* typed = forms::find_control(f.get(), s("i_memo"));
    QVERIFY(typed && forms::input(*typed, value::memo(memo->toPlainText())));  // the memo left
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    QCOMPARE(row_of(ss, s("SELECT memo FROM s_inquiry")).remove(u'\r'), stamp + s("\n\nA choir of 24"));
}

// Without a counter no number is drawn and nothing is stored; the form stays in edit mode.
void test_inquiries::no_number_no_inquiry()
{
    fixtures::form_desk d;
    inquiry_house(d.h, false);
    d.ready();
    fixtures::sign_on();
    auto f = open_form();
    f->bar->cmdadd_click();
    QVERIFY(type_into(f.get(), "i_guest", value(s("1"))));
    QVERIFY(type_into(f.get(), "i_catcode", value(s("K1"))));
    f->bar->cmdadd_click();
    QVERIFY(f->bar->editmode());
    QVERIFY2(f->bar->last_findings().contains(s("not saved")), qPrintable(f->bar->last_findings()));
    db::session& ss = d.h.session();
    QCOMPARE(count_of(ss, s("SELECT count(*) FROM s_inquiry")), s("0"));
    QCOMPARE(count_of(ss, s("SELECT count(*) FROM s_spool")), s("0"));
    QCOMPARE(count_of(ss, s("SELECT count(*) FROM s_guest_st")), s("0"));
}

// Two desks add an inquiry at the same time: each draws its own number under the counter's
// lock, and each inquiry has its own letters and history row.
void test_inquiries::two_desks_add_at_once()
{
    fixtures::form_desk d;
    inquiry_house(d.h);
    d.ready();
    fixtures::sign_on();
    auto one = open_form();
    auto two = open_form();
    for (auto* f : {one.get(), two.get()}) {
        f->bar->cmdadd_click();
        QVERIFY(type_into(f, "i_guest", value(f == one.get() ? s("1") : s("2"))));
        QVERIFY(type_into(f, "i_catcode", value(s("K2"))));
    }
    two->bar->cmdadd_click();
    one->bar->cmdadd_click();
    QVERIFY2(!one->bar->editmode(), qPrintable(one->bar->last_findings()));
    QVERIFY2(!two->bar->editmode(), qPrintable(two->bar->last_findings()));
    db::session& ss = d.h.session();
    QCOMPARE(row_of(ss, s("SELECT min(reg), max(reg), count(*) FROM s_inquiry")), s("        41|        42|2"));
    QCOMPARE(row_of(ss, s("SELECT reg FROM s_inquiry WHERE guest = ?"), {value(house_fixture::guest_no(2))}), s("        41"));
    QCOMPARE(count_of(ss, s("SELECT count(*) FROM s_spool")), s("4"));
    QCOMPARE(count_of(ss, s("SELECT count(DISTINCT ident) FROM s_guest_st")), s("2"));
}

// The closing of an inquiries form clears every flag it can lock; a row another desk holds
// keeps its flag, and one the store refuses keeps it with the store's error told.
void test_inquiries::justclosed_cleared_unless_held()
{
    house_fixture h;
    h.house();
    for (const char* reg : {"         1", "         2", "         3"})
        h.insert(s("s_inquiry"), {{s("reg"), s(reg)}, {s("catstat"), s("7")}, {s("justclosed"), s(reg[9] == '3' ? " " : "Y")}});
    db::session other(h.installation());
    db::cursor& held = other.open(s("s_inquiry"), s("s_inquiry"));
    held.set_order(s("lkey"));
    QVERIFY(held.seek(s("001001         2")));
    QVERIFY(held.lock());
    QCOMPARE(inquiry_save::clear_justclosed(h.session()).cleared, 1);
    QCOMPARE(row_of(h.session(), s("SELECT count(*) FROM s_inquiry WHERE justclosed = 'Y'")), s("1"));
    held.unlock();
    // the store refuses the change: the flag stays and its error comes back
    h.refuse(s("s_inquiry"), s("UPDATE"), s("1 = 1"));
    const inquiry_save::justclosed_cleared refused = inquiry_save::clear_justclosed(h.session());
    QCOMPARE(refused.cleared, 0);
    QVERIFY(refused.failure.store_failed());
    QCOMPARE(row_of(h.session(), s("SELECT count(*) FROM s_inquiry WHERE justclosed = 'Y'")), s("1"));
    h.lift_refusal(s("s_inquiry"));
    const inquiry_save::justclosed_cleared cleared = inquiry_save::clear_justclosed(h.session());
    QCOMPARE(cleared.cleared, 1);
    QVERIFY(cleared.failure.ok());
    QCOMPARE(row_of(h.session(), s("SELECT count(*) FROM s_inquiry WHERE justclosed = 'Y'")), s("0"));
}

// While editing, a text module of this house taken at the memo's start takes the memo's
// place, elsewhere it is added at the end; one of another house is refused. A guest of this
// guest file dropped on the guest box becomes the inquiry's guest; one of another is refused.
void test_inquiries::drops_of_this_house()
{
    fixtures::form_desk d;
    inquiry_house(d.h);
    d.ready();
    fixtures::sign_on();
    auto f = open_form();
    f->bar->cmdadd_click();
    // as the window system hands a drag to the widget under the pointer: its entry, then the drop
    const auto drop = [&](QWidget* target, const QString& mime, const QString& house, const QString& payload) {
        std::unique_ptr<QMimeData> data(forms::make_house_drag(mime, house, payload));
        QDragEnterEvent in(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &in);
        if (!in.isAccepted())
            return false;
        QDropEvent put(QPointF(1, 1), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &put);
        return put.isAccepted();
    };
    QWidget* memo = qobject_cast<QPlainTextEdit*>(forms::find_control(f.get(), s("i_memo"))->widget())->viewport();
    QVERIFY(!drop(memo, forms::text_drag_mime(), s("001002"), s("Other house")));
    QVERIFY(!f->take_text(s("001002"), s("Other house"), true));
    QVERIFY(!f->session().at(s("s_inquiry")).text(s("memo")).contains(s("Other house")));
    QVERIFY(drop(memo, forms::text_drag_mime(), s("001001"), s("Brochure sent")));
    QCOMPARE(f->session().at(s("s_inquiry")).text(s("memo")), s("Brochure sent"));
    QVERIFY(f->take_text(s("001001"), s(" twice"), false));
    QCOMPARE(f->session().at(s("s_inquiry")).text(s("memo")), s("Brochure sent twice"));
    QWidget* guest = forms::find_control(f.get(), s("i_guest"))->widget();
    QVERIFY(!drop(guest, forms::guest_drag_mime(), s("001002"), house_fixture::guest_no(2)));
    QVERIFY(drop(guest, forms::guest_drag_mime(), s("001001"), house_fixture::guest_no(2)));
    QCOMPARE(f->session().at(s("s_inquiry")).text(s("guest")), house_fixture::guest_no(2));
    QCOMPARE(f->session().at(s("s_inquiry")).text(s("match1")).trimmed(), s("OKAFOR CHIDI"));
}

QTEST_MAIN(test_inquiries)
#include "test_inquiries.moc"
