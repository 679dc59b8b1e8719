// The exchange of blacklist entries and guests between two installations through a
// package directory, on the files and on the server: the window of an export, entries
// switched off, entries of three blank terms, card and bank fields, the round trip made
// twice, an export added to a package and a new one, and the directories refused.
#include <QDir>
#include <QFile>
#include <QtTest>

#include <QTemporaryDir>

#include "engines/guests/guest_exchange.h"
#include "fixtures/house_fixture.h"
#include "platform/db/error.h"
#include "platform/db/session.h"

using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString no(int n) { return house_fixture::guest_no(n); }

QString one(db::session& s, const QString& sql, const std::vector<xbase::value>& p = {})
{
    QString v = QStringLiteral("<none>");
    s.read_rows(sql, p, [&](const std::vector<xbase::value>& r) {
        // Text is trimmed because stored columns may carry padding; a count comes back as its
        // digits, such as "0".
        v = r[0].is_text() ? r[0].text().trimmed() : QString::number(r[0].number().to_int());
        return false;
    });
    return v;
}

// A stamp at ten o'clock on the day given, so a window's last day has to take in the hours of that
// day and not just its midnight.
xbase::value at(int y, int m, int d) { return xbase::value(xbase::datetime::from_parts(ymd(y, m, d), 10)); }

// Stores a blacklist entry with only the first search term filled; an empty term therefore makes
// an entry without terms. The creation stamp stays empty unless given, which leaves wdate alone to
// place the entry in a window.
void entry(house_fixture& h, const char* ident, const char* term, const xbase::value& wdate, const char* del = "",
           const char* info = "warn", const xbase::value& cdate = xbase::value(xbase::datetime()))
{
    h.insert(QStringLiteral("s_blacklist"), {{QStringLiteral("blackident"), QString::fromLatin1(ident)},
                                             {QStringLiteral("search1"), QString::fromLatin1(term)},
                                             {QStringLiteral("blackinfo"), QString::fromLatin1(info)},
                                             {QStringLiteral("delete"), QString::fromLatin1(del)},
                                             {QStringLiteral("wdate"), wdate},
                                             {QStringLiteral("cdate"), cdate}});
}

const engines::guests::guest_exchange::window june{ymd(2030, 6, 1), ymd(2030, 6, 30)};

}  // namespace

// Each slot builds its own houses and temporary directories, so the tests share no rows or
// packages and can run alone or in any order.
class test_guest_exchange : public QObject {
    Q_OBJECT

private slots:
    // Carries rows from one house through a package into another, which already holds an entry to
    // be removed and a guest to be overwritten in part.
    void round_trip_twice()
    {
        house_fixture from, to;
        QTemporaryDir dir;
        entry(from, "E1", "MILLER", at(2030, 6, 5));
        entry(from, "E2", "MAY", at(2030, 5, 5));          // outside the window
        entry(from, "E3", "SMITH", at(2030, 6, 6), "Y");   // switched off: removes
        entry(from, "E4", "", at(2030, 6, 7));             // three blank terms: never travels
        from.guest(no(1), {}, {{QStringLiteral("name1"), QStringLiteral("Sent")},
                               {QStringLiteral("ccnumber"), QStringLiteral("4111111111111111")},
                               {QStringLiteral("account"), QStringLiteral("DE001")},
                               {QStringLiteral("wdate"), at(2030, 6, 2)}});
        // A deleted guest inside the window: it is counted in the export, but neither in the
        // package summary nor among the guests of the receiving house.
        from.guest(no(2), {}, {{QStringLiteral("delete"), QStringLiteral("Y")}, {QStringLiteral("wdate"), at(2030, 6, 2)}});
        // Gives the switched-off E3 something to remove on the receiving side.
        entry(to, "E3", "SMITH", at(2030, 1, 1));
        // The name must be replaced by the import while the card number must survive it.
        to.guest(no(1), {}, {{QStringLiteral("name1"), QStringLiteral("Old")},
                             {QStringLiteral("ccnumber"), QStringLiteral("kept here")}});

        const engines::guests::guest_exchange out(dir.path(), from.installation());
        QVERIFY(out.refusal().isEmpty());
        const auto sent = out.export_rows(true, june, true, true, from.session());
        // E1 and E3 make the two; E3 is counted here and again as switched off, E4 only as
        // refused, and E2 nowhere.
        QCOMPARE(sent.entries, 2);
        QCOMPARE(sent.entries_off, 1);
        QCOMPARE(sent.refused_entries, 1);
        QCOMPARE(sent.guests, 2);
        // the package holds no card or bank data, only its one file lies in the directory
        {
            // This session lives only inside the block, so it is closed before the directory is
            // listed and the import begins.
            db::session ps(engines::guests::exchange_store(dir.path(), from.installation()->tables()));
            QCOMPARE(one(ps, QStringLiteral("SELECT ccnumber FROM s_guest WHERE guest = ?"), {xbase::value(no(1))}),
                     QString());
            QCOMPARE(one(ps, QStringLiteral("SELECT account FROM s_guest WHERE guest = ?"), {xbase::value(no(1))}),
                     QString());
            QCOMPARE(one(ps, QStringLiteral("SELECT COUNT(*) FROM s_guest_st")), QStringLiteral("0"));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("hqpar.db")});

