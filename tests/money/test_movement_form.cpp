// The movement form driven through its controls: money from the workstation's desk to its
// safe (the one desk it may give to, preset and fixed), goods refused for an article that is
// no counted stock article and booked for one that is, the safe's own extended list with
// goods received and returned, the book button's question, and the last booking shown. On
// the files and on the server.
#include <QtTest>

#include <QApplication>
#include <QComboBox>

#include "data/schema_loader.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/stored_rows.h"
#include "framework/forms/form_control.h"
#include "framework/forms/i_article.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "money/s_move.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/exposed_object.h"
#include "platform/report/report_job.h"

using fixtures::dec;
using fixtures::form_desk;
using fixtures::house_fixture;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

bool enter(QWidget& f, const char* name, const QString& v)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c && forms::input(*c, xbase::value(v));
}

QString shown(QWidget& f, const char* name)
{
    forms::form_control* c = forms::find_control(&f, QString::fromLatin1(name));
    return c ? c->display_text().trimmed() : s("<none>");
}


// The texts of the movement sheet `name` (the shipped layout) over the form's print cursor.
QStringList sheet(money::s_move& f, const char* name)
{
    report::render_request req;
    req.session = &f.session();
    req.cursor = s("w_journal");
    req.expose(s("p_this"), std::make_shared<report::exposed_object>(s("s_move")));
    report::report_job job(req, {data::schema_loader::data_dir() + s("/layouts/reports/") + s(name) + s(".hqr")});
    QStringList texts;
    for (const report::page& p : job.collect(report::page_range::all()))
        for (const report::page_item& it : p.items)
            if (it.type == report::element_type::text)
                texts << it.text;
    return texts;
}

// Desk 001 of workstation K1 gives to its safe 009 only; 009 is a safe of its own that gives
// to 001. The journal is at posting 10; articles 77 (counted stock) and 78 (a package). The
// form's check rules and texts are those the installation is seeded with.
void house(form_desk& d)
{
    house_fixture& h = d.h;
    h.house({{s("account_ca"), s("1000")}});
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                            {s("nnumber2"), dec("10")}});
    h.code(s("pos"), s("K1 "), s("001"));
    h.code(s("pos"), s("K9 "), s("009"));
    h.code(s("posd"), s("001"), s("009"), s("Front desk"));
    h.code(s("posd"), s("009"), s("009001"), s("Safe"));
    h.code(s("posc"), s("001"), {}, s("Front desk"));
    h.code(s("posc"), s("009"), {}, s("Safe"));
    h.code(s("currency"), s("EUR "), {}, s("Euro"));
    h.article(s("77"), {{s("artd1"), s("Cola 0.3")}, {s("stock"), s("1")}});
    h.article(s("78"), {{s("artd1"), s("Cola crate")}, {s("stock"), s("1")}, {s("ar01"), s("00000077")}});
    d.ready();
}

}  // namespace

