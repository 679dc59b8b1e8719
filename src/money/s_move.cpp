/*
 * Prepares a cash desk movement in a one-row work table, books it and prints a receipt for it. The
 * house decides the giving desk, that desk decides which desks may receive, and the kind of
 * movement in trans decides whether money or articles are entered. house_setup rebuilds this chain
 * from the top, while set_giving and input_mode redo only their own part. check validates and
 * books in one go and sets booked_, which print needs and clears again, so check has to succeed
 * before print does anything.
 */
#include "money/s_move.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>

#include "desk_api/popup_values.h"
#include "engines/money/desk_booking.h"
#include "engines/money/desk_movement.h"
#include "engines/money/desk_shift.h"
#include "engines/money/journal_codes.h"
#include "engines/money/stock_articles.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/i_article.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/report/exposed_object.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

using engines::money::desk_movement;
using xbase::decimal;

namespace {

// Name of the work table that the input controls are bound to; row() finds it again by this name.
const QString k_row = QStringLiteral("w_move");

// The movement being prepared; widths are those of the journal fields each one feeds.
const char* const k_layout =
    "table w_move\n"
    "field org C 3\nfield firm C 3\n"
    "field transact C 2\nfield transact2 C 2\n"
    "field amount N 13 2\nfield currency C 4\n"
    "field article C 8\nfield jquantity N 7 0\n";

using xbase::s;

// A display the form fills itself (a desk's description and state, the last booking): the
// form's refresh leaves it as the form set it.
class form_display : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    void on_refresh() override {}
};

}  // namespace

