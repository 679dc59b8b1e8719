/*
 * Shows the housekeeping rows in a table, lets the user select and mark them, and prints them as
 * shown. The board owns the rows and the model holds only indexes into them, so a filter or sort
 * rebuilds the index list while the selection, stored in the rows, survives. fillgrid() reads the
 * rows afresh and restores the selection, show_rows() filters, sorts and finds the current row,
 * and refresh_buttons() follows from the result. Unless cfrom, cto, cyear or firstcall is raised,
 * fillgrid() reads nothing.
 */
#include "desklists/a_calendar17.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>

#include "framework/forms/form_builder.h"
#include "framework/forms/m_input.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvoptiongroup.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "desk_api/page_host.h"
#include "desk_api/page_report.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

namespace desklists {

namespace {

Q_LOGGING_CATEGORY(lc_board, "hq.config")

using engines::desklists::board_row;
using engines::desklists::housekeeping_board;

// The position is the column number that data(), the default widths and the header clicks rely on:
// 0 is the selection, 4 the room, 10 the description, 12 the status colour. Reordering the keys
// means changing those numbers too.
const char* const header_keys[board_model::columns] = {"sel",     "building", "floor",    "corridor", "room",
                                                       "departs", "stays",    "arrivals", "fnights",  "cleaned",
                                                       "descript", "checked", "status"};

// Red sits in the lowest byte, then green, then blue: 255 gives pure red and 65280 (0xff00) pure
// green.
QColor colour_of(long long n)
{
    return QColor(int(n & 0xff), int((n >> 8) & 0xff), int((n >> 16) & 0xff));
}

QString figure(int n) { return n == 0 ? QString() : QString::number(n); }

}  // namespace

QVariant board_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const board_row& r = row(index.row());
    const int c = index.column();
    if (role == Qt::DisplayRole) {
        switch (c) {
        case 1: return xbase::rtrim(r.building);
        case 2: return xbase::rtrim(r.floor);
        case 3: return xbase::rtrim(r.corridor);
        case 4: return housekeeping_board::room_caption(r);
        // With pictures on, the stored string is shown instead of the count; columns 5 and 7
        // switch together.
        case 5: return pictures ? xbase::rtrim(r.departsstr) : figure(r.departs);
        case 6: return figure(r.stays);
        case 7: return pictures ? xbase::rtrim(r.arrivalsstr) : figure(r.arrivals);
        case 8: return figure(r.fnights);
        case 9: return r.cleaned;
        // Only the text up to the first line break fits the single-line row; a row without a
        // problem stays blank even if a description is stored.
        case 10: return r.problem ? r.descript.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0) : QString();
        case 11: return r.checked;
        default: return {};
        }
    }
    if (role == Qt::CheckStateRole && c == 0)
        return r.sel ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::BackgroundRole) {
        // The status column has no text, only this colour, and keeps it when the row is selected.
        if (c == 12)
            return colour_of(board->colour(r));
        return r.sel ? QColor(0, 128, 255) : QColor(Qt::white);
    }
    // An open problem is written in red, a solved one struck through by the font below.
    if (role == Qt::ForegroundRole && c == 10 && r.problem && !r.solved)
        return QColor(255, 0, 0);
    if (role == Qt::FontRole && c == 10 && r.problem && r.solved) {
        QFont f;
        f.setStrikeOut(true);
        return f;
    }
    return {};
}

QVariant board_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section < headers.size() ? headers[section] : QString();
    // Blue marks the columns that the current order sorts by; the columns outside 1 to 4 keep the
    // default colour.
    if (role == Qt::ForegroundRole && section >= 1 && section <= 4)
        return blue_headers.contains(section) ? QColor(0, 0, 255) : QColor(Qt::black);
    return {};
}

