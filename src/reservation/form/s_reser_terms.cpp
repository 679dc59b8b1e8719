/*
 * Builds and runs the form's terms page: one inner page holds deposits, confirmation, expiry,
 * credit, guarantee and cancellation, the other the grid of due dates. The controls work on the
 * s_reser row of the form's session, and the hooks set in build_terms (on_valid, on_refreshed,
 * show) lead back into methods of s_reser5. A step after input typically sets the field's lock,
 * passes a due-date type to f_hq and refreshes the grid. refresh_page first lets page_start derive
 * values, then refreshes the controls, then the header and the posting buttons. Posting moves
 * deposits from the head to a bill on page 11; preauthorise drives the card terminal and logs the
 * outcome.
 */
#include "reservation/form/s_reser_terms.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaProperty>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include "engines/cash_program.h"
#include "engines/cash_record.h"
#include "engines/f_hq.h"
#include "engines/reser_rows.h"
#include "framework/card_log.h"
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
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal.h"
#include "platform/os/clock.h"
#include "reservation/form/page_controls.h"
#include "reservation/form/page_header.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/s_reser_stay.h"
#include "desk_api/row_menus.h"

namespace reservation {

namespace {

// The billing page inside page 11 is looked up under this same name, so the name alone does not
// identify a page; billing() and terms_page() also check the type.
const char* const k_page_name = "page";
// One name serves the presence check, the creation of the driver and the message shown when it is
// not found.
const QString k_card_driver = QStringLiteral("card2");

// A cursor can be open and still stand before the first or after the last row; fields are read
// from optional cursors only after this test.
bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

// Identifies the reservation a row belongs to. Rows of different tables are compared through it,
// and post_all_deposits seeks bills with the same string in the order "ident", so the sequence
// org, firm, ident has to match that index.
QString house_ident(const db::cursor& c)
{
    return c.text(QStringLiteral("org")) + c.text(QStringLiteral("firm")) + c.text(QStringLiteral("ident"));
}

// The first control of the page: its refresh is the page's own, before any control shows
// its field (the deposits and cancellation dates derived in edit mode).
class page_start : public QWidget, public forms::form_control {
public:
    // The callback is stored and run at refresh, not here, so it may refer to controls that
    // build() has not created yet.
    page_start(QWidget* parent, std::function<void()> before) : QWidget(parent), before_(std::move(before))
    {
        setObjectName(QStringLiteral("page_start"));
        hide();
    }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    // The control has no field behind it: it answers null and ignores what it is given, so a walk
    // that reads or sets values leaves the record alone.
    xbase::value value() const override { return xbase::value::null(); }
    void set_value(const xbase::value&) override {}

protected:
    void on_refresh() override { before_(); }

private:
    std::function<void()> before_;
};

// A balance field: the head's value, or what the cash program answers, or the marker that
// it cannot be asked; the marker is never written.
class balance_box : public hooked<nelvtextbox> {
public:
    using hooked<nelvtextbox>::hooked;
    // True while the box shows the "cannot be asked" text. value() then answers the field's own
    // value and refusal() accepts, so that text can neither be stored nor hold the user in the
    // box.
    bool marker = false;
    std::function<void()> show;   // the page's refresh of the value
    xbase::value value() const override
    {
        return marker ? source_value() : nelvtextbox::value();
    }
    QString display_text() const override { return text(); }
    QString refusal() const override { return marker ? QString() : nelvtextbox::refusal(); }

protected:
    void on_refresh() override
    {
        // Reset first: the base refresh puts the head's value back, and show() raises the marker
        // again if the cash program still gives no balance.
        marker = false;
        nelvtextbox::on_refresh();
        if (show)
            show();
    }
};

// A percentage typed behind the mask "999%": the number without its sign.
class percent_box : public hooked<nelvtextbox> {
public:
    percent_box(const QString& name, QWidget* parent, const QString& source) : hooked<nelvtextbox>(name, parent, source)
    {
        // The percent sign is part of the mask and therefore of text(); digits() has to take it
        // off before the number is parsed.
        setInputMask(QStringLiteral("999%"));
    }
    xbase::value value() const override
    {
        // "80%" gives 80, and a box holding just the sign gives 0, because digits() answers "0"
        // for nothing. Text that does not parse also counts as 0.
        const auto n = xbase::decimal::parse(digits());
        return xbase::value(n.value_or(xbase::decimal()));
    }
    void set_value(const xbase::value& v) override
    {
        // Null leaves the box blank, while a stored 0 shows as "0%". Decimals are dropped by
        // to_int, as the mask has room for whole numbers only.
        setText(v.is_null() ? QString() : QString::number(v.number().to_int()) + u'%');
    }
    // Nothing typed here is refused: the mask limits the input to three digits and value() turns
    // the rest into a number. No upper limit of 100 is applied.
    QString refusal() const override { return {}; }
    xbase::value rule_value() const override { return value(); }

private:
    QString digits() const
    {
        QString t = text();
        t.remove(u'%');
        t = t.trimmed();
        return t.isEmpty() ? QStringLiteral("0") : t;
    }
};

// The currency of a balance field: its own refresh only while the balance is the head's.
class balance_currency : public hooked<nelvcombobox> {
public:
    using hooked<nelvcombobox>::hooked;
    // Answers whether the list may show the head's currency. When it answers false the base
    // refresh is skipped, which would otherwise overwrite the currency text that show_currency put
    // into the box. Without a function the box refreshes normally.
    std::function<bool()> own_refresh;

protected:
    void on_refresh() override
    {
        if (!own_refresh || own_refresh())
            hooked<nelvcombobox>::on_refresh();
    }
};

// The cancellation window: cancelw shown as its two-digit code of list "cxl".
class cxl_box : public nelvcombobox {
public:
    using nelvcombobox::nelvcombobox;
    // Run on leaving the box, with no say in the outcome, since valid() answers true in either
    // case.
    std::function<void()> on_valid;
    std::function<void()> show;
    bool valid() override
    {
        if (on_valid)
            on_valid();
        return true;
    }

protected:
    void on_refresh() override
    {
        // The list has to be filled before show() selects a code, otherwise there would be no
        // entry to select.
        fill();
        if (show)
            show();
    }
};

// A button whose click is the page's.
nelvcmdbutton* button(nelvform& form, QWidget* parent, const QString& name, std::function<void()> click,
                      const QString& second = {})
{
    auto* b = new nelvcmdbutton(name, parent, second);
    b->init_texts(form.nelv1);   // the page comes after the form's start, which reads the others
    // The parent is the context object of the connection, so the click is disconnected when the
    // parent is destroyed and cannot run on a deleted page.
    QObject::connect(b, &QPushButton::clicked, parent, std::move(click));
    return b;
}

// What the cash program says of a balance's currency, shown in its box without a code of
// the list being chosen.
void show_currency(QComboBox& box, const QString& text)
{
    // The combo box shows its placeholder only while no entry is current, so the selection has to
    // go first.
    box.setCurrentIndex(-1);
    box.setPlaceholderText(text);
}

// Amounts of nothing show as an empty box.
void blank_when_zero(nelvtextbox& box)
{
    // Tests the field's value, not the displayed text, and changes just the text; the zero in the
    // record stays. A null is not numeric and is left as the refresh showed it.
    const xbase::value v = box.source_value();
    if (v.is_numeric() && v.number().is_zero())
        box.setText(QString());
}

// Pads to the width of the list's codes: 6 becomes "06", 0 becomes "00". A number of three digits
// is not cut.
QString two_digits(long long n) { return QString::number(n).rightJustified(2, u'0'); }

}  // namespace

// --- cancellation terms and the balance record --------------------------------------------

bool has_cancellation_terms(const QString& control)
{
    // Offsets count from 0 here, from 1 in the table of cancellation_terms. The two pieces are
    // positions 41 to 44 (first term) and 139 to 151 (the other three), so one filled position is
    // enough to switch show_guarantee to the terms' texts.
    return !control.mid(40, 4).trimmed().isEmpty() || !control.mid(138, 13).trimmed().isEmpty();
}

// Turns up to four terms of a guarantee into texts such as "<date> 80% (14)": the day the term
// starts, its percentage and the days before arrival. The array keeps the order of the control
// string; a blank or dropped term stays an empty string, so callers can show all four entries
// unchecked.
std::array<QString, 4> cancellation_terms(const QString& control, const xbase::date& arrival, const xbase::date& booked,
                                          const xbase::settings& set)
{
    struct term {
        int days_at, pct_at, pct_len;
    };
    // Start positions count from 1, hence the "- 1" in the mid() calls. The percentages of the
    // first three terms are two characters wide, the last one three, which leaves room for 100.
    static const term terms[4] = {{41, 43, 2}, {139, 141, 2}, {143, 145, 2}, {147, 149, 3}};
    std::array<QString, 4> out;
    bool done = false;
    // Runs from the last term to the first, because a term that reaches back to the booking day
    // makes the ones before it pointless and ends the output through done.
    for (int t = 3; t >= 0; --t) {
        const term& k = terms[t];
        const QString days = control.mid(k.days_at - 1, 2);
        QString pct = control.mid(k.pct_at - 1, k.pct_len);
        // A term counts as blank only if days and percentage are both blank. Days without a
        // percentage still give a text, and a percentage without days is dated on the arrival day,
        // since an empty number converts to 0.
        if (done || (days + pct).trimmed().isEmpty())
            continue;
        // The three-character percentage may carry padding: " 80" is shown as "80%".
        if (t == 3)
            pct = pct.trimmed();
        // Arrival on the 20th with 14 days gives the 6th. If the booking was made on the 10th, the
        // next step moves the term to the 10th.
        xbase::date day = arrival.add_days(-days.trimmed().toInt());
        // A term cannot start before the booking existed, so it is moved to the booking day. An
        // empty booking date switches this limit off.
        if (!booked.empty() && day <= booked) {
            day = booked;
            // Example: if the last term is moved to the booking day, entries 0 to 2 stay empty.
            // For t == 0 no term is left, so there is nothing to end.
            if (t >= 1)
                done = true;
        }
        out[size_t(t)] = xbase::dtoc(day, set) + u' ' + pct + u'%' + QStringLiteral(" (") + days.trimmed() + u')';
    }
    return out;
}

// Builds the fixed 36-character record the cash program is asked with: account (8), side (1),
// eight zeros for the amount, a blank for its sign, number (5), code (2), a ten-character constant
// and a blank for the currency. read_balance reads the answer at the same offsets, so a change of
// width here has to be made there too. The side must not be empty, or everything behind it shifts
// by one.
QByteArray balance_record(const QString& account, const QString& side, const QString& reg, const QString& code)
{
    // Takes the last five of the ten characters and fills blanks with zeros: "0000012345" gives
    // "12345", and "       123" gives "00123". Anything in the first five is lost, which is why
    // show_balance checks cash_number_fits beforehand.
    QString number = reg.leftJustified(10, u' ').mid(5, 5);
    number.replace(u' ', u'0');
    // Account and code are both padded and cut, so input that is too short or too long cannot move
    // the fields behind it.
    const QString r = account.leftJustified(8, u' ').left(8) + side.left(1) + QStringLiteral("00000000") + u' ' + number
                      + code.leftJustified(2, u' ').left(2) + QStringLiteral("0195583000") + u' ';
    return r.toLatin1();
}

// Decodes the answer without failing: an amount that is not a number counts as 0 and missing sign
// or currency positions fall back to plus and euro. The caller has to test the return code and the
// length itself to tell such an answer from a real zero balance.
balance_answer read_balance(const QByteArray& record)
{
    balance_answer a;
    bool ok = false;
    // The amount is in cents without a decimal point: "00012345" is 12345 and becomes 123.45, or
    // -123.45 if a minus sign follows at offset 17.
    long long cents = QString::fromLatin1(record.mid(9, 8)).trimmed().toLongLong(&ok);
    if (!ok)
        cents = 0;
    if (record.size() > 17 && record[17] == '-')
        cents = -cents;
    a.amount = xbase::decimal::from_raw(cents, 2);
    // Offset 35 is the last character of the 36-character record; "D" there selects the mark,
    // anything else the euro. Both texts are four characters long.
    a.currency = record.size() > 35 && record[35] == 'D' ? QStringLiteral("DM  ") : QStringLiteral("EURO");
    return a;
}

// --- the page ---------------------------------------------------------------------------------

struct s_reser5::controls {
    // The pointers in this struct do not own: the widgets belong to their Qt parents and live as
    // long as the page. They are null until build() has run.
    nelvtextbox* i_reg = nullptr;
    shown* d_name2 = nullptr;
    shown* d_name3 = nullptr;
    path* d_count = nullptr;
    QTabWidget* frame = nullptr;   // Pageframe1, two pages without tabs
    nelvcmdbutton* cmddate1 = nullptr;
    QLabel* d_cardstatus = nullptr;

