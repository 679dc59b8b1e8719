/*
 * Lays out and runs the reservation form's page for deposits, guarantee and cancellation terms,
 * balances, due dates and the card terminal. Inputs edit the current s_reser row. Most of their
 * rules first clear a date that its status forbids, then have the form's engine bring the matching
 * s_dates rows up to date, then set the field's lock. A page refresh starts at the header's
 * number, which derives deposits and cancellation dates before the other controls show them.
 * Posting moves deposits from the head onto a bill of the billing page. Everything works on the
 * current rows of the form's shared cursors, so the cursor position matters throughout.
 */
#include "reservation/form/terms_page.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>

#include "desk_api/row_menus.h"
#include "engines/common/code_slots.h"
#include "engines/prices/cash_balance.h"
#include "engines/prices/cash_program.h"
#include "engines/prices/cash_record.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_rows.h"
#include "framework/card_log.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/path.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal.h"
#include "platform/os/clock.h"
#include "reservation/form/page_controls.h"
#include "reservation/form/page_header.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/stay_page.h"

namespace reservation {

namespace {

// The object name under which billing() looks for the page widget directly below the eleventh page
// of the page frame.
const char* const k_page_name = "page";
const QString k_card_driver = QStringLiteral("card2");


// Identifies a reservation across cursors: two rows belong together when these strings are equal.
// The same string serves as the seek key in the "ident" order of s_jhead, so the house part has to
// stay in front.
QString house_ident(const db::cursor& c)
{
    return framework::house_key::of_row(c).key() + c.text(QStringLiteral("ident"));
}

// A balance field: the head's value, or what the cash program answers, or the marker that
// it cannot be asked; the marker is never written.
class balance_box : public nelvtextbox {
public:
    using nelvtextbox::nelvtextbox;
    // Shows `text` in place of a balance: the field keeps its value.
    void show_marker(const QString& text)
    {
        // With the marker on, value() answers with what the field already holds and refusal()
        // finds nothing wrong, so the marker's text is neither parsed nor stored.
        marker_ = true;
        setText(text);
    }
    void set_value(const xbase::value& v) override
    {
        // A real value ends the marker state. Without this reset value() would go on answering
        // with the stored field and ignore what the box shows.
        marker_ = false;
        nelvtextbox::set_value(v);
    }
    xbase::value value() const override { return marker_ ? source_value() : nelvtextbox::value(); }
    // The box's text as it stands, so a marker or a cash program answer is what a reader of the
    // display gets.
    QString display_text() const override { return text(); }
    QString refusal() const override { return marker_ ? QString() : nelvtextbox::refusal(); }

private:
    bool marker_ = false;
};

// A percentage typed behind the mask "999%": the number without its sign.
class percent_box : public hooked<nelvtextbox> {
public:
    percent_box(const QString& name, QWidget* parent) : hooked<nelvtextbox>(name, parent)
    {
        // The mask admits up to three digits and keeps the percent sign in the text even when
        // nothing is typed. Numbers up to 999 therefore get through it, and refusal() has to hold
        // the upper limit.
        setInputMask(QStringLiteral("999%"));
    }
    xbase::value value() const override
    {
        const auto n = xbase::decimal::parse(digits());
        // An empty box reads as 0 through digits(), and text that does not parse becomes 0 as
        // well, so the field receives a number and not null.
        return xbase::value(n.value_or(xbase::decimal()));
    }
    void set_value(const xbase::value& v) override
    {
        setText(v.is_null() ? QString() : QString::number(v.number().to_int()) + u'%');
    }
    // a fee of more than the whole stay is no cancellation term
    QString refusal() const override
    {
        // 100 passes and 101 does not. Typing 150 gives "A percentage lies between 0 and 100.
        // (150%)", or the configured label's text followed by the same bracket. Text that is no
        // number is not refused here, since value() turns it into 0.
        const auto n = xbase::decimal::parse(digits());
        if (!n || *n <= xbase::decimal(100))
            return {};
        QString message = QStringLiteral("A percentage lies between 0 and 100.");
        // readlabel leaves c_label() on the row it found, so the text has to be read straight
        // after it. Without a form or without that label the built-in sentence stands.
        if (nelvform* f = form(); f && f->nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgpercent")))
            message = xbase::rtrim(f->nelv1.c_label().text(QStringLiteral("errorm")));
        return message + QStringLiteral(" (") + text().trimmed() + u')';
    }
    xbase::value rule_value() const override { return value(); }

private:
    QString digits() const
    {
        // "50%" becomes "50". An untouched box holds just the mask's "%" and becomes "0".
        QString t = text();
        t.remove(u'%');
        t = t.trimmed();
        return t.isEmpty() ? QStringLiteral("0") : t;
    }
};

// A code picker bound to no field (its name is no field of the head): its Valid takes the
// code as it stands and its refresh fills the list; what the code stands for, and which code
// is shown, are the page's rule (the cancellation window, the number cancelw shown as its
// two-digit code of list "cxl").
class free_picker : public hooked<nelvcombobox> {
public:
    using hooked<nelvcombobox>::hooked;
    bool valid() override
    {
        if (on_valid)
            on_valid();
        return true;
    }

protected:
    void on_refresh() override
    {
        // The list has to be filled first, because the hook (show_cxl) then chooses one of its
        // entries.
        fill();
        if (on_refreshed)
            on_refreshed();
    }
};

// What the cash program says of a balance's currency, shown in its box without a code of
// the list being chosen (the head's code it showed is cleared).
void show_currency(QComboBox& box, const QString& text)
{
    // A placeholder is visible only while no entry is chosen and the edit text is empty, so both
    // are cleared along with setting it.
    box.setCurrentIndex(-1);
    box.setEditText(QString());
    box.setPlaceholderText(text);
}

// Amounts of nothing show as an empty box.
void blank_when_zero(nelvtextbox& box)
{
    // Tests the field's own value and not the text. Just the display is emptied: the field keeps
    // its 0, and a null or non-numeric value is left as shown.
    const xbase::value v = box.source_value();
    if (v.is_numeric() && v.number().is_zero())
        box.setText(QString());
}

// 7 becomes "07" and 14 stays "14". A number of three digits is not cut.
QString two_digits(long long n) { return QString::number(n).rightJustified(2, u'0'); }

}  // namespace

// --- cancellation terms and the balance record --------------------------------------------

bool has_cancellation_terms(const QString& control)
{
    return engines::common::guarantee_control(control).has_cancellation_terms();
}

// Builds one line per term, as date, percentage and days in brackets; a term without content stays
// an empty string. Example: arrival 20 June, booked 10 June, days 30, 14, 5 and 2 for terms 1 to
// 4. Term 4 gives 18 June, term 3 gives 15 June, term 2 would give 6 June and is moved to 10 June,
// and term 1 is dropped.
std::array<QString, 4> cancellation_terms(const QString& control, const xbase::date& arrival, const xbase::date& booked,
                                          const xbase::settings& set)
{
    const engines::common::guarantee_control g(control);
    std::array<QString, 4> out;
    bool done = false;
    // Runs from term 4 down to term 1, because a term moved to the booking date ends the list for
    // the lower-numbered ones. Counting upwards would drop the wrong terms.
    for (int t = 3; t >= 0; --t) {
        const QString days = g.text(g.cancel_days_slot(t + 1));
        QString pct = g.text(g.cancel_percent_slot(t + 1));
        if (done || !g.cancel_filled(t + 1))
            continue;
        if (t == 3)
            pct = pct.trimmed();
        xbase::date day = arrival.add_days(-g.cancel_days(t + 1));
        // A term cannot start before the booking was made. A day equal to the booking date also
        // counts as reached and ends the list. With an empty booking date nothing is moved and all
        // filled terms appear.
        if (!booked.empty() && day <= booked) {
            day = booked;
            if (t >= 1)
                done = true;
        }
        out[size_t(t)] = xbase::dtoc(day, set) + u' ' + pct + u'%' + QStringLiteral(" (") + days.trimmed() + u')';
    }
    return out;
}

// --- the page ---------------------------------------------------------------------------------

struct terms_page::controls {
    path* d_count = nullptr;
    QTabWidget* frame = nullptr;   // Pageframe1, two pages without tabs
    nelvcmdbutton* cmddate1 = nullptr;
    QLabel* d_cardstatus = nullptr;