// Opens the tables, creates the work row, lays out the controls and connects them, in that order:
// the controls bind to the work row, and the connections use pointers that the layout fills in.
s_move::s_move(QWidget* parent) : nelvform(QStringLiteral("s_move"), parent)
{
    // the house comes from the form's own house inputs
    lorgfirm = false;
    open_table(s("s_firm"), {}, s("lkey"));
    open_table(s("s_jhead"), {}, s("lkey"));
    open_table(s("s_journal"), {}, s("jposno"));
    db::cursor& w = session().create_work(k_row, db::table_def::parse(QString::fromLatin1(k_layout), s("temp")));
    // The table gets a single row here, and the rest of the form edits that row in place.
    w.append();
    session().select(k_row);
    booking_ = std::make_unique<engines::money::desk_booking>(session(), nelv1, framework::g());

    using namespace forms;
    // Returns a recipe, not a widget: the combo box is created when the layout is placed, and only
    // then is the member behind out set. out must therefore refer to something that outlives this
    // call, as the form's members do.
    const auto combo = [](const char* name, QComboBox*& out) {
        return widget([name, &out](QWidget* host) -> QWidget* {
            out = new QComboBox(host);
            out->setObjectName(QString::fromLatin1(name));
            out->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            return out;
        });
    };
    const auto shown = [](const char* name, nelvdescript*& out) {
        return make<form_display>(QString::fromLatin1(name)).into(out).stretch(1);
    };
    const auto state = [](const char* name, nelvdescript*& out) {
        return make<form_display>(QString::fromLatin1(name)).into(out).fixed_width(28);
    };
    form_builder b(*this, nullptr, k_row);
    // The into() targets are filled during this call, so nothing may use i_transact, cmdPrint and
    // the others before it.
    b.place(*this,
            stack({forms::grid(forms::house_pickers::rows(i_org, i_firm, d_org, d_firm, {{forms::label(s("transact")),
                                 forms::row(QString(), {picker(s("transact")).into(i_transact).valid([this] { code_changed(false); }),
                                                        picker(s("transact2")).into(i_transact2).valid([this] { code_changed(true); })})
                                     .span(2)},
                                {forms::label(s("posd")), combo("i_posd", i_posd).width(90),
                                 forms::row(QString(), {shown("d_posd", d_posd), state("posd_stat", posd_stat)})},
                                {forms::label(s("posc")), combo("i_posc", i_posc).width(90),
                                 forms::row(QString(), {shown("d_posc", d_posc), state("posc_stat", posc_stat)})},
                                {forms::label(s("amount")),
                                 forms::row(QString(), {forms::text(s("amount")).width(120).into(i_amount),
                                                        picker(s("currency")).no_description().into(i_currency).then([](QWidget* w) {
                                                            w->setFocusPolicy(Qt::ClickFocus);  // skipped by the tab key
                                                        }),
                                                        make<nelvcmdbutton>(s("cmdcount")).into(cmdcount)})
                                     .span(2)},
                                {forms::label(s("article")),
                                 forms::row(QString(), {forms::text(s("article")).width(90).valid([this] { article_typed(); }).into(i_article),
                                                        make<::i_article>(s("i_article1")).fixed_width(160).into(i_article1),
                                                        shown("d_article", d_article), make<nelvcmdbutton>(s("cmdorderar")).into(cmdorderar)})
                                     .span(2)},
                                {forms::label(s("jquantity")), forms::text(s("jquantity")).width(90).into(i_jquantity)},
                                {forms::label(s("lastposd")), shown("d_lastposd", d_lastposd)},
                                {forms::label(s("lastposc")), shown("d_lastposc", d_lastposc)},
                                {forms::label(s("lastamount")), shown("d_lastamount", d_lastamount)},
                                {forms::label(s("lastjquant")), shown("d_lastjquantity", d_lastjquantity)},
                                {forms::label(s("lastarticl")), shown("d_lastarticle", d_lastarticle)}}))
                       .column_stretch({0, 1, 1})
                       .spacing(6, 3),
                   stretch(),
                   buttons({make<nelvcmdbutton>(s("cmdPrint")).into(cmdPrint), stretch(),
                            make<nelvcmdbutton>(s("cmdClose")).into(cmdClose)})}));

    connect(cmdPrint, &QPushButton::clicked, this, [this] { book_and_print(); });
    // a right click: the printer menu books without asking and prints with or without the
    // printer dialog
    output_menu::on_printer_menu(
        *cmdPrint, nelv1,
        [this](const QString& mode) {
            // check books the movement, so the menu prints only after a successful booking.
            if (check())
                print(mode);
        },
        [this] { return !cfirm.trimmed().isEmpty(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdcount, &QPushButton::clicked, this, [this] { count_button(); });
    connect(i_org, &QComboBox::activated, this, [this] { organisation_changed(); });
    connect(i_firm, &QComboBox::activated, this, [this] { house_changed(); });
    // The entry's data holds the desk code. A new giving desk goes through set_giving because it
    // also changes which desks may receive; the receiving desk has no such effect and is handled
    // directly.
    connect(i_posd, &QComboBox::activated, this, [this] { set_giving(i_posd->currentData().toString()); });
    connect(i_posc, &QComboBox::activated, this, [this] {
        pos2 = i_posc->currentData().toString();
        d_posc->set_value(xbase::value(nelv1.code_descript(s("posc"), xbase::value(pos2)).trimmed()));
        desk_states();
    });
    i_article1->usestock = true;  // counted stock articles only
    connect(i_article1, &QComboBox::activated, this, [this] { article_picked(); });
    desk_api::popup_values::order_button(*cmdorderar, nelv1, [this] { reorder_articles(); });
    // Start values are set in order of dependence: the organisation, the houses belonging to it,
    // then the house code.
    on_start([this] {
        corg = forms::house_pickers::start_org();
        forms::house_pickers::fill_organisations(nelv1, *i_org, corg);
        d_org->setText(nelv1.code_descript(s("org"), xbase::value(corg)).trimmed());
        forms::house_pickers::fill_houses(*i_firm, corg, forms::house_pickers::start_firm());
        // A user bound to one house sees both choices but cannot change them.
        i_firm->setEnabled(!framework::g().user.g_r_firm);
        i_org->setEnabled(!framework::g().user.g_r_firm);
        // Padded to the width of the firm field, the form in which the key is compared and stored.
        cfirm = session().padded(s("s_firm"), s("firm"), forms::house_pickers::code_of(*i_firm));
        house_setup(true);
    });
    set_designed_size(640, 440);
    set_dialog_keys();
}

s_move::~s_move() = default;

db::cursor& s_move::row() const { return session().at(k_row); }

// The zero timer waits for the event loop, when the visibility of the two pickers can be relied
// on; house_setup shows just one of them.
void s_move::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    // the clerk starts with the kind of movement, once the window is up
    QTimer::singleShot(0, this, [this] {
        if (i_transact2->isVisible())
            i_transact2->setFocus();
        else
            i_transact->setFocus();
    });
}

// Trailing blanks are removed, leading ones stay.
QString s_move::text_of(const char* field) const { return xbase::rtrim(row().text(s(field))); }

// A new organisation leaves no house chosen. cfirm becomes three blanks, the width of the firm
// field, and house_setup then runs without a house: no desks are offered and check refuses to
// book.
void s_move::organisation_changed()
{
    corg = session().padded(s("s_firm"), s("org"), forms::house_pickers::code_of(*i_org));
    d_org->setText(nelv1.code_descript(s("org"), xbase::value(corg)).trimmed());
    forms::house_pickers::fill_houses(*i_firm, corg, QString());
    i_firm->setCurrentIndex(-1);
    cfirm = s("   ");
    house_setup(true);
}

void s_move::house_changed()
{
    cfirm = session().padded(s("s_firm"), s("firm"), forms::house_pickers::code_of(*i_firm));
    house_setup(true);
}

// Rebuilds everything that hangs on the house. With refresh true, the kind of movement and the
// currency go back to their defaults; code_changed passes false so that the kind just chosen
// survives.
void s_move::house_setup(bool refresh)
{
    const framework::globals& g = framework::g();
    if (!cfirm.trimmed().isEmpty())
        work_in_house_folder(form_house().key());
    // Set before the lookups below, so that they run with the new organisation and house.
    nelv1.set_house(corg, cfirm);
    db::cursor& house = session().at(s("s_firm"));
    // A blank house is not searched for; has_house then stays false and the desk empty.
    const bool has_house = !cfirm.trimmed().isEmpty() && house.seek(form_house().key(), db::seek_mode::exact);
    d_firm->setText(has_house ? xbase::rtrim(house.text(s("descript"))) : QString());
    db::cursor& w = row();
    w.replace(s("org"), corg);
    w.replace(s("firm"), cfirm);
    if (refresh) {
        // both code fields go back to the default of the code's rule
        const xbase::value code = nelv1.default_value(s("transact"), xbase::value(QString()));
        // Without a text default the movement starts with an empty code, and the user has to
        // choose one.
        const QString start = nelv1.default_st && code.is_text() ? code.text() : QString();
        w.replace(s("transact"), start);
        w.replace(s("transact2"), start);
        w.replace(s("currency"), g.inst.g_currency);
        // trans mirrors the code in the row. It has to be current before the branches on goods
        // received and returned further down.
        trans = start.trimmed();
        for (nelvcombobox* box : {i_transact, i_transact2, i_currency})
            box->fill();
    }

    // the workstation's desk gives; a safe desk and a user with safe rights see the extended list
    const QString desk = has_house ? desk_movement::workstation_desk(nelv1, framework::g()) : QString();
    pos = desk;
    safe.clear();
    // Starts from the user's safe right and is corrected below: a desk that is its own safe always
    // gets the extended list, and a house without a known desk never does.
    trans2 = g.user.g_possafe == u"Y";
    giving_ = QStringList{desk};
    if (!desk.isEmpty() && nelv1.code(s("posd"), xbase::value(desk))) {
        safe = desk_movement::safe_of(nelv1, desk);
        // Desk 101 with safe 900 offers both as giving desks. If the safe is the desk itself, one
        // entry is enough.
        if (safe != desk)
            giving_ << safe;
        else
            trans2 = true;
    } else {
        trans2 = false;
    }
    i_posd->clear();
    for (const QString& d : giving_)
        i_posd->addItem(d, d);
    i_posd->setCurrentIndex(0);
    // The giving desk can be changed only when there is a safe beside it and the user has the safe
    // right.
    i_posd->setEnabled(giving_.size() == 2 && g.user.g_possafe == u"Y");
    // Fills the receiving side as well, so it has to run before the two special cases, which
    // overwrite what it sets.
    set_giving(desk);

    const QString code = trans;
    // Goods received have no giving desk: that side is emptied and the safe becomes the fixed
    // receiver. Both boxes are locked, and pos and pos2 are set along with them because the
    // booking reads these two, not the boxes.
    if (trans2 && code == engines::money::journal::transact::goods_received) {
        pos.clear();
        i_posd->clear();
        i_posd->setEnabled(false);
        d_posd->set_value(xbase::value(QString()));
        i_posc->clear();
        i_posc->addItem(safe, safe);
        i_posc->setEnabled(false);
        pos2 = safe;
        d_posc->set_value(xbase::value(nelv1.code_descript(s("posd"), xbase::value(safe)).trimmed()));
    } else if (trans2 && code == engines::money::journal::transact::goods_returned) {
        // The mirror case: returned goods leave from the safe, and no desk receives them.
        pos2.clear();
        i_posc->clear();
        i_posc->setEnabled(false);
        d_posc->set_value(xbase::value(QString()));
        i_posd->clear();
        i_posd->addItem(safe, safe);
        i_posd->setEnabled(false);
        pos = safe;
        d_posd->set_value(xbase::value(nelv1.code_descript(s("posd"), xbase::value(safe)).trimmed()));
    }
    // Two pickers share one place, and exactly one is visible, together with its description.
    i_transact->setVisible(!trans2);
    if (QWidget* d = findChild<QWidget*>(s("d_transact")))
        d->setVisible(!trans2);
    i_transact2->setVisible(trans2);
    if (QWidget* d = findChild<QWidget*>(s("d_transact2")))
        d->setVisible(trans2);
    input_mode();
    fill_articles();
    // Repeated after set_giving because the special cases may have changed both desks since.
    desk_states();
    // the count is the stand-alone count's, where the program has it
    cmdcount->setEnabled(forms::form_registry::can_make(s("s_count")));
    refresh_form();
}

// The result is used twice by fill_receiving, for finding the desks and for describing the chosen
// one.
QString s_move::receiving_list()
{
    // the rule of field posc names the list of desks that may receive; without one "posc"
    if (nelv1.readcheck(s("posc"))) {
        const QString list = xbase::rtrim(nelv1.c_check().text(s("afield")));
        if (!list.isEmpty())
            return list;
    }
    return s("posc");
}

// Makes a desk the giving one and renews what depends on it. An empty code is allowed and clears
// the description.
void s_move::set_giving(const QString& desk)
{
    pos = desk.trimmed();
    d_posd->set_value(xbase::value(pos.isEmpty() ? QString() : nelv1.code_descript(s("posd"), xbase::value(pos)).trimmed()));
    fill_receiving();
    desk_states();
}

// No desk leaves the box empty and locked, a single one is preselected and locked, and with
// several the user has to choose. With desks 102 and 103, pos2 stays empty until then.
void s_move::fill_receiving()
{
    const QString list = receiving_list();
    const QStringList desks = desk_movement::receiving_desks(nelv1, pos, list);
    i_posc->clear();
    for (const QString& d : desks)
        i_posc->addItem(d, d);
    if (desks.size() <= 1) {
        i_posc->setCurrentIndex(desks.isEmpty() ? -1 : 0);
        i_posc->setEnabled(false);
    } else {
        i_posc->setCurrentIndex(-1);
        i_posc->setEnabled(true);
    }
    // Follows the box by hand, since setting its index in code does not trigger the handler that
    // otherwise updates pos2.
    pos2 = desks.size() == 1 ? desks.first() : QString();
    d_posc->set_value(xbase::value(pos2.isEmpty() ? QString() : nelv1.code_descript(list, xbase::value(pos2)).trimmed()));
}

void s_move::desk_states()
{
    // the state character of each desk's counter row: "C" closed, blank open or missing
    const auto state = [this](const QString& desk) {
        // An empty desk is not looked up, and a missing counter row counts as open.
        if (desk.isEmpty() || !nelv1.number(engines::money::desk_shift::desk_row(desk)))
            return QString();
        // The row is read again before its state is taken, so a copy held from earlier does not
        // decide.
        nelv1.c_number().refresh_row();
        return engines::money::desk_shift::is_closed(nelv1.c_number().text(s("anumber"))) ? s("C") : QString();
    };
    posd_stat->set_value(xbase::value(state(pos)));
    posc_stat->set_value(xbase::value(state(pos2)));
}

// Sets items from trans and shows the matching inputs. items also steers check and print, so this
// has to run after each change of trans.
void s_move::input_mode()
{
    items = !desk_movement::moves_money(trans);
    const auto show = [](QWidget* w, bool on) {
        if (!w)
            return;
        // a control the text table hides for the user stays hidden
        auto* c = dynamic_cast<nelvcmdbutton*>(w);
        // Applies to command buttons only: one marked invisible is not shown, whatever the mode.
        w->setVisible(on && !(c && c->invisible));
    };
    for (QWidget* w : std::initializer_list<QWidget*>{i_amount, i_currency, cmdcount})
        show(w, !items);
    for (QWidget* w : std::initializer_list<QWidget*>{i_jquantity, i_article, i_article1, d_article, cmdorderar})
        show(w, items);
    // The labels are found by object name, as the form keeps no pointers to them.
    for (nelvprompt* p : findChildren<nelvprompt*>()) {
        if (p->objectName() == u"amount")
            p->setVisible(!items);
        if (p->objectName() == u"article" || p->objectName() == u"jquantity")
            p->setVisible(items);
    }
}

// Reacts to either picker. Codes are compared as text: going from 18 to 12 rebuilds the desks
// because the old code is at least 17, while 11 to 12 only renews the input mode.
void s_move::code_changed(bool extended)
{
    const QString code = text_of(extended ? "transact2" : "transact").trimmed();
    const QString before = trans;
    trans = code;
    // The code is copied to the other field, so both agree when the visible picker changes with
    // the house.
    row().replace(s(extended ? "transact" : "transact2"), code);
    if (code == before)
        return;
    // the desks follow the rules of "17" and "18" and come back from them
    if (extended && (before >= s("17") || code >= s("17")))
        house_setup(false);
    else
        input_mode();
    // the focus goes on to the first input of the new mode, not to a control it hid
    QTimer::singleShot(0, this, [this] {
        // The casts give both branches one type, as the two inputs are of different classes.
        QWidget* next = items ? static_cast<QWidget*>(i_article) : static_cast<QWidget*>(i_amount);
        QWidget* at = QApplication::focusWidget();
        // Focus is taken only from nowhere, from a hidden control or from the two bottom buttons.
        // A user already in another visible input is not interrupted.
        if (next->isVisible() && (!at || !at->isVisible() || at == cmdPrint || at == cmdClose))
            next->setFocus();
    });
}

// Without a house the list is emptied. The order is set before the article, so that the selection
// is made in the list as it will be shown.
void s_move::fill_articles()
{
    if (cfirm.trimmed().isEmpty()) {
        i_article1->clear();
        return;
    }
    i_article1->order(framework::g().inst.g_ar_order);
    i_article1->set_article(session().padded(s("s_article"), s("article"), text_of("article")));
}

void s_move::reorder_articles()
{
    // by article number or by match code, keeping the chosen article
    i_article1->order(framework::g().inst.g_ar_order);
    i_article1->set_article(session().padded(s("s_article"), s("article"), text_of("article")));
}

// Pads the typed number to the field's width, writes it back and brings list and description into
// line. An unknown number just gives an empty description here; check is where it is refused.
void s_move::article_typed()
{
    const QString number = session().padded(s("s_article"), s("article"), text_of("article"));
    row().replace(s("article"), number);
    i_article1->set_article(number);
    const std::optional<QString> found = engines::money::stock_articles::find(session(), form_house(), number);
    d_article->set_value(xbase::value(found.value_or(QString())));
}

// The picked code goes into the row first, then the text input is reread from it, and
// article_typed does the rest as if it had been typed.
void s_move::article_picked()
{
    row().replace(s("article"), i_article1->article());
    i_article->refresh();
    article_typed();
}

// Despite the name this also books: true means the movement has been written and is ready to
// print. On refusal the message has been shown already, except when no house is chosen, where it
// returns without one.
bool s_move::check()
{
    desk_states();
    if (cfirm.trimmed().isEmpty())
        return false;
    // Takes over what is in the visible inputs now, because a shortcut or the printer menu may
    // come before the user has left the field. Hidden inputs are skipped, as they belong to the
    // other mode.
    for (forms::form_control* c : std::initializer_list<forms::form_control*>{i_amount, i_article, i_jquantity})
        if (c->widget()->isVisible())
            c->write_source();
    const framework::globals& g = framework::g();
    db::cursor& w = row();
    const QString code = trans;
    // The checks below add up in errorm, so an old message has to go first and the user gets all
    // complaints together.
    nelv1.clear_errors();
    nelv1.check(s("firm"), xbase::value(cfirm));
    if (trans2)
        nelv1.check(s("transact2"), xbase::value(code));
    else
        nelv1.check(s("transact"), xbase::value(code));
    // A side is checked only when the kind of movement has one; goods received, for instance, come
    // without a giving desk.
    if (desk_movement::has_giving_side(code))
        nelv1.check(s("posd"), xbase::value(pos));
    if (desk_movement::has_receiving_side(code))
        nelv1.check(s("posc"), xbase::value(pos2));
    if (!items) {
        nelv1.check(s("amount"), w.get(s("amount")));
        nelv1.check(s("currency"), w.get(s("currency")));
        // Values left over from the other mode are cleared, so that they do not reach the booking.
        w.replace(s("jquantity"), decimal());
        w.replace(s("article"), QString());
        i_article1->setCurrentIndex(-1);
        d_article->set_value(xbase::value(QString()));
        artd1.clear();
    } else {
        nelv1.check(s("jquantity"), w.get(s("jquantity")));
        nelv1.check(s("article"), w.get(s("article")));
        const std::optional<QString> found = engines::money::stock_articles::find(session(), form_house(), text_of("article"));
        artd1 = found.value_or(QString());
        // Whether the article exists is passed on as Y or N, which lets the rule of article1
        // decide on the message.
        nelv1.check(s("article1"), xbase::value(found ? s("Y") : s("N")));
        w.replace(s("amount"), decimal());
        w.replace(s("currency"), g.inst.g_currency);
    }
    // Nothing has been booked yet at this point, so the user can correct the input and try again.
    if (!nelv1.errorm.isEmpty()) {
        refresh_form();
        m_errormsg::show_messages(nelv1.errorm, true, form_name(), this);
        return false;
    }
    m_errormsg::release_window();

    desk_movement movement(session(), nelv1, *booking_);
    // The request holds its own copies, so clearing the row further down does not change what is
    // shown as last booked.
    desk_movement::request r;
    r.transact = code;
    r.giving = pos;
    r.receiving = pos2;
    r.amount = w.number(s("amount"));
    r.currency = w.text(s("currency"));
    r.article = text_of("article");
    r.artd1 = artd1;
    r.quantity = w.number(s("jquantity")).to_int();
    const desk_movement::booked b = movement.book(r);
    // On failure the inputs are left filled and booked_ is not set.
    if (!b) {
        show_failure(b.outcome.failure());
        return false;
    }

    // the movement just booked, for the sheet
    desk_movement::open_booked(session(), s("w_journal"), form_house(), b);
    // The movement has just been opened as w_journal; the work row is selected again for the form.
    session().select(k_row);
    // Kept apart from pos, because the user may choose another desk before the receipt is printed.
    printed_giving_ = b.giving;
    booked_ = true;

    // A side the movement does not have shows as empty.
    d_lastposd->set_value(xbase::value(b.giving.isEmpty() ? QString() : desk_movement::shown_receipt(b.giving, b.giving_receipt)));
    d_lastposc->set_value(
        xbase::value(b.receiving.isEmpty() ? QString() : desk_movement::shown_receipt(b.receiving, b.receiving_receipt)));
    if (!items) {
        d_lastamount->set_value(xbase::value(xbase::transform(xbase::value(r.amount), s("999,999,999,999.99")).trimmed() + u' ' +
                                             xbase::rtrim(r.currency)));
        d_lastjquantity->set_value(xbase::value(QString()));
        d_lastarticle->set_value(xbase::value(QString()));
        // The amount is emptied for the next entry, while currency, kind and desks stay as chosen.
        w.replace(s("amount"), decimal());
    } else {
        d_lastamount->set_value(xbase::value(QString()));
        d_lastjquantity->set_value(xbase::value(QString::number(r.quantity).left(7).trimmed()));
        d_lastarticle->set_value(xbase::value(r.article.trimmed() + u' ' + artd1));
        // Cleared after booking so that the next article starts from an empty entry.
        w.replace(s("article"), QString());
        w.replace(s("jquantity"), decimal());
        i_article1->setCurrentIndex(-1);
        d_article->set_value(xbase::value(QString()));
        artd1.clear();
    }
    // The cleared values are only in the row so far; the refresh brings them to the inputs. The
    // displays of the last booking are not touched by it.
    refresh_form();
    desk_states();
    // ready for the next movement of the same kind
    QWidget* next = items ? static_cast<QWidget*>(i_article) : static_cast<QWidget*>(i_amount);
    if (next->isVisible())
        next->setFocus();
    return true;
}

void s_move::show_failure(const framework::outcome& o)
{
    m_errormsg::release_window();
    forms::messages::tell(nelv1, o, this, form_name(), forms::notice_icon::critical);
}

// The confirmed way to book. The order matters: pending input is settled first, then refused
// values stop the run, and the question comes only when booking could follow.
void s_move::book_and_print()
{
    if (cfirm.trimmed().isEmpty())
        return;
    // the input being typed in is taken first; one that stands refused is mended before
    // anything is asked
    if (QWidget* w = focusWidget(); w && w->objectName().startsWith(QLatin1String("i_")))
        if (forms::form_control* c = forms::find_control(this, w->objectName()); c && !forms::confirm(*c))
            return;
    // An amount or quantity refused earlier may no longer have the focus, so both are looked at
    // separately.
    for (const char* name : {"i_amount", "i_jquantity"})
        if (forms::form_control* c = forms::find_control(this, s(name)); c && c->in_error())
            return;
    if (!forms::messages::ask(nelv1, s("msgbox31"), this))
        return;
    if (check())
        print(framework::g().inst.g_printer);
}

// Does nothing unless a movement has been booked since the last receipt, which keeps one booking
// from being printed twice.
void s_move::print(const QString& printer)
{
    if (!booked_)
        return;
    auto host = std::make_shared<report::exposed_object>(s("s_move"));
    // The values are captured by copy, so the receipt shows them as they are now, even if the form
    // changes later.
    host->property(s("trans"), [v = xbase::value(trans)] { return v; });
    host->property(s("pos"), [v = xbase::value(pos)] { return v; });
    host->property(s("pos2"), [v = xbase::value(pos2)] { return v; });
    host->property(s("items"), [v = xbase::value(items)] { return v; });
    // Movements of articles use the layout name with "items" at the end, movements of money the
    // plain one.
    const QString base = s("reports\\s_move") + (items ? s("items") : QString());
    if (!forms::report_output::desk_receipt(*this, base, printed_giving_, host, printer))
        return;  // no layout: nothing is printed and nothing said
    session().select(k_row);
    // The booked lines were opened for this receipt only. They are closed after the form's own row
    // has been selected again.
    if (db::cursor* pc = session().find(s("w_journal")))
        session().close(pc->alias());
    booked_ = false;
}

void s_move::count_button()
{
    // the stand-alone count of the giving desk; when it closes with a counted total, that
    // total is put into this form's amount and the currency becomes the house's
    open_count(*this, pos);
}

// Receives a count's total and currency for the two money inputs.
void s_move::take_count(const xbase::decimal& total, const QString& currency) { put_count(*i_amount, *i_currency, total, currency); }

void s_move::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Save)) {
        // Moving the focus first makes the input being typed in lose it, so its leave handling
        // runs before the booking starts.
        cmdPrint->setFocus();
        book_and_print();
        return;
    }
    nelvform::keyPressEvent(e);
}

}  // namespace money
