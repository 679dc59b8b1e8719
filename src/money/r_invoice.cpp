/*
 * Builds a two-page editor for invoice statements and keeps each statement's bills as one text
 * field, statlist, on the r_invoice row. The buttons work out a new list with invoice_statements
 * and hand it to set_list, which stores it in edit mode and has fillgrid rebuild the work table
 * w_jhead that the grid shows. So statlist is the source and w_jhead a disposable copy of it. The
 * record bar drives the rest through hooks: moving between records refills the grid, and saving
 * asks uniquekey for a number.
 */
#include "money/r_invoice.h"

#include <QComboBox>
#include <QLineEdit>

#include "desk_api/widgets/guest_picker.h"
#include "engines/guests/guest_file.h"
#include "engines/money/invoice_statements.h"
#include "engines/prices/guest_prices.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

using engines::money::invoice_statements;

namespace {

using xbase::s;
const QString alias = QStringLiteral("r_invoice");

// The bills of the statement as the grid shows them.
const char* const bills_layout =
    "table w_jhead\n"
    "field org C 3\nfield firm C 3\nfield ident C 17\nfield jnumber N 4 0\nfield jposno C 3\nfield jinvno N 8 0\n"
    "field descript C 40\nfield jinv_date D\nfield reg C 10\nfield amount N 13 2\nfield currency C 4\n";


}  // namespace

r_invoice::r_invoice(QWidget* parent)
    : forms::config_editor(s("r_invoice"), {.table = alias, .alias = alias, .keycheck = s("r_invoice1"), .keycheck_order = s("pkey"), .house = true},
                           parent)
{
    // The work table is created only when the session has no w_jhead yet; an existing one is
    // reused, and fillgrid replaces its rows.
    if (!session().find(s("w_jhead")))
        session().create_work(s("w_jhead"), db::table_def::parse(QString::fromLatin1(bills_layout), s("hqvar")));
    session().select(alias);

    using namespace forms;
    build.add_column(s("statno"), s("lkey"));
    build.add_column(s("descript"));
    build.add_column(s("guest_i"));
    build.add_stamp_columns();

    // With auto-default off, Qt does not turn one of these into the button that Enter presses in a
    // dialog.
    const auto button = [](const char* name, nelvcmdbutton*& out) {
        return forms::button(s(name), out).then<nelvcmdbutton>([](nelvcmdbutton* w) { w->setAutoDefault(false); });
    };
    const auto selection = [](const char* name, nelvcombobox*& out) {
        return make<nelvcombobox>(QString::fromLatin1(name)).into(out).min_width(80).then<nelvcombobox>([](nelvcombobox* b) {
            b->alias = s("-");                  // writes into no table
            b->setFocusPolicy(Qt::ClickFocus);  // the tab key passes it
        });
    };
    // The out pointer stays null until the page runs this function, which is why show_recipient
    // tests d_name2_i before using it.
    const auto shown = [](const char* name, QLineEdit*& out) {
        return widget([name, &out](QWidget* p) -> QWidget* { return out = forms::display_box(QString::fromLatin1(name), p); }).stretch(1);
    };
    // The reg entry is unbound: it only feeds cmdadd2_click through i_reg and is no part of the
    // statement. The recipient's name is looked up both when guest_i is validated and when it is
    // refreshed, so it follows typing as well as a change of record.
    build.page(s("Page2"),
               columns(column({keys({s("org"), s("firm")}), text(s("statno")).width(100), text(s("descript")),
                               row(s("guest_i"), {text(s("guest_i")).width(110).valid([this] { show_recipient(); }).refreshed([this] { show_recipient(); }),
                                                  shown("d_name2_i", d_name2_i), button("f_button_g2", f_button_g2)}),
                               row(s("reg"), {text(s("reg")).unbound().width(110).into(i_reg), button("i_cmdadd2", i_cmdadd2)}),
                               row(s("arr1"), {text(s("arr1")).width(110), text(s("arr2")).width(110), selection("i_datesel1", i_datesel1),
                                               shown("d_datesel1", d_datesel1)}),
                               row(s("dep1"), {text(s("dep1")).width(110), text(s("dep2")).width(110), selection("i_datesel2", i_datesel2),
                                               shown("d_datesel2", d_datesel2)}),
                               buttons({button("i_cmdadd1", i_cmdadd1), stretch()}), stamps()}),
                       stack({widget([this](QWidget* p) -> QWidget* {
                                  i_grid = new nelvgridbase(s("i_grid"), s("w_jhead"), p, s("r_invoice"));
                                  i_grid->add_columns({{"jposno", 40, "pos"},
                                                       {"jinvno", 70},
                                                       {"descript", 110},
                                                       {"jinv_date", 80},
                                                       {"reg", 80},
                                                       {"amount", 80},
                                                       {"currency", 50}});
                                  // Rows are derived from statlist, so anything typed into them
                                  // would be lost at the next fillgrid.
                                  i_grid->read_only_rows();
                                  return i_grid;
                              }).stretch(1),
                              buttons({button("i_cmddel", i_cmddel), button("i_cmdda", i_cmdda), stretch()})})));
    connect(i_cmdadd2, &QPushButton::clicked, this, [this] { cmdadd2_click(); });
    connect(i_cmdadd1, &QPushButton::clicked, this, [this] { cmdadd1_click(); });
    connect(i_cmddel, &QPushButton::clicked, this, [this] { cmddel_click(); });
    connect(i_cmdda, &QPushButton::clicked, this, [this] { cmdda_click(); });
    // Qt emits activated only for a choice by the user, so filling the boxes at start does not
    // overwrite a statement's dates.
    connect(i_datesel1, &QComboBox::activated, this, [this] { choose_datesel(1, i_datesel1->value().text()); });
    connect(i_datesel2, &QComboBox::activated, this, [this] { choose_datesel(2, i_datesel2->value().text()); });
    desk_api::guest_picker::wire(*f_button_g2, [this] { desk_api::guest_picker::open(*f_button_g2, *this, s("i_guest_i")); },
                                 [this] { desk_api::guest_picker::open(*f_button_g2, *this, s("i_guest_i")); });
    on_close(nullptr, [this] { desk_api::guest_picker::release(*f_button_g2); });
    bar->hooks.uniquekey = [this] { uniquekey(); };
    // w_jhead holds the bills of one statement at a time and must be rebuilt when the bar moves to
    // another record.
    bar->hooks.navrefreshadd = [this] { fillgrid(); };
    on_start([this] {
        i_grid->start();
        for (nelvcmdbutton* b : {i_cmdadd1, i_cmdadd2, i_cmddel, i_cmdda, f_button_g2})
            b->init_texts(nelv1);
        i_datesel1->fill();
        i_datesel2->fill();
    });
    set_designed_size(900, 480);
}

