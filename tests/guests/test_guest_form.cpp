// The guest form over a house's guest file, on the files and on the server: numbers drawn
// from the counter and kept inside their blocks, a guest typed on the address page (every
// box driven as a user types it), the change log, the deletion's refusals across the
// houses of the guest file and what goes with a deleted guest, the duplicate list, the
// picker with a stand-in calling form, and the find-or-new question.
#include <QtTest>

#include <QPushButton>
#include <QVBoxLayout>

#include "framework/forms/nelvcmdbutton.h"

#include "engines/guests/guest_numbers.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "guest_test_support.h"
#include "guests/address_page.h"
#include "guests/guest_services.h"
#include "guests/guest_target.h"
#include "guests/m_guest.h"
#include "guests/s_guest.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/internal/store.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using guests::s_guest;

namespace {

using guest_tests::answers;
using guest_tests::no;

void counter(house_fixture& h, long long next, const QString& step)
{
    h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("DELETE FROM c_number WHERE field LIKE 'guest%'"));
    h.insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("guest")},
                                          {QStringLiteral("nnumber"), xbase::decimal(next)},
                                          {QStringLiteral("anumber"), step}});
}

QString stored(house_fixture& h, const QString& guest, const QString& field)
{
    QString v;
    h.session().read_rows(QStringLiteral("SELECT %1 FROM s_guest WHERE guest = ?").arg(field), {xbase::value(guest)},
                          [&](const std::vector<xbase::value>& r) {
                              v = r[0].is_text() ? r[0].text() : QString();
                              return false;
                          });
    return v;
}

