/*
 * Lays out and fills five pages of the guest form: stay history, card and contacts, bank terms,
 * user fields and reference links. A constructor places a page's controls; later refresh_page
 * loads what depends on the current guest, and enable fits it to edit mode and the edit lock. The
 * pages share the form's session, where the current row of s_guest is the guest shown. Lists of
 * stays, reservations and links are copied into work cursors that must exist before their grids,
 * except that a supervisor's history grid shows s_guest_st itself. Edits go into the session's
 * cursors while the form edits.
 */
#include "guests/guest_pages.h"

#include <algorithm>
#include <map>

#include <QFormLayout>
#include <QPointer>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "engines/guests/card_number.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_control.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/text_window.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "guests/guest_target.h"
#include "guests/s_guest.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace guests {

namespace {

// The guest on show is this cursor's current row, so code that needs another guest looks it up
// through s_guest1 and leaves this one where it stands.
const QString guests_alias = QStringLiteral("s_guest");

// Finds the work cursor by alias and creates it only when the session lacks it. The layout matters
// on that first call alone: the constructors pass it, and the fill methods pass an empty one
// because the cursor is there by then.
db::cursor& work(db::session& s, const QString& alias, const QString& layout)
{
    if (db::cursor* c = s.find(alias))
        return *c;
    return s.create_work(alias, db::table_def::parse(layout, QStringLiteral("hqvar")));
}

// The row-th row (0-based) of a work cursor in its order made current; false past its end.
bool go_row(db::cursor& c, int row)
{
    // A view's invalid index has row -1, which would otherwise fall through to the first row.
    if (row < 0)
        return false;
    // The skip below counts from the top, so the cursor's earlier position has no influence: row 2
    // is the top and two steps, the third row.
    c.go_top();
    if (row > 0)
        c.skip(row);
    // An empty cursor is caught here too, since row 0 then stands at its end. After false the
    // cursor is not on a usable row.
    return !c.eof();
}

QString tr_text(const QString& s) { return xbase::rtrim(s); }

}  // namespace

// --- the shared part ----------------------------------------------------------------------

guest_page::guest_page(s_guest& form, QWidget* host, const QString& page_class)
    : forms::form_page(form, host, page_class), guests_(form)
{
}

// Gives an empty text when the cursor is past its end, so callers handle "no guest" and "guest
// without number" with one blank test. The text is not trimmed here, as key building uses it as it
// comes.
QString guest_page::field(const char* name) const
{
    db::cursor& c = guests_.session().at(guests_alias);
    return c.eof() ? QString() : c.text(QString::fromLatin1(name));
}

forms::page_item guest_page::heading()
{
    using namespace forms;
    // shown, never typed: no "i_" name, so the bar leaves them read-only
    return row(QStringLiteral("guest"), {forms::text(QStringLiteral("guest")).named(QStringLiteral("h_guest")).width(90),
                                         forms::text(QStringLiteral("name2")).named(QStringLiteral("h_name2")).stretch(1),
                                         forms::text(QStringLiteral("name3")).named(QStringLiteral("h_name3")).stretch(1)});
}

// Only ever disables: a box that was closed by the lock is not opened again here, so whatever
// enables the inputs has to run before this.
void guest_page::apply_edit_lock(const QStringList& keep)
{
    if (!guests_.edit_locked())
        return;
    // Input controls and edit boxes are closed, buttons and grids that are neither are left to the
    // page's own enable. Key fields stay open, as do the object names in `keep`.
    forms::walk_controls(this, [&](forms::form_control& c) {
        const bool field_box = forms::is_input_control(c) || c.kind() == forms::control_kind::edit_box;
        if (field_box && !c.keyfield && !keep.contains(c.widget()->objectName()))
            c.widget()->setEnabled(false);
        return true;
    });
}

// --- page 3: stay history -----------------------------------------------------------------

