/*
 * Shows the arrivals, departures or in-house list as a table and lets the desk act on its rows.
 * The list engine owns the rows, their order, the current line, the top line and the type-ahead
 * text; the model only reads them through the page. fillgrid refills the engine when one of its
 * range flags is set, then resets the model and puts the current row back. While the page moves
 * the selection itself, `syncing_` stops currentChanged from reporting that move to the engine.
 * Actions that change a stay note the line first and then refresh, so the clerk stays in place.
 */
#include "desklists/stay_list_page.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QToolTip>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "desk_api/page_host.h"
#include "desk_api/page_report.h"
#include "desk_api/reser_menu.h"
#include "desklists/stay_actions.h"
#include "engines/availability/plan_colours.h"
#include "engines/desklists/housekeeping_board.h"
#include "framework/error_handler.h"
#include "framework/forms/messages.h"
#include "framework/forms/text_window.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace desklists {

// The keys returned here are used throughout: data() picks the cell by them, caption() and the
// column widths look up their text rows by them, and a header click hands them to the list for
// sorting. A new key needs a branch in data(), or its cells stay empty.
std::vector<QString> columns_of(engines::desklists::list_kind kind)
{
    std::vector<QString> c;
    const auto add = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            c.push_back(QString::fromLatin1(k));
    };
    switch (kind) {
    case engines::desklists::list_kind::arrivals:
        add({"arrivelist", "pathno", "room", "checkin", "billed", "arrival", "departure", "nights", "number", "boarddes",
             "st_hqbed", "st_hqrtype", "pathinfo", "guarantee", "keys", "ruser", "token", "auth", "bal", "note1", "note2",
             "match2"});
        break;
    case engines::desklists::list_kind::departures:
        add({"arrivelist", "pathno", "room", "checkin", "billed", "arrival", "departure", "nights", "number", "boarddes",
             "st_hqbed", "st_hqrtype", "pathinfo"});
        break;
    case engines::desklists::list_kind::in_house:
        add({"arrivelist", "rtype", "room", "checkin", "billed", "arrival", "departure", "nights", "number", "boarddes",
             "st_hqbed", "st_hqrtype", "pathinfo", "guarantee", "keys", "ruser", "token", "auth", "bal", "match2"});
        break;
    }
    return c;
}

namespace {

// The colour number holds red in its lowest byte, then green, then blue: 255 is pure red and 65280
// (255 times 256) pure green.
QColor rgb(long long v) { return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff)); }

// Both overdue states read "late", and an unknown or blank state gives an empty cell.
QString state_text(const QString& st)
{
    const QString s = st.trimmed();
    if (s == u"0") return QStringLiteral("web");
    if (s == u"1") return QStringLiteral("in");
    if (s == u"8") return QStringLiteral("out");
    if (s == u"2" || s == u"3") return QStringLiteral("late");
    return {};
}

// Zero shows as an empty cell; 1234567 becomes "1,234,567" whatever the language of the computer.
QString grouped(long long n) { return n == 0 ? QString() : QLocale(QLocale::English).toString(n); }

const xbase::settings& host_settings();

QString stamp_text(const xbase::datetime& t)
{
    // the desk's date form and the time to the minute
    return t.empty() ? QString() : xbase::ttoc(t, host_settings()).left(xbase::ttoc(t, host_settings()).size() - 3);
}

// data() points this at the settings of the page's session before it formats anything; until then
// the default settings apply.
const xbase::settings* settings_in_use = nullptr;
const xbase::settings& host_settings() { return settings_in_use ? *settings_in_use : xbase::settings::defaults(); }

void log_config_error(const QString& what)
{
    framework::error_info e;
    e.message = what;
    e.program = QStringLiteral("stay list");
    framework::append_error_record(framework::interactive_log_file(), e);
}

// The columns that take typed characters as a search. keyPressEvent and headerData both ask here,
// so the header shows a search text only where one can be typed.
bool searchable(const QString& key) { return key.endsWith(u"list") || key == u"room" || key == u"match2" || key == u"rtype"; }

}  // namespace

// --- model --------------------------------------------------------------------------

int stay_model::rowCount(const QModelIndex&) const { return int(page_.list().order_rows().size()); }
int stay_model::columnCount(const QModelIndex&) const { return int(page_.columns().size()); }

QVariant stay_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    const QString& key = page_.columns()[std::size_t(section)];
    const QString& search = page_.list().search_text();
    // While a search runs, the header of the current column shows the typed text in place of its
    // caption.
    if (!search.isEmpty() && searchable(key) && page_.currentIndex().column() == section)
        return search;
    return page_.caption(key);
}

