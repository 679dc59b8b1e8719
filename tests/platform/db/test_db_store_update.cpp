// An installation brought up to its schema on the database server, and the per-night totals
// that its PL/pgSQL triggers keep, against what the SQLite files' triggers keep for the same
// writes. Runs only where the test run started its server.
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <array>
#include <memory>

#include "data/schema_loader.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/cursor.h"
#include "platform/db/internal/night_totals_sql.h"
#include "platform/db/session.h"
#include "store_fixture.h"

using namespace db;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

std::shared_ptr<const schema> house_schema()
{
    return data::schema_loader::load(data::schema_loader::data_dir({}));
}

value num(const char* text) { return value(*decimal::parse(QString::fromLatin1(text))); }
value day(const char* yyyymmdd) { return value(date::from_dtos(QString::fromLatin1(yyyymmdd))); }

// A night's sums as stored: beds, extra beds, persons, extra persons, rt1 and extra rt2.
using sums = std::array<long long, 6>;

sums night_of(store& st, const char* yyyymmdd)
{
    const store::result r = st.rows("SELECT bg, be, pg, pe, g1, e2 FROM " + st.qualified(QStringLiteral("hqvar"), QStringLiteral("_hq_nights"))
                                        + " WHERE org = ? AND firm = ? AND regdate = ?",
                                    {sql_value::text("001"), sql_value::text("001"),
                                     sql_value::integer(date::from_dtos(QString::fromLatin1(yyyymmdd)).jdn())});
    sums s{};
    if (r.rows() == 1)
        for (int c = 0; c < 6; ++c)
            s[size_t(c)] = r.at(0, c).i;
    return s;
}

// The same bookings, changes and removals on either store; the totals after the inserts
// and at the end, and whether the totals still agree with the rows.
struct totals_seen {
    sums first_night_inserted, first_night_end, second_night_end;
    QStringList holders;            // night, guest, allotment rows, beds and rt1 booked
    long long mismatches = -1;
    long long mismatches_after_copy = -1;
};

QStringList holders_of(store& st)
{
    const store::result r = st.rows("SELECT regdate, guest_r, n, bg, g1 FROM "
                                        + st.qualified(QStringLiteral("hqvar"), QStringLiteral("_hq_night_holders"))
                                        + " ORDER BY regdate, guest_r",
                                    {});
    QStringList out;
    for (size_t i = 0; i < r.rows(); ++i)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(r.at(i, 0).i)
                   .arg(QString::fromUtf8(r.at(i, 1).t).trimmed())
                   .arg(r.at(i, 2).i)
                   .arg(r.at(i, 3).i)
                   .arg(r.at(i, 4).i);
    return out;
}