    // In the arrays the index is the number in the control's name less one: pinad[0] is i_pinad1.
    // The pointers are filled while build() places the page and are null before that.
    hooked<nelvtextbox>* pinad[3] = {};
    hooked<nelvtextbox>* pinadd[3] = {};
    hooked<nelvcombobox>* pinadc[3] = {};
    nelvcheckbox* pinadl[3] = {};
    nelvcmdbutton* cmdtax[3] = {};
    hooked<nelvcombobox>* i_st_conf = nullptr;
    hooked<nelvtextbox>* i_st_confd = nullptr;
    hooked<nelvtextbox>* i_canceld = nullptr;
    nelvcheckbox* i_cancell = nullptr;
    hooked<nelvtextbox>* canceld[3] = {};
    percent_box* cancelp[3] = {};
    // The four lines of a guarantee's own terms. They and stage_inputs take turns: show_guarantee
    // shows one set and hides the other.
    shown* d_canceld[4] = {};
    hooked<nelvtextbox>* i_expire = nullptr;
    hooked<nelvtextbox>* i_creditdue = nullptr;
    balance_box* i_pinad = nullptr;
    balance_box* i_creditopen = nullptr;
    nelvcombobox* i_pinadc = nullptr;
    nelvcombobox* i_creditc = nullptr;
    nelvcombobox* i_guarantee = nullptr;
    nelvdescript* d_guarantee = nullptr;
    free_picker* i_cxl = nullptr;
    nelvdescript* d_cxl = nullptr;
    nelvcmdbutton* cmdref = nullptr;
    // the inputs a guarantee's terms hide, with whether their configuration hides them
    std::vector<QWidget*> stage_inputs;

