// The reminder dialog on a house: the level rises from the stored one up to 9, the due date
// and the reservation's field of its type move (a waiting-list row moves only itself), the
// letter follows the stored level, an open credit's letter goes to the invoice recipient, a
// held reservation writes nothing and says so, and the list hears of the reminder; the
// proposed new date.
#include <QtTest>

#include <QLineEdit>

#include "correspondence/correspondence_forms.h"
#include "correspondence/m_reminder.h"
#include "engines/correspondence/letter_output.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/exposed_object.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using correspondence::m_reminder;
using engines::reminders::due_dates;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const QDateTime now(QDate(2030, 6, 15), QTime(12, 0));
const xbase::datetime due = xbase::datetime::from_parts(ymd(2030, 6, 10), 12);

struct desk : fixtures::form_desk {
    desk()
    {
        os::clock::set(now);
        h.house({{s("reminddays"), value(xbase::decimal(7))}, {s("orgc"), value(s("001"))}, {s("firmc"), value(s("001"))}});
        // the installation's due-date types, with letters of the test's own
        h.raw_sql(s("hqfix"), s("DELETE FROM c_code WHERE TRIM(field) = 'datetype'"));
        h.code(s("datetype"), s("10"), s("P00P01P02P03"), s("Deposit 1"));
        h.code(s("datetype"), s("20"), s("C00C01"), s("Credit"));
        h.code(s("datetype"), s("30"), s("W00"), s("Waiting list"));
        for (const char* l : {"P00", "P01", "P02", "P03", "C00", "C01", "W00", "X99"})
            h.code(s("letter"), s(l), s(" 1"), s("Letter ") + s(l));
        h.guest(house_fixture::guest_no(1), s("01"), {{s("language"), value(s("E "))}, {s("email"), value(s("a@b.example"))}});
        h.guest(house_fixture::guest_no(2), s("01"), {{s("language"), value(s("D "))}});
        h.reservation(house_fixture::ident(s("R1")), s("      1001"), house_fixture::guest_no(1),
                      {{s("guest_i"), value(house_fixture::guest_no(2))}, {s("arrival"), value(xbase::datetime::from_parts(ymd(2030, 8, 1), 14))}});
        fixtures::desk_globals();
        ready();
    }
    ~desk() { os::clock::reset(); }
    void due_row(const char* type, const char* level)
    {
        h.insert(s("s_dates"), {{s("ident"), value(house_fixture::ident(s("R1")))}, {s("datetype"), value(s(type))},
                                {s("termdate"), value(due)}, {s("remindl"), value(s(level))}, {s("autoctrl"), value(true)}});
    }
    m_reminder* open(const char* type, const char* listed_level, QStringList* heard = nullptr)
    {
        std::vector<value> v{value(s("001")), value(s("001")), value(house_fixture::ident(s("R1"))), value(s(type)), value(s("Deposit 1")),
                             value(due), value(s(listed_level)), value(xbase::date()), value(xbase::decimal(50)), value(s("EUR "))};
        if (heard) {
            auto list = std::make_shared<expr::exposed_object>(s("a_dates"));
            list->add_method(s("reminded"), [heard](std::span<const value> a) {
                *heard << xbase::dtoc(a[0].as_datetime().to_date());
                return value();
            });
            v.push_back(expr::handle_of(list));
        }
        return qobject_cast<m_reminder*>(forms::form_registry::make(s("m_reminder"), v));
    }
    QString stored(const QString& sql)
    {
        QStringList out;
        h.session().read_rows(sql, {}, [&](const std::vector<value>& r) {
            QStringList cells;
            for (const value& c : r)
                cells << (c.is_date() ? xbase::dtoc(c.as_date()) : c.is_datetime() ? xbase::ttoc(c.as_datetime()) : xbase::to_text(c).trimmed());
            out << cells.join(u'|');
            return true;
        });
        return out.join(u' ');
    }
};

}  // namespace

class test_reminder_dialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { correspondence::register_forms(); }
    void levels_and_dates();
    void letters_by_level();
    void credit_to_the_invoice_recipient();
    void held_reservation();
    void proposed_date();
    void house_of_another_installation();
    void house_list_dialog_on_a_whole_stay_data();
    void house_list_dialog_on_a_whole_stay();
};

