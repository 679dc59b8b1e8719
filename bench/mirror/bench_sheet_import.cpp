// The spreadsheet guest import: a sheet of 10,000 rows and 10 columns with 40 mapping
// expressions, imported as individuals (`bench_sheet_import ROWS` for another size). The
// floor: the evaluator on the same 40 expressions over the same rows, the columns bound as
// variables, nothing written.
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "bench_timing.h"
#include "data/schema_loader.h"
#include "engines/sheet_import.h"
#include "framework/general_procedures.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"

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
    guests::sheet_import imp(s);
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
    long long sum = 0;
    std::printf("%lld expressions\n", static_cast<long long>(exprs.size()));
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
            }
        },
        3, {"import", "evaluator"});
    return sum > 0 ? 0 : 1;
}
