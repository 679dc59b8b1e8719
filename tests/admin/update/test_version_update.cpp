// The start-up version update with the data administration's programs and fixture packages:
// the steps in order, a rerun after a failure skipping the steps done, the second data set,
// and a second starter while an update runs.
#include <QDir>
#include <QtTest>

#include "app/every_form.h"
#include "engines/common/custom_package.h"
#include "fixtures/house_fixture.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/installation_lock.h"
#include "platform/db/session.h"
#include "shell/version_update.h"
#include "fixtures/test_store.h"

using fixtures::house_fixture;
using xbase::value;

namespace {

// Runs the whole version update from 2.11.0 on a temporary house and judges it by its traces: the
// outcome, the list of finished steps in the settings, the stored version and the width of the day
// view. The width shows whether the data fix ran, because each test sets it below the 900 the fix
// brings. The package for the last step is written by the test itself, so leaving it out makes the
// update fail at a known point. update_house prepares the house and starts the update; the tests
// vary the package, the second data set and the lock.
QString s(const char* t) { return QString::fromLatin1(t); }

void put(db::session& ss, const QString& table, const std::vector<std::pair<const char*, value>>& f)
{
    // The record must be appended before the fields are set, since replace works on the cursor's
    // current record. Closing at the end frees the alias for the next call.
    db::cursor& c = ss.open(table, s("put"));
    c.append();
    for (const auto& [name, v] : f)
        c.replace(s(name), v);
    c.save();
    ss.close(s("put"));
}

// The package of the 2.11.0 step: raises the version and brings a text.
void make_package(const house_fixture& h, const QString& program_folder)
{
    // The folder name has to agree with the step recorded as updatec:custom212; without this
    // folder the update stops there.
    const QString folder = program_folder + s("/update/custom212");
    QDir().mkpath(folder);
    engines::common::custom_package p(folder, h.installation());
    p.make_empty();
    db::session ps(p.store());
    put(ps, s("c_genera"), {{"field", value(s("version"))}, {"code", value(s("2.12.0"))}});
    put(ps, s("c_label"), {{"section", value(s("FC"))}, {"form", value(s("zzpkg"))}, {"language", value(s("E "))}, {"label", value(s("from the package"))}});
}

long long day_view_width(db::session& ss)
{
    db::cursor& c = ss.query(s("w"), s("SELECT widthform FROM c_label WHERE section = ? AND form = ?"), {value(s("FC")), value(s("a_dayview"))});
    // A missing row gives -1, which cannot be mistaken for a stored width.
    const long long w = c.eof() ? -1 : c.get(0).number().to_int();
    ss.close(s("w"));
    return w;
}

void set_day_view_width(db::session& ss, int w)
{
    // This changes existing rows only. A data set without the a_dayview row needs put instead, as
    // the second data set does.
    ss.execute(s("UPDATE c_label SET widthform = ? WHERE section = ? AND form = ?"), {value::integer(w), value(s("FC")), value(s("a_dayview"))});
}

struct update_house {
    house_fixture h;
    QString folder;
    // h is declared before folder and so is built first, which the path taken from h.root() relies
    // on.
    update_house() : folder(h.root() + s("/prog"))
    {
        QDir().mkpath(folder);
        app::install_version_programs();
        // The starting version is written both to the settings and to the globals. The width of
        // 500 lies below 900, so the fix has something to change.
        framework::general_settings::write(h.session(), s("version"), s("2.11.0"));
        set_day_view_width(h.session(), 500);
        framework::g().inst.g_version = s("2.11.0");
    }
    // Each call starts again from 2.11.0 with newly made programs, so a rerun can know of finished
    // steps only through what the house has stored. Without an argument only the main data set is
    // updated.
    shell::update_result run(std::function<std::unique_ptr<shell::update_programs>()> second = {})
    {
        const auto programs = shell::version_update::programs_for(h.installation(), folder);
        shell::version_update::options o;
        o.root = h.root();
        o.program_folder = folder;
        // The wait for another starter is kept to 300 ms so that the busy case ends quickly.
        o.wait_ms = 300;
        o.second_set = std::move(second);
        return shell::version_update::run(s("2.11.0"), *programs, o);
    }
    // The finished steps, in order and joined by semicolons; empty as long as none has run.
    QString record() { return framework::general_settings::text(h.session(), s("upd2.11.0")).trimmed(); }
};

}  // namespace

