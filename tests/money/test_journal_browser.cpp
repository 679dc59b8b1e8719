// The journal browser: the scope of one journal code and desk in posting order (heads of
// every house sharing them), its seven searches from where the list stands, the desk list
// with the safe right, the opening on the last head, the amount colours, a void from the
// form's button and its printed receipt, the form's house and its switch.
#include <QtTest>

#include <QComboBox>
#include <QFileInfo>

#include "data/schema_loader.h"
#include "engines/money/journal_browse.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "money/money_forms.h"
#include "money/s_journal.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout_finder.h"
#include "platform/report/printer_output.h"
#include "platform/report/report_job.h"
#include "platform/xbase/convert.h"

using engines::money::journal_browse;
using fixtures::dec;
using fixtures::form_desk;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// One head of journal 07: desk, posting, receipt, shift, booking day, journal number,
// amount, first payment, reservation; of house `firm`.
void head(house_fixture& h, const char* desk, int posting, long long receipt, const char* shift, xbase::date day,
          int journalno, const char* amount, const char* pay1 = "0", const char* reg = "", const char* firm = "001",
          const char* state = "2")
{
    h.insert(s("s_jhead"), {{s("org"), s("001")}, {s("firm"), s(firm)},
                            {s("ident"), xbase::padr(s(desk) + s("07") + QString::number(posting).rightJustified(12), 17)},
                            {s("jnumber"), dec("1")}, {s("jstate"), s(state)}, {s("transact"), s("10")},
                            {s("journal"), s("07")}, {s("jposno"), s(desk)}, {s("journalpno"), xbase::decimal(posting)},
                            {s("jinvno"), xbase::decimal(receipt)}, {s("jdayno"), s(shift)}, {s("jinv_date"), day},
                            {s("journalno"), xbase::decimal(journalno)}, {s("amount"), xbase::decimal::parse(s(amount)).value()},
                            {s("jpamount1"), xbase::decimal::parse(s(pay1)).value()},
                            {s("jpamount2"), -xbase::decimal::parse(s(pay1)).value()}, {s("reg"), xbase::padl(s(reg), 10)},
                            {s("currency"), s("EUR ")}, {s("ecurrency"), s("EUR ")}});
}

// Desk 001 of journal 07: a head of another house first, then five of this house; desk 002
// has a head of its own.
void journal(house_fixture& h)
{
    head(h, "001", 9, 6, "2030060801", ymd(2030, 6, 8), 3, "7", "0", "", "002");
    head(h, "001", 10, 1, "2030060801", ymd(2030, 6, 8), 3, "50");
    head(h, "001", 11, 2, "2030060801", ymd(2030, 6, 8), 3, "-100.40");
    head(h, "001", 12, 3, "2030060901", ymd(2030, 6, 9), 3, "0", "99.60", "4711");
    head(h, "001", 13, 50000001, "2030060901", ymd(2030, 6, 9), 4, "20");
    head(h, "001", 14, 4, "2030060901", ymd(2030, 6, 10), 4, "100", "0", "4711");
    head(h, "002", 15, 5, "2030060901", ymd(2030, 6, 10), 4, "100");
}

long long posting_of(db::cursor& c) { return c.eof() || c.bof() ? -1 : c.number(s("journalpno")).to_int(); }

bool go_posting(db::cursor& c, int posting)
{
    return c.seek(s("07001") + QString::number(posting).rightJustified(12), db::seek_mode::exact);
}

}  // namespace