Qt::ItemFlags stay_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const engines::desklists::stay_row* r = page_.row_at(index.row());
    // The path information can be edited only on a row whose colour is not white and by a user who
    // may act. write_pathinfo checks the same again, so the two conditions must be changed
    // together.
    if (r && page_.columns()[std::size_t(index.column())] == u"pathinfo" && r->bgcolor != engines::desklists::white && page_.may_act())
        f |= Qt::ItemIsEditable;
    return f;
}

bool stay_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;
    // No dataChanged is sent from here: after a write attempt write_pathinfo refills the grid, and
    // a text it turns down beforehand leaves the cell as it was. The result is true in both cases.
    page_.write_pathinfo(index.row(), value.toString());
    return true;
}

QVariant stay_model::data(const QModelIndex& index, int role) const
{
    const engines::desklists::stay_row* r = page_.row_at(index.row());
    if (!r)
        return {};
    // This must come before the cells are formatted, as stamp_text has no other way to reach the
    // session's date form.
    settings_in_use = &page_.host().session().settings();
    const QString& key = page_.columns()[std::size_t(index.column())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (key.endsWith(u"list")) return r->text;
        if (key == u"pathno" || key == u"rtype") return r->path;
        if (key == u"room") return r->room_cell();
        if (key == u"checkin") return state_text(r->checkio);
        // A reservation with jauto "M" shows the letter behind its billing state, so "X" reads
        // "XM". The colour below goes by the billing state alone.
        if (key == u"billed") return r->billed + (r->jauto == u"M" ? QStringLiteral("M") : QString());
        if (key == u"arrival") return stamp_text(r->arrival);
        if (key == u"departure") return stamp_text(r->departure);
        if (key == u"nights") return r->nights;
        if (key == u"number") return r->number;
        if (key == u"boarddes") return r->boardtype;
        if (key == u"st_hqbed") return r->st_hqbed;
        if (key == u"st_hqrtype") return r->st_hqrtype;
        // The editor gets its text from here as well; without the trim the field's trailing blanks
        // would use up the editor's length limit.
        if (key == u"pathinfo") return xbase::rtrim(r->pathinfo);
        if (key == u"guarantee") return r->guarantee;
        if (key == u"keys") return r->keys == 0 ? QString() : QString::number(r->keys);
        if (key == u"ruser") return r->ruser;
        if (key == u"token") return r->token;
        if (key == u"auth") return grouped(r->auth);
        if (key == u"bal") return grouped(r->bal);
        if (key == u"note1") return r->note1;
        if (key == u"note2") return r->note2;
        if (key == u"match2") return xbase::rtrim(r->match2);
        return {};
    }
    if (role == Qt::BackgroundRole) {
        if (key.endsWith(u"list")) return rgb(engines::availability::shown_colours(r->bgcolor, r->fgcolor).back);
        if (key == u"pathno") return r->connecting == u"X" ? QColor(160, 160, 160) : QColor(255, 255, 255);
        if (key == u"room") return rgb(r->housekeep);
        // Red stands for "O", green for "X", white for no state and yellow for anything else.
        if (key == u"billed") {
            const QString b = r->billed.trimmed();
            if (b == u"O") return QColor(255, 0, 0);
            if (b == u"X") return QColor(0, 255, 0);
            if (b.isEmpty()) return QColor(255, 255, 255);
            return QColor(255, 255, 0);
        }
        if (key == u"note1" || key == u"note2")
            return (key == u"note1" ? r->note1 : r->note2).trimmed().isEmpty() ? QColor(255, 255, 255) : QColor(255, 255, 0);
        return {};
    }
    if (role == Qt::ForegroundRole) {
        if (key.endsWith(u"list")) return rgb(engines::availability::shown_colours(r->bgcolor, r->fgcolor).fore);
        // Grey marks the rows whose path information cannot be edited, blue those where the row's
        // colour allows it; the user's rights are not looked at here.
        if (key == u"pathinfo") return r->bgcolor == engines::desklists::white ? QColor(192, 192, 192) : QColor(0, 0, 255);
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (key == u"nights" || key == u"number" || key == u"keys" || key == u"auth" || key == u"bal")
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    return {};
}

// --- page ---------------------------------------------------------------------------

namespace {

// The path-information cell's editor takes no more characters than the field holds, and
// says so where it stops taking them (a typed or pasted rest is never cut without a word).
class pathinfo_delegate : public QStyledItemDelegate {
public:
    // The message comes as a function and not as a text, so it is read from the label rows each
    // time it is shown.
    pathinfo_delegate(int width, std::function<QString()> full, QObject* parent)
        : QStyledItemDelegate(parent), width_(width), full_(std::move(full))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            line->setMaxLength(width_);
            // Qt also reports a rejected input for reasons other than length, so the hint appears
            // only when the line is really full. The lambda holds its own copy of the message
            // function, and the connection ends with the editor.
            QObject::connect(line, &QLineEdit::inputRejected, line, [line, full = full_] {
                if (line->text().size() < line->maxLength())
                    return;
                forms::messages::bell(true);
                QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())), full(), line);
            });
        }
        return w;
    }

