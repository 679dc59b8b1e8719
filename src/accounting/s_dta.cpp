/*
 * Builds the editor for a house's payment orders on top of config_editor, which brings the list,
 * the record page and the button bar. The constructor opens the supplier table beside the orders,
 * lays out both pages and hangs its rules into the bar's hooks. Those hooks ask payment_orders
 * whether an order is paid and whether a save is refused. Leaving the supplier input copies holder
 * and bank data from the supplier row into the order, then refreshes the form. The bank right,
 * read once at construction, steers the gates, the masking and the check at saving.
 */
#include "accounting/s_dta.h"

#include <QCheckBox>
#include <QPushButton>

#include "desk_api/widgets/supplier_button.h"
#include "engines/accounting/payment_orders.h"
#include "engines/accounting/supplier_store.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace accounting {

using engines::accounting::payment_orders;
using engines::accounting::supplier_store;
using xbase::s;

namespace {

const QString alias = QStringLiteral("s_dta");

}  // namespace

// The house's orders; no key check of its own: the row number makes every order's key new.
s_dta::s_dta(QWidget* parent)
    : forms::config_editor(s("s_dta"), {.table = alias, .alias = alias, .keycheck = QString(), .house = true}, parent)
{
    // Opened on lkey because supplier_left seeks it by house and number. The orders are selected
    // again afterwards, so that they are the current table for what follows.
    open_table(s("s_suppli"), s("s_suppli"), s("lkey"));
    session().select(alias);
    // Read once and kept for the form's life; a right changed meanwhile takes effect when the form
    // is opened again.
    bank_right_ = supplier_store::bank_right(nelv1, framework::g().user.g_user);

    using namespace forms;
    // Reads from the grid's model by row, not from the cursor, because the list draws many rows
    // while the cursor stands on one. A missing cursor or a value that is not text gives an empty
    // string.
    const auto field_text = [this](int row, const char* field) {
        const db::cursor* c = cursor(alias);
        if (!c)
            return QString();
        const xbase::value v = grid->model_().field_at(row, c->field_index(s(field)));
        return v.is_text() ? v.text() : QString();
    };
    // The two shown columns are computed from these four fields. They are named here so that the
    // model reads them too, since disable and jbtext2 have no column of their own.
    grid->model_().also_read({s("jrefno"), s("disable"), s("jbtext1"), s("jbtext2")});
    build.add_shown_column(
             s("jrefno"), [field_text](int row) { return payment_orders::reference_column(field_text(row, "jrefno"), field_text(row, "disable")); },
             60)
        .setProperty("alignment", int(Qt::AlignRight | Qt::AlignVCenter));
    build.add_column(s("jben_date"));
    build.add_column(s("accountn"));
    build.add_shown_column(
        s("jbtext1"), [field_text](int row) { return payment_orders::text_column(field_text(row, "jbtext1"), field_text(row, "jbtext2")); },
        220);
    for (const char* f : {"bankcode", "account", "amount", "currency"})
        build.add_column(s(f));

    // the payment-date limit and the flag of the list's layouts
    QWidget* list = list_page();
    // A builder of its own for the row of list controls: it places them into the layout of the
    // finished list page, apart from the table-bound controls that build creates. A page without a
    // layout gets no such row, and x_jben_date and x_dta stay null.
    forms::form_builder limits;
    if (auto* l = list->layout())
        limits.place(*l, *list,
                     row(s("jben_date"), {make<nelvtextbox>(s("x_jben_date")).into(x_jben_date).width(120).then<nelvtextbox>([](nelvtextbox* w) {
                                              w->value_kind = xbase::kind::date;
                                          }),
                                          label(s("dta")),
                                          widget([this](QWidget* p) -> QWidget* {
                                              x_dta = new QCheckBox(p);
                                              x_dta->setObjectName(s("x_dta"));
                                              return x_dta;
                                          }),
                                          stretch()}));

    // Wraps each bank input: the gate asks for the bank right, and after a refresh has put the
    // real value into the input, mask_bank_data covers it again. A new bank field on this page
    // belongs in this wrapper.
    const auto bank = [this](page_item i) {
        return std::move(i).gate([this] { return bank_right_; }).refreshed([this] { mask_bank_data(); });
    };
    build.page(s("Page2"),
               columns(column({keys({s("org"), s("firm")}), forms::text(s("jben_date")).width(120), forms::text(s("accountn")),
                               picker(s("disable")),
                               row(s("suppli"), {forms::text(s("suppli")).as<text_box>().into(i_suppli).width(100).valid([this] { supplier_left(); }),
                                                 make<nelvcmdbutton>(s("cmdsuppli")).into(cmdsuppli), stretch()}),
                               row(s("jrefno"), {bank(forms::text(s("jrefno")).as<text_box>().into(i_jrefno).width(100)),
                                                 forms::text(s("jinv_date")).width(170).then<nelvtextbox>([](nelvtextbox* w) {
                                                     w->calendar_enabled = false;
                                                 })}),
                               forms::text(s("journal")).width(40), forms::text(s("jposno")).prompt(s("pos")).width(50),
                               forms::text(s("jinvno")).width(100)}),
                       column({bank(picker(s("bankcode"))), bank(forms::text(s("account")).as<text_box>().into(i_account)),
                               bank(forms::text(s("iban")).as<text_box>().into(i_iban)), bank(forms::text(s("bic")).width(140)),
                               row(s("amount"), {forms::text(s("amount")).width(130), picker(s("currency")).no_description().then([](QWidget* w) {
                                                     w->setFocusPolicy(Qt::ClickFocus);  // passed over by the tab key
                                                 })}),
                               forms::text(s("jbtext1")), forms::text(s("jbtext2")), forms::text(s("jbtext3")), forms::text(s("jbtext4")),
                               stamps()})));

    suppliers = new desk_api::supplier_button(*this, *i_suppli, *cmdsuppli, [this] {
        // The house key for drags and picks comes from the s_firm row when there is one. Otherwise
        // corg and cfirm are padded to the widths of s_firm's fields before they are joined,
        // because keys are compared as fixed-width text and unpadded parts would not match.
        db::cursor* f = cursor(s("s_firm"));
        return f && f->on_row() ? framework::house_key::of_row(*f).key() : session().padded(s("s_firm"), s("org"), corg) + session().padded(s("s_firm"), s("firm"), cfirm);
    });
    on_start([this] { cmdsuppli->init_texts(nelv1); });
    install_hooks();
    set_designed_size(860, 520);
}