    nelvgridbase* i_grid1 = nullptr;
    nelvcmdbutton* i_cmdAdd = nullptr;
    nelvcmdbutton* i_cmdDel = nullptr;
    hooked<nelvtextbox>* i_bvalue = nullptr;
};

// What the card driver sees of the page while it runs: the terminal's prompts in the page's
// status line, and whether anyone watches.
class terms_page::card_host : public devices::card_host {
public:
    explicit card_host(terms_page& page) : page_(page) {}
    void status(const QString& text) override
    {
        page_.c_->d_cardstatus->setText(text);
        page_.c_->d_cardstatus->setVisible(!text.isEmpty());
        // Lets the label repaint while the card call holds the program. Clicks and keys stay
        // queued meanwhile, so no button of the form can start a second action in the middle of
        // the call.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Counts as unattended when the program was started automatically or when the form is not on
    // screen, since nobody could then answer a prompt.
    bool unattended() const override { return framework::g().run.g_autostart || !page_.form_.isVisible(); }

private:
    terms_page& page_;
};

terms_page::terms_page(nelvform& form, QWidget* host)
    : forms::form_page(form, host, QString::fromLatin1(page_class)), c_(std::make_unique<controls>())
{
    // Null when the form does not implement stay_host. hq() then answers null, which its callers
    // test, and noroomcheck() falls back to the form's property of that name.
    host_ = dynamic_cast<stay_host*>(&form);
    build();
}

// Defined here and not in the header because destroying c_ needs the complete type controls, which
// exists in this file alone.
terms_page::~terms_page() = default;

db::cursor& terms_page::head() const { return form_.session().at(QStringLiteral("s_reser")); }

// Answers null when no cursor of that alias is found, so callers test the pointer and mostly
// on_row() too. head() hands out a reference instead and suits steps that cannot work without the
// reservation head.
db::cursor* terms_page::cursor(const char* alias) const { return form_.session().find(QString::fromLatin1(alias)); }

f_hq* terms_page::hq() const { return host_ ? &host_->hq() : nullptr; }

bool terms_page::noroomcheck() const
{
    return host_ ? host_->noroomcheck() : form_.property("noroomcheck").toBool();
}

bool terms_page::page_shown() const { return form_.active_page() == forms::page_number<terms_page>(); }

// A field the cursor does not have, or a cursor that stands on no row, counts as unmodified, so no
// lock is set on the strength of it.
bool terms_page::modified(const QString& field) const
{
    const db::cursor& h = head();
    const int i = h.index_of(field);
    return i >= 0 && h.on_row() && h.field_changed(i);
}

// Ticks the lock once the field differs from what was read, so that a value typed by hand is
// marked as such. The lock box is found by name: lock "cancell" belongs to control "i_cancell". An
// unmodified field leaves an existing lock alone.
void terms_page::lock_when_modified(const QString& field, const QString& lock)
{
    // An already set lock is not written again, but its box is refreshed in either case.
    if (modified(field) && !head().logical(lock))
        head().replace(lock, xbase::value(true));
    if (forms::form_control* c = forms::find_control(this, QStringLiteral("i_") + lock))
        c->refresh();
}

void terms_page::lock_deposit(int deposit, const QString& field)
{
    // A deposit is locked only with a due date: its amount or currency typed without one,
    // or its date typed and cleared again, leave the lock as it was read.
    const QString lock = QStringLiteral("pinad%1l").arg(deposit);
    db::cursor& h = head();
    if (h.on_row() && h.day(QStringLiteral("pinad%1d").arg(deposit)).empty()) {
        // Puts back the lock as it was read. An old value that is not logical, such as null,
        // counts as not locked. Example: an amount typed into pinad1 while pinad1d is empty leaves
        // pinad1l at its old value; with a date present the same amount sets pinad1l.
        const xbase::value was = h.old_value(h.index_of(lock));
        h.replace(lock, xbase::value(was.is_logical() && was.logical()));
        if (forms::form_control* c = forms::find_control(this, QStringLiteral("i_") + lock))
            c->refresh();
        return;
    }
    lock_when_modified(field, lock);
}

// Has the engine bring the due-date rows of this type in line with the head, then shows the grid
// again. Call it after the head's fields are written, since the engine is given just the type.
// Without an engine the rows stay as they are.
void terms_page::dates(const QString& type)
{
    if (f_hq* e = hq())
        e->dates(type);
    if (c_->i_grid1)
        c_->i_grid1->refresh_grid();
}

// --- layout -----------------------------------------------------------------------------------

namespace {

using forms::page_item;

// A control made hidden: a prompt or description that configuration finds by its name, or a
// display the page shows once it has something to show.
template <class T>
page_item hidden(const QString& name)
{
    return forms::make<T>(name).then([](QWidget* w) { w->hide(); });
}

// A prompt whose row also rules the input `second` (its lock or its currency); hidden where
// the input stands beside another's prompt.
page_item prompt_ruling(const QString& row, const QString& second, bool shown = true)
{
    return forms::make<nelvprompt>(row).then<nelvprompt>([second, shown](nelvprompt* w) {
        w->secondprops = second;
        if (!shown)
            w->hide();
    });
}

page_item date(const QString& field) { return forms::text(field).min_width(130).width(140); }

// A lock box: clicked, never on the keyboard's road.
page_item lock(const QString& field)
{
    return forms::check(field).then([](QWidget* w) { w->setFocusPolicy(Qt::ClickFocus); });
}

}  // namespace

page_item terms_page::button(const QString& name, std::function<void()> click, const QString& second)
{
    // `second` names the caption of a second face, which show_face(2) turns to; cmddate1 is the
    // one button here that uses it. The page is the context object of the connection, so the click
    // is disconnected when the page is destroyed.
    return forms::make<nelvcmdbutton>(name, second).then<nelvcmdbutton>([this, click = std::move(click)](nelvcmdbutton* b) {
        b->init_texts(form_.nelv1);   // the page comes after the form's start, which reads the others
        connect(b, &QPushButton::clicked, this, click);
    });
}

// The header, the two inner pages, the card terminal's status line and the button that
// turns between the inner pages.
void terms_page::build()
{
    using namespace forms;
    controls& c = *c_;
    // Has to exist before the layout below asks it for its line, and before its i_reg gets the
    // refresh hook.
    header_ = std::make_unique<page_header>(form_, false);
    page_item status = widget([](QWidget* parent) -> QWidget* {
        auto* l = new QLabel(parent);
        l->setObjectName(QStringLiteral("d_cardstatus"));
        // The card driver supplies this text, so it is shown literally and not read as rich text.
        l->setTextFormat(Qt::PlainText);
        l->hide();
        return l;
    });
    page_builder(form_).place(
        *this, stack({row(QString(), {header_->line().stretch(1), make<path>(QStringLiteral("d_count")).into(c.d_count)}),
                      inner_pages().stretch(1),
                      row(QString(), {status.stretch(1).into(c.d_cardstatus), stretch(),
                                      button(QStringLiteral("cmddate1"), [this] { show_inner_page(inner_page() == 1 ? 2 : 1); },
                                             QStringLiteral("cmddate2"))
                                          .into(c.cmddate1)})})
                   .margins(6, 6, 6, 6)
                   .spacing(4));
    // The page's refresh starts at its first control, the number of the header: before any
    // other control shows its field, the deposits and cancellation dates are derived.
    if (auto* first = dynamic_cast<forms::input_rule*>(header_->i_reg))
        first->on_refreshed = [this] {
            // Deriving writes into the head, so it is held back while another page is in front,
            // outside edit mode and while code drives the form.
            if (page_shown() && editing() && !noroomcheck())
                derive();
        };
    // The descriptions are created together with their pickers, so they can be looked up by name
    // only once the layout has been placed.
    c.d_guarantee = findChild<nelvdescript*>(QStringLiteral("d_guarantee"));
    c.d_cxl = findChild<nelvdescript*>(QStringLiteral("d_cxl"));
    // Collected after placing, since the pointers are null until then. The three stages add their
    // date and percentage below.
    c.stage_inputs = {c.i_canceld, c.i_cancell};
    for (int k = 0; k < 3; ++k) {
        c.stage_inputs.push_back(c.canceld[k]);
        c.stage_inputs.push_back(c.cancelp[k]);
        c.cmdtax[k]->hide();
    }
}

// Pageframe1: the terms (Page1) and the due dates (Page2), turned by cmddate1.
page_item terms_page::inner_pages()
{
    return forms::widget([this](QWidget* parent) -> QWidget* {
        auto* frame = new QTabWidget(parent);
        frame->setObjectName(QStringLiteral("Pageframe1"));
        // With the tabs hidden, cmddate1 is the user's way between the two inner pages, and its
        // caption is kept in step by show_inner_page.
        frame->tabBar()->hide();
        frame->setDocumentMode(true);
        c_->frame = frame;
        forms::form_builder pages(form_, *frame, QStringLiteral("s_reser"), QStringLiteral("reg"));
        QWidget* terms_host = pages.new_page(QString());
        QWidget* dates_host = pages.new_page(QString());
        pages.place(*terms_host, terms());
        pages.place(*dates_host, dates());
        return frame;
    });
}

// Two blocks whose rows line up: the payments on the left, the cancellation and the card on
// the right; the focus goes down the left block first.
page_item terms_page::terms()
{
    using namespace forms;
    // The prompt columns (stretch 0) keep their width, and the two input columns share the
    // remaining space equally.
    return stack({blocks({grid(payment_rows()), grid(cancellation_rows())}).column_stretch({0, 1, 0, 1}).spacing(6, 3), stretch()})
        .margins(4, 4, 4, 4);
}

// Deposit k + 1: amount, lock, due date, currency and its posting button.
page_item terms_page::deposit(int k)
{
    using namespace forms;
    controls& c = *c_;
    const QString n = QString::number(k + 1);
    // Stays empty for the third deposit, so changing its currency sets no lock. Deposits 1 and 2
    // go through lock_deposit, which asks for a due date first.
    std::function<void()> currency_valid;
    if (k < 2)
        currency_valid = [this, k] { lock_deposit(k + 1, QStringLiteral("pinad%1c").arg(k + 1)); };
    return row(QString(),
               {forms::text(QStringLiteral("pinad") + n)
                    .width(110)
                    .valid([this, k] { deposit_amount_valid(k + 1); })
                    .refreshed([this, k] { blank_when_zero(*c_->pinad[k]); })
                    .into(c.pinad[k]),
                lock(QStringLiteral("pinad%1l").arg(n)).into(c.pinadl[k]),
                prompt_ruling(QStringLiteral("pinad%1d").arg(n), QStringLiteral("i_pinad%1c").arg(n), false),
                date(QStringLiteral("pinad%1d").arg(n)).valid([this, k] { deposit_date_valid(k + 1); }).into(c.pinadd[k]),
                picker(QStringLiteral("pinad%1c").arg(n)).no_description().width(80).valid(std::move(currency_valid)).into(c.pinadc[k]),
                hidden<nelvdescript>(QStringLiteral("d_pinad%1c").arg(n)),
                button(QStringLiteral("i_cmdtax") + n,
                       [this, k] {
                           // Buttons 1 and 2 post their own deposit. The third one posts all three
                           // together.
                           if (k < 2)
                               post_deposit(k + 1);
                           else
                               post_all_deposits();
                       })
                    .into(c.cmdtax[k]),
                stretch()});
}

// A balance: its amount (the head's or the cash program's), its currency and its note. The
// balance is shown once the currency has shown the head's, so that the cash program's
// answer stands over both.
page_item terms_page::balance(const QString& field, const QString& currency, const QString& info, bool prepayment)
{
    using namespace forms;
    controls& c = *c_;
    std::vector<page_item> line{forms::text(field).as<balance_box>().width(110).into(prepayment ? c.i_pinad : c.i_creditopen),
                                picker(currency)
                                    .no_description()
                                    .width(80)
                                    .refreshed([this, prepayment] { show_balance(prepayment); })
                                    .into(prepayment ? c.i_pinadc : c.i_creditc),
                                hidden<nelvdescript>(QStringLiteral("d_") + currency)};
    if (prepayment)
        line.push_back(hidden<nelvprompt>(info));
    line.push_back(forms::text(info).stretch(1));
    return row(QString(), std::move(line));
}

// The left block: deposits, confirmation, expiry, credit, balances, second match code.
std::vector<std::vector<page_item>> terms_page::payment_rows()
{
    using namespace forms;
    controls& c = *c_;
    std::vector<std::vector<page_item>> rows;
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        rows.push_back({prompt_ruling(QStringLiteral("pinad") + n, QStringLiteral("i_pinad%1l").arg(n)), deposit(k)});
    }
    rows.push_back({label(QStringLiteral("st_conf")),
                    row(QString(), {picker(QStringLiteral("st_conf")).valid([this] { st_conf_valid(); }).into(c.i_st_conf),
                                    date(QStringLiteral("st_confd")).valid([this] { st_confd_valid(); }).into(c.i_st_confd)})});
    rows.push_back({label(QStringLiteral("expire")),
                    row(QString(), {date(QStringLiteral("expire")).valid([this] { expire_valid(); }).into(c.i_expire),
                                    lock(QStringLiteral("expirel")), stretch()})});
    rows.push_back({label(QStringLiteral("creditdue")),
                    row(QString(), {date(QStringLiteral("creditdue")).valid([this] { creditdue_valid(); }).into(c.i_creditdue),
                                    lock(QStringLiteral("creditduel")), stretch()})});
    rows.push_back({label(QStringLiteral("creditopen")),
                    balance(QStringLiteral("creditopen"), QStringLiteral("creditc"), QStringLiteral("crediti"), false)});
    rows.push_back({label(QStringLiteral("pinad")), balance(QStringLiteral("pinad"), QStringLiteral("pinadc"), QStringLiteral("pinadi"), true)});
    rows.push_back({prompt_ruling(QStringLiteral("match21"), QStringLiteral("i_match2")), forms::text(QStringLiteral("match2"))});
    return rows;
}

// The right block: guarantee, cancellation date and stages (or the guarantee's terms), the
// cancellation window, the card authorisation.
std::vector<std::vector<page_item>> terms_page::cancellation_rows()
{
    using namespace forms;
    controls& c = *c_;
    std::vector<std::vector<page_item>> rows;
    // Choosing another code and merely refreshing the picker both end in show_guarantee, so the
    // stages or the guarantee's terms match the code after a change of reservation as well.
    page_item guarantee = picker(QStringLiteral("guarantee"))
                              .valid([this] {
                                  c_->d_guarantee->refresh();
                                  show_guarantee();
                              })
                              .refreshed([this] { show_guarantee(); })
                              .into(c.i_guarantee);
    rows.push_back({label(QStringLiteral("guarantee")), row(QString(), {std::move(guarantee)})});
    rows.push_back({prompt_ruling(QStringLiteral("canceld"), QStringLiteral("i_cancell")),
                    row(QString(), {date(QStringLiteral("canceld")).valid([this] { canceld_valid(); }).into(c.i_canceld),
                                    lock(QStringLiteral("cancell")).into(c.i_cancell), stretch()})});
    // The three stages share one lock: a changed date or percentage in any of them ticks cancell,
    // the same lock that canceld uses. The number is captured by value because the handlers
    // outlive the loop.
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        rows.push_back({label(QStringLiteral("canceld") + n),
                        row(QString(), {date(QStringLiteral("canceld") + n)
                                            .valid([this, n] { lock_when_modified(QStringLiteral("canceld") + n, QStringLiteral("cancell")); })
                                            .into(c.canceld[k]),
                                        hidden<nelvprompt>(QStringLiteral("cancelp") + n),
                                        forms::text(QStringLiteral("cancelp") + n)
                                            .as<percent_box>()
                                            .width(60)
                                            .valid([this, n] { lock_when_modified(QStringLiteral("cancelp") + n, QStringLiteral("cancell")); })
                                            .into(c.cancelp[k]),
                                        stretch()})});
    }
    // the four terms of a guarantee, shown in place of the stages
    for (int k = 0; k < 4; ++k)
        rows.push_back({space(0), hidden<shown>(QStringLiteral("d_canceld%1").arg(k + 1)).into(c.d_canceld[k])});
    rows.push_back({hidden<nelvprompt>(QStringLiteral("cxl")),
                    row(QString(), {picker(QStringLiteral("cxl"))
                                        .unbound()
                                        .as<free_picker>()
                                        .valid([this] { cxl_valid(); })
                                        .refreshed([this] { show_cxl(); })
                                        .into(c.i_cxl)})});
    for (const char* f : {"authamount", "authid", "authtoken"})
        rows.push_back({label(QString::fromLatin1(f)), forms::text(QString::fromLatin1(f))});
    rows.push_back({space(0), button(QStringLiteral("cmdref"), [this] { preauthorise(); }).align(Qt::AlignLeft).into(c.cmdref)});
    return rows;
}

namespace {

// The due dates' cells: the type's description, the dates, the ticks as tick boxes. A tick
// is clicked into its rule (confirm_date_cell); a typed date of an automatic row is undone.
class dates_delegate : public QStyledItemDelegate {
public:
    // The grid becomes the Qt parent and deletes the delegate. Handing a delegate to a view does
    // not transfer ownership by itself.
    dates_delegate(terms_page& page, nelvgridbase& grid, std::function<QString(const QString&)> describe)
        : QStyledItemDelegate(&grid), page_(page), grid_(grid), describe_(std::move(describe))
    {}
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        const QString field = field_of(i);
        // Column 0 has to be datetype: the type read here decides the description and the colour
        // of the whole row.
        const QString type = grid_.model_().value_at(i.row(), 0).text();
        if (field == QLatin1String("datetype")) {
            o->text = describe_(type);
        } else if (tick(field)) {
            // The tick is drawn from the cell's logical value and the text is cleared, so that the
            // value does not also appear as a word beside the box.
            o->features |= QStyleOptionViewItem::HasCheckIndicator;
            o->checkState = grid_.model_().value_at(i.row(), i.column()).logical() ? Qt::Checked : Qt::Unchecked;
            o->text.clear();
            if (!editable())
                o->state &= ~QStyle::State_Enabled;
        } else if (field == QLatin1String("termdate") && !current(i)) {
            // Type "95" rows carry dates typed by hand: blue while the grid can be edited, dark
            // blue otherwise. Dates of other types are black. The current row is left out, so that
            // it keeps its highlight colours.
            const bool manual = type == QLatin1String("95");
            o->palette.setColor(QPalette::Text, !manual ? QColor(0, 0, 0) : editable() ? QColor(0, 0, 255) : QColor(0, 0, 128));
        }
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        const QString field = field_of(i);
        // Returning null makes Qt open no editor. Ticks change through editorEvent instead, and
        // the type and the two reminder columns are for display.
        if (tick(field) || field == QLatin1String("datetype") || field == QLatin1String("remindd") || field == QLatin1String("remindl"))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, o, i);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& i) const override
    {
        // Both the check and the write act on the cursor's current row, so the cursor has to be
        // moved to the edited row first. If it cannot get there the typed text is dropped.
        if (!grid_.model_().go_row(i.row()))
            return;
        if (field_of(i) == QLatin1String("termdate") && !page_.date_cell_takes(field_of(i)))
            return;   // typing into an automatic row's date is undone
        QStyledItemDelegate::setModelData(editor, model, i);
    }
    bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& o, const QModelIndex& i) override
    {
        const QString field = field_of(i);
        // Toggles on mouse release or the space bar. The row is made current first because
        // confirm_date_cell writes into the current row of s_dates. Returning true ends the event
        // here, so the base class does not handle the same click again.
        if (tick(field) && editable()
            && (e->type() == QEvent::MouseButtonRelease
                || (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space))) {
            if (grid_.model_().go_row(i.row()))
                page_.confirm_date_cell(field, xbase::value(!grid_.model_().value_at(i.row(), i.column()).logical()));
            return true;
        }
        return QStyledItemDelegate::editorEvent(e, model, o, i);
    }