long long guests_of(house_fixture& h)
{
    long long n = 0;
    h.session().read_rows(QStringLiteral("SELECT COUNT(*) FROM s_guest"), {}, [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

// A form that takes a guest: the reservation form's guest boxes on one container, no bar.
class stand_in : public nelvform {
public:
    explicit stand_in(const QString& name = QStringLiteral("s_reser")) : nelvform(name)
    {
        open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
        auto* box = new QWidget(this);
        auto* l = new QVBoxLayout(box);
        for (const char* n : {"i_guest_r", "i_guest_rco", "i_guest_g", "i_guest_gco"}) {
            auto* t = new nelvtextbox(QString::fromLatin1(n), box);
            l->addWidget(t);
            boxes << t;
        }
        (new QVBoxLayout(this))->addWidget(box);
    }
    nelvtextbox* box(int i) const { return boxes[i]; }
    QList<nelvtextbox*> boxes;
};

}  // namespace

class test_guest_form : public QObject {
    Q_OBJECT
private slots:
    void init();
    void numbers_in_blocks_data();
    void numbers_in_blocks();
    void drawn_numbers_skip_stored_ones();
    void typed_guest_is_saved_with_its_derived_fields();
    void post_codes_on_the_address_page();
    void change_log();
    void no_counter_no_save();
    void deletion_refused_by_other_houses();
    void deletion_takes_prices_links_and_contacts_along();
    void duplicates_by_sound_and_match_code();
    void duplicate_search_waits_for_a_pause();
    void duplicates_by_sound_within_the_post_code();
    void duplicates_by_match_code_within_the_post_code();
    void step_leaves_the_house_file_alone();
    void picker_targets();
    void find_or_new_question();
    void two_desks_at_once();
    void guest_changed_by_another_program_data();
    void guest_changed_by_another_program();
    void membership_service_hooks();
    void card_reader_fills_a_new_guest();
    void birth_dates_set_and_typed();
    void address_page_made_on_first_showing();
    void mail_and_documents_where_registered();
    void contact_copied_from_its_master();

private:
    std::unique_ptr<house_fixture> h;
    std::unique_ptr<s_guest> open_form(s_guest::options o = {});
};

void test_guest_form::init()
{
    framework::g() = {};
    framework::g().user.g_user = xbase::padr(QStringLiteral("ANNA"), 10);
    framework::g().user.g_seclevel = QStringLiteral("90");
    h = std::make_unique<house_fixture>();
    h->house();
    nelvform::set_installation(h->installation());
}

std::unique_ptr<s_guest> test_guest_form::open_form(s_guest::options o)
{
    auto f = std::make_unique<s_guest>(o);
    f->start();
    return f;
}

void test_guest_form::numbers_in_blocks_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QList<int>>("taken");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("expect");  // "-" unchanged, "" blank
    QTest::newRow("1230, 1231: copy of 1230") << "10" << QList<int>{1230, 1231} << 1230 << no(1232);
    QTest::newRow("1230, 1231: copy of 1231") << "10" << QList<int>{1230, 1231} << 1231 << no(1232);
    QTest::newRow("block full") << "10" << QList<int>{1230, 1239} << 1230 << "";
    QTest::newRow("gaps are not reused") << "10" << QList<int>{1230, 1231, 1237} << 1230 << no(1238);
    QTest::newRow("increment 1") << "1" << QList<int>{1230} << 1230 << "";
    QTest::newRow("increment 100") << "100" << QList<int>{1200, 1201} << 1200 << no(1202);
    QTest::newRow("the next house's guests do not count") << "10" << QList<int>{1230} << 1230 << no(1231);
}

void test_guest_form::numbers_in_blocks()
{
    QFETCH(QString, step);
    QFETCH(QList<int>, taken);
    QFETCH(int, current);
    QFETCH(QString, expect);
    counter(*h, 5000, step);
    for (int n : taken)
        h->guest(no(n), QStringLiteral("01"));
    h->insert(QStringLiteral("s_guest"), {{QStringLiteral("org"), QStringLiteral("001")},
                                          {QStringLiteral("firm"), QStringLiteral("002")},
                                          {QStringLiteral("guest"), no(1235)}});
    db::cursor& look = h->session().open(QStringLiteral("s_guest"), QStringLiteral("s_guest1"));
    const auto next = engines::guests::next_in_block(h->config(), look, framework::house_key(QStringLiteral("001"), QStringLiteral("001")), no(current));
    QVERIFY(next);
    QCOMPARE(*next, expect);
}

void test_guest_form::drawn_numbers_skip_stored_ones()
{
    counter(*h, 1230, QStringLiteral("10"));
    h->guest(no(1230), QStringLiteral("01"));  // an import kept its number
    db::cursor& look = h->session().open(QStringLiteral("s_guest"), QStringLiteral("s_guest1"));
    const auto a = engines::guests::draw_guest_number(h->config(), look, framework::house_key(QStringLiteral("001"), QStringLiteral("001")));
    QCOMPARE(a.number, no(1240));
    const auto b = engines::guests::draw_guest_number(h->config(), look, framework::house_key(QStringLiteral("001"), QStringLiteral("001")));
    QCOMPARE(b.number, no(1250));  // 100 apart with increment 100, 10 with 10
}

void test_guest_form::typed_guest_is_saved_with_its_derived_fields()
{
    answers a;
    counter(*h, 700, QStringLiteral("10"));
    h->insert(QStringLiteral("s_zip"), {{QStringLiteral("country"), QStringLiteral("GB ")},
                                        {QStringLiteral("zip"), QStringLiteral("AB1")},
                                        {QStringLiteral("city"), QStringLiteral("Aberdeen")},
                                        {QStringLiteral("state"), QStringLiteral("Scotland")}});
    auto f = open_form();
    f->bar->cmdadd_click();
    QVERIFY(f->bar->editmode());
    QCOMPARE(f->active_page(), 2);
    guests::address_page& p = *f->page2();
    QVERIFY(forms::input(*p.i_name2, xbase::value(QStringLiteral("Smith"))));
    QVERIFY(forms::input(*p.i_firstname, xbase::value(QStringLiteral("Jan"))));
    f->cursor(QStringLiteral("s_guest"))->replace(QStringLiteral("nation1"), xbase::value(QStringLiteral("GB ")));
    p.i_nation1->refresh();
    forms::enter(*p.i_zip);
    forms::set(*p.i_zip, xbase::value(QStringLiteral("AB1 2CD")));
    QVERIFY(forms::confirm(*p.i_zip));
    QVERIFY(forms::input(*p.i_streetbld, xbase::value(QStringLiteral("A"))));
    QVERIFY(forms::input(*p.i_streetfl, xbase::value(QStringLiteral("3"))));
    f->bar->cmdadd_click();  // save
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    const QString g = no(700);
    QCOMPARE(stored(*h, g, QStringLiteral("name2")).trimmed(), QStringLiteral("Jan Smith"));
    QCOMPARE(stored(*h, g, QStringLiteral("match1")).trimmed(), QStringLiteral("SMITH"));
    QCOMPARE(stored(*h, g, QStringLiteral("city")).trimmed(), QStringLiteral("Aberdeen"));
    QCOMPARE(stored(*h, g, QStringLiteral("zip")).trimmed(), QStringLiteral("AB1 2CD"));
    QCOMPARE(stored(*h, g, QStringLiteral("state")).trimmed(), QStringLiteral("Scotland"));
    QCOMPARE(stored(*h, g, QStringLiteral("ccname")).left(14), QStringLiteral("A         3   "));
    QCOMPARE(stored(*h, g, QStringLiteral("language")), framework::g().inst.g_language);
    // the counter moved by the block
    QCOMPARE(engines::guests::draw_guest_number(h->config(), h->session().open(QStringLiteral("s_guest"), QStringLiteral("k")),
                                       framework::house_key(QStringLiteral("001"), QStringLiteral("001")))
                 .number,
             no(710));
}

// The address page's post codes and cities, looked up from their start: one match sets the
// city and state, several fill the other list, none is red; a city picked from its list
// keeps the inward part of a Dutch post code (the supplier page keeps only a British one);
// a country without post codes leaves the other list as it was.
void test_guest_form::post_codes_on_the_address_page()
{
    answers a;
    counter(*h, 700, QStringLiteral("10"));
    const auto place = [&](const char* country, const char* code, const char* city, const char* state) {
        h->insert(QStringLiteral("s_zip"), {{QStringLiteral("country"), QString::fromUtf8(country)},
                                            {QStringLiteral("zip"), QString::fromUtf8(code)},
                                            {QStringLiteral("city"), QString::fromUtf8(city)},
                                            {QStringLiteral("state"), QString::fromUtf8(state)}});
    };
    place("DE", "80331", "München", "BY");
    place("DE", "10115", "Berlin", "BE");
    place("DE", "10117", "Berlin Mitte", "BE");
    place("NL", "1012", "Amsterdam", "NH");
    auto f = open_form();
    f->bar->cmdadd_click();
    guests::address_page& p = *f->page2();
    QVERIFY(forms::input(*p.i_name2, xbase::value(QStringLiteral("Smith"))));
    const auto nation = [&](const char* code) {
        f->cursor(QStringLiteral("s_guest"))->replace(QStringLiteral("nation1"), xbase::value(QString::fromLatin1(code)));
        p.i_nation1->refresh();
    };
    const auto red = [](forms::bound_combo* b) { return b->lineEdit()->styleSheet().contains(u"red"); };
    nation("DE ");
    const struct {
        const char* typed;
        const char* city;  // nullptr: as it was
        const char* state;
        int city_list;     // -1: not looked at
        bool red;
    } cases[] = {
        {"803", "München", "BY", -1, false},  // from its start: the one code that begins so
        {"101", nullptr, nullptr, 2, false},  // two codes: the city list offers both
        {"999", nullptr, nullptr, -1, true},  // none
    };
    for (const auto& c : cases) {
        forms::enter(*p.i_zip);
        forms::set(*p.i_zip, xbase::value(QString::fromLatin1(c.typed)));
        QVERIFY(forms::confirm(*p.i_zip));
        if (c.city) {
            QCOMPARE(p.i_city->currentText().trimmed(), QString::fromUtf8(c.city));
            QCOMPARE(p.i_state->value().text().trimmed(), QString::fromLatin1(c.state));
        }
        if (c.city_list >= 0)
            QCOMPARE(p.i_city->count(), c.city_list);
        QVERIFY2(red(p.i_zip) == c.red, c.typed);
    }
    // a city typed by its beginning: the one city, with its code and state
    forms::enter(*p.i_city);
    forms::set(*p.i_city, xbase::value(QStringLiteral("Berlin M")));
    QVERIFY(forms::confirm(*p.i_city));
    QCOMPARE(p.i_zip->currentText().trimmed(), QStringLiteral("10117"));
    QCOMPARE(p.i_state->value().text().trimmed(), QStringLiteral("BE"));

    // Dutch: the city list of the typed code, its row picked: the inward part stays
    nation("NL ");
    p.i_zip->setEditText(QStringLiteral("1012 AB"));
    forms::set(*p.i_city, xbase::value(QString()));
    p.i_city->clear_list();
    forms::enter(*p.i_city);
    QCOMPARE(p.i_city->count(), 1);
    p.i_city->setCurrentIndex(0);
    emit p.i_city->activated(0);
    QVERIFY(forms::confirm(*p.i_city));
    QCOMPARE(p.i_city->currentText().trimmed(), QStringLiteral("Amsterdam"));
    QCOMPARE(p.i_zip->currentText().trimmed(), QStringLiteral("1012 AB"));
    QCOMPARE(p.i_state->value().text().trimmed(), QStringLiteral("NH"));

    // a country without post codes: the city list the last lookup left stays
    nation("DE ");
    forms::enter(*p.i_zip);
    forms::set(*p.i_zip, xbase::value(QStringLiteral("101")));
    QVERIFY(forms::confirm(*p.i_zip));
    QCOMPARE(p.i_city->count(), 2);
    nation("FR ");
    forms::enter(*p.i_zip);
    forms::set(*p.i_zip, xbase::value(QStringLiteral("75001")));
    QVERIFY(forms::confirm(*p.i_zip));
    QCOMPARE(p.i_city->count(), 2);
    QVERIFY(!red(p.i_zip));
    f->bar->cmdadd_click();  // save
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    const QString g = no(700);
    QCOMPARE(stored(*h, g, QStringLiteral("zip")).trimmed(), QStringLiteral("75001"));
}

void test_guest_form::change_log()
{
    answers a;
    h->insert(QStringLiteral("c_genera"), {{QStringLiteral("field"), QStringLiteral("guesthist")}, {QStringLiteral("code"), QStringLiteral("Y")}});
    h->guest(no(5), QStringLiteral("01"), {{QStringLiteral("name1"), QStringLiteral("Old name")},
                                             {QStringLiteral("history"), xbase::value::memo(QStringLiteral("long old log\r\n"))}});
    auto f = open_form();
    QCOMPARE(f->guesthist, QStringLiteral("Y"));
    db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
    QVERIFY(c.seek(QStringLiteral("001001") + no(5)));
    f->bar->navrefresh();
    // a save that changed only the stamps writes nothing
    f->bar->cmdedit_click();
    f->bar->cmdadd_click();
    QCOMPARE(stored(*h, no(5), QStringLiteral("history")), QStringLiteral("long old log\r\n"));
    f->bar->cmdedit_click();
    c.replace(QStringLiteral("name1"), xbase::value(QStringLiteral("New name")));
    f->bar->cmdadd_click();
    QVERIFY(!f->bar->editmode());
    const QString log = stored(*h, no(5), QStringLiteral("history"));
    QVERIFY2(log.startsWith(QStringLiteral("E ")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral(" ANNA\r\n  NAME1: Old name -> New name\r\nlong old log\r\n")));
    // a copy starts a log of its own
    f->bar->cmdcopy_click();
    QVERIFY(f->bar->editmode());
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    const QString copy = c.text(QStringLiteral("guest"));
    QVERIFY(copy != no(5));
    const QString first = stored(*h, copy, QStringLiteral("history"));
    QVERIFY2(first.startsWith(QStringLiteral("N ")) && first.count(QStringLiteral("\r\n")) == 1, qPrintable(first));
    // the edit lock is a logical field: its line names it alone
    QVERIFY(c.seek(QStringLiteral("001001") + no(5)));
    f->bar->navrefresh();
    f->bar->cmdedit_click();
    c.replace(QStringLiteral("editlock"), xbase::value(true));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    const QString locked = stored(*h, no(5), QStringLiteral("history"));
    QVERIFY2(locked.contains(QStringLiteral(" ANNA\r\n  EDITLOCK\r\nE ")), qPrintable(locked));
    QVERIFY(f->edit_locked());
}

void test_guest_form::no_counter_no_save()
{
    answers a;
    h->raw_sql(QStringLiteral("hqvar"), QStringLiteral("DELETE FROM c_number WHERE field LIKE 'guest%'"));
    auto f = open_form();
    const long long before = guests_of(*h);
    f->bar->cmdadd_click();
    forms::input(*f->page2()->i_name2, xbase::value(QStringLiteral("Nobody")));
    f->bar->cmdadd_click();
    QVERIFY(f->bar->editmode());  // refused, the entry kept
    QVERIFY(f->bar->last_findings().contains(QStringLiteral("counter")));
    QCOMPARE(guests_of(*h), before);
    // a typed number is kept, digits only
    forms::input(*f->page2()->i_guest, xbase::value(QStringLiteral("12x")));
    f->bar->cmdadd_click();
    QVERIFY(f->bar->editmode());
    forms::input(*f->page2()->i_guest, xbase::value(QStringLiteral("77")));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    QCOMPARE(stored(*h, no(77), QStringLiteral("lastname")).trimmed(), QStringLiteral("Nobody"));
}

void test_guest_form::deletion_refused_by_other_houses()
{
    answers a;
    h->house_of(QStringLiteral("001"), QStringLiteral("002"), {{QStringLiteral("orgc"), QStringLiteral("001")},
                                                               {QStringLiteral("firmc"), QStringLiteral("001")}});
    h->house();
    h->guest(no(20), QStringLiteral("01"));
    h->guest(no(21), QStringLiteral("01"));
    h->guest(no(22), QStringLiteral("01"));
    // a cancelled reservation of another house of the guest file, five years old
    h->insert(QStringLiteral("s_reser"), {{QStringLiteral("firm"), QStringLiteral("002")},
                                          {QStringLiteral("ident"), house_fixture::ident(QStringLiteral("OLD"))},
                                          {QStringLiteral("reg"), QStringLiteral("      4711")},
                                          {QStringLiteral("guest_i"), no(20)}});
    h->insert(QStringLiteral("s_inquiry"), {{QStringLiteral("reg"), QStringLiteral("        88")}, {QStringLiteral("guest"), no(21)}});
    // only a contact person of a reservation: no hold on the guest
    h->insert(QStringLiteral("s_reser"), {{QStringLiteral("ident"), house_fixture::ident(QStringLiteral("R2"))},
                                          {QStringLiteral("reg"), QStringLiteral("        12")}});
    auto f = open_form();
    db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
    QVERIFY(c.seek(QStringLiteral("001001") + no(20)));
    f->bar->cmddelete_click();
    QVERIFY(a.told.last().endsWith(QStringLiteral("4711 (001/002)")));
    QCOMPARE(guests_of(*h), 3LL);
    QVERIFY(c.seek(QStringLiteral("001001") + no(21)));
    f->bar->cmddelete_click();
    QVERIFY(a.told.last().endsWith(QStringLiteral("88 (001/001)")));
    QCOMPARE(guests_of(*h), 3LL);
    // stay history alone holds nothing without the mirror
    h->insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), no(22)}, {QStringLiteral("orgc"), QStringLiteral("001")},
                                             {QStringLiteral("firmc"), QStringLiteral("001")}, {QStringLiteral("reg"), QStringLiteral("9")}});
    QVERIFY(c.seek(QStringLiteral("001001") + no(22)));
    f->bar->cmddelete_click();
    QCOMPARE(guests_of(*h), 2LL);
    // with the mirror (or a guest file shared between installations) it does
    framework::g().inst.g_mysql = QStringLiteral("dsn,001,001,u,p");
    h->insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), no(21)}, {QStringLiteral("orgc"), QStringLiteral("001")},
                                             {QStringLiteral("firmc"), QStringLiteral("002")}, {QStringLiteral("reg"), QStringLiteral("55")}});
    h->raw_sql(QStringLiteral("hqvar"), QStringLiteral("DELETE FROM s_inquiry"));
    QVERIFY(c.seek(QStringLiteral("001001") + no(21)));
    f->bar->cmddelete_click();
    QVERIFY(a.told.last().endsWith(QStringLiteral("55 (001/002)")));
    QCOMPARE(guests_of(*h), 2LL);
}

