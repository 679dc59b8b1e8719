// The desk definitions, code list "posd": the slots read from and written to their positions,
// and the editor over them on the files and on the server. The terminal's password is changed
// at a terminal on loopback and lies afterwards in the installation's device file only: the
// entry keeps "*" marks, the old password the terminal is asked with is the stored one (for a
// new desk, or one without a stored password, the initial one), and a refused change saves
// nothing and tells why in the error window.
#include <QtTest>

#include "engines/common/code_slots.h"
#include <QLabel>
#include <QPushButton>
#include "data/schema_loader.h"
#include "engines/common/code_slots.h"
#include "fixtures/code_list_steps.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/device_secrets.h"
#include "framework/forms/form_control.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "money/c_code_b8.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal_tcp.h"
#include "platform/xbase/convert.h"

using engines::common::posd_control;
using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct answers {
    forms::messages::responder before;
    answers()
    {
        before = forms::messages::set_responder([](const forms::question&) { return 1; });
    }
    ~answers() { forms::messages::set_responder(before); }
};

bool type(QWidget& f, const char* name, const QString& v)
{
    forms::form_control* c = forms::find_control(&f, s(name));
    if (!c)
        qFatal("no control %s", name);
    return forms::input(*c, xbase::value(v));
}

QString stored(db::session& ss, const char* code)
{
    QString out;
    bool found = false;
    ss.read_rows(s("SELECT control FROM c_code WHERE field = ? AND code = ?"),
                 {xbase::value(xbase::padr(s("posd"), 10)), xbase::value(s(code))}, [&](const std::vector<xbase::value>& r) {
                     out = r[0].is_text() ? r[0].text() : QString();
                     found = true;
                     return false;
                 });
    return found ? out : s("<none>");
}


// The rows of `table` of the desk editor under the field name `field`.
int one_count(db::session& ss, const char* table, const char* field)
{
    int n = -1;
    ss.read_rows(s("SELECT COUNT(*) FROM %1 WHERE form = ? AND field = ?").arg(s(table)),
                 {xbase::value(xbase::padr(s("c_code_b8"), 10)), xbase::value(xbase::padr(s(field), 10))},
                 [&n](const std::vector<xbase::value>& r) {
                     n = int(r[0].number().to_int());
                     return false;
                 });
    return n;
}

QString error_text()
{
    m_errormsg* w = m_errormsg::find();
    return w ? w->text() : QString();
}

// A control text with `text` from position `from` on.
QString at(int from, const QString& text) { return QString(from - 1, u' ') + text; }

}  // namespace

class test_desk_editor : public QObject {
    Q_OBJECT

    std::unique_ptr<house_fixture> h;
    std::unique_ptr<devices::card_terminal_server> terminal;

    void secret(const char* name, const char* value)
    {
        QString problem;
        QVERIFY2(framework::device_secrets::write(h->root(), s(name), s(value), problem), qPrintable(problem));
    }

    // The editor on desk 001, whose password lies in the device file, in edit mode.
    std::unique_ptr<money::c_code_b8> editing_desk_001()
    {
        secret("card.001", "111111");
        auto f = std::make_unique<money::c_code_b8>();
        f->start();
        if (!fixtures::go_to(*f, s("001")))
            qFatal("no desk 001");
        f->bar->cmdedit_click();
        return f;
    }

private slots:
    void init()
    {
        fixtures::desk_globals();
        framework::g().user.g_seclevel = s("90");
        framework::g().inst.g_language = s("E ");
        h = std::make_unique<house_fixture>();
        h->house();
        nelvform::set_installation(h->installation());
        h->code(s("posd"), s("001"), at(113, s("1******")), s("Front desk"));
        h->code(s("posd"), s("015"), QString(), s("Safe"));
        terminal = std::make_unique<devices::card_terminal_server>();
        QVERIFY(terminal->start());
        devices::card_terminal_tcp::install(s("card"), s("127.0.0.1"), terminal->port(), 3000);
    }

