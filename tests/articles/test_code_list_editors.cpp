// The code-list editors of the board, the reservation types' articles, the cash points, the
// room types and the accounts: every list's layout as a table (each slot at its positions,
// the rest kept), and the frame over a house on the files and on the server: the list by
// prefix or by exact name, a new code saved with its slots, descriptions and the article's
// dated prices in one transaction, a copy, a refused save that stores nothing, a delete, and
// two desks on one code.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../shell/stand_in_reser.h"
#include "articles/c_code_b1.h"
#include "articles/c_code_b2.h"
#include "articles/c_code_b3.h"
#include "articles/c_code_b4.h"
#include "desk_api/reser_pool.h"
#include "engines/common/code_slots.h"
#include "engines/money/account_slots.h"
#include "engines/money/button_picture.h"
#include "engines/money/drawer_code.h"
#include "engines/prices/board_slots.h"
#include "fixtures/code_list_steps.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/c_code_grid.h"
#include "framework/forms/child_rows_grid.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/grid_column.h"
#include "framework/forms/i_article.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/globals.h"
#include "money/c_code_b5.h"
#include "money/c_code_b7.h"
#include "money/c_code_b8.h"
#include "money/c_code_b9.h"
#include "money/c_code_b91.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/rooms/c_code_b6.h"

using fixtures::house_fixture;
using fixtures::listed;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct answers {
    QStringList told;
    int reply = 1;
    forms::messages::responder before;
    answers()
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << q.caption + u'|' + q.message;
            return reply;
        });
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

QString one(db::session& ss, const QString& sql, std::vector<xbase::value> args = {})
{
    QString out = s("<none>");
    ss.read_rows(sql, std::move(args), [&](const std::vector<xbase::value>& r) {
        out = r[0].is_text() ? r[0].text() : QString::fromStdString(r[0].number().to_string());
        return false;
    });
    return out;
}

QString control_of(db::session& ss, const char* field, const char* code)
{
    return one(ss, s("SELECT control FROM c_code WHERE field = ? AND code = ?"),
               {xbase::value(xbase::padr(s(field), 10)), xbase::value(xbase::padr(s(code), 15))});
}

// Every slot written alone changes its positions only; the slots never overlap.
void each_slot_alone(std::span<const engines::common::control_slot> layout)
{
    std::vector<bool> taken(300, false);
    for (const engines::common::control_slot& sl : layout) {
        for (int p = sl.from; p <= sl.to(); ++p) {
            QVERIFY2(!taken[size_t(p)], sl.name);
            taken[size_t(p)] = true;
        }
        const QString before(260, u'.');
        engines::common::control_text c(before);
        c.set(sl, QString(sl.width + 3, u'#'));  // longer than the slot: cut
        QCOMPARE(c.str().size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(c.str()[i], i + 1 >= sl.from && i + 1 <= sl.to() ? QChar(u'#') : QChar(u'.'));
        c.set(sl, s("a"));  // shorter: padded
        QCOMPARE(c.text(sl), s("a").leftJustified(sl.width, u' '));
    }
}

}  // namespace

class test_code_list_editors : public QObject {
    Q_OBJECT

    std::unique_ptr<house_fixture> h;

    void article(const char* number, const char* name)
    {
        h->insert(s("s_article"), {{s("org"), h->org()}, {s("firm"), h->firm()}, {s("article"), s(number)}, {s("artd1"), s(name)}});
    }

private slots:
    void init()
    {
        fixtures::desk_globals();
        framework::g().user.g_seclevel = s("90");
        framework::g().inst.g_language = s("E ");
        framework::g().inst.g_currency = s("EUR ");
        h = std::make_unique<house_fixture>();
        h->house();
        nelvform::set_installation(h->installation());
        article("BREAKF", "Breakfast");
        article("DINNER", "Dinner");
        h->code(s("type1"), s("BRK"), s("BREAKF"), s("Breakfast buffet"));
        h->code(s("type3"), s("DIN"), s("DINNER"), s("Dinner"));
        h->code(s("type"), s("ANY"), QString(), s("Any slot"));
        h->code(s("boardtype"), s("BB"), QString(96, u' ') + s("BREAKF"), s("Bed and breakfast"));
        h->code(s("boardtypes"), s("XX"), QString(), s("Not a board type"));
    }

    void cleanup() { h.reset(); }

    // --- the layouts --------------------------------------------------------------------

    void layouts_write_their_positions_only()
    {
        each_slot_alone(engines::prices::meal_control::all_slots());
        each_slot_alone(engines::prices::boardtype_control::all_slots());
        each_slot_alone(engines::prices::boardpos_control::all_slots());
        each_slot_alone(engines::common::regcode_ar_control::all_slots());
        each_slot_alone(engines::common::pos_control::all_slots());
        each_slot_alone(engines::common::rtype_control::edited_slots());
        each_slot_alone(engines::money::account_control::all_slots());
        each_slot_alone(engines::money::atransact_control::edited_slots());
    }