guest_stays_page::guest_stays_page(s_guest& form, QWidget* host) : guest_page(form, host, QString::fromLatin1(page_class))
{
    using namespace forms;
    // Settled once for the life of the page, because the grid's source, its name, its columns and
    // the meaning of a click are all built on it below.
    supervisor_ = history_supervisor();
    const QString hist = QString::fromLatin1(history_alias), act = QString::fromLatin1(active_alias);
    // fill_history pushes its values in exactly this field order, so a field added here needs its
    // value at the same place there. The last five fields have no grid column: position, orgc,
    // firmc and ident serve open_history, recno leads open_memo back to the stored row. The
    // regcode and boardtype fields hold descriptions, not codes, hence 40 characters.
    work(guests_.session(), hist,
         QStringLiteral("table w_guest_st\nfield stayyear C 4\nfield staymonth C 2\nfield staytype C 3\nfield reg C 10\n"
                        "field arrival D\nfield departure D\nfield number N 5 0\nfield total N 7 0\nfield regcode C 40\n"
                        "field bvalue C 14\nfield boardtype C 40\nfield info C 4\nfield firm C 40\nfield ruser05h C 20\n"
                        "field room C 6\nfield position N 3 0\nfield orgc C 3\nfield firmc C 3\nfield ident C 17\nfield recno N 12 0\n"));
    // Filled by position in fill_active, so the order counts here as well. Both work cursors are
    // made before the grids because show_roles looks up a field number in them while a grid is
    // being built.
    work(guests_.session(), act,
         QStringLiteral("table w_activereg\nfield regdate D\nfield staytype C 3\nfield reg C 10\nfield regcode C 2\n"
                        "field regcode_d C 40\nfield org C 3\nfield firm C 3\nfield descript C 40\nfield ident C 17\n"));
    const auto make_history = [this, hist](QWidget* parent) -> QWidget* {
        // a supervisor edits the rows themselves (buffered with the guest), others see texts
        const QString src = supervisor_ ? QStringLiteral("s_guest_st") : hist;
        // The "i_" name opens the supervisor's grid to the form's edit mode; without it the grid
        // stays read-only, as the heading's boxes do.
        history = new nelvgridbase(supervisor_ ? QStringLiteral("i_grid3") : QStringLiteral("grid3"), src, parent);
        // This order fixes the column numbers the click handler tests: counted from 0, reg is 3
        // and info is 11. A column put in before them shifts both.
        for (const char* f : {"stayyear", "staymonth", "staytype", "reg", "arrival", "departure", "number", "total", "regcode",
                              "bvalue", "boardtype", "info", "firm", "ruser05h", "room"}) {
            if (supervisor_ && qstrcmp(f, "firm") == 0) {
                // the house's name, never typed: the row's house stays as stored
                history->add_shown(QStringLiteral("firm"), [this](int row) { return supervised_house(row); }, 60).header =
                    QStringLiteral("firm");
                continue;
            }
            QString source = src + u'.' + QString::fromLatin1(f);
            // The supervisor's column is bound to the memo field itself, while the work cursor's
            // info holds just the word "MEMO" or nothing.
            if (supervisor_ && qstrcmp(f, "info") == 0)
                source = src + QStringLiteral(".infoh");
            auto& column = history->add(QString::fromLatin1(f), source, 60);
            column.header = QString::fromLatin1(f);
            // the roles by name where the rows are shown, the code where a supervisor edits it
            if (!supervisor_ && qstrcmp(f, "staytype") == 0)
                show_roles(*history, column.column(), hist);
        }
        // a supervisor deletes rows by their deletion mark, shown while the form edits
        if (supervisor_) {
            history->set_deletion_mark([this] { return editing(); });
            // No column shows these two fields, but supervised_house asks the model for them on
            // painting, so they have to be read with the row.
            history->model_().also_read({QStringLiteral("orgc"), QStringLiteral("firmc")});
        }
        // Column 3 is the reservation number, column 11 the memo. In supervisor mode open_history
        // returns at once, so a click on the number there is left to editing.
        connect(history, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
            if (i.column() == 3)
                open_history(i.row());
            else if (i.column() == 11)
                open_memo(i.row());
        });
        return history;
    };
    const auto make_active = [this, act](QWidget* parent) -> QWidget* {
        active = new nelvgridbase(QStringLiteral("grid3a"), act, parent);
        active->add(QStringLiteral("regdate"), act + QStringLiteral(".regdate"), 80);
        show_roles(*active, active->add(QStringLiteral("staytype"), act + QStringLiteral(".staytype"), 40).column(), act);
        active->add(QStringLiteral("reg"), act + QStringLiteral(".reg"), 80);
        // The column is named after the code but bound to regcode_d, its description; in the same
        // way the firm column below shows the house's description.
        active->add(QStringLiteral("regcode"), act + QStringLiteral(".regcode_d"), 150).header = QStringLiteral("regcode");
        active->add(QStringLiteral("firm"), act + QStringLiteral(".descript"), 150).header = QStringLiteral("firm");
        active->setFocusPolicy(Qt::NoFocus);  // no tab stop
        // Column 2 is reg, after regdate and staytype.
        connect(active, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
            if (i.column() == 2)
                open_active(i.row());
        });
        return active;
    };
    // The history gets two parts of the free height and the active list one, so 300 spare pixels
    // split into 200 and 100.
    std::vector<page_item> below{widget(std::function<QWidget*(QWidget*)>(make_history)).stretch(2)};
    below.push_back(label(QStringLiteral("activereg")));
    below.push_back(widget(std::function<QWidget*(QWidget*)>(make_active)).stretch(1));
    form_builder(guests_, nullptr, guests_alias)
        .place(*this, stack({heading(),
                             columns(column({memo(QStringLiteral("memo")).height(60), forms::text(QStringLiteral("note")),
                                             picker(QStringLiteral("res_lock")), picker(QStringLiteral("adr_lock"))}),
                                     column({picker(QStringLiteral("user03")), picker(QStringLiteral("user04")),
                                             count(QStringLiteral("stays")), forms::text(QStringLiteral("last_stay")),
                                             forms::text(QStringLiteral("first_inq"))})),
                             stack(std::move(below)).stretch(1)}));
}

// Description of a house by its key, looked up once and then kept in house_names_ until
// fill_history clears it, since the supervisor's grid asks again on each painting of a cell.
QString guest_stays_page::house_name(const QString& house)
{
    const auto known = house_names_.constFind(house);
    if (known != house_names_.cend())
        return *known;
    db::cursor& houses = guests_.session().at(QStringLiteral("s_firm1"));
    // The cursor belongs to the whole session, so the order set for this lookup must not outlast
    // it.
    db::order_guard keep(houses);
    houses.set_order(QStringLiteral("lkey"));
    // A house missing from the table is shown by its key, and that answer is kept as well, so the
    // seek is not repeated for it.
    const QString name = houses.seek(house, db::seek_mode::exact) ? tr_text(houses.text(QStringLiteral("descript"))) : house;
    house_names_.insert(house, name);
    return name;
}

// Takes org and firm from the model's row, not from the cursor's current row: the grid paints many
// rows while the cursor stands on one. A value that is not text counts as blank.
QString guest_stays_page::supervised_house(int row)
{
    const db::cursor& st = guests_.session().at(QStringLiteral("s_guest_st"));
    const auto at = [&](const char* f) {
        const xbase::value v = history->model_().field_at(row, st.field_index(QString::fromLatin1(f)));
        return v.is_text() ? v.text() : QString();
    };
    return house_name(framework::house_key(at("orgc"), at("firmc")).key());
}

// The grids are started before the first fill, because refresh_page ends in refresh_grid on both
// of them.
void guest_stays_page::start_page()
{
    history->start();
    active->start();
    refresh_page();
}

// Counts what the grid shows: for a supervisor the rows of s_guest_st within the scope
// fill_history has set, otherwise the work cursor, which stays unfilled in supervisor mode.
int guest_stays_page::history_rows() const
{
    if (supervisor_) {
        db::cursor& st = guests_.session().at(QStringLiteral("s_guest_st"));
        db::order_guard keep(st);
        return int(st.count());
    }
    return int(guests_.session().at(QString::fromLatin1(history_alias)).count());
}

int guest_stays_page::active_rows() const { return int(guests_.session().at(QString::fromLatin1(active_alias)).count()); }

