// The editors of rate codes, guest categories and guarantee codes over a house, on the files
// and on the server: each lists its own list only; a slot typed on a page is written at its
// positions and nowhere else; a guarantee code's number slots are refused out of range and
// stored in their form; a copied rate code takes its source's descriptions and prices (in
// every house) at the save, also when the descriptions grid was never entered, while a copied
// guest category takes no prices; a deleted rate code's prices go in the same save.
#include <QtTest>

#include <algorithm>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

#include "engines/common/code_slots.h"
#include "fixtures/code_list_steps.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/c_code_grid.h"
#include "framework/forms/form_control.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/key_range.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "prices/code_editors.h"

using engines::common::guarantee_control;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::listed;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct answers {
    QStringList told;
    forms::messages::responder before;
    answers()
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << q.caption + u'|' + q.message;
            return 1;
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

QString one_text(db::session& ss, const QString& sql, std::vector<xbase::value> args = {})
{
    QString out;
    ss.read_rows(sql, std::move(args), [&](const std::vector<xbase::value>& r) {
        out = r[0].is_text() ? r[0].text() : QString::fromStdString(r[0].number().to_string());
        return false;
    });
    return out;
}

long long count(db::session& ss, const QString& sql, std::vector<xbase::value> args = {})
{
    long long n = 0;
    ss.read_rows(sql, std::move(args), [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}



}  // namespace

class test_code_editors : public QObject {
    Q_OBJECT

    std::unique_ptr<house_fixture> h;

    void price_row(const QString& guest, const QString& orgc, const QString& firmc, const QString& article, const char* value)
    {
        h->insert(s("s_guest_p"), {{s("org"), h->org()},
                                   {s("firm"), h->firm()},
                                   {s("guest"), xbase::padr(guest, 10)},
                                   {s("orgc"), orgc},
                                   {s("firmc"), firmc},
                                   {s("article"), article},
                                   {s("pricedate"), ymd(2030, 1, 1)},
                                   {s("jdiscount"), dec(value)}});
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
        h->code(s("guarantee"), s("G1"), QString(), s("Card"));
        h->code(s("ratecode"), s("BAR"), QString(), s("Best rate"));
        h->code(s("guestcode"), s("VIP"), QString(), s("Very important"));
    }

    void cleanup() { h.reset(); }

    void each_editor_lists_its_own_list()
    {
        // the seed's codes of the list are there as well; no other list's code is
        struct one {
            std::unique_ptr<desk_api::code_list_editor> f;
            const char* list;
            const char* code;
        } editors[] = {{std::make_unique<prices::c_code_b93>(), "guarantee", "G1"},
                       {std::make_unique<prices::c_code_b94>(), "ratecode", "BAR"},
                       {std::make_unique<prices::c_code_b92>(), "guestcode", "VIP"}};
        for (one& e : editors) {
            e.f->start();
            const QStringList codes = listed(*e.f);
            QVERIFY(codes.contains(s(e.list) + u':' + s(e.code)));
            for (const QString& c : codes)
                QVERIFY2(c.startsWith(s(e.list) + u':'), qPrintable(c));
        }
    }

    // Each list names its codes' descriptions in the user's language (blank where a code has
    // none in it), the rate and guarantee codes' lists their flag "public" as well; the key
    // page shows the current code's description beside the code, and the guarantee's third
    // page the key once more, never typed there.
    void lists_and_key_pages_describe_the_codes()
    {
        answers a;
        h->code(s("ratecode"), s("NODESC"));
        h->insert(s("c_code_d"), {{s("field"), s("ratecode")}, {s("code"), s("NODESC")}, {s("language"), s("D ")},
                                  {s("descript"), s("Nur deutsch")}});
        struct one {
            std::unique_ptr<desk_api::code_list_editor> f;
            const char* code;
            const char* description;
            bool public_column;
        } editors[] = {{std::make_unique<prices::c_code_b93>(), "G1", "Card", true},
                       {std::make_unique<prices::c_code_b94>(), "BAR", "Best rate", true},
                       {std::make_unique<prices::c_code_b92>(), "VIP", "Very important", false}};
        for (one& e : editors) {
            desk_api::code_list_editor& f = *e.f;
            f.start();
            QStringList captions;
            int described = -1;
            for (const forms::grid_column* c : f.grid->columns()) {
                captions << c->caption;
                if (c->caption == u"Description")
                    described = c->column();
            }
            QVERIFY2(described == 3, qPrintable(captions.join(u',')));
            QCOMPARE(captions.contains(s("Publ.")), e.public_column);
            forms::cursor_model& m = f.grid->model_();
            m.know_count();
            QStringList shown;
            for (int r = 0; r < m.rowCount(); ++r)
                if (m.index(r, 2).data().toString().trimmed() == s(e.code) ||
                    m.index(r, 2).data().toString().trimmed() == u"NODESC")
                    shown << m.index(r, 2).data().toString().trimmed() + u'=' + m.index(r, described).data().toString();
            QStringList want{s(e.code) + u'=' + s(e.description)};
            if (f.list() == u"ratecode")
                want = QStringList{want.first(), s("NODESC=")};
            QCOMPARE(shown, want);
            QVERIFY(fixtures::go_to(f, s(e.code)));
            auto* beside = f.findChild<QLineEdit*>(s("d_code"));
            QVERIFY(beside);
            QCOMPARE(beside->text(), s(e.description));
        }
        // the guarantee's third page: the key shown again, closed also while editing
        desk_api::code_list_editor& g = *editors[0].f;
        g.bar->cmdedit_click();
        QVERIFY(g.bar->editmode());
        forms::form_control* again = forms::find_control(&g, s("i_code3"));
        QVERIFY(again);
        QCOMPARE(again->value().text().trimmed(), s("G1"));
        QVERIFY(!again->widget()->isEnabled());
        QCOMPARE(g.findChild<QLineEdit*>(s("d_code3"))->text(), s("Card"));
        // the card flag and the two user-field defaults are pickers of their lists
        for (const char* picker : {"i_ccinput", "i_ruser04", "i_ruser02"})
            QVERIFY2(g.findChild<QComboBox*>(s(picker)), picker);
        g.bar->cmdedit_click(true);
    }

    // A category's summary order shows only where the text row of its prompt applies its
    // display properties.
    void summary_order_shown_by_its_text_row()
    {
        for (const bool applies : {false, true}) {
            if (applies)
                h->raw_sql(s("hqfix"), s("UPDATE c_label SET applyprops = 'Y' WHERE form = 'c_code_b92' AND field = 'summaryord'"));
            prices::c_code_b92 f;
            f.start();
            QWidget* input = f.findChild<QWidget*>(s("i_summaryorder"));
            QVERIFY(input);
            QCOMPARE(input->isHidden(), !applies);
        }
    }

    // Rate codes take up to 8 characters (the pseudo guest's key), categories 4; guarantee
    // codes the field's 15.
    void code_lengths()
    {
        answers a;
        struct length_case {
            int editor;
            const char* code;
            bool taken;
        } cases[] = {{0, "ABCDEFGH", true}, {0, "ABCDEFGHI", false}, {1, "ABCD", true},
                     {1, "ABCDE", false}, {2, "ABCDEFGHIJKLMNO", true}};
        for (const length_case& c : cases) {
            std::unique_ptr<desk_api::code_list_editor> f;
            if (c.editor == 0)
                f = std::make_unique<prices::c_code_b94>();
            else if (c.editor == 1)
                f = std::make_unique<prices::c_code_b92>();
            else
                f = std::make_unique<prices::c_code_b93>();
            f->start();
            f->bar->cmdadd_click();
            QVERIFY(f->bar->editmode());
            QVERIFY2(type(*f, "i_code", s(c.code)) == c.taken, c.code);
            f->bar->cmdedit_click(true);
        }
    }

    // A rate code or guest category without its code is refused at the save with a word,
    // nothing stored; with its code it is saved. The guarantee list keeps its own rules.
    void blank_code_refused()
    {
        struct blank_case {
            int editor;
            const char* code;
            bool saved;
        } cases[] = {{0, "", false}, {0, "CORP", true}, {1, "", false}, {1, "GOLD", true}};
        for (const blank_case& c : cases) {
            answers a;
            std::unique_ptr<desk_api::code_list_editor> f;
            if (c.editor == 0)
                f = std::make_unique<prices::c_code_b94>();
            else
                f = std::make_unique<prices::c_code_b92>();
            f->start();
            const QString list = c.editor == 0 ? s("ratecode") : s("guestcode");
            const long long before = count(h->session(), s("SELECT COUNT(*) FROM c_code WHERE field = ?"), {xbase::value(xbase::padr(list, 10))});
            f->bar->cmdadd_click();
            QVERIFY(f->bar->editmode());
            if (*c.code)
                QVERIFY(type(*f, "i_code", s(c.code)));
            f->bar->cmdadd_click();
            QVERIFY2(f->bar->editmode() != c.saved, c.code);
            const long long after = count(h->session(), s("SELECT COUNT(*) FROM c_code WHERE field = ?"), {xbase::value(xbase::padr(list, 10))});
            QCOMPARE(after, before + (c.saved ? 1 : 0));
            if (!c.saved) {
                QVERIFY2(f->bar->last_findings().contains(s("needs its code")), qPrintable(f->bar->last_findings()));
                f->bar->cmdedit_click(true);
            }
        }
    }

    // A guarantee code added with its slots typed on pages 2 and 3: the control text holds
    // each at its positions in its stored form; a slot out of its range stops the save.
    void guarantee_added_with_its_slots()
    {
        answers a;
        // the payment types offered: the house's payment articles but the types 4 and 5
        h->article(s("CASH"), {{s("ptype"), s("0")}, {s("st_payment"), s("Y")}, {s("artd1"), s("Cash payment")}});
        h->article(s("VOUCHER"), {{s("ptype"), s("4")}, {s("st_payment"), s("Y")}});
        h->article(s("ROOM"), {});
        prices::c_code_b93 f;
        f.start();
        QCOMPARE(f.payment_types(), (QStringList{QString(), s("CASH")}));
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QVERIFY(type(f, "i_code", s("FLEX")));
        struct typed {
            const char* input;
            const char* value;
        } slots_typed[] = {{"i_tpinad1d", "-5"}, {"i_termpinad1", "30"}, {"i_ccinput", "Y"},
                           {"i_canceld1", "30"}, {"i_cancelp1", "10"},   {"i_canceld4", "1"},  {"i_cancelp4", "100"},
                           {"i_ratecode", "BAR"}, {"i_minstay", "\"2\""}, {"i_maxlead", "365"}};
        for (const typed& t : slots_typed)
            QVERIFY2(type(f, t.input, s(t.value)), t.input);
        // the payment type is picked from its list, which holds the payment articles only
        auto* jptype = f.findChild<QComboBox*>(s("i_jptype"));
        forms::form_control& pick = *forms::find_control(&f, s("i_jptype"));
        QVERIFY(forms::enter(pick));
        QCOMPARE(jptype->findText(s("ROOM")), -1);
        jptype->setCurrentIndex(jptype->findText(s("CASH")));
        QVERIFY(forms::confirm(pick));
        QCOMPARE(f.findChild<QLineEdit*>(s("d_jptype"))->text(), s("Cash payment"));  // its name beside it
        // a number typed outside its slot's range is refused at once, whole: never cut to
        // its slot's width; the slot keeps what it held
        struct refused_case {
            const char* input;
            const char* value;
            bool taken;
        } typed_cases[] = {{"i_cancelp1", "150", false}, {"i_cancelp1", "100", false}, {"i_cancelp1", "99", true},
                           {"i_cancelp4", "150", false}, {"i_cancelp4", "100", true},  {"i_termpinad2", "101%", false},
                           {"i_termpinad2", "100%", true}, {"i_tpinad2d", "1000", false}, {"i_canceld2", "-1", false},
                           {"i_maxlead", "1000", false}, {"i_cancelp1", "10", true}};
        for (const refused_case& t : typed_cases) {
            m_errormsg::release_window();
            QVERIFY2(type(f, t.input, s(t.value)) == t.taken, qPrintable(s(t.input) + u' ' + s(t.value)));
            // a refusal lists the ranges in the error list
            m_errormsg* list = m_errormsg::find();
            QVERIFY2((list != nullptr) != t.taken, qPrintable(s(t.input) + u' ' + s(t.value)));
            if (list)
                QVERIFY2(list->text().contains(s("cancellation")), qPrintable(list->text()));
        }
        m_errormsg::release_window();
        QCOMPARE(guarantee_control(f.cursor(f.edited_alias())->text(s("control"))).cancel_percent(1), 10LL);
        QVERIFY(type(f, "i_termpinad2", s("")));
        QVERIFY(type(f, "i_maxlead", s("365")));
        // out of range where no box refused it (a stored text): refused at the save, nothing stored
        {
            guarantee_control c(f.cursor(f.edited_alias())->text(s("control")));
            c.set(c.cancelp4, s("150"));
            f.cursor(f.edited_alias())->replace(s("control"), xbase::value(c.str()));
        }
        b.cmdadd_click();
        QVERIFY(b.editmode());
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM c_code WHERE code = 'FLEX'")), 0LL);
        QVERIFY(b.last_findings().contains(s("cancellation")));
        QVERIFY(type(f, "i_cancelp4", s("100")));
        QVERIFY(type(f, "i_cancelp2", s("50")));
        QVERIFY(type(f, "i_canceld2", s("14")));
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        const guarantee_control c(one_text(h->session(), s("SELECT control FROM c_code WHERE code = 'FLEX'")));
        QCOMPARE(c.text(c.tpinad1d), s(" -5"));
        QCOMPARE(c.text(c.termpinad1), s("30% "));
        QCOMPARE(c.stage_percent(1), 30LL);
        QCOMPARE(c.text(c.jptype), s("CASH    "));
        QVERIFY(c.card_required());
        QCOMPARE(c.cancel_days(1), 30LL);
        QCOMPARE(c.cancel_percent(2), 50LL);
        QCOMPARE(c.text(c.cancelp4), s("100"));
        QCOMPARE(c.text(c.canceld4), s(" 1"));
        QCOMPARE(c.trimmed(c.ratecode), s("BAR"));
        QCOMPARE(c.text(c.minstay), s("\"2\"    "));
        QCOMPARE(c.number(c.maxlead), 365LL);
        QVERIFY(c.blank(c.tpinad2d) && c.blank(c.ruser04) && c.blank(c.canceld3));
        QCOMPARE(one_text(h->session(), s("SELECT field FROM c_code WHERE code = 'FLEX'")).trimmed(), s("guarantee"));
    }

    // The template boxes offer the house's templates by name: an empty entry first, never the
    // system's own nor a name longer than the slot; a house without templates offers nothing.
    void room_templates_offered()
    {
        prices::c_code_b92 none;
        none.start();
        QVERIFY(none.room_templates().isEmpty());
        for (const char* name : {"Dorm", "#SYSTEM#_EMPTY", "A template name of 25 chr", "Attic"})
            h->insert(s("s_roompa"), {{s("descript"), s(name)}});
        h->insert(s("s_roompa"), {{s("org"), s("001")}, {s("firm"), s("002")}, {s("descript"), s("Other house")}});
        prices::c_code_b92 f;
        f.start();
        QCOMPARE(f.room_templates(), (QStringList{QString(), s("Attic"), s("Dorm")}));
    }

    // Editing one slot of a stored code changes its positions only.
    void one_slot_written_alone()
    {
        const QString before = QString(30, u'#') + QString(60, u'.') + QString(30, u'*');
        h->code(s("guestcode"), s("GRP"), before);
        prices::c_code_b92 f;
        f.start();
        QVERIFY(fixtures::go_to(f, s("GRP")));
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        QVERIFY(type(f, "i_regcode", s("07")));
        QVERIFY(type(f, "i_boardtype", s("")));
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        const QString after = one_text(h->session(), s("SELECT control FROM c_code WHERE code = 'GRP'"));
        QString want = before;
        want.replace(49, 2, s("07"));
        want.replace(114, 2, s("  "));
        QCOMPARE(xbase::rtrim(after), xbase::rtrim(want));
    }

    // A copied rate code: descriptions and the prices of both houses come with it at the
    // save, though the descriptions grid was never entered; deleting it removes its prices
    // in every house in the same save.
    void rate_code_copied_and_deleted()
    {
        answers a;
        price_row(s("X$BAR"), s("001"), s("001"), s("ROOM"), "80");
        price_row(s("X$BAR"), s("001"), s("002"), s("ROOM"), "90");
        price_row(s("X$BARX"), s("001"), s("001"), s("ROOM"), "70");  // another code
        prices::c_code_b94 f;
        f.start();
        nelvbtns& b = *f.bar;
        b.cmdcopy_click();
        QVERIFY(b.editmode() && b.keymode());
        QVERIFY(type(f, "i_code", s("BAR2")));
        f.set_active_page(1);  // the focus never entered the descriptions
        b.cmdadd_click();
        QVERIFY2(!b.editmode(), qPrintable(b.last_findings()));
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_guest_p WHERE guest = ?"), {xbase::value(xbase::padr(s("X$BAR2"), 10))}), 2LL);
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_guest_p WHERE guest = ? AND firmc = '002' AND jdiscount = 90"),
                       {xbase::value(xbase::padr(s("X$BAR2"), 10))}),
                 1LL);
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM c_code_d WHERE code = 'BAR2' AND descript = 'Best rate'")), 1LL);
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_guest_p WHERE guest = ?"), {xbase::value(xbase::padr(s("X$BAR"), 10))}), 2LL);

        // the source deleted: its prices go with it, the other codes' stay
        QVERIFY(fixtures::go_to(f, s("BAR")));
        b.cmddelete_click();
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_guest_p WHERE guest = ?"), {xbase::value(xbase::padr(s("X$BAR"), 10))}), 0LL);
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_guest_p WHERE guest = ?"), {xbase::value(xbase::padr(s("X$BARX"), 10))}), 1LL);
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_guest_p WHERE guest = ?"), {xbase::value(xbase::padr(s("X$BAR2"), 10))}), 2LL);
    }

    // Entering the descriptions grid takes the prices over at once, and only once.
    void rate_code_copy_taken_when_grid_entered()
    {
        answers a;
        price_row(s("X$BAR"), s("001"), s("001"), s("ROOM"), "80");
        prices::c_code_b94 f;
        f.start();
        nelvbtns& b = *f.bar;
        b.cmdcopy_click();
        QVERIFY(type(f, "i_code", s("BAR3")));
        QVERIFY(f.descriptions->enter());
        QVERIFY(!b.keymode());
        b.cmdadd_click();
        QVERIFY(!b.editmode());
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_guest_p WHERE guest = ?"), {xbase::value(xbase::padr(s("X$BAR3"), 10))}), 1LL);
    }

    // The colour buttons write the chosen colour's nine digits at once, the other half of the
    // pair and the rest of the text untouched; a cancelled choice writes nothing.
    void colour_buttons()
    {
        h->code(s("guestcode"), s("RED"), s("01") + QString(18, u' ') + s("X") + s("000000255255255255") + s("Y"));
        prices::c_code_b92 f;
        f.start();
        QVERIFY(fixtures::go_to(f, s("RED")));
        f.bar->cmdedit_click();
        QVERIFY(f.bar->editmode());
        const auto before = prices::c_code_b92::choose_colour;
        QList<QColor> answers{QColor(255, 0, 0), QColor(), QColor(1, 2, 3)};
        prices::c_code_b92::choose_colour = [&answers](const QColor&) { return answers.takeFirst(); };
        f.colour_clicked(engines::common::guestcode_control::color, true);       // background of the list colours
        f.colour_clicked(engines::common::guestcode_control::color, false);      // cancelled
        f.colour_clicked(engines::common::guestcode_control::color_plan, false);  // foreground of the calendar's
        prices::c_code_b92::choose_colour = before;
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        const QString after = one_text(h->session(), s("SELECT control FROM c_code WHERE code = 'RED'"));
        QCOMPARE(after.left(40), s("01") + s("255000000") + QString(9, u' ') + s("X") + s("000000255") + s("001002003") + s("Y"));
    }

    // A copied guest category keeps its control text and descriptions, but no prices.
    void category_copy_without_prices()
    {
        answers a;
        h->code(s("guestcode"), s("STU"), s("01255000000000000000"), s("Students"));
        price_row(s("X#XSTU"), s("001"), s("001"), s("ROOM"), "10");
        prices::c_code_b92 f;
        f.start();
        QVERIFY(fixtures::go_to(f, s("STU")));
        f.bar->cmdcopy_click();
        QVERIFY(type(f, "i_code", s("ST2")));
        QVERIFY(f.descriptions->enter());
        f.bar->cmdadd_click();
        QVERIFY(!f.bar->editmode());
        QCOMPARE(one_text(h->session(), s("SELECT control FROM c_code WHERE code = 'ST2'")).trimmed(), s("01255000000000000000"));
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM c_code_d WHERE code = 'ST2'")), 1LL);
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_guest_p WHERE guest = ?"), {xbase::value(xbase::padr(s("X#XST2"), 10))}), 0LL);
    }

    // The headers of pool and form order each list by key and by form, within the list's own
    // codes (the codes of the other lists lie between them in either order), from the first
    // row; a key typed in the pool column seeks within the list too.
    void list_ordered_by_pool_and_form_within_its_codes()
    {
        const char* lists[] = {"guarantee", "ratecode", "guestcode"};
        struct code_row {
            const char *pool, *form, *code;
        } rows[] = {{"P2", "F1", "A1"}, {"P1", "F3", "A2"}, {"P3", "F2", "A3"}, {"P1", "F2", "A4"}};
        for (const char* list : lists)
            for (const code_row& r : rows)
                h->insert(s("c_code"), {{s("pool"), s(r.pool)}, {s("form"), s(r.form)}, {s("field"), s(list)},
                                        {s("code"), s(list).left(2) + s(r.code)}});
        struct one {
            std::unique_ptr<desk_api::code_list_editor> f;
            const char* list;
        } editors[] = {{std::make_unique<prices::c_code_b93>(), "guarantee"},
                       {std::make_unique<prices::c_code_b94>(), "ratecode"},
                       {std::make_unique<prices::c_code_b92>(), "guestcode"}};
        for (one& e : editors) {
            desk_api::code_list_editor& f = *e.f;
            f.start();
            db::cursor& c = *f.cursor(f.edited_alias());
            // the list's rows as keys of both orders
            QStringList by_key, by_form;
            for (bool on = c.go_top(); on && !c.eof(); on = c.skip()) {
                const QString pool = c.text(s("pool")), form = c.text(s("form")), code = c.text(s("code"));
                by_key << pool + form + code;
                by_form << form + code + pool;
            }
            std::sort(by_key.begin(), by_key.end());
            std::sort(by_form.begin(), by_form.end());
            const qsizetype codes = by_key.size();
            QVERIFY(codes >= 4);
            for (const auto& [column, want] : {std::pair{0, by_key}, std::pair{1, by_form}}) {
                c.go_bottom();
                emit f.grid->horizontalHeader()->sectionClicked(column);
                QStringList got;
                for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
                    got << (column == 0 ? c.text(s("pool")) + c.text(s("form")) + c.text(s("code"))
                                        : c.text(s("form")) + c.text(s("code")) + c.text(s("pool")));
                QCOMPARE(got, want);
                // the grid shows as many rows, the first one current after the click
                forms::cursor_model& m = f.grid->model_();
                m.know_count();
                QCOMPARE(qsizetype(m.rowCount()), codes);
                QCOMPARE(m.index(0, 2).data().toString().trimmed(), (column == 0 ? want.first().mid(16) : want.first().mid(10, 15)).trimmed());
            }
            // back in the pool order a typed pool is sought among the list's codes
            c.go_bottom();
            emit f.grid->horizontalHeader()->sectionClicked(0);
            QVERIFY(f.grid->type_key(Qt::Key_P, s("P")));
            QVERIFY(f.grid->type_key(Qt::Key_2, s("2")));
            QCOMPARE(c.text(s("field")).trimmed(), s(e.list));
            QCOMPARE(c.text(s("code")).trimmed(), s(e.list).left(2) + s("A1"));
        }
    }

    // The order of a tag within a scope: the twin behind the scope's whole leading fields,
    // else nothing changes; a tag scoped of its own, or a cursor without a scope, takes the
    // tag itself.
    void order_within_a_scope()
    {
        prices::c_code_b94 f;
        f.start();
        db::cursor& c = *f.cursor(s("c_code"));  // the duplicate-key cursor, unscoped
        struct step {
            const char *scope_tag, *scope, *tag, *taken, *order_after;
        } steps[] = {
            {"", "", "lkey", "lkey", "lkey"},                                // no scope: the tag itself
            {"field", "ratecode  ", "lkey", "fieldlkey", "fieldlkey"},      // the twin behind field
            {"field", "ratecode  ", "form", "fieldform", "fieldform"},
            {"field", "rate", "lkey", "", "field"},                         // no whole field: unchanged
            {"field", "ratecode  ratecode", "lkey", "", "field"},          // beyond the field
            {"field", "ratecode  ", "pricecode", "", "field"},              // no tag of that name: refused below
        };
        for (const step& st : steps) {
            c.clear_scopes();
            if (*st.scope_tag) {
                c.set_order(s(st.scope_tag));
                c.set_scope(s(st.scope));
            }
            if (c.def().tag(s(st.tag)) == nullptr) {
                QVERIFY_THROWS_EXCEPTION(db::error, db::set_order_within_scope(c, s(st.tag)));
                continue;
            }
            QCOMPARE(db::set_order_within_scope(c, s(st.tag)), s(st.taken));
            QCOMPARE(c.order(), s(st.order_after));
            if (*st.scope_tag) {
                QCOMPARE(db::scope_prefix(c), s(st.scope));
                for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
                    QVERIFY(c.text(s("field")).startsWith(s(st.scope).left(4)));
            }
        }
        // a tag with a scope of its own takes it, whatever the current order's scope
        c.clear_scopes();
        c.set_order(s("form"));
        c.set_scope(s("F2"));
        c.set_order(s("field"));
        c.set_scope(s("ratecode  "));
        QCOMPARE(db::set_order_within_scope(c, s("form")), s("form"));
        QCOMPARE(db::scope_prefix(c), s("F2"));
        c.clear_scopes();
    }
};

QTEST_MAIN(test_code_editors)
#include "test_code_editors.moc"