private:
    int width_;
    std::function<QString()> full_;
};

}  // namespace

// The width comes from the open s_reser_p table, so editor, hint and write check follow the
// table's definition. 60 is the fallback while the session has no such table or the table no such
// field.
int stay_list_page::pathinfo_width() const
{
    const db::cursor* p = host_.session().find(QStringLiteral("s_reser_p"));
    const int f = p ? p->field_index(QStringLiteral("pathinfo")) : -1;
    return f >= 0 ? p->def().field(f).width : 60;
}

stay_list_page::stay_list_page(desk_api::page_host& host, engines::desklists::list_kind kind, QWidget* parent)
    : QTableView(parent), host_(host), columns_(columns_of(kind))
{
    // The list must exist before anything below: class_name() asks it for its kind, and the model
    // reads its rows as soon as the view is given the model.
    switch (kind) {
    case engines::desklists::list_kind::arrivals: list_ = std::make_unique<engines::desklists::arrivals_list>(); break;
    case engines::desklists::list_kind::departures: list_ = std::make_unique<engines::desklists::departures_list>(); break;
    case engines::desklists::list_kind::in_house: list_ = std::make_unique<engines::desklists::in_house_list>(); break;
    }
    setObjectName(class_name());
    model_ = new stay_model(*this, this);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // the widths of the host's text rows, 80 without one
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        nelv& n = host_.nelv1;
        int width = 80;
        if (n.readlabel(QStringLiteral("LA"), columns_[i]) && n.c_label().field_index(QStringLiteral("width")) >= 0) {
            const int w = int(n.c_label().number(QStringLiteral("width")).to_int());
            // A missing row, a missing width field or a width of zero or less keeps the 80, so a
            // column cannot vanish through its text row.
            if (w > 0)
                width = w;
        }
        setColumnWidth(int(i), width);
    }
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == u"pathinfo")
            setItemDelegateForColumn(int(i), new pathinfo_delegate(pathinfo_width(), [this] {
                forms::question q = forms::messages::notice_texts(host_.nelv1, QStringLiteral("msgpathful"));
                return q.message.replace(QStringLiteral("%s1%"), QString::number(pathinfo_width()));
            }, this));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &stay_list_page::header_click);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &stay_list_page::header_menu);
    // The callbacks are set before the fillgrid() that ends the constructor, so that the first
    // fill already has its room colours and its error log.
    list_->housekeeping_prepare = [this] { prepare_colours(); };
    list_->housekeeping_colour = [this](const QString& room) -> long long {
        // White is the answer whenever no usable board is there, so the list needs no board to be
        // filled.
        return board_there_ && board_ ? board_->colour_of(room) : engines::desklists::white;
    };
    list_->config_error = [](const QString& what) { log_config_error(what); };
    fillgrid();
}

stay_list_page::~stay_list_page() = default;

// Called by the list to get the board ready before it asks for room colours. It finds out whether
// the configured page is a housekeeping board, creates the board on first use and fills it for the
// page's first day.
void stay_list_page::prepare_colours()
{
    const QString page = list_->housekeep.trimmed();
    // The label lookup and the log entry happen only when the setting differs from the last one
    // checked; otherwise each refresh would log the same wrong page again.
    if (page != board_checked_) {
        // the named page of the host must hold the board; else white, told once
        board_checked_ = page;
        nelv& n = host_.nelv1;
        const bool found = n.readlabel(QStringLiteral("FC"), page.toLower());
        const QString cls = found && n.c_label().field_index(QStringLiteral("header")) >= 0
                                ? n.c_label().text(QStringLiteral("header")).trimmed()
                                : QString();
        board_there_ = cls == u"a_calendar17";
        // no setting: no board asked for, white without a word
        if (!board_there_ && !page.isEmpty())
            log_config_error(QStringLiteral("housekeep names %1, which holds no housekeeping board").arg(page));
    }
    if (!board_there_)
        return;
    if (!board_)
        board_ = std::make_unique<engines::desklists::housekeeping_board>(host_.session(), &host_.nelv1);
    engines::desklists::board_request r;
    r.house = framework::house_key(host_.corg, host_.cfirm);
    r.day = host_.first_day();
    r.checkin_per_room = framework::g().inst.g_checkinext == u"Y";
    try {
        board_->fill(r);
    } catch (const db::error&) {
        // A board that cannot be read must not stop the list: the rooms turn white. As the setting
        // still counts as checked, the board is not tried again until another page is named.
        board_there_ = false;
    }
}

