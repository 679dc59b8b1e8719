// The channel connections editor: a connection added through the record button bar (first
// input after Add, the channel house padded for the own booking server, the server trimmed),
// its credentials typed into masked boxes and stored sealed, never shown, listed or logged in
// clear; the block rule on every save that adds a row, moves it into another block or
// changes its house or allotment; a copy keeping counter and credentials; the warning for
// credentials sent without TLS.
#include <QtTest>

#include <QApplication>
#include <QLineEdit>

#include "engines/prices/channel_connections.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "prices/s_internet.h"

using fixtures::form_desk;
using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

bool enter(QWidget& f, const char* name, const xbase::value& v)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c && forms::input(*c, v);
}

// Every stored text of the table, joined: what an export or a look at the file would show.
QString stored_texts(house_fixture& h)
{
    QString text;
    h.session().read_rows(s("SELECT * FROM s_internet"), {}, [&](const std::vector<xbase::value>& r) {
        for (const auto& v : r)
            if (v.is_text())
                text += v.text() + u'|';
        return true;
    });
    return text;
}

QStringList rows(house_fixture& h)
{
    QStringList out;
    h.session().read_rows(s("SELECT id, in_server, in_house, org, firm, reg, in_count FROM s_internet ORDER BY id"), {},
                          [&](const std::vector<xbase::value>& r) {
                              out << QStringList{r[0].text().trimmed(), r[1].text().trimmed(), r[2].text().trimmed(), r[3].text(),
                                                 r[4].text(), r[5].text().trimmed(), r[6].number().to_qstring()}
                                         .join(u':');
                              return true;
                          });
    return out;
}

struct editor {
    form_desk d;
    std::unique_ptr<prices::s_internet> f;
    QStringList log;

    editor()
    {
        d.h.house();
        d.h.house_of(s("001"), s("002"));
        d.ready();
        framework::run_log::set_sink([this](const QString&, const QString& text) { log << text; });
        f = std::make_unique<prices::s_internet>();
        f->start();
        f->show();
    }
    nelvbtns& bar() { return *f->bar; }
    // Adds a connection through the bar; true when it was stored.
    bool add(const char* id, const char* family, const char* server, const char* house, const char* firm, const char* reg,
             const char* password = "", bool tls_off = false)
    {
        bar().cmdadd_click();
        if (!bar().editmode())
            return false;
        if (tls_off)
            enter(*f, "i_in_secure", xbase::value(false));
        enter(*f, "i_id", s(id));
        enter(*f, "i_in_stype", s(family));
        enter(*f, "i_in_server", s(server));
        enter(*f, "i_in_house", s(house));
        enter(*f, "i_org", s("001"));
        enter(*f, "i_firm", s(firm));
        enter(*f, "i_reg", s(reg));
        if (*password)
            enter(*f, "i_in_passwd", s(password));
        bar().cmdadd_click();  // save
        return !bar().editmode();
    }
};

}  // namespace