// The inner block ends the read transaction before enable runs, as enable touches controls and
// reads no list.
void guest_stays_page::refresh_page()
{
    {
        // the stays, the houses, the reservations and the inquiries in one read of the files
        const db::read_transaction reading(guests_.session());
        fill_history();
        fill_active();
    }
    enable();
}

// The memo window is created without a parent, so Qt does not take it down with the page; the page
// has to let go of it here.
guest_stays_page::~guest_stays_page()
{
    if (memo_)
        memo_->release();
}

// A memo opened for editing is closed to typing once the form leaves edit mode. The other way
// round nothing happens: a memo opened in browse mode stays read-only until it is opened again.
void guest_stays_page::enable()
{
    apply_edit_lock();
    if (memo_ && !editing())
        memo_->errorm->setReadOnly(true);
}

void guest_stays_page::fill_history()
{
    // The names live for one refresh, so a house renamed meanwhile shows its new description after
    // the next one.
    house_names_.clear();
    db::session& s = guests_.session();
    db::cursor& st = s.at(QStringLiteral("s_guest_st"));
    const QString guest = field("guest");
    // House and guest number in the order of the parts of tag lkey; both branches below use it to
    // reach this guest's rows alone.
    const std::vector<xbase::value> owner{field("org"), field("firm"), guest};
    // The supervisor's grid reads this cursor directly, so order and scope are left in place on
    // purpose, with no order guard. The other branch walks the cursor just for a copy and puts its
    // order under a guard.
    if (supervisor_) {
        // the rows of this guest only, as a range of tag lkey; a new guest shows none
        st.set_order(QStringLiteral("lkey"));
        // The scope is a range within the current tag, which is why the order has to be set first.
        st.set_scope(guest.trimmed().isEmpty() ? QStringLiteral("\x01") : st.key_of(owner));
        st.refresh();  // the stays read anew, also the same guest's
        st.go_top();
        if (history)
            history->refresh_grid();
        return;
    }
    db::cursor& w = work(s, QString::fromLatin1(history_alias), {});
    // For a guest without number this stays empty, and refilling the work cursor with no rows is
    // what clears the previous guest's stays from the grid.
    std::vector<std::vector<xbase::value>> rows;
    if (!guest.trimmed().isEmpty()) {
        nelv& n = guests_.nelv1;
        const QString guestcode = field("guestcode");
        // each code and house looked up once per fill
        std::map<QString, QString> boards, types;
        // Runs `look` only for a key not seen yet. The returned reference stays valid while more
        // keys are added, because a std::map does not move its entries.
        const auto once = [](std::map<QString, QString>& seen, const QString& key, auto&& look) -> const QString& {
            auto it = seen.find(key);
            if (it == seen.end())
                it = seen.emplace(key, look()).first;
            return it->second;
        };
        db::order_guard keep(st);
        st.set_order(QStringLiteral("lkey"));
        const QString separator = framework::g().inst.g_separator;
        st.scan_key(owner, [&](db::cursor&) {
            const auto at = [&](const char* f) { return st.get(QString::fromLatin1(f)); };
            const QString reg = st.text(QStringLiteral("reg"));
            const QString code = st.text(QStringLiteral("regcode"));
            // With a number the text depends on the code alone, so ten stays with one code cost
            // one lookup. Without a number it is built from the row's own infoh, and keeping it by
            // code would show one action's text on another.
            const QString type = reg.trimmed().isEmpty() ? history_type_text(n, st, guestcode)
                                                         : once(types, code, [&] { return history_type_text(n, st, guestcode); });
            const QString board = st.text(QStringLiteral("boardtype"));
            const QString house = framework::house_key::of_row(st, "orgc", "firmc").key();
            // Twenty values in the order of the layout given in the constructor. The house appears
            // twice: as a name for the reader, and as orgc and firmc for opening the reservation.
            rows.push_back({at("stayyear"), at("staymonth"), at("staytype"), at("reg"), at("arrival"), at("departure"), at("number"),
                            at("total"), xbase::value(type),
                            xbase::value(booking_value_text(st.number(QStringLiteral("bvalue")), separator)),
                            xbase::value(once(boards, board, [&] { return n.code_descript(QStringLiteral("boardtype"), xbase::value(board)).trimmed(); })),
                            xbase::value(st.text(QStringLiteral("infoh")).trimmed().isEmpty() ? QString() : QStringLiteral("MEMO")),
                            xbase::value(house_name(house)),
                            at("ruser05h"), at("room"), at("position"), at("orgc"), at("firmc"), at("ident"),
                            xbase::value(xbase::decimal(st.recno()))});
            return true;
        });
    }
    // Replaces the whole content at once; the grid is refreshed afterwards so that it does not
    // keep rows of the previous guest.
    w.refill(std::move(rows));
    if (history)
        history->refresh_grid();
}

// The code is looked up untrimmed because its positions carry the meaning: "Y  " and "  Y" are
// different roles but would be the same once trimmed. A code without a description is shown
// trimmed as it is.
QString guest_stays_page::role_text(const QString& staytype)
{
    if (staytype.trimmed().isEmpty())
        return QString();
    const QString text = guests_.nelv1.code_descript(QStringLiteral("staytype"), xbase::value(staytype)).trimmed();
    return text.isEmpty() ? staytype.trimmed() : text;
}

void guest_stays_page::show_roles(nelvgridbase& grid, int column, const QString& alias)
{
    // The field number is found once here and captured, so painting a cell needs no lookup by
    // name. It holds as long as the grid shows the cursor of this alias.
    const int field = guests_.session().at(alias).field_index(QStringLiteral("staytype"));
    grid.model_().set_column_text(column, [this, &grid, field](int row) {
        const xbase::value v = grid.model_().field_at(row, field);
        return role_text(v.is_text() ? v.text() : QString());
    });
}

