// The spreadsheet guest import: a sheet of 10,000 rows and 10 columns with 40 mapping
// expressions, imported as individuals (`bench_sheet_import ROWS` for another size). The
// floor (sheet_import_floor.cpp): the least work that stores the same: the 40 expressions
// worked out in plain code on each row, and per row the two commits the import makes, by raw
// SQL through SQLite's C API on the installation's own files (same journal and sync): the
// guest counter raised and committed, then the number sought and the guest row inserted in
// one commit, its mapped columns the row's, the others as the import stores them. One import
// of each side compared first (the tables written, every guest read back); wall, processor
// time and syncs of each side.
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "sheet_import_floor.h"
#include "data/schema_loader.h"
#include "engines/guests/sheet_import.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

int main(int argc, char* argv[])
{
    bench::sync_counter::install();
    QCoreApplication app(argc, argv);
    // the import's stamps (its user text and write time) the same in every round
    os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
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
    engines::guests::sheet_import imp(s, framework::g());
    if (!imp.load(file, 1))
        return 1;
    auto mapping = imp.targets(engines::guests::sheet_import::kind::individuals);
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
    // one import first, learnt by the floor (the columns the mapping leaves as the import
    // stores them); then one import of each side compared: the tables and rows written, the
    // guests read back
    const QString hqvar = inst->database_file(QStringLiteral("hqvar")), hqshared = inst->database_file(QStringLiteral("hqshared"));
    bench::sheet_import_floor floor(file, hqvar, hqshared, inst->database_file(QStringLiteral("hqfix")), framework::g().inst.g_home.toUtf8());
    const auto code = [&] {
        imp.import(engines::guests::sheet_import::kind::individuals, {}, mapping, framework::house_key(QStringLiteral("001"), QStringLiteral("001")), QStringLiteral("01"));
    };
    {
        bench::written_rows files({{"hqvar", hqvar}, {"hqshared", hqshared}});
        files.appended_only("s_guest");
        const long long code_first = floor.last_record() + 1;
        const QByteArray by_code = files.written_by(code);
        floor.learn("001", "001", code_first);
        const bench::answer code_rows = floor.rows(code_first);
        const long long floor_first = floor.last_record() + 1;
        const QByteArray by_floor = files.written_by([&] { floor.run(); });
        bench::expect_same("(d) sheet import, the tables written", bench::answer().line(by_code), bench::answer().line(by_floor));
        bench::expect_same("(d) sheet import, the guests", code_rows, floor.rows(floor_first));
        std::printf("%lld expressions; the import writes %s\n", static_cast<long long>(exprs.size()), by_code.constData());
    }
    bench::compare_measured("(d) sheet import", code, [&] { floor.run(); }, 3, {"import", "floor"});
    return 0;
}