totals_seen book_and_change(store& st, const schema& s)
{
    store_test::table_in_store d(st, s.at(QStringLiteral("s_reser_d")));
    auto booking = [](const char* night, const char* quota, const char* reduce, const char* beds, int persons) {
        return std::map<QString, value>{{QStringLiteral("org"), value(QStringLiteral("001"))},
                                        {QStringLiteral("firm"), value(QStringLiteral("001"))},
                                        {QStringLiteral("regdate"), day(night)},
                                        {QStringLiteral("quota"), value(QString::fromLatin1(quota))},
                                        {QStringLiteral("reduce_q"), value(QString::fromLatin1(reduce))},
                                        {QStringLiteral("beds"), num(beds)},
                                        {QStringLiteral("number"), num(std::to_string(persons).c_str())},
                                        {QStringLiteral("rt1"), num("1.000")},
                                        {QStringLiteral("rt2"), num("0.500")}};
    };
    totals_seen seen;
    st.transaction([&] {
        d.insert(1, booking("20270110", "1", " ", "2.0", 2));
        d.insert(2, booking("20270110", "1", "N", "1.0", 1));   // an extra booking
        d.insert(3, booking("20270110", "0", " ", "5.0", 0));   // an allotment: not in the totals, a holder's night
        d.insert(4, booking("20270110", "1", " ", "3.0", 1), true);  // marked deleted
        d.insert(5, booking("20270111", "1", " ", "4.0", 2));
    });
    seen.first_night_inserted = night_of(st, "20270110");
    const table_def& def = d.layout.def();
    auto set = [&](const char* field, const value& v, long long recno) {
        const field_def& f = def.field(def.field_index(QString::fromLatin1(field)));
        st.run("UPDATE " + d.qualified + " SET " + field + " = ? WHERE _recno = ?",
               {field_codec::encode(f, f.conform(v, def.name()), d.layout.map()), sql_value::integer(recno)});
    };
    st.transaction([&] {
        set("beds", num("3.0"), 1);
        set("regdate", day("20270110"), 5);   // moves to the first night
        st.run("UPDATE " + d.qualified + " SET _del = 1 WHERE _recno = 2", {});
        st.run("UPDATE " + d.qualified + " SET _del = 0 WHERE _recno = 4", {});
        set("quota", value(QStringLiteral("0")), 4);  // becomes an allotment
        st.run("DELETE FROM " + d.qualified + " WHERE _recno = 1", {});
        set("number", num("3"), 5);
    });
    seen.first_night_end = night_of(st, "20270110");
    seen.second_night_end = night_of(st, "20270111");
    seen.holders = holders_of(st);
    seen.mismatches = night_totals_sql::mismatches(st, QStringLiteral("hqvar"));
    // Many rows in one statement (as the copy writes them): each row's triggers see the
    // rows before it, not those after.
    st.transaction([&] {
        st.exec("CREATE TEMP TABLE twin AS SELECT * FROM " + d.qualified);
        st.exec("UPDATE twin SET _recno = _recno + 100, ident = 'twin'");
        st.exec("INSERT INTO " + d.qualified + " SELECT * FROM twin ORDER BY _recno DESC");
        st.exec("DROP TABLE twin");
    });
    seen.mismatches_after_copy = night_totals_sql::mismatches(st, QStringLiteral("hqvar"));
    return seen;
}

constexpr long long house_beds = 10000;   // thousandths: ten beds in the house

// One workstation's booking of a bed on 10 January: the beds counted from the night's
// totals and the day row written in one write transaction, or refused when none is free.
// Returns true when booked.
bool book_last_bed(store& st, const schema& s, long long recno)
{
    store_test::table_in_store d(st, s.at(QStringLiteral("s_reser_d")));
    bool booked = false;
    st.transaction([&] {
        const long long taken = night_of(st, "20270110")[0];
        QThread::msleep(20);   // another workstation counts meanwhile
        if (house_beds - taken < 1000)
            return;
        d.insert(recno, {{QStringLiteral("org"), value(QStringLiteral("001"))},
                         {QStringLiteral("firm"), value(QStringLiteral("001"))},
                         {QStringLiteral("regdate"), day("20270110")},
                         {QStringLiteral("quota"), value(QStringLiteral("1"))},
                         {QStringLiteral("beds"), num("1.0")},
                         {QStringLiteral("number"), num("1")}});
        booked = true;
    });
    return booked;
}

}  // namespace