private:
    QString field_of(const QModelIndex& i) const { return grid_.model_().fields().value(i.column()); }
    static bool tick(const QString& field) { return field == QLatin1String("closed") || field == QLatin1String("autoctrl"); }
    // The delegate takes the grid's edit triggers as the sign of edit mode. Whatever locks the
    // grid has to set NoEditTriggers, or the ticks stay clickable.
    bool editable() const { return grid_.editTriggers() != QAbstractItemView::NoEditTriggers; }
    bool current(const QModelIndex& i) const { return grid_.model_().record_at(i.row()) == grid_.model_().highlight(); }
    terms_page& page_;
    nelvgridbase& grid_;
    std::function<QString(const QString&)> describe_;
};

class dates_grid : public nelvgridbase {
public:
    using nelvgridbase::nelvgridbase;
    std::function<void(const QPoint&)> menu;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // indexAt expects viewport coordinates, hence the mapping from the global position. The
        // menu opens on the first column alone.
        const QModelIndex i = indexAt(viewport()->mapFromGlobal(e->globalPos()));
        if (i.isValid() && i.column() == 0 && menu) {
            // Makes the clicked row current before the menu runs, since the handler reads the
            // cursor's record number to learn which row was meant.
            model_().go_row(i.row());
            menu(e->globalPos());
        }
    }
};

}  // namespace