// Two reminders of a first deposit: levels 1 and 2, the second found under the first's new
// date, the reservation's pinad1d moved each time; a stored "9" stays 9 and a letter counts
// as 0; a waiting-list row changes no reservation field; the list hears of each reminder.
void test_reminder_dialog::levels_and_dates()
{
    desk d;
    d.due_row("10", " ");
    QStringList heard;
    std::unique_ptr<m_reminder> f(d.open("10", " ", &heard));
    QVERIFY(!f->cmdprint->isEnabled());
    f->i_newdate->setText(s("06/20/2030"));
    QCOMPARE(f->create(), due_dates::outcome::written);
    QVERIFY(f->cmdprint->isEnabled());
    f->i_newdate->setText(s("06/25/2030"));
    QCOMPARE(f->create(), due_dates::outcome::written);
    QCOMPARE(d.stored(s("SELECT remindl, remindd, termdate FROM s_dates")), s("2|06/15/2030|06/25/2030 00:00:00"));
    QCOMPARE(d.stored(s("SELECT pinad1d FROM s_reser")), s("06/25/2030"));
    QCOMPARE(heard, (QStringList{s("06/20/2030"), s("06/25/2030")}));
    QCOMPARE(d.stored(s("SELECT letter, guest FROM s_spool")), s("P01|1"));

    for (auto [stored, next] : {std::pair{"9", "9"}, std::pair{"A", "1"}})
        QCOMPARE(engines::correspondence::next_reminder_level(s(stored)), s(next));

    desk w;
    w.due_row("30", "3");
    std::unique_ptr<m_reminder> g(w.open("30", "3"));
    QCOMPARE(g->create(), due_dates::outcome::written);
    QCOMPARE(w.stored(s("SELECT remindl FROM s_dates")), s("4"));
    QCOMPARE(w.stored(s("SELECT pinad1d, creditdue, expire FROM s_reser")), s("  /  /    |  /  /    |  /  /    "));
}

// The default letter follows the level stored in the due date: blank the first reminder's
// slot (4-6), "2" the third's (10-12); a slot left blank the standard letter (1-3); only the
// type's letters are offered; a type without its code offers none.
void test_reminder_dialog::letters_by_level()
{
    for (auto [level, letter] : {std::pair{" ", "P01"}, std::pair{"2", "P03"}, std::pair{"5", "P00"}, std::pair{"X", "P01"}})
        QCOMPARE(engines::correspondence::reminder_letter(s("P00P01P02P03"), s(level)), s(letter));
    desk d;
    d.due_row("10", "2");
    std::unique_ptr<m_reminder> f(d.open("10", "X"));
    QCOMPARE(f->letter(), s("P03"));
    QCOMPARE(f->i_letter->codes(), (QStringList{s("P00"), s("P01"), s("P02"), s("P03")}));
    QCOMPARE(f->i_email->text(), s("a@b.example"));
    desk e;
    e.due_row("95", " ");
    std::unique_ptr<m_reminder> g(e.open("95", " "));
    QCOMPARE(g->i_letter->count(), 0);
    QCOMPARE(g->letter(), s("   "));
}

// An open credit's reminder is queued for the invoice recipient, in that guest's language.
void test_reminder_dialog::credit_to_the_invoice_recipient()
{
    desk d;
    d.due_row("20", " ");
    std::unique_ptr<m_reminder> f(d.open("20", " "));
    QCOMPARE(f->create(), due_dates::outcome::written);
    QCOMPARE(d.stored(s("SELECT letter, guest, language, remindl, openamount FROM s_spool")), s("C01|2|D||50.00"));
    QCOMPARE(d.stored(s("SELECT creditdue FROM s_reser")), s("06/22/2030"));
}

// The reservation held at another desk: nothing is written, the user is told, print stays
// off and the list hears nothing.
void test_reminder_dialog::held_reservation()
{
    desk d;
    d.due_row("10", "1");
    db::cursor& other = d.h.session().open(s("s_reser"), s("held"));
    other.set_order(s("lkey"));
    QVERIFY(other.seek(d.h.org() + d.h.firm() + house_fixture::ident(s("R1"))));
    QVERIFY(other.lock());
    QStringList heard;
    std::unique_ptr<m_reminder> f(d.open("10", "1", &heard));
    f->session().set_lock_timeout(200);
    QCOMPARE(f->create(), due_dates::outcome::refused);
    QCOMPARE(d.told, QStringList{s("The due date is held at another desk or no longer there: nothing was written.")});
    QVERIFY(!f->cmdprint->isEnabled());
    QVERIFY(heard.isEmpty());
    QCOMPARE(d.stored(s("SELECT remindl, termdate FROM s_dates")), s("1|") + xbase::ttoc(due));
    QCOMPARE(d.stored(s("SELECT COUNT(*) FROM s_spool")), s("0"));
}

// Today + the house's days; tomorrow while the arrival is after today and at most ten days on.
void test_reminder_dialog::proposed_date()
{
    const xbase::date today = ymd(2030, 6, 15);
    for (auto [arrival, expected] : {std::pair{0, 7}, std::pair{10, 1}, std::pair{11, 7}, std::pair{-3, 7}})
        QCOMPARE(engines::correspondence::reminder_day(today, today.add_days(arrival), 7), today.add_days(expected));
}