    void cleanup()
    {
        m_errormsg::release_window();
        devices::install_card_driver(s("card"), {});
        terminal.reset();
        h.reset();
    }

    // --- the slots -----------------------------------------------------------------------

    void slots_read_their_positions()
    {
        QString text = s("015") + s("001002   004") + QString(21, u' ');
        text += s("Receipts").leftJustified(30, u' ') + s("CHR(27)+\"p\"").leftJustified(46, u' ') + s("3******XY");
        const posd_control c(text);
        QCOMPARE(c.safe_desk(), s("015"));
        QCOMPARE(c.further_desks(), (QStringList{s("001"), s("002"), s("004")}));
        QCOMPARE(c.drawer_printer(), s("Receipts"));
        QCOMPARE(c.drawer_command(), s("CHR(27)+\"p\""));
        QCOMPARE(c.terminal_port(), s("3"));
        QCOMPARE(c.stored_password(), s("******"));
        QVERIFY(c.zero_count_without_question());
        QCOMPARE(c.text(posd_control::nokovauto), s("Y"));
        // a short text reads blanks past its end
        const posd_control empty(s("001"));
        QVERIFY(empty.further_desks().isEmpty());
        QVERIFY(empty.terminal_port().isEmpty());
        QVERIFY(!empty.zero_count_without_question());
    }

    void port_digit_data()
    {
        QTest::addColumn<QString>("at113");
        QTest::addColumn<QString>("port");
        QTest::newRow("1") << "1" << "1";
        QTest::newRow("9") << "9" << "9";
        QTest::newRow("0 is no port") << "0" << "";
        QTest::newRow("a letter") << "A" << "";
        QTest::newRow("blank") << " " << "";
        QTest::newRow("past the end") << "" << "";
    }
    void port_digit()
    {
        QFETCH(QString, at113);
        QFETCH(QString, port);
        QCOMPARE(posd_control(at(113, at113)).terminal_port(), port);
    }

    void pause_marker_data()
    {
        QTest::addColumn<QString>("desk");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("writes");
        QTest::newRow("Y") << "001" << "Y" << true;
        QTest::newRow("blank") << "001" << " " << false;
        QTest::newRow("N") << "001" << "N" << false;
        QTest::newRow("lower y is not Y") << "001" << "y" << false;
        QTest::newRow("015 blank") << "015" << " " << true;
        QTest::newRow("015 N") << "015" << "N" << false;
        QTest::newRow("015 no text at 121") << "015" << "" << true;
    }
    void pause_marker()
    {
        QFETCH(QString, desk);
        QFETCH(QString, flag);
        QFETCH(bool, writes);
        QCOMPARE(posd_control(at(121, flag)).writes_pause_marker(desk), writes);
    }

    // Every slot written alone changes its positions only, and the slots tile 1-121.
    void slots_write_alone()
    {
        int next = 1;
        for (const engines::common::control_slot& sl : posd_control::all_slots()) {
            QCOMPARE(sl.from, next);
            next = sl.to() + 1;
            const QString before = QString(130, u'.');
            posd_control c(before);
            c.set(sl, QString(sl.width, u'#'));
            for (int i = 0; i < before.size(); ++i)
                QCOMPARE(c.str()[i], i + 1 >= sl.from && i + 1 <= sl.to() ? QChar(u'#') : QChar(u'.'));
        }
        QCOMPARE(next, 122);
    }

    // --- the editor ------------------------------------------------------------------------