class test_s_internet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { framework::set_session_rules(engines::reservation::session_rules()); }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::desk_globals();
        framework::g().run.g_autostart = true;
        framework::g().user.g_seclevel = s("30");
    }
    void cleanup() { framework::run_log::set_sink({}); }

    // Add, with the focus in the id; the channel house padded for family "A" only; the
    // password sealed, its box empty afterwards with "***" as placeholder, nothing of it in
    // the list, the table or the log.
    void add_with_credentials()
    {
        editor e;
        QVERIFY(QTest::qWaitForWindowActive(e.f.get()));
        e.bar().cmdadd_click();
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), s("i_id"));
        e.bar().cmdedit_click();  // undo
        QVERIFY(!e.bar().editmode());

        QVERIFY2(e.add("A1", "A", "  book.example  ", "42", "001", "W1", "pw-Secret-1"), qPrintable(e.bar().last_findings()));
        QVERIFY2(e.add("E1", "E", "engine.example", "42", "001", "W1"), qPrintable(e.bar().last_findings()));
        QCOMPARE(rows(e.d.h), (QStringList{s("A1:book.example:000042:001:001:W1:0"), s("E1:engine.example:42:001:001:W1:0")}));

        QVERIFY(!stored_texts(e.d.h).contains(s("pw-Secret")));
        for (const QString& line : e.log)
            QVERIFY2(!line.contains(s("pw-Secret")), qPrintable(line));
        // the list page shows no credential column, the box nothing of what is stored
        for (int c = 0; c < e.f->grid->model()->columnCount(); ++c)
            for (int r = 0; r < e.f->grid->model()->rowCount(); ++r)
                QVERIFY(!e.f->grid->model()->index(r, c).data().toString().contains(s("pw-")));
        e.bar().cmdtop_click();
        QCOMPARE(e.f->i_in_passwd->text(), QString());
        QCOMPARE(e.f->i_in_passwd->placeholderText(), s("***"));
        QCOMPARE(e.f->i_in_passwd->echoMode(), QLineEdit::Password);

        // the one accessor opens it for the code that sends it
        db::cursor& c = e.d.h.session().open(s("s_internet"), s("t_read"));
        c.set_order(s("lkey"));
        QVERIFY(c.seek(s("A1"), db::seek_mode::exact));
        QString problem;
        const auto clear = engines::prices::channel_credentials::open(e.d.h.root(), c, s("in_passwd"), problem);
        QVERIFY2(clear, qPrintable(problem));
        QCOMPARE(*clear, QByteArray("pw-Secret-1"));
        e.f->close();
    }

    // The block rule as the save meets it: a second row of the block with the same house
    // and allotment is taken, with another house refused naming server, channel house and
    // the block's value; a saved row moved into a block with another house is refused as
    // well; a changed allotment goes to the whole block in the same save.
    void block_rule()
    {
        editor e;
        QVERIFY(e.add("A1", "A", "book.example", "000042", "001", "W1"));
        QVERIFY(e.add("A2", "A", "book.example", "000042", "001", "W1"));
        QVERIFY(e.add("B1", "A", "book.example", "000077", "002", "W9"));

        QVERIFY(!e.add("A3", "A", "book.example", "000042", "002", "W1"));
        QVERIFY2(e.bar().last_findings().contains(s("server book.example and channel house 000042 import into house 001")),
                 qPrintable(e.bar().last_findings()));
        QVERIFY(!e.bar().last_findings().contains(s("allotment")));
        e.bar().cmdedit_click();  // undo
        QCOMPARE(rows(e.d.h).size(), 3);

        // B1 moved into the block of A1 and A2, with its own house: refused
        QVERIFY(e.f->session().at(s("s_internet")).seek(s("B1"), db::seek_mode::exact));
        e.bar().navrefresh();
        e.bar().cmdedit_click(true);
        QVERIFY(e.bar().editmode());
        QVERIFY(enter(*e.f, "i_in_house", s("42")));
        e.bar().cmdadd_click();
        QVERIFY(e.bar().editmode());
        QVERIFY2(e.bar().last_findings().contains(s("import into house 001")) && e.bar().last_findings().contains(s("against allotment W1")),
                 qPrintable(e.bar().last_findings()));
        e.bar().cmdedit_click();  // undo

        // A2's allotment changed: A1 follows, B1 does not
        QVERIFY(e.f->session().at(s("s_internet")).seek(s("A2"), db::seek_mode::exact));
        e.bar().navrefresh();
        e.bar().cmdedit_click(true);
        QVERIFY(enter(*e.f, "i_reg", s("W5")));
        e.bar().cmdadd_click();
        QVERIFY2(!e.bar().editmode(), qPrintable(e.bar().last_findings()));
        QCOMPARE(rows(e.d.h), (QStringList{s("A1:book.example:000042:001:001:W5:0"), s("A2:book.example:000042:001:001:W5:0"),
                                           s("B1:book.example:000077:001:002:W9:0")}));
        e.f->close();
    }

    // The template lists offer the connection's house's templates (a blank entry first, the
    // program's own left out, nothing for a house without any); a house typed anew clears
    // all three templates.
    void templates_follow_the_house()
    {
        editor e;
        for (const char* t : {"Dorms first", "#SYSTEM#auto", "Private rooms"})
            e.d.h.insert(s("s_roompa"), {{s("descript"), s(t)}});
        QVERIFY(e.add("A1", "A", "book.example", "000042", "001", "W1"));
        QCOMPARE(e.f->template_entries(), (QStringList{QString(), s("Dorms first"), s("Private rooms")}));
        e.bar().cmdedit_click(true);
        db::cursor& c = e.f->session().at(s("s_internet"));
        for (const char* t : {"template1", "template2", "template3"})
            c.replace(s(t), xbase::value(s("Dorms first")));
        forms::form_control* firm = forms::find_control(e.f.get(), s("i_firm"));
        QVERIFY(firm && forms::enter(*firm));
        QVERIFY(forms::input(*firm, xbase::value(s("001"))));  // the same house keeps them
        QCOMPARE(c.text(s("template2")).trimmed(), s("Dorms first"));
        QVERIFY(forms::enter(*firm));
        QVERIFY(forms::input(*firm, xbase::value(s("002"))));
        for (const char* t : {"template1", "template2", "template3"})
            QCOMPARE(c.text(s(t)).trimmed(), QString());
        QVERIFY(e.f->template_entries().isEmpty());
        e.bar().cmdadd_click();
        QVERIFY2(!e.bar().editmode(), qPrintable(e.bar().last_findings()));
        e.f->close();
    }

    // A copy takes counter and credentials; its password, sealed again for the new id,
    // opens there. Credentials of an HTTP family with TLS off give the warning.
    void copy_and_warning()
    {
        editor e;
        // a new row starts with TLS on: no warning
        QVERIFY(e.add("A0", "A", "book.example", "000042", "001", "W1", "pw-Zero"));
        QVERIFY(!e.d.told.join(u'|').contains(s("sent without TLS")));
        e.d.told.clear();
        QVERIFY(e.add("A1", "A", "book.example", "000042", "001", "W1", "pw-Copy", true));
        QVERIFY2(e.d.told.join(u'|').contains(s("sent without TLS")), qPrintable(e.d.told.join(u'|')));
        db::cursor& main = e.f->session().at(s("s_internet"));
        QVERIFY(main.seek(s("A1"), db::seek_mode::exact));
        e.bar().navrefresh();
        e.bar().cmdedit_click(true);
        QVERIFY(enter(*e.f, "i_in_count", xbase::value(xbase::decimal(517))));
        QVERIFY(enter(*e.f, "i_in_secure", xbase::value(true)));
        e.d.told.clear();
        e.bar().cmdadd_click();
        QVERIFY(!e.bar().editmode());
        QVERIFY(!e.d.told.join(u'|').contains(s("sent without TLS")));

        e.bar().cmdcopy_click();
        QVERIFY(e.bar().editmode());
        QVERIFY(enter(*e.f, "i_id", s("A2")));
        e.bar().cmdadd_click();
        QVERIFY2(!e.bar().editmode(), qPrintable(e.bar().last_findings()));
        QVERIFY(rows(e.d.h).contains(s("A2:book.example:000042:001:001:W1:517")));
        db::cursor& c = e.d.h.session().open(s("s_internet"), s("t_read"));
        c.set_order(s("lkey"));
        QVERIFY(c.seek(s("A2"), db::seek_mode::exact));
        QString problem;
        const auto clear = engines::prices::channel_credentials::open(e.d.h.root(), c, s("in_passwd"), problem);
        QVERIFY2(clear, qPrintable(problem));
        QCOMPARE(*clear, QByteArray("pw-Copy"));
        e.f->close();
    }
};

QTEST_MAIN(test_s_internet)
#include "test_s_internet.moc"