a_calendar17::a_calendar17(desk_api::page_host& host, QWidget* page) : QWidget(page), host_(host), page_(page)
{
    setObjectName(QStringLiteral("a_calendar17"));
    board_ = std::make_unique<housekeeping_board>(host_.session(), &host_.nelv1);
    model.board = board_.get();

    nelv& n = host_.nelv1;
    roomgrid = new QTableView(this);
    roomgrid->setObjectName(QStringLiteral("roomgrid"));
    roomgrid->setModel(&model);
    roomgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    roomgrid->setSelectionMode(QAbstractItemView::SingleSelection);
    roomgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    roomgrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    roomgrid->verticalHeader()->hide();
    roomgrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    roomgrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    roomgrid->horizontalHeader()->setSectionsClickable(true);
    roomgrid->setWordWrap(false);
    for (int c = 0; c < board_model::columns; ++c) {
        const QString key = QString::fromLatin1(header_keys[c]);
        // This caption stays when no label is found, so a missing text shows up with its key.
        QString caption = QStringLiteral("*** ") + key;
        int width = c == 0 ? 24 : c == 4 ? 110 : c == 10 ? 220 : 60;
        if (n.readlabel(QStringLiteral("LA"), key)) {
            // The label's own header text wins over its general text, and a numeric width replaces
            // the default.
            const xbase::value h = n.c_label().get(QStringLiteral("header"));
            caption = h.is_text() && !h.text().trimmed().isEmpty() ? xbase::alltrim(h.text()) : n.label();
            const xbase::value w = n.c_label().get(QStringLiteral("width"));
            if (w.is_numeric())
                width = int(w.number().to_int());
        }
        model.headers << caption;
        // A width of 0 or 1 hides the column altogether. The caption is still added above, since
        // headers is indexed by column number.
        if (width <= 1)
            roomgrid->setColumnHidden(c, true);
        else
            roomgrid->setColumnWidth(c, width);
    }
    connect(roomgrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 1 && section <= 3)
            set_order(QStringLiteral("bfcr"));
        else if (section == 4)
            set_order(QStringLiteral("room"));
    });
    connect(roomgrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { double_clicked(i.row()); });
    // Qt delivers a table's mouse events to its viewport but key events to the table itself, so
    // the filter is installed on both.
    roomgrid->viewport()->installEventFilter(this);
    roomgrid->installEventFilter(this);

    optshow = new nelvoptiongroup(QStringLiteral("optshow"), 6, this, {}, Qt::Horizontal);
    // Set before the buttons are connected: a toggle from here would run set_filter() and reach
    // refresh_buttons() while the mark buttons do not exist yet.
    optshow->set_value(xbase::value(1));
    for (int b = 1; b <= 6; ++b)
        connect(optshow->button(b), &QRadioButton::toggled, this, [this, b](bool on) {
            // Changing the option toggles two buttons, the old one off and the new one on; only
            // the latter sets the filter.
            if (on)
                set_filter(b);
        });
    cmdClean = new nelvcmdbutton(QStringLiteral("cmdClean"), this);
    cmdCheck = new nelvcmdbutton(QStringLiteral("cmdCheck"), this);
    cmdProb = new nelvcmdbutton(QStringLiteral("cmdProb"), this);
    cmdSolve = new nelvcmdbutton(QStringLiteral("cmdSolve"), this);
    i_undo = new nelvcheckbox(QStringLiteral("i_undo"), this);
    // Made after the host started: their texts are read here.
    for (nelvcmdbutton* b : {cmdClean, cmdCheck, cmdProb, cmdSolve})
        b->init_texts(n);
    optshow->read_texts();
    // The tips are kept after the texts were read, because refresh_buttons() replaces them with a
    // reason and needs the originals to put back.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdClean, cmdCheck, cmdProb, cmdSolve, i_undo}) {
        w->setEnabled(false);
        tips_.emplace_back(w, w->toolTip());
    }
    const auto clicked = [this](nelvcmdbutton* b, int code) {
        connect(b, &QAbstractButton::clicked, this, [this, code] {
            // The rooms are collected at the click, not when the button is connected, and an empty
            // selection asks nothing.
            const QStringList rooms = selected_rooms();
            if (!rooms.isEmpty())
                mark(code, rooms);
        });
    };
    clicked(cmdClean, 1);
    clicked(cmdCheck, 2);
    clicked(cmdProb, 3);
    clicked(cmdSolve, 4);

    using namespace forms;
    form_builder().place(*this, stack({column({forms::row(QStringLiteral("optShow"), {forms::widget(optshow), stretch()})}),
                                       fill(roomgrid),
                                       column({forms::row(QStringLiteral("markAs"), {forms::widget(cmdClean), forms::widget(cmdCheck),
                                                                                    forms::widget(cmdProb), forms::widget(cmdSolve), stretch()}),
                                               forms::row(QStringLiteral("undo"), {forms::widget(i_undo), stretch()})})}));
    // findChildren() sees only widgets that are children already, so this has to follow the
    // placing of the layout.
    for (nelvprompt* prompt : findChildren<nelvprompt*>())
        prompt->start_prompt();
    // Comes last, because it fills the grid and sets the state of buttons that must exist by then.
    Init();
}

