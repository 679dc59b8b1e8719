// The mirror pull through cursors of its own (the unattended program's, once per guest-file
// house of a cycle), on the files and on the server, against a fake mirror: a house without
// a watermark gets one far ahead and takes nothing; with an earlier one the rows come in
// under the house and the watermark moves to the mirror's time; a pulled deletion of a guest
// that a link still names keeps the guest.
#include <QtTest>

#include "engines/guests/guest_mirror.h"
#include "engines/guests/mirror_pull.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/session.h"

using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct fake_mirror : engines::guests::guest_mirror {
    std::vector<QString> asked;
    engines::guests::mirror_changes changes;
    bool push_guest(const db::cursor&, QChar) override { return true; }
    bool push_stay(const db::cursor&, QChar) override { return true; }
    std::optional<engines::guests::mirror_changes> changes_since(const framework::house_key&, const QString& since) override
    {
        asked.push_back(since);
        // the mirror holds nothing after a time far ahead
        return since.startsWith(u"2099") ? engines::guests::mirror_changes{} : changes;
    }
};

QString one(db::session& ses, const QString& sql)
{
    QString v = s("<none>");
    ses.read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
        v = r[0].is_text() ? r[0].text().trimmed() : QString::number(r[0].number().to_int());
        return false;
    });
    return v;
}

}  // namespace

class test_mirror_pull : public QObject {
    Q_OBJECT

private slots:
    void pulled_behind_the_watermark()
    {
        house_fixture h;
        h.house();
        h.guest(house_fixture::guest_no(3), {}, {{s("lastname"), s("Linked")}});
        h.insert(s("s_guest_a"), {{s("org"), s("001")}, {s("firm"), s("001")}, {s("guest"), house_fixture::guest_no(3)},
                                  {s("suborg"), s("002")}, {s("subfirm"), s("001")}, {s("subguest"), house_fixture::guest_no(1)}});
        fake_mirror m;
        m.changes.until = s("2030-06-01 10:00:00");
        m.changes.rows.push_back({false, false, {{s("guest"), xbase::value(house_fixture::guest_no(7))}, {s("lastname"), xbase::value(s("Pulled"))},
                                                 {s("org"), xbase::value(s("009"))}, {s("firm"), xbase::value(s("009"))}}});
        m.changes.rows.push_back({false, true, {{s("guest"), xbase::value(house_fixture::guest_no(3))}}});
        nelv n(h.session(), nelv::owner_info{s("s_guest"), true, s("001"), s("001")});
        n.init();
        // the first pull of the house: a watermark far ahead, nothing taken
        QVERIFY(!engines::guests::mirror_pull_house(h.session(), n, framework::g(), m, s("001"), s("001"), s("kovauto")));
        QCOMPARE(m.asked.front(), s("2099-12-31 00:00:00"));
        QCOMPARE(one(h.session(), s("SELECT COUNT(*) FROM s_guest WHERE lastname = 'Pulled'")), s("0"));
        h.session().execute(s("UPDATE c_number SET anumber = '2030-01-01 00:00:00' WHERE field = 'my001001'"));
        QVERIFY(engines::guests::mirror_pull_house(h.session(), n, framework::g(), m, s("001"), s("001"), s("kovauto")));
        QCOMPARE(m.asked.back(), s("2030-01-01 00:00:00"));
        QCOMPARE(one(h.session(), s("SELECT org FROM s_guest WHERE lastname = 'Pulled'")), s("001"));
        QCOMPARE(one(h.session(), s("SELECT anumber FROM c_number WHERE field = 'my001001'")), s("2030-06-01 10:00:00"));
        // the linked guest stays
        QCOMPARE(one(h.session(), s("SELECT COUNT(*) FROM s_guest WHERE lastname = 'Linked'")), s("1"));
    }

    // The mirror is a server others write: escape sequences, bells and line ends of its rows
    // stay out of the guest file (a memo keeps its line breaks), and the run log counts them.
    void pulled_texts_lose_control_characters()
    {
        house_fixture h;
        h.house();
        h.guest(house_fixture::guest_no(7), {}, {{s("lastname"), s("Before")}});
        fake_mirror m;
        m.changes.until = s("2030-06-01 10:00:00");
        m.changes.rows.push_back({false, false, {{s("guest"), xbase::value(house_fixture::guest_no(7))},
                                                 {s("lastname"), xbase::value(QString::fromUtf8("Sm\x1b[2Jith\u009b"))},
                                                 {s("firstname"), xbase::value(s("Ann\r\n\t"))},
                                                 {s("memo"), xbase::value::memo(s("one\r\ntwo\x07"))}}});
        nelv n(h.session(), nelv::owner_info{s("s_guest"), true, s("001"), s("001")});
        n.init();
        QVERIFY(!engines::guests::mirror_pull_house(h.session(), n, framework::g(), m, s("001"), s("001"), s("kovauto")));
        h.session().execute(s("UPDATE c_number SET anumber = '2030-01-01 00:00:00' WHERE field = 'my001001'"));
        QStringList log;
        framework::run_log::set_sink([&](const QString&, const QString& text) { log << text; });
        const bool pulled = engines::guests::mirror_pull_house(h.session(), n, framework::g(), m, s("001"), s("001"), s("kovauto"));
        framework::run_log::set_sink({});
        QVERIFY(pulled);
        QCOMPARE(one(h.session(), s("SELECT COUNT(*) FROM s_guest")), s("1"));
        QCOMPARE(one(h.session(), s("SELECT lastname FROM s_guest")), s("Sm[2Jith"));
        QCOMPARE(one(h.session(), s("SELECT firstname FROM s_guest")), s("Ann"));
        QCOMPARE(one(h.session(), s("SELECT memo FROM s_guest")), s("one\r\ntwo"));
        QCOMPARE(log, QStringList{s("MySQL pull of 001/001: 6 control characters dropped")});
    }
};

QTEST_GUILESS_MAIN(test_mirror_pull)
#include "test_mirror_pull.moc"