QString stay_list_page::class_name() const
{
    for (const stay_list_kind& k : stay_list_kinds)
        if (k.kind == list_->kind())
            return QString::fromLatin1(k.page_class);
    return {};
}

// Only departures have a menu kind of their own; the in-house list shares "A" with arrivals.
QString stay_list_page::list_menu_kind() const
{
    return list_->kind() == engines::desklists::list_kind::departures ? QStringLiteral("D") : QStringLiteral("A");
}

void stay_list_page::choose_list_order(const QString& name)
{
    // A new order only rearranges rows already loaded, so the model is reset without another fill.
    // When the list does not take the order, nothing but the focus changes.
    if (list_->set_order(name)) {
        order = list_->order;
        syncing_ = true;
        model_->reset();
        show_current();
        syncing_ = false;
    }
    setFocus();
}

void stay_list_page::choose_list_filter(const QString& filter)
{
    list_->type_st = filter;
    // Both range flags are set because fillgrid() does nothing without one of them. crefresh is
    // cleared so that this counts as a new selection and not as a refresh that holds the grid
    // line.
    list_->cfrom = list_->cto = true;
    list_->crefresh = false;
    fillgrid();
    setFocus();
}

QString stay_list_page::caption(const QString& key) const
{
    nelv& n = host_.nelv1;
    if (n.readlabel(QStringLiteral("LA"), key) && !n.label().isEmpty())
        return n.label();
    // The stars make a column without a text row stand out by its key, as in "*** keys".
    return QStringLiteral("*** ") + key;
}

const engines::desklists::stay_row* stay_list_page::row_at(int line) const
{
    const auto& o = list_->order_rows();
    return line < 0 || line >= int(o.size()) ? nullptr : &list_->rows()[std::size_t(o[std::size_t(line)])];
}

engines::desklists::fill_input stay_list_page::input() const
{
    engines::desklists::fill_input in;
    in.house = framework::house_key(host_.corg, host_.cfirm);
    in.first = host_.first_day();
    in.end = host_.last_day();
    // The clock is read once, so date and time belong together even at midnight. 14:05 becomes
    // 1405.
    const QDateTime now = os::clock::now();
    in.today = xbase::date::from_qdate(now.date());
    in.now_hhmm = now.time().hour() * 100 + now.time().minute();
    in.checkin_per_room = framework::g().inst.g_checkinext == u"Y";
    return in;
}

void stay_list_page::fillgrid()
{
    // The host sets its flags on the page, the page's own actions set them on the list; here they
    // are joined, and the page's are cleared so that one request causes one fill. A refresh flag
    // alone does not fill: it needs one of the two range flags.
    list_->cfrom = list_->cfrom || cfrom;
    list_->cto = list_->cto || cto;
    list_->crefresh = list_->crefresh || crefresh;
    cfrom = cto = crefresh = false;
    if (!list_->cfrom && !list_->cto)
        return;
    // a refresh the host asks for (its button, the automatic one) keeps the current row on
    // the grid line it stands on now, as the page's own refreshes do
    if (list_->crefresh && !list_->firstcall) {
        list_->set_top_line(verticalScrollBar()->value());
        list_->record_line();
    }
    // Painting is off from the fill to the restored position, so that the view does not draw from
    // rows that are being replaced or flash its first line.
    setUpdatesEnabled(false);
    list_->fillgrid(host_.session(), input(), &host_.nelv1);
    // The page's public copies are brought level with the list, which may have changed them during
    // the fill.
    key = list_->key;
    order = list_->order;
    firstcall = list_->firstcall;
    // The reset and the new current index both reach currentChanged; without the guard they would
    // overwrite the current and top lines that show_current() is about to restore.
    syncing_ = true;
    model_->reset();
    show_current();
    syncing_ = false;
    setUpdatesEnabled(true);
}