a_calendar17::~a_calendar17() = default;

void a_calendar17::Init()
{
    nelv& n = host_.nelv1;
    const xbase::value v = n.default_value(QStringLiteral("order"), xbase::value(QString()));
    const QString order = v.is_text() ? v.text().trimmed().toLower() : QString();
    if (!order.isEmpty() && order != u"room" && order != u"bfcr")
        qCWarning(lc_board).noquote() << "housekeeping board: the default order" << order
                                      << "does not exist; the board starts in building order";
    // Anything but "room" ends up as "bfcr": " Room " is trimmed and lowered to "room", while an
    // empty or unknown value takes the building order.
    corder = order == u"room" ? QStringLiteral("room") : QStringLiteral("bfcr");
    model.blue_headers = corder == u"room" ? QSet<int>{4} : QSet<int>{1, 2, 3};
    fillgrid();
}

// Serves both as the sort key of the building order and as the identity by which the current row
// is found again after a refill. The fields enter untrimmed, so both sides of a comparison must be
// built here.
QString a_calendar17::key_of(const board_row& r) const
{
    return r.building + u'|' + r.floor + u'|' + r.corridor + u'|' + r.room;
}

void a_calendar17::fillgrid()
{
    // The board is shown to be marked: shown on the period its window opened with (the hotel
    // day, a week), it moves the window to today's board of one night.
    if (!host_.period_chosen && !markingAvail() && host_.frame() && host_.frame()->currentWidget() == page_) {
        // Raised before show_period(), so that a call of fillgrid() from inside it skips this
        // block instead of moving the period again.
        host_.period_chosen = true;
        host_.show_period(os::clock::today(), 1);
    }
    // The flags are requests for a refill. All four are cleared at the end, so a further call
    // without a new request leaves the rows alone.
    if (!firstcall && !cfrom && !cto && !cyear)
        return;
    // Selection and current row are noted by value before fill() renews the rows; indexes or
    // references into the old rows would not survive it.
    QSet<QString> noted;
    QString current;
    for (const board_row& r : board_->rows())
        if (r.sel)
            noted.insert(xbase::rtrim(r.room));
    if (const QModelIndex i = roomgrid->currentIndex(); i.isValid() && i.row() < model.rowCount())
        current = key_of(model.row(i.row()));
    setUpdatesEnabled(false);
    engines::desklists::board_request r{framework::house_key(host_.corg, host_.cfirm), host_.first_day(),
                             framework::g().inst.g_checkinext.startsWith(u'Y')};
    // After a failed read the method still runs to its end, since painting must be switched on
    // again and the flags cleared.
    try {
        board_->fill(r);
    } catch (const db::error& e) {
        forms::messages::tell(QStringLiteral("a_calendar17"), e.message(), forms::notice_icon::warning, this);
    }
    board_->status_expression();
    // Counted anew, as a selected room may be missing from the new rows. The count is of rows,
    // whereas selected_rooms() lists each room once.
    selitemcount = 0;
    for (board_row& row : board_->rows()) {
        row.sel = noted.contains(xbase::rtrim(row.room));
        selitemcount += row.sel ? 1 : 0;
    }
    show_rows(current);
    setUpdatesEnabled(true);
    cfrom = cto = cyear = firstcall = false;
}

