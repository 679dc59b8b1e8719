/*
 * Lets a clerk choose a house and two of its guests, then hands them to the merge engine as one
 * pair, or runs the engine over the recorded duplicate groups. Each full refresh of the form looks
 * up and locks both guests again through select_side. What it finds is kept in sides_, which the
 * buttons, the shown name fields and request() read. The constructor only builds the controls; the
 * start handler fills them and clears creating_, and until then refresh_form does no more than the
 * base class. Both runs disable the window, append to one log file and end in a refresh, or close
 * the window when the engine throws.
 */
#include "guests/w_merge.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QStatusBar>

#include "desk_api/widgets/guest_picker.h"
#include "framework/forms/count_spinner.h"
#include "framework/forms/form_control.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/dialog_keys.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/run_log.h"
#include "guests/guest_services.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

using namespace engines::guests;

namespace guests {

namespace {

// Serves as the table to open and as the name under which guests() finds the open cursor again.
const QString k_guests = QStringLiteral("s_guest");
const QString k_set = QStringLiteral("w_mergeset");
// Indexed by side_of, so m_side (0) gives guest_m and t_side (1) gives guest_t, the names of the
// fields in the work table.
const char* const k_side_suffix[2] = {"_m", "_t"};
// The position here is also the position in shown and the column show_guest reads from the
// snapshot. Entry 0 doubles as the place of the "***" mark, so a new order moves that mark too.
const char* const k_shown[5] = {"name2", "name3", "name1", "street", "city"};

QString code_of(const QComboBox* box) { return forms::house_pickers::code_of(*box); }

QString number_text(const QString& n) { return n.trimmed(); }

// The check-table default of a field of the form, as a number (0 without one).
int default_number(nelv& n, const char* field)
{
    const xbase::value v = n.default_value(QString::fromLatin1(field), xbase::value(0));
    if (!n.default_st)
        return 0;
    if (v.is_numeric())
        return int(v.number().to_int());
    // A default kept as text counts as well: " 2 " gives 2, and text that is no number gives 0.
    // For the mode, 0 means nothing is chosen, which keeps Start off.
    return v.is_text() ? v.text().trimmed().toInt() : 0;
}

}  // namespace

w_merge::w_merge(QWidget* parent) : nelvform(QStringLiteral("w_merge"), parent)
{
    lorgfirm = false;  // the window has its own house boxes: no house in the caption
    open_table(QStringLiteral("s_firm"), {}, QStringLiteral("lkey"));
    open_table(k_guests, {}, QStringLiteral("lkey"));
    // The window's choices, one work row under its inputs.
    db::cursor& set = session().create_work(
        k_set, db::table_def::parse(QStringLiteral("table w_mergeset\nfield guest_m C 10\nfield guest_t C 10\nfield proccust N 1 0\n"
                                                   "field procinv N 1 0\nfield bulkguestd C 60\nfield bulkcount N 5 0\n"),
                                    QStringLiteral("temp")));
    set.append();
    set.save();

    using namespace forms;
    // Builds the same column for either side. The widget functions inside take s, i and suffix by
    // value because they run when the page is placed, after this call has returned and its locals
    // are gone.
    const auto side_column = [&](side_of s) {
        const QString suffix = QString::fromLatin1(k_side_suffix[s]);
        std::vector<page_item> items;
        items.push_back(row(QStringLiteral("guest") + suffix,
                            {text(QStringLiteral("guest") + suffix)
                                 .unbound()
                                 .width(120)
                                 .valid([this, s] { select_side(s); })
                                 .into(i_guest[s]),
                             make<nelvcmdbutton>(QStringLiteral("f_button_g%1").arg(s + 1)).into(f_button_g[s]), stretch()}));
        for (int i = 0; i < 5; ++i)
            items.push_back(widget([this, s, i, suffix](QWidget* p) -> QWidget* {
                                auto* box = new QLineEdit(p);
                                box->setObjectName(QStringLiteral("d_") + QString::fromLatin1(k_shown[i]) + suffix);
                                box->setReadOnly(true);
                                // The name and address fields only show the guest, so the tab key
                                // passes them by.
                                box->setFocusPolicy(Qt::NoFocus);
                                return shown[s][size_t(i)] = box;
                            }).indented());
        return column(std::move(items));
    };
    const auto options = [](const char* field, nelvoptiongroup*& out) {
        return text(QString::fromLatin1(field))
            .unbound()
            .as([](const QString& name, QWidget* p) -> QWidget* { return new nelvoptiongroup(name, 2, p, QString(), Qt::Horizontal); })
            .into(out);
    };
    // The limit of 99999 fits the five digits of bulkcount in the work table; widen both together.
    form_builder(*this, nullptr, k_set).place(
        *this,
        stack({grid(forms::house_pickers::rows(i_org, i_firm, d_org, d_firm)).column_stretch({0, 0, 1}),
               columns(side_column(m_side), side_column(t_side)),
               column({row(QStringLiteral("proccust"), {options("proccust", i_proccust)}),
                       row(QStringLiteral("procinv"), {options("procinv", i_procinv)}),
                       text(QStringLiteral("bulkguestd")).unbound().into(i_bulkguestd),
                       count(QStringLiteral("bulkcount")).unbound().top(99999).blank_zero(false).width(90).into(i_bulkcount)}),
               stretch(),
               row(QString(), {stretch(), make<nelvcmdbutton>(QStringLiteral("cmdStart")).into(cmdStart),
                               make<nelvcmdbutton>(QStringLiteral("cmdBulk")).into(cmdBulk),
                               make<nelvcmdbutton>(QStringLiteral("cmdClose")).into(cmdClose)})}));
    // The bill-head group has captions of its own: its buttons are read under other rows
    // than the mode group's Option1 and Option2.
    for (int i = 1; i <= 2; ++i) {
        i_procinv->button(i)->setObjectName(QStringLiteral("OptionInv%1").arg(i));
        // a change of mode opens or closes Start at once, as the clerk clicks
        connect(i_proccust->button(i), &QRadioButton::toggled, this, [this] { refresh_buttons(); });
    }
    // Both boxes listen to activated, which Qt sends only for a choice by the user. Every refresh
    // refills the house box; a signal that also fires on changes made in code could lead from
    // refresh_form to house_chosen and back again.
    connect(i_org, &QComboBox::activated, this, [this] { organisation_changed(code_of(i_org)); });
    connect(i_firm, &QComboBox::activated, this, [this] { house_chosen(code_of(i_firm)); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { start_click(); });
    connect(cmdBulk, &QPushButton::clicked, this, [this] { bulk_run(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    for (side_of s : {m_side, t_side}) {
        desk_api::guest_picker::wire(*f_button_g[size_t(s)], [this, s] { picker(s); }, [this, s] { picker(s); });
    }
    cmdStart->setDefault(true);
    // creating_ is still true while fill_houses(true) chooses the first house, so the refresh
    // inside house_chosen is left out. The one refresh below then runs with the house and both
    // option groups already set.
    on_start([this] {
        fill_houses(true);
        i_proccust->set_value(xbase::value(default_number(nelv1, "proccust")));
        i_procinv->set_value(xbase::value(default_number(nelv1, "procinv")));
        creating_ = false;
        refresh_form();
        // the clerk starts with the guest to merge; the house is mostly the own one
        i_guest[m_side]->setFocus();
    });
    on_close(nullptr, [this] {
        for (side_of s : {m_side, t_side})
            desk_api::guest_picker::release(*f_button_g[size_t(s)]);
        guests().unlock_all();
    });
    set_designed_size(640, 420);
    // Enter presses the focused button, else Start
    set_dialog_keys({.default_button = cmdStart});
}

w_merge::~w_merge() = default;

// The cursor is shared by both sides and by the bulk run, so its position and order can't be taken
// for granted between calls.
db::cursor& w_merge::guests() { return session().at(k_guests); }

QString w_merge::log_file() { return QDir(framework::program_folder()).filePath(QStringLiteral("MergeCustomersLog.txt")); }

// --- house -------------------------------------------------------------------------------

void w_merge::fill_houses(bool first)
{
    // The first call fills both boxes and sets corg. Later calls refill only the house box and
    // hand over the code chosen so far.
    if (first) {
        corg = forms::house_pickers::start_boxes(nelv1, *i_org, *i_firm, *d_org);
        house_chosen(code_of(i_firm));
        return;
    }
    forms::house_pickers::fill_houses(*i_firm, corg, code_of(i_firm));
}

void w_merge::organisation_changed(const QString& org)
{
    // A house is sought by organisation and code together, so the old house code means nothing
    // under the new organisation. The empty code below therefore starts it without a house.
    forms::house_pickers::change_organisation(nelv1, *i_firm, *d_org, corg, org);
    house_chosen(QString());
    refresh_form();
}

void w_merge::house_chosen(const QString& firm)
{
    const bool found = forms::house_pickers::choose(*this, firm, *d_firm);
    if (!creating_)
        refresh_form();
    // The warning is given only when no mirror is set up. Start and Bulk stay off for such a house
    // either way, since refresh_buttons asks remote_house() alone.
    if (found && remote_house() && framework::g().inst.g_mysql.trimmed().isEmpty())
        forms::house_pickers::warn_remote_house(this, form_name());
    // Needed on its own during the start, when the refresh above is left out.
    refresh_buttons();
}

bool w_merge::remote_house() const
{
    // No house chosen, or no row for it, counts as local; only a filled fuser12 makes the house
    // remote. The seek moves the record position of s_firm although the method is const, hence the
    // cast.
    db::cursor* f = const_cast<w_merge*>(this)->cursor(QStringLiteral("s_firm"));
    if (!f || cfirm.trimmed().isEmpty() || !f->seek_fields({corg, cfirm}, db::seek_mode::exact) || !f->found())
        return false;
    return !f->text(QStringLiteral("fuser12")).trimmed().isEmpty();
}

QString w_merge::corgc() const
{
    // A house may keep its guests under another house. If the row of A/01 has orgc B and firmc 02,
    // guests are sought under B/02; with a blank orgc they are sought under A/01 itself, padded to
    // the width of the guest file's fields.
    db::cursor* f = const_cast<w_merge*>(this)->cursor(QStringLiteral("s_firm"));
    if (f && !cfirm.trimmed().isEmpty() && f->seek_fields({corg, cfirm}, db::seek_mode::exact) && f->found()
        && !f->text(QStringLiteral("orgc")).trimmed().isEmpty())
        return f->text(QStringLiteral("orgc"));
    return session().padded(QStringLiteral("s_guest"), QStringLiteral("org"), corg);
}

QString w_merge::cfirmc() const
{
    // The test is on orgc here too, not on firmc, so that organisation and firm are taken from the
    // same source as in corgc().
    db::cursor* f = const_cast<w_merge*>(this)->cursor(QStringLiteral("s_firm"));
    if (f && !cfirm.trimmed().isEmpty() && f->seek_fields({corg, cfirm}, db::seek_mode::exact) && f->found()
        && !f->text(QStringLiteral("orgc")).trimmed().isEmpty())
        return f->text(QStringLiteral("firmc"));
    return session().padded(QStringLiteral("s_guest"), QStringLiteral("firm"), cfirm);
}

// --- the two sides -------------------------------------------------------------------------

void w_merge::release(side_of s)
{
    // Both boxes may name the same guest, and then the two sides share one record lock. If M and T
    // both hold record 57 and M is cleared, the lock stays for T and only M's note of it goes back
    // to 0, which means no lock.
    side& me = sides_[s];
    const side& other = sides_[1 - s];
    if (me.locked && !(other.selected && other.locked == me.locked))
        guests().unlock(me.locked);
    me.locked = 0;
}

void w_merge::show_guest(side_of s)
{
    // Works from the snapshot and doesn't touch the cursor. A column missing from the snapshot
    // shows as blank, and a blank number empties all five fields.
    const side& me = sides_[s];
    for (int i = 0; i < 5; ++i) {
        QString text;
        if (me.selected) {
            const auto it = me.snapshot.find(QString::fromLatin1(k_shown[i]));
            text = it == me.snapshot.end() ? QString() : xbase::rtrim(it->second.text());
        } else if (i == 0 && !me.number.trimmed().isEmpty()) {
            text = QStringLiteral("***");  // not in the guest file
        }
        shown[s][size_t(i)]->setText(text);
    }
}

void w_merge::select_side(side_of s)
{
    // Reads the number box anew each time and leaves the side in one of three states: blank, a
    // number without a guest, or selected with lock and snapshot. Each way out ends in show_guest
    // and refresh_buttons, so the screen follows the state.
    side& me = sides_[s];
    nelvtextbox* box = i_guest[s];
    if (cfirm.trimmed().isEmpty()) {
        forms::control_of(box)->set_value(xbase::value(QString()));
        me.number.clear();
    } else {
        me.number = guests().right_aligned(QStringLiteral("guest"), forms::control_of(box)->value().text());  // numbers stand right-aligned
    }
    // me.locked is left as it is on purpose of order: release() below still needs it to free the
    // guest the side held before.
    me.selected = false;
    me.snapshot.clear();
    if (me.number.trimmed().isEmpty()) {
        release(s);
        show_guest(s);
        refresh_buttons();
        return;
    }
    db::cursor& g = guests();
    // The key sought below is built for this order, and other users of the shared cursor may have
    // left a different one.
    g.set_order(QStringLiteral("lkey"));
    // An unknown guest gives up the old lock but keeps its number, and that is how show_guest
    // knows to write "***" instead of blanks.
    if (!g.seek_fields({corgc(), cfirmc(), me.number}, db::seek_mode::exact) || !g.found()) {
        release(s);
        show_guest(s);
        refresh_buttons();
        return;
    }
    // Repeats until the record is locked or the clerk gives up. The side counts as selected only
    // with the lock held.
    for (;;) {
        const long long recno = g.recno();
        if (g.lock()) {
            // The old record is let go only once the new one is held. On a refresh the guest is
            // often the same; releasing then would undo the lock just taken.
            if (me.locked != recno)
                release(s);
            me.locked = recno;
            me.selected = true;
            // Taken under the lock. request() passes this copy to the engine, not the cursor's
            // current row.
            me.snapshot = take_snapshot(g);
            break;
        }
        // A yes tries the lock again. A no empties the box and the number and frees the former
        // guest, so the side ends blank.
        if (!msgbox(QStringLiteral("msgbox04"), number_text(me.number))) {
            forms::control_of(box)->set_value(xbase::value(QString()));
            me.number.clear();
            release(s);
            break;
        }
        // Puts the cursor back on the guest that was found, wherever it stands after the question.
        g.go_record(recno);
    }
    show_guest(s);
    refresh_buttons();
}

void w_merge::picker(side_of s)
{
    // Without a house there is no guest file to pick from.
    if (cfirm.trimmed().isEmpty())
        return;
    desk_api::guest_picker::open(*f_button_g[size_t(s)], *this, i_guest[s]->objectName());
}

void w_merge::refresh_buttons()
{
    // Start needs a local house, two found guests with different numbers and a mode other than 0.
    // Bulk needs only a chosen local house. While bulk_ is set, both are off.
    const bool local = !remote_house();
    const int mode = int(forms::control_of(i_proccust)->value().number().to_int());
    cmdStart->setEnabled(!bulk_ && local && sides_[m_side].selected && sides_[t_side].selected
                         && sides_[m_side].number != sides_[t_side].number && mode != 0);
    cmdBulk->setEnabled(!bulk_ && local && !cfirm.trimmed().isEmpty());
}

void w_merge::rebuild_dups()
{
    // dups_ is the work list that bulk_run hands to the engine later; without a house it is empty.
    dups_ = cfirm.trimmed().isEmpty() ? std::vector<bulk_row>{} : bulk_work(session(), framework::house_key(corg, cfirm));
    // the links of the groups, contacts included, as the limit counts them
    const int links = cfirm.trimmed().isEmpty() ? 0 : group_links(session(), framework::house_key(corg, cfirm));
    // Each refresh writes the full count over whatever the clerk typed, so a smaller limit holds
    // only until the next refresh. bulk_run passes the value in this box on as its limit.
    forms::control_of(i_bulkcount)->set_value(xbase::value(links));
}

void w_merge::refresh_form()
{
    nelvform::refresh_form();
    if (creating_)
        return;
    fill_houses(false);
    const xbase::value bulkguestd = nelv1.default_value(QStringLiteral("bulkguestd"), xbase::value(QStringLiteral(" ")));
    // A missing, empty or non-text default becomes a single space, so the box is never set to an
    // empty string here.
    forms::control_of(i_bulkguestd)
        ->set_value(xbase::value(bulkguestd.is_text() && !bulkguestd.text().isEmpty() ? bulkguestd.text() : QStringLiteral(" ")));
    rebuild_dups();
    // Looks both guests up again, because after a run the records, their locks and the snapshots
    // in sides_ may no longer agree.
    for (side_of s : {m_side, t_side})
        select_side(s);
}

// --- runs ------------------------------------------------------------------------------------

bool w_merge::msgbox(const QString& key, const QString& s1, const QString& s2)
{
    return forms::messages::ask_filled(nelv1, key, s1, s2, this, form_name());
}

merge_request w_merge::request() const
{
    // Reads only what select_side and the option groups have left, so a pair is in it only while
    // both sides are selected.
    merge_request r;
    // This is the house whose guest file is used, while sel_org below is the organisation chosen
    // in the window. The two differ when the house row points to another house through orgc.
    r.guest_org = session().padded(QStringLiteral("s_guest"), QStringLiteral("org"), corgc());
    r.guest_firm = session().padded(QStringLiteral("s_guest"), QStringLiteral("firm"), cfirmc());
    r.sel_org = corg;
    r.mc = sides_[m_side].number;
    r.tc = sides_[t_side].number;
    r.MC = sides_[m_side].snapshot;
    r.TC = sides_[t_side].snapshot;
    // The number of the pressed button is cast straight to merge_mode, so the order of the buttons
    // and the values of the enum must stay in step.
    r.mode = merge_mode(int(forms::control_of(i_proccust)->value().number().to_int()));
    r.procinv = int(forms::control_of(i_procinv)->value().number().to_int());
    r.mirror = !framework::g().inst.g_mysql.trimmed().isEmpty();
    r.seclevel = framework::g().user.g_seclevel;
    return r;
}

bool w_merge::start_click()
{
    // The method is public and can be called without a click, so the state of the button is tested
    // here as well.
    if (cfirm.trimmed().isEmpty() || !cmdStart->isEnabled())
        return false;
    const merge_mode mode = merge_mode(int(forms::control_of(i_proccust)->value().number().to_int()));
    // a level that cannot merge hears it before the question, not after
    if (!may_merge(framework::g().user.g_seclevel)) {
        forms::messages::tell(caption(), refusal_text(QStringLiteral("level")), forms::notice_icon::warning, this, form_name());
        return false;
    }
    if (mode == merge_mode::none) {
        QString prompt = nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("proctype")) ? xbase::rtrim(nelv1.label())
                                                                                          : QStringLiteral("a Processing Type");
        msgbox(QStringLiteral("msgbox03"), u' ' + prompt);
        return false;
    }
    return run_pair(true);
}

// A refusal of the merge in the clerk's words: the text row "refuse" + its reason's first four
// letters.
QString w_merge::refusal_text(const QString& reason)
{
    // "level" looks for refuseleve and "contact" for refusecont. Only when no such text row exists
    // do the built-in sentences below apply, the last of them for every other reason.
    if (nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("refuse") + reason.left(4)))
        return xbase::rtrim(nelv1.c_label().text(QStringLiteral("errorm")));
    if (reason == u"level")
        return QStringLiteral("Merging guests needs security level 30.");
    if (reason == u"contact")
        return QStringLiteral("The target guest is a contact of another guest and takes no contacts: merge with its master.");
    return QStringLiteral("Choose two different guests and a mode.");
}

bool w_merge::run_pair(bool ask)
{
    const side& m = sides_[m_side];
    const side& t = sides_[t_side];
    const merge_mode mode = merge_mode(int(forms::control_of(i_proccust)->value().number().to_int()));
    // The question depends on the mode, with both numbers filled in. A no ends here, before the
    // log is opened or anything is merged.
    if (ask && !msgbox(mode == merge_mode::replace ? QStringLiteral("msgbox01") : QStringLiteral("msgbox02"), number_text(m.number),
                       number_text(t.number)))
        return false;
    QFile out(log_file());
    out.open(QIODevice::Append | QIODevice::WriteOnly);
    merge_log log(&out);
    customer_merge run(session(), log);
    run.org_name = [this](const QString& org) { return nelv1.code_descript(QStringLiteral("org"), xbase::value(org)).trimmed(); };
    // Keeps the clerk from changing the pair or the house while the engine works. Every way out
    // below must enable the window again.
    setEnabled(false);
    merge_result res;
    try {
        res = run.process(request(), merge_houses(session(), framework::house_key(corg, cfirm), !framework::g().inst.g_mysql.trimmed().isEmpty()));
    } catch (const std::exception& e) {
        // The error goes into the log before the file is closed. The window is enabled again
        // before the message, then closes without a refresh.
        log.line(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
        out.close();
        setEnabled(true);
        msgbox(QStringLiteral("msgbox07"));
        close();
        return false;
    }
    out.close();
    setEnabled(true);
    // The first case that applies is the only one told: a refusal, then skipped work even if the
    // guests were merged, then plain success. If none applies, no message appears.
    if (!res.refused.isEmpty())
        forms::messages::tell(caption(), refusal_text(res.refused), forms::notice_icon::warning, this, form_name());
    else if (res.skipped > 0)
        msgbox(QStringLiteral("msgbox05"));
    else if (res.merged)
        msgbox(QStringLiteral("msgbox06"));
    // Runs after a refusal as well, so the window again shows the guests as they stand in the
    // file.
    refresh_form();
    return res.refused.isEmpty() && res.merged;
}

int w_merge::bulk_run()
{
    if (cfirm.trimmed().isEmpty() || !cmdBulk->isEnabled() || !msgbox(QStringLiteral("msgbox08"), QString(), QString()))
        return 0;
    // Set before refresh_buttons below, which turns both buttons off because of it.
    bulk_ = true;
    // The bulk run needs a definite choice for the bill heads. With neither button pressed, 0
    // becomes 1, and request() below reads that value.
    if (const int inv = int(forms::control_of(i_procinv)->value().number().to_int()); inv != 1 && inv != 2)
        forms::control_of(i_procinv)->set_value(xbase::value(1));
    // the form's own sides give up their guests: the run locks each pair itself
    for (side_of s : {m_side, t_side}) {
        forms::control_of(i_guest[s])->set_value(xbase::value(QString()));
        // This forgets the lock numbers without freeing the records; unlock_all after the loop
        // does that for both sides at once.
        sides_[s] = side{};
        show_guest(s);
    }
    guests().unlock_all();
    refresh_buttons();
    setEnabled(false);
    QFile out(log_file());
    out.open(QIODevice::Append | QIODevice::WriteOnly);
    merge_log log(&out);
    customer_merge run(session(), log);
    run.org_name = [this](const QString& org) { return nelv1.code_descript(QStringLiteral("org"), xbase::value(org)).trimmed(); };
    QStatusBar* status = nullptr;
    // The walk doesn't stop at the first main window, so the outermost one supplies the status
    // bar. Without any, status stays null and progress goes only to the run log.
    for (QWidget* w = this; w; w = w->parentWidget())
        if (auto* mw = qobject_cast<QMainWindow*>(w))
            status = mw->statusBar();
    const auto progress = [status](const QString& line) {
        framework::run_log::write(QStringLiteral("w_merge"), line);
        if (status)
            status->showMessage(line);
    };
    // Taken after the sides were emptied and the bill-head choice settled, so it carries the
    // house, that choice, the mirror flag and the level, but no pair. The mode pressed in the
    // window is taken out as well.
    merge_request base = request();
    base.mode = merge_mode::none;
    int merged = 0;
    bool failed = false;
    try {
        merged = engines::guests::bulk_run(run, guests(), dups_, base, forms::control_of(i_bulkguestd)->value().text(),
                                  int(forms::control_of(i_bulkcount)->value().number().to_int()),
                                  merge_houses(session(), framework::house_key(corg, cfirm), base.mirror), progress);
    } catch (const std::exception& e) {
        log.line(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
        // Only noted here, so that the log is closed, the status line cleared and the window
        // enabled before the message appears.
        failed = true;
    }
    out.close();
    if (status)
        status->clearMessage();
    // Must come before refresh_form, or refresh_buttons would leave Start and Bulk off.
    bulk_ = false;
    setEnabled(true);
    if (failed) {
        msgbox(QStringLiteral("msgbox07"));
        close();
        return merged;
    }
    // Reads the duplicate groups again, so the list and the count show what is left after the run.
    refresh_form();
    return merged;
}

}  // namespace guests
