// The reservation form as other windows and the unattended program drive it: opened hidden
// through the registry, positioned, its list, selections and search bar, the life of a
// record (add, delete) and the operations, on the files and on the server.
#include <QtTest>

#include "framework/forms/guest_drag.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>

#include "desk_api/reser_pool.h"
#include "desk_api/widgets/blacklist_alert.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/cursor_model.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/rbuttons.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/identity.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/s_reser_list.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::s_reser;

namespace {

const xbase::date june10 = ymd(2030, 6, 10);

// A house with three reservations: R1 (reg 1, arrives 10 June, confirmed), R2 (reg 2, 12 June,
// awaiting confirmation), R3 (reg 3, 15 June, with an open and a booked bill); each with one
// path, R1 with a room booking and day rows.
struct desk : fixtures::form_desk {
    desk()
    {
        h.house();
        h.room(QStringLiteral("101"), 4, 1);
        h.guest(house_fixture::guest_no(1), QStringLiteral("ST"), {{QStringLiteral("name1"), QStringLiteral("Miller")}});
        const auto arrive = [](xbase::date d) { return xbase::value(xbase::datetime::from_parts(d, 14)); };
        h.reservation(QStringLiteral("R1"), QStringLiteral("1"), house_fixture::guest_no(1),
                      {{QStringLiteral("match1"), QStringLiteral("MILLER")}, {QStringLiteral("arrival"), arrive(june10)},
                       {QStringLiteral("departure"), xbase::value(xbase::datetime::from_parts(june10.add_days(3), 10))},
                       {QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("number"), dec("2")}});
        h.reservation(QStringLiteral("R2"), QStringLiteral("2"), house_fixture::guest_no(2),
                      {{QStringLiteral("match1"), QStringLiteral("BAKER")}, {QStringLiteral("arrival"), arrive(june10.add_days(2))},
                       {QStringLiteral("st_conf"), QStringLiteral("N")}, {QStringLiteral("store"), QStringLiteral("Y")},
                       {QStringLiteral("number"), dec("11")}});
        h.reservation(QStringLiteral("R3"), QStringLiteral("3"), house_fixture::guest_no(3),
                      {{QStringLiteral("match1"), QStringLiteral("MILLS")}, {QStringLiteral("arrival"), arrive(june10.add_days(5))},
                       {QStringLiteral("billed"), QStringLiteral("O")}, {QStringLiteral("store"), QStringLiteral("Y")}});
        for (const char* r : {"R1", "R2", "R3"})
            h.path(QString::fromLatin1(r), 1, june10, 3, 2);
        h.booking(QStringLiteral("R1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("2")}});
        house_fixture::stay s;
        s.ident = QStringLiteral("R1");
        s.beds = dec("2");
        s.number = 2;
        h.days(s, june10, 3);
        h.journal_head(QStringLiteral("R3"), 1);
        h.journal_line(QStringLiteral("R3"), 1, QStringLiteral("ROOM"), june10, 1, dec("50"), QStringLiteral("1"), dec("7"));
        h.journal_head(QStringLiteral("R3"), 2, {{QStringLiteral("jstate"), QStringLiteral("1")}});
        h.journal_line(QStringLiteral("R3"), 2, QStringLiteral("ROOM"), june10, 1, dec("50"), QStringLiteral("1"), dec("7"),
                       {{QStringLiteral("jstate"), QStringLiteral("1")}});
        note = [](const forms::question& q) { return q.row.isEmpty() ? q.message : q.row; };
        ready();
    }

    // A hidden instance from the registry, as the pool takes one.
    std::unique_ptr<s_reser> open()
    {
        const xbase::value args[] = {xbase::value(QStringLiteral("001")), xbase::value(QStringLiteral("001"))};
        auto* f = dynamic_cast<s_reser*>(forms::form_registry::make(QStringLiteral("s_reser"), args));
        return std::unique_ptr<s_reser>(f);
    }

    long long count(const QString& sql)
    {
        long long n = -1;
        h.session().read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
            n = r[0].number().to_int();
            return false;
        });
        return n;
    }
};

QString current(s_reser& f) { return f.session().at(QStringLiteral("s_reser")).text(QStringLiteral("ident")).trimmed(); }
int rec_of(s_reser& f, const QString& ident)
{
    db::cursor& k = f.session().at(QStringLiteral("s_reser1"));
    k.seek(QStringLiteral("001001") + house_fixture::ident(ident), db::seek_mode::exact);
    return int(k.recno());
}

}  // namespace