// Common last step of the four bill buttons. It checks edit mode and the current row itself, so a
// call outside an edit changes nothing.
void r_invoice::set_list(const QString& list)
{
    db::cursor& r = session().at(alias);
    if (!bar->editmode() || !r.on_row())
        return;
    r.replace(s("statlist"), list);
    fillgrid();
}

void r_invoice::fillgrid()
{
    db::cursor& r = session().at(alias);
    std::vector<std::vector<xbase::value>> rows;
    // Without a current statement the rows stay empty, and the refill below clears the grid.
    if (r.on_row())
        for (const engines::money::statement_bill& b : invoice_statements::bills(session(), framework::house_key::of_row(r), r.text(s("statlist"))))
            rows.push_back({xbase::value(r.text(s("org"))), xbase::value(r.text(s("firm"))), xbase::value(b.ident),
                            xbase::value(xbase::decimal(b.jnumber)), xbase::value(b.jposno), xbase::value(xbase::decimal(b.jinvno)),
                            xbase::value(b.descript.left(40)), xbase::value(b.jinv_date), xbase::value(b.reg), xbase::value(b.amount),
                            xbase::value(b.currency)});
    session().at(s("w_jhead")).refill(std::move(rows));
    session().select(alias);
    if (i_grid)
        i_grid->refresh_grid();
}

void r_invoice::cmdadd2_click()
{
    db::cursor& r = session().at(alias);
    // reservation numbers are stored right-aligned, and so the entry is taken
    const QString typed = i_reg->value().text().trimmed();
    if (!bar->editmode() || !r.on_row() || typed.isEmpty())
        return;
    const QString reg = session().right_aligned(s("s_reser"), s("reg"), typed);
    QString list = r.text(s("statlist"));
    // Additions gather in a local copy, so statlist is written and the grid rebuilt once, however
    // many bills are found.
    for (const QString& line : invoice_statements::bills_of_reservation(session(), framework::house_key::of_row(r), reg))
        list = invoice_statements::add(list, line);
    set_list(list);
    // The entry is emptied even when the reservation had no bills, ready for the next number.
    i_reg->set_value(xbase::value(QString()));
}