    // A desk added with its slots typed: each at its positions (the inputs named as their
    // text rows and rules), stockwa and the pause flag in upper case, a port that is no digit
    // 1-9 refused; the password button only in edit mode with a port; the drawer's printer
    // chosen by its button, cut to its 30 positions, a cancelled choice changing nothing.
    void desk_added_with_its_slots()
    {
        answers a;
        QString printer = s("Receipt printer at the bar, left of the till");
        const auto chosen = money::c_code_b8::choose_printer;
        money::c_code_b8::choose_printer = [&printer] { return printer; };
        money::c_code_b8 f;
        f.start();
        QVERIFY(!f.cmdpassword->isEnabled());
        QCOMPARE(f.cmdpassword->objectName(), s("i_cmdpw"));
        for (const char* prompt : {"possafe", "posw", "drawer", "drawercmd", "cardpay", "stockwa", "nokovauto"}) {
            const auto* p = f.findChild<QLabel*>(s(prompt));
            QVERIFY2(p && !p->text().startsWith(s("***")), prompt);
        }
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QVERIFY(type(f, "i_code", s("002")));
        QVERIFY(!type(f, "i_code", s("0021")));  // a desk code has three characters
        QVERIFY(type(f, "i_code", s("002")));
        QVERIFY(type(f, "i_possafe", s("015")));
        QVERIFY(type(f, "i_posw01", s("001")));
        QVERIFY(type(f, "i_posw03", s("015")));
        auto* draw = f.findChild<QPushButton*>(s("i_cmddraw"));
        QVERIFY(draw && draw->isEnabled());
        draw->click();
        QCOMPARE(forms::find_control(&f, s("i_drawer"))->value().text().trimmed(), printer.left(30).trimmed());
        printer.clear();  // cancelled
        draw->click();
        QCOMPARE(forms::find_control(&f, s("i_drawer"))->value().text().trimmed(), s("Receipt printer at the bar, le"));
        QVERIFY(type(f, "i_drawercmd", s("CHR(27)")));
        QVERIFY(!f.cmdpassword->isEnabled());
        for (const char* refused : {"0", "A"})
            QVERIFY2(!type(f, "i_cardpay", s(refused)), refused);
        QVERIFY(type(f, "i_cardpay", s("4")));
        QVERIFY(f.cmdpassword->isEnabled());
        QVERIFY(type(f, "i_stockwa", s("x")));
        QCOMPARE(forms::find_control(&f, s("i_stockwa"))->value().text().trimmed(), s("X"));
        QVERIFY(type(f, "i_nokovauto", s("y")));
        b.cmdadd_click();
        money::c_code_b8::choose_printer = chosen;
        QVERIFY(!b.editmode());
        QVERIFY(!f.cmdpassword->isEnabled());
        QVERIFY(!draw->isEnabled());
        const posd_control c(stored(h->session(), "002"));
        QCOMPARE(c.safe_desk(), s("015"));
        QCOMPARE(c.text(posd_control::posw01), s("001"));
        QVERIFY(c.blank(posd_control::posw02));
        QCOMPARE(c.further_desks(), (QStringList{s("001"), s("015")}));
        QCOMPARE(c.text(posd_control::drawer), s("Receipt printer at the bar, le"));
        QCOMPARE(c.drawer_command(), s("CHR(27)"));
        QCOMPARE(c.terminal_port(), s("4"));
        QVERIFY(c.stored_password().isEmpty());
        QCOMPARE(c.text(posd_control::stockwa), s("X"));
        QCOMPARE(c.text(posd_control::nokovauto), s("Y"));
        QVERIFY(c.writes_pause_marker(s("002")));
    }