class test_version_update : public QObject {
    Q_OBJECT
private slots:
    void steps_in_order_and_a_rerun_skips_those_done()
    {
        update_house u;
        // the package is not there yet: the update stops at it, the steps before it are recorded
        shell::update_result r = u.run();
        QCOMPARE(r.outcome, shell::update_outcome::failed);
        QVERIFY(r.message.contains(s("custom212")));
        QCOMPARE(u.record(), s("updatedb;updatef2120"));
        QCOMPARE(day_view_width(u.h.session()), 900LL);
        QCOMPARE(framework::g().inst.g_version, s("2.11.0"));
        // the fix does not run again: a width set back meanwhile stays
        set_day_view_width(u.h.session(), 600);
        make_package(u.h, u.folder);
        r = u.run();
        QCOMPARE(r.outcome, shell::update_outcome::updated);
        QCOMPARE(r.message, s("Nelv software updated successfully."));
        QCOMPARE(u.record(), s("updatedb;updatef2120;updatec:custom212"));
        QCOMPARE(day_view_width(u.h.session()), 600LL);
        QCOMPARE(framework::general_settings::text(u.h.session(), s("version")).trimmed(), s("2.12.0"));
        // The version reached has a row with steps of its own, so the chain of updates does not
        // end at 2.12.0.
        QVERIFY(!shell::version_update::row_for(s("2.12.0"))->steps.empty());
    }

    void the_second_data_set_gets_the_same_steps()
    {
        if (test_store::on_server())
            QSKIP("the second data set lies in the installation's own files");
        update_house u;
        make_package(u.h, u.folder);
        // The second set shares the root folder with the main one and is told apart by the name
        // BACK. Its tables must be created before a session can fill them.
        auto back = std::make_shared<db::installation>(u.h.root(), house_fixture::schema(), QString(), s("BACK"));
        back->create_or_update();
        {
            db::session bs(back);
            put(bs, s("c_label"), {{"section", value(s("FC"))}, {"form", value(s("a_dayview"))}, {"language", value(s("E "))}, {"widthform", value::integer(300)}});
            put(bs, s("s_entrance"), {{"header", value(s("its own tour"))}});
        }
        put(u.h.session(), s("s_entrance"), {{"header", value(s("the main tour"))}});
        // The second set's programs are made by a callback, which uses back and u while run is
        // still going on.
        const shell::update_result r = u.run([&] { return shell::version_update::programs_for(back, u.folder); });
        QCOMPARE(r.outcome, shell::update_outcome::updated);
        db::session bs(back);
        QCOMPARE(day_view_width(bs), 900LL);
        QCOMPARE(framework::general_settings::text(bs, s("version")).trimmed(), s("2.12.0"));
        // The second set keeps its own record of steps, with the same three entries as the main
        // one.
        QCOMPARE(framework::general_settings::text(bs, s("upd2.11.0")).trimmed(), s("updatedb;updatef2120;updatec:custom212"));
        // the welcome tour is the main set's; the rest of its data stays its own
        QStringList theirs, ours;
        // The query stands on its first row, so eof decides whether the loop starts and skip
        // whether it goes on. Sorting by header makes the two lists comparable whatever order the
        // rows are stored in.
        for (bool on = !bs.query(s("tour"), s("SELECT header FROM s_entrance ORDER BY header")).eof(); on; on = bs.at(s("tour")).skip())
            theirs << bs.at(s("tour")).get(0).text().trimmed();
        db::session& main = u.h.session();
        for (bool on = !main.query(s("tour"), s("SELECT header FROM s_entrance ORDER BY header")).eof(); on; on = main.at(s("tour")).skip())
            ours << main.at(s("tour")).get(0).text().trimmed();
        QCOMPARE(theirs, ours);
        // Equal lists would also result if the tours had been merged into both sets; this shows
        // that the second set's own tour was replaced.
        QVERIFY(!theirs.contains(s("its own tour")));
    }

    void a_second_starter_waits_and_gives_up()
    {
        update_house u;
        make_package(u.h, u.folder);
        // This lock plays the first starter. It uses the same root and the name _update, so the
        // run below finds it taken, waits out its 300 ms and reports busy.
        db::installation_lock first(u.h.root(), s("_update"));
        QVERIFY(first.try_lock());
        const shell::update_result r = u.run();
        QCOMPARE(r.outcome, shell::update_outcome::busy);
        QCOMPARE(u.record(), QString());  // nothing ran
        first.unlock();
        // Once the lock is free the same house updates normally, so the refused attempt left
        // nothing behind that blocks a later one.
        QCOMPARE(u.run().outcome, shell::update_outcome::updated);
    }
};

QTEST_GUILESS_MAIN(test_version_update)
#include "test_version_update.moc"