class test_movement_form : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { framework::set_session_rules(engines::reservation::session_rules()); }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::desk_globals();
        framework::g().run.g_autostart = true;
        framework::g().user.g_seclevel = s("30");
        framework::g().inst.g_currency = s("EUR ");
        framework::g().inst.g_aopenpos = s("N");
        framework::g().run.g_pos = s("K1 ");
        framework::run_log::set_sink([](const QString&, const QString&) {});
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 30)));
    }
    void cleanup()
    {
        framework::run_log::set_sink({});
        os::clock::reset();
    }

    // Money from desk 001 to its safe: the safe is the one receiving desk, preset and fixed;
    // the giving desk is fixed for a user without safe rights. The book button asks first:
    // declined, nothing; confirmed, both heads, the last booking shown and the amount back to 0.
    void money_to_the_safe()
    {
        form_desk d;
        house(d);
        money::s_move f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(f.pos, s("001"));
        QCOMPARE(f.safe, s("009"));
        QVERIFY(!f.trans2);
        QVERIFY(f.i_transact->isVisible() && !f.i_transact2->isVisible());
        QVERIFY(!f.i_posd->isEnabled());
        QCOMPARE(f.pos2, s("009"));
        QVERIFY(!f.i_posc->isEnabled());
        QCOMPARE(shown(f, "d_posc"), s("Safe"));

        QVERIFY(enter(f, "i_transact", s("15")));
        QCOMPARE(shown(f, "d_transact"), s("Money moved"));
        QVERIFY(!f.items && f.i_amount->isVisible() && !f.i_jquantity->isVisible());
        QVERIFY(enter(f, "i_amount", s("120")));
        d.answers = {2};  // "msgbox31": cancel
        f.cmdPrint->click();
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
        d.answer = 1;
        f.cmdPrint->click();
        QCOMPARE(stored(d.h, s("SELECT jposno, jinvno, amount, jaddress2 FROM s_jhead ORDER BY journalpno")),
                 s("001:1:-120:009       1 009:1:120:001       1"));
        QCOMPARE(shown(f, "d_lastposd"), s("001/00000001"));
        QCOMPARE(shown(f, "d_lastposc"), s("009/00000001"));
        QCOMPARE(shown(f, "d_lastamount"), s("120.00 EUR"));
        QCOMPARE(shown(f, "i_amount"), s("0.00"));
        QTRY_VERIFY(f.i_amount->hasFocus());  // ready for the next amount
        // code and desks stay for the next movement
        QCOMPARE(f.trans, s("15"));
        QCOMPARE(f.pos2, s("009"));

        // the safe's counter row held at another desk: the form's own words, then why
        db::session other(d.h.installation());
        db::cursor& held = other.open(s("c_number"));
        held.set_order(s("field"));
        QVERIFY(held.seek(s("pos-009   ")));
        QVERIFY(held.lock());
        f.session().set_lock_timeout(200);
        QVERIFY(enter(f, "i_amount", s("50")));
        d.told.clear();
        f.cmdPrint->click();
        QCOMPARE(d.told.size(), 2);   // the question, then the failure
        QVERIFY2(d.told[1].contains(s("nothing of it was stored. Please try again. the counter row pos-009 is locked by "
                                      "another workstation")),
                 qPrintable(d.told[1]));
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_jhead")), s("2"));
        held.unlock();
        f.close();
    }

    // An amount beyond its field (13 digits, 2 decimals) is refused at the input with the
    // field's range in words; the book button then asks nothing and books nothing.
    void amount_beyond_its_field_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("ten billion") << s("10000000000") << false;
        QTest::newRow("minus a billion") << s("-1000000000") << false;
        QTest::newRow("the highest") << s("9999999999.99") << true;
        QTest::newRow("the lowest") << s("-999999999.99") << true;
    }
    void amount_beyond_its_field()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        form_desk d;
        house(d);
        money::s_move f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY(enter(f, "i_transact", s("15")));
        QCOMPARE(enter(f, "i_amount", typed), taken);
        m_errormsg* w = m_errormsg::find();
        if (taken) {
            QVERIFY(!w || w->text().trimmed().isEmpty());
            return;
        }
        QVERIFY(w);
        QCOMPARE(w->text().trimmed(), s("The value must lie between -999,999,999.99 and 9,999,999,999.99."));
        d.answer = 1;
        f.cmdPrint->click();
        QCOMPARE(d.told, QStringList());
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
        m_errormsg::release_window();
        f.close();
    }

    // Goods: an article that is a package is refused by the rule of "article1" with nothing
    // booked; the counted stock article is booked with its quantity out and in, and the
    // article inputs are emptied for the next one.
    void goods_refused_then_booked()
    {
        form_desk d;
        house(d);
        money::s_move f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // the code typed and left by Tab: the focus goes on to the article, not to a control
        // the goods mode hid
        QTRY_VERIFY(f.i_transact->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), s("16"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(f.items);
        QVERIFY(f.i_jquantity->isVisible() && !f.i_amount->isVisible());
        QTRY_VERIFY(f.i_article->hasFocus());
        QCOMPARE(f.i_article1->count(), 1);  // the package is not offered
        QVERIFY(f.cmdorderar->isVisible());
        QVERIFY(enter(f, "i_article", s("78")));
        QVERIFY(enter(f, "i_jquantity", s("3")));
        QVERIFY(!f.check());
        QVERIFY2(f.nelv1.errorm.contains(s("The article is not a counted stock article of this house.")), qPrintable(f.nelv1.errorm));
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
        QCOMPARE(stored(d.h, s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'")), s("10"));

        f.i_article1->setCurrentIndex(0);
        QMetaObject::invokeMethod(f.i_article1, "activated", Q_ARG(int, 0));
        QCOMPARE(shown(f, "i_article"), s("77"));
        QCOMPARE(shown(f, "d_article"), s("Cola 0.3"));
        QVERIFY(f.check());
        QCOMPARE(stored(d.h, s("SELECT jposno, article, artd1, jquantity, amount FROM s_journal ORDER BY journalpno")),
                 s("001:77:Cola 0.3:-3:0 009:77:Cola 0.3:3:0"));
        QCOMPARE(shown(f, "d_lastjquantity"), s("3"));
        QCOMPARE(shown(f, "d_lastarticle"), s("77 Cola 0.3"));
        // the goods sheet: both lines of the movement just booked
        const QStringList texts = sheet(f, "s_moveitems");
        QVERIFY2(texts.contains(s("Goods movement")), qPrintable(texts.join(u'|')));
        QCOMPARE(texts.count(s("Cola 0.3")), 2);
        QVERIFY(texts.contains(s("-3")) && texts.contains(s("009       1")));
        QCOMPARE(shown(f, "d_lastamount"), s(""));
        QCOMPARE(shown(f, "i_article"), s(""));
        f.close();
    }

    // At the safe itself the extended list applies: goods received fix the safe as the one
    // (receiving) desk with no giving desk, goods returned the reverse, and the form comes
    // back to the normal desks after them.
    void the_safe_receives_and_returns()
    {
        form_desk d;
        house(d);
        framework::g().run.g_pos = s("K9 ");
        money::s_move f;
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(f.safe, s("009"));
        QVERIFY(f.trans2);
        QVERIFY(f.i_transact2->isVisible() && !f.i_transact->isVisible());

        QVERIFY(enter(f, "i_transact2", s("17")));
        QCOMPARE(f.pos, s(""));
        QCOMPARE(f.pos2, s("009"));
        QVERIFY(!f.i_posd->isEnabled() && !f.i_posc->isEnabled());
        QVERIFY(enter(f, "i_article", s("77")));
        QVERIFY(enter(f, "i_jquantity", s("24")));
        QVERIFY(f.check());
        QCOMPARE(shown(f, "d_lastposd"), s(""));
        QCOMPARE(shown(f, "d_lastposc"), s("009/00000001"));

        QVERIFY(enter(f, "i_transact2", s("18")));
        QCOMPARE(f.pos, s("009"));
        QCOMPARE(f.pos2, s(""));
        QVERIFY(enter(f, "i_article", s("77")));
        QVERIFY(enter(f, "i_jquantity", s("4")));
        QVERIFY(f.check());
        QCOMPARE(stored(d.h, s("SELECT transact, jposno, jinvno, journalpno FROM s_jhead ORDER BY journalpno")),
                 s("17:009:1:11 18:009:2:12"));
        QCOMPARE(stored(d.h, s("SELECT jquantity FROM s_journal ORDER BY journalpno")), s("24 -4"));

        QVERIFY(enter(f, "i_transact2", s("15")));
        QCOMPARE(f.pos, s("009"));
        QCOMPARE(f.pos2, s("001"));  // the safe's one further desk
        f.close();
    }
};

QTEST_MAIN(test_movement_form)
#include "test_movement_form.moc"