    void board_type_owns_every_position_to_120()
    {
        int next = 1;
        std::vector<int> from;
        for (const engines::common::control_slot& sl : engines::prices::boardtype_control::all_slots())
            from.push_back(sl.from), next = std::max(next, sl.to() + 1);
        QCOMPARE(next, 121);
        int covered = 0;
        for (const engines::common::control_slot& sl : engines::prices::boardtype_control::all_slots())
            covered += sl.width;
        QCOMPARE(covered, 120);
        using b = engines::prices::boardtype_control;
        // slot X, meal Y at 3X + 4 + 18(Y - 1)
        QCOMPARE(b::component_slot(1, 1).from, 7);
        QCOMPARE(b::component_slot(6, 1).from, 22);
        QCOMPARE(b::component_slot(1, 2).from, 25);
        QCOMPARE(b::component_slot(2, 2).from, 28);
        QCOMPARE(b::component_slot(6, 5).from, 94);
        QCOMPARE(QString::fromLatin1(b::component_slot(3, 4).name), s("type34"));
        b c(QString(130, u' '));
        c.set(b::component_slot(1, 2), s("AB"));
        c.set(b::component_slot(2, 2), s("CDE"));
        QCOMPARE(c.str().mid(24, 6), s("AB CDE"));
        QCOMPARE(c.str().size(), 130);
        c.set(b::bmove, s("x"));
        QCOMPARE(c.billing_shift_days(), 0);  // a non-digit counts as 0
        c.set(b::bmove, s("1"));
        c.set(b::departext, s("2"));
        QCOMPARE(c.billing_shift_days(), 1);
        QCOMPARE(c.last_departure_slot(), 2);
    }

    void kept_positions()
    {
        using t = engines::money::atransact_control;
        for (const engines::common::control_slot& sl : t::edited_slots())
            QVERIFY(sl.from != 7 && sl.from != 60 && sl.to() < 60);
        t c(QString(6, u' ') + u'Q' + QString(52, u' ') + u'4');
        QCOMPARE(c.receipt_counter(), 4);
        for (const engines::common::control_slot& sl : t::edited_slots())
            c.set(sl, s("Z"));
        QCOMPARE(c.str().at(6), QChar(u'Q'));
        QCOMPARE(c.str().at(59), QChar(u'4'));
        QVERIFY(t(QString(56, u' ') + s("001")).offered_at(s("001")));
        QVERIFY(!t(QString(56, u' ') + s("001")).offered_at(s("002")));
        QVERIFY(t(QString()).offered_at(s("002")));
        for (const engines::common::control_slot& sl : engines::common::rtype_control::edited_slots())
            QVERIFY(sl.from != 9);
    }

    void numbers_in_their_stored_form()
    {
        QCOMPARE(engines::common::regcode_ar_control::times_text(2.5), s("   250"));
        QCOMPARE(engines::common::regcode_ar_control::times_text(0), s("     0"));
        QCOMPARE(articles::c_code_b4::times_shown(s("   250")), s("2.50"));
        QCOMPARE(articles::c_code_b4::times_shown(s("      ")), QString());
        QCOMPARE(*articles::c_code_b4::times_stored(s("1,5")), s("   150"));
        QVERIFY(!articles::c_code_b4::times_stored(s("10000")));
        QVERIFY(!articles::c_code_b4::times_stored(s("-1")));
        QCOMPARE(engines::common::rtype_control::beds_text(7), s("07"));
        QCOMPARE(engines::common::rtype_control::beds_text(12), s("12"));
        QCOMPARE(engines::common::rtype_control::beds_text(0), s("  "));
        engines::money::account_control a(QString(90, u' '));
        a.set_type(engines::money::account_control::first_slot(11), s("XYZ"));
        QCOMPARE(a.str().mid(30, 3), s("XY "));
        QVERIFY(a.first_with(s("XY")));
        QVERIFY(!a.first_with(s("  ")));
        QVERIFY(!a.counter_with(s("XY")));
    }