        const engines::guests::guest_exchange in(dir.path(), to.installation());
        const auto summary = in.summary(true, true);
        QCOMPARE(summary.entries, 2);
        QCOMPARE(summary.guests, 1);
        for (int round = 0; round < 2; ++round) {  // the same package twice: the same result
            in.import_rows(true, true, to.session(), QStringLiteral("30"));
            // The first round adds E1 and removes E3; the second finds E3 gone and E1 present, and
            // must neither fail nor double the entry.
            QCOMPARE(one(to.session(), QStringLiteral("SELECT COUNT(*) FROM s_blacklist")), QStringLiteral("1"));
            QCOMPARE(one(to.session(), QStringLiteral("SELECT blackident FROM s_blacklist")), QStringLiteral("E1"));
            QCOMPARE(one(to.session(), QStringLiteral("SELECT name1 FROM s_guest WHERE guest = ?"), {xbase::value(no(1))}),
                     QStringLiteral("Sent"));
            QCOMPARE(one(to.session(), QStringLiteral("SELECT ccnumber FROM s_guest WHERE guest = ?"),
                         {xbase::value(no(1))}),
                     QStringLiteral("kept here"));
            QCOMPARE(one(to.session(), QStringLiteral("SELECT COUNT(*) FROM s_guest")), QStringLiteral("1"));
        }
    }

    // The exports build on one another in a single directory, so their order matters: May fills
    // the package, June adds to it, and the last two start it afresh.
    void added_and_new_exports()
    {
        house_fixture from;
        QTemporaryDir dir;
        // Written on 5 May and stamped again on 3 June: either stamp inside the window is enough
        // for the entry to be taken.
        entry(from, "E1", "MILLER", at(2030, 5, 5), "", "changed in June", at(2030, 6, 3));
        const engines::guests::guest_exchange x(dir.path(), from.installation());
        x.export_rows(true, {ymd(2030, 5, 1), ymd(2030, 5, 31)}, true, false, from.session());
        entry(from, "E2", "JUNE", at(2030, 6, 5));
        const auto added = x.export_rows(false, june, true, false, from.session());
        QCOMPARE(added.entries, 2);  // the May entry changed in June comes again
        QCOMPARE(x.summary(true, false).entries, 2);  // replaced, not doubled
        // A window of one day takes E2, stamped at ten that morning; E1's stamps of 5 May and 3
        // June both lie outside, which leaves one entry.
        x.export_rows(true, {ymd(2030, 6, 5), ymd(2030, 6, 5)}, true, false, from.session());
        QCOMPARE(x.summary(true, false).entries, 1);  // a new export starts empty
        // an empty last day takes no row that carries a creation stamp
        QCOMPARE(x.export_rows(true, {ymd(2030, 1, 1), {}}, true, false, from.session()).entries, 0);
    }

    // An unusable directory does not stop the object from being built: refusal() gives the reason
    // as text, and an export tried all the same throws.
    void refusals()
    {
        house_fixture h;
        QTemporaryDir dir, program;
        // Builds a new exchange for each folder, with the program folder handed over as a further
        // place to refuse.
        const auto refused = [&](const QString& folder) {
            return !engines::guests::guest_exchange(folder, h.installation(), {program.path()}).refusal().isEmpty();
        };
        QVERIFY(refused(QString()));
        QVERIFY(refused(h.root()));
        QVERIFY(refused(h.root() + QStringLiteral("/DATA_VAR")));
        QVERIFY(refused(program.path()));
        QVERIFY(refused(dir.path() + QStringLiteral("/missing")));
        // The counterpart to the refusals above: an existing directory outside the installation
        // and the program folder is accepted.
        QVERIFY(!refused(dir.path()));
        // an exchange file that is a link would have the exchange written where it points
        QTemporaryDir linked;
        // The link itself is verified, since without it the directory would be an ordinary one and
        // the next check would test nothing.
        QVERIFY(QFile::link(h.root() + QStringLiteral("/DATA_VAR/hqvar.db"), linked.filePath(QStringLiteral("hqpar.db"))));
        QVERIFY(refused(linked.path()));
        // each in the exchange's own words, with the directory named
        const auto why = [&](const QString& folder) {
            return engines::guests::guest_exchange(folder, h.installation(), {program.path()}).refusal();
        };
        // The messages show the path cleaned and with the platform's separators, so the expected
        // text is formed the same way.
        const auto shown = [](const QString& folder) { return QDir::toNativeSeparators(QDir::cleanPath(folder)); };
        QCOMPARE(why(QString()), QStringLiteral("Name the exchange directory first."));
        QCOMPARE(why(dir.path() + QStringLiteral("/missing")),
                 QStringLiteral("The directory %1 does not exist.").arg(shown(dir.path() + QStringLiteral("/missing"))));
        QCOMPARE(why(program.path()),
                 QStringLiteral("The directory %1 is the program folder of the installation and never an exchange directory.")
                     .arg(shown(program.path())));
        QVERIFY(why(linked.path()).startsWith(QStringLiteral("The exchange file in the directory %1 is a link").arg(shown(linked.path()))));
        const engines::guests::guest_exchange x(h.root(), h.installation());
        QVERIFY_THROWS_EXCEPTION(db::error, x.export_rows(true, june, true, true, h.session()));
        // an import needs level 30 and a package
        const engines::guests::guest_exchange empty(dir.path(), h.installation());
        // The level suffices here, so the missing package is what makes the import throw; this
        // must run before the export below creates one.
        QVERIFY_THROWS_EXCEPTION(db::error, empty.import_rows(true, true, h.session(), QStringLiteral("30")));
        // Even a house without entries or guests yields a package, so the import that follows can
        // fail only for its level of 20.
        empty.export_rows(true, june, true, true, h.session());
        QVERIFY_THROWS_EXCEPTION(db::error, empty.import_rows(true, true, h.session(), QStringLiteral("20")));
    }
};

QTEST_MAIN(test_guest_exchange)
#include "test_guest_exchange.moc"