    // An installation made before the inputs had their names keeps its own texts and rules:
    // the next start reads them under the new names (its drawer command's prompt is not
    // taken for the printer's), and a later start changes nothing.
    void older_installation_keeps_its_texts()
    {
        db::session& ss = h->session();
        const auto rename = [&ss](const char* table, const char* from, const char* to) {
            ss.execute(s("UPDATE %1 SET field = ? WHERE form = ? AND field = ?").arg(s(table)),
                       {xbase::value(xbase::padr(s(to), 10)), xbase::value(xbase::padr(s("c_code_b8"), 10)),
                        xbase::value(xbase::padr(s(from), 10))});
        };
        // the older names, as such an installation has them
        rename("c_label", "drawer", "printer");
        rename("c_label", "drawercmd", "drawer");
        rename("c_label", "possafe", "safe");
        rename("c_check", "possafe", "safe");
        ss.execute(s("UPDATE c_label SET label = ? WHERE form = ? AND field = ?"),
                   {xbase::value(s("Our own drawer printer")), xbase::value(xbase::padr(s("c_code_b8"), 10)),
                    xbase::value(xbase::padr(s("printer"), 10))});
        for (int start = 0; start < 2; ++start)
            data::schema_loader::prepare(*h->installation());
        money::c_code_b8 f;
        f.start();
        const auto prompt = [&f](const char* name) {
            const auto* p = f.findChild<QLabel*>(s(name));
            return p ? p->text() : s("<none>");
        };
        QCOMPARE(prompt("drawer"), s("Our own drawer printer"));
        QCOMPARE(prompt("drawercmd"), s("Drawer opening command (expression)"));
        QVERIFY(!prompt("possafe").startsWith(s("***")));
        QCOMPARE(one_count(ss, "c_check", "possafe"), 1);
    }

    // A new password typed and saved with the bar (not its button) is taken without asking
    // the terminal: the device file holds it, the entry its marks, the table never the
    // password.
    void password_saved_with_the_bar()
    {
        answers a;
        const std::unique_ptr<money::c_code_b8> editor = editing_desk_001();
        money::c_code_b8& f = *editor;
        QVERIFY(type(f, "i_newpassword", s("333333")));
        f.bar->cmdadd_click();
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        QVERIFY(terminal->calls().empty());
        QCOMPARE(framework::device_secrets::value(h->root(), s("card.001")), s("333333"));
        const QString control = stored(h->session(), "001");
        QCOMPARE(posd_control(control).stored_password(), s("******"));
        QVERIFY(!control.contains(s("333333")));
        QVERIFY(forms::find_control(&f, s("i_newpassword"))->value().text().trimmed().isEmpty());
        QVERIFY(error_text().isEmpty());
        // a new desk too
        f.bar->cmdadd_click();
        QVERIFY(type(f, "i_code", s("004")));
        QVERIFY(type(f, "i_newpassword", s("444444")));
        f.bar->cmdadd_click();
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        QCOMPARE(framework::device_secrets::value(h->root(), s("card.004")), s("444444"));
        QCOMPARE(posd_control(stored(h->session(), "004")).stored_password(), s("******"));
    }

    // The password of a stored desk: the terminal is asked with the one in the device file
    // and takes the new one; the entry is saved with its marks (and the port typed in the
    // same edit), the file holds the new password, the table never.
    void password_changed_and_saved()
    {
        secret("card.001", "111111");
        terminal->set_password(s("111111"));
        money::c_code_b8 f;
        f.start();
        QVERIFY(fixtures::go_to(f, s("001")));
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        QVERIFY(type(f, "i_cardpay", s("2")));
        QVERIFY(type(f, "i_newpassword", s("222222")));
        f.cmdpassword->click();
        QVERIFY2(!f.bar->editmode(), qPrintable(error_text()));
        QCOMPARE(terminal->password(), s("222222"));
        QCOMPARE(terminal->calls().back().password, s("111111"));
        QCOMPARE(terminal->calls().back().port, s("00002"));
        QCOMPARE(framework::device_secrets::value(h->root(), s("card.001")), s("222222"));
        const QString control = stored(h->session(), "001");
        QCOMPARE(posd_control(control).terminal_port(), s("2"));
        QCOMPARE(posd_control(control).stored_password(), s("******"));
        QVERIFY(!control.contains(s("222222")));
        QVERIFY(forms::find_control(&f, s("i_newpassword"))->value().text().trimmed().isEmpty());
    }

