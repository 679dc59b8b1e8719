// The letter print queue: the list grouped and in detail, the user filter, removals that take
// exactly the listed rows (a letter queued at another desk since stays; other users' rows
// only for a user who sees every user's letters), the ticks, the removal question, and the
// copy of an entry's rows the layout prints from.
#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>

#include "correspondence/correspondence_forms.h"
#include "data/schema_loader.h"
#include "fixtures/pdf_text.h"
#include "framework/forms/export_link.h"
#include "platform/report/pdf_output.h"
#include "platform/report/report_job.h"
#include "correspondence/s_spool.h"
#include "engines/correspondence/letter_queue.h"
#include "fixtures/form_desk.h"
#include "framework/forms/nelvcombobox.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::correspondence::letter_queue;
using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// The queue's letters one by one, of every user or of one.
engines::correspondence::letter_queue::filter ungrouped(const QString& user = {})
{
    engines::correspondence::letter_queue::filter f;
    f.grouped = false;
    f.user = user;
    return f;
}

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
    void each_letter_to_its_addressee();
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
    const auto detail = q.list(ungrouped());
    QCOMPARE(detail.size(), size_t(3));
    QCOMPARE(detail[2].ident.trimmed(), s("R3"));
    QCOMPARE(detail[2].user.trimmed(), s("BEN"));
    QCOMPARE(q.list(ungrouped(s("BEN"))).size(), size_t(1));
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
    const auto detail = q.list(ungrouped());
    QCOMPARE(detail.size(), size_t(1));
    d.h.session().execute(s("DELETE FROM s_spool WHERE copy = '2'"));
    db::cursor& work = d.h.session().create_work(s("w_spool"), s("s_spool"));
    QCOMPARE(q.copy_rows(detail[0], work), 1LL);
    d.h.raw_sql(s("hqvar"), s("DROP TABLE s_spool"));
    QVERIFY_THROWS_EXCEPTION(db::error, q.copy_rows(detail[0], work));
}

// The shipped confirmation letter from the queue, exported as PDF: grouped, the two queued
// letters print on a page each, each with its own addressee's name and address, the house's
// heading, every path line and all 45 price rows; in detail the first entry is its own guest's
// letter, not that of the guest the list (or a letter dialog) looked at last.
void test_letter_queue::each_letter_to_its_addressee()
{
    desk d;
    d.h.house_of(s("001"), s("001"), {{s("orgc"), value(s("001"))}, {s("firmc"), value(s("001"))}, {s("addr1"), value(s("Harbour Hostel"))},
                                      {s("addr2"), value(s("12 Quay Street, Portsmouth"))}});
    d.h.guest(house_fixture::guest_no(1), s("01"), {{s("name2"), value(s("Anna Miller"))}, {s("street"), value(s("3 Mill Lane"))},
                                                  {s("zip"), value(s("BS1 4DJ"))}, {s("city"), value(s("Bristol"))}});
    d.h.guest(house_fixture::guest_no(2), s("01"), {{s("name2"), value(s("Chidi Okafor"))}, {s("street"), value(s("8 Marina Road"))},
                                                  {s("zip"), value(s("101241"))}, {s("city"), value(s("Lagos"))}});
    QStringList prices;
    for (int i = 1; i <= 45; ++i)
        prices << QStringLiteral("Price row %1").arg(i);
    const auto letter = [&](const char* reg, int guest, const QString& arrivals, const QString& price_rows) {
        d.h.insert(s("s_spool"), {{s("letter"), value(s("A01"))}, {s("language"), value(s("E "))}, {s("ident"), value(house_fixture::ident(s(reg)))},
                                  {s("reg"), value(s(reg))}, {s("copy"), value(s("1"))}, {s("count"), value(xbase::decimal(1))},
                                  {s("guest"), value(house_fixture::guest_no(guest))}, {s("user"), value(s("ANNA"))},
                                  {s("arrival"), value(arrivals)}, {s("pr_artd1"), value(price_rows)}});
    };
    letter("R1", 1, s("07/01/2030\r\n07/05/2030"), prices.join(s("\r\n")));
    letter("R2", 2, s("08/01/2030"), s("Bed in a dormitory"));
    const QString folder = d.h.root() + u'/';
    QDir(folder).mkpath(s("letters"));
    QVERIFY(QFile::copy(data::schema_loader::data_dir() + s("/layouts/letters/A01.hqr"), folder + s("letters/A01.hqr")));
    framework::g().run.g_appdirectory = folder;
    QStringList pdfs;
    export_link::set([&](report::export_request r) {
        report::render_request q;
        q.session = r.session;
        q.cursor = r.session->selected()->alias();
        q.variables = r.params;
        q.objects = r.objects;
        q.folder = folder;
        report::report_job job(q, r.layouts);
        const QString pdf = folder + QStringLiteral("out%1.pdf").arg(pdfs.size());
        QVERIFY(report::pdf_output::write(job, {.file = pdf, .range = {}}).written);
        pdfs << pdf;
    });
    d.ready();
    correspondence::s_spool f;
    f.start();
    QVERIFY(f.grouped());
    f.tick_print(0);
    d.answer = 0;   // the letters stay queued
    f.output(s("N"), s("Y"), false);
    QCOMPARE(pdfs.size(), 1);
    const QStringList pages = fixtures::pdf_pages(pdfs[0]);
    // The second letter begins a page of its own; where the first one's price rows break
    // onto a further page depends on the fonts the machine has, so the letters are read as
    // the pages before and from that page.
    qsizetype second = 0;
    while (second < pages.size() && !pages[second].contains(s("Okafor")))
        ++second;
    QVERIFY2(second >= 1 && second < pages.size(), qPrintable(pages.join(u'#')));
    const QString first_letter = pages.mid(0, second).join(u'\n');
    const QString second_letter = pages.mid(second).join(u'\n');
    QVERIFY2(pages[second].startsWith(s("Harbour Hostel")), qPrintable(pages[second]));
    for (const char* seen : {"Harbour Hostel", "12 Quay Street", "Anna Miller", "3 Mill Lane", "BS1 4DJ Bristol", "R1", "07/01/2030",
                             "07/05/2030", "Agreed prices", "Price row 1", "Price row 45"})
        QVERIFY2(first_letter.contains(s(seen)), qPrintable(s(seen) + u'\n' + first_letter));
    for (const char* seen : {"Harbour Hostel", "Chidi Okafor", "8 Marina Road", "101241 Lagos", "R2", "Bed in a dormitory"})
        QVERIFY2(second_letter.contains(s(seen)), qPrintable(s(seen) + u'\n' + second_letter));
    QVERIFY2(!second_letter.contains(s("Miller")), qPrintable(second_letter));

    f.i_spool_d->setCurrentIndex(f.i_spool_d->findText(s("02")));
    QCOMPARE(f.entries().size(), size_t(2));
    QCOMPARE(f.entries()[0].reg.trimmed(), s("R1"));
    f.recarray.assign(2, false);
    f.tick_print(0);
    f.output(s("N"), s("Y"), false);
    QCOMPARE(pdfs.size(), 2);
    const QString detail = fixtures::pdf_text(pdfs[1]);
    QVERIFY2(detail.contains(s("Anna Miller")) && !detail.contains(s("Okafor")), qPrintable(detail));
    export_link::set({});
}

QTEST_MAIN(test_letter_queue)
#include "test_letter_queue.moc"
