// The guest pass of the import from another installation: 50,000 source guests against a
// guest file of 300,000, 20 % of the source guests without a link, the candidate condition
// "*SOUND .OR. *ZIP" (`bench_guest_import SOURCE LOCAL` for other sizes). The floor
// (guest_import_floor.cpp): the source guests read raw from the source's file, one look-up
// by the link per source guest, and per unlinked one its last name's sound worked out in
// plain code, its candidates read through the guest file's sound and post-code indexes and
// the matching tests run on them, through the sqlite3 C API on the same files. Unlinked
// source guests whose candidates the tests leave open are skipped (silent), so the pass
// writes nothing and each round does the same work; each side's candidates compared first.
#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench_timing.h"
#include "guest_import_floor.h"
#include "data/schema_loader.h"
#include "engines/guests/guest_import.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

QString number(int n) { return xbase::padl(QString::number(n), 10); }
// Names of letters, so that their sounds spread as real names do (about 5,000 of them).
QString last_name(int n)
{
    static const char* c = "BCDFGHKLMNPRSTVZ";
    static const char* v = "AEIOU";
    int k = n % 5003;
    QString s;
    for (int i = 0; i < 3; ++i) {
        s += QChar::fromLatin1(c[k % 16]);
        k /= 16;
        s += QChar::fromLatin1(v[k % 5]).toLower();
        k /= 5;
    }
    return s;
}
QString zip(int n) { return QString::number(10000 + n % 8999); }

void fill(db::session& s, const QString& org, int n, int from = 1)
{
    db::cursor& g = s.open(QStringLiteral("s_guest"), QStringLiteral("fill"));
    s.begin();
    for (int i = from; i < from + n; ++i) {
        g.append();
        g.replace(QStringLiteral("org"), xbase::value(org));
        g.replace(QStringLiteral("firm"), xbase::value(QStringLiteral("001")));
        g.replace(QStringLiteral("guest"), xbase::value(number(i)));
        g.replace(QStringLiteral("lastname"), xbase::value(last_name(i)));
        g.replace(QStringLiteral("name1"), xbase::value(last_name(i)));
        g.replace(QStringLiteral("zip"), xbase::value(zip(i)));
        g.replace(QStringLiteral("phone"), xbase::value(QStringLiteral("555%1").arg(i)));
        if (i % 1000 == 0)
            g.save();
    }
    g.save();
    s.commit();
    s.close(QStringLiteral("fill"));
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int sources = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int locals = argc > 2 ? std::atoi(argv[2]) : 300000;
    QTemporaryDir own_dir, src_dir;
    auto own = data::schema_loader::open(own_dir.path());
    auto src = data::schema_loader::open(src_dir.path());
    db::session s(own), o(src);
    fill(s, QStringLiteral("001"), locals);
    fill(o, QStringLiteral("002"), sources, locals + 1);
    // 80 % linked already
    {
        db::cursor& a = s.open(QStringLiteral("s_guest_a"), QStringLiteral("links"));
        s.begin();
        for (int i = 0; i < sources; ++i) {
            if (i % 5 == 0)
                continue;
            a.append();
            a.replace(QStringLiteral("org"), xbase::value(QStringLiteral("001")));
            a.replace(QStringLiteral("firm"), xbase::value(QStringLiteral("001")));
            a.replace(QStringLiteral("guest"), xbase::value(number(i + 1)));
            a.replace(QStringLiteral("suborg"), xbase::value(QStringLiteral("002")));
            a.replace(QStringLiteral("subfirm"), xbase::value(QStringLiteral("001")));
            a.replace(QStringLiteral("subguest"), xbase::value(number(locals + 1 + i)));
            if (i % 1000 == 0)
                a.save();
        }
        a.save();
        s.commit();
        s.close(QStringLiteral("links"));
    }
    s.execute(QStringLiteral("INSERT INTO s_firm (org, firm, orgc, firmc, descript, fuser12) VALUES ('009', '001', '002', '001', 'Source', ?)"),
              {xbase::value(src_dir.path())});
    s.execute(QStringLiteral("INSERT INTO c_code (field, code, control) VALUES ('sql', '0', '*SOUND .OR. *ZIP')"));
    s.execute(QStringLiteral("INSERT INTO c_code (field, code, control) VALUES ('sql', '1', '.T.')"));
    s.execute(QStringLiteral("INSERT INTO c_code (field, code, control) VALUES ('matchtest', '01**********', 's')"));

    nelv n(s, nelv::owner_info{QStringLiteral("w_import"), true, QStringLiteral("001"), QStringLiteral("001")});
    engines::guests::import_options silent;
    silent.silent = true;
    silent.stop_after = sources + 10;
    const auto pass = [&](const engines::guests::import_options& o, const engines::guests::guest_import::ask_fn& ask) {
        engines::guests::guest_import imp(s, n, QStringLiteral("001"), QStringLiteral("001"), {}, framework::g());
        const auto list = imp.sources();
        if (!list.empty())
            imp.guest_pass(list[0], o, ask);
    };
    bench::guest_import_floor floor(own->database_file(QStringLiteral("hqshared")), own->database_file(QStringLiteral("hqvar")),
                                    src->database_file(QStringLiteral("hqshared")), "001", "001", "002", "001");
    // the candidates each side leaves open, compared first: the code's as its dialog would
    // be handed them (each skipped), for the first 500 source guests without a link (the
    // dialog's rows are read whole: all of them would take minutes at the full size), against
    // the floor's first 500
    {
        constexpr size_t checked = 500;
        bench::answer asked;
        engines::guests::import_options o = silent;
        o.silent = false;
        pass(o, [&](const engines::guests::import_row& source, const std::vector<engines::guests::import_row>& candidates) -> std::optional<QString> {
            if (asked.lines().size() == checked)
                return std::nullopt;   // the run cancelled
            const auto guest_of = [](const engines::guests::import_row& r) {
                for (const auto& [name, v] : r)
                    if (name == u"guest")
                        return v.text().trimmed().toUtf8();
                return QByteArray();
            };
            QByteArray line = guest_of(source);
            for (const engines::guests::import_row& c : candidates)
                line += '|' + guest_of(c);
            asked.line(line);
            return QString();
        });
        floor.run();
        bench::answer first;
        const bench::answer all = floor.candidates();
        for (size_t k = 0; k < std::min(all.lines().size(), asked.lines().size()); ++k)
            first.line(all.lines()[k]);
        bench::expect_same("(c) import, the candidates", asked, first);
        std::printf("(c) import: %zu source guests without a link; the first %zu's candidates compared\n", all.lines().size(),
                    asked.lines().size());
    }
    bench::compare("(c) import", [&] { pass(silent, {}); }, [&] { floor.run(); }, 3, {"import", "floor"});
    return 0;
}