// Rebuilds the list of shown rows for the current filter and order without reading data. An empty
// key puts the cursor on the first shown row; a key from key_of() keeps it at or after that place.
void a_calendar17::show_rows(const QString& current_key)
{
    std::vector<board_row>& rows = board_->rows();
    const auto passes = [&](const board_row& r) {
        switch (filter_) {
        case 2: return r.cleaned != u"X";
        case 3: return r.cleaned == u"X";
        case 4: return r.problem && !r.solved;
        case 5: return r.arrivals > 0;
        case 6: return r.fnights > 0;
        default: return true;
        }
    };
    // The reset encloses the changes to both shown and pictures, because the view reads the two
    // through data() and must not draw a half-changed state.
    model.begin_reset();
    model.shown.clear();
    for (int i = 0; i < int(rows.size()); ++i)
        if (passes(rows[size_t(i)]))
            model.shown.push_back(i);
    // Both sorts are stable, so rows with equal keys keep the order in which the board holds them.
    const auto bfcr = [&](int a, int b) { return key_of(rows[size_t(a)]) < key_of(rows[size_t(b)]); };
    if (corder == u"room")
        std::stable_sort(model.shown.begin(), model.shown.end(),
                         [&](int a, int b) { return rows[size_t(a)].room < rows[size_t(b)].room; });
    else
        std::stable_sort(model.shown.begin(), model.shown.end(), bfcr);
    // Only shown rows are added up, so the filter can change the display: if the rows left by
    // option 6 all have 0 in both fields, moved is 0 and the columns show counts even for today.
    int moved = 0;
    for (int i : model.shown)
        moved += rows[size_t(i)].departsco + rows[size_t(i)].arrivalsci;
    model.pictures = host_.first_day() == os::clock::today() && moved > 0;
    model.end_reset();

    // The current row: the same room, else the next after it in building order.
    int at = model.shown.empty() ? -1 : 0;
    // Takes the smallest key not below the old one. If 102 has gone from a corridor showing 101,
    // 103 and 104, the cursor lands on 103; if no key is that high, it stays on the first row.
    // Every row is looked at because in room order the keys need not ascend.
    if (!current_key.isEmpty()) {
        int best = -1;
        QString best_key;
        for (int s = 0; s < int(model.shown.size()); ++s) {
            const QString k = key_of(rows[size_t(model.shown[size_t(s)])]);
            if (k >= current_key && (best < 0 || k < best_key)) {
                best = s;
                best_key = k;
            }
        }
        if (best >= 0)
            at = best;
    }
    if (at >= 0)
        roomgrid->setCurrentIndex(model.index(at, 1));
    refresh_buttons();
}

// Must run after each change of selection, period or rows, since the buttons are computed from
// selitemcount, the period and the board's rights and do not follow by themselves.
void a_calendar17::refresh_buttons()
{
    const bool avail = markingAvail();
    cmdClean->setEnabled(selitemcount > 0 && avail && board_->enclean());
    cmdCheck->setEnabled(selitemcount > 0 && avail && board_->encheck());
    // The two problem marks need exactly one selected row, the others at least one.
    cmdProb->setEnabled(selitemcount == 1 && avail && board_->enprob());
    cmdSolve->setEnabled(selitemcount == 1 && avail && board_->enprob());
    i_undo->setEnabled(selitemcount > 0 && avail);
    // a mark that cannot be used says why: the day or the period, else the rooms to select
    nelv& n = host_.nelv1;
    // The day comes before the selection, as choosing rooms would not help on another day. With
    // three rows selected today, cmdProb is disabled but why stays empty, so it keeps its own tip.
    const QString why = !avail ? QStringLiteral("msgmarkday") : selitemcount == 0 ? QStringLiteral("msgmarkrms") : QString();
    QString reason;
    if (!why.isEmpty())
        reason = n.readlabel(QStringLiteral("FC"), why) ? xbase::rtrim(n.c_label().text(QStringLiteral("errorm"))) : QStringLiteral("*** ") + why;
    for (const auto& [w, tip] : tips_)
        w->setToolTip(w->isEnabled() || reason.isEmpty() ? tip : reason);
}

// Marks belong to today's board of one night; fillgrid() and double_clicked() use the same test to
// choose what they do.
bool a_calendar17::markingAvail() const
{
    return host_.first_day() == os::clock::today() && host_.nights() == 1;
}

// Walks the board's rows, not the shown ones, so a selected row that the filter hides is included.
QStringList a_calendar17::selected_rooms() const
{
    QStringList rooms;
    for (const board_row& r : board_->rows())
        if (r.sel && !rooms.contains(r.room))
            rooms << r.room;
    return rooms;
}

// Returns false when the user declines or the database refuses the mark, true otherwise. Code 3
// skips the question, so a double click leads straight on to the board.
bool a_calendar17::mark(int code, const QStringList& rooms)
{
    if (code != 3 && !forms::messages::ask(host_.nelv1, QStringLiteral("msgbox70"), this))
        return false;
    housekeeping_board::mark_request r;
    r.code = housekeeping_board::mark_code(code);
    r.day = host_.first_day();
    r.today = os::clock::today();
    r.undo = i_undo->isChecked();
    r.rooms = rooms;
    r.user = framework::g().user.g_user;
    r.ask = [](const QString& initial) -> std::optional<QString> {
        const QVariant answer = m_input::ask(initial, false);
        // A bool is no text and goes back as nullopt, which keeps it apart from an empty string
        // given as an answer.
        if (answer.typeId() == QMetaType::Bool)
            return std::nullopt;
        return answer.toString();
    };
    bool stored = true;
    try {
        board_->mark(r);
    } catch (const db::error& e) {
        // Nothing of the mark is stored; the board shows what is.
        stored = false;
        forms::messages::tell(QStringLiteral("a_calendar17"), e.message(), forms::notice_icon::warning, this);
    }
    // Without a raised flag fillgrid() would return early. It runs after a failure too, so the
    // grid never keeps a state that was not stored.
    cfrom = true;
    fillgrid();
    return stored;
}

