/*
 * Shows a house's account balances by copying the rows of the balance engine into a temporary work
 * table that the grid displays. A house choice, a change of organisation and a return to the
 * window all end in getjournal followed by fillgrid. That order matters, because fillgrid asks for
 * the balances of the journal code and number that getjournal has just stored.
 */
#include "money/a_accstock.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>

#include "engines/money/account_balances.h"
#include "engines/money/desk_shift.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace money {

namespace {

using xbase::s;

const QString work = QStringLiteral("w_accstock");

}  // namespace

a_accstock::a_accstock(QWidget* parent) : nelvform(QStringLiteral("a_accstock"), parent)
{
    lorgfirm = false;
    open_table(s("s_firm"), {}, s("lkey"));
    open_table(s("s_jhead"), {}, s("lkey"));
    open_table(s("s_journal"), {}, s("journal"));
    // The table is created only when the session has none under this name; one that is already
    // there is used again. Its descript field holds 40 characters, which is why fillgrid cuts the
    // text to that length.
    if (!session().find(work))
        session().create_work(work, db::table_def::parse(s("table w_accstock\nfield account C 8\nfield descript C 40\n"
                                                            "field currency C 4\nfield amount1 N 14 2\nfield amount2 N 14 2\n"
                                                            "field amount3 N 14 2\n"),
                                                          s("temp")));
    using namespace forms;
    form_builder(*this, nullptr, work)
        .place(*this,
               stack({forms::grid(house_pickers::rows(i_org, i_firm, d_org, d_firm)).column_stretch({0, 0, 1}),
                      widget([this](QWidget* p) -> QWidget* {
                          grid = new nelvgridbase(s("a_accstock_grid"), work, p, s("a_accstock"));
                          grid->add_columns({{"account", 80},
                                             {"descript", 220},
                                             {"currency", 50},
                                             {.field = "amount1", .width = 120, .right = true},
                                             {.field = "amount2", .width = 120, .right = true},
                                             {.field = "amount3", .width = 120, .right = true}});
                          grid->read_only_rows();
                          return grid;
                      }).stretch(1),
                      buttons({stretch(), button(s("cmdClose"), cmdClose)})}));
    connect(i_org, &QComboBox::activated, this, [this] { organisation_changed(forms::house_pickers::code_of(*i_org)); });
    connect(i_firm, &QComboBox::activated, this, [this] { house_chosen(forms::house_pickers::code_of(*i_firm)); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    cmdClose->setDefault(true);
    on_start([this] {
        grid->start();
        cmdClose->init_texts(nelv1);
        corg = forms::house_pickers::start_boxes(nelv1, *i_org, *i_firm, *d_org);
        house_chosen(forms::house_pickers::code_of(*i_firm));
        // Set after the first fill, so an activation event that arrives earlier cannot read
        // balances before a house has been chosen.
        started_ = true;
        // A disabled house picker cannot take the focus, so the grid gets it instead.
        i_firm->isEnabled() ? i_firm->setFocus() : grid->setFocus();
    });
    set_designed_size(720, 420);
    set_dialog_keys({.default_button = cmdClose});
}

a_accstock::~a_accstock() = default;

void a_accstock::organisation_changed(const QString& org)
{
    forms::house_pickers::change_organisation(nelv1, *i_firm, *d_org, corg, org);
    // The former house does not belong to the new organisation, so an empty code is passed on. If
    // that leaves cfirm blank, the grid ends up empty.
    house_chosen(QString());
}

void a_accstock::house_chosen(const QString& firm)
{
    forms::house_pickers::choose(*this, firm, *d_firm);
    getjournal();
    fillgrid();
}

void a_accstock::getjournal()
{
    // A blank house takes a default journal number without asking the engine.
    const engines::money::account_balances::journal_number j =
        cfirm.trimmed().isEmpty() ? engines::money::account_balances::journal_number{} : engines::money::account_balances::current_journal(nelv1);
    journal = j.journal;
    journalno = j.number;
}

// Rows are asked for only when the house is not blank and its row is found by the exact key. In
// any other case the list stays empty, and the refill still runs so that the balances of an
// earlier house do not remain on the screen.
void a_accstock::fillgrid()
{
    std::vector<std::vector<xbase::value>> rows;
    db::cursor* house = cursor(s("s_firm"));
    if (house && !cfirm.trimmed().isEmpty() && house->seek(form_house().key(), db::seek_mode::exact))
        for (const engines::money::account_balances::balance_row& r : engines::money::account_balances::rows(nelv1, framework::g(), journal, journalno))
            rows.push_back({xbase::value(r.account), xbase::value(r.descript.left(40)), xbase::value(r.currency),
                            xbase::value(r.amount1), xbase::value(r.amount2), xbase::value(r.amount3)});
    session().at(work).refill(std::move(rows));
    // The table goes to its first row before the grid is refreshed from it.
    session().at(work).go_top();
    if (grid)
        grid->refresh_grid();
}

bool a_accstock::event(QEvent* e)
{
    // coming back to the window after booking elsewhere shows the new balances
    if (e->type() == QEvent::WindowActivate && started_) {
        // The number is read again along with the balances, as it may have been raised by a
        // closing in the meantime.
        getjournal();
        fillgrid();
    }
    // The base class gets the event in either case, so the usual activation handling still runs.
    return nelvform::event(e);
}

}  // namespace money