void stay_list_page::show_current()
{
    const int cur = list_->current();
    if (cur < 0) {
        clearSelection();
        return;
    }
    // After a model reset there is no current index and its column is -1, which becomes the first
    // column.
    const int column = std::max(0, currentIndex().column());
    // the rows laid out after the reset first: else the scroll bar still has the range of
    // the empty model and the row comes back on the first line
    executeDelayedItemsLayout();
    setCurrentIndex(model_->index(cur, column));
    // The top line is set last, because making a row current can itself scroll the view.
    verticalScrollBar()->setValue(list_->top_line());
}

void stay_list_page::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Only moves made by the user go on from here; those the page makes under `syncing_` come from
    // the list already.
    if (syncing_ || !current.isValid())
        return;
    if (current.row() != previous.row())
        list_->go(current.row());
    list_->set_top_line(verticalScrollBar()->value());
    // A search text belongs to the column it was typed in, so leaving the column drops it and all
    // headers are drawn again with their captions.
    if (current.column() != previous.column() && !list_->search_text().isEmpty()) {
        list_->clear_search();
        model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
    }
}

QString stay_list_page::print_alias() const
{
    for (const stay_list_kind& k : stay_list_kinds)
        if (k.kind == list_->kind())
            return QString::fromLatin1(k.print_alias);
    return {};
}

// The layouts print a cursor: the list's rows in the order shown, made afresh for each output.
void stay_list_page::fill_print_rows()
{
    db::session& s = host_.session();
    const QString alias = print_alias();
    // The field names are what the print layouts refer to and differ in part from the column keys:
    // the match code is "match1" here and "arrivelist" on the grid, the board "boardtype" and
    // "boarddes". Each field below needs its replace() in the loop.
    db::cursor& c = s.remake_work(
        alias, db::table_def::parse(QStringLiteral("table %1\n"
                                                   "field ident C 17\nfield position N 3 0\nfield match1 C 60\nfield reg C 10\n"
                                                   "field path C 40\nfield room C 40\nfield rooms C 254\nfield checkio C 10\n"
                                                   "field billed C 2\nfield arrival T\nfield departure T\nfield nights N 4 0\n"
                                                   "field number N 4 0\nfield boardtype C 40\nfield st_hqbed C 10\n"
                                                   "field st_hqrtype C 10\nfield pathinfo C 254\nfield guarantee C 40\n"
                                                   "field keys N 3 0\nfield ruser C 60\nfield token C 1\nfield auth N 12 0\n"
                                                   "field bal N 12 0\nfield note1 C 120\nfield note2 C 120\nfield match2 C 60\n"
                                                   "field connecting C 1\n")
                                        .arg(alias),
                                    QStringLiteral("temp")));
    const auto& rows = list_->rows();
    for (int i : list_->order_rows()) {
        const engines::desklists::stay_row& r = rows[std::size_t(i)];
        c.append();
        c.replace(QStringLiteral("ident"), r.ident);
        c.replace(QStringLiteral("position"), xbase::value(xbase::decimal(r.position)));
        c.replace(QStringLiteral("match1"), r.text);
        c.replace(QStringLiteral("reg"), r.reg);
        c.replace(QStringLiteral("path"), r.path);
        c.replace(QStringLiteral("room"), r.room_cell());
        // The rooms stand one to a line in the row; on paper they run on, so 101 and 102 on two
        // lines become "101; 102".
        c.replace(QStringLiteral("rooms"), QString(r.rooms).replace(QStringLiteral("\r\n"), QStringLiteral("; ")).trimmed());
        // The print gets the same word as the grid ("in", "out", "late"), not the stored code.
        c.replace(QStringLiteral("checkio"), state_text(r.checkio));
        c.replace(QStringLiteral("billed"), r.billed);
        c.replace(QStringLiteral("arrival"), xbase::value(r.arrival));
        c.replace(QStringLiteral("departure"), xbase::value(r.departure));
        c.replace(QStringLiteral("nights"), xbase::value(xbase::decimal(r.nights)));
        c.replace(QStringLiteral("number"), xbase::value(xbase::decimal(r.number)));
        c.replace(QStringLiteral("boardtype"), r.boardtype);
        c.replace(QStringLiteral("st_hqbed"), r.st_hqbed);
        c.replace(QStringLiteral("st_hqrtype"), r.st_hqrtype);
        c.replace(QStringLiteral("pathinfo"), r.pathinfo);
        c.replace(QStringLiteral("guarantee"), r.guarantee);
        c.replace(QStringLiteral("keys"), xbase::value(xbase::decimal(r.keys)));
        c.replace(QStringLiteral("ruser"), r.ruser);
        c.replace(QStringLiteral("token"), r.token);
        c.replace(QStringLiteral("auth"), xbase::value(xbase::decimal(r.auth)));
        c.replace(QStringLiteral("bal"), xbase::value(xbase::decimal(r.bal)));
        c.replace(QStringLiteral("note1"), r.note1);
        c.replace(QStringLiteral("note2"), r.note2);
        c.replace(QStringLiteral("match2"), r.match2);
        c.replace(QStringLiteral("connecting"), r.connecting);
    }
    c.save();
}