void test_guest_form::deletion_takes_prices_links_and_contacts_along()
{
    h->guest(no(30), QStringLiteral("01"));
    h->guest(no(31), QStringLiteral("01"), {{QStringLiteral("guestma"), no(30)}});
    h->guest(no(40), QStringLiteral("01"));
    for (const QString& g : {no(30), no(40)}) {
        h->insert(QStringLiteral("s_guest_p"), {{QStringLiteral("guest"), g}, {QStringLiteral("orgc"), QStringLiteral("001")},
                                                {QStringLiteral("firmc"), QStringLiteral("001")}, {QStringLiteral("article"), QStringLiteral("STAY")}});
        h->insert(QStringLiteral("s_guest_a"), {{QStringLiteral("guest"), g}, {QStringLiteral("subguest"), g}});
        h->insert(QStringLiteral("s_auto"), {{QStringLiteral("identtype"), QStringLiteral("RG")}, {QStringLiteral("ident2"), g}});
    }
    const auto count = [&](const QString& table) {
        long long n = 0;
        h->session().read_rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, [&](const std::vector<xbase::value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        return n;
    };
    {
        // declining keeps everything, also at the next save of another guest
        int answer = 2;
        auto before = forms::messages::set_responder([&](const forms::question&) { return answer; });
        auto f = open_form();
        db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
        QVERIFY(c.seek(QStringLiteral("001001") + no(30)));
        f->bar->cmddelete_click();
        QVERIFY(c.seek(QStringLiteral("001001") + no(40)));
        f->bar->cmdedit_click();
        c.replace(QStringLiteral("name1"), xbase::value(QStringLiteral("x")));
        f->bar->cmdadd_click();
        QCOMPARE(count(QStringLiteral("s_guest_p")), 2LL);
        QCOMPARE(count(QStringLiteral("s_auto")), 2LL);
        answer = 1;
        QVERIFY(c.seek(QStringLiteral("001001") + no(30)));
        f->bar->cmddelete_click();
        forms::messages::set_responder(before);
    }
    QCOMPARE(guests_of(*h), 2LL);
    QCOMPARE(count(QStringLiteral("s_guest_p")), 1LL);
    QCOMPARE(count(QStringLiteral("s_guest_a")), 1LL);
    QCOMPARE(count(QStringLiteral("s_auto")), 1LL);
    QCOMPARE(stored(*h, no(31), QStringLiteral("guestma")).trimmed(), QString());
}

void test_guest_form::duplicates_by_sound_and_match_code()
{
    h->guest(no(1), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Meyer")}, {QStringLiteral("firstname"), QStringLiteral("Jan")},
                                            {QStringLiteral("match1"), QStringLiteral("MEYER")}});
    h->guest(no(2), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Meier")}, {QStringLiteral("firstname"), QStringLiteral("Jon")},
                                            {QStringLiteral("match1"), QStringLiteral("MEIER")}});
    h->guest(no(3), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Mayer")}, {QStringLiteral("firstname"), QStringLiteral("Joseph")},
                                            {QStringLiteral("match1"), QStringLiteral("MAYER")}});
    h->guest(no(4), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Meyer")}, {QStringLiteral("firstname"), QStringLiteral("Jan")},
                                            {QStringLiteral("match1"), QStringLiteral("MEYER J")}});
    h->guest(no(5), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Meyer")}, {QStringLiteral("guestma"), no(1)}});
    h->guest(no(6), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Smith")}});
    auto f = open_form();
    db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
    QVERIFY(c.seek(QStringLiteral("001001") + no(1)));
    f->show_page(2);
    guests::address_page& p = *f->page2();
    p.set_exact(false);
    db::cursor& w = *f->session().find(QStringLiteral("w_guest"));
    const auto listed = [&] {
        QStringList out;
        w.go_top();
        while (!w.eof()) {
            out << w.text(QStringLiteral("guest")).trimmed();
            w.skip(1);
        }
        return out;
    };
    // "Jan": first names alike by sound (Jon), the same name first; no contact, not itself
    QCOMPARE(listed(), QStringList({"4", "2"}));
    c.replace(QStringLiteral("firstname"), xbase::value(QStringLiteral("Jo")));
    p.search_duplicates();
    QCOMPARE(listed(), QStringList({"3", "2"}));  // "Jo": first names beginning with it, not Jan
    p.set_exact(true);
    QCOMPARE(listed(), QStringList({"4"}));  // MEYER...
    c.replace(QStringLiteral("match1"), xbase::value(QStringLiteral("M")));
    p.search_duplicates();
    QCOMPARE(listed().size(), 3);
    // The same rows found again: the list stands as filled while it stands at its top; one
    // walked through is filled again, at its top.
    w.go_top();
    const long long fill = w.fill_number();
    p.search_duplicates();
    QCOMPARE(w.fill_number(), fill);
    QCOMPARE(p.duplicate_count(), 3);
    while (!w.eof())
        w.skip(1);
    p.search_duplicates();
    QVERIFY(w.fill_number() != fill);
    QVERIFY(!w.eof());
    QCOMPARE(listed().size(), 3);
    // the lookup alias is back in its order, without a range, for the checks that seek in it
    db::cursor& look = *f->cursor(QStringLiteral("s_guest1"));
    QCOMPARE(look.order(), QStringLiteral("lkey"));
    QVERIFY(look.seek_fields({QStringLiteral("001"), QStringLiteral("001"), no(6)}, db::seek_mode::exact));
    QCOMPARE(look.text(QStringLiteral("lastname")).trimmed(), QStringLiteral("Smith"));
    // a click takes the guest
    p.choose_duplicate(0, false);
    QCOMPARE(c.text(QStringLiteral("guest")), no(3));
}

namespace {

// One search of the duplicates within the post code: the guest's first name or match code
// and its post code, and the guests listed.
struct within_case {
    const char* value;
    const char* zip;
    QStringList found;
};

// Each case searched on guest 1 of the address page, by match code (`exact`) or by sound,
// the numbers listed (sorted) against the case's.
void check_within_post_code(guests::s_guest& f, bool exact, const QString& field, const std::vector<within_case>& cases)
{
    db::cursor& c = *f.cursor(QStringLiteral("s_guest"));
    QVERIFY(c.seek(QStringLiteral("001001") + no(1)));
    f.show_page(2);
    guests::address_page& p = *f.page2();
    p.set_exact(exact);
    db::cursor& w = *f.session().find(QStringLiteral("w_guest"));
    for (const within_case& k : cases) {
        c.replace(field, xbase::value(QString::fromLatin1(k.value)));
        c.replace(QStringLiteral("zip"), xbase::value(QString::fromLatin1(k.zip)));
        p.search_duplicates();
        QStringList listed;
        for (w.go_top(); !w.eof(); w.skip(1))
            listed << w.text(QStringLiteral("guest")).trimmed();
        listed.sort();
        QVERIFY2(listed == k.found, qPrintable(QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(k.value), QString::fromLatin1(k.zip),
                                                                             listed.join(u' '))));
    }
}

}  // namespace

