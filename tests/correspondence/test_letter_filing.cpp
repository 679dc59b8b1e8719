// Filed letter copies: two desks filing copies of the same reservation's letters at the same
// time get a position each (the position is drawn under the store's name lock); a name that
// leaves the folder is not filed.
#include <QtTest>

#include <atomic>
#include <thread>

#include "engines/correspondence/letter_output.h"
#include "fixtures/house_fixture.h"
#include "platform/db/session.h"

using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// Only the file name depends on n, so all the copies belong to reservation R1 and compete for
// positions in one sequence. Callers pass the folder with its trailing slash.
engines::correspondence::letter_document copy(const QString& folder, int n)
{
    return {framework::house_key(s("001"), s("001")), s("R1"), s("         1"), s("         1"), QStringLiteral("1-A01-%1.pdf").arg(n), folder,
            s("Confirmation"), s("ANNA      "), ymd(2031, 1, 9), xbase::datetime::from_parts(ymd(2031, 1, 9), 9)};
}

}  // namespace

class test_letter_filing : public QObject {
    Q_OBJECT

private slots:
    void two_desks_file_at_once();
    void name_outside_the_folder();
    void store_refuses_the_row();
};

void test_letter_filing::two_desks_file_at_once()
{
    house_fixture h;
    h.house();
    QTemporaryDir pdf;
    const QString folder = pdf.path() + u'/';
    constexpr int each = 15;
    std::atomic<int> filed{0};
    std::atomic<bool> go{false};
    // Runs on a thread of its own with a session of its own, as a separate desk would. Results
    // leave only through the atomic counter, and the checks wait for the main thread.
    const auto desk = [&](int first) {
        db::session own(h.installation());
        own.set_lock_timeout(20000);
        // Holds the first thread back until the second has been created too, so that their filings
        // overlap instead of running one after the other.
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < each; ++i)
            if (engines::correspondence::file_letter_document(own, copy(folder, first + i)).position > 0)
                ++filed;
    };
    // The starting numbers give the file names 0 to 14 and 100 to 114, so the desks never file the
    // same name and share nothing but the position sequence.
    std::thread one(desk, 0), two(desk, 100);
    go = true;
    one.join();
    two.join();
    QCOMPARE(filed.load(), 2 * each);
    QString positions;
    // The count of filed letters would not show a position given twice: with two letters at 7,
    // filed is still 30 but the distinct count is 29. Distinct 30 with lowest 1 and highest 30
    // rules out both duplicates and gaps.
    h.session().read_rows(s("SELECT COUNT(DISTINCT position), MIN(position), MAX(position) FROM s_auto WHERE identtype = 'RG'"), {},
                          [&](const std::vector<xbase::value>& r) {
                              for (const xbase::value& v : r)
                                  positions += v.number().normalized().to_qstring() + u' ';
                              return false;
                          });
    QCOMPARE(positions, s("30 1 30 "));
}

void test_letter_filing::name_outside_the_folder()
{
    house_fixture h;
    h.house();
    QTemporaryDir pdf;
    engines::correspondence::letter_document d = copy(pdf.path() + u'/', 1);
    d.file_name = s("../elsewhere.pdf");
    const engines::correspondence::filed_letter outside = engines::correspondence::file_letter_document(h.session(), d);
    QCOMPARE(outside.position, 0LL);
    // Position 0 also comes back when the store fails, so the failure has to be checked to tell
    // the two cases apart.
    QVERIFY(!outside.failure.store_failed());
    QString count;
    h.session().read_rows(s("SELECT COUNT(*) FROM s_auto"), {}, [&](const std::vector<xbase::value>& r) {
        count = r[0].number().normalized().to_qstring();
        return false;
    });
    QCOMPARE(count, s("0"));
}

// The store refuses the document row: no position, and the store's error comes back rather
// than a letter that was simply not filed.
void test_letter_filing::store_refuses_the_row()
{
    house_fixture h;
    h.house();
    QTemporaryDir pdf;
    // The condition holds for every row, so each insert into s_auto is refused until lift_refusal.
    h.refuse(s("s_auto"), s("INSERT"), s("1 = 1"));
    const engines::correspondence::filed_letter refused = engines::correspondence::file_letter_document(h.session(), copy(pdf.path() + u'/', 1));
    QCOMPARE(refused.position, 0LL);
    QVERIFY(refused.failure.store_failed());
    QVERIFY(refused.failure.store_error()->cause().contains(s("refused")));
    h.lift_refusal(s("s_auto"));
    const engines::correspondence::filed_letter filed = engines::correspondence::file_letter_document(h.session(), copy(pdf.path() + u'/', 2));
    // Position 1 shows that the refused attempt used up no number.
    QCOMPARE(filed.position, 1LL);
    QVERIFY(filed.failure.ok());
}

QTEST_GUILESS_MAIN(test_letter_filing)
#include "test_letter_filing.moc"