    // In the arrays of three, index k stands for field number k + 1: pinad[0] is bound to pinad1.
    // The same shift applies to the cancellation arrays below.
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
    // The four texts of cancellation_terms. They and stage_inputs exclude each other;
    // show_guarantee decides which group is visible.
    shown* d_canceld[4] = {};
    hooked<nelvtextbox>* i_expire = nullptr;
    hooked<nelvtextbox>* i_creditdue = nullptr;
    // The balance fields pinad and creditopen, not to be confused with the three single deposits
    // in the array pinad above.
    balance_box* i_pinad = nullptr;
    balance_box* i_creditopen = nullptr;
    balance_currency* i_pinadc = nullptr;
    balance_currency* i_creditc = nullptr;
    hooked<nelvcombobox>* i_guarantee = nullptr;
    hooked<nelvdescript>* d_guarantee = nullptr;
    cxl_box* i_cxl = nullptr;
    nelvdescript* d_cxl = nullptr;
    nelvcmdbutton* cmdref = nullptr;
    // the inputs a guarantee's terms hide, with whether their configuration hides them
    std::vector<QWidget*> stage_inputs;

    nelvgridbase* i_grid1 = nullptr;
    nelvcmdbutton* i_cmdAdd = nullptr;
    nelvcmdbutton* i_cmdDel = nullptr;
    // Kept because its refresh hook has to reach it to blank a zero.
    hooked<nelvtextbox>* i_bvalue = nullptr;
};

// What the card driver sees of the page while it runs: the terminal's prompts in the page's
// status line, and whether anyone watches.
class s_reser5::card_host : public devices::card_host {
public:
    explicit card_host(s_reser5& page) : page_(page) {}
    void status(const QString& text) override
    {
        // An empty text hides the line again; preauthorise uses this to clear it when the terminal
        // has finished.
        page_.c_->d_cardstatus->setText(text);
        page_.c_->d_cardstatus->setVisible(!text.isEmpty());
        // The authorisation runs inside a click handler, so the label would not be repainted
        // without this. User input is held back so that a second click cannot start another run in
        // the middle of the first.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Also true if the form is not visible, since a prompt would then have nobody to answer it.
    bool unattended() const override { return framework::g().run.g_autostart || !page_.form_.isVisible(); }

private:
    s_reser5& page_;
};

s_reser5::s_reser5(nelvform& form, QWidget* parent) : QWidget(parent), form_(form), c_(std::make_unique<controls>())
{
    setObjectName(QString::fromLatin1(k_page_name));
    // Null if the form does not offer the stay_host interface. hq() then answers null as well and
    // the steps that need the engine are skipped.
    host_ = dynamic_cast<stay_host*>(&form);
    build();
}

// Defined here, where controls is a complete type; the unique_ptr could not delete it from the
// header, which knows just its name.
s_reser5::~s_reser5() = default;

// Gives a reference and is used where the head has to be open. cursor() below gives a pointer that
// may be null, for tables the page can do without.
db::cursor& s_reser5::head() const { return form_.session().at(QStringLiteral("s_reser")); }

db::cursor* s_reser5::cursor(const char* alias) const { return form_.session().find(QString::fromLatin1(alias)); }

f_hq* s_reser5::hq() const { return host_ ? &host_->hq() : nullptr; }

bool s_reser5::editmode() const
{
    // A form without a nelvbtns bar counts as not being edited, which keeps all posting and date
    // changes shut.
    auto* b = dynamic_cast<nelvbtns*>(form_.bar_widget());
    return b && b->editmode();
}

bool s_reser5::noroomcheck() const
{
    // A form that is no stay_host can still set the state as a dynamic property; an unset property
    // reads as false.
    return host_ ? host_->noroomcheck() : form_.property("noroomcheck").toBool();
}

// Form pages are counted from 1 here, as with set_active_page(11), whose tab is widget(10).
bool s_reser5::page_shown() const { return form_.active_page() == 5; }

// False for a field the head does not have and when the head stands on no row, so callers need no
// checks of their own.
bool s_reser5::modified(const QString& field) const
{
    const db::cursor& h = head();
    const int i = h.index_of(field);
    return i >= 0 && on_row(h) && h.field_changed(i);
}

// A field changed by hand gets its lock set. The lock is only ever set here, not cleared, and is
// written only if it is not set yet, so an unchanged lock causes no extra write. The tick box is
// refreshed in any case, if the page has one for this lock.
void s_reser5::lock_when_modified(const QString& field, const QString& lock)
{
    if (modified(field) && !head().logical(lock))
        head().replace(lock, xbase::value(true));
    if (forms::form_control* c = forms::find_control(this, QStringLiteral("i_") + lock))
        c->refresh();
}

// Hands one due-date type to the engine and redraws the grid. Callers must have written their head
// fields before, since the engine is meant to work from them. Without an engine the grid is still
// redrawn.
void s_reser5::dates(const QString& type)
{
    if (f_hq* e = hq())
        e->dates(type);
    if (c_->i_grid1)
        c_->i_grid1->refresh_grid();
}

// --- layout -----------------------------------------------------------------------------------

void s_reser5::build()
{
    controls& c = *c_;
    // Has to be created before any other control so that a walk meets it first. Deriving is
    // limited to a shown page in edit mode, so merely looking at a reservation does not change it.
    new page_start(this, [this] {
        if (page_shown() && editmode() && !noroomcheck())
            derive();
    });
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(4);

    // Header: number, reservation guest, path navigator.
    auto* top = new QHBoxLayout;
    top->addWidget(new nelvprompt(QStringLiteral("reg"), this));
    c.i_reg = new nelvtextbox(QStringLiteral("i_reg"), this, QStringLiteral("s_reser.reg"));
    c.i_reg->keyfield = true;   // opened only while a key may be typed: never on this page
    c.i_reg->keylength = 10;
    c.i_reg->setFocusPolicy(Qt::NoFocus);
    top->addWidget(c.i_reg);
    c.d_name2 = new shown(QStringLiteral("d_name2"), this);
    c.d_name3 = new shown(QStringLiteral("d_name3"), this);
    top->addWidget(c.d_name2, 2);
    top->addWidget(c.d_name3, 2);
    c.d_count = new path(QStringLiteral("d_count"), this);
    top->addWidget(c.d_count);
    lay->addLayout(top);

    c.frame = new QTabWidget(this);
    c.frame->setObjectName(QStringLiteral("Pageframe1"));
    // With the tab bar hidden, cmddate1 and show_inner_page are the way between the two inner
    // pages.
    c.frame->tabBar()->hide();
    c.frame->setDocumentMode(true);
    auto* page1 = new QWidget(c.frame);
    page1->setObjectName(QStringLiteral("Page1"));
    auto* page2 = new QWidget(c.frame);
    page2->setObjectName(QStringLiteral("Page2"));
    c.frame->addTab(page1, QString());
    c.frame->addTab(page2, QString());
    build_terms(page1);
    build_dates(page2);
    // The grid exists only after build_dates has run, and its columns and delegate are in place by
    // then.
    c.i_grid1->start();
    lay->addWidget(c.frame, 1);

    auto* bottom = new QHBoxLayout;
    c.d_cardstatus = new QLabel(this);
    c.d_cardstatus->setObjectName(QStringLiteral("d_cardstatus"));
    c.d_cardstatus->setTextFormat(Qt::PlainText);
    c.d_cardstatus->hide();
    bottom->addWidget(c.d_cardstatus, 1);
    bottom->addStretch(1);
    // One button switches both ways; its second set of texts comes from "cmddate2" and
    // show_inner_page picks the matching face.
    c.cmddate1 = button(form_, this, QStringLiteral("cmddate1"), [this] { show_inner_page(inner_page() == 1 ? 2 : 1); },
                        QStringLiteral("cmddate2"));
    bottom->addWidget(c.cmddate1);
    lay->addLayout(bottom);
}

void s_reser5::build_terms(QWidget* w)
{
    controls& c = *c_;
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // The text, date and tick helpers hold a reference to this string, so they may be used only
    // while this method runs; none of them is kept in a hook.
    const QString H = QStringLiteral("s_reser.");
    auto prompt = [w](const QString& name, bool hidden = false) {
        auto* p = new nelvprompt(name, w);
        if (hidden)
            p->hide();
        return p;
    };
    auto text = [w, &H](const QString& field) { return new hooked<nelvtextbox>(QStringLiteral("i_") + field, w, H + field); };
    auto date = [&](const QString& field) {
        auto* b = text(field);
        b->setMinimumWidth(130);
        b->setMaximumWidth(140);
        return b;
    };
    auto combo = [w](const QString& field) {
        // The list's field follows from its name and alias, while a text box is given its full
        // source "s_reser.field".
        auto* b = new hooked<nelvcombobox>(QStringLiteral("i_") + field, w);
        b->alias = QStringLiteral("s_reser");
        return b;
    };
    auto tick = [w, &H](const QString& field) {
        auto* b = new nelvcheckbox(QStringLiteral("i_") + field, w, H + field);
        b->setFocusPolicy(Qt::ClickFocus);   // lock boxes are not on the keyboard's road
        return b;
    };
    auto hidden_descript = [w](const QString& name) {
        auto* d = new nelvdescript(name, w);
        d->hide();
        return d;
    };

    // Left block: deposits, confirmation, expiry, credit, deposit received, second match code.
    int row = 0;
    // One row for each deposit: amount, lock, date, currency and posting button. The widget names
    // are built from the number and are looked up again later, for example by lock_when_modified
    // as "i_" plus the lock field, so they must follow the field names.
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        auto* p = prompt(QStringLiteral("pinad") + n);
        p->secondprops = QStringLiteral("i_pinad%1l").arg(n);
        grid->addWidget(p, row, 0);
        auto* line = new QHBoxLayout;
        c.pinad[k] = text(QStringLiteral("pinad") + n);
        c.pinad[k]->setMaximumWidth(110);
        c.pinad[k]->on_refreshed = [this, k] { blank_when_zero(*c_->pinad[k]); };
        c.pinadl[k] = tick(QStringLiteral("pinad%1l").arg(n));
        auto* pd = prompt(QStringLiteral("pinad%1d").arg(n), true);
        pd->secondprops = QStringLiteral("i_pinad%1c").arg(n);
        c.pinadd[k] = date(QStringLiteral("pinad%1d").arg(n));
        c.pinadc[k] = combo(QStringLiteral("pinad%1c").arg(n));
        c.pinadc[k]->setMaximumWidth(80);
        hidden_descript(QStringLiteral("d_pinad%1c").arg(n));
        // The first two buttons post their own deposit; the third settles all three together.
        c.cmdtax[k] = button(form_, w, QStringLiteral("i_cmdtax") + n, [this, k] {
            if (k < 2)
                post_deposit(k + 1);
            else
                post_all_deposits();
        });
        line->addWidget(c.pinad[k]);
        line->addWidget(c.pinadl[k]);
        line->addWidget(c.pinadd[k]);
        line->addWidget(c.pinadc[k]);
        line->addWidget(c.cmdtax[k]);
        line->addStretch(1);
        grid->addLayout(line, row++, 1);
    }
    {
        grid->addWidget(prompt(QStringLiteral("st_conf")), row, 0);
        auto* line = new QHBoxLayout;
        c.i_st_conf = combo(QStringLiteral("st_conf"));
        line->addWidget(c.i_st_conf);
        line->addWidget(new nelvdescript(QStringLiteral("d_st_conf"), w), 1);
        c.i_st_confd = date(QStringLiteral("st_confd"));
        line->addWidget(c.i_st_confd);
        grid->addLayout(line, row++, 1);
    }
    {
        grid->addWidget(prompt(QStringLiteral("expire")), row, 0);
        auto* line = new QHBoxLayout;
        c.i_expire = date(QStringLiteral("expire"));
        line->addWidget(c.i_expire);
        line->addWidget(tick(QStringLiteral("expirel")));
        line->addStretch(1);
        grid->addLayout(line, row++, 1);
    }
    {
        grid->addWidget(prompt(QStringLiteral("creditdue")), row, 0);
        auto* line = new QHBoxLayout;
        c.i_creditdue = date(QStringLiteral("creditdue"));
        line->addWidget(c.i_creditdue);
        line->addWidget(tick(QStringLiteral("creditduel")));
        line->addStretch(1);
        grid->addLayout(line, row++, 1);
    }
    // Builds a balance row and hands box and currency list back through the last two references,
    // as the two rows differ only in their field names and in whether the info prompt is shown.
    auto balance = [&](const QString& field, const QString& currency, const QString& info, bool info_prompt_hidden,
                       balance_box*& box, balance_currency*& cur) {
        grid->addWidget(prompt(field), row, 0);
        auto* line = new QHBoxLayout;
        box = new balance_box(QStringLiteral("i_") + field, w, H + field);
        box->setMaximumWidth(110);
        cur = new balance_currency(QStringLiteral("i_") + currency, w);
        cur->alias = QStringLiteral("s_reser");
        // "1" in nelvpos_st means that the balance comes from the cash program; the list must then
        // leave the box to show_currency. The firm row is read at each refresh, so a change of
        // firm takes effect without rebuilding the page.
        cur->own_refresh = [this] {
            db::cursor* firm = cursor("s_firm");
            return !(firm && on_row(*firm) && firm->text(QStringLiteral("nelvpos_st")) == QLatin1String("1"));
        };
        cur->setMaximumWidth(80);
        hidden_descript(QStringLiteral("d_") + currency);
        line->addWidget(box);
        line->addWidget(cur);
        if (info_prompt_hidden)
            prompt(info, true);
        line->addWidget(new nelvtextbox(QStringLiteral("i_") + info, w, H + info), 1);
        grid->addLayout(line, row++, 1);
    };
    balance(QStringLiteral("creditopen"), QStringLiteral("creditc"), QStringLiteral("crediti"), false, c.i_creditopen, c.i_creditc);
    balance(QStringLiteral("pinad"), QStringLiteral("pinadc"), QStringLiteral("pinadi"), true, c.i_pinad, c.i_pinadc);
    {
        auto* p = prompt(QStringLiteral("match21"));
        p->secondprops = QStringLiteral("i_match2");
        grid->addWidget(p, row, 0);
        grid->addWidget(new nelvtextbox(QStringLiteral("i_match2"), w, H + QStringLiteral("match2")), row++, 1);
    }
    // Both blocks share one grid layout and count their rows from 0; the height of the left one is
    // kept for the row stretch at the end.
    const int left_rows = row;

