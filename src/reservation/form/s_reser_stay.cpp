/*
 * Builds and runs the stay page of a reservation: dates, persons and beds, reservation type,
 * guest, packages, and the room-type grid below them. build() creates the controls and gives them
 * hooks, so a step on a control comes back to a method of s_reser2. That method writes the record
 * of s_reser or s_reser_p, brings the dependent fields and the free count up to date, and calls
 * the engines reached through hq() and freebeds(). Many steps read the cursors and not the boxes,
 * so a box must have written its field before the next step runs. What a control held before a
 * change is kept in uservalue, guest_comment, contact_before and shown_regcode_, and those must be
 * renewed once the change is dealt with.
 */
#include "reservation/form/s_reser_stay.h"

#include <algorithm>
#include <functional>

#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>

#include "engines/dated_values.h"
#include "engines/f_freebeds.h"
#include "engines/f_hq.h"
#include "engines/reservation_context.h"
#include "framework/forms/d_weekday1.h"
#include "framework/forms/d_weekday2.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/i_arrival.h"
#include "framework/forms/i_departure.h"
#include "framework/forms/i_nights.h"
#include "framework/forms/m_warning.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/path.h"
#include "framework/forms/user_steps.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/guest_contacts.h"
#include "reservation/form/guest_picker.h"
#include "reservation/form/page_controls.h"
#include "reservation/form/reser_save.h"
#include "reservation/form/s_reser_rtype1.h"

using xbase::decimal;
using xbase::value;

namespace reservation {

namespace {

// make_stay_page() gives no name of its own; the constructor sets this one as the object name, and
// stay_page() finds the page again by it.
const char* const k_page_name = "page";

// A spinner whose steps are the page's: When, a spin step and Valid call back.
class stay_spinner : public nelvspinner {
public:
    // `top` is kept beside the range because a refresh of the base class can set another range
    // from the field's width, and on_refresh() then needs the page's own limit to put back.
    stay_spinner(const QString& name, QWidget* parent, const QString& source, double top)
        : nelvspinner(name, parent, source), top_(top)
    {
        // A spin box shows its special text in place of its minimum, so the blank for zero works
        // only while the range begins at 0. on_refresh() restores that lower end too.
        setRange(0, top);
        setSpecialValueText(QStringLiteral(" "));   // zero shown blank
    }
    std::function<bool()> on_when;
    std::function<void(int)> on_step;
    std::function<void()> on_valid;
    // A rule of the page that refuses the value taken (false): the value before comes back.
    std::function<bool()> on_check;
    // Bed counts: a decimal place only while the value has a fraction, or where the house
    // counts in tenths.
    std::function<bool()> tenths;

    bool when() override { return on_when ? on_when() : true; }
    bool valid() override
    {
        // A value that on_check refuses ends here: on_valid does not run, and false tells the
        // caller that the entry was not taken. With no on_check set, the value passes.
        if (!checked())
            return false;
        if (on_valid)
            on_valid();
        return true;
    }
    void stepBy(int steps) override
    {
        nelvspinner::stepBy(steps);
        // The stepped value goes into the field before any hook runs, because the page's sums,
        // such as number_user() and beds_user(), read the path's record and would otherwise add up
        // the count from before the step.
        write_source();
        if (!checked())
            return;
        if (on_step)
            on_step(steps);
    }

protected:
    void on_refresh() override
    {
        nelvspinner::on_refresh();
        if (minimum() != 0 || maximum() != top_)
            setRange(0, top_);   // after the field's own width
        if (tenths) {
            // The value is read again from the source, not from the box, since the box may have
            // rounded it to the decimals it had until now. With 2.5 in the field, round(0) differs
            // from 2.5, so one decimal place is set and 2.5 is then put in anew; with 3 and
            // tenths() false the box goes back to no decimals.
            const xbase::value v = source_value();
            const decimal d = v.is_numeric() ? v.number() : decimal(0);
            if (const int places = tenths() || d.round(0) != d ? 1 : 0; decimals() != places)
                setDecimals(places);
            set_value(xbase::value(d));
        }
        // A refreshed value counts as accepted. Without this a refusal on a newly shown path would
        // bring back a figure of the path shown before.
        kept_ = value().number();
    }

private:
    // Runs the page's rule on the value just entered and keeps it as the new fallback when it
    // passes. On refusal the last accepted value is not only shown but written too, because a step
    // has already put the refused one into the field.
    bool checked()
    {
        if (on_check && !on_check()) {
            set_value(xbase::value(kept_));
            write_source();
            return false;
        }
        kept_ = value().number();
        return true;
    }