    void drawer_code_is_text_and_chr_only_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("blank: the standard") << "   " << true << QByteArray("\x1bp\x00\x20\x20", 5);
        QTest::newRow("chr and text") << "CHR(27)+'p'+CHR(0)+chr( 50 )+[2]" << true << QByteArray("\x1bp\x00" "22", 5);
        QTest::newRow("a function") << "SYS(0)" << false << QByteArray();
        QTest::newRow("a variable") << "g_user" << false << QByteArray();
        QTest::newRow("chr out of range") << "CHR(256)" << false << QByteArray();
        QTest::newRow("dangling plus") << "CHR(27)+" << false << QByteArray();
        QTest::newRow("unclosed text") << "'p" << false << QByteArray();
        QTest::newRow("too long") << "'" + QString(70, u'x') + "'" << false << QByteArray();
    }
    void drawer_code_is_text_and_chr_only()
    {
        QFETCH(QString, code);
        QFETCH(bool, taken);
        QFETCH(QByteArray, bytes);
        const auto out = engines::money::drawer_code::bytes(code);
        QCOMPARE(bool(out), taken);
        if (taken)
            QCOMPARE(*out, bytes);
    }

    // --- the frame ------------------------------------------------------------------------

    void list_by_prefix_or_exact_name()
    {
        articles::c_code_b1 meals;
        meals.start();
        QCOMPARE(listed(meals), (QStringList{s("type:ANY"), s("type1:BRK"), s("type3:DIN")}));
        articles::c_code_b2 boards;
        boards.start();
        QVERIFY(listed(boards).contains(s("boardtype:BB")));
        QVERIFY(!listed(boards).contains(s("boardtypes:XX")));
    }

    // The meal components' list shows each component's description, whichever slot's list
    // (type1, type3, ...) holds it.
    void meal_components_list_their_descriptions()
    {
        articles::c_code_b1 meals;
        meals.start();
        QAbstractItemModel* m = meals.grid->model();
        int description = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == s("Description"))
                description = c;
        QVERIFY(description >= 0);
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, description).data().toString().trimmed();
        QCOMPARE(shown, (QStringList{s("Any slot"), s("Breakfast buffet"), s("Dinner")}));
    }

    // A board type added with slots typed, its description, its article typed and a dated
    // price: one save writes all three; the copy takes the control text and (on entering
    // the grid) the descriptions, not the prices.
    void board_type_added_copied_and_deleted()
    {
        answers a;
        articles::c_code_b2 f;
        f.start();
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QVERIFY(type(f, "i_code", s("HP")));
        QVERIFY(f.descriptions->enter());
        f.descriptions->add_row();
        db::cursor& d = *f.cursor(s("c_code_d1"));
        d.replace(s("language"), xbase::value(s("E ")));
        d.replace(s("descript"), xbase::value(s("Half board")));
        QVERIFY(type(f, "i_boardd1", s("1")));
        QVERIFY(type(f, "i_boardd4", s("2")));
        QVERIFY(type(f, "i_type11", s("BRK")));
        QVERIFY(type(f, "i_type42", s("AB")));
        QVERIFY(type(f, "i_article", s("DINNER")));
        QVERIFY(f.price_grid);
        f.price_grid->add_row();
        db::cursor& p = *f.cursor(s("s_pricelist"));
        p.replace(s("pricedate"), xbase::value(fixtures::ymd(2030, 1, 1)));
        p.replace(s("pricea"), xbase::value(xbase::decimal(12)));
        b.cmdadd_click();
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        const engines::prices::boardtype_control c(control_of(h->session(), "boardtype", "HP"));
        QCOMPARE(c.flag(1), QChar(u'1'));
        QCOMPARE(c.flag(4), QChar(u'2'));
        QCOMPARE(c.component(1, 1), s("BRK"));
        QCOMPARE(c.component(4, 2), s("AB "));
        QCOMPARE(c.board_article(), s("DINNER  "));
        QCOMPARE(one(h->session(), s("SELECT descript FROM c_code_d WHERE code = 'HP'")).trimmed(), s("Half board"));
        QCOMPARE(one(h->session(), s("SELECT COUNT(*) FROM s_pricelist WHERE article = 'DINNER  '")), s("1"));

        // the copy
        b.cmdcopy_click();
        QVERIFY(b.editmode());
        QVERIFY(type(f, "i_code", s("HQ")));
        QVERIFY(f.descriptions->enter());
        b.cmdadd_click();
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        QCOMPARE(control_of(h->session(), "boardtype", "HQ"), control_of(h->session(), "boardtype", "HP"));
        QCOMPARE(one(h->session(), s("SELECT descript FROM c_code_d WHERE code = 'HQ'")).trimmed(), s("Half board"));
        QCOMPARE(one(h->session(), s("SELECT COUNT(*) FROM s_pricelist WHERE article = 'DINNER  '")), s("1"));

        // delete: the code row is marked, its descriptions stay
        QVERIFY(fixtures::go_to(f, s("HQ")));
        b.cmddelete_click();
        QCOMPARE(control_of(h->session(), "boardtype", "HQ"), s("<none>"));
    }

    // A price row without its day refuses the save: neither the code, nor its slots, nor
    // its descriptions reach the tables; the edit stays open.
    void refused_save_stores_nothing()
    {
        answers a;
        articles::c_code_b1 f;
        f.start();
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(type(f, "i_field", s("type2")));
        QVERIFY(type(f, "i_code", s("LUN")));
        QVERIFY(type(f, "i_article", s("DINNER")));
        QVERIFY(f.price_grid->enter());
        f.price_grid->add_row();
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QCOMPARE(control_of(h->session(), "type2", "LUN"), s("<none>"));
        QCOMPARE(one(h->session(), s("SELECT COUNT(*) FROM s_pricelist")), s("0"));
        // the day given, the same edit saves
        f.cursor(s("s_pricelist"))->replace(s("pricedate"), xbase::value(fixtures::ymd(2030, 2, 1)));
        b.cmdadd_click();
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        QCOMPARE(engines::prices::meal_control(control_of(h->session(), "type2", "LUN")).meal_article(), s("DINNER  "));
    }

    // A new code without a key (left empty, or only what the box refused was typed) is
    // refused as a used key is: on entering the descriptions grid a notice, on the save the
    // error list naming the key's input, and nothing stored; a used key is told on entering
    // the grid by the notice, the key left open. The cash points keep their blank entry.
    void blank_or_used_key_refused()
    {
        answers a;
        const int before = one(h->session(), s("SELECT COUNT(*) FROM c_code")).toInt();
        struct {
            const char* name;
            std::function<std::unique_ptr<desk_api::code_list_editor>()> make;
            const char* refused;  // typed into i_code and refused (empty: nothing typed)
            const char* prompt;   // the key input's prompt, named in the message
        } cases[] = {
            {"board type, nothing typed", [] { return std::make_unique<articles::c_code_b2>(); }, "", "Board type"},
            {"board type, too long", [] { return std::make_unique<articles::c_code_b2>(); }, "HPX", "Board type"},
            {"meal component", [] { return std::make_unique<articles::c_code_b1>(); }, "", "Component"},
            {"cash button, composed", [] { return std::make_unique<money::c_code_b7>(); }, "", "Button number and set"},
        };
        for (const auto& c : cases) {
            a.told.clear();
            std::unique_ptr<desk_api::code_list_editor> f = c.make();
            f->start();
            nelvbtns& b = *f->bar;
            b.cmdadd_click();
            QVERIFY2(b.editmode(), c.name);
            if (*c.refused)
                QVERIFY2(!type(*f, "i_code", s(c.refused)), c.name);
            if (f->descriptions) {
                QVERIFY2(!f->descriptions->enter(), c.name);
                QVERIFY2(a.told.size() == 1 && a.told[0].startsWith(s("Missing Key|")) && a.told[0].contains(s(c.prompt)),
                         qPrintable(a.told.join(u'/')));
                QVERIFY2(b.keymode(), c.name);  // the key stays open
            }
            b.cmdadd_click();
            QVERIFY2(b.editmode(), c.name);
            QVERIFY2(b.last_findings().contains(s(c.prompt)), qPrintable(b.last_findings()));
            QCOMPARE(one(h->session(), s("SELECT COUNT(*) FROM c_code")).toInt(), before);
            b.cmdedit_click(true);
        }

        // a used key: the notice on entering the grid, the key open for another
        a.told.clear();
        articles::c_code_b2 boards;
        boards.start();
        boards.bar->cmdadd_click();
        QVERIFY(type(boards, "i_code", s("BB")));
        QVERIFY(!boards.descriptions->enter());
        QCOMPARE(a.told, QStringList{s("Duplicate Key|Key already used")});
        QVERIFY(boards.bar->last_findings().isEmpty());
        QVERIFY(boards.bar->keymode());
        QVERIFY(type(boards, "i_code", s("HB")));
        QVERIFY(boards.descriptions->enter());
        boards.bar->cmdadd_click();
        QVERIFY2(!boards.bar->editmode(), qPrintable(boards.bar->last_findings()));

        // the cash points' entry of any workstation and user has a blank code
        money::c_code_b5 points;
        points.start();
        points.bar->cmdadd_click();
        QVERIFY(type(points, "i_pos2", s("001")));
        points.bar->cmdadd_click();
        QVERIFY2(!points.bar->editmode(), qPrintable(points.bar->last_findings()));
        QCOMPARE(control_of(h->session(), "pos", "").left(3), s("001"));
    }

    // An editor whose table cannot be opened is not made: the opening tells the store's
    // number and text (the table named) and is cancelled, nothing thrown out of it.
    void table_that_cannot_be_opened_is_told()
    {
        answers a;
        // a board-type editor one of whose tables the store does not hold
        struct broken : articles::c_code_b2 {
            broken() { open_table(s("s_roompa_gone")); }
        };
        forms::form_registry::add_started<broken>(s("c_code_b6"));
        nelvform* f = nullptr;
        try {
            f = forms::form_registry::make(s("c_code_b6"), {});
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        forms::form_registry::remove(s("c_code_b6"));
        QVERIFY(!f);
        QCOMPARE(a.told.size(), 1);
        QVERIFY2(a.told[0].startsWith(s("Nelv - Data Environment|")) && a.told[0].contains(s("s_roompa_gone")), qPrintable(a.told[0]));
        // the number first, five characters wide
        bool number = false;
        a.told[0].section(u'|', 1).left(5).trimmed().toInt(&number);
        QVERIFY2(number, qPrintable(a.told[0]));
    }

    // The code box takes as many characters as the list's codes have: a fourth is not typed
    // into a meal component, a fifth not into a board position.
    void code_box_takes_the_codes_length()
    {
        answers a;
        articles::c_code_b1 meals;
        articles::c_code_b3 positions;
        const struct {
            desk_api::code_list_editor* f;
            const char* kept;
        } cases[] = {{&meals, "ABC"}, {&positions, "ABCD"}};
        for (const auto& c : cases) {
            c.f->start();
            c.f->show();
            c.f->bar->cmdadd_click();
            auto* box = c.f->findChild<QLineEdit*>(s("i_code"));
            QVERIFY(box && box->isEnabled());
            box->setFocus();
            QTest::keyClicks(box, s("ABCDEF"));
            QCOMPARE(box->text().trimmed(), s(c.kept));
            c.f->bar->cmdedit_click(true);
        }
    }

    // Two desks on one board type: the second cannot edit while the first does (it is told),
    // and after the first saved it edits what the first stored.
    void two_desks_on_one_code()
    {
        answers a;
        articles::c_code_b2 one_desk, other_desk;
        one_desk.start();
        other_desk.start();
        QVERIFY(fixtures::go_to(one_desk, s("BB")));
        QVERIFY(fixtures::go_to(other_desk, s("BB")));
        one_desk.show();
        other_desk.show();
        one_desk.bar->cmdedit_click();
        QVERIFY(one_desk.bar->editmode());
        QVERIFY(type(one_desk, "i_boardd1", s("1")));
        a.reply = 2;  // no further try
        other_desk.bar->cmdedit_click();
        a.reply = 1;
        QVERIFY(!other_desk.bar->editmode());
        QVERIFY(!a.told.isEmpty());
        one_desk.bar->cmdadd_click();
        QVERIFY(!one_desk.bar->editmode());
        other_desk.bar->cmdedit_click();
        QVERIFY(other_desk.bar->editmode());
        QCOMPARE(forms::find_control(&other_desk, s("i_boardd1"))->value().text(), s("1"));
        QVERIFY(type(other_desk, "i_type11", s("BRK")));
        other_desk.bar->cmdadd_click();
        QVERIFY(!other_desk.bar->editmode());
        const engines::prices::boardtype_control c(control_of(h->session(), "boardtype", "BB"));
        QCOMPARE(c.flag(1), QChar(u'1'));
        QCOMPARE(c.component(1, 1), s("BRK"));
        QCOMPARE(c.board_article(), s("BREAKF  "));
    }

    // The reservation types' articles: the code composed of type and order key.
    void reservation_type_article_composed()
    {
        answers a;
        articles::c_code_b4 f;
        f.start();
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(type(f, "i_regcode", s("A")));
        QVERIFY(type(f, "i_order", s("1")));
        QVERIFY(type(f, "i_article", s("BREAKF")));
        QVERIFY(type(f, "i_info", QString(45, u'i')));
        QVERIFY(type(f, "i_billtimes", s("2.5")));
        b.cmdadd_click();
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        const QString code = one(h->session(), s("SELECT code FROM c_code WHERE field = 'regcode_ar'"));
        QCOMPARE(code, s("A  1").leftJustified(15, u' '));
        const engines::common::regcode_ar_control c(control_of(h->session(), "regcode_ar", "A  1"));
        QCOMPARE(c.text(engines::common::regcode_ar_control::info), QString(40, u'i'));
        QCOMPARE(c.text(engines::common::regcode_ar_control::billtimes), s("   250"));
    }

    // Room types: only edited; a template the house lacks stays and is marked.
    void room_type_edited_only()
    {
        answers a;
        h->code(s("rtype"), s("1"), s("ROOM    B ") + s("02") + s("Old template").leftJustified(20, u' '), s("Double"));
        h->code(s("rtype"), s("9"), QString(), s("Ninth"));
        reservation::c_code_b6 f;
        f.start();
        QVERIFY(!listed(f).contains(s("rtype:9")));
        QVERIFY(fixtures::go_to(f, s("1")));
        QVERIFY(!f.bar->button(s("cmdCopy"))->isEnabled());
        QVERIFY(!f.bar->button(s("cmdDelete"))->isEnabled());
        QVERIFY(!f.bar->button(s("cmdAdd"))->isEnabled());
        QCOMPARE(f.template_mark(engines::common::rtype_control::template1), s("(not in this house)"));
        forms::form_control* templ = forms::find_control(&f, s("i_template1"));
        QCOMPARE(templ->display_text(), s("Old template"));
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        // the house's own list made on entering keeps the kept name shown
        h->insert(s("s_roompa"), {{s("org"), h->org()}, {s("firm"), h->firm()}, {s("descript"), s("House template")}});
        QVERIFY(forms::enter(*templ));
        QCOMPARE(templ->display_text(), s("Old template"));
        QVERIFY(type(f, "i_bed", s("7")));
        QVERIFY(type(f, "i_fill", s("  yes")));
        f.bar->cmdadd_click();
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        const engines::common::rtype_control c(control_of(h->session(), "rtype", "1"));
        QCOMPARE(c.text(engines::common::rtype_control::bed), s("07"));
        QCOMPARE(c.fill_rule(), QChar(u'y'));
        QVERIFY(c.counted_by_beds());
        QCOMPARE(c.text(engines::common::rtype_control::template1), s("Old template").leftJustified(20, u' '));
    }

    // Accounts: a slot takes two characters and a blank; the group is tested on save.
    void account_group_checked()
    {
        answers a;
        h->raw_sql(s("hqfix"), s("UPDATE c_check SET nulla = 'N' WHERE trim(form) = 'c_code_b9' AND trim(field) = 'acgr'"));
        money::c_code_b9 f;
        f.start();
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(type(f, "i_code", s("1000")));
        QVERIFY(type(f, "i_acc1", s("ABC")));
        QVERIFY(type(f, "i_accc5", s("CD")));
        b.cmdadd_click();
        QVERIFY(b.editmode());  // the empty group is refused
        QVERIFY(type(f, "i_acgr", s("G1")));
        b.cmdadd_click();
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        const engines::money::account_control c(control_of(h->session(), "account", "1000"));
        QCOMPARE(c.str().left(3), s("AB "));
        QCOMPARE(c.str().mid(75, 3), s("CD "));
        QCOMPARE(c.group(), s("G1    "));
    }

    // Transaction types keep 7 and 60 through an edit of every input.
    void transaction_type_keeps_its_counter()
    {
        answers a;
        h->code(s("atransact"), s("T1"), QString(6, u' ') + u'Q' + QString(52, u' ') + u'5', s("Type one"));
        money::c_code_b91 f;
        f.start();
        QVERIFY(fixtures::go_to(f, s("T1")));
        f.bar->cmdedit_click();
        for (const engines::common::control_slot& sl : engines::money::atransact_control::edited_slots())
            QVERIFY2(type(f, qPrintable(s("i_") + QString::fromLatin1(sl.name)), s("Y")), sl.name);
        f.bar->cmdadd_click();
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        const QString c = control_of(h->session(), "atransact", "T1");
        QCOMPARE(c.at(6), QChar(u'Q'));
        QCOMPARE(c.at(59), QChar(u'5'));
        QCOMPARE(c.at(0), QChar(u'Y'));
        QCOMPARE(c.mid(56, 3), s("Y  "));
    }
    // The house-scoped editors release the idle hidden reservation forms when they open (a
    // form being edited and one on screen stay); the others leave them.
    void house_scoped_editors_release_hidden_forms()
    {
        using desk_api::reser_pool;
        reser_pool& pool = reser_pool::as_reser();
        answers a;
        framework::g().user.g_userorg = h->org();
        framework::g().user.g_userfirm = h->firm();
        fixture::stand_in_reser::enlist();
        pool.import_pos = nullptr;
        const struct editor {
            const char* name;
            bool releases;
            std::function<std::unique_ptr<nelvform>()> make;
        } editors[] = {
            {"c_code_b1", true, [] { return std::make_unique<articles::c_code_b1>(); }},
            {"c_code_b2", true, [] { return std::make_unique<articles::c_code_b2>(); }},
            {"c_code_b3", false, [] { return std::make_unique<articles::c_code_b3>(); }},
            {"c_code_b4", true, [] { return std::make_unique<articles::c_code_b4>(); }},
            {"c_code_b5", false, [] { return std::make_unique<money::c_code_b5>(); }},
            {"c_code_b6", true, [] { return std::make_unique<reservation::c_code_b6>(); }},
            {"c_code_b7", true, [] { return std::make_unique<money::c_code_b7>(); }},
            {"c_code_b8", false, [] { return std::make_unique<money::c_code_b8>(); }},
            {"c_code_b9", false, [] { return std::make_unique<money::c_code_b9>(); }},
            {"c_code_b91", false, [] { return std::make_unique<money::c_code_b91>(); }},
        };
        for (const editor& e : editors) {
            pool.clear();
            QCOMPARE(pool.use_reser_hide(h->org(), h->firm()), 1);
            dynamic_cast<fixture::stand_in_reser*>(pool.at(1))->editing = true;
            QCOMPARE(pool.use_reser_hide(h->org(), h->firm()), 2);
            std::unique_ptr<nelvform> f = e.make();
            f->start();
            QVERIFY2(pool.at(1), e.name);
            QVERIFY2(bool(pool.at(2)) != e.releases, e.name);
        }
        pool.clear();
        forms::form_registry::remove(s("s_reser"));
    }

    // A cash button's code: the number right-aligned with its set, then the desk; opened on
    // the first entry its code begins.
    void cash_button_code_composed()
    {
        answers a;
        QCOMPARE(money::c_code_b7::button_code(s("7")), s("07 "));
        QCOMPARE(money::c_code_b7::button_code(s("07B")), s("07B"));
        h->code(s("cmdcash"), s("12"), s("COFFEE"), s("Coffee"));
        money::c_code_b7 f;
        f.start();
        f.bar->cmdadd_click();
        QVERIFY(type(f, "i_pos", s("002")));
        QVERIFY(type(f, "i_cmdcash", s("7")));
        QCOMPARE(f.cursor(f.edited_alias())->text(s("code")), s("07 002").leftJustified(15, u' '));
        QVERIFY(type(f, "i_fileimg", s("iconspos/coffee.png")));
        f.bar->cmdadd_click();
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        const QString first = listed(f).first().section(u':', 1);
        f.go_to(s("12 002"));
        QCOMPARE(f.cursor(f.edited_alias())->text(s("code")).trimmed(), first);  // none begins so: the first
        f.go_to(s("12 "));
        QCOMPARE(f.cursor(f.edited_alias())->text(s("code")).trimmed(), s("12"));
        // the list's one column of the trimmed control text, a blank and the caption
        forms::grid_column* shown = nullptr;
        for (forms::grid_column* c : f.grid->columns())
            if (c->header == u"control")
                shown = c;
        QVERIFY(shown);
        QAbstractItemModel& m = *f.grid->model();
        QStringList cells;
        for (int r = 0; r < m.rowCount(); ++r)
            cells << m.data(m.index(r, shown->column())).toString();
        QVERIFY2(cells.contains(s("COFFEE Coffee")), qPrintable(cells.join(u'|')));
    }

    // A cash button's inputs carry the names of their text rows and rules (the installation's
    // prompts are read); a number longer than its positions or outside its range is refused,
    // never cut; the hidden flag is a pick of its list with the chosen entry's description.
    void cash_button_numbers_and_flag()
    {
        answers a;
        money::c_code_b7 f;
        f.start();
        for (const char* prompt : {"fileimg", "invisible", "size", "location", "quantity"}) {
            const auto* p = f.findChild<QLabel*>(s(prompt));
            QVERIFY2(p && !p->text().startsWith(s("***")), prompt);
        }
        f.bar->cmdadd_click();
        QVERIFY(type(f, "i_cmdcash", s("8")));
        using c = engines::common::cmdcash_control;
        const struct {
            const char* input;
            const char* typed;
            bool taken;
        } cases[] = {
            {"i_quantity", "12345", false},   // longer than its four positions
            {"i_quantity", "1000", false},    // beyond 999
            {"i_quantity", "-1000", false},
            {"i_quantity", "12", true},
            {"i_quantity", "-999", true},
            {"i_size1", "1000", false},
            {"i_size1", "-5", false},         // no negative size
            {"i_size1", "90", true},
            {"i_size2", "40", true},
            {"i_location1", "9999", true},
            {"i_location2", "12345", false},
            {"i_location2", "7", true},
        };
        for (const auto& k : cases) {
            const bool taken = type(f, k.input, s(k.typed));
            QVERIFY2(taken == k.taken, qPrintable(s(k.input) + u' ' + s(k.typed)));
        }
        QVERIFY(type(f, "i_invisible", s("Y")));
        QCOMPARE(forms::find_control(&f, s("d_invisible"))->display_text().trimmed(), s("Yes"));
        f.bar->cmdadd_click();
        QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        const c stored(control_of(h->session(), "cmdcash", "08"));
        QCOMPARE(stored.text(c::quantity), s("-999"));
        QCOMPARE(stored.text(c::size1), s(" 90"));
        QCOMPARE(stored.text(c::size2), s(" 40"));
        QCOMPARE(stored.text(c::location1), s("9999"));
        QCOMPARE(stored.text(c::location2), s("   7"));
        QCOMPARE(stored.text(c::invisible), s("Y"));
    }

    // The article block's order button: a menu of the two orders, the current one checked;
    // the other re-sorts the picker, which shows the code's article still; the current one
    // changes nothing.
    void article_order_menu()
    {
        h->insert(s("s_article"), {{s("org"), h->org()}, {s("firm"), h->firm()}, {s("article"), s("AAFIRST")},
                                   {s("artd1"), s("Zucchini")}, {s("match"), s("ZZZ")}});
        framework::g().inst.g_ar_order = s("1");
        articles::c_code_b1 f;
        f.start();
        QVERIFY(fixtures::go_to(f, s("BRK")));
        auto* button = f.findChild<QPushButton*>(s("cmdorderar"));
        QVERIFY(button && f.article_picker);
        struct step {
            int bar;
            const char* order;     // g_ar_order after it
            int picker_order;
        };
        const step steps[] = {{1, "1", 1}, {0, "1", 1}, {2, "2", 2}, {2, "2", 2}, {1, "1", 1}};
        for (const step& st : steps) {
            QStringList checked;
            forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& menu) {
                for (const auto& e : menu.entries())
                    checked << QString::number(e.bar) + (e.checked ? s("*") : QString());
                return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, st.bar};
            });
            const QString before = framework::g().inst.g_ar_order;
            button->click();
            forms::shortcut_menu::set_responder({});
            QCOMPARE(checked, before == u"1" ? (QStringList{s("1*"), s("2")}) : (QStringList{s("1"), s("2*")}));
            QCOMPARE(framework::g().inst.g_ar_order, s(st.order));
            QCOMPARE(f.article_picker->currentorder, st.picker_order);
            QCOMPARE(f.article_picker->article().trimmed(), s("BREAKF"));
        }
    }

    // A button's picture only from below the program folder or the picture folder, and no
    // larger than the limit.
    void button_pictures_from_their_folders()
    {
        QTemporaryDir program, elsewhere;
        QDir(program.path()).mkpath(s("iconspos"));
        auto write = [](const QString& path, qint64 bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(int(bytes), 'x'));
        };
        write(program.path() + s("/iconspos/a.png"), 10);
        write(program.path() + s("/big.png"), engines::money::button_picture::max_bytes + 1);
        write(elsewhere.path() + s("/b.png"), 10);
        using bp = engines::money::button_picture;
        QVERIFY(!bp::file(program.path(), s("iconspos"), s("iconspos\\a.png")).isEmpty());
        QVERIFY(!bp::file(program.path(), s("iconspos"), program.path() + s("/iconspos/a.png")).isEmpty());
        QVERIFY(bp::file(program.path(), s("iconspos"), s("big.png")).isEmpty());
        QVERIFY(bp::file(program.path(), s("iconspos"), s("../b.png")).isEmpty());
        QVERIFY(bp::file(program.path(), s("iconspos"), elsewhere.path() + s("/b.png")).isEmpty());
        QVERIFY(bp::file(program.path(), s("iconspos"), s("none.png")).isEmpty());
        // a link out of the folder is no way out
        QFile::link(elsewhere.path() + s("/b.png"), program.path() + s("/iconspos/link.png"));
        QVERIFY(bp::file(program.path(), s("iconspos"), s("iconspos/link.png")).isEmpty());
    }

    // The editors with prices (meal components, board types) work on the desk's house: the
    // user's where the user has one, else the installation's default.
    void editors_with_prices_on_the_desks_house()
    {
        answers a;
        auto& u = framework::g().user;
        for (const auto& [org, firm, house] : {std::tuple{s("001"), s("002"), s("001002")}, std::tuple{QString(), QString(), s("001001")}}) {
            u.g_userorg = org;
            u.g_userfirm = firm;
            for (const auto& make : std::initializer_list<std::function<std::unique_ptr<nelvform>()>>{
                     [] { return std::make_unique<articles::c_code_b1>(); }, [] { return std::make_unique<articles::c_code_b2>(); }}) {
                std::unique_ptr<nelvform> f = make();
                f->start();
                QCOMPARE(f->corg + f->cfirm, house);
            }
        }
        u.g_userorg.clear();
        u.g_userfirm.clear();
    }
};

QTEST_MAIN(test_code_list_editors)
#include "test_code_list_editors.moc"