    // Right block: guarantee, cancellation, cancellation window, card authorisation.
    row = 0;
    const int rc = 2;
    {
        grid->addWidget(prompt(QStringLiteral("guarantee")), row, rc);
        auto* line = new QHBoxLayout;
        c.i_guarantee = combo(QStringLiteral("guarantee"));
        c.d_guarantee = new hooked<nelvdescript>(QStringLiteral("d_guarantee"), w);
        line->addWidget(c.i_guarantee);
        line->addWidget(c.d_guarantee, 1);
        grid->addLayout(line, row++, rc + 1);
    }
    {
        auto* p = prompt(QStringLiteral("canceld"));
        p->secondprops = QStringLiteral("i_cancell");
        grid->addWidget(p, row, rc);
        auto* line = new QHBoxLayout;
        c.i_canceld = date(QStringLiteral("canceld"));
        c.i_cancell = tick(QStringLiteral("cancell"));
        line->addWidget(c.i_canceld);
        line->addWidget(c.i_cancell);
        line->addStretch(1);
        grid->addLayout(line, row++, rc + 1);
        // show_guarantee hides and shows exactly the widgets collected here. An input added to
        // this group has to be entered in the list too, or it stays visible beside the terms'
        // texts.
        c.stage_inputs = {c.i_canceld, c.i_cancell};
    }
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        grid->addWidget(prompt(QStringLiteral("canceld") + n), row, rc);
        auto* line = new QHBoxLayout;
        c.canceld[k] = date(QStringLiteral("canceld") + n);
        prompt(QStringLiteral("cancelp") + n, true);
        c.cancelp[k] = new percent_box(QStringLiteral("i_cancelp") + n, w, H + QStringLiteral("cancelp") + n);
        c.cancelp[k]->setMaximumWidth(60);
        line->addWidget(c.canceld[k]);
        line->addWidget(c.cancelp[k]);
        line->addStretch(1);
        grid->addLayout(line, row++, rc + 1);
        c.stage_inputs.push_back(c.canceld[k]);
        c.stage_inputs.push_back(c.cancelp[k]);
    }
    // These lines have grid rows of their own and start hidden; show_guarantee fills them when the
    // guarantee carries terms.
    for (int k = 0; k < 4; ++k) {
        c.d_canceld[k] = new shown(QStringLiteral("d_canceld%1").arg(k + 1), w);
        c.d_canceld[k]->hide();
        grid->addWidget(c.d_canceld[k], row++, rc + 1);
    }
    {
        grid->addWidget(prompt(QStringLiteral("cxl"), true), row, rc);
        auto* line = new QHBoxLayout;
        c.i_cxl = new cxl_box(QStringLiteral("i_cxl"), w);
        c.d_cxl = new nelvdescript(QStringLiteral("d_cxl"), w);
        line->addWidget(c.i_cxl);
        line->addWidget(c.d_cxl, 1);
        grid->addLayout(line, row++, rc + 1);
    }
    for (const char* f : {"authamount", "authid", "authtoken"}) {
        const QString field = QString::fromLatin1(f);
        grid->addWidget(prompt(field), row, rc);
        grid->addWidget(new nelvtextbox(QStringLiteral("i_") + field, w, H + field), row++, rc + 1);
    }
    c.cmdref = button(form_, w, QStringLiteral("cmdref"), [this] { preauthorise(); });
    grid->addWidget(c.cmdref, row++, rc + 1, Qt::AlignLeft);
    // The first row that neither block uses takes up the spare height, so the fields stay together
    // at the top.
    grid->setRowStretch(std::max(row, left_rows), 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // --- steps ------------------------------------------------------------------------------
    for (int k = 0; k < 3; ++k) {
        c.pinadd[k]->on_valid = [this, k] { deposit_date_valid(k + 1); };
        c.pinad[k]->on_valid = [this, k] { deposit_amount_valid(k + 1); };
        // The third currency has no such step, so changing it does not set pinad3l.
        if (k < 2)
            c.pinadc[k]->on_valid = [this, k] {
                const QString n = QString::number(k + 1);
                lock_when_modified(QStringLiteral("pinad%1c").arg(n), QStringLiteral("pinad%1l").arg(n));
            };
    }
    c.i_st_conf->on_valid = [this] { st_conf_valid(); };
    c.i_st_confd->on_valid = [this] { st_confd_valid(); };
    c.i_canceld->on_valid = [this] { canceld_valid(); };
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        // The three stage dates and percentages share the one lock cancell with canceld: changing
        // any of them locks the whole group.
        c.canceld[k]->on_valid = [this, n] { lock_when_modified(QStringLiteral("canceld") + n, QStringLiteral("cancell")); };
        c.cancelp[k]->on_valid = [this, n] { lock_when_modified(QStringLiteral("cancelp") + n, QStringLiteral("cancell")); };
    }
    c.i_expire->on_valid = [this] { expire_valid(); };
    c.i_creditdue->on_valid = [this] { creditdue_valid(); };
    c.i_pinad->show = [this] { show_balance(true); };
    c.i_creditopen->show = [this] { show_balance(false); };
    // The chain runs through the description: its refresh fires on_refreshed, which calls
    // show_guarantee. A refresh of the whole page takes the same way, so both cases end in the
    // same display.
    c.i_guarantee->on_valid = [this] { c_->d_guarantee->refresh(); };
    c.d_guarantee->on_refreshed = [this] { show_guarantee(); };
    c.i_cxl->show = [this] { show_cxl(); };
    c.i_cxl->on_valid = [this] { cxl_valid(); };
    // Hidden until show_tax_buttons finds a deposit with both amount and date.
    for (int k = 0; k < 3; ++k)
        c.cmdtax[k]->hide();
}