// The due dates' grid, its buttons, the booking date, cancellation date and booking value.
page_item terms_page::dates()
{
    using namespace forms;
    controls& c = *c_;
    page_item grid = widget([this](QWidget* parent) -> QWidget* {
        auto* grid = new dates_grid(QStringLiteral("i_grid1"), QStringLiteral("s_dates"), parent, QStringLiteral("s_reser_dates"));
        c_->i_grid1 = grid;
        // datetype has to stay the first column: the delegate reads the type from column 0, and
        // the context menu opens there.
        grid->add_columns({{"datetype", 160}, {"termdate", 120}, {"closed", 60}, {"autoctrl", 60}, {"remindd", 90}, {"remindl", 50}, {"terminfo", 240}});
        grid->setItemDelegate(new dates_delegate(*this, *grid, [this](const QString& type) {
            // An unknown type or one with a blank description is shown as a single blank and not
            // as its bare code.
            if (!form_.nelv1.code(QStringLiteral("datetype"), xbase::value(type)))
                return QStringLiteral(" ");
            const QString d = form_.nelv1.code_descript(QStringLiteral("datetype"), xbase::value(type));
            return d.trimmed().isEmpty() ? QStringLiteral(" ") : d;
        }));
        grid->menu = [this](const QPoint& where) {
            db::cursor* d = cursor("s_dates");
            if (!editing() || !d)
                return;
            // Noted before the menu runs, because its entries can leave s_dates on another record.
            // 0 means that no record was clicked, and the cursor is then left where it is.
            const long long clicked = d->recno();
            if (desk_api::row_menus::popup003(form_.nelv1, form_.session(), where) == 2 && clicked != 0 && d->go_record(clicked))
                d->skip(1);   // the grid stands on the row after the one clicked
            c_->i_grid1->refresh_grid();
        };
        return grid;
    });
    std::vector<page_item> line{button(QStringLiteral("i_cmdAdd"), [this] { add_date(); }).into(c.i_cmdAdd),
                                button(QStringLiteral("i_cmdDel"), [this] { delete_date(); }).into(c.i_cmdDel), space(16)};
    for (const char* f : {"bdate", "cancelled"}) {
        line.push_back(label(QString::fromLatin1(f)));
        line.push_back(forms::text(QString::fromLatin1(f)).width(120));
    }
    line.push_back(label(QStringLiteral("bvalue")));
    line.push_back(forms::text(QStringLiteral("bvalue")).width(120).refreshed([this] { blank_when_zero(*c_->i_bvalue); }).into(c.i_bvalue));
    line.push_back(stretch());
    return stack({grid.stretch(1), row(QString(), std::move(line))}).margins(4, 4, 4, 4);
}

// --- display ----------------------------------------------------------------------------------

void terms_page::start_page()
{
    c_->i_grid1->start();
    refresh_page();
}

void terms_page::refresh_page()
{
    forms::refresh_controls(this);
    header_->refresh();
    // Comes last because the refresh above can derive new deposit amounts and dates, and these
    // decide which posting buttons are visible.
    show_tax_buttons();
}

void terms_page::derive()
{
    // Without an engine nothing is derived, and the head's stored deposits and cancellation dates
    // are shown as they are.
    f_hq* e = hq();
    if (!e)
        return;
    e->allpath({&f_hq::pinad});
    e->cancel();
}

void terms_page::show_inner_page(int page)
{
    controls& c = *c_;
    // Any number other than 2 leads to the first inner page. The target is refreshed before it is
    // turned up, so that it does not appear with old values.
    const int to = page == 2 ? 1 : 0;
    forms::refresh_controls(c.frame->widget(to));
    c.frame->setCurrentIndex(to);
    c.cmddate1->show_face(to == 1 ? 2 : 1);
    if (to == 1)
        c.i_grid1->setFocus();
}

int terms_page::inner_page() const { return c_->frame->currentIndex() + 1; }

void terms_page::show_tax_buttons()
{
    controls& c = *c_;
    db::cursor* h = cursor("s_reser");
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        // A deposit can be posted once it has both an amount and a due date: 100 in pinad2 with an
        // empty pinad2d keeps i_cmdtax2 hidden. A button that configuration hides stays hidden.
        // The button may show outside edit mode, where its click does nothing.
        const bool filled = h && h->on_row() && !h->number(QStringLiteral("pinad") + n).is_zero()
                            && !h->day(QStringLiteral("pinad%1d").arg(n)).empty();
        c.cmdtax[k]->setVisible(filled && !c.cmdtax[k]->invisible);
    }
}

void terms_page::show_guarantee()
{
    controls& c = *c_;
    db::cursor* h = cursor("s_reser");
    const QString code = h && h->on_row() ? h->text(QStringLiteral("guarantee")) : QString();
    // The lookup leaves nelv1 on the code's row, and control() below reads from that row, so no
    // other lookup may come between them. A blank or unknown code counts as a guarantee without
    // terms and brings the stages back.
    const bool found = !code.trimmed().isEmpty() && form_.nelv1.code(QStringLiteral("guarantee"), xbase::value(code));
    const QString control = found ? form_.nelv1.control() : QString();
    if (found && has_cancellation_terms(control)) {
        for (QWidget* i : c.stage_inputs)
            i->hide();
        db::cursor* p = cursor("s_reser_p");
        xbase::date arrival = h->day(QStringLiteral("arrival"));
        // A reservation with a single path takes the arrival of that path, provided the current
        // s_reser_p row belongs to it. With several paths, or with a path of another reservation
        // under the cursor, the head's arrival counts.
        if (h->number(QStringLiteral("count")).to_int() == 1 && p && p->on_row()
            && house_ident(*p) == house_ident(*h))
            arrival = p->day(QStringLiteral("arrival"));
        const auto texts = cancellation_terms(control, arrival, h->day(QStringLiteral("bdate")), form_.session().settings());
        for (int k = 0; k < 4; ++k) {
            c.d_canceld[k]->set_value(xbase::value(texts[size_t(k)]));
            c.d_canceld[k]->show();
        }
        return;
    }
    for (QWidget* i : c.stage_inputs) {
        const auto* props = dynamic_cast<forms::input_props*>(i);
        // Inputs that configuration hides stay hidden when the stages return. Showing them all
        // would undo that setting.
        i->setVisible(!(props && props->invisible));
    }
    for (shown* d : c.d_canceld) {
        // Emptied as well as hidden, so that no term of the previous guarantee remains in the
        // line.
        d->set_value(xbase::value(QString()));
        d->hide();
    }
}

void terms_page::show_balance(bool prepayment)
{
    controls& c = *c_;
    balance_box* box = prepayment ? c.i_pinad : c.i_creditopen;
    nelvcombobox* cur = prepayment ? c.i_pinadc : c.i_creditc;
    db::cursor* firm = cursor("s_firm");
    // nelvpos_st of the house chooses the source. "1" asks the cash program and locks both inputs
    // in edit mode. "0" keeps the head's balance but locks the inputs in edit mode. Anything else,
    // a missing house row included, leaves the inputs as they are.
    const QString mode = firm && firm->on_row() ? firm->text(QStringLiteral("nelvpos_st")) : QString();
    if (mode != QLatin1String("1")) {
        if (mode == QLatin1String("0") && editing()) {
            box->setEnabled(false);
            cur->setEnabled(false);
        }
        return;
    }
    // Linked to the cash program: its balance, never the head's.
    if (editing()) {
        box->setEnabled(false);
        cur->setEnabled(false);
    }
    // The cash program is asked only for a user who is looking at the page. Refreshes in the
    // background or driven by code leave the boxes as they are.
    if (!page_shown() || noroomcheck())
        return;
    auto missing = [&] {
        box->show_marker(interface_missing());
        show_currency(*cur, QStringLiteral("    "));
    };
    engines::prices::cash_program& program = engines::prices::cash_program_for(form_.session().inst().root());
    db::cursor& h = head();
    const auto& g = framework::g();
    const std::optional<engines::prices::balance_answer> answer = engines::prices::ask_balance(
        program,
        {g.user.g_user, g.user.g_seclevel, firm->text(QStringLiteral("nelvpos_no")), firm->text(QStringLiteral("nelvpos_dr")),
         firm->text(prepayment ? QStringLiteral("account_p") : QStringLiteral("account_c")), prepayment, h.text(QStringLiteral("reg")),
         form_.session().inst().root()},
        QStringLiteral("s_reser"));
    if (!answer) {
        // A failed query shows that it failed, never a balance of another reservation.
        missing();
        return;
    }
    const engines::prices::balance_answer& a = *answer;
    // Set as plain text with two decimals, so 250 appears as "250.00". The head's own balance
    // field is not written.
    box->setText(xbase::str(a.amount, 13, 2).trimmed());
    show_currency(*cur, a.currency);
}