void s_dta::install_hooks()
{
    // every new order, also a copy of a paid one, starts open
    bar->hooks.uniquekeybefore = [this] { cursor(alias)->replace(s("jrefno"), xbase::value(QString())); };
    // "C", the copy, is allowed even for a paid order, because uniquekeybefore blanks the
    // reference of the new one. Everything else is refused once the order is paid.
    bar->hooks.allowed = [this](const QString& what) { return what == u"C" || !paid(); };
    // This hook disables and never enables, so it can only narrow what the bar has decided. Edit
    // and Delete are left alone in edit mode; cmd1 to cmd3 have no use in this form and stay off.
    bar->hooks.buttonrefresh = [this] {
        const bool open = !paid();
        for (const char* b : {"cmdEdit", "cmdDelete"})
            if (QPushButton* p = bar->button(s(b)); p && !bar->editmode() && !open)
                p->setEnabled(false);
        for (const char* b : {"cmd1", "cmd2", "cmd3"})
            if (QPushButton* p = bar->button(s(b)))
                p->setEnabled(false);
    };
    // Whether an order is paid changes from row to row, so the buttons are set again after each
    // move.
    bar->hooks.navrefreshadd = [this] { bar->buttonrefresh(); };
    // The row is normalised before it is judged, so refusal sees the values in the form they will
    // be saved in. A finding is added for each of the two reasons tested below.
    bar->hooks.checkall = [this] {
        db::cursor& c = *cursor(alias);
        payment_orders::normalise(c);
        const QString why = payment_orders::refusal(c, bank_right_);
        if (why == u"paid")
            nelv1.add_finding(s("jrefno"), s("The order is paid and can no longer be changed."), s("2"));
        else if (why == u"right")
            nelv1.add_finding(s("jrefno"), s("A payment reference needs the bank right."), s("2"));
    };
}