namespace {

// The due dates' cells: the type's description, the dates, the ticks as tick boxes. A tick
// is clicked into its rule (confirm_date_cell); a typed date of an automatic row is undone.
class dates_delegate : public QStyledItemDelegate {
public:
    // The grid is also the Qt parent, which matters because setItemDelegate does not take
    // ownership.
    dates_delegate(s_reser5& page, nelvgridbase& grid, std::function<QString(const QString&)> describe)
        : QStyledItemDelegate(&grid), page_(page), grid_(grid), describe_(std::move(describe))
    {}
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        const QString field = field_of(i);
        // Column 0 holds the type of the row; the description shown, and the colour of the date,
        // depend on it.
        const QString type = grid_.model_().value_at(i.row(), 0).text();
        if (field == QLatin1String("datetype")) {
            o->text = describe_(type);
        } else if (tick(field)) {
            // The box is drawn from the field's logical value and the text is cleared, otherwise
            // the raw value would stand next to the tick. Outside edit mode the cell is drawn
            // disabled.
            o->features |= QStyleOptionViewItem::HasCheckIndicator;
            o->checkState = grid_.model_().value_at(i.row(), i.column()).logical() ? Qt::Checked : Qt::Unchecked;
            o->text.clear();
            if (!editable())
                o->state &= ~QStyle::State_Enabled;
        } else if (field == QLatin1String("termdate") && !current(i)) {
            // Only type "95" is entered by hand: its date is blue while it can be edited and dark
            // blue otherwise, dates of other types are black. The highlighted row is left out so
            // that it keeps its own text colour.
            const bool manual = type == QLatin1String("95");
            o->palette.setColor(QPalette::Text, !manual ? QColor(0, 0, 0) : editable() ? QColor(0, 0, 255) : QColor(0, 0, 128));
        }
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // No editor opens for the ticks, which editorEvent handles, nor for the description and
        // the two remind columns, which are display only.
        const QString field = field_of(i);
        if (tick(field) || field == QLatin1String("datetype") || field == QLatin1String("remindd") || field == QLatin1String("remindl"))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, o, i);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& i) const override
    {
        // Moves the cursor to the edited row first, because date_cell_takes judges the cursor's
        // current record, not the index. If the row is gone, the input is dropped.
        if (!grid_.model_().go_row(i.row()))
            return;
        if (field_of(i) == QLatin1String("termdate") && !page_.date_cell_takes(field_of(i)))
            return;   // typing into an automatic row's date is undone
        QStyledItemDelegate::setModelData(editor, model, i);
    }
    bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& o, const QModelIndex& i) override
    {
        const QString field = field_of(i);
        // A mouse release or the space bar flips the tick. The event is consumed even if the row
        // cannot be reached, so the base class does not toggle the cell a second time.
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
    // The grid's edit triggers serve as the sign for edit mode, so drawing and clicking follow the
    // grid's own state.
    bool editable() const { return grid_.editTriggers() != QAbstractItemView::NoEditTriggers; }
    bool current(const QModelIndex& i) const { return grid_.model_().record_at(i.row()) == grid_.model_().highlight(); }
    s_reser5& page_;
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
        // The event position is turned into viewport coordinates, since indexAt expects those. The
        // menu opens on the type column alone, and the cursor moves to the clicked row first
        // because the menu handler works on the current record.
        const QModelIndex i = indexAt(viewport()->mapFromGlobal(e->globalPos()));
        if (i.isValid() && i.column() == 0 && menu) {
            model_().go_row(i.row());
            menu(e->globalPos());
        }
    }
};

}  // namespace