std::unique_ptr<desk_api::page_report> stay_list_page::output()
{
    // The cursor is filled before the report object is made on its alias, so each output prints
    // the rows as they stand at that moment.
    fill_print_rows();
    // The layout name takes the last two characters of the page's class name: one ending in 09
    // prints with "r_calendar09".
    const QString base = QStringLiteral("r_calendar") + class_name().right(2);
    // the in-house list exports under the arrivals list's id, whose export settings it shares
    const QString callid = list_->kind() == engines::desklists::list_kind::departures ? QStringLiteral("a_calender09") : QStringLiteral("a_calender08");
    auto r = std::make_unique<desk_api::page_report>(host_, *this, base, callid, print_alias());
    // The properties read the list when the layout asks for them and hold a bare pointer to it, so
    // the report must not outlive the page.
    engines::desklists::stay_list* l = list_.get();
    r->self().property(QStringLiteral("order"), [l] { return xbase::value(l->order); });
    r->self().property(QStringLiteral("filter"), [l] { return xbase::value(l->type_st); });
    r->self().property(QStringLiteral("style"), [l] { return xbase::value(l->style); });
    r->self().property(QStringLiteral("rows"), [l] { return xbase::value(xbase::decimal(qint64(l->order_rows().size()))); });
    return r;
}

void stay_list_page::report(const QString& mode) { output()->run(mode); }

bool stay_list_page::print_to(const QString& pdf_file) { return output()->print_to(pdf_file); }

text_window* stay_list_page::room_window(int line, bool from_room_cell)
{
    const engines::desklists::stay_row* r = row_at(line);
    if (!r)
        return nullptr;
    const QStringList rooms = QString(r->rooms).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // the room cell shows the first room already: its window is for a second one
    if (rooms.isEmpty() || (from_room_cell && rooms.size() < 2))
        return nullptr;
    auto* w = new text_window(QStringLiteral("m_rooms"));
    // The window deletes itself when closed; the returned pointer is for immediate use and is not
    // owned by the caller.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->start();
    QStringList lines;
    for (const QString& room : rooms)
        lines << xbase::rtrim(room);
    w->set_text(lines.join(u'\n'));
    w->setWindowTitle(xbase::rtrim(r->text));
    w->show_form();
    w->bring_to_front();
    return w;
}

bool stay_list_page::may_act() const
{
    const auto& u = framework::g().user;
    // Only one combination is refused: g_r02 set while g_userchio is not. A user without g_r02 may
    // act whatever g_userchio says.
    return !(u.g_r02 && !u.g_userchio);
}

// The position must be noted before the host refreshes, since the refill uses it to bring the row
// back to the same grid line.
void stay_list_page::refresh_after_action()
{
    list_->set_top_line(verticalScrollBar()->value());
    list_->record_line();
    host_.refreshdata();
}

void stay_list_page::state_menu(int line, const QPoint& where)
{
    const engines::desklists::stay_row* r = row_at(line);
    if (!r || !may_act())
        return;
    // The menu is given a plain state in place of an overdue one. A late departure is still in the
    // house, so "2" counts as "1" and "3" as "0"; on the other lists "2" is a guest who has not
    // come yet and becomes blank, while "3" goes in unchanged.
    QString given = r->checkio;
    if (list_->kind() == engines::desklists::list_kind::departures)
        given = given == u"2" ? QStringLiteral("1") : given == u"3" ? QStringLiteral("0") : given;
    else if (given == u"2")
        given = QStringLiteral(" ");
    // the batch check-out: on the day itself, for one night, after the house's check-out time
    const engines::desklists::fill_input in = input();
    const bool batch = batch_offered(*list_, in.first, in.today, in.now_hhmm, host_.nights());
    const QString chosen = desk_api::reser_menu::popup017(host_.nelv1, given, batch, where);
    // "X" is the menu's batch entry and not a state, so it must be caught before set_checkin.
    if (chosen == u"X") {
        batch_checkout_rows();
        return;
    }
    // Checking out a stay billed "O" needs a confirmation, but only where the house has the text
    // row for it; without that row the question is skipped. A refusal leaves the stay untouched.
    if (chosen == u"8" && r->billed.trimmed() == u"O" && host_.nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgbox93")) &&
        !forms::messages::ask(host_.nelv1, QStringLiteral("msgbox93"), this))
        return;
    const desk_api::reser_menu::caller c = host_.reser_caller(where);
    // Copies are taken because the refresh that follows a change can replace the rows that `r`
    // points into.
    const QString ident = r->ident, room = r->room.trimmed();
    const int position = r->position;
    // The clicked row becomes the list's current one, so that refresh_after_action() records this
    // line and not the one before.
    list_->go(line);
    desk_api::reser_menu::set_checkin(c, ident, position, room, chosen);
    refresh_after_action();
}