// The sound search keeps to the guests whose post code begins with the guest's own, by the
// index when the first name is part of the sought codes and by the walk when it is short.
void test_guest_form::duplicates_by_sound_within_the_post_code()
{
    const struct {
        const char* last;
        const char* first;
        const char* zip;
    } guests[] = {{"Meyer", "Jan", "12345"}, {"Meier", "Jon", "12399"}, {"Mayer", "John", "13000"},
                  {"Meyer", "Jo", "12345"}, {"Meyer", "Jan", ""}, {"Smith", "Jan", "12345"}};
    for (int i = 0; i < int(std::size(guests)); ++i)
        h->guest(no(i + 1), QStringLiteral("01"), {{QStringLiteral("lastname"), QString::fromLatin1(guests[i].last)},
                                                  {QStringLiteral("firstname"), QString::fromLatin1(guests[i].first)},
                                                  {QStringLiteral("zip"), QString::fromLatin1(guests[i].zip)}});
    auto f = open_form();
    check_within_post_code(*f, false, QStringLiteral("firstname"),
                           {
                               {"Jan", "12345", {}},              // the codes and the post code: none but itself
                               {"Jan", "123", {"2"}},             // a post code's beginning
                               {"Jan", "1", {"2", "3"}},          // Mayer John of 13000 too
                               {"Jan", "", {"2", "3", "5"}},      // no post code: every guest of the codes
                               {"Jo", "123", {"2", "4"}},         // a short first name: its beginning, by the walk
                               {"Jan", "9", {}},
                           });
}