class test_journal_browser : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { money::register_forms(); }
    void init()
    {
        fixtures::desk_globals();
        framework::g().inst.g_currency = s("EUR ");
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(10, 0)));
    }
    void cleanup() { os::clock::reset(); }

    // The scope: journal code and desk in posting order, another house's head among them,
    // another desk's outside; its ends.
    void scope()
    {
        house_fixture h;
        h.house();
        journal(h);
        db::cursor& c = h.session().open(s("s_jhead"));
        journal_browse b(h.session(), c);
        b.set_scope(s("07"), s("001"));
        QVERIFY(b.first());
        QCOMPARE(posting_of(c), 9LL);
        QCOMPARE(c.text(s("firm")), s("002"));
        QVERIFY(b.at_first());
        QVERIFY(!b.at_last());
        QVERIFY(b.last());
        QCOMPARE(posting_of(c), 14LL);
        QVERIFY(b.at_last());
        b.set_scope(s("07"), s("003"));
        QVERIFY(b.empty());
        QVERIFY(!b.last());
    }

    // Each search from where the list stands: where it starts, what it finds, and that a
    // search finding nothing leaves the head current.
    void searches_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<int>("found");   // posting found; `from` when nothing is
        QTest::newRow("receipt below the current: from the first") << 14 << 1 << s("2") << s("0") << 11;
        QTest::newRow("receipt above the current: from here") << 10 << 1 << s("4") << s("0") << 14;
        QTest::newRow("receipt behind the current not there") << 12 << 1 << s("6") << s("0") << 12;
        QTest::newRow("own number from a running one: from the first") << 12 << 1 << s("50000001") << s("0") << 13;
        QTest::newRow("receipt of another house: not there") << 13 << 1 << s("6") << s("0") << 13;
        QTest::newRow("receipt not there") << 12 << 1 << s("77") << s("0") << 12;
        QTest::newRow("amount with tolerance, negative head") << 10 << 2 << s("100") << s("0.50") << 11;
        QTest::newRow("amount on the first payment") << 12 << 2 << s("100") << s("0.50") << 12;
        QTest::newRow("amount from the last head: its shift's first") << 14 << 2 << s("100") << s("0.50") << 12;
        QTest::newRow("amount without tolerance") << 10 << 2 << s("100") << s("0") << 14;
        QTest::newRow("amount not there") << 10 << 2 << s("3") << s("0.5") << 10;
        QTest::newRow("reservation typed left") << 10 << 3 << s("4711") << s("0") << 12;
        QTest::newRow("reservation from the last head: its shift's first") << 14 << 3 << s("4711") << s("0") << 12;
        QTest::newRow("posting") << 10 << 4 << s("13") << s("0") << 13;
        QTest::newRow("posting missing: the next, another house's: not there") << 12 << 4 << s("8") << s("0") << 12;
        QTest::newRow("posting beyond the scope") << 10 << 4 << s("15") << s("0") << 10;
        QTest::newRow("shift above the current: from here") << 10 << 5 << s("2030060901") << s("0") << 12;
        QTest::newRow("shift not above the current: from the first") << 13 << 5 << s("2030060901") << s("0") << 12;
        QTest::newRow("shift reached in another house: not there") << 14 << 5 << s("2030060801") << s("0") << 14;
        QTest::newRow("date") << 14 << 6 << s("2030-06-09") << s("0") << 12;
        QTest::newRow("journal number from the first") << 14 << 7 << s("4") << s("0") << 13;
        QTest::newRow("journal number from the first, the first is another house's: not there") << 9 << 7 << s("3") << s("0") << 9;
        QTest::newRow("journal number above the current: from here") << 12 << 7 << s("4") << s("0") << 13;
        QTest::newRow("journal number not there") << 12 << 7 << s("9") << s("0") << 12;
    }
    void searches()
    {
        QFETCH(int, from);
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, tolerance);
        QFETCH(int, found);
        house_fixture h;
        h.house();
        journal(h);
        db::cursor& c = h.session().open(s("s_jhead"));
        journal_browse b(h.session(), c);
        b.set_scope(s("07"), s("001"));
        b.set_house(framework::house_key(s("001"), s("001")));
        QVERIFY(go_posting(c, from));
        journal_browse::search q;
        q.type = journal_browse::search_type(type);
        q.value = type == 6 ? xbase::dtoc(xbase::date::from_dtos(QString(value).remove(u'-'))) : value;
        q.tolerance = xbase::decimal::parse(tolerance).value();
        const bool hit = b.find(q);
        QCOMPARE(posting_of(c), (long long)found);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QCOMPARE(hit, !tag.contains(u"not there") && !tag.contains(u"beyond"));
    }

    // An amount or reservation search goes on after its hit; with no further head the hit
    // stays; another value starts afresh.
    void search_again()
    {
        house_fixture h;
        h.house();
        journal(h);
        db::cursor& c = h.session().open(s("s_jhead"));
        journal_browse b(h.session(), c);
        b.set_scope(s("07"), s("001"));
        QVERIFY(go_posting(c, 10));
        journal_browse::search q{journal_browse::search_type::amount, s("100"), dec("0.5")};
        QVERIFY(b.find(q));
        QCOMPARE(posting_of(c), 11LL);
        QVERIFY(b.find(q, true));
        QCOMPARE(posting_of(c), 12LL);
        QVERIFY(b.find(q, true));
        QCOMPARE(posting_of(c), 14LL);
        QVERIFY(!b.find(q, true));
        QCOMPARE(posting_of(c), 14LL);
        // the list telling it stands on its last head: from that head's shift, as read
        QVERIFY(go_posting(c, 14));
        QVERIFY(b.find(q, false, true));
        QCOMPARE(posting_of(c), 12LL);
        QVERIFY(go_posting(c, 13));
        QVERIFY(b.find(q, false, false));
        QCOMPARE(posting_of(c), 14LL);
        journal_browse::search r{journal_browse::search_type::reservation, s("4711"), {}};
        QVERIFY(go_posting(c, 10));
        QVERIFY(b.find(r, true));  // a new condition starts from the head
        QCOMPARE(posting_of(c), 12LL);
        QVERIFY(b.find(r, true));
        QCOMPARE(posting_of(c), 14LL);
    }

    void amount_colours()
    {
        QCOMPARE(money::s_journal::amount_colour(s("3")), QColor(224, 0, 0));
        QCOMPARE(money::s_journal::amount_colour(s("9")), QColor(128, 128, 128));
        QVERIFY(!money::s_journal::amount_colour(s("2")).isValid());
    }

    // The form: the workstation's desk, the desks with heads in the journal code, the safe
    // last (also without heads); the list only for users with the safe right; opened on the
    // scope's last head; another desk chosen opens on its last head.
    void desk_list_data()
    {
        QTest::addColumn<QString>("safe");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("desks");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("safe last") << s("009") << s("Y") << QStringList{s("001"), s("002"), s("009")} << true;
        QTest::newRow("own safe listed once") << s("001") << s("Y") << QStringList{s("001"), s("002")} << true;
        QTest::newRow("without the safe right") << s("009") << s(" ") << QStringList{s("001"), s("002"), s("009")} << false;
    }
    void desk_list()
    {
        QFETCH(QString, safe);
        QFETCH(QString, right);
        QFETCH(QStringList, desks);
        QFETCH(bool, enabled);
        form_desk d;
        d.h.house();
        journal(d.h);
        d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("4")}, {s("nnumber2"), dec("15")}});
        d.h.code(s("pos"), s("WS1"), s("001"));
        d.h.code(s("posd"), s("001"), safe);
        d.ready();
        framework::g().run.g_pos = s("WS1");
        framework::g().user.g_possafe = right;
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_journal"), {}));
        auto* j = qobject_cast<money::s_journal*>(f.get());
        QVERIFY(j);
        QCOMPARE(j->formpos, s("001"));
        QCOMPARE(j->desks(), desks);
        QCOMPARE(j->x_posd->isEnabled(), enabled);
        db::cursor& c = *j->cursor(s("s_jhead"));
        QCOMPARE(posting_of(c), 14LL);
        j->choose_desk(s("002"));
        QCOMPARE(posting_of(c), 15LL);
        // navigation keeps to the desk
        j->bar->cmdtop_click();
        QCOMPARE(posting_of(c), 15LL);
    }

    // The bar's list print (reports\\z_journal, shipped with the program) over the desk's
    // heads: each head's receipt and shown amount, a payment head's half of its payments.
    void list_print()
    {
        form_desk d;
        d.h.house();
        journal(d.h);
        d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("4")}});
        d.h.code(s("pos"), s("WS1"), s("001"));
        report::layout_finder::install_missing(data::schema_loader::data_dir() + QStringLiteral("/layouts"), d.h.root());
        d.ready();
        framework::g().run.g_pos = s("WS1");
        framework::g().run.g_appdirectory = d.h.root();  // the layouts lie beside the program
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_journal"), {}));
        auto* j = qobject_cast<money::s_journal*>(f.get());
        QVERIFY(j->bar->button(s("cmdpr2"))->isEnabled());
        auto w_this = std::make_shared<report::exposed_object>(j->form_name());
        w_this->property_value(s("caption"), xbase::value(j->caption()));
        j->session().select(s("s_jhead"));
        report::render_request req;
        req.session = &j->session();
        req.expose(s("w_this"), w_this);
        report::report_job job(req, {d.h.root() + s("/reports/z_journal.hqr")});
        QStringList texts;
        for (const report::page& p : job.collect(report::page_range::all()))
            for (const report::page_item& it : p.items)
                if (it.type == report::element_type::text)
                    texts << it.text;
        QVERIFY2(texts.contains(s("-100.40")) && texts.contains(s("99.60")) && texts.contains(s("50000001")), qPrintable(texts.join(u'|')));
        QVERIFY2(!texts.contains(s("15")), qPrintable(texts.join(u'|')));  // desk 002's posting
    }

    // The void button voids the current head on the form's desk: the storno becomes current
    // and the list shows both; a user without the void right finds the button disabled.
    void void_from_the_form()
    {
        form_desk d;
        d.h.house();
        journal(d.h);
        d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("4")}, {s("nnumber2"), dec("15")}});
        d.h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}, {s("nnumber"), dec("4")}});
        d.h.code(s("pos"), s("WS1"), s("001"));
        d.ready();
        framework::g().run.g_pos = s("WS1");
        framework::g().user.g_void = s(" ");
        {
            std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_journal"), {}));
            auto* j = qobject_cast<money::s_journal*>(f.get());
            QVERIFY(!j->cvoid->isEnabled());
        }
        framework::g().user.g_void = s("Y");
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_journal"), {}));
        auto* j = qobject_cast<money::s_journal*>(f.get());
        QVERIFY(j->cvoid->isEnabled());
        db::cursor& c = *j->cursor(s("s_jhead"));
        QCOMPARE(posting_of(c), 14LL);
        QVERIFY2(j->void_click(), qPrintable(j->last_void().why() + u' ' + j->last_void().told.detail() + j->last_void().errors.join(u'|')));
        QCOMPARE(posting_of(c), 16LL);
        QCOMPARE(c.text(s("jstate")), s("3"));
        QCOMPARE(j->shown_text(s("showamount")), s("-100.00"));
        // the voided head is refused a second void with the form's text
        QVERIFY(go_posting(c, 14));
        QVERIFY(!j->void_click());
        QCOMPARE(j->last_void().why(), s("msgbox41"));
    }

    // The desk and search rows stand above the pages; Tab goes through the pages (the last
    // page's boxes), the bar, then those rows.
    void rows_above_the_pages()
    {
        form_desk d;
        d.h.house();
        d.ready();
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_journal"), {}));
        auto* j = qobject_cast<money::s_journal*>(f.get());
        j->resize(900, 560);
        j->show();
        QVERIFY(QTest::qWaitForWindowExposed(j));
        QVERIFY(j->x_posd->y() < j->f_search->y());
        QVERIFY(j->f_search->y() < j->pages->y());
        QVERIFY(j->pages->y() < j->bar->y());
        QStringList chain;
        QWidget* w = j;
        do {
            chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w && w != j);
        const auto at = [&](const char* name) { return chain.indexOf(s(name)); };
        QVERIFY(at("NelvGrid1") >= 0);
        QVERIFY(at("NelvGrid1") < at("NelvGrid2"));
        QVERIFY(at("NelvGrid2") < at("i_signature"));
        QVERIFY(at("i_signature") < at("Nelvbtns1"));
        QVERIFY(at("Nelvbtns1") < at("cmdExit"));
        QVERIFY(at("cmdExit") < at("x_posd"));
        QVERIFY(at("x_posd") < at("cvoid"));
    }

    // The form's house is the signed-on user's (not the installation's default house): a
    // search reaches the heads of that house only. A receipt number above the current head's
    // that lies before it (numbers of houses sharing the desk do not rise with the postings)
    // is found from the scope's first head.
    void search_in_the_users_house()
    {
        form_desk d;
        d.h.house();
        d.h.house_of(s("001"), s("002"));
        journal(d.h);
        d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("4")}});
        d.h.code(s("pos"), s("WS1"), s("001"));
        d.ready();
        framework::g().run.g_pos = s("WS1");
        framework::g().user.g_userorg = s("001");
        framework::g().user.g_userfirm = s("002");
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_journal"), {}));
        auto* j = qobject_cast<money::s_journal*>(f.get());
        db::cursor& c = *j->cursor(s("s_jhead"));
        QCOMPARE(j->cfirm, s("002"));
        QCOMPARE(posting_of(c), 14LL);
        const auto search = [&](const char* type, const char* value) {
            j->f_search->setCurrentIndex(j->f_search->findData(s(type)));
            j->x_amount->setText(s(value));
            return j->search_click();
        };
        // house 002's receipt 6 lies first in the scope; the list stands on its last head,
        // receipt 4
        QVERIFY(search("1", "6"));
        QCOMPARE(posting_of(c), 9LL);
        // from there receipt 6 is found again (from the first head: it is the current one)
        QVERIFY(search("1", "6"));
        QCOMPARE(posting_of(c), 9LL);
        // house 001's receipt 2 is not this house's: the head stays
        QVERIFY(!search("1", "2"));
        QCOMPARE(posting_of(c), 9LL);
    }

    // The house button switches to a house whose data lie in an installation of its own:
    // the desk, the journal code and the desk list of that installation, its last head, and
    // a search in its heads; the list of the first house comes back with the switch back.
    void house_switch()
    {
        form_desk d;
        d.h.house();
        house_fixture other(s("001"), s("002"));
        other.house();
        d.h.house_of(s("001"), s("002"), {{s("fuser12"), QFileInfo(other.root()).canonicalFilePath()}});
        journal(d.h);
        d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("4")}});
        d.h.code(s("pos"), s("WS1"), s("001"));
        // the other installation: journal 08, the workstation at desk 005 with safe 009
        other.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("08")}, {s("nnumber"), dec("2")}});
        other.code(s("pos"), s("WS1"), s("005"));
        other.code(s("posd"), s("005"), s("009"));
        for (int posting = 1; posting <= 3; ++posting)
            other.insert(s("s_jhead"), {{s("ident"), xbase::padr(s("00508") + QString::number(posting).rightJustified(12), 17)},
                                        {s("jnumber"), dec("1")}, {s("jstate"), s("2")}, {s("transact"), s("10")},
                                        {s("journal"), s("08")}, {s("jposno"), s("005")}, {s("journalpno"), xbase::decimal(posting)},
                                        {s("jinvno"), xbase::decimal(20 + posting)}, {s("jdayno"), s("2030061001")},
                                        {s("journalno"), dec("2")}, {s("amount"), dec("5")}, {s("currency"), s("EUR ")}});
        d.ready();
        framework::g().run.g_pos = s("WS1");
        framework::g().user.g_possafe = s("Y");
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_journal"), {}));
        auto* j = qobject_cast<money::s_journal*>(f.get());
        db::cursor& c = *j->cursor(s("s_jhead"));
        QVERIFY(j->bar->cmdFirm->isEnabled());
        QCOMPARE(posting_of(c), 14LL);
        // an amount search on its second face before the switch
        j->f_search->setCurrentIndex(j->f_search->findData(s("2")));
        j->x_amount->setText(s("100"));
        j->x_amount2->setText(s("0.50"));
        QVERIFY(j->search_click());
        QCOMPARE(j->csearch->face(), 2);

        QVERIFY(j->bar->cmdFirm->user(s("001002")));
        QCOMPARE(j->cfirm, s("002"));
        QCOMPARE(j->journal, s("08"));
        QCOMPARE(j->formpos, s("005"));
        QCOMPARE(j->desks(), (QStringList{s("005"), s("009")}));
        QCOMPARE(c.text(s("journal")) + c.text(s("jposno")), s("08005"));
        QCOMPARE(posting_of(c), 3LL);
        QCOMPARE(j->csearch->face(), 1);
        j->f_search->setCurrentIndex(j->f_search->findData(s("1")));
        j->x_amount->setText(s("21"));
        QVERIFY(j->search_click());
        QCOMPARE(posting_of(c), 1LL);

        QVERIFY(j->bar->cmdFirm->user(s("001001")));
        QCOMPARE(j->journal, s("07"));
        QCOMPARE(j->formpos, s("001"));
        QCOMPARE(posting_of(c), 14LL);
    }

    // The void receipt shipped with the program: after a void it runs over the voided
    // head's lines with the storno head current, negated, with the voided receipt named.
    void void_receipt()
    {
        form_desk d;
        d.h.house({{s("descript"), s("Seaside Hostel")}});
        journal(d.h);
        d.h.insert(s("s_journal"), {{s("ident"), xbase::padr(s("00107") + QString::number(14).rightJustified(12), 17)},
                                    {s("jnumber"), dec("1")}, {s("jstate"), s("2")}, {s("jtype"), s(" ")},
                                    {s("journal"), s("07")}, {s("jposno"), s("001")}, {s("journalpno"), dec("14")},
                                    {s("jinvno"), dec("4")}, {s("article"), s("COFFEE")}, {s("artd1"), s("Coffee")},
                                    {s("jquantity"), dec("2")}, {s("amount"), dec("100")}, {s("eamount"), dec("100")},
                                    {s("currency"), s("EUR ")}, {s("ecurrency"), s("EUR ")}});
        // its cash payment: no item of the receipt
        d.h.insert(s("s_journal"), {{s("ident"), xbase::padr(s("00107") + QString::number(14).rightJustified(12), 17)},
                                    {s("jnumber"), dec("1")}, {s("jstate"), s("2")}, {s("jtype"), s("P")},
                                    {s("journal"), s("07")}, {s("jposno"), s("001")}, {s("journalpno"), dec("14")},
                                    {s("jinvno"), dec("4")}, {s("article"), s("CASH")}, {s("artd1"), s("Cash")},
                                    {s("jquantity"), dec("1")}, {s("amount"), dec("100")}, {s("eamount"), dec("100")},
                                    {s("currency"), s("EUR ")}, {s("ecurrency"), s("EUR ")}});
        d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("4")}, {s("nnumber2"), dec("15")}});
        d.h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}, {s("nnumber"), dec("4")}});
        d.h.code(s("pos"), s("WS1"), s("001"));
        d.h.raw_sql(s("hqvar"), s("UPDATE s_jhead SET jptype1 = 'CASH', jpamount1 = 100 WHERE journalpno = 14"));
        report::layout_finder::install_missing(data::schema_loader::data_dir() + QStringLiteral("/layouts"), d.h.root());
        d.ready();
        framework::g().run.g_pos = s("WS1");
        framework::g().run.g_appdirectory = d.h.root();
        framework::g().user.g_void = s("Y");
        framework::g().inst.g_printer = s("N");
        report::printer_output::set_error_sink([](int, const QString&) {});
        std::unique_ptr<nelvform> f(forms::form_registry::make(s("s_journal"), {}));
        auto* j = qobject_cast<money::s_journal*>(f.get());
        QVERIFY(j->receipt_layout().endsWith(s("/reports/s_journal.hqr")));
        QVERIFY2(j->void_click(), qPrintable(j->last_void().why() + u' ' + j->last_void().told.detail()));
        const forms::report_output out = j->receipt_output();
        report::report_job job(out.request, out.layouts);
        QStringList texts;
        for (const report::page& p : job.collect(report::page_range::all()))
            for (const report::page_item& it : p.items)
                if (it.type == report::element_type::text)
                    texts << it.text;
        report::printer_output::set_error_sink({});
        const QString all = texts.join(u'|');
        for (const char* want : {"Seaside Hostel", "VOID RECEIPT", "Desk 001   Receipt 5", "Coffee", "-2", "-100.00", "Total EUR"})
            QVERIFY2(texts.contains(s(want)) || all.contains(s(want)), qPrintable(s(want) + u'\n' + all));
        QVERIFY2(all.contains(s("Voids receipt 001/4 of ")), qPrintable(all));
        QVERIFY2(!texts.contains(s("100.00")), qPrintable(all));
        // one item, the coffee: the payment is named under the total, not listed
        QVERIFY2(!texts.contains(s("Cash")), qPrintable(all));
        QVERIFY2(all.contains(s("|Paid CASH -")), qPrintable(all));
        // the house and the heading above the column headings
        QVERIFY2(texts.indexOf(s("VOID RECEIPT")) >= 0 && texts.indexOf(s("VOID RECEIPT")) < texts.indexOf(s("Text")), qPrintable(all));
    }
};

QTEST_MAIN(test_journal_browser)
#include "test_journal_browser.moc"