void s_dta::init()
{
    // The default comes from the rules and may have another type, so anything that is not a date
    // becomes an empty date, and a flag that is not a number leaves the box unchecked. Both are
    // set before the base class starts the form.
    const xbase::value limit = nelv1.default_value(s("jben_date"), xbase::value(xbase::date()));
    x_jben_date->set_value(limit.is_date() ? limit : xbase::value(xbase::date()));
    const xbase::value flag = nelv1.default_value(s("dta"), xbase::value(xbase::decimal()));
    x_dta->setChecked(flag.is_numeric() && !flag.number().is_zero());
    config_editor::init();
}

void s_dta::refresh_form()
{
    config_editor::refresh_form();
    // Taken after the base has refreshed, so it belongs to the row now shown. Without it, moving
    // to another order and leaving the input untouched would count as a change of supplier and
    // overwrite that order's bank data.
    supplier_shown_ = text("suppli").trimmed();
}

bool s_dta::paid() const { return payment_orders::paid(text("jrefno")); }

QString s_dta::text(const char* field) const
{
    db::cursor* c = cursor(alias);
    // Empty without a current row, so callers need no test of their own on an empty list.
    return c && c->on_row() ? c->text(QString::fromLatin1(field)) : QString();
}

void s_dta::supplier_left()
{
    db::cursor& c = *cursor(alias);
    const QString now = text("suppli").trimmed();
    const bool changed = payment_orders::supplier_changed(supplier_shown_, now);
    // Stored before the test for edit mode, so the same number is not taken as a change the next
    // time the input is left.
    supplier_shown_ = now;
    if (!changed || !bar->editmode())
        return;
    db::cursor& sup = *cursor(s("s_suppli"));
    // The house comes from the order's own row, so the supplier is looked up in the house the
    // order belongs to.
    const QString org = c.text(s("org")), firm = c.text(s("firm"));
    // a number as typed, else right-aligned as the counter writes them
    const bool found = !now.isEmpty() && (sup.seek_fields({org, firm, now}, db::seek_mode::exact) ||
                                          sup.seek_fields({org, firm, sup.right_aligned(s("suppli"), now)}, db::seek_mode::exact));
    // another supplier: its holder and its bank data together, never the one without the other
    const payment_orders::supplier p = found ? payment_orders::supplier_of(sup) : payment_orders::supplier{};
    c.replace(s("accountn"), xbase::value(found ? payment_orders::holder(p) : QString()));
    // Three cases. A supplier that is found brings its own data. An unknown number such as "999"
    // has p empty, so holder and bank data are all blanked and nothing of the former supplier
    // remains. An emptied input clears the holder but keeps the bank data, which leaves room for
    // an order without a supplier.
    if (found || !now.isEmpty()) {
        c.replace(s("bankcode"), xbase::value(payment_orders::compact(p.bankcode)));
        c.replace(s("account"), xbase::value(payment_orders::compact(p.account)));
        c.replace(s("iban"), xbase::value(payment_orders::compact(p.iban)));
        c.replace(s("bic"), xbase::value(payment_orders::compact(p.bic)));
    }
    // Brings the replaced fields into the inputs, masks them again where the right is missing and
    // sets supplier_shown_ anew.
    refresh_form();
}

void s_dta::mask_bank_data()
{
    if (bank_right_)
        return;
    // The two inputs are hooked text boxes, cast to their common base for one loop; one not yet
    // built is skipped. The masked text is set on the input, and the order's row is not written
    // here.
    for (nelvtextbox* b : {static_cast<nelvtextbox*>(i_iban), static_cast<nelvtextbox*>(i_account)})
        if (b)
            b->setText(supplier_store::masked(b->text()));
}

}  // namespace accounting
