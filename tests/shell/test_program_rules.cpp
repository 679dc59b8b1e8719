// The engines' rules come with the program, not with the session: a data session opened the
// plain way in either program, on a new installation, meets them in its saves (a table
// trigger and a before-commit rule), and only a session asking for none by name skips them.
#include <QtTest>

#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/process_rules.h"
#include "platform/db/session.h"
#include "shell/auto_program.h"
#include "shell/desk_program.h"
#include "fixtures/quiet_dialogs.h"
#include "shell_fixture.h"

namespace {

// The save of one new row of `table` with `values`: empty when it went through, else the
// refusal's text.
QString saved_row(db::session& s, const QString& table, std::initializer_list<std::pair<const char*, xbase::value>> values)
{
    db::cursor& c = s.is_open(table) ? s.at(table) : s.open(table);
    c.append();
    for (const auto& [field, v] : values)
        c.replace(QString::fromLatin1(field), v);
    try {
        s.save({&c});
        return {};
    } catch (const db::error& e) {
        c.revert_all();
        return QString::fromUtf8(e.what());
    }
}

// What a save that a rule refuses left to say, per write: a closing period ending before it
// starts (a before-commit rule), a guest row without its guest number (a table trigger).
QStringList refused_writes(db::session& s)
{
    const QString closing = saved_row(s, QStringLiteral("s_closed"),
                                      {{"org", QStringLiteral("001")}, {"firm", QStringLiteral("001")},
                                       {"dfrom", xbase::date::from_ymd(2030, 1, 10)}, {"dto", xbase::date::from_ymd(2030, 1, 9)}});
    const QString guest = saved_row(s, QStringLiteral("s_guest"),
                                    {{"org", QStringLiteral("001")}, {"firm", QStringLiteral("001")},
                                     {"name1", QStringLiteral("Nobody")}});
    return {closing, guest};
}

}  // namespace

class test_program_rules : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::set_session_rules({});
    }
    void cleanup() { framework::set_session_rules({}); }

    void plain_sessions_meet_the_rules_data()
    {
        QTest::addColumn<bool>("unattended");
        QTest::newRow("hqdesk") << false;
        QTest::newRow("kovauto") << true;
    }

    void plain_sessions_meet_the_rules()
    {
        QFETCH(bool, unattended);
        // the installation as hqdesk makes it, then the program started on it
        fixture::desk_installation made;
        const QString root = made.dir.path();
        made.s.reset();
        made.inst.reset();
        framework::set_session_rules({});
        framework::g() = {};

        std::unique_ptr<shell::desk_program> desk;
        std::unique_ptr<shell::auto_program> automat;
        std::shared_ptr<const db::installation> inst;
        if (unattended) {
            automat = std::make_unique<shell::auto_program>(shell::start_arguments::parse({}), root);
            QVERIFY(automat->start());
            inst = automat->session()->inst_ptr();
        } else {
            shell::desk_program::options o;
            o.args = shell::start_arguments::parse({});
            o.root = root;
            o.show = false;
            o.terminal = os::terminal_session::from(QProcessEnvironment(), QStringLiteral("DESK1"));
            o.dialogs = std::make_unique<fixtures::quiet_dialogs>();
            desk = std::make_unique<shell::desk_program>(std::move(o));
            QVERIFY(desk->start());
            inst = desk->session().inst_ptr();
        }

        db::session plain(inst);
        const QStringList refusals = refused_writes(plain);
        QVERIFY2(refusals[0].contains(QLatin1String("ends on")), qPrintable(refusals[0]));
        QVERIFY2(!refusals[1].isEmpty(), "a guest row without its number was saved");

        // the program's own session, and one for a report, carry the same rules
        QVERIFY(refused_writes(unattended ? *automat->session() : desk->session()).count(QString()) == 0);
        db::session report(inst, framework::report_options());
        QVERIFY(refused_writes(report).count(QString()) == 0);

        // a session without rules is asked for by name
        db::session_options none;
        none.triggers = db::process_rules::none();
        db::session bare(inst, none);
        QCOMPARE(refused_writes(bare), QStringList({QString(), QString()}));
    }
};

QTEST_MAIN(test_program_rules)
#include "test_program_rules.moc"