void stay_list_page::batch_checkout_rows()
{
    forms::question q = forms::messages::msgbox_texts(host_.nelv1, QStringLiteral("msgbox92"));
    // Without its text row the question falls back to English with a Yes and a No button. It is
    // asked in any case, as the batch touches every candidate row of the list.
    if (!host_.nelv1.readlabel(QStringLiteral("FC"), QStringLiteral("msgbox92"))) {
        q.caption = QStringLiteral("Batch Check Out");
        q.message = QStringLiteral("Check out all Guests?");
        q.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
        q.code = QStringLiteral("1");
    }
    if (!forms::messages::ask(q, this))
        return;
    // batch_checkout reads the list while it works and leaves the refill to its caller, so the
    // single refresh follows it. The notice comes last, over a list that already shows the result.
    const batch_outcome out = batch_checkout(*list_, host_.corg, host_.cfirm);
    refresh_after_action();
    if (!out.refused.empty()) {
        const refusal_notice notice = refused_notice(host_.nelv1, out.refused);
        forms::messages::tell(notice.caption, notice.text, forms::notice_icon::warning, this);
    }
}

void stay_list_page::open_reservation(int line)
{
    const engines::desklists::stay_row* r = row_at(line);
    // Enter on an empty grid arrives here with line -1 and ends at once, as does a row without a
    // reservation.
    if (!r || r->ident.trimmed().isEmpty())
        return;
    const desk_api::reser_menu::caller c = host_.reser_caller(QCursor::pos());
    desk_api::reser_menu::popup020_0(framework::g().inst.g_reseredit, c, r->ident, r->position, true, r->first_room());
}

void stay_list_page::write_pathinfo(int line, const QString& text)
{
    const engines::desklists::stay_row* r = row_at(line);
    if (!r || !may_act() || r->bgcolor == engines::desklists::white)
        return;
    // a text the field cannot hold is refused whole, never stored cut without a word
    if (xbase::rtrim(text).size() > pathinfo_width()) {
        forms::question q = forms::messages::notice_texts(host_.nelv1, QStringLiteral("msgpathinf"));
        q.message.replace(QStringLiteral("%s1%"), QString::number(pathinfo_width()));
        forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, this, class_name());
        return;
    }
    // one record, locked, written and let go; a lock refused leaves the stored text
    db::session s(host_.session().inst_ptr());
    s.set_lock_timeout(host_.session().lock_timeout());
    db::cursor& path = s.open(QStringLiteral("s_reser_p"), QStringLiteral("s_reser_p"), db::buffering::table);
    path.set_order(QStringLiteral("lkey"));
    bool written = false;
    if (path.seek_fields({host_.corg, host_.cfirm, r->ident, xbase::decimal(r->position)}, db::seek_mode::exact) && path.lock()) {
        try {
            // The record is read again under the lock, so that the change is made on what another
            // desk may have stored since the seek.
            path.refresh_row();
            path.replace(QStringLiteral("pathinfo"), xbase::rtrim(text));
            path.save(true);
            written = true;
        } catch (const db::error&) {
            // A failed save drops the buffered change, and the unlock below runs in both cases;
            // otherwise the stay would remain locked for the other desks.
            path.revert_all();
        }
        path.unlock();
    }
    // the text typed is not lost without a word: another desk holds the stay
    if (!written) {
        const forms::question q = forms::messages::notice_texts(host_.nelv1, QStringLiteral("msgpathlck"));
        forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, this, class_name());
    }
    // The refill also follows a failed write, so that the cell shows what is stored and not what
    // was typed.
    list_->record_line();
    list_->cfrom = true;
    list_->crefresh = true;
    fillgrid();
}

