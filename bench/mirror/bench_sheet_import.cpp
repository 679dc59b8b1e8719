// The spreadsheet guest import: a sheet of 10,000 rows and 10 columns with 40 mapping
// expressions, imported as individuals (`bench_sheet_import ROWS` for another size). The
// floor: the least work that stores the same: the evaluator on the same 40 expressions over
// the same rows (the columns bound as variables), and per row the two commits the import
// makes, by raw SQL through SQLite's C API on the installation's own files (same
// journal and sync): the guest counter raised and committed, then a whole guest row of
// the import's (every column, its number the drawn one) inserted and committed.
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench_raw.h"
#include "bench_timing.h"
#include "data/schema_loader.h"
#include "engines/guests/sheet_import.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"
#include "platform/xbase/convert.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    auto inst = data::schema_loader::open(dir.path());
    db::session s(inst);
    const QString file = dir.filePath(QStringLiteral("guests.csv"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        for (int r = 0; r < rows; ++r)
            f.write(QStringLiteral("First%1;Last%1;Street %1;%2;City%3;+43 1 %1;p%1@example.org;AT;1980-01-%4;note %1\n")
                        .arg(r)
                        .arg(1000 + r % 9000)
                        .arg(r % 97)
                        .arg(1 + r % 28, 2, 10, QChar(u'0'))
                        .toUtf8());
    }
    guests::sheet_import imp(s, framework::g());
    if (!imp.load(file, 1))
        return 1;
    auto mapping = imp.targets(guests::sheet_import::kind::individuals);
    QStringList exprs;
    const auto set = [&](const QString& field, const QString& e) {
        for (auto& t : mapping)
            if (t.fieldname == field) {
                t.expr = e;
                exprs << e;
            }
    };
    set(QStringLiteral("masterkey"), QStringLiteral("(2) + (1)"));
    set(QStringLiteral("ind_first"), QStringLiteral("(1)"));
    set(QStringLiteral("ind_last"), QStringLiteral("(2)"));
    set(QStringLiteral("street"), QStringLiteral("(3)"));
    set(QStringLiteral("zip"), QStringLiteral("(4)"));
    set(QStringLiteral("city"), QStringLiteral("UPPER((5))"));
    set(QStringLiteral("phone"), QStringLiteral("(6)"));
    set(QStringLiteral("email"), QStringLiteral("LOWER((7))"));
    set(QStringLiteral("nation1"), QStringLiteral("(8)"));
    set(QStringLiteral("birth"), QStringLiteral("(9)"));
    set(QStringLiteral("match1"), QStringLiteral("UPPER((2))"));
    set(QStringLiteral("match2"), QStringLiteral("UPPER(LEFT((5), 5))"));
    for (int i = 1; i <= 14; ++i)
        set(QStringLiteral("user%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("IIF(LEN((%1)) > 3, SUBSTR((%1), 2, 8), (10))").arg(1 + i % 10));
    for (const char* f : {"salutation", "salut1", "language", "guestcode", "abc", "catclass", "state", "country", "phone2", "fax",
                          "nation2", "termch", "history", "editlock"})
        if (exprs.size() < 40)
            set(QString::fromLatin1(f), QStringLiteral("ALLTRIM(LEFT((10), 1))"));
    // the floor: the same expressions compiled once, the row's columns bound, nothing written
    std::vector<expr::program> programs;
    for (QString e : exprs) {
        for (int c = 10; c >= 1; --c)
            e.replace(QStringLiteral("(%1)").arg(c), QStringLiteral("(_col%1)").arg(c));
        programs.push_back(expr::program::compile_expression(e));
    }
    long long sum = 0, refused = 0;
    std::printf("%lld expressions\n", static_cast<long long>(exprs.size()));
    // one import first: the row the floor writes is one of its guests, whole
    imp.import(guests::sheet_import::kind::individuals, {}, mapping, QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("01"));
    // the floor's connections: one to each file it writes (the guests, the counter), set up as
    // the sessions' files; each commit syncs its one file, as the import's do
    bench::raw_writer f(inst->database_file(QStringLiteral("hqshared")));
    bench::raw_writer v(inst->database_file(QStringLiteral("hqvar")));
    QStringList columns;
    for (sqlite3_stmt* info = f.prepare("PRAGMA main.table_info(s_guest)"); sqlite3_step(info) == SQLITE_ROW;)
        if (const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1))); name != u"_recno")
            columns << u'"' + name + u'"';
    // one of the import's rows, every column as stored
    struct cell {
        int type;
        long long i;
        double d;
        QByteArray text;
    };
    std::vector<cell> model;
    {
        sqlite3_stmt* last = f.prepare(QStringLiteral("SELECT %1 FROM main.s_guest ORDER BY _recno DESC LIMIT 1").arg(columns.join(u',')).toUtf8().constData());
        if (sqlite3_step(last) != SQLITE_ROW)
            return 1;
        for (int i = 0; i < int(columns.size()); ++i)
            model.push_back({sqlite3_column_type(last, i), sqlite3_column_int64(last, i), sqlite3_column_double(last, i),
                             QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(last, i)), sqlite3_column_bytes(last, i))});
        sqlite3_reset(last);
    }
    const int guest_column = int(columns.indexOf(QStringLiteral("\"guest\"")));
    long long counter_row = 0;
    {
        sqlite3_stmt* c = v.prepare("SELECT rowid FROM c_number WHERE trim(field) = 'guest' ORDER BY rowid LIMIT 1");
        if (sqlite3_step(c) == SQLITE_ROW)
            counter_row = sqlite3_column_int64(c, 0);
        sqlite3_reset(c);
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    sqlite3_stmt* begin = f.prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = f.prepare("COMMIT");
    sqlite3_stmt* begin_counter = v.prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit_counter = v.prepare("COMMIT");
    sqlite3_stmt* raise = v.prepare("UPDATE c_number SET nnumber = nnumber + 1 WHERE rowid = ?");
    sqlite3_stmt* drawn = v.prepare("SELECT nnumber FROM c_number WHERE rowid = ?");
    sqlite3_stmt* insert =
        f.prepare(QStringLiteral("INSERT INTO main.s_guest (%1) VALUES (%2)").arg(columns.join(u','), marks.join(u',')).toUtf8().constData());
    const auto run = [](sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    };
    bench::compare(
        "(d) sheet import",
        [&] { imp.import(guests::sheet_import::kind::individuals, {}, mapping, QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("01")); },
        [&] {
            expr::context ctx(framework::settings().values);
            std::vector<xbase::value*> cols;
            for (int c = 1; c <= 10; ++c)
                cols.push_back(&ctx.variable(QStringLiteral("_col%1").arg(c)));
            ctx.set_function(QStringLiteral("getguestwithkey"), [](expr::args) { return xbase::value(QString()); });
            for (const QStringList& r : imp.rows()) {
                for (int c = 0; c < 10; ++c)
                    *cols[size_t(c)] = xbase::value(c < r.size() ? r[c] : QString());
                for (const expr::program& p : programs)
                    sum += xbase::to_text(p.run(ctx)).size();
                // the number drawn and committed, then the guest stored and committed
                run(begin_counter);
                sqlite3_bind_int64(raise, 1, counter_row);
                run(raise);
                sqlite3_bind_int64(drawn, 1, counter_row);
                const long long number = sqlite3_step(drawn) == SQLITE_ROW ? sqlite3_column_int64(drawn, 0) : 0;
                sqlite3_reset(drawn);
                run(commit_counter);
                run(begin);
                const QByteArray guest = xbase::padl(QString::number(number), 10).toUtf8();
                for (int i = 0; i < int(model.size()); ++i) {
                    const cell& m = model[size_t(i)];
                    if (i == guest_column)
                        sqlite3_bind_text(insert, i + 1, guest.constData(), int(guest.size()), SQLITE_TRANSIENT);
                    else if (m.type == SQLITE_INTEGER)
                        sqlite3_bind_int64(insert, i + 1, m.i);
                    else if (m.type == SQLITE_FLOAT)
                        sqlite3_bind_double(insert, i + 1, m.d);
                    else if (m.type == SQLITE_NULL)
                        sqlite3_bind_null(insert, i + 1);
                    else
                        sqlite3_bind_text(insert, i + 1, m.text.constData(), int(m.text.size()), SQLITE_STATIC);
                }
                if (!run(insert))
                    ++refused;
                run(commit);
            }
        },
        3, {"import", "evaluator"});
    if (refused > 0)
        std::printf("floor: %lld rows refused\n", refused);
    return sum > 0 && refused == 0 ? 0 : 1;
}