class test_db_store_update : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (store_test::pg_server().isEmpty())
            QSKIP("no database server in this run");
    }

    // Every table, the catalogue and the server's scripts made in one run; a second run
    // finds everything current and writes nothing.
    void made_once()
    {
        const auto s = house_schema();
        store_test::place server(QStringLiteral("postgresql"), s);
        auto st = server.open();
        QTemporaryDir dir;
        const installation inst(dir.path(), s);
        const update_report first = inst.update_store(*st);
        QCOMPARE(first.created_tables.size(), qsizetype(s->tables().size()));
        QVERIFY2(first.scripts_run.contains(QStringLiteral("hqvar.s_reser_d.sql")), qPrintable(first.scripts_run.join(u' ')));
        for (const table_def& t : s->tables())
            QVERIFY2(st->has_table(t.database(), t.name()), qPrintable(t.name()));
        QVERIFY(night_totals_sql::present(*st, QStringLiteral("hqvar")));
        const update_report again = inst.update_store(*st);
        QVERIFY2(!again.changed(), qPrintable(again.created_tables.join(u' ') + again.scripts_run.join(u' ')));
    }

    // The same writes give the same totals through the PL/pgSQL triggers as through the
    // SQLite triggers: bookings and extra bookings apart, allotments and deleted rows left
    // out, a change of beds, night, mark or kind moved between nights, a removal taken off;
    // the allotment holders' nights alike.
    void totals_as_on_the_files()
    {
        const auto s = house_schema();
        QTemporaryDir dir;
        auto inst = std::make_shared<installation>(dir.path(), s);
        inst->create_or_update();
        sqlite_store files(*inst, dir.filePath(QStringLiteral("scratch.db")));
        const totals_seen on_files = book_and_change(files, *s);

        store_test::place server(QStringLiteral("postgresql"), s);
        auto st = server.open();
        inst->update_store(*st);
        const totals_seen on_server = book_and_change(*st, *s);

        const sums inserted{2000, 1000, 2, 1, 1000, 500}, first_end{4000, 0, 3, 0, 1000, 0}, second_end{};
        QCOMPARE(on_files.first_night_inserted, inserted);
        QCOMPARE(on_files.first_night_end, first_end);
        QCOMPARE(on_files.second_night_end, second_end);
        QCOMPARE(on_files.mismatches, 0);
        QCOMPARE(on_server.first_night_inserted, inserted);
        QCOMPARE(on_server.first_night_end, first_end);
        QCOMPARE(on_server.second_night_end, second_end);
        QCOMPARE(on_server.mismatches, 0);
        QVERIFY(!on_files.holders.isEmpty());
        QCOMPARE(on_server.holders, on_files.holders);
        QCOMPARE(on_files.mismatches_after_copy, 0);
        QCOMPARE(on_server.mismatches_after_copy, 0);

        // Totals written past the triggers are found and made again at the next update.
        st->exec("UPDATE hqvar._hq_nights SET bg = bg + 5");
        QVERIFY(night_totals_sql::mismatches(*st, QStringLiteral("hqvar")) > 0);
        const update_report r = inst->update_store(*st);
        QCOMPARE(r.rebuilt_totals, QStringList{QStringLiteral("hqvar._hq_nights")});
        const sums doubled{8000, 0, 6, 0, 2000, 0};   // the rows and their twins
        QCOMPARE(night_of(*st, "20270110"), doubled);
    }

    // A changed declaration on a server that holds rows: a new field blank in them, a
    // number rescaled with rounding, a text widened (its tag made again), a new tag over a
    // computed key made with its column filled, a tag no longer declared dropped; a key the
    // stored rows repeat refused as unique, with nothing of the update kept.
    // What the check of the totals against the rows counts, on either store: each night or
    // holder's night whose stored sums differ from the rows' once, a stored night of zeros
    // without rows none, and the totals made again from the rows agree.
    void totals_checked_against_the_rows_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<long long>("wrong");
        // {nights} and {holders} the two totals tables, as each store names them
        const QString first = QString::number(date::from_dtos(QStringLiteral("20270110")).jdn());
        const QString empty = QString::number(date::from_dtos(QStringLiteral("20270301")).jdn());
        QTest::newRow("as the rows") << QString() << 0LL;
        QTest::newRow("a night's beds") << "UPDATE {nights} SET bg = bg + 5 WHERE regdate = " + first << 1LL;
        QTest::newRow("a night gone") << "DELETE FROM {nights} WHERE regdate = " + first << 1LL;
        QTest::newRow("a night without rows") << "INSERT INTO {nights} (org, firm, regdate, bg) VALUES ('001', '001', " + empty + ", 1000)" << 1LL;
        QTest::newRow("zeros without rows") << "INSERT INTO {nights} (org, firm, regdate) VALUES ('001', '001', " + empty + ")" << 0LL;
        QTest::newRow("a holder's night") << QStringLiteral("UPDATE {holders} SET n = n + 1") << 1LL;
        QTest::newRow("a night and a holder's") << "UPDATE {nights} SET pg = pg + 1 WHERE regdate = " + first + "; UPDATE {holders} SET bg = bg + 1"
                                                << 2LL;
    }
    void totals_checked_against_the_rows()
    {
        QFETCH(QString, tamper);
        QFETCH(long long, wrong);
        const auto s = house_schema();
        QTemporaryDir dir;
        auto inst = std::make_shared<installation>(dir.path(), s);
        inst->create_or_update();
        sqlite_store files(*inst, dir.filePath(QStringLiteral("scratch.db")));
        store_test::place server(QStringLiteral("postgresql"), s);
        auto on_server = server.open();
        inst->update_store(*on_server);
        for (store* st : {static_cast<store*>(&files), on_server.get()}) {
            book_and_change(*st, *s);
            QCOMPARE(holders_of(*st).size(), qsizetype(1));
            const auto named = [&](const char* table) { return QString::fromStdString(st->qualified(QStringLiteral("hqvar"), QString::fromLatin1(table))); };
            const QString sql = QString(tamper).replace(QStringLiteral("{nights}"), named("_hq_nights")).replace(QStringLiteral("{holders}"), named("_hq_night_holders"));
            for (const QString& statement : sql.split(QStringLiteral("; "), Qt::SkipEmptyParts))
                st->exec(statement.toStdString());
            QCOMPARE(night_totals_sql::mismatches(*st, QStringLiteral("hqvar")), wrong);
            night_totals_sql::rebuild(*st, QStringLiteral("hqvar"));
            QCOMPARE(night_totals_sql::mismatches(*st, QStringLiteral("hqvar")), 0LL);
        }
    }

    // Saves that sum their new day rows themselves (the insert trigger stood aside) and, in the
    // same transaction, writes the triggers must take: a save of fewer rows, the session's SQL,
    // a save of extra bookings alone (no holders' read), a save whose first row is an
    // allotment. The totals agree with the rows on either store.
    void triggers_back_within_the_transaction()
    {
        const auto s = house_schema();
        for (const QString& kind : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
            QTemporaryDir dir;
            store_test::place server(kind, s);
            if (kind == QLatin1String("postgresql"))
                test_store::write_store_file(dir.path(), server.address().value(2));
            auto inst = std::make_shared<installation>(dir.path(), s);
            std::unique_ptr<store> check;
            if (kind == QLatin1String("postgresql")) {
                check = server.open();
                inst->update_store(*check);
            } else {
                inst->create_or_update();
                check = std::make_unique<sqlite_store>(*inst, dir.filePath(QStringLiteral("check.db")));
            }
            {
                session ses(inst);
                cursor& d = ses.open(QStringLiteral("s_reser_d"));
                int made = 0;
                auto append = [&](int night, const char* quota, const char* reduce, const char* guest) {
                    d.append();
                    d.replace(QStringLiteral("org"), QStringLiteral("001"));
                    d.replace(QStringLiteral("firm"), QStringLiteral("001"));
                    d.replace(QStringLiteral("ident"), QStringLiteral("T%1").arg(++made));
                    d.replace(QStringLiteral("position"), num("1"));
                    d.replace(QStringLiteral("regdate"), value(date::from_dtos(QStringLiteral("20270110")).add_days(night)));
                    d.replace(QStringLiteral("guest_r"), QString::fromLatin1(guest));
                    d.replace(QStringLiteral("quota"), QString::fromLatin1(quota));
                    d.replace(QStringLiteral("reduce_q"), QString::fromLatin1(reduce));
                    d.replace(QStringLiteral("beds"), num("1.0"));
                    d.replace(QStringLiteral("number"), num("1"));
                    d.replace(QStringLiteral("rt1"), num("1.000"));
                };
                ses.begin();
                append(0, "0", " ", "7");   // guest 7 holds nights 0 and 1
                append(1, "0", " ", "7");
                ses.save({&d});
                for (int n = 0; n < 5; ++n)
                    append(n, "1", " ", "7");   // summed by the save
                ses.save({&d});
                append(2, "1", " ", "8");       // the triggers' again
                ses.save({&d});
                ses.execute(QStringLiteral("INSERT INTO s_reser_d (org, firm, ident, position, regdate, guest_r, quota, reduce_q, beds, number, rt1)"
                                           " VALUES ('001', '001', 'SQL1', 1, ?, '7', '1', ' ', ?, 2, ?)"),
                            {value(date::from_dtos(QStringLiteral("20270111"))), num("2.0"), num("1.000")});
                for (int n = 0; n < 4; ++n)
                    append(n, "1", "N", "9");   // extra bookings alone
                ses.save({&d});
                append(3, "1", " ", "8");
                ses.save({&d});
                append(4, "0", " ", "9");       // an allotment first, then bookings
                for (int n = 0; n < 4; ++n)
                    append(n, "1", " ", "9");
                ses.save({&d});
                append(0, "1", " ", "7");
                ses.save({&d});
                ses.commit();
            }
            check->open_database(QStringLiteral("hqvar"));
            QCOMPARE(night_totals_sql::mismatches(*check, QStringLiteral("hqvar")), 0LL);
            // Night 1: guest 7's booking and SQL row, extra booking, guest 9's booking.
            const sums night1 = night_of(*check, "20270111");
            QCOMPARE(night1[0], 4000LL);
            QCOMPARE(night1[1], 1000LL);
            const sums night0 = night_of(*check, "20270110");
            QCOMPARE(night0[0], 3000LL);
        }
    }

    void declaration_changed()
    {
        auto v1 = std::make_shared<schema>();
        v1->add(table_def::parse(QStringLiteral("table t_room\nfield code C 4\nfield rate N 7 2\n"
                                                "tag code = code\ntag rate = STR(rate,7,0)\n"),
                                 QStringLiteral("hqfix")));
        store_test::place server(QStringLiteral("postgresql"), v1);
        auto st = server.open();
        QTemporaryDir dir;
        installation(dir.path(), v1).update_store(*st);
        {
            store_test::table_in_store t(*st, v1->at(QStringLiteral("t_room")));
            t.insert(1, {{QStringLiteral("code"), value(QStringLiteral("ab"))}, {QStringLiteral("rate"), num("12.35")}});
            t.insert(2, {{QStringLiteral("code"), value(QStringLiteral("Cd"))}, {QStringLiteral("rate"), num("-0.05")}});
        }

        auto v2 = std::make_shared<schema>();
        v2->add(table_def::parse(QStringLiteral("table t_room\nfield code C 6\nfield rate N 7 1\nfield floor C 2\n"
                                                "tag code = code\ntag upper = UPPER(code)\n"),
                                 QStringLiteral("hqfix")));
        const update_report r = installation(dir.path(), v2).update_store(*st);
        QCOMPARE(r.added_fields, QStringList{QStringLiteral("hqfix.t_room.floor")});
        // The index of code is made again too: its field is wider.
        QCOMPARE(r.rebuilt_tags, (QStringList{QStringLiteral("hqfix.t_room.code"), QStringLiteral("hqfix.t_room.upper")}));
        QCOMPARE(r.dropped_tags, QStringList{QStringLiteral("hqfix.t_room.rate")});
        store_test::table_in_store t(*st, v2->at(QStringLiteral("t_room")));
        QCOMPARE(t.column_in_order(QStringLiteral("upper"), QStringLiteral("code")),
                 (QStringList{QStringLiteral("ab    "), QStringLiteral("Cd    ")}));
        QCOMPARE(t.column_in_order(QStringLiteral("code"), QStringLiteral("rate")),
                 (QStringList{QStringLiteral("-0.1"), QStringLiteral("12.4")}));
        QCOMPARE(t.column_in_order(QStringLiteral("code"), QStringLiteral("floor")),
                 (QStringList{QStringLiteral("  "), QStringLiteral("  ")}));
        QVERIFY(!installation(dir.path(), v2).update_store(*st).changed());

        // A unique tag over keys the rows repeat: refused, and the field added with it
        // is not kept either (one server transaction).
        t.insert(3, {{QStringLiteral("code"), value(QStringLiteral("ab"))}});
        auto v3 = std::make_shared<schema>();
        v3->add(table_def::parse(QStringLiteral("table t_room\nfield code C 6\nfield rate N 7 1\nfield floor C 2\n"
                                                "field wing C 1\ntag code unique = code\ntag upper = UPPER(code)\n"),
                                 QStringLiteral("hqfix")));
        try {
            installation(dir.path(), v3).update_store(*st);
            QFAIL("a unique tag over repeated keys was made");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::unique);
        }
        const store::result cols = st->rows(
            "SELECT count(*) FROM information_schema.columns WHERE table_schema = 'hqfix' AND table_name = 't_room' AND column_name = 'wing'",
            {});
        QCOMPARE(cols.at(0, 0).i, 0);
    }

    // Ten workstations book the last three beds of a night at once, each counting from
    // the totals and writing in one transaction: three get a bed, seven are told there is
    // none, and no bed is booked twice. On the files BEGIN IMMEDIATE gives each its turn,
    // on the server the writer's lock does.
    void ten_book_the_last_beds_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& k : store_test::kinds())
            QTest::newRow(qPrintable(k)) << k;
    }
    void ten_book_the_last_beds()
    {
        QFETCH(QString, kind);
        const auto s = house_schema();
        store_test::place where(kind, s);
        const QStringList address = where.address();
        installation inst(address.value(1), s);
        auto st = where.open();
        if (kind == QLatin1String("sqlite"))
            inst.create_or_update();
        else
            inst.update_store(*st);
        {
            store_test::table_in_store d(*st, s->at(QStringLiteral("s_reser_d")));
            st->transaction([&] {
                d.insert(1, {{QStringLiteral("org"), value(QStringLiteral("001"))},
                             {QStringLiteral("firm"), value(QStringLiteral("001"))},
                             {QStringLiteral("regdate"), day("20270110")},
                             {QStringLiteral("quota"), value(QStringLiteral("1"))},
                             {QStringLiteral("beds"), num("7.0")},
                             {QStringLiteral("number"), num("7")}});
            });
        }
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < 10; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("book"), QString::number(i + 2)} + address);
            QVERIFY(p->waitForStarted());
            desks.push_back(std::move(p));
        }
        for (auto& p : desks)   // every desk connected and waiting
            QVERIFY2(p->waitForReadyRead(20000), qPrintable(p->readAllStandardError()));
        for (auto& p : desks)
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        for (auto& p : desks) {   // all at once
            p->write("go\n");
            QVERIFY(p->waitForBytesWritten(5000));
        }
        int booked = 0, refused = 0;
        for (auto& p : desks) {
            QVERIFY(p->waitForFinished(30000));
            const QByteArray said = p->readAllStandardOutput().trimmed();
            QVERIFY2(p->exitCode() == 0, qPrintable(said + p->readAllStandardError()));
            booked += said == "booked";
            refused += said == "refused";   // each desk reports what it got
        }
        QCOMPARE(booked, 3);
        QCOMPARE(refused, 7);
        QCOMPARE(night_of(*st, "20270110")[0], house_beds);
        QCOMPARE(st->rows("SELECT count(*), CAST(sum(beds) AS BIGINT) FROM " + st->qualified(QStringLiteral("hqvar"), QStringLiteral("s_reser_d")), {})
                     .at(0, 1)
                     .i,
                 house_beds);
        QCOMPARE(night_totals_sql::mismatches(*st, QStringLiteral("hqvar")), 0);
    }
};

// A workstation booking a bed when told to go (see ten_book_the_last_beds).
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("book")) {
        std::shared_ptr<installation> inst;
        const auto s = house_schema();
        auto st = store_test::place::opened_elsewhere(args.mid(3), s, inst);
        st->open_database(QStringLiteral("hqvar"));
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char go[8];
        if (!std::fgets(go, sizeof go, stdin))
            return 3;
        try {
            std::fputs(book_last_bed(*st, *s, args.value(2).toLongLong()) ? "booked\n" : "refused\n", stdout);
        } catch (const error& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 2;
        }
        return 0;
    }
    test_db_store_update t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_db_store_update.moc"