void r_invoice::cmdadd1_click()
{
    db::cursor& r = session().at(alias);
    if (!bar->editmode() || !r.on_row() || r.text(s("guest_i")).trimmed().isEmpty())
        return;
    // The four dates are passed by position: arrival from and to, then departure from and to.
    // Swapping two would still compile.
    const invoice_statements::filters f{r.day(s("arr1")), r.day(s("arr2")), r.day(s("dep1")), r.day(s("dep2"))};
    QString list = r.text(s("statlist"));
    for (const QString& line : invoice_statements::bills_of_recipient(session(), framework::house_key::of_row(r), r.text(s("guest_i")), f))
        list = invoice_statements::add(list, line);
    set_list(list);
}

void r_invoice::cmddel_click()
{
    db::cursor& r = session().at(alias);
    db::cursor& w = session().at(s("w_jhead"));
    if (!bar->editmode() || !r.on_row() || !w.on_row() || r.text(s("statlist")).isEmpty())
        return;
    // The bill is identified by ident and jnumber from the grid's current row, put into the list's
    // own line form by line_of, not by its place in the grid.
    set_list(invoice_statements::remove(r.text(s("statlist")), invoice_statements::line_of(w.text(s("ident")), int(w.number(s("jnumber")).to_int()))));
    session().select(alias);
}

// Needs no check of its own, because set_list refuses outside edit mode.
void r_invoice::cmdda_click() { set_list(QString()); }

// Turns a date selection into two fixed dates. With which = 2, the period's first day goes to dep1
// and its last to dep2, while arr1 and arr2 stay as they are. An empty or unknown code changes
// nothing.
void r_invoice::choose_datesel(int which, const QString& code)
{
    db::cursor& r = session().at(alias);
    if (code.trimmed().isEmpty() || !nelv1.code(s("datesel"), xbase::value(code)))
        return;
    (which == 1 ? d_datesel1 : d_datesel2)->setText(nelv1.code_descript(s("datesel"), xbase::value(code)).trimmed());
    // The period is reckoned from today and only its dates are stored, so a saved statement keeps
    // them on later days. Outside edit mode the description above is still shown, but no date is
    // written.
    const auto period = engines::prices::guest_prices::datesel(nelv1.control(), os::clock::today());
    if (!period || !bar->editmode() || !r.on_row())
        return;
    r.replace(which == 1 ? s("arr1") : s("dep1"), period->first);
    r.replace(which == 1 ? s("arr2") : s("dep2"), period->second);
    refresh_form();
}

void r_invoice::uniquekey()
{
    db::cursor& r = session().at(alias);
    // A statement that already has a number keeps it, so saving it again draws nothing from the
    // counter.
    if (!r.text(s("statno")).trimmed().isEmpty())
        return;
    const QString number = invoice_statements::draw_number(nelv1);
    if (number.isEmpty()) {
        // no statement without its number
        const forms::question q = forms::messages::notice_texts(nelv1, s("msgbox10"));
        nelv1.add_finding(s("statno"), q.message.trimmed(), s("2"));
        return;
    }
    r.replace(s("statno"), number);
    refresh_form();
}

// The house whose guest file is searched: the one named by orgc and firmc on the current s_firm
// row. The form's own house stands in when that table is not open, has no current row or leaves
// both fields blank.
QString r_invoice::guest_house() const
{
    db::cursor* f = session().find(s("s_firm"));
    if (!f || !f->on_row())
        return form_house().key();
    const QString h = framework::house_key::of_row(*f, "orgc", "firmc").key();
    return h.trimmed().isEmpty() ? form_house().key() : h;
}

void r_invoice::show_recipient()
{
    if (!d_name2_i)
        return;
    // Uses find and tests the result, so a missing cursor or row counts as no recipient. Name and
    // tooltip are then set to empty, which keeps the previous statement's guest from staying on
    // display.
    db::cursor* r = session().find(alias);
    const QString number = r && r->on_row() ? r->text(s("guest_i")) : QString();
    QString name, city;
    if (!number.trimmed().isEmpty()) {
        const engines::guests::guest_names names = engines::guests::names_of_guest(session(), guest_house(), number);
        name = names.name;
        city = names.city;
    }
    d_name2_i->setText(name);
    d_name2_i->setToolTip(city);
}

}  // namespace money