    // Which old password the terminal is asked with, and what a refusal leaves: the file
    // and the entry as they were, the edit still open, the terminal's text in the error window.
    void old_password_data()
    {
        QTest::addColumn<QString>("code");           // "003": a new desk
        QTest::addColumn<QString>("terminal_has");
        QTest::addColumn<QString>("asked_with");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("initial");           // the device file has "card.initial"
        QTest::addColumn<QString>("current");        // typed as the terminal's current password
        QTest::newRow("stored desk") << "001" << "111111" << "111111" << true << true << "";
        QTest::newRow("stored desk, typed current ignored") << "001" << "111111" << "111111" << true << true << "777777";
        QTest::newRow("stored desk, terminal refuses") << "001" << "999999" << "111111" << false << true << "";
        QTest::newRow("desk without password: initial") << "015" << "000000" << "000000" << true << true << "";
        QTest::newRow("new desk: initial") << "003" << "000000" << "000000" << true << true << "";
        QTest::newRow("new desk, terminal refuses") << "003" << "555555" << "000000" << false << true << "";
        // no built-in password: without the initial entry the user is asked for the current one
        QTest::newRow("new desk, no initial: typed current") << "003" << "777777" << "777777" << true << false << "777777";
        QTest::newRow("new desk, nothing known: terminal not asked") << "003" << "777777" << "" << false << false << "";
    }
    void old_password()
    {
        QFETCH(QString, code);
        QFETCH(QString, terminal_has);
        QFETCH(QString, asked_with);
        QFETCH(bool, changed);
        QFETCH(bool, initial);
        QFETCH(QString, current);
        answers a;
        secret("card.001", "111111");
        if (initial)
            secret("card.initial", "000000");
        terminal->set_password(terminal_has);
        const QString before = stored(h->session(), qPrintable(code));
        money::c_code_b8 f;
        f.start();
        if (code == u"003") {
            f.bar->cmdadd_click();
            QVERIFY(type(f, "i_code", code));
        } else {
            QVERIFY(fixtures::go_to(f, code));
            f.bar->cmdedit_click();
        }
        QVERIFY(f.bar->editmode());
        QVERIFY(type(f, "i_cardpay", s("1")));
        QVERIFY(type(f, "i_newpassword", s("424242")));
        if (!current.isEmpty())
            QVERIFY(type(f, "i_oldpassword", current));
        QCOMPARE(f.change_password(), changed);
        if (asked_with.isEmpty()) {
            QVERIFY(terminal->calls().empty());
            QVERIFY(f.bar->editmode());
            QVERIFY2(error_text().contains(s("current password")), qPrintable(error_text()));
            QVERIFY(framework::device_secrets::value(h->root(), s("card.003")).isEmpty());
            return;
        }
        QCOMPARE(terminal->calls().back().password, asked_with);
        QCOMPARE(terminal->calls().back().newpassword, s("424242"));
        const QString file = framework::device_secrets::value(h->root(), s("card.") + code);
        if (changed) {
            QVERIFY(!f.bar->editmode());
            QCOMPARE(file, s("424242"));
            QCOMPARE(posd_control(stored(h->session(), qPrintable(code))).stored_password(), s("******"));
            QVERIFY(error_text().isEmpty());
        } else {
            QVERIFY(f.bar->editmode());
            QCOMPARE(file, code == u"001" ? s("111111") : QString());
            QCOMPARE(stored(h->session(), qPrintable(code)), before);
            QCOMPARE(terminal->password(), terminal_has);
            QVERIFY2(error_text().contains(s("Wrong terminal password")), qPrintable(error_text()));
        }
    }

    // Without the driver, or without a new password, nothing is asked of any terminal.
    void nothing_asked_without_driver_or_password()
    {
        answers a;
        const std::unique_ptr<money::c_code_b8> editor = editing_desk_001();
        money::c_code_b8& f = *editor;
        QVERIFY(!f.change_password());
        QVERIFY(error_text().contains(s("new password")));
        QVERIFY(type(f, "i_newpassword", s("222222")));
        devices::install_card_driver(s("card"), {});
        QVERIFY(!f.change_password());
        QVERIFY(error_text().contains(s("driver")));
        QVERIFY(terminal->calls().empty());
        QVERIFY(f.bar->editmode());
    }
};

QTEST_MAIN(test_desk_editor)
#include "test_desk_editor.moc"