void stay_list_page::switch_view()
{
    list_->set_top_line(verticalScrollBar()->value());
    list_->record_line();
    // The style switches between "Y" and empty, so a second call returns to the first view. The
    // line was noted before, and all range flags are set because the other view needs a complete
    // fill.
    list_->style = list_->style.trimmed().isEmpty() ? QStringLiteral("Y") : QString();
    list_->cfrom = list_->cto = list_->cyear = true;
    list_->crefresh = true;
    fillgrid();
}

void stay_list_page::header_click(int section)
{
    if (section < 0 || section >= int(columns_.size()))
        return;
    if (list_->header_sort(columns_[std::size_t(section)])) {
        order = list_->order;
        syncing_ = true;
        model_->reset();
        show_current();
        syncing_ = false;
    }
    // The clicked column becomes current even when the list does not sort by it. It also has to be
    // set again after a sort, since the model reset has put the current cell in the first column.
    // This runs outside the guard, so a search text from another column is dropped.
    setCurrentIndex(model_->index(std::max(0, list_->current()), section));
    setFocus();
}

void stay_list_page::header_menu(const QPoint& at)
{
    const int section = horizontalHeader()->logicalIndexAt(at);
    // A right click on the room header switches the view, as F7 does; the other headers do not
    // react. The section is tested first because a click beside the headers gives -1.
    if (section >= 0 && columns_[std::size_t(section)] == u"room")
        switch_view();
}

void stay_list_page::mousePressEvent(QMouseEvent* e)
{
    // The cell is taken before the base class handles the press, which can move the current row
    // and scroll. The base class still goes first with the selection, so the row is current when
    // its action starts.
    const QModelIndex idx = indexAt(e->position().toPoint());
    QTableView::mousePressEvent(e);
    if (!idx.isValid())
        return;
    const QString& key = columns_[std::size_t(idx.column())];
    if (e->button() == Qt::LeftButton) {
        if (key == u"checkin")
            state_menu(idx.row(), e->globalPosition().toPoint());
        else if (key.endsWith(u"list"))
            open_reservation(idx.row());
        else if (key == u"room" || key == u"st_hqbed" || key == u"st_hqrtype")
            room_window(idx.row(), key == u"room");
    } else if (e->button() == Qt::RightButton && key.endsWith(u"list")) {
        // the reservation menu, with the extension and without the check-in entries
        const engines::desklists::stay_row* r = row_at(idx.row());
        if (!r)
            return;
        // The position is noted before the menu opens, so that a refresh caused by one of its
        // entries finds the row again.
        list_->set_top_line(verticalScrollBar()->value());
        list_->record_line();
        const desk_api::reser_menu::caller c = host_.reser_caller(e->globalPosition().toPoint());
        desk_api::reser_menu::popup020(c, r->ident, r->position, true, r->first_room(), std::nullopt, true, false, false);
    }
}

void stay_list_page::keyPressEvent(QKeyEvent* e)
{
    const QModelIndex idx = currentIndex();
    const QString key = idx.isValid() ? columns_[std::size_t(idx.column())] : QString();
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a current cell the row is -1, which open_reservation ignores. The key is used up
        // here and does not reach the table.
        open_reservation(idx.row());
        return;
    case Qt::Key_F7:
        switch_view();
        return;
    case Qt::Key_Space:
        // Space opens the state menu only in the state column; in a searchable column it goes on
        // below as an ordinary character, so a name with a blank can be typed.
        if (key == u"checkin") {
            state_menu(idx.row(), viewport()->mapToGlobal(visualRect(idx).center()));
            return;
        }
        break;
    default:
        break;
    }
    if (searchable(key)) {
        // The list takes a character code: "a" is 97, while 127 stands for Backspace and 7 for
        // Delete. These two keys are tested before the text, as they can carry a control character
        // of their own. -1 means no search key, and characters above 255 are not searched for.
        int code = -1;
        if (e->key() == Qt::Key_Backspace)
            code = 127;
        else if (e->key() == Qt::Key_Delete)
            code = 7;
        else if (!e->text().isEmpty() && e->text()[0].unicode() >= 32 && e->text()[0].unicode() <= 255)
            code = e->text()[0].unicode();
        // When the list takes the character, its current row and top line are copied to the view
        // under the guard, because the list has already moved. Only this column's header is drawn
        // again, to show the new search text. A character it does not take goes to the table's own
        // key handling.
        if (code >= 0 && list_->type_ahead(code)) {
            syncing_ = true;
            if (list_->current() >= 0)
                setCurrentIndex(model_->index(list_->current(), idx.column()));
            verticalScrollBar()->setValue(list_->top_line());
            syncing_ = false;
            model_->headerDataChanged(Qt::Horizontal, idx.column(), idx.column());
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

}  // namespace desklists