    double top_;
    // The last value accepted by checked() or loaded by a refresh: the one a refusal returns to.
    decimal kept_;
};

// The nights: the landed rule moves the departure; the page adds what follows a change.
class stay_nights : public i_nights {
public:
    stay_nights(QWidget* parent, const QString& source) : i_nights(parent, source) {}
    std::function<bool()> on_when;
    std::function<void()> after;
    bool when() override { return on_when ? on_when() : true; }
    bool valid() override
    {
        // The base step has to come first, since it moves the departure, and `after` works from
        // the resulting dates. Its answer is not passed on: this Valid returns true in each case,
        // so leaving the nights is not held up here.
        i_nights::valid();
        if (after)
            after();
        return true;
    }
};

class stay_arrival : public i_arrival {
public:
    stay_arrival(QWidget* parent, const QString& source) : i_arrival(parent, source) {}
    std::function<bool()> on_when;
    bool when() override { return on_when ? on_when() : true; }
};

// A departure more than 999 nights after the arrival counts as none: back to the arrival.
class stay_departure : public i_departure {
public:
    stay_departure(QWidget* parent, const QString& source) : i_departure(parent, source) {}
    std::function<bool()> on_when;
    bool when() override { return on_when ? on_when() : true; }
    void lost_focus() override
    {
        // The check compares calendar days and needs both dates; if either is empty it is skipped.
        // The arrival is looked up by its name among the children of the same parent, which is why
        // the date controls must share the page as parent and keep their names.
        const xbase::date to = i_nights::date_of(value());
        forms::form_control* arrival = forms::find_control(parentWidget(), QStringLiteral("i_arrival"));
        const xbase::date from = arrival ? i_nights::date_of(arrival->value()) : xbase::date();
        if (!to.empty() && !from.empty() && to - from > 999) {
            const xbase::datetime old = value().is_datetime() ? value().as_datetime() : xbase::datetime();
            // The departure falls back to the arrival's day but keeps its own time of day. An
            // arrival on 1 March and a departure 1000 days later at 11:00 give 1 March plus 39600
            // seconds, so 1 March 11:00; exactly 999 nights are left alone. It is written before
            // the base step below, which then works with the corrected day.
            set_value(xbase::value(xbase::datetime::from_parts(from).add_seconds(old.empty() ? 0 : old.seconds_of_day())));
            write_source();
        }
        i_departure::lost_focus();
    }
};

class stay_check : public nelvcheckbox {
public:
    // The source may be left out: the weekday boxes have none, as each stands for one character of
    // a longer field. For them on_refreshed sets the tick and on_valid stores it.
    stay_check(const QString& name, QWidget* parent, const QString& source = {}) : nelvcheckbox(name, parent, source) {}
    std::function<void()> on_valid;
    std::function<void()> on_refreshed;
    bool valid() override
    {
        if (on_valid)
            on_valid();
        return true;
    }

protected:
    void on_refresh() override
    {
        nelvcheckbox::on_refresh();
        if (on_refreshed)
            on_refreshed();
    }
};

class stay_combo : public nelvcombobox {
public:
    stay_combo(const QString& name, QWidget* parent) : nelvcombobox(name, parent) {}
    std::function<void(const QString& before)> on_valid;
    std::function<void()> on_refreshed;
    bool valid() override
    {
        // The old text must be fetched before the base Valid runs, which may store the new choice
        // in the field. The hook receives it so that the page can tell a real change from simply
        // leaving the box.
        const QString before = field_value().text();
        const bool ok = nelvcombobox::valid();
        if (ok && on_valid)
            on_valid(before);
        return ok;
    }

protected:
    void on_refresh() override
    {
        nelvcombobox::on_refresh();
        if (on_refreshed)
            on_refreshed();
    }
};

class stay_text : public nelvtextbox {
public:
    stay_text(const QString& name, QWidget* parent, const QString& source) : nelvtextbox(name, parent, source) {}
    std::function<void()> on_valid;
    bool valid() override
    {
        const bool ok = nelvtextbox::valid();
        if (ok && on_valid)
            on_valid();
        return ok;
    }
};

// A display whose text the page computes (no code description of a sibling).
class stay_display : public nelvdescript {
public:
    stay_display(const QString& name, QWidget* parent) : nelvdescript(name, parent) {}
    std::function<void()> show;

protected:
    // The base refresh is deliberately left out of the path here: the text comes from `show`
    // alone, and a display without that hook keeps whatever it was last given.
    void on_refresh() override
    {
        if (show)
            show();
    }
};

// The guest number box: also a drop target for guests dragged from the page's own guest
// cells of the same guest file.
class guest_box : public stay_text {
public:
    guest_box(QWidget* parent, const QString& source) : stay_text(QStringLiteral("i_guest_r"), parent, source)
    {
        // Without this Qt sends the widget no drag events, and judge() and dropEvent() would not
        // be reached.
        setAcceptDrops(true);
    }
    std::function<bool(const QString& house)> accepts;
    std::function<void(const QString& guest)> dropped;
    std::function<void()> on_refreshed;

protected:
    void on_refresh() override
    {
        stay_text::on_refresh();
        if (on_refreshed)
            on_refreshed();
    }
    void dragEnterEvent(QDragEnterEvent* e) override { judge(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { judge(e); }
    void dropEvent(QDropEvent* e) override
    {
        QString house, guest;
        // The conditions of judge() are tested again at the drop itself. A drop with unreadable
        // data, from another house, or on a disabled box is ignored, and so is each drop while no
        // `accepts` hook is set.
        if (!read(e->mimeData(), house, guest) || !accepts || !accepts(house) || !isEnabled()) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        if (dropped)
            dropped(guest);
    }

private:
    // Serves both entering and moving, as QDragEnterEvent derives from QDragMoveEvent. The answer
    // decides whether Qt shows the drop as possible and delivers it, so it has to follow the same
    // conditions as dropEvent().
    void judge(QDragMoveEvent* e)
    {
        QString house, guest;
        if (read(e->mimeData(), house, guest) && accepts && accepts(house) && isEnabled())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    static bool read(const QMimeData* m, QString& house, QString& guest)
    {
        return forms::read_guest_drag(m, house, guest);
    }
};

// A drop-down list of (text, code) entries of the page's own making.
class stay_list : public QComboBox, public forms::form_control {
public:
    stay_list(const QString& name, QWidget* parent, const QString& source) : QComboBox(parent)
    {
        setObjectName(name);
        control_source = source;
        // `activated` is sent for a choice made by the user and not for changes made by code.
        // Clearing, refilling and set_value() can therefore run without confirming an entry; with
        // currentIndexChanged each refill of the package lists would start the Valid steps.
        connect(this, &QComboBox::activated, this, [this](int) {
            // A pick is the user's confirmation of the entry.
            forms::confirm(*this);
        });
    }
    std::function<void()> on_valid;
    std::function<void()> on_when;
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::combo_box; }
    bool when() override
    {
        if (on_when)
            on_when();
        return true;
    }
    // The value is the code kept as the entry's data, never the visible text, which for packages
    // also holds description and price.
    xbase::value value() const override { return xbase::value(currentData().toString()); }
    // Selects the entry whose trimmed code equals the trimmed value; if a code occurs twice, the
    // later entry wins. A null or blank value selects an entry with an empty code, or nothing when
    // the list has none.
    void set_value(const xbase::value& v) override
    {
        const QString code = v.is_null() ? QString() : v.text().trimmed();
        int at = -1;
        for (int i = 0; i < count(); ++i)
            if (itemData(i).toString().trimmed() == code)
                at = i;
        // A code the list does not offer, for instance a package disabled since it was chosen, is
        // added as its own entry. Otherwise the box would show nothing and value() would answer
        // with an empty code for a field that is filled.
        if (at < 0 && !code.isEmpty()) {
            addItem(code, code);
            at = count() - 1;
        }
        setCurrentIndex(at);
    }
    QString display_text() const override { return currentData().toString(); }
    bool valid() override
    {
        if (on_valid)
            on_valid();
        return true;
    }
    void add_entry(const QString& text, const QString& code) { addItem(text, code); }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QComboBox::focusInEvent(e);
        forms::user_steps::focus_in(*this, e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QComboBox::focusOutEvent(e);
        // Opening the drop-down moves the focus from the box to its list. That is not the user
        // leaving the control, so the leaving step is held back while the list is open.
        if (!view()->isVisible())
            forms::user_steps::focus_out(*this, e);
    }
};

// A button of the page whose click is a hook (the alternative-date buttons).
class stay_button : public QPushButton, public forms::form_control {
public:
    stay_button(const QString& name, QWidget* parent) : QPushButton(parent) { setObjectName(name); }
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::command_button; }
    xbase::value value() const override { return {}; }
    void set_value(const xbase::value&) override {}
};

decimal num(const db::cursor& c, const QString& f) { return c.number(f); }

// Positions count from 1, as the control strings of the codes are described, and anything outside
// the text reads as a blank. at_pos("AB", 2) is 'B' and at_pos("AB", 3) is ' ', so a short control
// string acts as one with its later flags unset.
QChar at_pos(const QString& s, int position)
{
    return position >= 1 && position <= s.size() ? s.at(position - 1) : QChar(u' ');
}

// Cuts `n` characters from a position counted from 1 and pads with blanks: mid_pos("ABCDE", 4, 2)
// gives "DE", and "ABCD" gives "D" and a blank. The result can go into a fixed-width field as it
// is.
QString mid_pos(const QString& s, int position, int n)
{
    return s.mid(position - 1, n).leftJustified(n, u' ');
}

// Fields may be read as those of a record only when this holds; the refresh steps test it first,
// since a refresh can come while a table stands on no record.
bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

}  // namespace

// --- controls ------------------------------------------------------------------------------

struct s_reser2::controls {
    nelvtextbox* i_org = nullptr;
    nelvtextbox* i_firm = nullptr;
    nelvtextbox* i_ident = nullptr;
    nelvtextbox* i_reg = nullptr;
    stay_arrival* i_arrival = nullptr;
    stay_departure* i_departure = nullptr;
    stay_nights* i_nights = nullptr;
    stay_spinner* i_number = nullptr;
    stay_spinner* i_beds = nullptr;
    // The arrays count from 0 while the fields and control names count from 1: index 0 is group 1
    // with n1 and b1. Loops that read the cursor run from 1 to 6, loops over the controls from 0
    // to 5.
    stay_spinner* i_n[6] = {};
    stay_spinner* i_b[6] = {};
    nelvprompt* p_n[6] = {};
    nelvprompt* p_beds = nullptr;
    stay_check* i_split = nullptr;
    nelvprompt* p_split = nullptr;
    stay_combo* i_regcode = nullptr;
    nelvdescript* d_regcode = nullptr;
    stay_combo* i_reduce_q = nullptr;
    stay_check* i_dow[7] = {};
    nelvprompt* p_dow[7] = {};
    nelvprompt* p_dowlock = nullptr;
    nelvprompt* p_qdays = nullptr;
    stay_spinner* i_qdays = nullptr;
    stay_spinner* i_qhours = nullptr;
    nelvtextbox* i_alt_arrive = nullptr;
    nelvtextbox* i_alt_depart = nullptr;
    stay_button* i_button2 = nullptr;
    stay_button* i_button3 = nullptr;
    nelvtextbox* i_inquiry = nullptr;
    d_weekday1* d_weekday1_ = nullptr;
    d_weekday2* d_weekday2_ = nullptr;
    stay_display* d_free = nullptr;
    path* d_count = nullptr;
    guest_box* i_guest_r = nullptr;
    QString guest_comment;   // the number shown at the last refresh or confirmation
    QString contact_before;  // guest_rco as the list last showed or took it (the box writes first)
    QPushButton* f_button_g1 = nullptr;
    QPushButton* f_button_c = nullptr;
    stay_display* d_name2 = nullptr;
    stay_display* d_name3 = nullptr;
    stay_display* d_street = nullptr;
    stay_display* d_zip_city = nullptr;
    stay_display* d_guestcode = nullptr;
    stay_list* i_guest_rco = nullptr;
    stay_list* i_inclusive = nullptr;
    stay_text* i_incdes = nullptr;
    nelvtextbox* i_incprice = nullptr;
    nelvtextbox* i_incpricec = nullptr;
    stay_list* i_incl = nullptr;
    stay_display* d_incl = nullptr;
    // The text of the last free count, empty when none could be given; free_text() hands it out.
    QString free_text;
    // An invalid colour stands for the palette's normal text colour, which refresh_free() then
    // uses.
    QColor free_color;
};

// --- page -----------------------------------------------------------------------------------

s_reser2::s_reser2(nelvform& form, QWidget* parent) : QWidget(parent), form_(form), c_(std::make_unique<controls>())
{
    setObjectName(QString::fromLatin1(k_page_name));
    // A form that is a stay_host lends its engines and its checks; for another form the page makes
    // and owns them, and the accessors below choose between the two.
    host_ = dynamic_cast<stay_host*>(&form);
    if (!host_) {
        // A host form of its own (tests, tools): engines over the form's session.
        own_hq_ = std::make_unique<f_hq>(form.session(), &form.nelv1);
        if (QWidget* bar = form.bar_widget())
            if (auto* b = dynamic_cast<nelvbtns*>(bar))
                own_hq_->context().set_button_bar([b] { return b->editmode(); });
        own_hq_->context().set_form_name(form.form_name());
        own_freebeds_ = std::make_unique<f_freebeds>(form.session(), &form.nelv1);
    }
    // build() must come after the engines are in place: it ends by filling the package lists, and
    // that calls hq().
    build();
}

// Defined here and not in the class, because the unique_ptr to `controls` can only be destroyed
// where that struct is complete.
s_reser2::~s_reser2() = default;

// These three hand back a reference without looking at whether the table stands on a record. Steps
// of the user rely on that; refresh code such as refresh_free() and refresh_guest() uses find()
// and on_row() instead, so that it can run without a record.
db::cursor& s_reser2::head() const { return form_.session().at(QStringLiteral("s_reser")); }
db::cursor& s_reser2::paths() const { return form_.session().at(QStringLiteral("s_reser_p")); }
db::cursor& s_reser2::house() const { return form_.session().at(QStringLiteral("s_firm")); }
f_hq& s_reser2::hq() const { return host_ ? host_->hq() : *own_hq_; }
f_freebeds& s_reser2::freebeds() const { return host_ ? host_->freebeds() : *own_freebeds_; }

bool s_reser2::noroomcheck() const
{
    // A form that is not a stay_host states this through a dynamic property; when it was never
    // set, toBool() gives false and the checks run.
    return host_ ? host_->noroomcheck() : form_.property("noroomcheck").toBool();
}

void s_reser2::pathcorrect()
{
    if (host_)
        host_->pathcorrect();
}

bool s_reser2::editmode() const
{
    // Edit mode is a state of the form's button bar. A form without such a bar counts as not being
    // edited, so the steps guarded by this write nothing there.
    if (auto* b = dynamic_cast<nelvbtns*>(form_.bar_widget()))
        return b->editmode();
    return false;
}

QChar s_reser2::housetype(int position) const
{
    db::cursor* h = form_.session().find(QStringLiteral("s_firm"));
    // A blank is the answer both for an unset position and for no house record. Callers compare
    // with a particular letter, so without a house each special mode is simply off.
    return h && on_row(*h) ? at_pos(h->text(QStringLiteral("housetype2")), position) : QChar(u' ');
}

bool s_reser2::hostelbedc() const
{
    db::cursor* h = form_.session().find(QStringLiteral("s_firm"));
    return h && on_row(*h) && h->text(QStringLiteral("hostelbedc")).startsWith(u'Y');
}

QString s_reser2::free_text() const { return c_->free_text; }

void s_reser2::build()
{
    controls& c = *c_;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    const QString H = QStringLiteral("s_reser.");
    const QString P = QStringLiteral("s_reser_p.");
    auto prompt = [this](const QString& name) { return new nelvprompt(name, this); };
    // Runs on entering a date field. It returns true whatever pathcorrect() does, so entering is
    // never refused here.
    auto when_path = [this] {
        pathcorrect();
        return true;
    };

    // Key fields (hidden) and the number.
    c.i_org = new nelvtextbox(QStringLiteral("i_org"), this, H + QStringLiteral("org"));
    c.i_firm = new nelvtextbox(QStringLiteral("i_firm"), this, H + QStringLiteral("firm"));
    c.i_ident = new nelvtextbox(QStringLiteral("i_ident"), this, H + QStringLiteral("ident"));
    for (const auto& [box, len] : {std::pair{c.i_org, 3}, std::pair{c.i_firm, 3}, std::pair{c.i_ident, 17}}) {
        box->keyfield = true;
        box->keylength = len;
        box->hide();
    }
    c.i_reg = new nelvtextbox(QStringLiteral("i_reg"), this, H + QStringLiteral("reg"));
    c.i_reg->keyfield = true;
    c.i_reg->keylength = 10;

    int row = 0;
    // Left block: the stay. The stay inputs share this page as their parent (they find
    // each other by name there).
    grid->addWidget(prompt(QStringLiteral("reg")), row, 0);
    grid->addWidget(c.i_reg, row, 1);
    c.d_count = new path(QStringLiteral("d_count"), this);
    grid->addWidget(c.d_count, row, 2, 1, 2);
    ++row;

    grid->addWidget(prompt(QStringLiteral("regcode")), row, 0);
    c.i_regcode = new stay_combo(QStringLiteral("i_regcode"), this);
    c.i_regcode->alias = QStringLiteral("s_reser");
    c.d_regcode = new nelvdescript(QStringLiteral("d_regcode"), this);
    grid->addWidget(c.i_regcode, row, 1);
    grid->addWidget(c.d_regcode, row, 2, 1, 2);
    c.i_reduce_q = new stay_combo(QStringLiteral("i_reduce_q"), this);
    c.i_reduce_q->alias = QStringLiteral("s_reser");
    // Reached by mouse only: with click focus the Tab key passes the box by, as it does the
    // weekday boxes below.
    c.i_reduce_q->setFocusPolicy(Qt::ClickFocus);
    grid->addWidget(c.i_reduce_q, row, 4);
    ++row;

    grid->addWidget(prompt(QStringLiteral("arrival")), row, 0);
    c.i_arrival = new stay_arrival(this, P + QStringLiteral("arrival"));
    c.d_weekday1_ = new d_weekday1(this);
    grid->addWidget(c.i_arrival, row, 1);
    grid->addWidget(c.d_weekday1_, row, 2);
    grid->addWidget(prompt(QStringLiteral("nights")), row, 3);
    c.i_nights = new stay_nights(this, P + QStringLiteral("nights"));
    grid->addWidget(c.i_nights, row, 4);
    ++row;

    grid->addWidget(prompt(QStringLiteral("departure")), row, 0);
    c.i_departure = new stay_departure(this, P + QStringLiteral("departure"));
    c.d_weekday2_ = new d_weekday2(this);
    grid->addWidget(c.i_departure, row, 1);
    grid->addWidget(c.d_weekday2_, row, 2);
    grid->addWidget(prompt(QStringLiteral("inquiry")), row, 3);
    c.i_inquiry = new nelvtextbox(QStringLiteral("i_inquiry"), this, H + QStringLiteral("inquiry"));
    grid->addWidget(c.i_inquiry, row, 4);
    ++row;

    // Alternative dates (types that park a stay).
    c.i_alt_arrive = new nelvtextbox(QStringLiteral("i_alt_arrive"), this, H + QStringLiteral("alt_arrive"));
    c.i_alt_depart = new nelvtextbox(QStringLiteral("i_alt_depart"), this, H + QStringLiteral("alt_depart"));
    c.i_button2 = new stay_button(QStringLiteral("i_button2"), this);
    c.i_button3 = new stay_button(QStringLiteral("i_button3"), this);
    c.i_button2->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    c.i_button3->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    {
        auto* alt = new QHBoxLayout;
        alt->addWidget(c.i_button2);
        alt->addWidget(c.i_alt_arrive);
        alt->addWidget(c.i_alt_depart);
        alt->addWidget(c.i_button3);
        grid->addLayout(alt, row, 1, 1, 4);
    }
    ++row;

    c.p_beds = prompt(QStringLiteral("beds"));
    grid->addWidget(prompt(QStringLiteral("number")), row, 0);
    c.i_number = new stay_spinner(QStringLiteral("i_number"), this, P + QStringLiteral("number"), 999);
    grid->addWidget(c.i_number, row, 1);
    grid->addWidget(c.p_beds, row, 3);
    c.i_beds = new stay_spinner(QStringLiteral("i_beds"), this, P + QStringLiteral("beds"), 999);
    grid->addWidget(c.i_beds, row, 4);
    ++row;

    c.d_free = new stay_display(QStringLiteral("d_free"), this);
    c.d_free->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(prompt(QStringLiteral("free")), row, 3);
    grid->addWidget(c.d_free, row, 4);
    c.p_split = prompt(QStringLiteral("split"));
    c.i_split = new stay_check(QStringLiteral("i_split"), this, P + QStringLiteral("split"));
    grid->addWidget(c.p_split, row, 0);
    grid->addWidget(c.i_split, row, 1);
    ++row;

    // Gender groups: persons and beds of each group side by side.
    {
        auto* groups = new QGridLayout;
        for (int g = 0; g < 6; ++g) {
            const QString n = QString::number(g + 1);
            c.p_n[g] = prompt(QStringLiteral("n") + n);
            c.p_n[g]->secondprops = QStringLiteral("i_b") + n;
            c.i_n[g] = new stay_spinner(QStringLiteral("i_n") + n, this, P + QStringLiteral("n") + n, 999);
            c.i_b[g] = new stay_spinner(QStringLiteral("i_b") + n, this, P + QStringLiteral("b") + n, 999);
            groups->addWidget(c.p_n[g], 0, g);
            groups->addWidget(c.i_n[g], 1, g);
            groups->addWidget(c.i_b[g], 2, g);
        }
        grid->addLayout(groups, row, 0, 1, 5);
    }
    ++row;

    // Allotment settings.
    {
        auto* allot = new QHBoxLayout;
        c.p_dowlock = prompt(QStringLiteral("dowlock"));
        allot->addWidget(c.p_dowlock);
        for (int d = 0; d < 7; ++d) {
            const QString n = QString::number(d + 1);
            c.p_dow[d] = prompt(QStringLiteral("dow") + n);
            // Made without a source: the seven boxes share the one field dowlock, with a character
            // for each. The hooks set further down read and write their own character.
            c.i_dow[d] = new stay_check(QStringLiteral("i_dow") + n, this);
            c.i_dow[d]->setFocusPolicy(Qt::ClickFocus);
            allot->addWidget(c.p_dow[d]);
            allot->addWidget(c.i_dow[d]);
        }
        c.p_qdays = prompt(QStringLiteral("qdays"));
        c.i_qdays = new stay_spinner(QStringLiteral("i_qdays"), this, P + QStringLiteral("qdays"), 999);
        c.i_qhours = new stay_spinner(QStringLiteral("i_qhours"), this, P + QStringLiteral("qhours"), 23);
        allot->addWidget(c.p_qdays);
        allot->addWidget(c.i_qdays);
        allot->addWidget(c.i_qhours);
        allot->addStretch();
        grid->addLayout(allot, row, 0, 1, 5);
    }
    ++row;

    // Right block: guest, contact, packages.
    int r = 0;
    const int gc = 5;
    grid->addWidget(prompt(QStringLiteral("guest_r")), r, gc);
    {
        auto* g = new QHBoxLayout;
        c.i_guest_r = new guest_box(this, H + QStringLiteral("guest_r"));
        c.f_button_g1 = new QPushButton(this);
        c.f_button_g1->setObjectName(QStringLiteral("f_button_g1"));
        c.f_button_g1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        g->addWidget(c.i_guest_r);
        g->addWidget(c.f_button_g1);
        grid->addLayout(g, r, gc + 1);
    }
    ++r;
    c.d_name2 = new stay_display(QStringLiteral("d_name2"), this);
    grid->addWidget(c.d_name2, r++, gc + 1);
    {
        auto* g = new QHBoxLayout;
        c.d_name3 = new stay_display(QStringLiteral("d_name3"), this);
        c.i_guest_rco = new stay_list(QStringLiteral("i_guest_rco"), this, H + QStringLiteral("guest_rco"));
        c.f_button_c = new QPushButton(this);
        c.f_button_c->setObjectName(QStringLiteral("f_button_c"));
        c.f_button_c->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        g->addWidget(c.d_name3);
        g->addWidget(c.i_guest_rco);
        g->addWidget(c.f_button_c);
        grid->addLayout(g, r++, gc + 1);
    }
    c.d_street = new stay_display(QStringLiteral("d_street"), this);
    grid->addWidget(c.d_street, r++, gc + 1);
    c.d_zip_city = new stay_display(QStringLiteral("d_zip_city"), this);
    grid->addWidget(c.d_zip_city, r++, gc + 1);
    c.d_guestcode = new stay_display(QStringLiteral("d_guestcode"), this);
    grid->addWidget(c.d_guestcode, r++, gc + 1);

    grid->addWidget(prompt(QStringLiteral("inclusive")), r, gc);
    {
        auto* g = new QHBoxLayout;
        c.i_inclusive = new stay_list(QStringLiteral("i_inclusive"), this, H + QStringLiteral("inclusive"));
        c.i_incprice = new nelvtextbox(QStringLiteral("i_incprice"), this, H + QStringLiteral("incprice"));
        c.i_incpricec = new nelvtextbox(QStringLiteral("i_incpricec"), this, H + QStringLiteral("incpricec"));
        g->addWidget(c.i_inclusive, 1);
        g->addWidget(c.i_incprice);
        g->addWidget(c.i_incpricec);
        grid->addLayout(g, r++, gc + 1);
    }
    grid->addWidget(prompt(QStringLiteral("incdes")), r, gc);
    c.i_incdes = new stay_text(QStringLiteral("i_incdes"), this, H + QStringLiteral("incdes"));
    grid->addWidget(c.i_incdes, r++, gc + 1);
    grid->addWidget(prompt(QStringLiteral("incl")), r, gc);
    {
        auto* g = new QHBoxLayout;
        c.i_incl = new stay_list(QStringLiteral("i_incl"), this, P + QStringLiteral("incl"));
        c.d_incl = new stay_display(QStringLiteral("d_incl"), this);
        g->addWidget(c.i_incl);
        g->addWidget(c.d_incl, 1);
        grid->addLayout(g, r++, gc + 1);
    }

    // The room-type request grid under both blocks.
    rtypegrid_ = new s_reser_rtype1(*this, this);
    // The grid goes below whichever block is longer. Both blocks end with their counters at 9, so
    // it stands in row 9 and spans gc + 2 = 7 columns, 0 to 6. A line added to either block moves
    // it down by itself.
    grid->addWidget(rtypegrid_, std::max(row, r), 0, 1, gc + 2);
    grid->setRowStretch(std::max(row, r), 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(gc + 1, 2);

    // --- the steps --------------------------------------------------------------------
    c.i_arrival->on_when = when_path;
    c.i_departure->on_when = when_path;
    c.i_nights->on_when = when_path;
    // dates_changed() hangs on the nights and not on the dates, because the base Valid has by then
    // settled the departure and the follow-up is needed once.
    c.i_nights->after = [this] { dates_changed(); };

    c.i_number->on_when = [this] {
        pathcorrect();
        // The count on entering is remembered as the base for number_valid(), which carries only
        // the difference to the beds. It is taken after pathcorrect(), which may have altered the
        // path.
        c_->i_number->uservalue = c_->i_number->value().number();
        return true;
    };
    c.i_number->on_step = [this](int steps) { number_step(steps); };
    c.i_number->on_valid = [this] { number_valid(); };
    auto tenths = [this] { return housetype(6) == u'D'; };
    c.i_beds->tenths = tenths;
    c.i_beds->on_step = [this](int) { refresh_free(); };
    c.i_beds->on_valid = [this] { refresh_free(); };
    for (int g = 0; g < 6; ++g) {
        stay_spinner* n = c.i_n[g];
        // The pointer `n` is captured by value, as it belongs to this turn of the loop; a
        // reference would dangle once the loop has gone on.
        n->on_when = [this, n] {
            pathcorrect();
            n->uservalue = n->value().number();
            return true;
        };
        n->on_step = [this, g](int steps) { group_step(g, steps); };
        n->on_valid = [this, g] { group_valid(g); };
        c.i_b[g]->tenths = tenths;
        c.i_b[g]->on_step = [this](int) { beds_user(); };
        c.i_b[g]->on_valid = [this] { beds_user(); };
        // Only the beds of the groups carry a rule that can refuse. It runs before beds_user(), so
        // the total is not rebuilt from a figure that is about to be taken back.
        c.i_b[g]->on_check = [this] { return group_beds_fit(); };
    }
    c.i_split->on_valid = [this] { split_changed(); };
    // Hangs on the refresh as well as on the click, so that moving to another path shows or hides
    // the group boxes according to that path's split field.
    c.i_split->on_refreshed = [this] { split_user(); };
    c.i_regcode->on_valid = [this](const QString& before) {
        // Leaving the box without a change must not count as a choice: regcode_valid() rewrites
        // the head's flags from the code and rebuilds records of all paths.
        if (c_->i_regcode->value().text().trimmed() != before.trimmed())
            regcode_valid();
    };
    c.i_regcode->on_refreshed = [this] {
        const QString shown = c_->i_regcode->value().text();
        // A refresh comes often, while regcode_user() runs a lookup and several engine steps, so
        // it runs only when the type shown differs from the last one. The separate flag makes the
        // first refresh run it even for a blank type, which would otherwise equal the empty start
        // value and leave all the optional fields visible.
        if (!regcode_shown_ || shown != shown_regcode_) {
            regcode_shown_ = true;
            shown_regcode_ = shown;
            regcode_user(QStringLiteral("R"));
        }
    };
    c.i_reduce_q->on_valid = [this](const QString& before) {
        if (c_->i_reduce_q->value().text().trimmed() != before.trimmed())
            reduce_q_valid();
    };
    for (int d = 0; d < 7; ++d) {
        stay_check* box = c.i_dow[d];
        box->on_valid = [this, d, box] { dowlock_changed(d, box->isChecked()); };
        box->on_refreshed = [this, d, box] {
            db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
            const QString bits = p && on_row(*p) ? p->text(QStringLiteral("dowlock")) : QString();
            // Reading is wider than writing: '1', 'Y' and 'y' all show a tick, while
            // dowlock_changed() stores '1'. No path or a short field reads as blank, so the box is
            // cleared.
            const QChar b = at_pos(bits, d + 1);
            box->setChecked(b == u'1' || b == u'Y' || b == u'y');
        };
    }
    connect(c.i_button2, &QPushButton::clicked, this, [this] { alt_park(); });
    connect(c.i_button3, &QPushButton::clicked, this, [this] { alt_take_back(); });

    c.d_free->show = [this] { refresh_free(); };
    c.i_guest_r->on_valid = [this] { guest_valid(); };
    c.i_guest_r->accepts = [this](const QString& house) {
        db::cursor* h = form_.session().find(QStringLiteral("s_firm"));
        return h && on_row(*h) && house == h->text(QStringLiteral("orgc")) + h->text(QStringLiteral("firmc"));
    };
    c.i_guest_r->dropped = [this](const QString& guest) {
        forms::set(*c_->i_guest_r, xbase::value(guest));
        // The contact belonged to the previous guest and is cleared only if the dropped guest is
        // taken; a refused drop leaves both fields' steps at that point.
        if (forms::confirm(*c_->i_guest_r)) {
            forms::set(*c_->i_guest_rco, xbase::value(QString()));
            forms::confirm(*c_->i_guest_rco);
            form_.raise();
            form_.activateWindow();
        }
    };
    c.i_guest_rco->on_valid = [this] { guest_rco_valid(); };
    c.i_inclusive->on_valid = [this] { inclusive_valid(); };
    c.i_incl->on_valid = [this] { incl_valid(); };
    c.i_guest_r->on_refreshed = [this] {
        // The number shown becomes the one later entries are compared with. Without this
        // guest_valid() would take the move to another reservation for a change of guest and clear
        // its contact.
        c_->guest_comment = c_->i_guest_r->value().text().trimmed();
        refresh_guest();
    };
    // The lists are filled anew on entry, because their prices hold for the arrival days, which
    // may have changed since the last fill.
    c.i_inclusive->on_when = [this] { fill_packages(); };
    c.i_incl->on_when = [this] { fill_packages(); };
    c.d_incl->show = [this] {
        db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
        db::cursor* incl = form_.session().find(QStringLiteral("s_incl"));
        QString text;
        if (p && incl && on_row(*p) && !p->text(QStringLiteral("incl")).trimmed().isEmpty()) {
            db::order_guard keep(incl);
            if (incl->seek(p->text(QStringLiteral("org")) + p->text(QStringLiteral("firm")) + p->text(QStringLiteral("incl")),
                           db::seek_mode::exact))
                text = incl->text(QStringLiteral("artd1")).trimmed();
        }
        c_->d_incl->set_value(xbase::value(text));
    };

    guest_picker::wire(*c.f_button_g1, [this] { guest_button_click(); }, [this] { guest_button_right_click(); });
    guest_picker::wire(*c.f_button_c, [this] { contact_button_click(); }, [this] { contact_button_right_click(); });

    // The lists and the house's locks come last, when the controls they touch exist.
    fill_packages();
    apply_house_mode();
}

// --- house mode -------------------------------------------------------------------------

void s_reser2::apply_house_mode()
{
    controls& c = *c_;
    // The beds caption of the house's variant.
    const QChar variant = housetype(1);
    // A variant letter selects its own caption, so 'X' in position 1 would read the label "bedsX".
    // With a blank, or with no such label, the ordinary caption stays.
    if (variant != u' ' && form_.nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("beds") + variant))
        c.p_beds->set_prompt_text(form_.nelv1.label());
    // These flags are the house's standing locks; split_user() works out those of number and beds
    // again for each path and must include the same conditions.
    c.i_beds->disabled = whole_rooms() || mode_k();
    c.i_number->disabled = mode_k();
    c.i_n[0]->disabled = mode_k();
    c.i_b[0]->disabled = mode_k();
    // Group 1 is locked in mode_k() alone, because its figures are the remainder worked out there.
    // Groups 2 to 6 are the user's to fill, and are locked only if hostelbedc() holds as well.
    for (int g = 1; g < 6; ++g) {
        c.i_n[g]->disabled = mode_k() && hostelbedc();
        c.i_b[g]->disabled = mode_k() && hostelbedc();
    }
    const bool no_split = housetype(3) == u'N';
    c.i_split->setVisible(!no_split);
    c.p_split->setVisible(!no_split);
}

// --- persons and beds ---------------------------------------------------------------------

namespace {

// A spin step carried to coupled beds: up while below 999 and never above 998, down while
// above 0 and never below 0.
decimal carried(decimal beds, int steps, const decimal& step)
{
    // Some values: 995 with 10 steps up gives 998, 3 with 5 steps down gives 0, and 999 stays 999
    // when stepped up, since the first test fails. Without the two limits a held key could carry
    // the beds beyond what the box can show.
    if (steps > 0 && beds < decimal(999))
        beds = std::min(beds + step * decimal(steps), decimal(998));
    else if (steps < 0 && beds > decimal(0))
        beds = std::max(beds + step * decimal(steps), decimal(0));
    return beds;
}

// Puts a figure derived by the page into a control and straight into its field, since the sums
// read the field. It does not confirm the entry, so totals can be set from within a step without
// going through the Valid of the control they go to.
void put(forms::form_control& c, const decimal& v)
{
    c.set_value(xbase::value(v));
    c.write_source();
}

}  // namespace

void s_reser2::number_step(int steps)
{
    controls& c = *c_;
    // While persons and beds are coupled, the beds move by the same number of steps, not to the
    // same figure: 4 persons in 5 beds become 5 in 6.
    if (coupled()) {
        put(*c.i_beds, carried(c.i_beds->value().number(), steps, decimal(1)));
        refresh_free();
    }
    // Marks the step as dealt with. Otherwise number_valid() would find the difference again on
    // leaving the box and add it to the beds a second time.
    c.i_number->uservalue = c.i_number->value().number();
}

void s_reser2::number_valid()
{
    controls& c = *c_;
    const decimal now = c.i_number->value().number();
    // Handles a typed count. On entry 2 persons, 5 typed and 3 beds give 3 + 5 - 2 = 6 beds; 4
    // persons cut to 2 with 1 bed would give -1 and is held at 0. After spinning, uservalue equals
    // the count and nothing is added.
    if (coupled() && now != c.i_number->uservalue) {
        put(*c.i_beds, std::max(decimal(0), c.i_beds->value().number() + now - c.i_number->uservalue));
        refresh_free();
        c.i_number->uservalue = now;
    }
    // Runs even if the count is unchanged, but does something only in edit mode.
    board_after_persons();
}

void s_reser2::group_step(int g, int steps)
{
    controls& c = *c_;
    // A group's beds follow its persons only if both were equal before the step. The box already
    // shows the new count, so the old one comes from uservalue: 2 persons and 2 beds become 3 and
    // 3, while 2 persons and 1 bed become 3 and 1, as beds set differently by hand are respected.
    if (coupled() && c.i_b[g]->value().number() == c.i_n[g]->uservalue)
        put(*c.i_b[g], carried(c.i_b[g]->value().number(), steps, decimal(1)));
    // The totals are rebuilt after the group's beds are in place, since number_user() goes on to
    // sum the beds as well.
    number_user();
    c.i_n[g]->uservalue = c.i_n[g]->value().number();
}

void s_reser2::group_valid(int g)
{
    controls& c = *c_;
    const decimal now = c.i_n[g]->value().number();
    // Same rule as for a spin step, with the typed difference: from 2 persons and 2 beds, typing 5
    // gives 2 + 5 - 2 = 5 beds. Beds that differed from the old count stay as they are.
    const decimal before = c.i_n[g]->uservalue;
    if (coupled() && now != before && c.i_b[g]->value().number() == before)
        put(*c.i_b[g], std::max(decimal(0), c.i_b[g]->value().number() + now - before));
    number_user();
    c.i_n[g]->uservalue = now;
}

void s_reser2::number_user()
{
    controls& c = *c_;
    db::cursor& p = paths();
    // The direction turns round here. For a split path in mode_k() the total is given and group 1
    // takes what the others leave: 10 persons with 3 in group 2 and 2 in group 3 leave 5. In the
    // other case the groups are given and the total is their sum.
    if (p.logical(QStringLiteral("split")) && mode_k()) {
        decimal rest = num(p, QStringLiteral("number"));
        for (int g = 2; g <= 6; ++g)
            rest -= num(p, QStringLiteral("n%1").arg(g));
        put(*c.i_n[0], rest);
        beds_user();
        return;
    }
    decimal sum;
    for (int g = 1; g <= 6; ++g)
        sum += num(p, QStringLiteral("n%1").arg(g));
    put(*c.i_number, sum);
    // beds_user() goes before the boards, so that boardcreate() finds persons and beds both
    // brought up to date.
    beds_user();
    board_after_persons();
}

void s_reser2::beds_user()
{
    controls& c = *c_;
    db::cursor& p = paths();
    // The same reversal as in number_user(): group 1 gets the remaining beds, or the path's total
    // is formed from bfill and the six groups. With bfill 1, b1 2 and b2 3 the total is 6. bfill
    // has to be part of the sum because split_changed() takes it off when it fills group 1.
    if (p.logical(QStringLiteral("split")) && mode_k()) {
        put(*c.i_b[0], group1_beds(p));
    } else {
        decimal sum = num(p, QStringLiteral("bfill"));
        for (int g = 1; g <= 6; ++g)
            sum += num(p, QStringLiteral("b%1").arg(g));
        put(*c.i_beds, sum);
        refresh_free();
    }
    hq().roomstatus();
}

bool s_reser2::group_beds_fit()
{
    db::cursor& p = paths();
    // The rule matters only where group 1 is the remainder: the other groups may not take more
    // beds than leave it at zero or above. A remainder of exactly 0 passes. On false the message
    // has been shown, and the spinner that asked puts its former value back.
    if (!p.logical(QStringLiteral("split")) || !mode_k() || group1_beds(p) >= 0)
        return true;
    forms::messages::tell(form_.nelv1, QStringLiteral("msgbox291"), forms::notice_icon::warning, &form_);
    return false;
}

void s_reser2::board_after_persons()
{
    // Outside edit mode a Valid can still run, and it must not create board records then.
    if (editmode())
        hq().boardcreate(QStringLiteral("G"));
}

void s_reser2::split_user()
{
    controls& c = *c_;
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    const bool split = p && on_row(*p) && p->logical(QStringLiteral("split"));
    const bool edit = editmode();
    // With split on, the totals come from the groups and are not typed; the house's own locks from
    // apply_house_mode() are repeated here because this assignment replaces them.
    c.i_number->disabled = split || mode_k();
    c.i_beds->disabled = split || whole_rooms() || mode_k();
    // Only in edit mode do the boxes change at once. Otherwise just the flags are set, as enabling
    // a box here would open it for input while the record is only being viewed.
    if (edit) {
        c.i_number->setEnabled(!c.i_number->disabled);
        c.i_beds->setEnabled(!c.i_beds->disabled);
    }
    for (int g = 0; g < 6; ++g) {
        // A box marked invisible stays hidden even for a split path.
        c.i_n[g]->setVisible(split && !c.i_n[g]->invisible);
        c.i_b[g]->setVisible(split && !c.i_b[g]->invisible);
        c.p_n[g]->setVisible(split);
    }
}

void s_reser2::split_changed()
{
    controls& c = *c_;
    db::cursor& p = paths();
    const bool on = c.i_split->isChecked();
    // The field must be written first: split_user() reads split from the record, not from the
    // tick.
    p.replace(QStringLiteral("split"), xbase::value(on));
    if (on) {
        if (!hostelbedc()) {
            // Group 1 starts with the whole stay, so the totals do not move. With 4 persons, 5
            // beds and bfill 1, group 1 gets 4 persons and 4 beds; while the other groups stand at
            // 0, beds_user() adds 1 + 4 and is back at 5.
            put(*c.i_n[0], num(p, QStringLiteral("number")));
            put(*c.i_b[0], num(p, QStringLiteral("beds")) - num(p, QStringLiteral("bfill")));
        }
        split_user();
    } else {
        split_user();
        if (!hostelbedc())
            for (int g = 0; g < 6; ++g) {
                // Going back clears the groups through put(), which does not call number_user(),
                // so number and beds keep the totals they had while the path was split.
                put(*c.i_n[g], decimal(0));
                put(*c.i_b[g], decimal(0));
            }
    }
}

// --- dates ----------------------------------------------------------------------------------

// A stay typed as dates begins and ends at the house's times, shown as soon as typed.
void s_reser2::stay_times()
{
    // take_house_times() does the work and reports whether there is something to show; the two
    // date boxes are refreshed only then. Outside edit mode it is not even called, as it is handed
    // the path's record to work on.
    if (!editmode() || !take_house_times(house(), paths()))
        return;
    c_->i_arrival->refresh();
    c_->i_departure->refresh();
}

void s_reser2::dates_changed()
{
    controls& c = *c_;
    // Follows a change of the stay in a fixed order: times first, then the case without an
    // arrival, then the counts, and the boards last, because those steps work from the dates
    // settled before them.
    stay_times();
    if (i_nights::date_of(c.i_arrival->value()).empty()) {
        // No arrival: no departure and no nights.
        c.i_departure->set_value(xbase::value(xbase::datetime()));
        c.i_departure->write_source();
        // Zero nights also blank the free count: refresh_free() gives no figure for a stay without
        // nights.
        put(*c.i_nights, decimal(0));
        c.d_weekday1_->refresh();
        c.d_weekday2_->refresh();
    }
    refresh_free();
    refresh_rtypegrid();
    // boardrecords() runs before boardcreate(), the order used wherever this page calls both.
    if (editmode()) {
        hq().boardrecords();
        hq().boardcreate();
    }
}

void s_reser2::alt_park()
{
    controls& c = *c_;
    db::cursor& h = head();
    db::cursor& p = paths();
    // The head takes the days before the path loses them. Only the days are kept, so the times of
    // arrival and departure are gone after parking.
    h.replace(QStringLiteral("alt_arrive"), xbase::value(p.day(QStringLiteral("arrival"))));
    h.replace(QStringLiteral("alt_depart"), xbase::value(p.day(QStringLiteral("departure"))));
    p.replace(QStringLiteral("arrival"), xbase::value(xbase::datetime()));
    p.replace(QStringLiteral("departure"), xbase::value(xbase::datetime()));
    for (forms::form_control* f : std::initializer_list<forms::form_control*>{c.i_alt_arrive, c.i_alt_depart, c.i_arrival, c.i_departure})
        f->refresh();
    // Runs the step of leaving the departure as if the user had left it. It reads the boxes, not
    // the record, so the refresh above has to come first. With both dates empty the check of 999
    // nights is passed over.
    c.i_departure->lost_focus();
}

void s_reser2::alt_take_back()
{
    controls& c = *c_;
    db::cursor& h = head();
    db::cursor& p = paths();
    // The reverse of alt_park(). The parked fields hold days without a time, so the path gets
    // dates built from the day alone. The head's fields are emptied afterwards, since they are the
    // source here.
    p.replace(QStringLiteral("arrival"), xbase::value(xbase::datetime::from_parts(h.day(QStringLiteral("alt_arrive")))));
    p.replace(QStringLiteral("departure"), xbase::value(xbase::datetime::from_parts(h.day(QStringLiteral("alt_depart")))));
    h.replace(QStringLiteral("alt_arrive"), xbase::value(xbase::date()));
    h.replace(QStringLiteral("alt_depart"), xbase::value(xbase::date()));
    for (forms::form_control* f : std::initializer_list<forms::form_control*>{c.i_alt_arrive, c.i_alt_depart, c.i_arrival, c.i_departure})
        f->refresh();
    c.i_departure->lost_focus();
}

// --- reservation type -----------------------------------------------------------------------

void s_reser2::regcode_user(const QString& mode, bool edit_forced)
{
    // Applies the type in the box. Mode "V", a confirmed choice, writes the flags of the type to
    // the head when editing or when edit_forced is set. In any other mode, "R" on a refresh among
    // them, this method itself writes no head field and only shows or hides the controls that
    // depend on the type.
    controls& c = *c_;
    db::cursor& h = head();
    // These values hold when the type is blank or unknown: quota "1", store "N" and blank flags.
    // In mode "V" they are written like those of a known type, so clearing the type also removes
    // what the former one had set.
    QString quota = QStringLiteral("1"), store = QStringLiteral("N"), regcode_o = QStringLiteral("  ");
    QString boardstore = QStringLiteral("N");
    QString flags[7] = {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                        QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")};
    const QString type = c.i_regcode->value().text();
    const bool edit = edit_forced || editmode();
    const bool found = !type.trimmed().isEmpty() && form_.nelv1.code(QStringLiteral("regcode"), xbase::value(type));
    bool alt = false, allotment = false, reduce = false;
    if (found) {
        const QString ctl = form_.nelv1.control();
        for (int i = 0; i < 5; ++i)
            flags[i] = QString(at_pos(ctl, 11 + i));
        flags[5] = QString(at_pos(ctl, 42));
        flags[6] = QString(at_pos(ctl, 43));
        if (mode == u"V" && edit) {
            // A blank in position 45 means the type says nothing about the receipt, and the head
            // keeps what it has.
            if (at_pos(ctl, 45) != u' ')
                h.replace(QStringLiteral("receipt"), xbase::value(QString(at_pos(ctl, 45))));
            // A reservation marked "Y" keeps its state and date whatever type is chosen. For the
            // others, position 10 decides: 'Y' sets "N" and a date, anything else clears both.
            if (h.text(QStringLiteral("st_conf")) != u"Y") {
                if (at_pos(ctl, 10) == u'Y') {
                    h.replace(QStringLiteral("st_conf"), xbase::value(QStringLiteral("N")));
                    // A date already entered is kept. Only an empty one is set, to today plus the
                    // house's confd days: on the 10th with confd 7, the 17th.
                    if (h.day(QStringLiteral("st_confd")).empty())
                        // The system date, not the hotel day.
                        h.replace(QStringLiteral("st_confd"),
                                  xbase::value(os::clock::today().add_days(house().number(QStringLiteral("confd")).to_int())));
                } else {
                    h.replace(QStringLiteral("st_conf"), xbase::value(QStringLiteral(" ")));
                    h.replace(QStringLiteral("st_confd"), xbase::value(xbase::date()));
                }
                hq().dates(QStringLiteral("05"));
            }
        }
        regcode_o = mid_pos(ctl, 4, 2);
        allotment = at_pos(ctl, 3) == u'Y';
        // An allotment gets quota "0", which refresh_free() also looks at: it then shows the plain
        // free figure and not the pair of free beds and open quota.
        quota = allotment ? QStringLiteral("0") : QStringLiteral("1");
        // store decides whether the stay asks for beds at all; with "N" refresh_free() sends a
        // request for 0 beds.
        store = at_pos(ctl, 2) == u'Y' ? QStringLiteral("Y") : QStringLiteral("N");
        boardstore = at_pos(ctl, 6) == u'Y' ? QStringLiteral("Y") : QStringLiteral("N");
        alt = at_pos(ctl, 1) == u'2';
        reduce = store == u"Y" && !allotment;
    }
    c.i_alt_arrive->setVisible(alt);
    c.i_alt_depart->setVisible(alt);
    c.i_button2->setVisible(alt);
    c.i_button3->setVisible(alt);
    c.i_reduce_q->setVisible(reduce);
    for (int d = 0; d < 7; ++d) {
        c.i_dow[d]->setVisible(allotment);
        c.p_dow[d]->setVisible(allotment);
    }
    c.p_dowlock->setVisible(allotment);
    c.p_qdays->setVisible(allotment);
    c.i_qdays->setVisible(allotment);
    c.i_qhours->setVisible(allotment);
    // The guest code and the city make way when the allotment settings are shown.
    c.d_guestcode->setVisible(!allotment);
    c.d_zip_city->setVisible(!allotment);
    // Stands outside the test for a known type, so that the defaults are written as well when no
    // type was found.
    if (mode == u"V" && edit) {
        h.replace(QStringLiteral("quota"), xbase::value(quota));
        h.replace(QStringLiteral("store"), xbase::value(store));
        h.replace(QStringLiteral("regcode_o"), xbase::value(regcode_o));
        h.replace(QStringLiteral("boardstore"), xbase::value(boardstore));
        // The names follow the order of `flags`: positions 11 to 15 of the control string go to
        // the first five, 42 to st_wait and 43 to st_invoice. A change of one list needs the same
        // change in the other.
        const char* names[7] = {"st_pinad1", "st_pinad2", "st_cancel", "st_expire", "st_credit", "st_wait", "st_invoice"};
        for (int i = 0; i < 7; ++i)
            h.replace(QString::fromLatin1(names[i]), xbase::value(flags[i]));
    }
    // These run in both modes, and after the writes, so that in mode "V" they meet the head with
    // the flags of the new type.
    hq().color(QString());
    hq().creditdue();
    hq().expire();
    hq().cancel();
    hq().wait();
}

void s_reser2::regcode_valid()
{
    head().replace(QStringLiteral("regcode"), c_->i_regcode->value());
    // Noting the type here keeps the next refresh from running regcode_user() again in mode "R"
    // for a type that has just been applied in mode "V".
    shown_regcode_ = c_->i_regcode->value().text();
    regcode_shown_ = true;
    regcode_user(QStringLiteral("V"));
    // The type belongs to the whole reservation, so records are rebuilt on all its paths and not
    // just on the current one. The quota and store written before must be in place by then, and
    // the counts are refreshed after it.
    hq().allpath({&f_hq::resdcreate});
    refresh_free();
    refresh_rtypegrid();
    hq().allpath({&f_hq::boardrecords, f_hq::path_step::boardcreate()});
}

void s_reser2::reduce_q_valid()
{
    // Written before the counts, because stay_request() takes reduce_q from the head and not from
    // the box.
    head().replace(QStringLiteral("reduce_q"), c_->i_reduce_q->value());
    refresh_free();
    refresh_rtypegrid();
}

void s_reser2::dowlock_changed(int bit, bool on)
{
    db::cursor& p = paths();
    // Padding to seven characters makes each index from 0 to 6 valid even for an empty field. With
    // "1" stored, ticking the third box (bit 2) gives '1', a blank, '1' and four blanks.
    QString bits = p.text(QStringLiteral("dowlock")).leftJustified(7, u' ');
    bits[bit] = on ? u'1' : u' ';
    p.replace(QStringLiteral("dowlock"), xbase::value(bits));
}

// --- free count -------------------------------------------------------------------------------

void s_reser2::stay_request(f_freebeds& fb, int nights) const
{
    // Fills the request from the records, apart from the beds, which refresh_free() sets itself
    // before it calculates. The engine may be the host's and used elsewhere too, so all of these
    // fields are set anew and none is assumed to be left from an earlier request.
    const db::cursor& h = head();
    const db::cursor& p = paths();
    fb.i_nights = nights;
    fb.i_arrival = p.day(QStringLiteral("arrival"));
    fb.i_org = h.text(QStringLiteral("org"));
    fb.i_firm = h.text(QStringLiteral("firm"));
    fb.i_ident = h.text(QStringLiteral("ident"));
    fb.i_position = int(p.number(QStringLiteral("position")).to_int());
    fb.i_quota = h.text(QStringLiteral("quota"));
    fb.i_reduce_q = h.text(QStringLiteral("reduce_q"));
    fb.i_guest_r = h.text(QStringLiteral("guest_r"));
}

void s_reser2::refresh_free()
{
    controls& c = *c_;
    // The old text goes first, so that each early exit shows a blank and not the figure of a
    // former stay.
    c.free_text.clear();
    auto show = [&] {
        c.d_free->set_value(xbase::value(c.free_text));
        QPalette pal = c.d_free->palette();
        pal.setColor(QPalette::Text, c.free_color.isValid() ? c.free_color : palette().color(QPalette::Text));
        c.d_free->setPalette(pal);
    };
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    const int nights = int(c.i_nights->value().number().to_int());
    if (noroomcheck() || !h || !p || !firm || !on_row(*h) || !on_row(*p) || !on_row(*firm) || nights <= 0
        || nights > firm->number(QStringLiteral("showf_b")).to_int()) {
        show();
        return;
    }
    f_freebeds& fb = freebeds();
    stay_request(fb, nights);
    // A type without store asks for no beds. Otherwise the beds shown in the box count, less the
    // path's sparebeds: 6 beds with 2 spare ask for 4.
    fb.i_beds = h->text(QStringLiteral("store")) != u"Y"
                    ? decimal(0)
                    : c.i_beds->value().number() - p->number(QStringLiteral("sparebeds"));
    fb.calculate();
    // No answer, or its one empty element (a one-night stay answers with one figure).
    if (fb.o_free_array.empty() || (fb.o_free_array.size() == 1 && !fb.o_free_array[0].is_numeric())) {
        show();
        return;
    }
    // A stay is only as free as its tightest element: 5, 3 and 4 give 3.
    decimal least = f_freebeds::figure(fb.o_free_array[0]);
    for (const auto& v : fb.o_free_array)
        least = std::min(least, f_freebeds::figure(v));
    const bool whole = least.round(0) == least;
    auto shown = [](const decimal& d, bool w) { return QString::number(d.to_double(), 'f', w ? 0 : 1); };
    // One figure is shown if the engine gave no quota or the reservation's quota is "0"; otherwise
    // free beds and open quota stand side by side.
    if (!fb.o_quota || h->text(QStringLiteral("quota")) == u"0") {
        // Right-aligned to 5 characters, or 7 with a decimal: 3 is shown as "3" and 2.5 as "2.5",
        // each with blanks before it. Below zero is red, zero and above blue.
        c.free_text = shown(least, whole).rightJustified(whole ? 5 : 7, u' ');
        c.free_color = least < decimal(0) ? QColor(255, 0, 0) : QColor(0, 0, 255);
    } else {
        decimal open = f_freebeds::figure(fb.o_quota_array.empty() ? xbase::value() : fb.o_quota_array[0]);
        // The quota is reduced to its smallest figure like the free beds, and each side chooses
        // its own decimals: 3 free and 1.5 open give "3/1.5".
        for (const auto& v : fb.o_quota_array)
            open = std::min(open, f_freebeds::figure(v));
        c.free_text = shown(least, whole) + u'/' + shown(open, open.round(0) == open);
        c.free_color = QColor();
    }
    show();
}

void s_reser2::refresh_rtypegrid()
{
    if (rtypegrid_)
        rtypegrid_->refresh_grid();
}

void s_reser2::refresh_page()
{
    // The controls' lookups and both counts read the files dozens of times: under one read
    // transaction they are locked and checked once.
    const db::read_transaction reading(form_.session());
    // Returning true keeps the walk going. The refresh hooks set in build() run in it, so this
    // also brings the type's fields, the group boxes, the guest's lines and the free count up to
    // date.
    forms::walk_controls(this, [](forms::form_control& c) {
        c.refresh();
        return true;
    });
    refresh_rtypegrid();
}

// --- guest --------------------------------------------------------------------------------------

namespace {

// Guests are keyed by orgc and firmc, not by the org and firm that key the packages. Each seek of
// a guest on this page starts with this prefix, and a dragged guest is compared with the same
// pair.
QString guest_house(db::cursor& firm)
{
    return firm.text(QStringLiteral("orgc")) + firm.text(QStringLiteral("firmc"));
}

}  // namespace

void s_reser2::refresh_guest()
{
    controls& c = *c_;
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    db::cursor* guest = form_.session().find(QStringLiteral("s_guest"));
    // The texts start empty and are set in the boxes at the end in any case, so a guest that is
    // missing or not found clears the lines of the one shown before.
    QString name2, name3, street, zip_city, guestcode;
    const bool has_head = h && on_row(*h);
    if (has_head && firm && guest && on_row(*firm) && !h->text(QStringLiteral("guest_r")).trimmed().isEmpty()) {
        // The guard puts back the order s_guest had, since a refresh should not leave the table
        // sorted differently for other users of it.
        db::order_guard keep(guest, QStringLiteral("lkey"));
        guest->set_order(QStringLiteral("lkey"));
        if (guest->seek(guest_house(*firm) + h->text(QStringLiteral("guest_r")), db::seek_mode::exact)) {
            name2 = guest->text(QStringLiteral("name1")).trimmed();
            if (name2.isEmpty())
                name2 = guest->text(QStringLiteral("name2")).trimmed();
            name3 = guest->text(QStringLiteral("name3")).trimmed();
            street = guest->text(QStringLiteral("street")).trimmed();
            // The outer trim removes the joining blank when zip or city is empty.
            zip_city = (guest->text(QStringLiteral("zip")).trimmed() + u' ' + guest->text(QStringLiteral("city")).trimmed()).trimmed();
            guestcode = form_.nelv1.code_descript(QStringLiteral("guestcode"), xbase::value(guest->text(QStringLiteral("guestcode")))).trimmed();
        }
    }
    // Without a third name, or without a guest at all, the head's matchcode stands in, so a
    // reservation not yet tied to a guest still shows a name.
    if (name3.isEmpty() && has_head)
        name3 = h->text(QStringLiteral("match1")).trimmed();
    c.d_name2->set_value(xbase::value(name2));
    c.d_name3->set_value(xbase::value(name3));
    c.d_street->set_value(xbase::value(street));
    c.d_zip_city->set_value(xbase::value(zip_city));
    c.d_guestcode->set_value(xbase::value(guestcode));
    fill_contacts();
}

void s_reser2::fill_contacts()
{
    controls& c = *c_;
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    // Renewed with each fill, so that guest_rco_valid() knows the contact held before a choice; by
    // the time it runs, the field may already hold the new one.
    c.contact_before = h && on_row(*h) ? h->text(QStringLiteral("guest_rco")) : QString();
    reservation::fill_contacts(form_.session(), {QStringLiteral("guest_r"), QStringLiteral("guest_rco")}, *c.i_guest_rco, *c.d_name3,
                               *c.f_button_c);
}

void s_reser2::guest_button_click() { guest_picker::open(*c_->f_button_g1, form_, QStringLiteral("i_guest_r")); }

void s_reser2::guest_button_right_click() { guest_picker::open_new(*c_->f_button_g1, form_, QStringLiteral("i_guest_r")); }

void s_reser2::contact_button_click()
{
    // With no contact chosen there is nothing to open, so the click goes the way of making a new
    // one.
    if (c_->i_guest_rco->value().text().trimmed().isEmpty())
        contact_button_right_click();
    else
        guest_picker::open(*c_->f_button_c, form_, QStringLiteral("i_guest_rco"));
}

// A new contact of the reservation guest: made from the guest in the guest form, handed back
// by its take-over, which takes only a guest whose master is the reservation guest.
void s_reser2::contact_button_right_click()
{
    if (guest_picker::kept(*c_->f_button_c)) {
        guest_picker::open(*c_->f_button_c, form_, QStringLiteral("i_guest_rco"));
        return;
    }
    const QString guest = head().text(QStringLiteral("guest_r"));
    guest_picker::open_new_contact(*c_->f_button_c, form_, QStringLiteral("i_guest_rco"), guest);
}

void s_reser2::guest_valid()
{
    controls& c = *c_;
    db::cursor& h = head();
    db::cursor& p = paths();
    // A name typed in place of the number: the one guest it names, else the guest form to
    // choose in.
    if (db::cursor* firm = form_.session().find(QStringLiteral("s_firm")); firm && on_row(*firm))
        if (db::cursor* all = form_.session().find(QStringLiteral("s_guest1")))
            guest_picker::take_by_name(*all, guest_house(*firm), h, QStringLiteral("guest_r"), *c.i_guest_r, *c.f_button_g1, form_);
    // Read only now, since take_by_name() may have replaced a typed name by the number of the
    // guest it found.
    const QString number = c.i_guest_r->value().text().trimmed();
    const QString before = c.guest_comment;
    // Entries are compared with the number last shown or confirmed. Much below depends on this:
    // without a change, empty fields are still filled, but fields already filled are not moved to
    // the guest.
    const bool changed = number != before;
    const QString guest_r = h.text(QStringLiteral("guest_r"));
    // Was a role the previous guest's? (numbers compared trimmed, as `comment` holds them)
    auto was_previous = [&](const QString& role) { return role.trimmed() == before; };
    // A contact belongs to one guest, so it goes with the old one, from the record, the box and
    // the remembered value alike.
    if (changed) {
        h.replace(QStringLiteral("guest_rco"), xbase::value(QString()));
        c.i_guest_rco->set_value(xbase::value(QString()));
        c.contact_before.clear();
    }
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    db::cursor* guest = form_.session().find(QStringLiteral("s_guest"));
    bool found = false;
    if (firm && guest && on_row(*firm) && !number.isEmpty()) {
        guest->set_order(QStringLiteral("lkey"));
        found = guest->seek(guest_house(*firm) + guest_r, db::seek_mode::exact);
    }
    if (found) {
        nelv& n = form_.nelv1;
        const QString guestcode = guest->text(QStringLiteral("guestcode"));
        // Looks up a code and returns its control string, or nothing for a blank or unknown code.
        // The string is returned by value, because the next lookup on the same object replaces
        // what control() gives.
        auto code_control = [&](const QString& list, const QString& code) -> std::optional<QString> {
            if (code.trimmed().isEmpty() || !n.code(list, xbase::value(code)))
                return std::nullopt;
            return n.control();
        };
        const std::optional<QString> gc = code_control(QStringLiteral("guestcode"), guestcode);
        // 1. The type proposed by the guest, the guest code's winning.
        if (c.i_regcode->value().text().trimmed().isEmpty()) {
            // Confirming the proposed type runs regcode_valid(), as if the user had picked it. The
            // box is tested for blank once, before both calls, so the second proposal replaces the
            // first: the guest code wins over user01. A blank proposal changes nothing.
            auto propose = [&](const std::optional<QString>& ctl, int position) {
                if (!ctl)
                    return;
                const QString type = ctl->mid(position - 1, 2);
                if (type.trimmed().isEmpty())
                    return;
                forms::set(*c.i_regcode, xbase::value(type));
                forms::confirm(*c.i_regcode);
            };
            propose(code_control(QStringLiteral("user01"), guest->text(QStringLiteral("user01"))), 1);
            propose(gc, 50);
        }
        // 2.-3. Guarantee and the path's board type from the guest code.
        if (gc && h.text(QStringLiteral("guarantee")).trimmed().isEmpty() && !gc->mid(106, 8).trimmed().isEmpty())
            h.replace(QStringLiteral("guarantee"), xbase::value(gc->mid(106, 8)));
        // mid() counts from 0, so mid(114, 2) is positions 115 and 116 of the control string,
        // right after the guarantee in 107 to 114. Only an empty board type is filled.
        if (gc && p.text(QStringLiteral("boardtype")).trimmed().isEmpty() && !gc->mid(114, 2).trimmed().isEmpty())
            p.replace(QStringLiteral("boardtype"), xbase::value(gc->mid(114, 2)));
        // 4. The customer follows the guest.
        const QString customer = h.text(QStringLiteral("guest_g"));
        // A customer entered separately stays. If the previous guest was 1001, a customer 1001
        // becomes the new guest, while a customer 2000 is left alone; an empty one is filled in
        // either case.
        if (customer.trimmed().isEmpty() || (changed && was_previous(customer))) {
            h.replace(QStringLiteral("guest_g"), xbase::value(guest_r));
            h.replace(QStringLiteral("guest_gco"), xbase::value(QString()));
            if (h.text(QStringLiteral("match1")).trimmed().isEmpty() || changed)
                if (!guest->text(QStringLiteral("match1")).trimmed().isEmpty())
                    h.replace(QStringLiteral("match1"), xbase::value(guest->text(QStringLiteral("match1"))));
            const std::optional<QString> cc = code_control(QStringLiteral("guestcode"), guestcode);
            // Positions 3 to 20 of the control string: two colours of nine digits each, the
            // background first, then the text colour from offset 9.
            const QString colours = cc ? cc->mid(2, 18) : QString();
            const bool by_code = house().text(QStringLiteral("colg")) == u"Y" && h.text(QStringLiteral("color")).trimmed().isEmpty();
            // Colours are taken over when the house has colg "Y" and the reservation has no colour
            // yet, or when its colour is already "98", the value set here. Any other colour is
            // kept.
            if (!colours.trimmed().isEmpty() && (by_code || h.text(QStringLiteral("color")) == u"98")) {
                auto rgb = [&](int at) {
                    // Three digits for each part, the first in the lowest byte: "255128000" gives
                    // 255 + 256 * 128 + 65536 * 0 = 33023.
                    return colours.mid(at, 3).toInt() + 256 * colours.mid(at + 3, 3).toInt() + 65536 * colours.mid(at + 6, 3).toInt();
                };
                h.replace(QStringLiteral("color"), xbase::value(QStringLiteral("98")));
                h.replace(QStringLiteral("bgcolor"), xbase::value(decimal(rgb(0))));
                h.replace(QStringLiteral("fgcolor"), xbase::value(decimal(rgb(9))));
            }
            db::cursor* bill = form_.session().find(QStringLiteral("s_jhead"));
            // The bill follows only a real change of guest, and only if the record current in
            // s_jhead belongs to this reservation and its jstate is blank. The test of ident
            // matters because that table may stand on another reservation's bill.
            if (changed && house().text(QStringLiteral("nelvpos_st")) == u"0" && bill && on_row(*bill)
                && bill->text(QStringLiteral("ident")) == h.text(QStringLiteral("ident"))
                && bill->text(QStringLiteral("jstate")).trimmed().isEmpty()) {
                bill->replace(QStringLiteral("guestcode"), xbase::value(guestcode.left(3)));
                bill->replace(QStringLiteral("nation2"), xbase::value(guest->text(QStringLiteral("nation2"))));
            }
        }
        // 5. The invoice recipient too.
        const QString recipient = h.text(QStringLiteral("guest_i"));
        // Same rule as for the customer: empty, or still the previous guest's.
        if (recipient.trimmed().isEmpty() || (changed && was_previous(recipient)))
            h.replace(QStringLiteral("guest_i"), xbase::value(guest_r));
        // 6. The matchcode.
        if (h.text(QStringLiteral("match1")).trimmed().isEmpty())
            h.replace(QStringLiteral("match1"), xbase::value(guest->text(QStringLiteral("match1"))));
        // 7. The blacklist key.
        QString key;
        // One text without separators, trimmed field by field and in capitals, so the order of the
        // fields is part of the key. It goes to the host, and only when the room check is not
        // switched off; a form without a host makes no search.
        for (const char* f : {"name1", "name2", "name3", "city", "email", "street", "zip", "match2"})
            key += guest->text(QString::fromLatin1(f)).trimmed();
        key = key.toUpper();
        if (!key.isEmpty() && !noroomcheck() && host_)
            host_->blacklist_search(key);
    }
    // From here on the new number is the one to compare with, so confirming the same guest again
    // counts as no change.
    c.guest_comment = number;
    refresh_guest();
    refresh_free();
    refresh_rtypegrid();
    if (changed) {
        forms::set(*c.i_guest_rco, xbase::value(QString()));
        guest_rco_valid();
        fill_contacts();
    }
}

void s_reser2::guest_rco_valid()
{
    db::cursor& h = head();
    const int width = h.text(QStringLiteral("guest_rco")).size();
    // The old and the new contact are both brought to the width of the field, because they are
    // then compared with guest_gco as it is stored.
    const QString before = contact_number(c_->contact_before, width);
    const QString contact = contact_number(c_->i_guest_rco->value().text(), width);
    h.replace(QStringLiteral("guest_rco"), xbase::value(contact));
    c_->contact_before = contact;
    // The customer's contact goes along if it equalled the old contact and the customer is the
    // reservation guest. A contact chosen separately for the customer, or a customer who is
    // someone else, is left alone.
    if (before == h.text(QStringLiteral("guest_gco")) && h.text(QStringLiteral("guest_r")) == h.text(QStringLiteral("guest_g")))
        h.replace(QStringLiteral("guest_gco"), xbase::value(contact));
}

// --- packages -------------------------------------------------------------------------------

void s_reser2::fill_packages()
{
    controls& c = *c_;
    db::cursor* incl = form_.session().find(QStringLiteral("s_incl"));
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    if (!incl || !h || !on_row(*h))
        return;
    if (editmode())
        hq().allpath({&f_hq::arrdep});   // the head's arrival is current
    const QString org = h->text(QStringLiteral("org")), firm = h->text(QStringLiteral("firm"));
    const QString lang = package_language();
    const xbase::date head_arrival = h->day(QStringLiteral("arrival"));
    const xbase::date path_arrival = p && on_row(*p) ? p->day(QStringLiteral("arrival")) : xbase::date();
    // The codes are taken from the records before the lists are cleared, and selected again at the
    // end.
    const QString whole = h->text(QStringLiteral("inclusive"));
    const QString of_path = p && on_row(*p) ? p->text(QStringLiteral("incl")) : QString();
    c.i_inclusive->clear();
    c.i_incl->clear();
    // The empty first entry lets the user choose no package, and gives set_value() something to
    // select for an empty field.
    c.i_inclusive->add_entry(QString(), QString());
    c.i_incl->add_entry(QString(), QString());
    auto priced = [&](const QString& code, const xbase::date& day) {
        // The price is the one valid on the given day, so the same package can show different
        // prices in the two lists: the first uses the head's arrival, the second the path's.
        // Without a price for that day the entry ends after the description.
        const auto price = engines::dated_values::price_on(form_.session(), org, firm, code, day);
        if (!price)
            return QString();
        return QString::number(price->pricea.to_double(), 'f', 2).rightJustified(12, u' ') + u' ' + price->pricec;
    };
    db::order_guard keep(incl, QStringLiteral("st_incl"));
    incl->set_order(QStringLiteral("st_incl"));
    const QString house_key = org + firm;
    // The seek goes to the first package of the house by the leading part of the key, and the scan
    // stops at the first record of another house; both need the order st_incl set above.
    if (incl->seek(house_key))
        incl->scan_while([&](const db::cursor& a) { return a.text(QStringLiteral("org")) + a.text(QStringLiteral("firm")) == house_key; },
                         [&](db::cursor& a) {
                             const QString code = a.text(QStringLiteral("article")).trimmed();
                             // *SPLIT is offered for the whole reservation only, even when
                             // disabled, and never for a single path. seek_package() applies the
                             // same rule, and the two must agree, or an entry could be picked that
                             // is then not accepted.
                             const bool split = code == u"*SPLIT";
                             const bool disabled = a.text(QStringLiteral("disable")) == u"Y";
                             if (!disabled || split)
                                 c.i_inclusive->add_entry(code + QStringLiteral("  ") + hq().getartd(lang, a.alias()).trimmed() + QStringLiteral("  ")
                                                              + priced(code, head_arrival),
                                                          code);
                             // The reservation's list is described in the language of
                             // package_language(), which also fills incdes; this list uses the
                             // language of the program.
                             if (!disabled && !split)
                                 c.i_incl->add_entry(code + QStringLiteral("  ") + hq().getartd(framework::g().inst.g_language, a.alias()).trimmed()
                                                         + QStringLiteral("  ") + priced(code, path_arrival),
                                                     code);
                             return true;
                         });
    // Comes last, once the entries exist. A stored code that is no longer offered gets an entry of
    // its own.
    c.i_inclusive->set_value(xbase::value(whole));
    c.i_incl->set_value(xbase::value(of_path));
}

QString s_reser2::package_language() const
{
    db::cursor& h = head();
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    // With st_lett_cu "2" the customer's language counts, looked up in s_guest1 by guest_g;
    // otherwise the reservation guest's in s_guest. If no guest is found the program's language is
    // used.
    const bool customer = h.text(QStringLiteral("st_lett_cu")) == u"2";
    db::cursor* guests = form_.session().find(customer ? QStringLiteral("s_guest1") : QStringLiteral("s_guest"));
    if (firm && guests && on_row(*firm)) {
        db::order_guard keep(guests, QStringLiteral("lkey"));
        guests->set_order(QStringLiteral("lkey"));
        if (guests->seek(guest_house(*firm) + h.text(customer ? QStringLiteral("guest_g") : QStringLiteral("guest_r")), db::seek_mode::exact))
            return guests->text(QStringLiteral("language"));
    }
    return framework::g().inst.g_language;
}

// The package of `code` current in s_incl; false when the house has none of that code (or
// it may not be chosen here).
bool s_reser2::seek_package(const QString& code, bool whole_reservation)
{
    db::cursor* incl = form_.session().find(QStringLiteral("s_incl"));
    if (!incl || code.trimmed().isEmpty())
        return false;
    db::cursor& h = head();
    // No guard here: order and record stay as the seek leaves them, because the callers go on to
    // read the package's fields from s_incl.
    incl->set_order(QStringLiteral("st_incl"));
    // The code is padded to 8 characters for the exact seek, so that a short code does not miss
    // the key or hit a longer one.
    if (!incl->seek(h.text(QStringLiteral("org")) + h.text(QStringLiteral("firm")) + xbase::padr(code.trimmed(), 8), db::seek_mode::exact))
        return false;
    const bool split = code.trimmed() == u"*SPLIT";
    if (split)
        return whole_reservation;
    return incl->text(QStringLiteral("disable")) != u"Y";
}

// Does the current path break a rule of the package in s_incl?
bool s_reser2::breaks_package() const
{
    return hq().package_broken();
}

void s_reser2::show_package_warnings(const QString& warnings)
{
    // Warnings need a visible form and g_warning other than 0, so a form run in the background is
    // not stopped by a message.
    if (!warnings.trimmed().isEmpty() && form_.isVisible() && framework::g().inst.g_warning != 0)
        m_warning::show_warning(warnings);
}

void s_reser2::after_package_fit()
{
    controls& c = *c_;
    // Fitting a stay to a package writes the path's record and not the boxes, so dates, nights and
    // weekdays are shown again before the counts, which read the nights from their box.
    for (forms::form_control* f : std::initializer_list<forms::form_control*>{c.i_arrival, c.i_departure, c.i_nights, c.d_weekday1_, c.d_weekday2_})
        f->refresh();
    refresh_free();
    refresh_rtypegrid();
}

bool s_reser2::package_price(const QString& code, const xbase::date& day, decimal* price, QString* currency) const
{
    const db::cursor& h = head();
    const auto found = engines::dated_values::price_on(form_.session(), h.text(QStringLiteral("org")),
                                                       h.text(QStringLiteral("firm")), code, day);
    // Either pointer may be null. Without a price for the day the answers are 0 and four blanks,
    // and the return value is false, so the caller can write them as they are to clear an old
    // price.
    if (price)
        *price = found ? found->pricea : decimal(0);
    if (currency)
        *currency = found ? found->pricec : QString(4, u' ');
    return bool(found);
}

bool s_reser2::inclusive_user(decimal* price, QString* currency)
{
    return package_price(head().text(QStringLiteral("inclusive")), head().day(QStringLiteral("arrival")), price, currency);
}

bool s_reser2::incl_user(decimal* price, QString* currency)
{
    return package_price(paths().text(QStringLiteral("incl")), paths().day(QStringLiteral("arrival")), price, currency);
}

void s_reser2::inclusive_valid()
{
    controls& c = *c_;
    db::cursor& h = head();
    const QString code = c.i_inclusive->value().text();
    // The code is stored even if the package is not found; that case only empties the description.
    // The price lookup at the end reads it from the head again.
    h.replace(QStringLiteral("inclusive"), xbase::value(code));
    if (seek_package(code, true)) {
        f_hq& e = hq();
        h.replace(QStringLiteral("incdes"), xbase::value(e.getartd(package_language(), QStringLiteral("s_incl"))));
        // The steps run on all paths collect their warnings in this member, so what an earlier
        // package left must go before they start.
        e.w_incerrorm.clear();
        // Only a stay that breaks the package's rules has its nights fitted. The boards are
        // rebuilt after that, as they depend on the nights, and the page is refreshed after both.
        if (breaks_package()) {
            e.allpath({f_hq::path_step::inclnights(), &f_hq::boardrecords, f_hq::path_step::boardcreate()});
            after_package_fit();
        }
        const QString boards = form_.session().at(QStringLiteral("s_incl")).text(QStringLiteral("boardtype")).trimmed();
        // A boardtype longer than two characters runs arrdep first and then boardcreate with "B";
        // one of one or two characters needs no arrdep and uses "A". An empty one leaves the
        // boards alone.
        if (boards.size() > 2)
            e.allpath({&f_hq::arrdep, f_hq::path_step::inclboard(), f_hq::path_step::boardcreate(QStringLiteral("B"))});
        else if (!boards.isEmpty())
            e.allpath({f_hq::path_step::inclboard(), f_hq::path_step::boardcreate(QStringLiteral("A"))});
        show_package_warnings(e.w_incerrorm);
        // Runs before the price is looked up, since inclusive_user() asks for the price on the
        // head's arrival.
        e.allpath({&f_hq::arrdep});
    } else {
        h.replace(QStringLiteral("incdes"), xbase::value(QString()));
    }
    decimal price;
    QString currency;
    inclusive_user(&price, &currency);
    // Set in both cases, so choosing no package writes 0 and a blank currency over the former
    // price. The fields are confirmed and not just filled, so their own steps run too.
    forms::set(*c.i_incprice, xbase::value(price));
    forms::confirm(*c.i_incprice);
    forms::set(*c.i_incpricec, xbase::value(currency));
    forms::confirm(*c.i_incpricec);
    c.i_incdes->refresh();
}

void s_reser2::incl_valid()
{
    controls& c = *c_;
    db::cursor& p = paths();
    const QString code = c.i_incl->value().text();
    p.replace(QStringLiteral("incl"), xbase::value(code));
    // The same course as for the whole reservation, but on the current path alone: the engine
    // steps are called directly and not through allpath(), and the warnings gather in a local
    // text.
    if (seek_package(code, false)) {
        f_hq& e = hq();
        QString warnings;
        if (breaks_package()) {
            e.inclnights(warnings);
            e.boardrecords();
            e.boardcreate();
            after_package_fit();
        }
        const QString boards = form_.session().at(QStringLiteral("s_incl")).text(QStringLiteral("boardtype")).trimmed();
        if (boards.size() > 2) {
            e.arrdep();
            e.inclboard(warnings);
            e.boardcreate(QStringLiteral("B"));
        } else if (!boards.isEmpty()) {
            e.inclboard(warnings);
            e.boardcreate(QStringLiteral("A"));
        }
        show_package_warnings(warnings);
    }
    // Refreshed for an unknown or empty code too, so that the old description disappears.
    c.d_incl->refresh();
}

// --- maker ------------------------------------------------------------------------------------

void make_stay_page(nelvform& form, QWidget* page)
{
    auto* stay = new s_reser2(form, page);
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(stay);
    // The grid is started before the first refresh, because refresh_page() ends by refreshing it.
    stay->rtypegrid()->start();
    stay->refresh_page();
}

s_reser2* stay_page(nelvform& form)
{
    // Null when the form has no such page, so the caller must test the answer.
    return form.findChild<s_reser2*>(QString::fromLatin1(k_page_name));
}

}  // namespace reservation