// The match-code search keeps to the guests whose post code begins with the guest's own,
// among those whose match code begins with the guest's, by a term of the walk's statements.
void test_guest_form::duplicates_by_match_code_within_the_post_code()
{
    const struct {
        const char* match;
        const char* zip;
    } guests[] = {{"MEYER", "12345"}, {"MEYER", "12399"}, {"MEYER J", "13000"}, {"MEYER", "12345"}, {"MEYER", ""}, {"SMITH", "12345"}};
    for (int i = 0; i < int(std::size(guests)); ++i)
        h->guest(no(i + 1), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Meyer")},
                                                  {QStringLiteral("match1"), QString::fromLatin1(guests[i].match)},
                                                  {QStringLiteral("zip"), QString::fromLatin1(guests[i].zip)}});
    auto f = open_form();
    check_within_post_code(*f, true, QStringLiteral("match1"),
                           {
                               {"MEYER", "12345", {"4"}},            // the same post code
                               {"MEYER", "123", {"2", "4"}},         // a post code's beginning
                               {"MEYER", "1", {"2", "3", "4"}},      // MEYER J of 13000 too
                               {"MEYER", "", {"2", "3", "4", "5"}},  // no post code: every guest of the code
                               {"MEYER J", "1", {"3"}},
                               {"MEYER", "9", {}},
                           });
    // the lookup alias keeps no condition: its other readers see every guest
    db::cursor& look = *f->cursor(QStringLiteral("s_guest1"));
    QVERIFY(!look.has_condition());
    QVERIFY(look.seek_fields({QStringLiteral("001"), QStringLiteral("001"), no(6)}, db::seek_mode::exact));
}