void terms_page::show_cxl()
{
    controls& c = *c_;
    db::cursor* h = cursor("s_reser");
    // Without a current reservation the number counts as 0, and the picker is set to "00".
    const long long w = h && h->on_row() ? h->number(QStringLiteral("cancelw")).to_int() : 0;
    c.i_cxl->set_value(xbase::value(two_digits(w)));
    c.d_cxl->refresh();
}

// --- steps ------------------------------------------------------------------------------------

void terms_page::deposit_date_valid(int deposit)
{
    // Indexed by the deposit number less one: deposit 1 has due-date type 10, deposit 2 type 15
    // and deposit 3 type 17. A number outside 1 to 3 would read past the table.
    static const char* const types[3] = {"10", "15", "17"};
    const QString n = QString::number(deposit);
    dates(QString::fromLatin1(types[deposit - 1]));
    lock_deposit(deposit, QStringLiteral("pinad%1d").arg(n));
    show_tax_buttons();
}

void terms_page::deposit_amount_valid(int deposit)
{
    const QString n = QString::number(deposit);
    // The amount of the third deposit sets no lock. Its date does, through deposit_date_valid.
    if (deposit < 3)
        lock_deposit(deposit, QStringLiteral("pinad") + n);
    show_tax_buttons();
}

void terms_page::st_conf_valid()
{
    db::cursor& h = head();
    // A confirmation date stands only beside a confirmation status. Clearing the status clears the
    // date, and st_confd_valid undoes a date typed while the status is blank.
    if (h.text(QStringLiteral("st_conf")).trimmed().isEmpty()) {
        h.replace(QStringLiteral("st_confd"), xbase::value(xbase::date()));
        c_->i_st_confd->refresh();
    }
    dates(QStringLiteral("05"));
    if (f_hq* e = hq())
        e->color(QStringLiteral("  "));
}

void terms_page::st_confd_valid()
{
    db::cursor& h = head();
    if (h.text(QStringLiteral("st_conf")).trimmed().isEmpty()) {
        h.replace(QStringLiteral("st_confd"), xbase::value(xbase::date()));
        c_->i_st_confd->refresh();
    }
    dates(QStringLiteral("05"));
}

void terms_page::canceld_valid()
{
    db::cursor& h = head();
    // A cancellation date is kept only while st_cancel is "Y". Otherwise the typed date is cleared
    // at once, and the early return keeps the lock from being ticked for a date that no longer
    // exists.
    if (h.text(QStringLiteral("st_cancel")) != QLatin1String("Y")) {
        h.replace(QStringLiteral("canceld"), xbase::value(xbase::date()));
        c_->i_canceld->refresh();
        return;
    }
    lock_when_modified(QStringLiteral("canceld"), QStringLiteral("cancell"));
}

void terms_page::expire_valid()
{
    db::cursor& h = head();
    const QString st = h.text(QStringLiteral("st_expire"));
    // Two states allow an expiry date. In any other state the typed date is cleared and expirel is
    // left untouched.
    const bool kept = st == QLatin1String("Y") || st == QLatin1String("O");
    if (!kept) {
        h.replace(QStringLiteral("expire"), xbase::value(xbase::date()));
        c_->i_expire->refresh();
    }
    // Runs after the clearing, so that the due-date row of type 25 follows an emptied date as well
    // as a typed one.
    dates(QStringLiteral("25"));
    if (kept)
        lock_when_modified(QStringLiteral("expire"), QStringLiteral("expirel"));
}

void terms_page::creditdue_valid()
{
    db::cursor& h = head();
    const bool kept = h.text(QStringLiteral("st_credit")) == QLatin1String("Y");
    if (!kept) {
        h.replace(QStringLiteral("creditdue"), xbase::value(xbase::date()));
        c_->i_creditdue->refresh();
    }
    // Runs for a cleared date too, so the type 20 row does not keep a credit due date the head has
    // lost. The lock is ticked just for a date that was kept.
    dates(QStringLiteral("20"));
    if (kept)
        lock_when_modified(QStringLiteral("creditdue"), QStringLiteral("creditduel"));
}

void terms_page::cxl_valid()
{
    controls& c = *c_;
    db::cursor& h = head();
    const QString code = c.i_cxl->value().text().trimmed();
    // Text that is no number, a blank one included, gives 0. Comparing numbers instead of text
    // means that "07" against a stored 7 writes nothing.
    const long long chosen = code.toLongLong();
    if (chosen != h.number(QStringLiteral("cancelw")).to_int()) {
        h.replace(QStringLiteral("cancelw"), xbase::value(xbase::decimal(chosen)));
        c.d_cxl->refresh();
    }
}

// --- due dates --------------------------------------------------------------------------------