void guest_stays_page::fill_active()
{
    db::session& s = guests_.session();
    db::cursor& w = work(s, QString::fromLatin1(active_alias), {});
    // One row per reservation or inquiry, with the nine values in the layout's order. An inquiry
    // brings a blank ident, which open_active relies on.
    std::vector<std::vector<xbase::value>> rows;
    for (const active_row& r : active_reservations(s, guests_.nelv1, field("org"), field("firm"), field("guest"), field("user10")))
        rows.push_back({xbase::value(xbase::date::from_qdate(r.regdate)), xbase::value(r.staytype), xbase::value(r.reg),
                        xbase::value(r.regcode), xbase::value(r.regcode_d), xbase::value(r.org), xbase::value(r.firm),
                        xbase::value(r.descript), xbase::value(r.ident)});
    w.refill(std::move(rows));
    if (active)
        active->refresh_grid();
}

// Opens the reservation behind a history row. Position 0 has to be stopped here: open_reservation
// would take 0 as "the first path", while on a history row it means there is nothing to open.
void guest_stays_page::open_history(int row)
{
    if (supervisor_)
        return;
    db::cursor& w = guests_.session().at(QString::fromLatin1(history_alias));
    if (!go_row(w, row) || w.number(QStringLiteral("position")).to_int() == 0)
        return;
    open_reservation(w.text(QStringLiteral("orgc")), w.text(QStringLiteral("firmc")), w.text(QStringLiteral("ident")),
                     int(w.number(QStringLiteral("position")).to_int()), true);
}

// A blank ident marks an inquiry, which has no reservation to open. The list keeps no path
// position, so 0 asks for the first, and a visible idle form is used instead of a hidden one.
void guest_stays_page::open_active(int row)
{
    db::cursor& w = guests_.session().at(QString::fromLatin1(active_alias));
    if (!go_row(w, row) || w.text(QStringLiteral("ident")).trimmed().isEmpty())
        return;
    open_reservation(w.text(QStringLiteral("org")), w.text(QStringLiteral("firm")), w.text(QStringLiteral("ident")), 0, false);
}

// Shows the full memo of the clicked row, or gives nullptr when the row or its stored record
// cannot be reached. A supervisor may edit it while the form edits; for others the window is
// read-only.
text_window* guest_stays_page::open_memo(int row)
{
    db::session& s = guests_.session();
    db::cursor& st = s.at(QStringLiteral("s_guest_st"));
    if (supervisor_) {
        // the grid shows the rows themselves: the clicked one becomes current
        if (!go_row(st, row))
            return nullptr;
        return show_memo(st.text(QStringLiteral("infoh")), editing(), st.recno());
    }
    db::cursor& w = s.at(QString::fromLatin1(history_alias));
    if (!go_row(w, row))
        return nullptr;
    QString text;
    {
        // The text is copied inside this block, so that the cursor's order is under guard just
        // while it visits the record.
        db::order_guard keep(st);
        if (!st.go_record(w.number(QStringLiteral("recno")).to_int()) || st.eof())
            return nullptr;
        text = st.text(QStringLiteral("infoh"));
    }
    // Record number 0 is harmless here, as the number is used only by the edit handler and that is
    // not connected for a read-only memo.
    return show_memo(text, false, 0);
}

