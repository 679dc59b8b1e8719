// The unattended program's price update: after the downloads of a synchronisation run the
// formula prices of the houses that received bookings are recalculated on the program's own
// sessions, and what failed is written to the run log as one line per formula and a summary
// per house; nothing waits for an answer.
#include <QtTest>

#include "fixtures/test_store.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "shell/auto_program.h"
#include "shell/installation_setup.h"
#include "framework/nelv.h"
#include "engines/sync/house_walks.h"
#include "engines/sync/sync_run.h"

namespace {

const QString org = QStringLiteral("PFX");
const QString firm = QStringLiteral("001");

// Appends one row per call. The cursor is closed again by its alias, so the next call for the same
// table can open it under the same name.
void store(db::session& s, const QString& table, const std::vector<std::pair<QString, xbase::value>>& fields)
{
    db::cursor& c = s.open(table, QStringLiteral("fx_") + table, db::buffering::table);
    c.append();
    for (const auto& [f, v] : fields)
        c.replace(f, v);
    c.save();
    s.close(c.alias());
}

// The article is padded to 8 characters, the width used for the key. The query names no date, so
// the result is definite only while an article has a single row, as both have here. Without a row
// the default decimal comes back.
xbase::decimal price_of(db::session& s, const QString& article)
{
    xbase::decimal out;
    s.read_rows(QStringLiteral("SELECT pricea FROM s_pricelist WHERE org = ? AND firm = ? AND article = ?"),
                {xbase::value(org), xbase::value(firm), xbase::value(xbase::padr(article, 8))}, [&](const std::vector<xbase::value>& r) {
                    out = r[0].number();
                    return false;
                });
    return out;
}

}  // namespace

class test_formula_kovauto : public QObject {
    Q_OBJECT

private slots:
    // Runs after a failed check too. The sink holds a reference to the test's local list and must
    // not outlive it, and the fixed clock would otherwise carry over.
    void cleanup()
    {
        framework::run_log::set_sink({});
        os::clock::reset();
    }

    void update_after_downloads()
    {
        // Set before anything is stored or started, so the row dates, the program's idea of today
        // and the date in the log line agree.
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 30)));
        // Declared before the program, so the folder is removed only after the program object has
        // been destroyed.
        QTemporaryDir dir;
        shell::setup_options o;
        o.root = dir.path();
        test_store::place(o.root);
        o.supervisor_password = QStringLiteral("Secret1");
        {
            auto inst = shell::installation_setup::open(o).inst;
            db::session s(inst);
            const xbase::date today = xbase::date::from_ymd(2030, 6, 10);
            store(s, QStringLiteral("s_firm"), {{QStringLiteral("org"), org}, {QStringLiteral("firm"), firm}, {QStringLiteral("descript"), QStringLiteral("Formula house")}});
            // The house's only room, with 8 beds and no bookings, so 8 beds are free on each
            // night.
            store(s, QStringLiteral("s_room"), {{QStringLiteral("org"), org}, {QStringLiteral("firm"), firm}, {QStringLiteral("room"), QStringLiteral("1")},
                                                 {QStringLiteral("bed"), xbase::decimal(8)}, {QStringLiteral("rt"), xbase::decimal(1)}});
            const auto price = [&](const char* article, const char* formula, int days) {
                store(s, QStringLiteral("s_pricelist"),
                      {{QStringLiteral("org"), org}, {QStringLiteral("firm"), firm}, {QStringLiteral("article"), QString::fromLatin1(article)},
                       {QStringLiteral("pricedate"), today.add_days(days)}, {QStringLiteral("pricea"), xbase::decimal(10)},
                       {QStringLiteral("pfunction"), xbase::value::memo(QString::fromLatin1(formula))}});
            };
            // Dated tomorrow, so n is 2 and the formula reads the second day: 8 free beds * 3 =
            // 24, in place of the stored 10.
            price("FREE", "PRICE= a_free(n, 9) * 3", 1);
            // Ends in an operator with nothing after it, so it cannot be evaluated; the row must
            // keep its 10 and be reported under today's date.
            price("BROKEN", "PRICE= a_free(n, 9) *", 0);
        }

        shell::auto_program program(shell::start_arguments::parse({}), dir.path());
        QVERIFY(program.start());
        QStringList lines;
        // Set only after start(), so lines written while starting do not count in the checks
        // below.
        framework::run_log::set_sink([&lines](const QString&, const QString& text) { lines << text; });
        // a run whose downloads brought nothing recalculates nothing
        {
            nelv config(*program.session(), nelv::owner_info{QStringLiteral("m_internet"), true, {}, {}});
            engines::sync::sync_run::options so;
            so.root = dir.path();
            so.autorun = true;
            engines::sync::sync_run run(*program.session(), config, so);
            QCOMPARE(run.internet_do_all(), 1);
        }
        // A recalculation of this house would leave at least its summary line, so an empty list
        // shows that none took place.
        QVERIFY(lines.isEmpty());
        // Calls the step directly, with the house named as if it had received bookings. The key is
        // org and firm joined, "PFX001", while the log writes it as PFX/001.
        engines::sync::house_walks(program.session()->inst_ptr(), dir.path(), framework::g().user.g_user).update_prices({org + firm});
        // One line for the failing formula, then the summary of the house; FREE succeeds and gets
        // no line of its own.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Price formula failed: article BROKEN, date 20300610")), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(QStringLiteral("PFX/001: 2 formula prices, 1 changed, 1 failed")), qPrintable(lines[1]));
        QCOMPARE(price_of(*program.session(), QStringLiteral("FREE")), xbase::decimal(24));
        QCOMPARE(price_of(*program.session(), QStringLiteral("BROKEN")), xbase::decimal(10));
        QCOMPARE(framework::g().user.g_user.trimmed(), QStringLiteral("*KOVAUTO"));
        program.shutdown();
    }
};

// Creates no GUI application, so the update has to get through without any window.
QTEST_GUILESS_MAIN(test_formula_kovauto)
#include "test_formula_kovauto.moc"