// The multi-house dialog on a house kept in another installation: the due date, the
// reservation's field and the queued letter are written there alone, and the list hears the
// new due time.
void test_reminder_dialog::house_of_another_installation()
{
    desk d;
    house_fixture far(s("002"), s("001"));
    far.house({{s("reminddays"), value(xbase::decimal(3))}});
    far.raw_sql(s("hqfix"), s("DELETE FROM c_code WHERE TRIM(field) = 'datetype'"));
    far.code(s("datetype"), s("10"), s("P00P01"), s("Deposit 1"));
    far.code(s("letter"), s("P01"), s(" 1"), s("Far reminder"));
    far.reservation(house_fixture::ident(s("F1")), s("      2001"), house_fixture::guest_no(1));
    far.insert(s("s_dates"), {{s("ident"), value(house_fixture::ident(s("F1")))}, {s("datetype"), value(s("10"))},
                              {s("termdate"), value(due)}, {s("autoctrl"), value(true)}});
    d.h.house_of(s("002"), s("001"), {{s("fuser12"), value(far.root())}});
    QStringList heard;
    auto list = std::make_shared<expr::exposed_object>(s("a_dates_m"));
    list->add_method(s("reminded"), [&heard](std::span<const value> a) {
        heard << xbase::dtoc(a[0].as_datetime().to_date());
        return value();
    });
    const std::vector<value> row{value(s("002")), value(s("001")), value(house_fixture::ident(s("F1"))), value(s("Far/2001")),
                                 value(s("10")), value(s("Deposit 1")), value(due), value(false), value(true), value(xbase::date()),
                                 value(s(" ")), value(QString()), value(xbase::decimal(20)), value(s("EUR ")), value(xbase::datetime()),
                                 value(s("Far house")), value(far.root()), value(true), expr::handle_of(list)};
    std::unique_ptr<m_reminder> f(qobject_cast<m_reminder*>(forms::form_registry::make(s("m_remind_m"), row)));
    QVERIFY(f);
    QCOMPARE(f->d_reg->text(), s("2001"));
    QCOMPARE(f->letter(), s("P01"));
    QCOMPARE(f->i_newdate->text(), xbase::dtoc(ymd(2030, 6, 18), f->session().settings()));
    QCOMPARE(f->create(), due_dates::outcome::written);
    QCOMPARE(heard, QStringList{s("06/18/2030")});
    const auto far_rows = [&far](const QString& sql) {
        QString out;
        far.session().read_rows(sql, {}, [&](const std::vector<value>& r) {
            out = r[0].is_date() ? xbase::dtoc(r[0].as_date()) : xbase::to_text(r[0]).trimmed();
            return false;
        });
        return out;
    };
    QCOMPARE(far_rows(s("SELECT remindl FROM s_dates")), s("1"));
    QCOMPARE(far_rows(s("SELECT pinad1d FROM s_reser")), s("06/18/2030"));
    QCOMPARE(far_rows(s("SELECT letter FROM s_spool")), s("P01"));
    QCOMPARE(d.stored(s("SELECT COUNT(*) FROM s_spool")), s("0"));
}

void test_reminder_dialog::house_list_dialog_on_a_whole_stay_data()
{
    QTest::addColumn<bool>("whole");
    QTest::newRow("path, room and days found") << true;
    QTest::newRow("no room booking") << false;
}

// The multi-house dialog gives its caption and the recipient's e-mail only when the due
// date, the reservation, its house and its first path, room booking and day row are all
// found; the proposed new date comes back into an emptied box at each refresh.
void test_reminder_dialog::house_list_dialog_on_a_whole_stay()
{
    QFETCH(bool, whole);
    desk d;
    d.due_row("10", "0");
    const QString ident = house_fixture::ident(s("R1"));
    d.h.path(ident, 1, ymd(2030, 8, 1), 2, 1);
    d.h.insert(s("s_reser_d"), {{s("ident"), value(ident)}, {s("position"), value(xbase::decimal(1))}, {s("regdate"), value(ymd(2030, 8, 1))}});
    if (whole)
        d.h.booking(ident, 1, s("101"));
    const std::vector<value> row{value(s("001")), value(s("001")), value(ident), value(s("R1/1001")), value(s("10")), value(s("Deposit 1")),
                                 value(due), value(false), value(true), value(xbase::date()), value(s("0")), value(QString()),
                                 value(xbase::decimal(50)), value(s("EUR ")), value(xbase::datetime()), value(s("Harbour")), value(QString()),
                                 value(true)};
    std::unique_ptr<m_reminder> f(qobject_cast<m_reminder*>(forms::form_registry::make(s("m_remind_m"), row)));
    QVERIFY(f);
    QCOMPARE(f->windowTitle().contains(s("Reminder")), whole);
    QCOMPARE(f->i_email->text(), whole ? s("a@b.example") : QString());
    const QString proposed = xbase::dtoc(ymd(2030, 6, 22), f->session().settings());
    QCOMPARE(f->i_newdate->text(), proposed);
    f->i_newdate->clear();
    f->refresh_form();
    QCOMPARE(f->i_newdate->text(), proposed);
}

QTEST_MAIN(test_reminder_dialog)
#include "test_reminder_dialog.moc"