// Shows the text in a window of its own and, when `editable`, writes what is typed into history
// record `recno`. One memo is open per page: a former one is released first.
text_window* guest_stays_page::show_memo(const QString& text, bool editable, long long recno)
{
    if (memo_)
        memo_->release();
    auto* w = new text_window(QStringLiteral("m_guestmemo"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->start();
    // The text is set before textChanged is connected below; otherwise filling the window would
    // already count as an edit and write to the row.
    w->set_text(xbase::rtrim(text));
    w->errorm->setReadOnly(!editable);
    if (editable) {
        // every change goes into the buffered row: saved or reverted with the guest
        connect(w->errorm, &QPlainTextEdit::textChanged, this, [this, w, recno] {
            // The window can outlive edit mode, and a change arriving after that must not reach
            // the record.
            if (!editing())
                return;
            db::cursor& st = guests_.session().at(QStringLiteral("s_guest_st"));
            // The supervisor may have clicked another row since the memo was opened. Going back to
            // the remembered record keeps the text from landing in that other row; if the record
            // cannot be found, nothing is written.
            if (st.recno() != recno && !st.go_record(recno))
                return;
            st.replace(QStringLiteral("infoh"), xbase::value(w->text()));
        });
    }
    memo_ = w;
    w->bring_to_front();
    if (editable)
        w->errorm->setFocus(Qt::ActiveWindowFocusReason);
    return w;
}

// Returns true when the row was marked. The page is then filled again, so the caller must not rely
// on row numbers from before the call.
bool guest_stays_page::delete_history_row(int row)
{
    if (!supervisor_ || !history || !history->mark_deleted(row))
        return false;
    refresh_page();
    return true;
}

// --- page 4: card, codes, master and contacts ---------------------------------------------

namespace {

// The contacts list as the contact button's picker target: the picker opens on the selected
// contact, and a guest it pastes back becomes the list's selection when it is a contact of
// this guest. The list is usable in browse and edit mode alike.
class contacts_target : public guest_target {
public:
    // Page and form are held by QPointer, because the picker is a form of its own and may still be
    // open when they are gone. Each answer below tests this first and falls back to an empty or
    // negative one.
    explicit contacts_target(card_page& page) : page_(&page), caller_(&page.guests()) {}
    bool alive() const override { return page_ && caller_; }
    QString guest_house() const override { return caller_ ? caller_->guest_house_key().key() : QString(); }
    bool accepts_input() const override { return alive(); }
    bool enabled() const override { return alive() && page_->guestco->isEnabled(); }
    // The picker opens on this guest number; it is empty when no contact is selected.
    QString position_value() const override { return alive() ? page_->selected_contact() : QString(); }
    bool paste(const QString& guest, const QString& guestma) override { return alive() && page_->select_contact(guest, guestma); }
    nelvform* caller() const override { return caller_.data(); }

private:
    QPointer<card_page> page_;
    QPointer<nelvform> caller_;
};

}  // namespace

card_page::card_page(s_guest& form, QWidget* host) : guest_page(form, host, QString::fromLatin1(page_class))
{
    using namespace forms;
    // Builds a button and stores it through `out` in the page's member, so the members can be used
    // once the builder has placed the page. The custom menu policy makes Qt report a right click
    // as a signal, which the constructor connects separately from the left click.
    const auto button = [](const char* name, QPushButton*& out) {
        return widget([name, &out](QWidget* parent) -> QWidget* {
            auto* b = new nelvcmdbutton(QString::fromLatin1(name), parent);
            b->setContextMenuPolicy(Qt::CustomContextMenu);
            out = b;
            return b;
        });
    };
    form_builder(guests_, nullptr, guests_alias)
        .place(*this,
               stack({heading(),
                      columns(column({forms::text(QStringLiteral("ccname")), picker(QStringLiteral("cctype")),
                                      // shown deciphered while editing, masked otherwise; written sealed
                                      forms::text(QStringLiteral("ccnumber")).unbound().into(i_ccnumber).valid([this] { card_left(); }),
                                      forms::text(QStringLiteral("ccexpire")), picker(QStringLiteral("user09")),
                                      picker(QStringLiteral("user10")), picker(QStringLiteral("catclass")),
                                      picker(QStringLiteral("abc")), check(QStringLiteral("editlock"))}),
                              column({row(QStringLiteral("guestma"),
                                          {forms::text(QStringLiteral("guestma")).valid([this] { master_left(); }),
                                           button("f_button_g1", master_button)}),
                                      widget([this](QWidget* parent) -> QWidget* {
                                          d_guestma = new nelvtextbox(QStringLiteral("d_guestma"), parent);
                                          d_guestma->setReadOnly(true);
                                          d_guestma->setFocusPolicy(Qt::NoFocus);
                                          return d_guestma;
                                      }).indented(),
                                      row(QStringLiteral("guestco"), {widget([this](QWidget* parent) -> QWidget* {
                                                                          guestco = new QListWidget(parent);
                                                                          guestco->setObjectName(QStringLiteral("guestco"));
                                                                          return guestco;
                                                                      }).height(120)}),
                                      buttons({stretch(), button("f_button_g2", contact_button)})})),
                      stretch()}));
    // both names read the text row "f_button_g": a row's name has ten characters
    for (QPushButton* b : {master_button, contact_button}) {
        // The cast holds because the helper above creates both buttons as nelvcmdbutton, though
        // the members are declared as plain push buttons.
        auto* button = static_cast<nelvcmdbutton*>(b);
        button->init_texts(guests_.nelv1);
        button->set_picture(QStringLiteral("iconsnew/family_1.bmp"), QStringLiteral("iconsnew/family_1g.bmp"));
    }
    connect(master_button, &QPushButton::clicked, this, [this] { master(false); });
    connect(master_button, &QWidget::customContextMenuRequested, this, [this] { master(true); });
    connect(contact_button, &QPushButton::clicked, this, [this] { contact(false); });
    connect(contact_button, &QWidget::customContextMenuRequested, this, [this] { contact(true); });
    // Looked up after placing, as the box does not exist earlier. The filter lets the page handle
    // guest drags on the box without a class of its own for it.
    if (forms::form_control* box = forms::find_control(this, QStringLiteral("i_guestma"))) {
        box->widget()->setAcceptDrops(true);
        box->widget()->installEventFilter(this);
    }
}

bool card_page::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
    // The filter sees each event of the box, so the control is searched for only when the event
    // belongs to a drag.
    forms::form_control* box = drag ? forms::find_control(this, QStringLiteral("i_guestma")) : nullptr;
    if (box && watched == box->widget()) {
        // taken only where a typed number would be: in edit mode, field open, same guest file
        const bool taking = editing() && box->widget()->isEnabled() && !guests_.edit_locked();
        // Padded parts keep houses apart: org "1" with firm "12" and org "11" with firm "2" would
        // both read "112" if simply joined. The drag carries the same two fields, joined in the
        // same order.
        const QString house = guests_.session().padded(QStringLiteral("s_guest"), QStringLiteral("org"), guests_.corg) +
                              guests_.session().padded(QStringLiteral("s_guest"), QStringLiteral("firm"), guests_.cfirm);
        // The drag began in another form's window, so after taking the number this form is brought
        // to the front.
        const auto take = [this, box](const QString& guest) {
            forms::input(*box, xbase::value(guest));
            guests_.activateWindow();
            guests_.raise();
        };
        if (forms::handle_guest_drop(event, taking, house, take))
            return true;
    }
    return guest_page::eventFilter(watched, event);
}

// Fetched on first use and kept. As long as the result is empty it is asked for again on the next
// call; the problem text is not passed on.
QString card_page::phrase() const
{
    if (phrase_.isEmpty()) {
        QString problem;
        phrase_ = engines::guests::card_phrase(guests_.session().inst().root(), problem);
    }
    return phrase_;
}

void card_page::refresh_page()
{
    master_left();
    fill_contacts();
    enable();
}

// Also moves the card number between its two displays: whole while editing, masked otherwise. A
// number that cannot be opened shows as empty.
void card_page::enable()
{
    // the number is never shown whole outside edit mode
    const QString plain = engines::guests::open_card_number(field("ccnumber"), phrase()).value_or(QString());
    i_ccnumber->set_value(xbase::value(editing() ? plain : engines::guests::masked_card_number(plain)));
    const bool locked = guests_.edit_locked();
    master_button->setEnabled(!locked);
    // A contact refers to this guest by number, so a new guest has to have one before the button
    // opens. Outside edit mode an unlocked guest leaves the button's state as it was.
    if (editing())
        contact_button->setEnabled(!locked && !field("guest").trimmed().isEmpty());
    else if (locked)
        contact_button->setEnabled(false);
    // The lock's own check box is spared, else a locked guest could not be unlocked from this
    // page.
    apply_edit_lock({QStringLiteral("i_editlock")});
}

void card_page::card_left()
{
    db::cursor& c = guests_.session().at(guests_alias);
    // Outside edit mode the box holds the masked text, which must not be sealed over the real
    // number.
    if (c.eof() || !editing())
        return;
    const QString typed = i_ccnumber->value().text();
    // A cleared box stores an empty field, not the sealed form of a blank, so the field itself
    // tells that there is no card.
    c.replace(QStringLiteral("ccnumber"), xbase::value(typed.trimmed().isEmpty() ? QString() : engines::guests::seal_card_number(typed, phrase())));
}

QString card_page::master_text() const { return d_guestma ? d_guestma->value().text().trimmed() : QString(); }

// Shows name and town of the master guest; runs after typing and from refresh_page. A blank or
// unknown number leaves the text empty, which clears a former master's name.
void card_page::master_left()
{
    const QString master = field("guestma").trimmed();
    QString shown;
    if (!master.isEmpty()) {
        db::cursor& look = guests_.session().at(QStringLiteral("s_guest1"));
        db::order_guard keep(look);
        look.set_order(QStringLiteral("lkey"));
        // The number was trimmed above and has to be aligned to the field again for an exact
        // match: "42" is stored with its blanks on the left.
        if (look.seek_fields({field("org"), field("firm"), look.right_aligned(QStringLiteral("guest"), master)}, db::seek_mode::exact)) {
            // name1 goes first, and name2 stands in when it is blank.
            const QString name = look.text(QStringLiteral("name1")).trimmed().isEmpty() ? look.text(QStringLiteral("name2"))
                                                                                        : look.text(QStringLiteral("name1"));
            shown = name.trimmed() + QStringLiteral("  ") + look.text(QStringLiteral("zip_city")).trimmed();
        }
    }
    if (d_guestma)
        d_guestma->set_value(xbase::value(shown));
}

QString card_page::selected_contact() const
{
    return guestco && guestco->currentItem() ? guestco->currentItem()->data(Qt::UserRole).toString() : QString();
}

// Selects the guest a picker hands back, provided its master is the guest shown here. False means
// that it belongs to someone else or is not in the list.
bool card_page::select_contact(const QString& guest, const QString& guestma)
{
    const db::session& ss = guests_.session();
    // Both numbers are aligned before comparing, so "42" as typed and the same number padded from
    // a record count as equal.
    if (ss.right_aligned(QStringLiteral("s_guest"), QStringLiteral("guest"), guestma) != ss.right_aligned(QStringLiteral("s_guest"), QStringLiteral("guest"), field("guest")))
        return false;  // not a contact of this guest
    // The pasted guest may have been created just now, so the list is read again before the
    // search.
    fill_contacts();
    for (int i = 0; i < guestco->count(); ++i)
        if (guestco->item(i)->data(Qt::UserRole).toString().trimmed() == guest.trimmed()) {
            guestco->setCurrentRow(i);
            return true;
        }
    return false;
}

void card_page::fill_contacts()
{
    const QString record = field("org") + field("firm") + field("guest");
    // The selection survives a refill only for the same guest; after a change of guest it starts
    // out empty.
    const QString before = listed_ == record && guestco->currentItem() ? guestco->currentItem()->data(Qt::UserRole).toString() : QString();
    guestco->clear();
    listed_ = record;
    // A blank number must stop here: in tag guestma a blank key is the one of all guests without a
    // master, and they would be listed as contacts.
    if (field("guest").trimmed().isEmpty())
        return;
    db::cursor& look = guests_.session().at(QStringLiteral("s_guest1"));
    db::order_guard keep(look);
    look.set_order(QStringLiteral("guestma"));
    QList<QListWidgetItem*> items;
    look.scan_key({field("org"), field("firm"), field("guest")}, [&](db::cursor&) {
        auto* item = new QListWidgetItem(look.text(QStringLiteral("name2")).trimmed() + u'\t' +
                                         look.text(QStringLiteral("phone")).trimmed() + u'\t' +
                                         look.text(QStringLiteral("guest")).trimmed());
        // The number is kept untrimmed beside the visible text, so the comparison with `before`
        // below can be exact.
        item->setData(Qt::UserRole, look.text(QStringLiteral("guest")));
        items << item;
        return true;
    });
    // The line starts with the name, so this sorts by name, then phone, then number. The
    // comparison goes by character codes, not by the rules of a language.
    std::sort(items.begin(), items.end(), [](QListWidgetItem* a, QListWidgetItem* b) { return a->text() < b->text(); });
    for (QListWidgetItem* i : items) {
        // From here on the list widget owns the item.
        guestco->addItem(i);
        if (!before.isEmpty() && i->data(Qt::UserRole).toString() == before)
            guestco->setCurrentItem(i);
    }
}

// Place 0 of the form's page 4 forms belongs to the master picker, place 1 to the contact picker.
// One that is still open is brought back, also from minimized, instead of opening a second.
void card_page::master(bool right)
{
    if (s_guest* open = guests_.page4_form(0)) {
        open->show_form();
        open->showNormal();
        return;
    }
    forms::form_control* box = forms::find_control(this, QStringLiteral("i_guestma"));
    if (!box)
        return;
    s_guest* picker = s_guest::open_picker(guests_, *box, guests_.corg, guests_.cfirm);
    guests_.keep_page4_form(0, picker);
    // A left click with no master entered goes straight to a new guest, while a right click just
    // opens the picker.
    if (!right && field("guestma").trimmed().isEmpty())
        picker->add_guest();
}

// Here the right click works the other way round than in master(): it asks for a new contact even
// when one is selected. A left click does so only without a selection.
void card_page::contact(bool right)
{
    if (s_guest* open = guests_.page4_form(1)) {
        open->show_form();
        open->showNormal();
        return;
    }
    // The new contact gets this guest's number as its master, so without a number there is nothing
    // to attach it to.
    if (field("guest").trimmed().isEmpty())
        return;
    // the picker positions on the selected contact; its paste selects the chosen one here
    s_guest* other = s_guest::open_picker(std::make_shared<contacts_target>(*this), guests_.corg, guests_.cfirm);
    guests_.keep_page4_form(1, other);
    if (!right && !selected_contact().isEmpty())
        return;
    // The picker is already editing a guest, and starting another one would disturb that.
    if (other->bar->editmode())
        return;
    // The new record has to exist before guestma hands it this guest's number, code and nations.
    // The refresh comes last so that the form shows them.
    other->add_guest();
    other->guestma(field("guest"), field("guestcode"), field("nation1"), field("nation2"));
    other->copyguestnumber();
    other->refresh_form();
}

// --- page 5: bank and payment terms -------------------------------------------------------

bank_page::bank_page(s_guest& form, QWidget* host) : guest_page(form, host, QString::fromLatin1(page_class))
{
    using namespace forms;
    // The seven term inputs are collected in terms_ as they are built, so that show_terms can
    // switch them together.
    std::vector<page_item> terms;
    for (const char* f : {"termpinad1", "termpinad2", "termpinad3"})
        terms.push_back(forms::text(QString::fromLatin1(f)).width(60).then([this](QWidget* w) { terms_.push_back(w); }));
    for (const char* f : {"tpinad1d", "tpinad2d", "tpinad3d"})
        terms.push_back(forms::text(QString::fromLatin1(f)).width(60).then([this](QWidget* w) { terms_.push_back(w); }));
    terms.push_back(forms::text(QStringLiteral("termd")).width(60).then([this](QWidget* w) { terms_.push_back(w); }));
    form_builder(guests_, nullptr, guests_alias)
        .place(*this, stack({heading(),
                             columns(column({forms::text(QStringLiteral("bank")), forms::text(QStringLiteral("bankcode")),
                                             forms::text(QStringLiteral("account")), forms::text(QStringLiteral("accountn")),
                                             picker(QStringLiteral("ddebiting")), forms::text(QStringLiteral("crmid"))}),
                                     column({check(QStringLiteral("termch")).unbound().into(i_termch).valid([this] {
                                                 db::cursor& c = guests_.session().at(guests_alias);
                                                 // A box that does not hold a logical value counts as
                                                 // off.
                                                 const bool on = i_termch->value().is_logical() && i_termch->value().logical();
                                                 if (!c.eof() && editing())
                                                     c.replace(QStringLiteral("termch"), xbase::value(on));
                                                 // The inputs follow the check box in browse mode
                                                 // too, although the record is written only while
                                                 // editing.
                                                 show_terms(on);
                                             }),
                                             column(std::move(terms))})),
                             stamps(), stretch()}));
}

// The terms are switched together, so the first one answers for the rest. isHidden tells whether
// the input itself was hidden; isVisible would also be false while another page is in front.
bool bank_page::terms_shown() const { return !terms_.empty() && !terms_.front()->isHidden(); }

void bank_page::show_terms(bool on)
{
    const auto layouts = findChildren<QFormLayout*>();
    // labelForField gives nullptr for a widget that is not in that form layout, so trying each
    // layout finds the right prompt without knowing where the builder put the row.
    for (QWidget* w : terms_) {
        w->setVisible(on);
        // the prompt of a row goes with its input
        for (QFormLayout* form : layouts)
            if (QWidget* label = form->labelForField(w))
                label->setVisible(on);
    }
}

void bank_page::refresh_page()
{
    db::cursor& c = guests_.session().at(guests_alias);
    const bool on = !c.eof() && c.logical(QStringLiteral("termch"));
    const xbase::value shown = i_termch->value();
    // Set only when the box does not show the record's value yet. show_terms still runs each time
    // below, because the inputs must match the record even when the box already did.
    if (!shown.is_logical() || shown.logical() != on)
        i_termch->set_value(xbase::value(on));
    show_terms(on);
    enable();
}

void bank_page::enable() { apply_edit_lock(); }

// --- page 6: user fields and change history -----------------------------------------------

user_page::user_page(s_guest& form, QWidget* host) : guest_page(form, host, QString::fromLatin1(page_class))
{
    using namespace forms;
    form_builder(guests_, nullptr, guests_alias)
        .place(*this, stack({heading(),
                             columns(column({picker(QStringLiteral("user05")), picker(QStringLiteral("user06")),
                                             picker(QStringLiteral("user07")), picker(QStringLiteral("user08")),
                                             picker(QStringLiteral("delete"))}),
                                     column({forms::text(QStringLiteral("user11")), forms::text(QStringLiteral("user12")),
                                             forms::text(QStringLiteral("user13")), forms::text(QStringLiteral("user14"))})),
                             memo(QStringLiteral("history")).stretch(1)}));
}

void user_page::refresh_page() { enable(); }

void user_page::enable()
{
    // the deletion mark and the history do not look at the lock
    apply_edit_lock({QStringLiteral("i_delete"), QStringLiteral("i_history")});
}

// --- page 8: reference links --------------------------------------------------------------

links_page::links_page(s_guest& form, QWidget* host) : guest_page(form, host, QString::fromLatin1(page_class))
{
    using namespace forms;
    const QString w = QString::fromLatin1(links_alias);
    // fill pushes its seven values in this order.
    work(guests_.session(), w,
         QStringLiteral("table w_guest_a\nfield suborg C 3\nfield subfirm C 3\nfield subdesc C 40\nfield subguest C 10\n"
                        "field subname3 C 40\nfield substays N 5 0\nfield sublaststay D\n"));
    // Decides which controls exist: without supervisor rights i_subguest, d_subguest and i_jcmddel
    // are not created, hence the null tests in the methods below.
    const bool supervisor = history_supervisor();
    // the links are saved and reverted with the guest from now on
    if (nelvbtns* bar = guests_.bar; bar && std::find(bar->childalias.begin(), bar->childalias.end(), QStringLiteral("s_guest_a")) == bar->childalias.end())
        for (QString& slot : bar->childalias)
            if (slot.trimmed().isEmpty()) {
                // Takes the first blank slot and stops, so the alias is entered once; the test
                // above skips this when it is already listed.
                slot = QStringLiteral("s_guest_a");
                break;
            }
    std::vector<page_item> items{heading(), widget([this, w](QWidget* parent) -> QWidget* {
                                     links = new nelvgridbase(QStringLiteral("grid8"), w, parent);
                                     links->add(QStringLiteral("suborg"), w + QStringLiteral(".suborg"), 40).header = QStringLiteral("suborg");
                                     links->add(QStringLiteral("subfirm"), w + QStringLiteral(".subfirm"), 40).header = QStringLiteral("subfirm");
                                     links->add(QStringLiteral("subdesc"), w + QStringLiteral(".subdesc"), 150).header = QStringLiteral("subdesc");
                                     links->add(QStringLiteral("guest"), w + QStringLiteral(".subguest"), 80).header = QStringLiteral("guest");
                                     links->add(QStringLiteral("name3"), w + QStringLiteral(".subname3"), 150).header = QStringLiteral("name3");
                                     links->add(QStringLiteral("substays"), w + QStringLiteral(".substays"), 50).header = QStringLiteral("substays");
                                     links->add(QStringLiteral("sublastst"), w + QStringLiteral(".sublaststay"), 80).header = QStringLiteral("sublastst");
                                     connect(links, &QAbstractItemView::clicked, this, [this] {
                                         QString o, f, g;
                                         // Shows the chosen link as house and number, for example
                                         // "1/2 345", so that a supervisor sees which one a move
                                         // or removal will hit.
                                         if (d_subguest)
                                             d_subguest->set_value(xbase::value(selected(o, f, g) ? (o.trimmed() + u'/' + f.trimmed() + u' ' + g.trimmed()) : QString()));
                                     });
                                     return links;
                                 }).stretch(1)};
    if (supervisor)
        items.push_back(row(QStringLiteral("subguest"),
                            {forms::text(QStringLiteral("subguest")).unbound().into(i_subguest).width(90).valid([this] {
                                 // Leaving the box is what starts the move; there is no separate
                                 // button for it.
                                 move_selected(i_subguest->value().text());
                             }),
                             widget([this](QWidget* parent) -> QWidget* {
                                 d_subguest = new nelvtextbox(QStringLiteral("d_subguest"), parent);
                                 d_subguest->setReadOnly(true);
                                 d_subguest->setFocusPolicy(Qt::NoFocus);
                                 return d_subguest;
                             }).stretch(1)}));
    std::vector<page_item> bar_items{stretch()};
    if (supervisor)
        bar_items.push_back(make<nelvcmdbutton>(QStringLiteral("i_jcmddel")).into(i_jcmddel));
    bar_items.push_back(make<nelvcmdbutton>(QStringLiteral("cmdDel")).into(cmdDel));
    items.push_back(buttons(std::move(bar_items)));
    form_builder(guests_, nullptr, guests_alias).place(*this, stack(std::move(items)));
    // i_jcmddel is null without supervisor rights.
    for (QPushButton* b : {cmdDel, i_jcmddel})
        if (b)
            static_cast<nelvcmdbutton*>(b)->init_texts(guests_.nelv1);
    connect(cmdDel, &QPushButton::clicked, this, [this] { remove_all(); });
    if (i_jcmddel)
        connect(i_jcmddel, &QPushButton::clicked, this, [this] { remove_selected(); });
}

void links_page::start_page()
{
    links->start();
    refresh_page();
}

int links_page::link_rows() const { return int(guests_.session().at(QString::fromLatin1(links_alias)).count()); }

void links_page::fill()
{
    db::session& s = guests_.session();
    db::cursor& w = work(s, QString::fromLatin1(links_alias), {});
    std::vector<std::vector<xbase::value>> rows;
    // In exchange mode no links are read; the empty list then also keeps the remove buttons
    // disabled through enable.
    if (!guests_.exchange_mode())
        for (const link_row& r : guest_links(s, field("org"), field("firm"), field("guest")))
            rows.push_back({xbase::value(r.suborg), xbase::value(r.subfirm), xbase::value(r.subdesc), xbase::value(r.subguest),
                            xbase::value(r.subname3), xbase::value(xbase::decimal(r.substays)),
                            xbase::value(xbase::date::from_qdate(r.sublaststay))});
    w.refill(std::move(rows));
    if (links)
        links->refresh_grid();
}

// Gives the link under the grid's current row, or the first link when no row is current. False
// with an empty list, and the three texts are then left untouched.
bool links_page::selected(QString& suborg, QString& subfirm, QString& subguest) const
{
    db::cursor& w = guests_.session().at(QString::fromLatin1(links_alias));
    const int row = links && links->currentIndex().isValid() ? links->currentIndex().row() : 0;
    if (!go_row(w, row))
        return false;
    suborg = w.text(QStringLiteral("suborg"));
    subfirm = w.text(QStringLiteral("subfirm"));
    subguest = w.text(QStringLiteral("subguest"));
    return true;
}

void links_page::refresh_page()
{
    // Filled before enable, which decides by the number of rows.
    fill();
    enable();
    // The box starts with the guest's own number, which move_link refuses as a target, so leaving
    // it unchanged moves nothing.
    if (i_subguest)
        i_subguest->set_value(xbase::value(field("guest").trimmed()));
    QString o, f, g;
    if (d_subguest)
        d_subguest->set_value(xbase::value(selected(o, f, g) ? (o.trimmed() + u'/' + f.trimmed() + u' ' + g.trimmed()) : QString()));
}

void links_page::enable()
{
    const bool any = link_rows() > 0;
    cmdDel->setEnabled(editing() && any);
    if (i_jcmddel)
        i_jcmddel->setEnabled(editing() && any);
}

void links_page::remove_all()
{
    if (!editing() || link_rows() == 0)
        return;
    remove_all_links(guests_.session(), guests_.session().at(guests_alias));
    // Removing the links also resets the guest's stays and last stay, which other parts of the
    // form display, so the whole form is refreshed and not just this page.
    guests_.refresh_form();
    refresh_page();
}

// The rights are asked for again at the moment of the change, not taken from the time the page was
// built. The guest record itself is not altered, so refreshing this page is enough.
void links_page::remove_selected()
{
    QString o, f, g;
    if (!editing() || !history_supervisor() || !selected(o, f, g))
        return;
    remove_link(guests_.session(), guests_.session().at(guests_alias), o, f, g);
    refresh_page();
}

void links_page::move_selected(const QString& target)
{
    QString o, f, g;
    if (!editing() || !history_supervisor() || !selected(o, f, g))
        return;
    // After a refused target the page is not refreshed, so the typed number stays in the box; a
    // successful move takes the link off the list and puts the guest's own number back.
    if (move_link(guests_.session(), guests_.session().at(guests_alias), o, f, g, target))
        refresh_page();
}

}  // namespace guests