class test_reser_form : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        reservation::register_forms();
    }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::desk_globals();
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    }
    void cleanup() { os::clock::reset(); }

    // The form's own buttons by the user's rights: letters (cmd1) and documents (cmd2)
    // outside edit mode unless denied (g_r05, g_r06), mail (cmd3) whenever no reservation is
    // being added unless denied (g_r08), and each back once the edit ends. The bar's copy
    // button copies the reservation; the key-card button opens the key cards when the
    // workstation uses them, else the scan button the traveller scan for a configured
    // scanner ("ZEB" the participants form, any other the scanner client), with the
    // reservation's keys; each is shown only where it applies.
    void form_buttons_by_rights()
    {
        struct opened {
            QString form;
            QStringList args;
        };
        std::vector<opened> made;
        for (const char* name : {"m_letter", "m_auto", "m_mail", "s_card", "m_part", "m_scandoc"}) {
            const QString form = QString::fromLatin1(name);
            forms::form_registry::add_form(form, [&made, form](std::span<const xbase::value> args) -> nelvform* {
                opened o{form, {}};
                for (const xbase::value& v : args)
                    o.args << xbase::alltrim(xbase::to_text(v));
                made.push_back(o);
                return new nelvform(form);
            });
        }
        struct unregister {
            ~unregister()
            {
                for (const char* name : {"m_letter", "m_auto", "m_mail", "s_card", "m_part", "m_scandoc"})
                    forms::form_registry::remove(QString::fromLatin1(name));
            }
        } at_end;
        const auto enabled = [](s_reser& f) {
            QString out;
            for (const char* b : {"cmd1", "cmd2", "cmd3", "cmdCopy"})
                out += f.btns->button(QString::fromLatin1(b))->isEnabled() ? u'1' : u'0';
            for (nelvcmdbutton* b : {f.cmdcards, f.cmdscan})
                out += b->isHidden() ? u'-' : b->isEnabled() ? u'1' : u'0';
            return out;
        };
        auto& u = framework::g().user;
        {
            desk d;
            u.g_r05 = true;
            auto f = d.open();
            f->recno(rec_of(*f, QStringLiteral("R1")));
            f->btns->navrefresh();
            f->btns->buttonrefresh();
            QCOMPARE(enabled(*f), QStringLiteral("0111--"));  // no key cards, no scanner
            f->btns->cmdedit_click();
            QCOMPARE(enabled(*f), QStringLiteral("0010--"));
            f->btns->cmdedit_click(true);
            u.g_r05 = false;
            u.g_r06 = true;
            f->btns->buttonrefresh();
            QCOMPARE(enabled(*f), QStringLiteral("1011--"));
            u.g_r06 = false;
            u.g_r08 = true;
            f->btns->buttonrefresh();
            QCOMPARE(enabled(*f), QStringLiteral("1101--"));
            u.g_r08 = false;
            f->btns->cmdadd_click();
            QVERIFY(f->btns->addmode());
            QCOMPARE(enabled(*f), QStringLiteral("0000--"));
            f->btns->cmdedit_click(true);
            QCOMPARE(enabled(*f), QStringLiteral("1111--"));
        }
        {
            // key cards issued at this workstation: the card form, whatever the scanner
            desk d;
            d.h.code(QStringLiteral("card_enabl"), QStringLiteral(" "), QStringLiteral("I"));
            d.h.code(QStringLiteral("scandoc"), QStringLiteral("WS1"), QStringLiteral("ZEB;1"));
            framework::g().run.g_pos = QStringLiteral("WS1");
            auto f = d.open();
            f->recno(rec_of(*f, QStringLiteral("R1")));
            f->btns->navrefresh();
            QCOMPARE(enabled(*f), QStringLiteral("11111-"));
            made.clear();
            QTest::mouseClick(f->cmdcards, Qt::LeftButton);
            QVERIFY(!f->btns->editmode());
            QCOMPARE(made.size(), size_t(1));
            QCOMPARE(made[0].form, QStringLiteral("s_card"));
            QCOMPARE(made[0].args, (QStringList{QStringLiteral("001"), QStringLiteral("001"), house_fixture::ident(QStringLiteral("R1")).trimmed()}));
            // Copy copies the reservation: a new one being added, opening no form
            made.clear();
            QTest::mouseClick(f->btns->button(QStringLiteral("cmdCopy")), Qt::LeftButton);
            QVERIFY(f->btns->addmode());
            QVERIFY(made.empty());
            QVERIFY(f->session().at(QStringLiteral("s_reser")).text(QStringLiteral("ident")) != house_fixture::ident(QStringLiteral("R1")));
            f->btns->cmdedit_click(true);
        }
        for (const auto& [scanner, form] : {std::pair{"ZEB;1", "m_part"}, std::pair{"TWAIN", "m_scandoc"}, std::pair{"NO", ""}}) {
            desk d;
            d.h.code(QStringLiteral("scandoc"), QStringLiteral("WS1"), QString::fromLatin1(scanner));
            framework::g().run.g_pos = QStringLiteral("WS1");
            auto f = d.open();
            f->recno(rec_of(*f, QStringLiteral("R1")));
            f->btns->navrefresh();
            const bool on = *form != 0;
            QCOMPARE(enabled(*f).right(2), on ? QStringLiteral("-1") : QStringLiteral("--"));
            made.clear();
            f->cmdscan->click();
            QVERIFY(!f->btns->editmode());
            QCOMPARE(made.size(), size_t(on ? 1 : 0));
            if (on) {
                QCOMPARE(made[0].form, QString::fromLatin1(form));
                QCOMPARE(made[0].args, (QStringList{QStringLiteral("001"), QStringLiteral("001"), house_fixture::ident(QStringLiteral("R1")).trimmed(),
                                                    QStringLiteral("1"), house_fixture::guest_no(1).trimmed()}));
            }
        }
    }

    // A hidden instance opens on the house's last reservation by number, makes a page only
    // when it is entered (the same container the second time), has the paths page from the
    // start, and ignores record numbers that do not exist.
    void opens_hidden_and_makes_pages_on_entry()
    {
        desk d;
        auto f = d.open();
        QVERIFY(f);
        QVERIFY(!f->isVisible());
        f->btns->navrefresh();
        QCOMPARE(current(*f), QStringLiteral("R3"));
        nelvpageframe& p = *f->reser_pages();
        QCOMPARE(p.count(), 13);
        QVERIFY(p.QTabWidget::widget(8)->findChild<QWidget*>(QStringLiteral("page")));
        QVERIFY(!p.QTabWidget::widget(1)->findChild<QWidget*>(QStringLiteral("page")));
        QVERIFY(!p.page_made(11));
        QVERIFY(p.set_active_page(2));
        QWidget* stay = p.QTabWidget::widget(1)->findChild<QWidget*>(QStringLiteral("page"));
        QVERIFY(stay);
        QCOMPARE(stay->property("page_class").toString(), QStringLiteral("s_reser2"));
        p.set_active_page(1);
        p.set_active_page(2);
        QCOMPARE(p.QTabWidget::widget(1)->findChildren<QWidget*>(QStringLiteral("page")).size(), 1);
        QVERIFY(!p.page_made(11));

        const int r1 = rec_of(*f, QStringLiteral("R1"));
        f->recno(r1);
        QCOMPARE(current(*f), QStringLiteral("R1"));
        for (int bad : {0, -4, 99999}) {
            f->recno(bad);
            QCOMPARE(current(*f), QStringLiteral("R1"));
        }
        QCOMPARE(f->ident(house_fixture::ident(QStringLiteral("R2"))), rec_of(*f, QStringLiteral("R2")));
        QCOMPARE(current(*f), QStringLiteral("R2"));
        QCOMPARE(f->ident(house_fixture::ident(QStringLiteral("NONE"))), 0);
        // the path: the asked one, else the first of the reservation
        f->path(5);
        db::cursor& path = f->session().at(QStringLiteral("s_reser_p"));
        QCOMPARE(path.text(QStringLiteral("ident")).trimmed(), QStringLiteral("R2"));
        QCOMPARE(path.number(QStringLiteral("position")).to_int(), 1LL);
        QVERIFY(d.told.isEmpty());
    }

    // A form row asking for 11 pages loses the billing page in a house whose bills the outside
    // cash program makes, from the start; a switch takes the count of the house switched
    // to, and a billing page that comes back is made again when it is entered.
    void billing_page_goes_with_the_outside_cash_program()
    {
        desk d;
        d.h.house_of(QStringLiteral("001"), QStringLiteral("001"), {{QStringLiteral("nelvpos_st"), QStringLiteral("1")}});
        d.h.house_of(QStringLiteral("001"), QStringLiteral("002"), {{QStringLiteral("nelvpos_st"), QStringLiteral("0")}});
        d.h.raw_sql(QStringLiteral("hqfix"), QStringLiteral("UPDATE c_label SET width = 11 WHERE section = 'FC' AND TRIM(form) = 's_reser' "
                                                            "AND TRIM(field) = ''"));
        auto f = d.open();
        nelvpageframe& p = *f->reser_pages();
        QCOMPARE(p.pagenelv, 11);
        QCOMPARE(p.count(), 10);
        QVERIFY(!p.set_active_page(11));
        p.set_active_page(1);
        f->switch_house(QStringLiteral("001002"));
        QCOMPARE(f->cfirm, QStringLiteral("002"));
        QCOMPARE(p.count(), 11);
        QVERIFY(p.set_active_page(11));
        QVERIFY(p.QTabWidget::widget(10)->findChild<QWidget*>(QStringLiteral("page")));
        p.set_active_page(1);
        f->switch_house(QStringLiteral("001001"));
        QCOMPARE(p.count(), 10);
        f->switch_house(QStringLiteral("001002"));
        QCOMPARE(p.count(), 11);
        QVERIFY(!p.page_made(11));
        QVERIFY(p.set_active_page(11));
        QVERIFY(p.QTabWidget::widget(10)->findChild<QWidget*>(QStringLiteral("page")));
        QVERIFY(d.told.isEmpty());
    }

    // A house outside the user's list: the switch is refused with a word to the user, and
    // the list keeps its choice.
    void switch_outside_the_users_houses()
    {
        desk d;
        d.h.house_of(QStringLiteral("001"), QStringLiteral("002"));
        framework::g().user.g_limitfirm = QStringLiteral("001001");
        auto f = d.open();
        QVERIFY(forms::input(*f->options, xbase::value(3)));
        f->switch_house(QStringLiteral("001002"));
        QCOMPARE(f->cfirm, QStringLiteral("001"));
        QCOMPARE(f->options->value().number().to_int(), 3LL);
        QCOMPARE(d.told, QStringList{QStringLiteral("Your user may not work in house 001/002")});
        framework::g().user.g_limitfirm = QStringLiteral("001001,001002");
        f->switch_house(QStringLiteral("001002"));
        QCOMPARE(f->cfirm, QStringLiteral("002"));
        QCOMPARE(d.told.size(), 1);
    }

    // An ident of another house is not found, even when the ident exists there.
    void ident_of_another_house()
    {
        desk d;
        d.h.house_of(QStringLiteral("002"), QStringLiteral("001"));
        d.h.insert(QStringLiteral("s_reser"), {{QStringLiteral("org"), QStringLiteral("002")},
                                              {QStringLiteral("ident"), house_fixture::ident(QStringLiteral("X9"))},
                                              {QStringLiteral("reg"), QStringLiteral("         9")}});
        auto f = d.open();
        QCOMPARE(f->ident(house_fixture::ident(QStringLiteral("X9"))), 0);
        QVERIFY(f->ident(house_fixture::ident(QStringLiteral("R1"))) > 0);
    }

    // Single-page mode hides the tabs and the bar (off the list page) and shows the reduced
    // buttons; the caption names page, match code and house; normal mode brings it all back.
    void single_page_mode()
    {
        desk d;
        auto f = d.open();
        f->recno(rec_of(*f, QStringLiteral("R1")));
        f->reser_pages()->set_active_page(2);
        f->setmode(1);
        QCOMPARE(f->mode(), 1);
        QVERIFY(f->reser_pages()->tabBar()->isHidden());
        QVERIFY(f->btns->isHidden());
        QVERIFY(!f->reduced->isHidden());
        QVERIFY(f->f_pos_input->isHidden());
        QVERIFY2(f->windowTitle().contains(QStringLiteral(" - MILLER - House 001001")), qPrintable(f->windowTitle()));
        f->setmode(1);  // no change
        f->setmode(0);
        QCOMPARE(f->mode(), 0);
        QVERIFY(!f->reser_pages()->tabBar()->isHidden());
        QVERIFY(!f->btns->isHidden());
        QVERIFY(f->reduced->isHidden());
        QCOMPARE(f->windowTitle(), f->ccaption);
        // on the list page the bar stays, without its record and form buttons
        f->reser_pages()->set_active_page(1);
        f->setmode(1);
        QVERIFY(!f->btns->isHidden());
        QVERIFY(f->btns->button(QStringLiteral("cmdAdd"))->isHidden());
        QVERIFY(!f->btns->button(QStringLiteral("cmdNext"))->isHidden());
    }

    // The selections gather by their codes, the search cells and the list follow; the house
    // row's selection is never stored.
    void selections_and_search()
    {
        desk d;
        auto f = d.open();
        db::cursor& r = f->session().at(QStringLiteral("s_reser"));
        r.set_order(QStringLiteral("arrival"));
        f->recno(rec_of(*f, QStringLiteral("R2")));
        nelvoptiongroup& o = *f->options;
        // option 3 = selection "1": awaiting confirmation, which R2 does
        QVERIFY(forms::input(o, xbase::value(3)));
        QCOMPARE(r.order(), QStringLiteral("t_arrival"));
        QCOMPARE(current(*f), QStringLiteral("R2"));
        QCOMPARE(f->grid->cell(4)->cOrderTag, QStringLiteral("t_arrival"));
        QCOMPARE(f->session().at(QStringLiteral("s_firm")).text(QStringLiteral("select")), QStringLiteral("1"));
        QCOMPARE(r.key_value().text(), QStringLiteral("0010011") + xbase::ttoc1(r.stamp(QStringLiteral("arrival"))));
        // option 4 = "2": open invoice lines; R2 is not in it, the list goes to R3
        QVERIFY(forms::input(o, xbase::value(4)));
        QCOMPARE(current(*f), QStringLiteral("R3"));
        // back to all: plain order, the reservation stays
        QVERIFY(forms::input(o, xbase::value(1)));
        QCOMPARE(r.order(), QStringLiteral("arrival"));
        QCOMPARE(current(*f), QStringLiteral("R3"));
        QCOMPARE(f->grid->cell(4)->cOrderTag, QStringLiteral("arrival"));

        // search bar: code "20" by match code prefix, "30" a day without arrivals, "10" in a selection
        const auto search = [&](const char* code, const QString& text) {
            f->pos_sort_focus(QString());
            f->f_pos_sort->set_value(xbase::value(QString::fromLatin1(code)));
            f->pos_sort_chosen();
            f->f_pos_input->setText(text);
            f->pos_search();
            return current(*f);
        };
        QCOMPARE(search("20", QStringLiteral("mill")), QStringLiteral("R1"));
        QCOMPARE(r.order(), QStringLiteral("match1"));
        QCOMPARE(search("20", QStringLiteral("MILLS")), QStringLiteral("R3"));
        QCOMPARE(search("30", QStringLiteral("06/11/30")), QStringLiteral("R2"));
        QCOMPARE(r.order(), QStringLiteral("arrival"));
        QCOMPARE(search("10", QStringLiteral("3")), QStringLiteral("R3"));
        QVERIFY(forms::input(o, xbase::value(3)));
        QCOMPARE(r.order(), QStringLiteral("t_reg"));
        f->f_pos_input->setText(QStringLiteral("1"));
        f->pos_search();
        QCOMPARE(current(*f), QStringLiteral("R2"));  // R1 is not awaiting confirmation
        QVERIFY(!f->f_pos_sort->isEnabled());  // filtered: the order choice rests

        f.reset();
        db::cursor& house = d.h.session().open(QStringLiteral("s_firm"), QStringLiteral("t_firm"));
        house.set_order(QStringLiteral("lkey"));
        QVERIFY(house.seek(QStringLiteral("001001")));
        QCOMPARE(house.text(QStringLiteral("select")), QStringLiteral(" "));
    }

    // The list shows the form's house alone and a selection's rows alone, in its rows, its
    // count and the bar's ends, also when a desk adds a reservation to another selection.
    void list_keeps_to_house_and_selection()
    {
        desk d;
        d.h.house_of(QStringLiteral("002"), QStringLiteral("001"));
        d.h.insert(QStringLiteral("s_reser"), {{QStringLiteral("org"), QStringLiteral("002")},
                                              {QStringLiteral("ident"), house_fixture::ident(QStringLiteral("X9"))},
                                              {QStringLiteral("reg"), QStringLiteral("         9")},
                                              {QStringLiteral("st_conf"), QStringLiteral("N")}});
        auto f = d.open();
        db::cursor& r = f->session().at(QStringLiteral("s_reser"));
        const auto listed = [&] {
            forms::cursor_model& m = f->grid->model_();
            m.know_count();
            QStringList out;
            for (int i = 0; i < m.rowCount(); ++i) {
                db::cursor& k = f->session().at(QStringLiteral("s_reser1"));
                k.set_order({});
                k.go_record(m.record_at(i));
                out << k.text(QStringLiteral("ident")).trimmed();
            }
            return out;
        };
        const auto ends = [&] {
            f->btns->cmdtop_click();
            const QString top = current(*f);
            f->btns->cmdend_click();
            return top + u'-' + current(*f);
        };
        struct row { int option; const char* order; QStringList rows; const char* ends; };
        const row rows[] = {
            {1, "reg", {"R1", "R2", "R3"}, "R1-R3"},
            {3, "t_reg", {"R2"}, "R2-R2"},        // awaiting confirmation; not R3 of "2" after it
            {4, "t_reg", {"R3"}, "R3-R3"},        // open invoice lines; not X9 of the other house
            {1, "reg", {"R1", "R2", "R3"}, "R1-R3"},
            {3, "t_arrival", {"R2"}, "R2-R2"},
        };
        for (const row& w : rows) {
            if (QByteArray(w.order) == "t_arrival") {
                QVERIFY(forms::input(*f->options, xbase::value(1)));
                r.set_order(QStringLiteral("arrival"));
            }
            QVERIFY(forms::input(*f->options, xbase::value(w.option)));
            QCOMPARE(r.order(), QString::fromLatin1(w.order));
            QCOMPARE(listed(), w.rows);
            QCOMPARE(r.visible_count(), qsizetype(w.rows.size()));
            QCOMPARE(ends(), QString::fromLatin1(w.ends));
        }
        // Another desk confirms R2 late and opens a bill on R1: selection "1" loses R2, "2"
        // gains R1.
        db::cursor& other = d.h.session().open(QStringLiteral("s_reser"), QStringLiteral("o_reser"));
        other.set_order(QStringLiteral("lkey"));
        QVERIFY(other.seek(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R1"))));
        other.replace(QStringLiteral("billed"), QStringLiteral("O"));
        QVERIFY(other.seek(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R2"))));
        other.replace(QStringLiteral("st_conf"), QStringLiteral("Y"));
        other.save();
        r.refresh();
        QVERIFY(forms::input(*f->options, xbase::value(4)));
        QCOMPARE(listed(), (QStringList{"R1", "R3"}));
        QVERIFY(forms::input(*f->options, xbase::value(3)));
        QCOMPARE(listed(), QStringList());
    }

    void list_texts_and_colours_data()
    {
        QTest::addColumn<bool>("current");
        QTest::addColumn<int>("departs");  // days from today
        QTest::addColumn<QString>("billed");
        QTest::addColumn<int>("column");
        QTest::addColumn<QColor>("back");
        QTest::newRow("open bill, current row") << true << 3 << "O" << 2 << QColor(255, 0, 0);
        QTest::newRow("billed") << false << 3 << "X" << 2 << QColor(0, 255, 0);
        QTest::newRow("void only") << false << 3 << "V" << 2 << QColor(255, 255, 0);
        QTest::newRow("no lines: the row's") << false << -1 << " " << 2 << QColor(224, 224, 224);
        QTest::newRow("departed yesterday") << false << -1 << " " << 3 << QColor(224, 224, 224);
        QTest::newRow("departs today") << false << 0 << " " << 3 << QColor(255, 255, 255);
        QTest::newRow("current row") << true << -1 << " " << 3 << QColor(0, 0, 255);
    }
    void list_texts_and_colours()
    {
        QFETCH(bool, current);
        QFETCH(int, departs);
        QFETCH(QString, billed);
        QFETCH(int, column);
        QFETCH(QColor, back);
        const xbase::date today = june10;
        QCOMPARE(reservation::reser_list::row_colors(current, today.add_days(departs), today, billed, column).back, back);
    }

    void list_marks_and_drops()
    {
        using namespace reservation::reser_list;
        QCOMPARE(billed_text(QStringLiteral("X"), QStringLiteral("M")), QStringLiteral("XM"));
        QCOMPARE(billed_text(QStringLiteral("O"), QStringLiteral("A")), QStringLiteral("O"));
        QCOMPARE(type_text({{QStringLiteral("01"), QStringLiteral("Booking")}}, QStringLiteral("01")), QStringLiteral("Booking"));
        QCOMPARE(type_text({{QStringLiteral("01"), QStringLiteral("Booking")}}, QStringLiteral("02")), QString());
        std::unique_ptr<QMimeData> ours(forms::make_guest_drag(QStringLiteral("001001"), QStringLiteral("         7")));
        std::unique_ptr<QMimeData> other(forms::make_guest_drag(QStringLiteral("002001"), QStringLiteral("         7")));
        QMimeData plain;
        plain.setText(QStringLiteral("         7"));
        QString guest;
        QVERIFY(guest_drop_accepted(ours.get(), QStringLiteral("001001"), QStringLiteral("50"), &guest));
        QCOMPARE(guest, QStringLiteral("         7"));
        QVERIFY(guest_drop_accepted(ours.get(), QStringLiteral("001001"), QStringLiteral("60")));
        QVERIFY(!guest_drop_accepted(ours.get(), QStringLiteral("001001"), QStringLiteral("10")));
        QVERIFY(!guest_drop_accepted(other.get(), QStringLiteral("001001"), QStringLiteral("50")));
        QVERIFY(!guest_drop_accepted(&plain, QStringLiteral("001001"), QStringLiteral("50")));
    }

    // A reservation added on a hidden instance: defaults never give ident or number, the
    // first path comes with it, and the save stores both.
    void add_on_a_hidden_instance()
    {
        desk d;
        d.h.insert(QStringLiteral("c_check"), {{QStringLiteral("form"), QStringLiteral("s_reser")},
                                              {QStringLiteral("field"), QStringLiteral("ident")},
                                              {QStringLiteral("adefault"), QStringLiteral("\"FIXEDIDENT\"")}});
        d.h.insert(QStringLiteral("c_check"), {{QStringLiteral("form"), QStringLiteral("s_reser")},
                                              {QStringLiteral("field"), QStringLiteral("reg")},
                                              {QStringLiteral("adefault"), QStringLiteral("\"99\"")}});
        std::vector<QString> idents;
        for (int i = 0; i < 2; ++i) {
            auto f = d.open();
            f->is_expert = true;
            f->btns->cmdadd_click();
            QVERIFY(f->btns->editmode());
            db::cursor& r = f->session().at(QStringLiteral("s_reser"));
            QVERIFY(!r.text(QStringLiteral("ident")).contains(QStringLiteral("FIXED")));
            QCOMPARE(r.text(QStringLiteral("ident")).trimmed().size(), 17);
            QVERIFY(r.text(QStringLiteral("reg")).trimmed().isEmpty());
            QCOMPARE(f->reser_pages()->active_page(), 2);
            r.replace(QStringLiteral("match1"), QStringLiteral("NEW%1").arg(i));
            f->btns->cmdadd_click();
            QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
            idents.push_back(r.text(QStringLiteral("ident")));
        }
        QVERIFY(idents[0] != idents[1]);
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser WHERE match1 LIKE 'NEW%'")), 2LL);
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_p p JOIN s_reser r ON r.ident = p.ident "
                                        "WHERE r.match1 LIKE 'NEW%' AND p.position = 1 AND p.count = 1")),
                 2LL);
    }

    // A type the rules give a new head brings its flags at once, as a typed type does, on a
    // form seen or worked on hidden; saved, the booking counts on its nights.
    void default_type_brings_its_flags_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("road");        // 0 hidden, 1 shown, 2 the pool's hidden form, 3 the pool's shown one
        QTest::addColumn<QString>("flags");   // quota store boardstore st_cancel
        QTest::addColumn<long long>("nights");
        QTest::newRow("counting, hidden") << QStringLiteral("01") << 0 << QStringLiteral("1YYC") << 3LL;
        QTest::newRow("counting, shown") << QStringLiteral("01") << 1 << QStringLiteral("1YYC") << 3LL;
        QTest::newRow("counting, pool hidden") << QStringLiteral("01") << 2 << QStringLiteral("1YYC") << 3LL;
        QTest::newRow("counting, pool shown") << QStringLiteral("01") << 3 << QStringLiteral("1YYC") << 3LL;
        QTest::newRow("allotment, hidden") << QStringLiteral("02") << 0 << QStringLiteral("0YN ") << 3LL;
        QTest::newRow("not counting, shown") << QStringLiteral("03") << 1 << QStringLiteral("1NN ") << 0LL;
    }
    void default_type_brings_its_flags()
    {
        QFETCH(QString, type);
        QFETCH(int, road);
        QFETCH(QString, flags);
        QFETCH(long long, nights);
        desk d;
        d.h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral(" Y   Y      C") + QString(40, u' '), QStringLiteral("Booking"));
        d.h.code(QStringLiteral("regcode"), QStringLiteral("02"), QStringLiteral(" YY") + QString(40, u' '), QStringLiteral("Allotment"));
        d.h.code(QStringLiteral("regcode"), QStringLiteral("03"), QString(40, u' '), QStringLiteral("Option"));
        d.h.insert(QStringLiteral("c_check"), {{QStringLiteral("form"), QStringLiteral("s_reser")},
                                              {QStringLiteral("field"), QStringLiteral("regcode")},
                                              {QStringLiteral("checktype"), QStringLiteral("IL")},
                                              {QStringLiteral("afield"), QStringLiteral("regcode")},
                                              {QStringLiteral("adefault"), type}});
        std::unique_ptr<s_reser> own;
        s_reser* f = nullptr;
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        if (road < 2) {
            own = d.open();
            f = own.get();
            if (road == 1)
                f->show();
        } else {
            f = dynamic_cast<s_reser*>(pool.at(road == 2 ? pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001"))
                                                          : pool.use_reser(QStringLiteral("001"), QStringLiteral("001"))));
            QVERIFY(f);
        }
        const auto cleared = qScopeGuard([&] { pool.clear(); });
        f->is_expert = true;
        f->btns->cmdadd_click();
        QVERIFY(f->btns->editmode());
        db::cursor& r = f->session().at(QStringLiteral("s_reser"));
        QCOMPARE(r.text(QStringLiteral("regcode")), type);
        QCOMPARE(r.text(QStringLiteral("quota")) + r.text(QStringLiteral("store")) + r.text(QStringLiteral("boardstore")) +
                     r.text(QStringLiteral("st_cancel")),
                 flags);
        r.replace(QStringLiteral("match1"), QStringLiteral("DEFAULTED"));
        db::cursor& p = f->session().at(QStringLiteral("s_reser_p"));
        p.replace(QStringLiteral("arrival"), xbase::datetime::from_parts(june10, 14));
        p.replace(QStringLiteral("departure"), xbase::datetime::from_parts(june10.add_days(3), 10));
        p.replace(QStringLiteral("nights"), dec("3"));
        p.replace(QStringLiteral("number"), dec("1"));
        p.replace(QStringLiteral("beds"), dec("1"));
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_d d JOIN s_reser r ON r.ident = d.ident "
                                        "WHERE r.match1 LIKE 'DEFAULTED%'")),
                 nights);
    }

    // Two desks adding in the same millisecond, where every identity the clock gives then
    // but one is taken: they never draw the same, and both bookings are stored.
    void two_desks_add_in_the_same_millisecond()
    {
        desk d;
        const QDateTime now = os::clock::now();
        for (int digits = 0; digits < 100; ++digits)
            if (digits != 42)
                d.h.insert(QStringLiteral("s_reser"), {{QStringLiteral("org"), QStringLiteral("001")},
                                                       {QStringLiteral("firm"), QStringLiteral("001")},
                                                       {QStringLiteral("ident"), framework::identity::at(now, digits)},
                                                       {QStringLiteral("match1"), QStringLiteral("EARLIER")}});
        auto a = d.open();
        auto b = d.open();
        for (s_reser* f : {a.get(), b.get()}) {
            f->is_expert = true;
            f->btns->cmdadd_click();
            QVERIFY(f->btns->editmode());
        }
        for (s_reser* f : {a.get(), b.get()}) {
            f->session().at(QStringLiteral("s_reser")).replace(QStringLiteral("match1"), QStringLiteral("NEW"));
            f->btns->cmdadd_click();
            QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
        }
        QVERIFY(current(*a) != current(*b));
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser WHERE match1 LIKE 'NEW%'")), 2LL);
    }

    // Editing a reservation another desk holds: the clerk is asked at once, without the
    // retry time passing first; "Cancel" leaves the form browsing, a free record is edited
    // without a question.
    void edit_of_a_held_reservation_asks_at_once_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("editing");
        QTest::newRow("held") << true << 1 << false;
        QTest::newRow("free") << false << 0 << true;
    }
    void edit_of_a_held_reservation_asks_at_once()
    {
        QFETCH(bool, held);
        QFETCH(int, questions);
        QFETCH(bool, editing);
        desk d;
        d.answer = 2;
        db::session other(d.h.installation());
        db::cursor& head = other.open(QStringLiteral("s_reser"));
        head.set_order(QStringLiteral("lkey"));
        QVERIFY(head.seek(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R1")), db::seek_mode::exact));
        if (held)
            QVERIFY(head.lock());
        auto f = d.open();
        f->session().set_lock_timeout(120000);
        f->show();
        f->recno(rec_of(*f, QStringLiteral("R1")));
        f->btns->navrefresh();
        QElapsedTimer asked;
        asked.start();
        f->btns->cmdedit_click();
        QVERIFY2(asked.elapsed() < 60000, "the question waited for the retry time");
        QCOMPARE(int(d.told.size()), questions);
        QCOMPARE(f->btns->editmode(), editing);
        if (editing)
            f->btns->cmdedit_click(true);
        head.unlock();
    }

    // An edit start on a reservation the unattended program wrote and nobody saved since
    // checks its guest against the blacklist on a shown form; one a person saved, or a
    // form worked on hidden, is not checked.
    void imported_reservation_checked_on_edit_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("alerts");
        QTest::newRow("imported") << QStringLiteral("*KOVAUTO") << true << 1;
        QTest::newRow("saved by a clerk") << QStringLiteral("ANNA") << true << 0;
        QTest::newRow("imported, hidden form") << QStringLiteral("*KOVAUTO") << false << 0;
    }
    void imported_reservation_checked_on_edit()
    {
        QFETCH(QString, user);
        QFETCH(bool, shown);
        QFETCH(int, alerts);
        desk d;
        d.h.insert(QStringLiteral("s_blacklist"), {{QStringLiteral("search1"), QStringLiteral("MILLER")},
                                                   {QStringLiteral("blackinfo"), QStringLiteral("Does not pay")}});
        {
            db::session s(d.h.installation());
            db::cursor& head = s.open(QStringLiteral("s_reser"));
            head.set_order(QStringLiteral("lkey"));
            QVERIFY(head.seek(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R1")), db::seek_mode::exact));
            head.replace(QStringLiteral("user"), user);
            head.save(true);
        }
        QStringList seen;
        desk_api::set_blacklist_alert([&](const QString& text) {
            seen << text;
            return true;
        });
        auto f = d.open();
        if (shown)
            f->show();
        f->recno(rec_of(*f, QStringLiteral("R1")));
        f->btns->navrefresh();
        f->btns->cmdedit_click();
        QVERIFY(f->btns->editmode());
        desk_api::set_blacklist_alert({});
        QCOMPARE(int(seen.size()), alerts);
        f->btns->cmdedit_click(true);
    }

    // A delete takes the reservation's every child row with it in one save: its day rows stop
    // counting, its open bill goes, its booked bill stays.
    void delete_leaves_no_visible_row()
    {
        desk d;
        auto f = d.open();
        f->recno(rec_of(*f, QStringLiteral("R1")));
        f->btns->navrefresh();
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_d")), 3LL);
        f->btns->cmddelete_click();
        QVERIFY(d.told.contains(QStringLiteral("msgbox01")));
        const QString r1 = house_fixture::ident(QStringLiteral("R1"));
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d"})
            QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM %1 WHERE ident = '%2'").arg(QLatin1String(t), r1)), 0LL);
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_d")), 0LL);
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_p")), 2LL);  // the others' paths stay
        QVERIFY(current(*f) != QStringLiteral("R1"));

        f->recno(rec_of(*f, QStringLiteral("R3")));
        f->btns->navrefresh();
        f->btns->cmddelete_click();
        const QString r3 = house_fixture::ident(QStringLiteral("R3"));
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_jhead WHERE ident = '%1'").arg(r3)), 1LL);
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_jhead WHERE ident = '%1' AND jstate = '1'").arg(r3)), 1LL);
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_journal WHERE ident = '%1'").arg(r3)), 1LL);
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_p WHERE ident = '%1'").arg(house_fixture::ident(QStringLiteral("R2")))), 1LL);
    }

    // Editing a reservation that another desk deleted meanwhile is refused without a word,
    // on every page: the form stays in browse mode and shows the reservations that are left,
    // none when it was the house's last one.
    void edit_of_a_reservation_deleted_meanwhile_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("last");  // the house's last reservation
        QTest::newRow("list") << 1 << false;
        QTest::newRow("stay") << 2 << false;
        QTest::newRow("terms") << 5 << false;
        QTest::newRow("rooms") << 7 << false;
        QTest::newRow("paths") << 9 << false;
        QTest::newRow("list, the last one") << 1 << true;
        QTest::newRow("stay, the last one") << 2 << true;
        QTest::newRow("rooms, the last one") << 7 << true;
        QTest::newRow("paths, the last one") << 9 << true;
    }
    void edit_of_a_reservation_deleted_meanwhile()
    {
        QFETCH(int, page);
        QFETCH(bool, last);
        desk d;
        auto a = d.open();
        if (last)
            for (const char* r : {"R2", "R3"}) {
                a->recno(rec_of(*a, QString::fromLatin1(r)));
                a->btns->navrefresh();
                a->btns->cmddelete_click();
            }
        auto b = d.open();
        for (s_reser* f : {a.get(), b.get()}) {
            f->recno(rec_of(*f, QStringLiteral("R1")));
            f->btns->navrefresh();
            QCOMPARE(current(*f), house_fixture::ident(QStringLiteral("R1")).trimmed());
        }
        b->show();
        b->reser_pages()->set_active_page(page);
        b->refresh_form();
        a->btns->cmddelete_click();
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser WHERE ident = '%1'").arg(house_fixture::ident(QStringLiteral("R1")))), 0LL);
        d.told.clear();
        b->btns->cmdedit_click();
        QVERIFY(!b->btns->editmode());
        QVERIFY2(d.told.isEmpty(), qPrintable(d.told.join(u'|')));
        db::cursor& r = b->session().at(QStringLiteral("s_reser"));
        QVERIFY(last ? r.eof() : current(*b) != house_fixture::ident(QStringLiteral("R1")).trimmed());
    }

    // The group limit stops editing a reservation of more persons, and the check-in
    // operation with it; within it check-in sets the path's state and saves.
    void checkin_and_the_group_limit()
    {
        desk d;
        auto f = d.open();
        const int r1 = rec_of(*f, QStringLiteral("R1"));
        f->recno(r1);
        f->btns->navrefresh();
        f->checkin(r1 + 1, 1, {}, QStringLiteral("I"));  // not positioned: nothing
        QVERIFY(!f->btns->editmode());
        f->checkin(r1, 1, {}, QStringLiteral("I"));
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_p WHERE ident = '%1' AND checkio = 'I'")
                             .arg(house_fixture::ident(QStringLiteral("R1")))),
                 1LL);
        // a room the path has not booked: saved, nothing changed
        f->checkin(r1, 1, QStringLiteral("999"), QStringLiteral("O"));
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_hq WHERE checkio = 'O'")), 0LL);
        f->checkin(r1, 1, QStringLiteral("101"), QStringLiteral("O"));
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_hq WHERE room = '101' AND checkio = 'O'")), 1LL);

        framework::g().user.g_number = dec("10");
        const int r2 = rec_of(*f, QStringLiteral("R2"));
        f->recno(r2);
        f->btns->navrefresh();
        f->checkin(r2, 1, {}, QStringLiteral("I"));
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.told.size(), 1);  // msgbox27
        QCOMPARE(f->noroomcheck(), false);
    }

    // A drive by code (noroomcheck) skips the form's own checks, never the session's: a
    // hidden instance that books more beds than the room has is refused, stays in edit mode
    // with its changes, and stores nothing.
    void noroomcheck_keeps_the_capacity_test()
    {
        desk d;
        house_fixture::stay s;
        s.ident = QStringLiteral("R2");
        s.beds = dec("3");
        s.number = 3;
        d.h.days(s, june10, 3);
        d.h.booking(QStringLiteral("R2"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("0")}});
        auto f = d.open();
        const int r2 = rec_of(*f, QStringLiteral("R2"));
        f->recno(r2);
        f->btns->navrefresh();
        f->set_noroomcheck(true);
        f->btns->cmdedit_click();
        QVERIFY(f->btns->editmode());
        db::cursor& hq = f->session().at(QStringLiteral("s_reser_hq"));
        QVERIFY(hq.seek(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R2")) + QStringLiteral("  1101")));
        hq.replace(QStringLiteral("beds"), dec("3"));
        f->btns->cmdadd_click();
        f->set_noroomcheck(false);
        QVERIFY(f->btns->editmode());
        QVERIFY(hq.has_pending());
        QVERIFY2(d.told.join(u'|').contains(QStringLiteral("room 101")), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.count(QStringLiteral("SELECT sum(beds) FROM s_reser_hq WHERE room = '101'")), 2LL);
        f->btns->cmdedit_click(true);
        QVERIFY(!f->btns->editmode());
    }

    // set_guest_rtype takes the room types in use only, in the buffer.
    void guest_rtype_data()
    {
        QTest::addColumn<QString>("rtype");
        QTest::addColumn<bool>("extra");
        QTest::addColumn<QString>("field");
        QTest::newRow("1") << "1" << false << "nbrt1";
        QTest::newRow("8") << "8" << false << "nbrt8";
        QTest::newRow("A without extra types") << "A" << false << "";
        QTest::newRow("A with them") << "A" << true << "nbrt10";
        QTest::newRow("F") << "F" << true << "nbrt15";
        QTest::newRow("G") << "G" << true << "";
    }
    void guest_rtype()
    {
        QFETCH(QString, rtype);
        QFETCH(bool, extra);
        QFETCH(QString, field);
        desk d;
        framework::g().inst.g_rtex = extra;
        auto f = d.open();
        f->recno(rec_of(*f, QStringLiteral("R1")));
        db::cursor& p = f->session().at(QStringLiteral("s_reser_p"));
        f->set_guest_rtype(rtype, 7);
        QCOMPARE(p.number(QStringLiteral("number")).to_int(), field.isEmpty() ? 2LL : 7LL);
        if (!field.isEmpty())
            QCOMPARE(p.number(field).to_int(), 7LL);
        p.revert_all();
    }

    // Closing: a form of the pool is hidden for reuse unless another idle one waits hidden;
    // one outside the pool closes.
    void keep_or_release()
    {
        desk d;
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        pool.clear();
        const int a = pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001"));
        QVERIFY(a > 0);
        desk_api::reser_pool::show(pool.at(a));
        const int b = pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001"));
        QVERIFY(b > 0 && b != a);
        QVERIFY(dynamic_cast<s_reser*>(pool.at(b)));
        desk_api::reser_pool::show(pool.at(b));
        QVERIFY(!pool.at(a)->close());  // b is shown: a hides and stays
        QVERIFY(pool.at(a) && !desk_api::reser_pool::is_shown(pool.at(a)));
        QPointer<nelvform> second = pool.at(b);
        QVERIFY(second->close());        // a waits hidden and idle: b goes, its slot free at once
        QVERIFY(!pool.at(b));
        QTRY_VERIFY(!second);
        // the bar's Exit alike, on a form listed beside a waiting one
        QCOMPARE(pool.use_reser(QStringLiteral("001"), QStringLiteral("001")), a);
        const int c = pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001"));
        QVERIFY(c > 0 && c != a);
        QPointer<nelvform> first = pool.at(a);
        dynamic_cast<s_reser&>(*first).btns->cmdexit_click();
        QVERIFY(!pool.at(a));
        QTRY_VERIFY(!first);
        QVERIFY(pool.at(c));
        auto outside = d.open();
        outside->show();
        QVERIFY(outside->close());
        pool.clear();
    }

    // A booking taken on a hidden instance of the pool, driven through the stay page's
    // controls, and the same booking typed on a shown one: the save numbers it and derives
    // the same rows, on both stores.
    void booking_on_a_hidden_instance()
    {
        const auto book = [](bool typed) -> QStringList {
            desk d;
            d.h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral("2Y"));
            desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
            pool.clear();
            const int slot = typed ? pool.use_reser(QStringLiteral("001"), QStringLiteral("001"))
                                   : pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001"));
            auto* f = dynamic_cast<s_reser*>(pool.at(slot));
            if (!f)
                return {QStringLiteral("no form")};
            if (typed) {
                f->activateWindow();
                if (!QTest::qWaitForWindowActive(f))
                    return {QStringLiteral("window not active")};
            }
            f->is_expert = true;
            f->btns->cmdadd_click();
            if (!f->btns->editmode() || !forms::find_page<reservation::stay_page>(*f))
                return {QStringLiteral("no add")};
            const std::pair<const char*, xbase::value> steps[] = {
                {"i_regcode", xbase::value(QStringLiteral("01"))}, {"i_arrival", xbase::value(ymd(2030, 7, 1))},
                {"i_nights", xbase::value(xbase::decimal(2))},     {"i_number", xbase::value(xbase::decimal(2))},
                {"i_guest_r", xbase::value(house_fixture::guest_no(1))}};
            for (const auto& [name, v] : steps) {
                forms::form_control* c = forms::find_control(forms::find_page<reservation::stay_page>(*f), QString::fromLatin1(name));
                if (!c)
                    return {QStringLiteral("no control ") + QLatin1String(name)};
                if (!typed) {
                    forms::enter(*c);
                    forms::set(*c, v);
                    forms::confirm(*c);
                    continue;
                }
                c->widget()->setFocus(Qt::TabFocusReason);
                QWidget* keys = QApplication::focusWidget();
                QTest::keyClick(keys, Qt::Key_End);
                QTest::keyClick(keys, Qt::Key_Home, Qt::ShiftModifier);
                QTest::keyClicks(keys, v.is_date() ? xbase::dtoc(v.as_date())
                                       : v.is_numeric() ? QString::fromStdString(v.number().to_string())
                                                        : v.text());
                QTest::keyClick(keys, Qt::Key_Tab);
            }
            f->btns->cmdadd_click();
            if (f->btns->editmode())
                return {QStringLiteral("not saved: ") + f->btns->last_findings()};
            const QString ident = f->session().at(QStringLiteral("s_reser")).text(QStringLiteral("ident"));
            QStringList out;
            d.h.session().read_rows(QStringLiteral("SELECT regcode, guest_r, guest_g, nights, number, store FROM s_reser WHERE ident = ?"),
                                    {xbase::value(ident)}, [&](const std::vector<xbase::value>& r) {
                                        for (const auto& v : r)
                                            out << xbase::alltrim(xbase::to_text(v));
                                        return true;
                                    });
            out << QString::number(d.count(QStringLiteral("SELECT count(*) FROM s_reser WHERE ident = '%1' AND reg <> '          '").arg(ident)));
            out << QString::number(d.count(QStringLiteral("SELECT count(*) FROM s_reser_p WHERE ident = '%1' AND nights = 2 AND number = 2").arg(ident)));
            out << QString::number(d.count(QStringLiteral("SELECT count(*) FROM s_reser_d WHERE ident = '%1'").arg(ident)));
            f->btns->cmdexit_click();
            out << (pool.at(slot) ? QStringLiteral("kept") : QStringLiteral("released"));
            pool.clear();
            return out;
        };
        const QStringList driven = book(false);
        QCOMPARE(driven.join(u' '), QStringLiteral("01 1 1 2 2 Y 1 1 2 kept"));
        QCOMPARE(book(true).join(u' '), driven.join(u' '));
    }

    // Split cuts the last nights off into a new path with the same rooms; merge joins them
    // again. Both save.
    void split_and_merge()
    {
        desk d;
        d.h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral("2Y"));
        auto f = d.open();
        const int r1 = rec_of(*f, QStringLiteral("R1"));
        f->recno(r1);
        f->btns->navrefresh();
        f->split(r1, 1, 1);
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        QVERIFY(!f->noroomcheck());
        const QString r1i = house_fixture::ident(QStringLiteral("R1"));
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_p WHERE ident = '%1'").arg(r1i)), 2LL);
        QCOMPARE(d.count(QStringLiteral("SELECT nights FROM s_reser_p WHERE ident = '%1' AND position = 1").arg(r1i)), 2LL);
        QCOMPARE(d.count(QStringLiteral("SELECT nights FROM s_reser_p WHERE ident = '%1' AND position = 2").arg(r1i)), 1LL);
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_hq WHERE ident = '%1' AND position = 2 AND room = '101'").arg(r1i)), 1LL);
        QCOMPARE(f->reser_pages()->active_page(), 7);

        f->recno(r1);
        f->btns->navrefresh();
        f->path(2);
        f->merge(r1, 2, 1, 1);
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        QCOMPARE(d.count(QStringLiteral("SELECT count(*) FROM s_reser_p WHERE ident = '%1'").arg(r1i)), 1LL);
        QCOMPARE(d.count(QStringLiteral("SELECT nights FROM s_reser_p WHERE ident = '%1' AND position = 1").arg(r1i)), 3LL);
        QCOMPARE(d.count(QStringLiteral("SELECT count FROM s_reser WHERE ident = '%1'").arg(r1i)), 1LL);
    }

    // What other forms drive by operation: a page by its class, a stay extended by nights as
    // the clerk types them (only while the form edits), the extension saved with the form.
    void pages_by_class_and_an_extension()
    {
        desk d;
        auto f = d.open();
        desk_api::reser_operations& o = *f;
        const int r1 = rec_of(*f, QStringLiteral("R1"));
        f->recno(r1);
        f->btns->navrefresh();
        QVERIFY(o.show_page<desk_api::reser_pages::stay>());
        QCOMPARE(f->reser_pages()->active_page(), 2);
        QVERIFY(!o.show_page(QStringLiteral("s_reser99")));
        QCOMPARE(f->reser_pages()->active_page(), 2);
        QVERIFY(!o.extend_stay(2));  // not editing
        f->btns->cmdedit_click();
        QVERIFY(f->btns->editmode());
        QVERIFY(o.extend_stay(2));
        QVERIFY(o.show_page<desk_api::reser_pages::billing>());
        QCOMPARE(f->reser_pages()->active_page(), 11);
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|') + f->btns->last_findings()));
        const QString r1i = house_fixture::ident(QStringLiteral("R1"));
        QCOMPARE(d.count(QStringLiteral("SELECT nights FROM s_reser_p WHERE ident = '%1' AND position = 1").arg(r1i)), 5LL);
    }
};

QTEST_MAIN(test_reser_form)
#include "test_reser_form.moc"