// Every change of a single selection goes through here to keep selitemcount in step with the rows.
// The range test also absorbs the -1 that an invalid current index gives.
void a_calendar17::toggle(int shown_row)
{
    if (shown_row < 0 || shown_row >= model.rowCount())
        return;
    board_row& r = model.row(shown_row);
    r.sel = !r.sel;
    selitemcount += r.sel ? 1 : -1;
    emit model.dataChanged(model.index(shown_row, 0), model.index(shown_row, board_model::columns - 1));
    refresh_buttons();
}

// Sets all rows of the board, including those the filter hides, so the count can exceed the number
// of rows in view.
void a_calendar17::select_all(bool on)
{
    selitemcount = 0;
    for (board_row& r : board_->rows()) {
        r.sel = on;
        selitemcount += on ? 1 : 0;
    }
    if (model.rowCount() > 0)
        emit model.dataChanged(model.index(0, 0), model.index(model.rowCount() - 1, board_model::columns - 1));
    // Clearing sends the cursor to the first row; a caller that wants it elsewhere must set it
    // afterwards, as the mouse handling does.
    if (!on && model.rowCount() > 0)
        roomgrid->setCurrentIndex(model.index(0, 1));
    refresh_buttons();
}

// Leaves the selection alone but moves the cursor to the first row that passes.
void a_calendar17::set_filter(int option)
{
    filter_ = option;
    show_rows(QString());
}

void a_calendar17::set_order(const QString& order)
{
    corder = order;
    model.blue_headers = corder == u"room" ? QSet<int>{4} : QSet<int>{1, 2, 3};
    show_rows(QString());
    // The blue captions come from headerData(), and these four are the sections whose colour
    // depends on the order.
    emit model.headerDataChanged(Qt::Horizontal, 1, 4);
}

// On a day that can be marked this starts the problem mark for this one room, whatever is
// selected; on another day it only shows the text of an existing problem. The room is copied into
// the list, because mark() refills the rows that r refers to.
void a_calendar17::double_clicked(int shown_row)
{
    if (shown_row < 0 || shown_row >= model.rowCount())
        return;
    const board_row& r = model.row(shown_row);
    if (markingAvail()) {
        mark(3, {r.room});
    } else if (r.problem) {
        m_input::ask(m_input::problem_text(r.probtype, r.descript), true);
    }
}