// A step on the address page reads the configuration and the guest file alone: another
// desk holding the house file (on the server, the house table) does not hold it up.
void test_guest_form::step_leaves_the_house_file_alone()
{
    for (int i = 1; i <= 3; ++i)
        h->guest(no(i), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Meyer %1").arg(i)}});
    auto f = open_form();
    db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
    f->show_page(2);
    QVERIFY(c.seek(QStringLiteral("001001") + no(1)));
    f->bar->navrefresh();
    f->session().set_busy_timeout(300);
    std::unique_ptr<db::store> other = h->raw_connection(QStringLiteral("hqvar"));
    if (db::store_settings::read(h->root()).server)
        other->exec("BEGIN; LOCK TABLE s_firm IN ACCESS EXCLUSIVE MODE");
    else
        other->exec("BEGIN EXCLUSIVE");
    f->bar->cmdnext_click();
    f->page2()->search_duplicates();
    QCOMPARE(c.text(QStringLiteral("guest")), no(2));
    QCOMPARE(c.text(QStringLiteral("lastname")).trimmed(), QStringLiteral("Meyer 2"));
    other->exec("ROLLBACK");
}

// A name typed box by box is searched once the typing pauses, with what the file holds then
// (a guest another desk stored meanwhile is found); a click on the list searches first.
void test_guest_form::duplicate_search_waits_for_a_pause()
{
    answers a;
    counter(*h, 700, QStringLiteral("10"));
    h->guest(no(1), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Meyer")}, {QStringLiteral("firstname"), QStringLiteral("Jan")}});
    h->guest(no(2), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Smith")}, {QStringLiteral("firstname"), QStringLiteral("Jan")}});
    auto f = open_form();
    f->show();
    f->bar->cmdadd_click();
    guests::address_page& p = *f->page2();
    p.set_exact(false);
    QVERIFY(forms::input(*p.i_name2, xbase::value(QStringLiteral("Meier"))));
    QVERIFY(forms::input(*p.i_firstname, xbase::value(QStringLiteral("Jon"))));
    QVERIFY(p.search_pending());
    h->guest(no(3), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Mayer")}, {QStringLiteral("firstname"), QStringLiteral("John")}});
    db::cursor& w = *f->session().find(QStringLiteral("w_guest"));
    QTRY_VERIFY(!p.search_pending());
    QStringList listed;
    for (w.go_top(); !w.eof(); w.skip(1))
        listed << w.text(QStringLiteral("guest")).trimmed();
    listed.sort();
    QCOMPARE(listed, QStringList({"1", "3"}));
    QVERIFY(forms::input(*p.i_name2, xbase::value(QStringLiteral("Smith"))));
    QVERIFY(p.search_pending());
    QCOMPARE(p.duplicate_count(), 1);
    QVERIFY(!p.search_pending());
    f->bar->cmdedit_click(true);
}

void test_guest_form::picker_targets()
{
    answers a;
    h->guest(no(50), QStringLiteral("01"));
    h->guest(no(51), QStringLiteral("01"), {{QStringLiteral("guestma"), no(50)}});
    h->guest(no(60), QStringLiteral("01"));
    stand_in caller;
    caller.start();
    const auto picker = [&](int box) {
        s_guest::options o;
        o.org = QStringLiteral("001");
        o.firm = QStringLiteral("001");
        o.target = std::make_shared<guests::control_target>(caller, *caller.box(box));
        return open_form(o);
    };
    {
        // a contact pasted into the reservation guest box: the master there, the contact beside it
        auto f = picker(0);
        db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
        QVERIFY(c.seek(QStringLiteral("001001") + no(51)));
        f->bar->navrefresh();
        QVERIFY(f->paste_enabled());
        QVERIFY(f->paste());
        QCOMPARE(caller.box(0)->value().text().trimmed(), QStringLiteral("50"));
        QCOMPARE(caller.box(1)->value().text().trimmed(), QStringLiteral("51"));
    }
    {
        // a contact of another master into the contact box: nothing written, the picker stays
        caller.box(0)->set_value(xbase::value(no(60)));
        caller.box(1)->set_value(xbase::value(QString()));
        auto f = picker(1);
        db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
        QVERIFY(c.seek(QStringLiteral("001001") + no(51)));
        QVERIFY(!f->paste());
        QCOMPARE(caller.box(1)->value().text().trimmed(), QString());
    }
    {
        // opened on a box holding a guest of the file: page 2 on that guest
        caller.box(2)->set_value(xbase::value(QStringLiteral("60")));
        auto f = picker(2);
        QCOMPARE(f->active_page(), 2);
        QCOMPARE(f->cursor(QStringLiteral("s_guest"))->text(QStringLiteral("guest")), no(60));
        caller.box(2)->set_value(xbase::value(QStringLiteral("999")));
        auto g = picker(2);
        QCOMPARE(g->active_page(), 1);
    }
    {
        // a caller that closed leaves the picker idle
        auto other = std::make_unique<stand_in>(QStringLiteral("s_inquiry"));
        other->start();
        s_guest::options o;
        o.target = std::make_shared<guests::control_target>(*other, *other->box(0));
        auto f = open_form(o);
        db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
        QVERIFY(c.seek(QStringLiteral("001001") + no(60)));
        QVERIFY(f->paste_enabled());
        other.reset();
        QVERIFY(!f->paste_enabled());
        QVERIFY(!f->paste());
        QVERIFY(!f->bar->button(QStringLiteral("cmdFirm"))->isEnabled());
    }
}

void test_guest_form::find_or_new_question()
{
    guests::m_guest::driver() = [](guests::m_guest& d) { d.cmdguest2->click(); };
    QCOMPARE(guests::m_guest::ask(), 2);
    guests::m_guest::driver() = [](guests::m_guest& d) { QTest::keyClick(&d, Qt::Key_Escape); };
    QCOMPARE(guests::m_guest::ask(), 3);
    guests::m_guest::driver() = [](guests::m_guest& d) { d.close(); };
    QCOMPARE(guests::m_guest::ask(), 3);
    guests::m_guest::driver() = [](guests::m_guest& d) { QTest::keyClick(d.cmdguest1, Qt::Key_Return); };
    QCOMPARE(guests::m_guest::ask(), 1);
    guests::m_guest::driver() = nullptr;
}

void test_guest_form::two_desks_at_once()
{
    int answer = 2;  // "try again?" declined
    QStringList told;
    auto before = forms::messages::set_responder([&](const forms::question& q) {
        told << q.caption;
        return answer;
    });
    counter(*h, 100, QStringLiteral("10"));
    h->guest(no(8), QStringLiteral("01"), {{QStringLiteral("name1"), QStringLiteral("Shared")}});
    auto a = open_form();
    auto b = open_form();
    a->session().set_lock_timeout(200);
    b->session().set_lock_timeout(200);
    for (auto* f : {a.get(), b.get()}) {
        QVERIFY(f->cursor(QStringLiteral("s_guest"))->seek(QStringLiteral("001001") + no(8)));
        f->bar->navrefresh();
    }
    // one desk edits the guest: the other cannot
    a->bar->cmdedit_click();
    QVERIFY(a->bar->editmode());
    b->bar->cmdedit_click();
    QVERIFY(!b->bar->editmode());
    a->cursor(QStringLiteral("s_guest"))->replace(QStringLiteral("name1"), xbase::value(QStringLiteral("Desk A")));
    a->bar->cmdadd_click();
    QVERIFY(!a->bar->editmode());
    QCOMPARE(stored(*h, no(8), QStringLiteral("name1")).trimmed(), QStringLiteral("Desk A"));
    // new guests of both desks, saved in turn, never share a number
    QStringList numbers;
    for (int i = 0; i < 3; ++i)
        for (auto* f : {a.get(), b.get()}) {
            f->bar->cmdadd_click();
            forms::input(*f->page2()->i_name2, xbase::value(QStringLiteral("Guest %1").arg(i)));
            f->bar->cmdadd_click();
            QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
            numbers << f->cursor(QStringLiteral("s_guest"))->text(QStringLiteral("guest"));
        }
    numbers.removeDuplicates();
    QCOMPARE(numbers.size(), 6);
    QCOMPARE(numbers.first(), no(100));
    QCOMPARE(numbers.last(), no(150));
    forms::messages::set_responder(before);
}

// Another program (not taking the desk's record lock) stores the guest while the desk edits
// it: the save does not write over that without a word but asks. Save mine writes the
// desk's field over the stored row and keeps the other program's; Reload shows the stored
// row and the edit goes on; Cancel keeps the desk's edit, nothing stored. A change before
// Edit is read by Edit itself and asks nothing.
void test_guest_form::guest_changed_by_another_program_data()
{
    QTest::addColumn<bool>("during_edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("name1");     // stored after the save
    QTest::addColumn<QString>("shown1");    // the buffer's name1 after the save
    QTest::addColumn<bool>("editing");
    QTest::newRow("before Edit") << false << 0 << "Desk A" << "Desk A" << false;
    QTest::newRow("save mine") << true << 1 << "Desk A" << "Desk A" << false;
    QTest::newRow("reload") << true << 2 << "Shared" << "Shared" << true;
    QTest::newRow("cancel") << true << 3 << "Shared" << "Desk A" << true;
}

void test_guest_form::guest_changed_by_another_program()
{
    QFETCH(bool, during_edit);
    QFETCH(int, answer);
    QFETCH(QString, name1);
    QFETCH(QString, shown1);
    QFETCH(bool, editing);
    QStringList asked;
    auto before = forms::messages::set_responder([&](const forms::question& q) {
        asked << q.caption;
        return answer;
    });
    h->guest(no(8), QStringLiteral("01"), {{QStringLiteral("name1"), QStringLiteral("Shared")}, {QStringLiteral("name2"), QStringLiteral("Ann")}});
    auto a = open_form();
    db::cursor& g = *a->cursor(QStringLiteral("s_guest"));
    QVERIFY(g.seek(QStringLiteral("001001") + no(8)));
    a->bar->navrefresh();
    const QString other = QStringLiteral("UPDATE s_guest SET name2 = 'Other program', _ver = _ver + 1 WHERE guest = '%1'").arg(no(8));
    if (!during_edit)
        h->raw_sql(QStringLiteral("hqshared"), other);
    a->bar->cmdedit_click();
    QVERIFY(a->bar->editmode());
    if (during_edit)
        h->raw_sql(QStringLiteral("hqshared"), other);
    g.replace(QStringLiteral("name1"), xbase::value(QStringLiteral("Desk A")));
    a->bar->cmdadd_click();
    QCOMPARE(asked, during_edit ? QStringList{QStringLiteral("Changed meanwhile")} : QStringList{});
    QCOMPARE(stored(*h, no(8), QStringLiteral("name1")).trimmed(), name1);
    QCOMPARE(stored(*h, no(8), QStringLiteral("name2")).trimmed(), QStringLiteral("Other program"));
    QCOMPARE(g.text(QStringLiteral("name1")).trimmed(), shown1);
    QCOMPARE(a->bar->editmode(), editing);
    if (answer == 2) {
        // the edit goes on over the stored row, and its save now goes through
        QCOMPARE(g.text(QStringLiteral("name2")).trimmed(), QStringLiteral("Other program"));
        g.replace(QStringLiteral("name1"), xbase::value(QStringLiteral("Desk A")));
        a->bar->cmdadd_click();
        QVERIFY(!a->bar->editmode());
        QCOMPARE(stored(*h, no(8), QStringLiteral("name1")).trimmed(), QStringLiteral("Desk A"));
    }
    if (a->bar->editmode())
        a->bar->cmdedit_click(true);
    forms::messages::set_responder(before);
}

namespace {

// The membership-address service as the tests see it: what it was asked, what it answers.
struct fake_membership : guests::membership_service {
    int dialogs = 0, sent = 0, queues = 0;
    std::optional<QString> answer;
    void show_dialog(nelvform&, const QString&) override { ++dialogs; }
    std::optional<QString> save_or_update(nelvform&, const QString&) override
    {
        ++sent;
        return answer;
    }
    void process_queue() override { ++queues; }
};

}  // namespace

void test_guest_form::membership_service_hooks()
{
    answers a;
    auto fake = std::make_shared<fake_membership>();
    guests::set_membership_service(fake);
    h->insert(QStringLiteral("c_genera"), {{QStringLiteral("field"), QStringLiteral("guesthist")}, {QStringLiteral("code"), QStringLiteral("Y")}});
    h->code(QStringLiteral("memaddrex"), QStringLiteral("active"), QStringLiteral(" Y "));
    h->guest(no(90), QStringLiteral("01"), {{QStringLiteral("match2"), QStringLiteral("OLD")}});
    const auto queued = [&] {
        long long n = 0;
        h->session().read_rows(QStringLiteral("SELECT COUNT(*) FROM memaddrexbuf"), {}, [&](const std::vector<xbase::value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        return n;
    };
    {
        // another organisation: never asked
        auto f = open_form();
        QVERIFY(f->cursor(QStringLiteral("s_guest"))->seek(QStringLiteral("001001") + no(90)));
        f->bar->cmdedit_click();
        f->bar->cmdadd_click();
        QCOMPARE(fake->dialogs + fake->sent, 0);
    }
    framework::g().inst.g_org = QStringLiteral("QTW");
    framework::g().user.g_userorg = QStringLiteral("001");
    framework::g().user.g_userfirm = QStringLiteral("001");
    auto f = open_form();
    db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
    QVERIFY(c.seek(QStringLiteral("001001") + no(90)));
    // a transfer that fails twice queues the guest once
    for (int i = 0; i < 2; ++i) {
        f->bar->cmdedit_click();
        c.replace(QStringLiteral("name1"), xbase::value(QStringLiteral("Try %1").arg(i)));
        f->bar->cmdadd_click();
        QVERIFY(!f->bar->editmode());
    }
    QCOMPARE(fake->dialogs, 2);
    QCOMPARE(fake->sent, 2);
    QCOMPARE(queued(), 1LL);
    // the number the service gives is in the record and in its log
    fake->answer = QStringLiteral("M123");
    f->bar->cmdedit_click();
    f->bar->cmdadd_click();
    QCOMPARE(stored(*h, no(90), QStringLiteral("match2")).trimmed(), QStringLiteral("M123"));
    QVERIFY(stored(*h, no(90), QStringLiteral("history")).contains(QStringLiteral("MATCH2: OLD -> M123")));
    QCOMPARE(fake->queues, 1);
    guests::set_membership_service(nullptr);
}

void test_guest_form::card_reader_fills_a_new_guest()
{
    answers a;
    counter(*h, 300, QStringLiteral("1"));
    auto f = open_form();
    // a string without validity changes nothing
    f->cardreaderstring = QStringLiteral("\u00fe%123;Dr.;Jan;Smith;Main St 1;12345;Springfield;A;05.11.30;M;Adult;;x?");
    f->cardprocess();
    QVERIFY(!f->bar->editmode());
    // the reader types: the start key, the string, Enter
    f->show();
    QKeyEvent start(QEvent::KeyPress, 254, Qt::NoModifier, QStringLiteral("\u00fe"));
    QApplication::sendEvent(f->grid, &start);
    QTest::keyClicks(f->grid, QStringLiteral("%123456789012345;Dr.;Jan;Smith;Main St 1;12345;Springfield;A;31.04.30;M;Adult;2030;x?"));
    QVERIFY(f->cardreader);
    QTest::keyClick(f->grid, Qt::Key_Return);
    QVERIFY(!f->cardreader);
    QVERIFY(f->bar->editmode());
    db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
    QCOMPARE(c.text(QStringLiteral("match2")).trimmed(), QStringLiteral("123456789012"));
    QCOMPARE(c.text(QStringLiteral("name2")).trimmed(), QStringLiteral("Jan Smith"));
    QCOMPARE(c.text(QStringLiteral("street")).trimmed(), QStringLiteral("Main St 1"));
    QCOMPARE(c.text(QStringLiteral("city")).trimmed(), QStringLiteral("Springfield"));
    QCOMPARE(c.text(QStringLiteral("salut1")).trimmed(), QStringLiteral("Herrn Dr."));
    QVERIFY(c.day(QStringLiteral("birth")).empty());  // 31 April: no date, the rest taken
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
}

// A birth date set into its box (by a macro, another form) is stored as set, the first and
// the last day as well; a typed year of two digits is read in the birth window; a day the
// calendar lacks is refused and the guest keeps what it had.
void test_guest_form::birth_dates_set_and_typed()
{
    answers a;
    h->guest(no(6), QStringLiteral("01"), {{QStringLiteral("name1"), QStringLiteral("Born")}});
    auto f = open_form();
    db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
    QVERIFY(c.seek(QStringLiteral("001001") + no(6)));
    f->bar->navrefresh();
    f->bar->cmdedit_click();
    QVERIFY(f->bar->editmode());
    f->set_active_page(2);
    guests::address_page& p = *f->page2();
    for (const xbase::date d : {xbase::date::from_ymd(1, 1, 1), xbase::date::from_ymd(9999, 12, 31), xbase::date::from_ymd(1950, 3, 1)}) {
        QVERIFY(forms::input(*p.i_birth, xbase::value(d)));
        QCOMPARE(c.day(QStringLiteral("birth")), d);
    }
    QVERIFY(forms::enter(*p.i_birth));
    p.i_birth->setText(QStringLiteral("03/01/50"));
    QVERIFY(forms::confirm(*p.i_birth));
    QCOMPARE(c.day(QStringLiteral("birth")), xbase::date::from_ymd(1950, 3, 1));
    QVERIFY(forms::enter(*p.i_birth));
    p.i_birth->setText(QStringLiteral("02/30/2000"));
    QVERIFY(!forms::confirm(*p.i_birth));
    QCOMPARE(c.day(QStringLiteral("birth")), xbase::date::from_ymd(1950, 3, 1));
    QVERIFY(forms::input(*p.i_birth, xbase::value(xbase::date::from_ymd(1, 1, 1))));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    xbase::date kept;
    h->session().read_rows(QStringLiteral("SELECT birth FROM s_guest WHERE guest = ?"), {xbase::value(no(6))},
                           [&](const std::vector<xbase::value>& r) {
                               kept = r[0].is_date() ? r[0].as_date() : xbase::date();
                               return false;
                           });
    QCOMPARE(kept, xbase::date::from_ymd(1, 1, 1));
}

// The address page is made when first shown and shows the guest the form stands on (the
// street parts are no fields of their own); its keys come from the tag lkey, and Tab walks
// its boxes in the order of the address, past the ones that follow from others.
void test_guest_form::address_page_made_on_first_showing()
{
    h->guest(no(8), QStringLiteral("01"), {{QStringLiteral("lastname"), QStringLiteral("Okafor")},
                                            {QStringLiteral("ccname"), QStringLiteral("B         2   7   ")}});
    auto f = open_form();
    QVERIFY(!f->page2());
    QVERIFY(f->cursor(QStringLiteral("s_guest"))->seek(QStringLiteral("001001") + no(8)));
    f->bar->navrefresh();
    f->show_page(2);
    guests::address_page* p = forms::find_page<guests::address_page>(*f);
    QVERIFY(p && p == f->page2());
    QCOMPARE(p->property("page_class").toString(), QStringLiteral("s_guest2"));
    QCOMPARE(p->i_name2->text().trimmed(), QStringLiteral("Okafor"));
    QCOMPARE(p->i_streetbld->text(), QStringLiteral("B"));
    QCOMPARE(p->i_streetfl->text(), QStringLiteral("2"));
    QCOMPARE(p->i_streetdo->text(), QStringLiteral("7"));
    for (const auto& [name, length] : {std::pair{"i_org", 3}, std::pair{"i_firm", 3}, std::pair{"i_guest", 10}}) {
        forms::form_control* key = forms::find_control(p, QString::fromLatin1(name));
        QVERIFY2(key && key->keyfield && key->keylength == length, name);
    }
    QStringList road;
    QWidget* w = p->i_guest;
    do {
        if (p->isAncestorOf(w) && !w->isHidden() && (w->focusPolicy() & Qt::TabFocus) && forms::control_of(w))
            road << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != p->i_guest);
    QCOMPARE(road, QStringList({"i_guest", "i_name1", "i_name2", "i_firstname", "i_name3", "i_street", "i_streetnum",
                                "i_streetbld", "i_streetfl", "i_streetdo", "i_nation2", "i_zip", "i_city", "i_zip_city",
                                "i_language", "i_salutation", "i_salut2", "i_salut1", "i_match1", "i_match2", "i_guestcode",
                                "i_phone", "i_phone2", "i_fax", "i_email", "i_user01", "i_user02", "i_birth",
                                "grid1"}));
}

// The documents and mail buttons stay closed until their forms are registered; then they
// open them with the guest's house and number.
void test_guest_form::mail_and_documents_where_registered()
{
    h->guest(no(40), QStringLiteral("01"));
    forms::form_registry::remove(QStringLiteral("m_auto"));
    forms::form_registry::remove(QStringLiteral("m_mail"));
    auto f = open_form();
    QVERIFY(f->session().at(QStringLiteral("s_guest")).seek(QStringLiteral("001001") + no(40), db::seek_mode::exact));
    f->bar->navrefresh();
    QVERIFY(!f->bar->button(QStringLiteral("cmd2"))->isEnabled());
    QVERIFY(!f->bar->button(QStringLiteral("cmd3"))->isEnabled());
    QStringList opened;
    for (const char* name : {"m_auto", "m_mail"})
        forms::form_registry::add_form(QString::fromLatin1(name), [&opened, name](std::span<const xbase::value> args) -> nelvform* {
            QStringList a{QString::fromLatin1(name)};
            for (const xbase::value& v : args)
                a << v.text().trimmed();
            opened << a.join(u'|');
            return nullptr;
        });
    f->bar->buttonrefresh();
    QVERIFY(f->bar->button(QStringLiteral("cmd2"))->isEnabled());
    QVERIFY(f->bar->button(QStringLiteral("cmd3"))->isEnabled());
    f->bar->button(QStringLiteral("cmd2"))->click();
    f->bar->button(QStringLiteral("cmd3"))->click();
    forms::form_registry::remove(QStringLiteral("m_auto"));
    forms::form_registry::remove(QStringLiteral("m_mail"));
    QCOMPARE(opened, (QStringList{QStringLiteral("m_auto|001|001|GG|40||"), QStringLiteral("m_mail|001|001|40|G")}));
}

// A new contact takes its master's address, whatever guest the list stood on and whatever the
// contact box held when the picker opened.
void test_guest_form::contact_copied_from_its_master()
{
    answers a;
    h->guest(no(50), QStringLiteral("01"), {{QStringLiteral("street"), QStringLiteral("First Road 1")}, {QStringLiteral("city"), QStringLiteral("Aby")}});
    h->guest(no(60), QStringLiteral("01"), {{QStringLiteral("street"), QStringLiteral("Master Lane 6")}, {QStringLiteral("city"), QStringLiteral("Bro")}});
    h->guest(no(70), QStringLiteral("01"), {{QStringLiteral("street"), QStringLiteral("Other Way 7")}});
    stand_in caller;
    caller.start();
    for (const QString& held : {QString(), QStringLiteral("70")}) {
        caller.box(3)->set_value(xbase::value(held));
        s_guest::options o;
        o.org = QStringLiteral("001");
        o.firm = QStringLiteral("001");
        o.target = std::make_shared<guests::control_target>(caller, *caller.box(3));
        auto f = open_form(o);
        QVERIFY(f->add_contact(no(60)));
        QVERIFY(f->bar->editmode());
        db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
        QCOMPARE(c.text(QStringLiteral("street")).trimmed(), QStringLiteral("Master Lane 6"));
        QCOMPARE(c.text(QStringLiteral("city")).trimmed(), QStringLiteral("Bro"));
        QCOMPARE(c.text(QStringLiteral("guestma")), no(60));
        QVERIFY(c.text(QStringLiteral("name1")).trimmed().isEmpty());
        f->bar->cmdedit_click(true);
    }
}

QTEST_MAIN(test_guest_form)
#include "test_guest_form.moc"

