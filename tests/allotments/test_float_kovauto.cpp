// The unattended program's floating recalculation: after the downloads each house's floats
// are recalculated on a session of their own; a night that cannot be saved ends that
// house's run with its text in the run log and the error file, and nothing waits for an
// answer: the next house is recalculated all the same.
#include <QtTest>

#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/error_handler.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "shell/auto_program.h"
#include "shell/installation_setup.h"
#include "engines/sync/house_walks.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const xbase::date today = xbase::date::from_ymd(2030, 6, 10);

void store(db::session& ses, const QString& table, const std::vector<std::pair<QString, xbase::value>>& fields)
{
    db::cursor& c = ses.open(table, s("fx_") + table, db::buffering::table);
    c.append();
    for (const auto& [f, v] : fields)
        c.replace(f, v);
    c.save();
    ses.close(c.alias());
}

// A house of 6 one-bed rooms and an allotment that floats at half its free beds over three
// nights, on the second with a minimum of `minimum` (which the free beds cap).
void house(db::session& ses, const QString& firm, int minimum)
{
    const QString org = s("FLT");
    store(ses, s("s_firm"), {{s("org"), org}, {s("firm"), firm}, {s("descript"), s("Float house")}});
    for (int r = 1; r <= 6; ++r)
        store(ses, s("s_room"), {{s("org"), org}, {s("firm"), firm}, {s("room"), QString::number(r)},
                                  {s("bed"), xbase::decimal(1)}, {s("rt"), xbase::decimal(1)}});
    const QString ident = xbase::padr(s("Q1"), 17);
    store(ses, s("s_quota"), {{s("org"), org}, {s("firm"), firm}, {s("ident"), ident}, {s("arrival"), today},
                               {s("departure"), today.add_days(3)}, {s("nights"), 3}, {s("freebeds"), true},
                               {s("qnam_0"), s("Beds")}, {s("qnb0"), xbase::decimal(1)}});
    for (int n = 0; n < 3; ++n)
        store(ses, s("s_quota_d"), {{s("org"), org}, {s("firm"), firm}, {s("ident"), ident}, {s("regdate"), today.add_days(n)},
                                     {s("quota_0"), xbase::decimal(1)}, {s("float0"), xbase::decimal(50)},
                                     {s("floatmin0"), xbase::decimal(n == 1 ? minimum : 0)}});
}

QString counts(db::session& ses, const QString& firm)
{
    QStringList out;
    ses.read_rows(s("SELECT quota_0 FROM s_quota_d WHERE org = ? AND firm = ? ORDER BY regdate"), {s("FLT"), firm},
                  [&](const std::vector<xbase::value>& r) {
                      out << r[0].number().normalized().to_qstring();
                      return true;
                  });
    return out.join(u',');
}

}  // namespace

class test_float_kovauto : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        framework::run_log::set_sink({});
        os::clock::reset();
    }

    void failed_house_ends_alone()
    {
        os::clock::set(QDateTime(today.to_qdate(), QTime(9, 30)));
        QTemporaryDir dir;
        shell::setup_options o;
        o.root = dir.path();
        test_store::place(o.root);
        o.supervisor_password = s("Secret1");
        {
            auto inst = shell::installation_setup::open(o).inst;
            db::session ses(inst);
            house(ses, s("001"), 40);
            house(ses, s("002"), 40);
            // The first house's second night cannot be saved.
            fixtures::house_fixture::refuse(*inst, dir.path(), s("s_quota_d"), s("UPDATE"),
                                            s("NEW.firm = '001' AND NEW.quota_0 = 6"));
        }
        shell::auto_program program(shell::start_arguments::parse({}), dir.path());
        QVERIFY(program.start());
        QStringList lines;
        framework::run_log::set_sink([&lines](const QString&, const QString& text) { lines << text; });
        engines::sync::house_walks walks(program.session()->inst_ptr(), dir.path(), s("*KOVAUTO"));
        walks.set_error_file(framework::unattended_log_file());
        walks.update_floats({s("FLT001"), s("FLT002")});
        QCOMPARE(counts(*program.session(), s("001")), s("3,1,1"));
        QCOMPARE(counts(*program.session(), s("002")), s("3,6,3"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(s("Error:")) && lines[0].contains(s("Table: s_quota_d")), qPrintable(lines[0]));
        QFile errors(framework::unattended_log_file());
        QVERIFY(errors.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(errors.readAll()).contains(s("Float update")));
        program.shutdown();
    }
};

QTEST_GUILESS_MAIN(test_float_kovauto)
#include "test_float_kovauto.moc"
