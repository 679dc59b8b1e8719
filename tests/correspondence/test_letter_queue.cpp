// The letter print queue: the list grouped and in detail, the user filter, removals that take
// exactly the listed rows (a letter queued at another desk since stays; other users' rows
// only for a user who sees every user's letters), the ticks, the removal question, and the
// copy of an entry's rows the layout prints from.
#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>

#include "correspondence/correspondence_forms.h"
#include "correspondence/s_spool.h"
#include "engines/correspondence/letter_queue.h"
#include "fixtures/form_desk.h"
#include "framework/forms/nelvcombobox.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::letter_queue;
using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct desk : fixtures::form_desk {
    desk()
    {
        os::clock::set(QDateTime(QDate(2030, 6, 15), QTime(12, 0)));
        h.house();
        h.code(s("spool_d"), s("01"), {}, s("Grouped"));
        h.code(s("spool_d"), s("02"), {}, s("Detail"));
        h.code(s("letter"), s("A01"), s(" 2"), s("Welcome"));
        fixtures::desk_globals();
    }
    ~desk() { os::clock::reset(); }
    // Letter A01 in "E " of reservation `tag`, two copies, written by `user`.
    void queued(const char* tag, const char* user = "ANNA", const char* letter = "A01")
    {
        for (int copy = 1; copy <= 2; ++copy)
            h.insert(s("s_spool"), {{s("letter"), value(s(letter))}, {s("language"), value(s("E "))},
                                    {s("ident"), value(house_fixture::ident(s(tag)))}, {s("reg"), value(s(tag))},
                                    {s("copy"), value(QString::number(copy))}, {s("count"), value(xbase::decimal(copy == 1 ? 1 : 0))},
                                    {s("user"), value(s(user))}, {s("arrival"), value(s("07/01/2030"))}});
    }
    QString left()
    {
        QStringList out;
        h.session().read_rows(s("SELECT ident, copy FROM s_spool ORDER BY ident, copy"), {}, [&](const std::vector<value>& v) {
            out << v[0].text().trimmed() + v[1].text();
            return true;
        });
        return out.join(u' ');
    }
    db::cursor& queue_cursor()
    {
        db::session& ss = h.session();
        if (!ss.is_open(s("s_spool")))
            ss.open(s("s_spool"), s("s_spool"), db::buffering::table);
        return ss.at(s("s_spool"));
    }
};

}  // namespace

class test_letter_queue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { correspondence::register_forms(); }
    void grouped_and_detail();
    void removal_takes_the_listed_rows();
    void ticks_and_question();
    void copy_tells_a_store_error();
};

// Three reservations of A01 in "E ", two copies each: one grouped entry of 3 letters, three
// in detail; the user filter shows one user's; an entry's rows copy into a private cursor.
void test_letter_queue::grouped_and_detail()
{
    desk d;
    d.queued("R1");
    d.queued("R2");
    d.queued("R3", "BEN");
    d.queue_cursor();
    const letter_queue q(d.h.session());
    const auto grouped = q.list({});
    QCOMPARE(grouped.size(), size_t(1));
    QCOMPARE(grouped[0].sum_count, 3LL);
    QCOMPARE(grouped[0].rows.size(), size_t(6));
    QCOMPARE(grouped[0].ident, QString(17, u' '));
    const auto detail = q.list({.grouped = false});
    QCOMPARE(detail.size(), size_t(3));
    QCOMPARE(detail[2].ident.trimmed(), s("R3"));
    QCOMPARE(detail[2].user.trimmed(), s("BEN"));
    QCOMPARE(q.list({.grouped = false, .user = s("BEN")}).size(), size_t(1));
    db::cursor& work = d.h.session().create_work(s("w_spool"), s("s_spool"));
    QCOMPARE(q.copy_rows(detail[0], work), 2LL);
    QCOMPARE(work.text(s("arrival")), s("07/01/2030"));
}

// A removal deletes the rows the entry was listed with: a copy queued afterwards stays; BEN's
// rows stay for a user who may not see every user's letters.
void test_letter_queue::removal_takes_the_listed_rows()
{
    desk d;
    d.queued("R1");
    d.queued("R2", "BEN");
    d.queue_cursor();
    const letter_queue q(d.h.session());
    const auto grouped = q.list({});
    d.queued("R4");   // another desk, after the list was made
    d.queue_cursor().refresh();
    QCOMPARE(q.remove({&grouped[0]}, s("ANNA"), false), 2);
    QCOMPARE(d.left(), s("R21 R22 R41 R42"));
    const auto again = q.list({});
    QCOMPARE(q.remove({&again[0]}, s("ANNA"), true), 4);
    QCOMPARE(d.left(), QString());
}

// A delete tick clears the print tick; changing the display mode applies the delete ticks
// before the new list; after output the question: no keeps the letters and ticks, yes removes
// the ticked ones.
void test_letter_queue::ticks_and_question()
{
    desk d;
    d.queued("R1");
    d.queued("R2");
    d.queued("R3");
    d.ready();
    correspondence::s_spool f;
    f.start();
    QVERIFY(f.grouped());
    QCOMPARE(f.entries().size(), size_t(1));
    QCOMPARE(f.entries()[0].sum_count, 3LL);
    f.i_spool_d->setCurrentIndex(f.i_spool_d->findText(s("02")));
    QCOMPARE(f.entries().size(), size_t(3));
    f.tick_print(0);
    f.tick_delete(0);
    QVERIFY(!f.recarray[0]);
    f.tick_print(0);
    QVERIFY(f.recarray[0] && f.delarray[0]);
    f.tick_delete(1);
    f.i_spool_d->setCurrentIndex(f.i_spool_d->findText(s("01")));
    f.i_spool_d->setCurrentIndex(f.i_spool_d->findText(s("02")));
    QCOMPARE(d.left(), s("R31 R32"));
    f.tick_print(0);
    d.answer = 0;   // no
    f.output(s("N"), s("N"), true);
    QCOMPARE(d.told.size(), 1);
    QCOMPARE(d.left(), s("R31 R32"));
    QVERIFY(f.recarray[0]);
    d.answer = 1;   // yes
    f.preview();
    QCOMPARE(d.left(), QString());
    QVERIFY(f.entries().empty());
}

// A row another desk removed after the list was made is passed over; a store that fails
// under the copy is no removal: the run ends with its error rather than print fewer letters.
void test_letter_queue::copy_tells_a_store_error()
{
    desk d;
    d.queued("R1");
    d.queue_cursor();
    const letter_queue q(d.h.session());
    const auto detail = q.list({.grouped = false});
    QCOMPARE(detail.size(), size_t(1));
    d.h.session().execute(s("DELETE FROM s_spool WHERE copy = '2'"));
    db::cursor& work = d.h.session().create_work(s("w_spool"), s("s_spool"));
    QCOMPARE(q.copy_rows(detail[0], work), 1LL);
    d.h.raw_sql(s("hqvar"), s("DROP TABLE s_spool"));
    QVERIFY_THROWS_EXCEPTION(db::error, q.copy_rows(detail[0], work));
}

QTEST_MAIN(test_letter_queue)
#include "test_letter_queue.moc"