void s_reser5::build_dates(QWidget* w)
{
    controls& c = *c_;
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(4, 4, 4, 4);
    // Seven columns on the table s_dates; the column order matters, as the delegate takes column 0
    // for the type and the menu opens on that column.
    auto* grid = new dates_grid(QStringLiteral("i_grid1"), QStringLiteral("s_dates"), w, QStringLiteral("s_reser_dates"));
    c.i_grid1 = grid;
    grid->add(QStringLiteral("Column1"), QStringLiteral("s_dates.datetype"), 160).header = QStringLiteral("datetype");
    grid->add(QStringLiteral("Column2"), QStringLiteral("s_dates.termdate"), 120).header = QStringLiteral("termdate");
    grid->add(QStringLiteral("Column3"), QStringLiteral("s_dates.closed"), 60).header = QStringLiteral("closed");
    grid->add(QStringLiteral("Column4"), QStringLiteral("s_dates.autoctrl"), 60).header = QStringLiteral("autoctrl");
    grid->add(QStringLiteral("Column5"), QStringLiteral("s_dates.remindd"), 90).header = QStringLiteral("remindd");
    grid->add(QStringLiteral("Column6"), QStringLiteral("s_dates.remindl"), 50).header = QStringLiteral("remindl");
    grid->add(QStringLiteral("Column7"), QStringLiteral("s_dates.terminfo"), 240).header = QStringLiteral("terminfo");
    // An unknown code or an empty description gives a single blank instead of an empty text.
    grid->setItemDelegate(new dates_delegate(*this, *grid, [this](const QString& type) {
        if (!form_.nelv1.code(QStringLiteral("datetype"), xbase::value(type)))
            return QStringLiteral(" ");
        const QString d = form_.nelv1.code_descript(QStringLiteral("datetype"), xbase::value(type));
        return d.trimmed().isEmpty() ? QStringLiteral(" ") : d;
    }));
    grid->menu = [this](const QPoint& where) {
        db::cursor* d = cursor("s_dates");
        if (!editmode() || !d)
            return;
        // Read before the menu opens, so that the clicked row can be found again whatever the
        // menu's action does to the cursor.
        const long long clicked = d->recno();
        if (desk_api::row_menus::popup003(form_.nelv1, form_.session(), where) == 2 && clicked != 0 && d->go_record(clicked))
            d->skip(1);   // the grid stands on the row after the one clicked
        c_->i_grid1->refresh_grid();
    };
    lay->addWidget(grid, 1);

    auto* line = new QHBoxLayout;
    c.i_cmdAdd = button(form_, w, QStringLiteral("i_cmdAdd"), [this] { add_date(); });
    c.i_cmdDel = button(form_, w, QStringLiteral("i_cmdDel"), [this] { delete_date(); });
    line->addWidget(c.i_cmdAdd);
    line->addWidget(c.i_cmdDel);
    line->addSpacing(16);
    const QString H = QStringLiteral("s_reser.");
    for (const char* f : {"bdate", "cancelled"}) {
        const QString field = QString::fromLatin1(f);
        line->addWidget(new nelvprompt(field, w));
        auto* b = new nelvtextbox(QStringLiteral("i_") + field, w, H + field);
        b->setMaximumWidth(120);
        line->addWidget(b);
    }
    line->addWidget(new nelvprompt(QStringLiteral("bvalue"), w));
    c.i_bvalue = new hooked<nelvtextbox>(QStringLiteral("i_bvalue"), w, H + QStringLiteral("bvalue"));
    c.i_bvalue->setMaximumWidth(120);
    // The amount is blanked after every refresh like the deposits; the stored zero remains.
    c.i_bvalue->on_refreshed = [this] { blank_when_zero(*c_->i_bvalue); };
    line->addWidget(c.i_bvalue);
    line->addStretch(1);
    lay->addLayout(line);
}

// --- display ----------------------------------------------------------------------------------

void s_reser5::refresh_page()
{
    // The walk covers both inner pages, page_start included, so derived values are in the head
    // before the boxes read it. The header and the buttons come afterwards because they depend on
    // the head's final state.
    forms::walk_controls(this, [](forms::form_control& c) {
        c.refresh();
        return true;
    });
    show_header();
    show_tax_buttons();
}

void s_reser5::derive()
{
    f_hq* e = hq();
    if (!e)
        return;
    // Called by page_start alone, under its conditions. It writes to the head, so calling it
    // outside edit mode would change a record that is merely displayed.
    e->allpath({&f_hq::pinad});
    e->cancel();
}

void s_reser5::show_inner_page(int page)
{
    controls& c = *c_;
    // Any number but 2 leads to the first inner page.
    const int to = page == 2 ? 1 : 0;
    // Refreshes the target before it is brought to the front, so no old values flash up.
    // page_start lies outside the frame and is not reached, so switching pages derives nothing.
    forms::walk_controls(c.frame->widget(to), [](forms::form_control& k) {
        k.refresh();
        return true;
    });
    c.frame->setCurrentIndex(to);
    // The button shows the face of the page it will not lead to being current: face 2 on the
    // dates, face 1 on the terms.
    c.cmddate1->show_face(to == 1 ? 2 : 1);
    if (to == 1)
        c.i_grid1->setFocus();
}

// Counts from 1, matching the argument of show_inner_page.
int s_reser5::inner_page() const { return c_->frame->currentIndex() + 1; }

void s_reser5::show_header()
{
    // The names are fetched anew for each refresh, as these two fields are not bound to a table
    // column by the page.
    const reser_guest_names names = guest_names(form_);
    c_->d_name2->set_value(xbase::value(names.name));
    c_->d_name3->set_value(xbase::value(names.name3));
}

void s_reser5::show_tax_buttons()
{
    controls& c = *c_;
    db::cursor* h = cursor("s_reser");
    for (int k = 0; k < 3; ++k) {
        const QString n = QString::number(k + 1);
        // A deposit can be posted once it has an amount and a due date. With an amount of 200 and
        // no date the button stays hidden; a button configured as invisible stays hidden as well.
        const bool filled = h && on_row(*h) && !h->number(QStringLiteral("pinad") + n).is_zero()
                            && !h->day(QStringLiteral("pinad%1d").arg(n)).empty();
        c.cmdtax[k]->setVisible(filled && !c.cmdtax[k]->invisible);
    }
}