bool a_calendar17::eventFilter(QObject* watched, QEvent* e)
{
    // The release is not consumed, so the table's own handling follows.
    if (watched == roomgrid->viewport() && e->type() == QEvent::MouseButtonRelease && model.rowCount() > 0) {
        auto* m = static_cast<QMouseEvent*>(e);
        const int at = roomgrid->rowAt(int(m->position().y()));
        if (at >= 0) {
            // Other modifiers, such as the keypad's, are masked out. A combination like Ctrl+Shift
            // matches no branch below but still moves the anchor.
            const Qt::KeyboardModifiers mods = m->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
            if (mods == Qt::ControlModifier) {
                toggle(at);
            } else if (mods == Qt::ShiftModifier && lastselectedrow >= 0) {
                // A range only adds: from anchor 2 to a click on 5, with 2 and 4 selected, rows 3
                // and 5 are toggled. The upper bound in the loop matters when a filter has
                // shortened the list since the anchor was set.
                const int from = std::min(lastselectedrow, at), to = std::max(lastselectedrow, at);
                for (int s = from; s <= to && s < model.rowCount(); ++s)
                    if (!model.row(s).sel)
                        toggle(s);
            } else if (mods == Qt::NoModifier) {
                const int x = int(m->position().x());
                // The first 20 pixels act as the check box. Further right a plain click clears the
                // selection, except in the last 20 pixels, and the cursor is put back on the
                // clicked row because select_all(false) has moved it to the top.
                if (x <= 20)
                    toggle(at);
                else if (x < roomgrid->viewport()->width() - 20 && selitemcount > 0)
                    select_all(false), roomgrid->setCurrentIndex(model.index(at, 1));
            }
            lastselectedrow = at;
        }
    }
    if (watched == roomgrid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The letters are compared as typed, so only the lower-case ones work. Handled keys return
        // true, which keeps them from the table's own search by typed letters.
        const QString t = k->text();
        if (k->key() == Qt::Key_Space) {
            toggle(roomgrid->currentIndex().row());
            return true;
        }
        if (t == u"a" || t == u"s") {
            select_all(true);
            return true;
        }
        if (t == u"u" || t == u"r") {
            select_all(false);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            double_clicked(roomgrid->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

std::unique_ptr<desk_api::page_report> a_calendar17::output()
{
    // The layout prints the rows as shown (order and show filter applied), as w_rstat.
    db::session& s = host_.session();
    const QString alias = QStringLiteral("w_rstat");
    // The work table is made anew for each report, so no rows of an earlier one remain. Its field
    // names must match the replace calls below.
    db::cursor& c = s.remake_work(
        alias, db::table_def::parse(QStringLiteral("table w_rstat\nfield building C 3\nfield floor C 3\nfield corridor C 3\n"
                                                   "field room C 9\nfield sel L\nfield beds N 3 0\nfield departs N 3 0\n"
                                                   "field departsstr C 20\nfield stays N 3 0\nfield arrivals N 3 0\n"
                                                   "field arrivalsstr C 20\nfield fnights N 3 0\nfield cleaned C 1\n"
                                                   "field descript C 60\nfield problem L\nfield solved L\nfield checked C 1\n"
                                                   "field probtype C 2\nfield noroom L\nfield noroomdes C 60\nfield vip C 10\n"),
                                    QStringLiteral("temp")));
    const auto number = [](int n) { return xbase::value(xbase::decimal(n)); };
    // model.row() goes through the shown list, which gives the records the filter and order of the
    // screen.
    for (int i = 0; i < model.rowCount(); ++i) {
        const engines::desklists::board_row& r = model.row(i);
        c.append();
        c.replace(QStringLiteral("building"), r.building);
        c.replace(QStringLiteral("floor"), r.floor);
        c.replace(QStringLiteral("corridor"), r.corridor);
        c.replace(QStringLiteral("room"), r.room);
        c.replace(QStringLiteral("sel"), xbase::value(r.sel));
        c.replace(QStringLiteral("beds"), number(r.beds));
        c.replace(QStringLiteral("departs"), number(r.departs));
        c.replace(QStringLiteral("departsstr"), r.departsstr);
        c.replace(QStringLiteral("stays"), number(r.stays));
        c.replace(QStringLiteral("arrivals"), number(r.arrivals));
        c.replace(QStringLiteral("arrivalsstr"), r.arrivalsstr);
        c.replace(QStringLiteral("fnights"), number(r.fnights));
        c.replace(QStringLiteral("cleaned"), r.cleaned);
        c.replace(QStringLiteral("descript"), r.descript);
        c.replace(QStringLiteral("problem"), xbase::value(r.problem));
        c.replace(QStringLiteral("solved"), xbase::value(r.solved));
        c.replace(QStringLiteral("checked"), r.checked);
        c.replace(QStringLiteral("probtype"), r.probtype);
        c.replace(QStringLiteral("noroom"), xbase::value(r.noroom));
        c.replace(QStringLiteral("noroomdes"), r.noroomdes);
        c.replace(QStringLiteral("vip"), r.vip);
    }
    c.save();
    auto out = std::make_unique<desk_api::page_report>(host_, *this, QStringLiteral("r_calendar17"), QStringLiteral("a_calender11"), alias);
    // These properties read the page when the report asks for them, not now, so the page must
    // outlive the returned report.
    a_calendar17* me = this;
    out->self().property(QStringLiteral("order"), [me] { return xbase::value(me->corder); });
    out->self().property(QStringLiteral("filter"), [me] { return xbase::value(xbase::decimal(me->filter_)); });
    // the arrival and departure columns print as the board shows them: pictograms or counts
    out->self().property(QStringLiteral("pictures"), [me] { return xbase::value(me->model.pictures); });
    return out;
}

// The report is a temporary that lives until run() has returned; print_to() below works the same
// way.
void a_calendar17::report(const QString& mode) { output()->run(mode); }

bool a_calendar17::print_to(const QString& pdf_file) { return output()->print_to(pdf_file); }

}  // namespace desklists