namespace {
bool automatic_type(const QString& type)
{
    // Types whose date comes from the reservation and not from typing into the grid. All but "30"
    // are passed to dates() by the rules above. A type missing from this list can have its date
    // typed in the grid.
    static const QStringList types = {QStringLiteral("05"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("17"),
                                      QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("30")};
    return types.contains(type);
}
}  // namespace

// Lets the delegate ask before it writes into the model. It applies the same test for termdate as
// confirm_date_cell, so the two have to be changed together.
bool terms_page::date_cell_takes(const QString& field) const
{
    db::cursor* d = cursor("s_dates");
    return d && d->on_row() && editing() && !(field == QLatin1String("termdate") && automatic_type(d->text(QStringLiteral("datetype"))));
}

// Writes a changed cell into the current row and answers whether the value stood. The grid is
// refreshed in either case, so a refused value disappears from the screen.
bool terms_page::confirm_date_cell(const QString& field, const xbase::value& v)
{
    db::cursor* d = cursor("s_dates");
    if (!d || !d->on_row() || !editing())
        return false;
    const QString type = d->text(QStringLiteral("datetype"));
    bool taken = true;
    if (field == QLatin1String("termdate")) {
        taken = !automatic_type(type);   // typing into an automatic row is undone at once
        if (taken)
            d->replace(field, v);
    } else if (field == QLatin1String("closed")) {
        if (type == QLatin1String("05")) {
            d->replace(field, v);
            // Closing the confirmation row confirms the reservation: the tick is carried into the
            // head as "Y", and removing it gives "N". The row and st_conf would otherwise
            // contradict each other.
            head().replace(QStringLiteral("st_conf"), xbase::value(v.logical() ? QStringLiteral("Y") : QStringLiteral("N")));
            c_->i_st_conf->refresh();
        } else if (type == QLatin1String("10") || type == QLatin1String("15") || type == QLatin1String("20")) {
            // Rows of the first two deposits and of the credit due date cannot be ticked off by
            // hand. The tick returns to its stored value, or to false on an added row, which has
            // nothing stored yet. Example: a stored false that is clicked to true ends as false,
            // and the method answers false.
            const int i = d->index_of(field);
            d->replace(field, d->is_added() ? xbase::value(false) : d->stored_value(i));
            taken = false;
        } else {
            d->replace(field, v);
        }
    } else if (field == QLatin1String("autoctrl") || field == QLatin1String("terminfo")) {
        d->replace(field, v);
    } else {
        // Columns without a rule here, such as the reminder date, accept no value.
        taken = false;
    }
    c_->i_grid1->refresh_grid();
    return taken;
}

QList<int> terms_page::date_menu_entries() const
{
    // Entry 1 is offered even without a current row. Entry 2 is there for rows of type "95" alone,
    // which date_menu_chosen tests again before it acts.
    QList<int> entries{1};
    db::cursor* d = cursor("s_dates");
    if (d && d->on_row() && d->text(QStringLiteral("datetype")) == QLatin1String("95"))
        entries << 2;
    return entries;
}

void terms_page::date_menu_chosen(int entry)
{
    db::cursor* d = cursor("s_dates");
    if (!d || !editing())
        return;
    engines::reservation::reser_rows rows(form_.session());
    // The entry numbers run opposite to the method names: entry 2 calls popup003_1, as delete_date
    // does, and entry 1 calls popup003_2, as add_date does.
    if (entry == 2 && d->text(QStringLiteral("datetype")) == QLatin1String("95")) {
        rows.popup003_1();
    } else if (entry == 1) {
        const long long clicked = d->recno();
        rows.popup003_2();
        // The grid stands on the row after the one clicked.
        if (clicked != 0 && d->go_record(clicked))
            d->skip(1);
    }
    c_->i_grid1->refresh_grid();
}

void terms_page::add_date()
{
    if (!editing() || !cursor("s_dates"))
        return;
    engines::reservation::reser_rows(form_.session()).popup003_2();
    c_->i_grid1->refresh_grid();
    c_->i_grid1->setFocus();
}

void terms_page::delete_date()
{
    db::cursor* d = cursor("s_dates");
    // Just a row of type "95" that belongs to the current reservation can go. Without this test a
    // cursor left on another reservation's row would lose that row. A refused click does nothing
    // and shows no message.
    if (!editing() || !d || !d->on_row() || house_ident(*d) != house_ident(head())
        || d->text(QStringLiteral("datetype")) != QLatin1String("95"))
        return;
    engines::reservation::reser_rows(form_.session()).popup003_1();
    c_->i_grid1->refresh_grid();
    c_->i_grid1->setFocus();
}

// --- posting deposits -------------------------------------------------------------------------

terms_billing* terms_page::billing() const
{
    QTabWidget* pages = forms::find_page_frame(&form_);
    // The billing page is the eleventh page, index 10. A frame with fewer pages answers null, and
    // so does a page that does not implement terms_billing; the callers then post nothing.
    if (!pages || pages->count() < 11)
        return nullptr;
    QWidget* page11 = pages->widget(10);
    return dynamic_cast<terms_billing*>(page11->findChild<QWidget*>(QString::fromLatin1(k_page_name), Qt::FindDirectChildrenOnly));
}

bool terms_page::current_bill_open() const
{
    db::cursor* j = cursor("s_jhead");
    // True when s_jhead stands on a bill of this reservation whose state is blank. The posting
    // methods test it after add_bill(), so that lines go onto neither a closed bill nor one of
    // another reservation.
    return j && j->on_row() && house_ident(*j) == house_ident(head()) && j->text(QStringLiteral("jstate")).trimmed().isEmpty();
}

QString terms_page::deposit_article(const QString& pseudo_field)
{
    // default_st belongs to the lookup just made, so it has to be read before another default is
    // fetched. When it is not set the article is an empty string.
    const xbase::value v = form_.nelv1.default_value(pseudo_field, xbase::value(QString()));
    return form_.nelv1.default_st ? v.text() : QString();
}

void terms_page::after_posting(const QStringList& types)
{
    // The callers have already emptied the posted dates and set creditdue, so the engine now works
    // from the new values.
    for (const QString& t : types)
        dates(t);
    form_.set_active_page(forms::page_number<desk_api::reser_pages::billing>());
}

void terms_page::post_deposit(int deposit)
{
    if (!editing())
        return;
    const QString n = QString::number(deposit);
    form_.set_active_page(forms::page_number<desk_api::reser_pages::billing>());
    // Painting stays off until the end of the method. The code between has no early return, and
    // one added there would leave the form frozen unless it switched painting on again.
    form_.setUpdatesEnabled(false);
    terms_billing* bill = billing();
    if (bill)
        bill->add_bill();
    // The deposit leaves the head only once an open bill of this reservation is there to take it.
    // Otherwise amount, date and locks stay unchanged.
    if (bill && current_bill_open()) {
        db::cursor& h = head();
        // The amount is read before the head is emptied below. Example: pinad1 of 200 due 1 May
        // becomes a bill line of 200, creditdue becomes 1 May and locked, and pinad1 and pinad1d
        // are cleared.
        bill->add_line(deposit_article(QStringLiteral("i_cmdtax") + n), h.number(QStringLiteral("pinad") + n));
        h.replace(QStringLiteral("creditdue"), xbase::value(h.day(QStringLiteral("pinad%1d").arg(n))));
        h.replace(QStringLiteral("creditduel"), xbase::value(true));
        h.replace(QStringLiteral("pinad%1d").arg(n), xbase::value(xbase::date()));
        h.replace(QStringLiteral("pinad") + n, xbase::value(xbase::decimal()));
        // Set for either deposit, so posting the second one locks both.
        h.replace(QStringLiteral("pinad1l"), xbase::value(true));
        if (deposit == 2)
            h.replace(QStringLiteral("pinad2l"), xbase::value(true));
        // Type 20 is included because creditdue has just taken over the deposit's date.
        after_posting({deposit == 1 ? QStringLiteral("10") : QStringLiteral("15"), QStringLiteral("20")});
        bill->set_payment(1, xbase::decimal());
        bill->focus_issue();
    }
    form_.setUpdatesEnabled(true);
}

void terms_page::post_all_deposits()
{
    f_hq* e = hq();
    db::cursor* j = cursor("s_jhead");
    if (!editing() || !e || !j)
        return;
    form_.set_active_page(forms::page_number<desk_api::reser_pages::billing>());
    form_.setUpdatesEnabled(false);
    db::cursor& h = head();
    // Runs before the walks below, which then work on the reservation's open bills.
    e->invoice();
    const QString key = house_ident(h);
    auto walk_open = [&](const std::function<void()>& body) {
        // The guard gives s_jhead its previous order back when a walk ends. The walk visits the
        // rows of this reservation by org, firm and ident and runs `body` for those with a blank
        // state, so `body` must not change these three fields. Returning true continues the scan
        // after a closed bill too.
        db::order_guard keep(j, QStringLiteral("ident"));
        j->set_order(QStringLiteral("ident"));
        j->scan_key({h.get(QStringLiteral("org")), h.get(QStringLiteral("firm")), h.get(QStringLiteral("ident"))}, [&](db::cursor& line) {
            if (line.text(QStringLiteral("jstate")).trimmed().isEmpty())
                body();
            return true;
        });
    };
    db::cursor* p = cursor("s_reser_p");
    const QString boardtype = p && p->on_row() ? p->text(QStringLiteral("boardtype")) : QString();
    QString guest_user02;
    if (db::cursor* g = cursor("s_guest"); g && g->on_row())
        guest_user02 = g->text(QStringLiteral("user02"));
    auto* reser = dynamic_cast<s_reser*>(&form_);
    // A host form that is not s_reser has no transaction code of its own, and "05" is used.
    const QString transact = reser ? reser->transact : QStringLiteral("05");
    walk_open([&] {
        e->splitrecords();
        j->replace(QStringLiteral("reg"), xbase::value(h.text(QStringLiteral("reg"))));
        j->replace(QStringLiteral("guest"), xbase::value(h.text(QStringLiteral("guest_i"))));
        j->replace(QStringLiteral("ruser04"), xbase::value(h.text(QStringLiteral("ruser04"))));
        j->replace(QStringLiteral("ruser05"), xbase::value(h.text(QStringLiteral("ruser05"))));
        j->replace(QStringLiteral("user02"), xbase::value(guest_user02));
        j->replace(QStringLiteral("boardtype"), xbase::value(boardtype));
        j->replace(QStringLiteral("transact"), xbase::value(transact));
    });
    xbase::decimal zero_rate;
    bool zero_found = false;
    walk_open([&] {
        // Only the first open bill whose jtax1 is zero supplies this amount; later ones are passed
        // over. It stays 0 when there is none, and the deposits then go onto a single line.
        if (!zero_found && j->number(QStringLiteral("jtax1")).is_zero()) {
            zero_rate = j->number(QStringLiteral("jgross1"));
            zero_found = true;
        }
        // Folds the second payment into the first: 50 and 30 become 80 and 0. The sum has to be
        // written before jpamount2 is cleared.
        j->replace(QStringLiteral("jpamount1"), xbase::value(j->number(QStringLiteral("jpamount1")) + j->number(QStringLiteral("jpamount2"))));
        j->replace(QStringLiteral("jpamount2"), xbase::value(xbase::decimal()));
    });
    {
        // The walks put back the earlier order and leave the cursor wherever they ended. The order
        // is set again and the cursor returned to this reservation's bills before add_bill() is
        // called.
        j->set_order(QStringLiteral("ident"));
        j->seek(key);
    }
    terms_billing* bill = billing();
    if (bill)
        bill->add_bill();
    if (bill && current_bill_open()) {
        // The total is split into two articles. Deposits of 100, 200 and 300 with a zero-rate
        // amount of 150 give a line of 450 and one of 150. A part that comes to zero gets no line.
        const xbase::decimal deposits = h.number(QStringLiteral("pinad1")) + h.number(QStringLiteral("pinad2")) + h.number(QStringLiteral("pinad3"));
        if (!(deposits - zero_rate).is_zero())
            bill->add_line(deposit_article(QStringLiteral("i_cmdtax3")), deposits - zero_rate);
        if (!zero_rate.is_zero())
            bill->add_line(deposit_article(QStringLiteral("i_cmdtax3n")), zero_rate);
        // Has to come before the loop, which clears pinad3d.
        h.replace(QStringLiteral("creditdue"), xbase::value(h.day(QStringLiteral("pinad3d"))));
        h.replace(QStringLiteral("creditduel"), xbase::value(true));
        for (int k = 1; k <= 3; ++k) {
            const QString n = QString::number(k);
            // Amounts 1 and 2 are cleared, while pinad3 keeps its amount. As its date is emptied,
            // show_tax_buttons hides the third button all the same.
            if (k < 3)
                h.replace(QStringLiteral("pinad") + n, xbase::value(xbase::decimal()));
            h.replace(QStringLiteral("pinad%1d").arg(n), xbase::value(xbase::date()));
            h.replace(QStringLiteral("pinad%1l").arg(n), xbase::value(true));
        }
        after_posting({QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("17"), QStringLiteral("20")});
        bill->set_payment(2, h.number(QStringLiteral("pinad")));
        bill->set_payment(1, xbase::decimal());
        bill->focus_issue();
    }
    form_.setUpdatesEnabled(true);
}

// --- card pre-authorisation -------------------------------------------------------------------

void terms_page::preauthorise()
{
    auto* bar = dynamic_cast<nelvbtns*>(form_.bar_widget());
    if (!bar)
        return;
    bool save_after = false;
    if (!bar->editmode()) {
        // The edit button's own checks: rights, the record lock, another's reservation.
        bar->cmdedit_click();
        if (!bar->editmode())
            return;
        // Set only when this call switched edit mode on. A user who was already editing keeps the
        // unsaved changes open and saves them personally.
        save_after = true;
    }
    nelv& n = form_.nelv1;
    const auto& g = framework::g();
    db::cursor& h = head();

    // The cash desk of the workstation and user, and its shift.
    QString desk = QStringLiteral("***");
    // Tried from the closest match to the widest: workstation with user, workstation alone, then
    // user alone with four blanks in place of the workstation. The first code found gives the desk
    // in the first three characters of its control string; without one the desk stays "***".
    for (const QString& code : {g.run.g_pos + u' ' + g.user.g_userpos, g.run.g_pos, QStringLiteral("    ") + g.user.g_userpos})
        if (n.code(QStringLiteral("pos"), xbase::value(code))) {
            desk = n.control().left(3);
            break;
        }
    QString shift;
    // Copied out at once, because the later lookup of "journalno" moves the same cursor to another
    // row.
    if (n.number(QStringLiteral("pos-") + desk.toLower()))
        shift = n.c_number().text(QStringLiteral("anumber")).trimmed();
    else
        n.errorm += QStringLiteral("Could not position c_number to POS ") + desk + QStringLiteral("\r\n");

    // Any text in errorm counts as a failure and keeps the terminal from being called, a missing
    // shift number included.
    bool failed = !n.errorm.isEmpty();
    if (n.errorm.isEmpty() && devices::card_driver_present(k_card_driver)) {
        std::unique_ptr<devices::card_terminal> driver = devices::make_card_driver(k_card_driver);
        framework::card_request r;
        db::cursor* bill = cursor("s_jhead");
        const bool own_bill = bill && bill->on_row() && house_ident(*bill) == house_ident(h);
        // The currency of the current bill is used if that bill belongs to this reservation.
        // Otherwise the installation's currency applies.
        r.currency = own_bill ? bill->text(QStringLiteral("currency")) : g.inst.g_currency;
        r.cents = 1;
        framework::card_prompt(n, QStringLiteral("msgbox47"), r);
        r.pause = framework::card_pause;
        card_host host(*this);
        const framework::card_outcome o = framework::card_call(driver.get(), host, r);
        // An empty text also hides the status line, whatever the outcome of the call was.
        host.status(QString());
        if (!o.ok) {
            failed = true;
            n.errorm += o.message + QStringLiteral("\r\n");
        } else if (!n.number(QStringLiteral("journalno"))) {
            failed = true;
            n.errorm += QStringLiteral("Could not get journal, journalno and journalpno from c_number\r\n");
        } else {
            // Stands on the "journalno" row found just above, from which the three journal values
            // of the log entry are read. It is looked up only after the terminal reported success,
            // so a failed or cancelled call reaches neither the counter nor the log.
            db::cursor& counter = n.c_number();
            framework::card_log_entry e;
            e.org = h.text(QStringLiteral("org"));
            e.firm = h.text(QStringLiteral("firm"));
            e.journal = counter.text(QStringLiteral("anumber")).left(2);
            e.journalno = counter.number(QStringLiteral("nnumber"));
            e.journalpno = counter.number(QStringLiteral("nnumber2"));
            e.jposno = desk;
            e.jdayno = shift;
            e.ccvcx = QStringLiteral("2");
            e.currency = r.currency;
            e.user = g.user.g_user;
            QString problem;
            if (!framework::card_log::append(form_.session(), e, *driver, problem)) {
                failed = true;
                framework::run_log::write(QStringLiteral("s_reser"), QStringLiteral("card log row not written: ") + problem);
                n.errorm += QStringLiteral("The card log could not be written: ") + problem + QStringLiteral("\r\n");
            }
        }
        // Comes after the log entry, which is given the driver to read from, and runs for failed
        // calls as well, so the details do not stay in the driver longer than needed.
        driver->clear_details();
    } else if (n.errorm.isEmpty()) {
        failed = true;
        n.errorm += QStringLiteral("The card terminal driver %1 was not found.\r\n").arg(k_card_driver);
    }

    if (save_after) {
        // The button's click can change errorm, so the messages of the card call are set aside and
        // put back for display.
        const QString kept = n.errorm;
        bar->cmdadd_click();
        n.errorm = kept;
    }
    if (failed) {
        // A call that the user broke off is no error worth a message: if "Cancelled" is the whole
        // text it is dropped silently. Together with another message it is shown.
        if (n.errorm.trimmed() == QLatin1String("Cancelled")) {
            n.errorm.clear();
        } else if (!n.errorm.isEmpty()) {
            m_errormsg::show_messages(n.errorm, true, QStringLiteral("s_reser"), &form_);
        }
    }
    refresh_page();
}

}  // namespace reservation