void s_reser5::show_guarantee()
{
    controls& c = *c_;
    db::cursor* h = cursor("s_reser");
    // The control string is read only after code() has found the guarantee, since it belongs to
    // the entry found. Without a head row, with a blank code or with an unknown one, the plain
    // input fields are shown.
    const QString code = h && on_row(*h) ? h->text(QStringLiteral("guarantee")) : QString();
    const bool found = !code.trimmed().isEmpty() && form_.nelv1.code(QStringLiteral("guarantee"), xbase::value(code));
    const QString control = found ? form_.nelv1.control() : QString();
    // The guarantee brings its own terms: the inputs give way to the four calculated texts. The
    // fields behind the hidden inputs are not changed.
    if (found && has_cancellation_terms(control)) {
        for (QWidget* i : c.stage_inputs)
            i->hide();
        db::cursor* p = cursor("s_reser_p");
        xbase::date arrival = h->day(QStringLiteral("arrival"));
        // With a count of 1 the arrival comes from the s_reser_p row, provided it belongs to this
        // reservation; otherwise that cursor may stand on a row of another one. In the other cases
        // the head's arrival is used.
        if (h->number(QStringLiteral("count")).to_int() == 1 && p && on_row(*p)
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
        // Inputs that the configuration hides must not reappear when the guarantee's terms go
        // away.
        const auto* props = dynamic_cast<forms::input_props*>(i);
        i->setVisible(!(props && props->invisible));
    }
    for (shown* d : c.d_canceld) {
        // The texts are emptied as well as hidden, so nothing of the previous guarantee is left in
        // them.
        d->set_value(xbase::value(QString()));
        d->hide();
    }
}

void s_reser5::show_balance(bool prepayment)
{
    controls& c = *c_;
    balance_box* box = prepayment ? c.i_pinad : c.i_creditopen;
    nelvcombobox* cur = prepayment ? c.i_pinadc : c.i_creditc;
    db::cursor* firm = cursor("s_firm");
    // Three cases follow: "1" asks the cash program, "0" shows the head's balance but closes it
    // for editing, and anything else, including no firm row, shows the head's balance as an
    // ordinary field.
    const QString mode = firm && on_row(*firm) ? firm->text(QStringLiteral("nelvpos_st")) : QString();
    if (mode != QLatin1String("1")) {
        if (mode == QLatin1String("0") && editmode()) {
            box->setEnabled(false);
            cur->setEnabled(false);
        }
        // The currency is refreshed along with the balance, so that both come from the same head
        // row.
        cur->refresh();
        return;
    }
    // Linked to the cash program: its balance, never the head's.
    if (editmode()) {
        box->setEnabled(false);
        cur->setEnabled(false);
    }
    // The cash program is asked only for a page that is on screen; a refresh in the background
    // leaves the head's value in place without an outside call.
    if (!page_shown() || noroomcheck())
        return;
    auto missing = [&] {
        // The flag has to go with the text: it is what makes value() answer the field instead of
        // the message.
        box->marker = true;
        box->setText(interface_missing());
        show_currency(*cur, QStringLiteral("    "));
    };
    engines::cash_program& program = engines::cash_program_for(form_.session().inst().root());
    const QString library = QStringLiteral("vx58");
    // From here on each way of failing ends in missing(), so a balance appears only after a
    // successful answer.
    if (!program.available(library)) {
        missing();
        return;
    }
    db::cursor& h = head();
    if (!engines::cash_number_fits(h.text(QStringLiteral("reg")))) {
        // never the balance of the reservation whose last five digits this number shares
        framework::run_log::write(QStringLiteral("s_reser"), engines::cash_number_refusal(h.text(QStringLiteral("reg"))));
        missing();
        return;
    }
    const auto& g = framework::g();
    // Two buffers: the call's parameters and the balance record. The answer is read from the
    // second one after the call. The firm row is certain here, since mode "1" can only come from a
    // firm cursor that stands on a row.
    std::vector<QString> buffers = {
        engines::cash_params(g.user.g_user, firm->text(QStringLiteral("nelvpos_no")), g.user.g_seclevel, firm->text(QStringLiteral("nelvpos_dr"))),
        QString::fromLatin1(prepayment ? balance_record(firm->text(QStringLiteral("account_p")), QStringLiteral("H"), h.text(QStringLiteral("reg")), QStringLiteral("ZB"))
                                       : balance_record(firm->text(QStringLiteral("account_c")), QStringLiteral("S"), h.text(QStringLiteral("reg")), QStringLiteral("  ")))};
    const std::optional<int> result = program.call(library, buffers);
    // 36 is the full record length; a shorter answer would lack the currency at offset 35, and
    // read_balance would silently take it for euro.
    if (!result || *result != 0 || buffers[1].size() < 36) {
        // A failed query shows that it failed, never a balance of another reservation.
        framework::run_log::write(QStringLiteral("s_reser"), QStringLiteral("the balance query of the cash program gave %1")
                                                             .arg(result ? QString::number(*result) : QStringLiteral("no answer")));
        missing();
        return;
    }
    const balance_answer a = read_balance(buffers[1].toLatin1());
    box->setText(xbase::str(a.amount, 13, 2).trimmed());
    show_currency(*cur, a.currency);
}

void s_reser5::show_cxl()
{
    controls& c = *c_;
    db::cursor* h = cursor("s_reser");
    // A stored 6 selects the code "06"; no head row selects "00".
    const long long w = h && on_row(*h) ? h->number(QStringLiteral("cancelw")).to_int() : 0;
    c.i_cxl->set_value(xbase::value(two_digits(w)));
    c.d_cxl->refresh();
}

// --- steps ------------------------------------------------------------------------------------

void s_reser5::deposit_date_valid(int deposit)
{
    // Deposits 1, 2 and 3 belong to the due-date types 10, 15 and 17. The number has to lie
    // between 1 and 3, as it indexes this array directly.
    static const char* const types[3] = {"10", "15", "17"};
    const QString n = QString::number(deposit);
    dates(QString::fromLatin1(types[deposit - 1]));
    lock_when_modified(QStringLiteral("pinad%1d").arg(n), QStringLiteral("pinad%1l").arg(n));
    show_tax_buttons();
}

void s_reser5::deposit_amount_valid(int deposit)
{
    const QString n = QString::number(deposit);
    // The amounts of deposits 1 and 2 set their locks; the third does not. The buttons are checked
    // either way, since a change to or from zero shows or hides them.
    if (deposit < 3)
        lock_when_modified(QStringLiteral("pinad") + n, QStringLiteral("pinad%1l").arg(n));
    show_tax_buttons();
}

void s_reser5::st_conf_valid()
{
    db::cursor& h = head();
    // Without a confirmation state there can be no confirmation date, so the date is emptied
    // before the due date of type 05 is worked out.
    if (h.text(QStringLiteral("st_conf")).trimmed().isEmpty()) {
        h.replace(QStringLiteral("st_confd"), xbase::value(xbase::date()));
        c_->i_st_confd->refresh();
    }
    dates(QStringLiteral("05"));
    if (f_hq* e = hq())
        e->color(QStringLiteral("  "));
}

void s_reser5::st_confd_valid()
{
    db::cursor& h = head();
    // Undoes a date typed while the confirmation state is blank. Unlike st_conf_valid this leaves
    // the engine's colour call out, since the state itself has not changed.
    if (h.text(QStringLiteral("st_conf")).trimmed().isEmpty()) {
        h.replace(QStringLiteral("st_confd"), xbase::value(xbase::date()));
        c_->i_st_confd->refresh();
    }
    dates(QStringLiteral("05"));
}

void s_reser5::canceld_valid()
{
    db::cursor& h = head();
    // A cancellation date is accepted only with st_cancel "Y". Returning early keeps the lock
    // untouched; otherwise emptying the field would itself count as a change and set cancell.
    if (h.text(QStringLiteral("st_cancel")) != QLatin1String("Y")) {
        h.replace(QStringLiteral("canceld"), xbase::value(xbase::date()));
        c_->i_canceld->refresh();
        return;
    }
    lock_when_modified(QStringLiteral("canceld"), QStringLiteral("cancell"));
}

void s_reser5::expire_valid()
{
    db::cursor& h = head();
    const QString st = h.text(QStringLiteral("st_expire"));
    // The date stays with "Y" or "O"; with other states it is emptied.
    const bool kept = st == QLatin1String("Y") || st == QLatin1String("O");
    if (!kept) {
        h.replace(QStringLiteral("expire"), xbase::value(xbase::date()));
        c_->i_expire->refresh();
    }
    // Runs in both cases, as an emptied date matters to the due date as much as a new one. The
    // lock follows only for a kept date, so that the emptying above is not mistaken for input by
    // hand.
    dates(QStringLiteral("25"));
    if (kept)
        lock_when_modified(QStringLiteral("expire"), QStringLiteral("expirel"));
}

void s_reser5::creditdue_valid()
{
    db::cursor& h = head();
    // Same pattern as expire_valid, with "Y" as the single state that keeps the date.
    const bool kept = h.text(QStringLiteral("st_credit")) == QLatin1String("Y");
    if (!kept) {
        h.replace(QStringLiteral("creditdue"), xbase::value(xbase::date()));
        c_->i_creditdue->refresh();
    }
    dates(QStringLiteral("20"));
    if (kept)
        lock_when_modified(QStringLiteral("creditdue"), QStringLiteral("creditduel"));
}

void s_reser5::cxl_valid()
{
    controls& c = *c_;
    db::cursor& h = head();
    const QString code = c.i_cxl->value().text().trimmed();
    const long long chosen = code.toLongLong();
    // Compared as numbers, so "06" equals a stored 6 and merely leaving the box does not mark the
    // head as changed. An empty box counts as 0.
    if (chosen != h.number(QStringLiteral("cancelw")).to_int()) {
        h.replace(QStringLiteral("cancelw"), xbase::value(xbase::decimal(chosen)));
        c.d_cxl->refresh();
    }
}

// --- due dates --------------------------------------------------------------------------------

namespace {
bool automatic_type(const QString& type)
{
    // The types whose date cannot be typed. "95", the type for entries made by hand, is missing on
    // purpose: its date may be edited and its rows deleted.
    static const QStringList types = {QStringLiteral("05"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("17"),
                                      QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("30")};
    return types.contains(type);
}
}  // namespace

bool s_reser5::date_cell_takes(const QString& field) const
{
    db::cursor* d = cursor("s_dates");
    // Judges the current row of s_dates, so the caller has to position the cursor first. Outside
    // edit mode nothing is accepted; inside it, the dates of automatic types are the one
    // exception.
    return d && on_row(*d) && editmode() && !(field == QLatin1String("termdate") && automatic_type(d->text(QStringLiteral("datetype"))));
}

// Applies the rules for one cell and writes it to the current row. The answer tells whether the
// value was taken; true may come with effects on the head, and false leaves the row's accepted
// value in place.
bool s_reser5::confirm_date_cell(const QString& field, const xbase::value& v)
{
    db::cursor* d = cursor("s_dates");
    if (!d || !on_row(*d) || !editmode())
        return false;
    const QString type = d->text(QStringLiteral("datetype"));
    bool taken = true;
    if (field == QLatin1String("termdate")) {
        taken = !automatic_type(type);   // typing into an automatic row is undone at once
        if (taken)
            d->replace(field, v);
    } else if (field == QLatin1String("closed")) {
        if (type == QLatin1String("05")) {
            // The confirmation row and the head say the same thing: ticking it sets st_conf to
            // "Y", removing the tick sets "N", and the list above is refreshed to match.
            d->replace(field, v);
            head().replace(QStringLiteral("st_conf"), xbase::value(v.logical() ? QStringLiteral("Y") : QStringLiteral("N")));
            c_->i_st_conf->refresh();
        } else if (type == QLatin1String("10") || type == QLatin1String("15") || type == QLatin1String("20")) {
            // These rows cannot be closed by hand. The tick goes back to the stored value, or to
            // false for a row just added, which has no stored value yet.
            const int i = d->index_of(field);
            d->replace(field, d->is_added() ? xbase::value(false) : d->stored_value(i));
            taken = false;
        } else {
            d->replace(field, v);
        }
    } else if (field == QLatin1String("autoctrl") || field == QLatin1String("terminfo")) {
        d->replace(field, v);
    } else {
        taken = false;
    }
    // Done after a refusal too, so that the grid shows the value that really stands in the row.
    c_->i_grid1->refresh_grid();
    return taken;
}

QList<int> s_reser5::date_menu_entries() const
{
    // Entry 1 is on offer in every case, entry 2 only on a row of type "95".
    QList<int> entries{1};
    db::cursor* d = cursor("s_dates");
    if (d && on_row(*d) && d->text(QStringLiteral("datetype")) == QLatin1String("95"))
        entries << 2;
    return entries;
}

void s_reser5::date_menu_chosen(int entry)
{
    db::cursor* d = cursor("s_dates");
    if (!d || !editmode())
        return;
    engines::reser_rows rows(form_.session());
    // The type is tested again here, so a caller passing 2 for an automatic row achieves nothing.
    if (entry == 2 && d->text(QStringLiteral("datetype")) == QLatin1String("95")) {
        rows.popup003_1();
    } else if (entry == 1) {
        // Noted before popup003_2 runs, to find the way back to the clicked row.
        const long long clicked = d->recno();
        rows.popup003_2();
        // The grid stands on the row after the one clicked.
        if (clicked != 0 && d->go_record(clicked))
            d->skip(1);
    }
    c_->i_grid1->refresh_grid();
}

void s_reser5::add_date()
{
    if (!editmode() || !cursor("s_dates"))
        return;
    // Uses the same engine step as entry 1 of the menu, but leaves the cursor where that step puts
    // it.
    engines::reser_rows(form_.session()).popup003_2();
    c_->i_grid1->refresh_grid();
    c_->i_grid1->setFocus();
}

void s_reser5::delete_date()
{
    db::cursor* d = cursor("s_dates");
    // Deletes only rows made by hand, and only if the current row belongs to the reservation in
    // the head; the cursor might stand on one of another reservation.
    if (!editmode() || !d || !on_row(*d) || house_ident(*d) != house_ident(head())
        || d->text(QStringLiteral("datetype")) != QLatin1String("95"))
        return;
    engines::reser_rows(form_.session()).popup003_1();
    c_->i_grid1->refresh_grid();
    c_->i_grid1->setFocus();
}

// --- posting deposits -------------------------------------------------------------------------

terms_billing* s_reser5::billing() const
{
    // The billing page is the direct child of the eleventh tab that carries the common page name
    // and offers terms_billing. The answer is null if the tab or the page does not exist, so
    // callers switch to page 11 first and then test the pointer.
    QTabWidget* pages = forms::find_page_frame(&form_);
    if (!pages || pages->count() < 11)
        return nullptr;
    QWidget* page11 = pages->widget(10);
    return dynamic_cast<terms_billing*>(page11->findChild<QWidget*>(QString::fromLatin1(k_page_name), Qt::FindDirectChildrenOnly));
}

bool s_reser5::current_bill_open() const
{
    db::cursor* j = cursor("s_jhead");
    // A blank jstate marks a bill as open. The comparison with the head matters because the bill
    // cursor may still stand on another reservation.
    return j && on_row(*j) && house_ident(*j) == house_ident(head()) && j->text(QStringLiteral("jstate")).trimmed().isEmpty();
}

QString s_reser5::deposit_article(const QString& pseudo_field)
{
    // default_st tells whether the preceding default_value call found an entry, so it has to be
    // read directly after it. Without one the article is an empty text.
    const xbase::value v = form_.nelv1.default_value(pseudo_field, xbase::value(QString()));
    return form_.nelv1.default_st ? v.text() : QString();
}

void s_reser5::after_posting(const QStringList& types)
{
    // The due dates are brought up to date after the head's fields have been cleared, and then the
    // billing page is put in front.
    for (const QString& t : types)
        dates(t);
    form_.set_active_page(11);
}

void s_reser5::post_deposit(int deposit)
{
    if (!editmode())
        return;
    const QString n = QString::number(deposit);
    // Page 11 is activated before billing() is asked for it. Painting is switched off so that the
    // steps in between do not flicker, and it is switched on again at the end whether or not
    // something was posted.
    form_.set_active_page(11);
    form_.setUpdatesEnabled(false);
    terms_billing* bill = billing();
    if (bill)
        bill->add_bill();
    // Nothing in the head is touched unless an open bill of this reservation is current, so a
    // failed add_bill leaves the deposit as it was.
    if (bill && current_bill_open()) {
        db::cursor& h = head();
        // The order counts: amount and date are read for the bill and for creditdue before the
        // lines below clear them. Deposit 2 of 200 becomes a bill line of 200, its date moves to
        // creditdue, and pinad2 and pinad2d are emptied.
        bill->add_line(deposit_article(QStringLiteral("i_cmdtax") + n), h.number(QStringLiteral("pinad") + n));
        h.replace(QStringLiteral("creditdue"), xbase::value(h.day(QStringLiteral("pinad%1d").arg(n))));
        // The lock marks the date as set, so it is not treated as an automatic one; the deposit's
        // own lock below keeps the emptied fields the same way.
        h.replace(QStringLiteral("creditduel"), xbase::value(true));
        h.replace(QStringLiteral("pinad%1d").arg(n), xbase::value(xbase::date()));
        h.replace(QStringLiteral("pinad") + n, xbase::value(xbase::decimal()));
        h.replace(QStringLiteral("pinad1l"), xbase::value(true));
        if (deposit == 2)
            h.replace(QStringLiteral("pinad2l"), xbase::value(true));
        // Type 10 or 15 belongs to the deposit just emptied, type 20 to the creditdue written
        // above.
        after_posting({deposit == 1 ? QStringLiteral("10") : QStringLiteral("15"), QStringLiteral("20")});
        bill->set_payment(1, xbase::decimal());
        bill->focus_issue();
    }
    form_.setUpdatesEnabled(true);
}

void s_reser5::post_all_deposits()
{
    // Engine and bill cursor are checked before anything changes, since the whole posting depends
    // on both.
    f_hq* e = hq();
    db::cursor* j = cursor("s_jhead");
    if (!editmode() || !e || !j)
        return;
    form_.set_active_page(11);
    form_.setUpdatesEnabled(false);
    db::cursor& h = head();
    e->invoice();
    const QString key = house_ident(h);
    // Runs body on the open bills of this reservation. The order guard covers the change of index
    // for the length of the walk. The body has to leave the cursor on its bill, because skip goes
    // on from there, and must not change the key fields.
    auto walk_open = [&](const std::function<void()>& body) {
        db::order_guard keep(j, QStringLiteral("ident"));
        j->set_order(QStringLiteral("ident"));
        for (bool more = j->seek(key); more && house_ident(*j) == key; more = j->skip(1) && !j->eof())
            if (j->text(QStringLiteral("jstate")).trimmed().isEmpty())
                body();
    };
    db::cursor* p = cursor("s_reser_p");
    const QString boardtype = p && on_row(*p) ? p->text(QStringLiteral("boardtype")) : QString();
    // Guest and board values are read once, before the walks, and then written alike to each open
    // bill.
    QString guest_user02;
    if (db::cursor* g = cursor("s_guest"); g && on_row(*g))
        guest_user02 = g->text(QStringLiteral("user02"));
    auto* reser = dynamic_cast<s_reser*>(&form_);
    // A form that is not an s_reser has no transact of its own and uses "05".
    const QString transact = reser ? reser->transact : QStringLiteral("05");
    walk_open([&] {
        // The first walk splits each open bill and stamps it with the head's data. The second runs
        // separately, so that it reads the amounts after all bills have been handled.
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
        // Takes the gross amount of the first open bill whose first tax is zero. Later ones are
        // ignored, since a single extra line is posted for it.
        if (!zero_found && j->number(QStringLiteral("jtax1")).is_zero()) {
            zero_rate = j->number(QStringLiteral("jgross1"));
            zero_found = true;
        }
        // Joins both payment amounts in the first and clears the second: 100 and 50 become 150 and
        // 0. The sum has to be written before the second field is emptied.
        j->replace(QStringLiteral("jpamount1"), xbase::value(j->number(QStringLiteral("jpamount1")) + j->number(QStringLiteral("jpamount2"))));
        j->replace(QStringLiteral("jpamount2"), xbase::value(xbase::decimal()));
    });
    {
        // Puts the cursor back on the first bill of the reservation, since the walks end behind
        // its last one.
        j->set_order(QStringLiteral("ident"));
        j->seek(key);
    }
    terms_billing* bill = billing();
    if (bill)
        bill->add_bill();
    if (bill && current_bill_open()) {
        // The deposits are posted in up to two lines so that the untaxed part gets its own
        // article. Deposits of 100, 50 and 250 with a zero-rate amount of 30 give lines of 370 and
        // 30; a line of 0 is left out.
        const xbase::decimal deposits = h.number(QStringLiteral("pinad1")) + h.number(QStringLiteral("pinad2")) + h.number(QStringLiteral("pinad3"));
        if (!(deposits - zero_rate).is_zero())
            bill->add_line(deposit_article(QStringLiteral("i_cmdtax3")), deposits - zero_rate);
        if (!zero_rate.is_zero())
            bill->add_line(deposit_article(QStringLiteral("i_cmdtax3n")), zero_rate);
        // Has to come before the loop, which empties pinad3d.
        h.replace(QStringLiteral("creditdue"), xbase::value(h.day(QStringLiteral("pinad3d"))));
        h.replace(QStringLiteral("creditduel"), xbase::value(true));
        for (int k = 1; k <= 3; ++k) {
            const QString n = QString::number(k);
            if (k < 3)
                h.replace(QStringLiteral("pinad") + n, xbase::value(xbase::decimal()));
            h.replace(QStringLiteral("pinad%1d").arg(n), xbase::value(xbase::date()));
            h.replace(QStringLiteral("pinad%1l").arg(n), xbase::value(true));
        }
        // Types 10, 15 and 17 stand for the three emptied deposit dates, 20 for the new creditdue.
        after_posting({QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("17"), QStringLiteral("20")});
        bill->set_payment(2, h.number(QStringLiteral("pinad")));
        bill->set_payment(1, xbase::decimal());
        bill->focus_issue();
    }
    form_.setUpdatesEnabled(true);
}

// --- card pre-authorisation -------------------------------------------------------------------

void s_reser5::preauthorise()
{
    auto* bar = dynamic_cast<nelvbtns*>(form_.bar_widget());
    if (!bar)
        return;
    // Remembers that edit mode was entered here, so that the end of this method closes what it
    // opened. If the user was already editing, saving stays up to the user.
    bool save_after = false;
    if (!bar->editmode()) {
        // The edit button's own checks: rights, the record lock, another's reservation.
        bar->cmdedit_click();
        if (!bar->editmode())
            return;
        save_after = true;
    }
    nelv& n = form_.nelv1;
    const auto& g = framework::g();
    db::cursor& h = head();

    // The cash desk of the workstation and user, and its shift.
    QString desk = QStringLiteral("***");
    // Tries the combination of workstation and user first, then the workstation, then the user
    // alone; the first code found wins. If none exists the desk stays "***", and the counter
    // lookup below decides whether that is an error.
    for (const QString& code : {g.run.g_pos + u' ' + g.user.g_userpos, g.run.g_pos, QStringLiteral("    ") + g.user.g_userpos})
        if (n.code(QStringLiteral("pos"), xbase::value(code))) {
            desk = n.control().left(3);
            break;
        }
    QString shift;
    // The shift is copied out at once, because the later lookup of "journalno" uses the same
    // counter cursor.
    if (n.number(QStringLiteral("pos-") + desk.toLower()))
        shift = n.c_number().text(QStringLiteral("anumber")).trimmed();
    else
        n.errorm += QStringLiteral("Could not position c_number to POS ") + desk + QStringLiteral("\r\n");

    bool failed = !n.errorm.isEmpty();
    // Any text in errorm at this point, including one from before the click, keeps the terminal
    // from being used.
    if (n.errorm.isEmpty() && devices::card_driver_present(k_card_driver)) {
        std::unique_ptr<devices::card_terminal> driver = devices::make_card_driver(k_card_driver);
        framework::card_request r;
        db::cursor* bill = cursor("s_jhead");
        const bool own_bill = bill && on_row(*bill) && house_ident(*bill) == house_ident(h);
        // The bill's currency counts only if the bill belongs to this reservation; otherwise the
        // house currency is taken.
        r.currency = own_bill ? bill->text(QStringLiteral("currency")) : g.inst.g_currency;
        r.cents = 1;
        if (n.readlabel(QStringLiteral("FC"), QStringLiteral("msgbox47"))) {
            r.message = n.c_label().text(QStringLiteral("errorm")).trimmed();
            r.caption = n.label();
        }
        // Blocks the calling thread between the driver's steps; the page is repainted through
        // card_host::status alone.
        r.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
        card_host host(*this);
        const framework::card_outcome o = framework::card_authorise(*driver, host, r);
        host.status(QString());
        if (!o.ok) {
            failed = true;
            n.errorm += o.message + QStringLiteral("\r\n");
        } else if (!n.number(QStringLiteral("journalno"))) {
            failed = true;
            n.errorm += QStringLiteral("Could not get journal, journalno and journalpno from c_number\r\n");
        } else {
            db::cursor& counter = n.c_number();
            framework::card_log_entry e;
            e.org = h.text(QStringLiteral("org"));
            e.firm = h.text(QStringLiteral("firm"));
            e.journal = counter.text(QStringLiteral("anumber")).trimmed();
            e.journalno = counter.number(QStringLiteral("nnumber"));
            e.journalpno = counter.number(QStringLiteral("nnumber2"));
            e.jposno = desk;
            e.jdayno = shift;
            e.ccvcx = QStringLiteral("2");
            e.currency = r.currency;
            e.user = g.user.g_user;
            QString problem;
            // A failure here does not undo the authorisation, so it is written to the run log and
            // also shown to the user.
            if (!framework::card_log::append(form_.session(), e, *driver, problem)) {
                failed = true;
                framework::run_log::write(QStringLiteral("s_reser"), QStringLiteral("card log row not written: ") + problem);
                n.errorm += QStringLiteral("The card log could not be written: ") + problem + QStringLiteral("\r\n");
            }
        }
        // Comes after the log entry, which is given the driver, and runs for each outcome, so no
        // card details remain in it.
        driver->clear_details();
    } else if (n.errorm.isEmpty()) {
        failed = true;
        n.errorm += QStringLiteral("The card terminal driver %1 was not found.\r\n").arg(k_card_driver);
    }

    if (save_after) {
        // The messages are held back while the save runs, so that they are shown afterwards
        // unchanged. The edit begun above is finished even if the card step failed.
        const QString kept = n.errorm;
        bar->cmdadd_click();
        n.errorm = kept;
    }
    if (failed) {
        // A cancelled card step is the user's own choice and gets no message. The comparison trims
        // because each message ends in a line break; "Cancelled" together with another message is
        // still shown.
        if (n.errorm.trimmed() == QLatin1String("Cancelled")) {
            n.errorm.clear();
        } else if (!n.errorm.isEmpty()) {
            m_errormsg::show_messages(n.errorm, true, QStringLiteral("s_reser"), &form_);
        }
    }
    refresh_page();
}

// --- maker ------------------------------------------------------------------------------------

void make_terms_page(nelvform& form, QWidget* page)
{
    // The page widget becomes the parent and owner. A page whose existing layout is not a
    // QVBoxLayout gets the terms as a plain child without layout.
    auto* terms = new s_reser5(form, page);
    auto* lay = page->layout() ? qobject_cast<QVBoxLayout*>(page->layout()) : new QVBoxLayout(page);
    if (lay) {
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(terms);
    }
    // Fills the controls once at creation, as nothing else has refreshed them by then.
    terms->refresh_page();
}

// The type in the search matters, since the billing page carries the same object name. The answer
// is null until make_terms_page has run for this form.
s_reser5* terms_page(nelvform& form) { return form.findChild<s_reser5*>(QString::fromLatin1(k_page_name)); }

}  // namespace reservation
