#include "plan/a_calendar06.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

#include <QFontMetrics>
#include <QSet>
#include <QLoggingCategory>

#include "data/schema_loader.h"
#include "desk_api/page_report.h"
#include "engines/availability/day_status.h"
#include "engines/availability/plan_free_colours.h"
#include "engines/common/dated_values.h"
#include "engines/common/house_row.h"
#include "engines/desklists/housekeeping_board.h"
#include "engines/reservation/f_hq.h"
#include "framework/error_handler.h"
#include "framework/forms/export_link.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/modal_run.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "plan/a_calendar.h"
#include "plan/bed_plan_panel.h"
#include "plan/m_bfc.h"
#include "plan/m_rtype.h"
#include "plan/room_moves.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/tag_def.h"
#include "platform/os/clock.h"
#include "platform/report/converter.h"
#include "platform/report/export_file_name.h"
#include "platform/report/exposed_object.h"
#include "platform/report/layout_finder.h"
#include "platform/report/render_error.h"
#include "platform/report/report_job.h"
#include "platform/xbase/convert.h"

namespace plan {

namespace {

using engines::availability::room_matrix;

QColor colour(long long c) { return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)); }
using engines::availability::band_colour;
constexpr long long white = 16777215, silver = 12632256, grey = 8421504;
// The selection of a two-step move is highlighted on the first days of the period only.
constexpr int highlighted_days = 12;
// The band along the lower edge of the rows where a drag scrolls downwards.
constexpr int drag_scroll_edge = 6;


}  // namespace

long long sexcolor(int code)
{
    switch (code) {
    case 1: return 16711680;
    case 2: return 255;
    case 5: return 16737380;
    case 6: return 6579455;
    default: return 32768;
    }
}

// --- model -------------------------------------------------------------------------

QString bed_plan_model::room_text(const room_matrix::row& r) const
{
    if (!xbase::alltrim(r.croom).isEmpty())
        return xbase::alltrim(r.croom);
    QString t = xbase::alltrim(r.room.left(6));
    if (!nobed) {
        t += u'(' + QString::number(r.bed);
        if (r.sparebed != 0)
            t += u'+' + QString::number(r.sparebed);
        t += u')';
    }
    return t;
}

QVariant bed_plan_model::data(const QModelIndex& index, int role) const
{
    const room_matrix::row* r = row_at(index.row());
    if (!r)
        return {};
    const int c = index.column();
    if (role == Qt::DisplayRole) {
        switch (c) {
        case 0: return r->building;
        case 1: return r->floor;
        case 2: return r->corridor;
        case 3: return room_text(*r);
        case 4: return r->des_bed;
        default: break;
        }
        const room_matrix::cell& cell = r->days[size_t(c - room_columns)];
        return cell.position >= 2 ? QString::number(cell.position) + cell.day : cell.day;
    }
    if (role == Qt::BackgroundRole) {
        if (c < room_columns) {
            if (c == 0 && r->housekeep != white)
                return colour(r->housekeep);
            if (c == 3 && r->bgcolorr > 0 && r->bgcolorr < white)
                return colour(r->bgcolorr);
            return colour(r->band == 1 ? band_colour : white);
        }
        const room_matrix::cell& cell = r->days[size_t(c - room_columns)];
        if (gender_colours && !xbase::alltrim(cell.ident).isEmpty() && cell.bgcolor != silver)
            return colour(sexcolor(cell.sex));
        return colour(cell.bgcolor);
    }
    if (role == Qt::ForegroundRole && c >= room_columns) {
        const room_matrix::cell& cell = r->days[size_t(c - room_columns)];
        if (gender_colours && !xbase::alltrim(cell.ident).isEmpty())
            return colour(white);
        return colour(cell.fgcolor);
    }
    if (role == Qt::FontRole && c >= room_columns) {
        const room_matrix::cell& cell = r->days[size_t(c - room_columns)];
        if (cell.status.size() < 2)
            return {};
        QFont f;
        f.setBold(cell.status[1] == u'O');
        f.setUnderline(cell.status[0] == u'1' || cell.status[0] == u'0');
        f.setStrikeOut(cell.status[0] == u'8');
        return f;
    }
    if (role == cell_role && c >= room_columns)
        return xbase::alltrim(r->days[size_t(c - room_columns)].ident);
    return {};
}

QVariant bed_plan_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        if (section < room_columns)
            return room_headers_[size_t(section)];
        const size_t n = size_t(section - room_columns);
        // Date over weekday and the day's notes: the header wraps at its first blank.
        QString t = n < day_headers_.size() ? day_headers_[n] : QString();
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const int blank = int(t.indexOf(u' '));
        if (blank > 0)
            t[blank] = u'\n';
        return t;
    }
    if (role == Qt::ForegroundRole) {
        if (section >= room_columns) {
            const size_t n = size_t(section - room_columns);
            return colour(n < day_colours_.size() ? day_colours_[n] : 0);
        }
        return colour(header_colours_[size_t(section)]);
    }
    return {};
}

void bed_plan_model::set_header_colour(int column, long long c)
{
    header_colours_[size_t(column)] = c;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void bed_plan_model::set_headers(std::vector<QString> captions, std::vector<long long> colours)
{
    day_headers_ = std::move(captions);
    day_colours_ = std::move(colours);
    emit headerDataChanged(Qt::Horizontal, room_columns, columnCount() - 1);
}

QString bed_plan_model::key_of(const room_matrix::row& r, const QString& order)
{
    if (order == u"room")
        return r.room + r.bedkey;
    // the room's fields at s_room's widths; of the first day's text, its first letters
    static const auto width = [](const char* field) { return data::schema_loader::declared_width(QStringLiteral("s_room"), QLatin1String(field)); };
    static const int building_w = width("building"), floor_w = width("floor"), corridor_w = width("corridor"), rtype_w = width("rtype"),
                     bed_w = width("bed");
    constexpr int day_letters = 40;
    if (order == u"building")
        return xbase::padr(r.building, building_w) + xbase::padr(r.floor, floor_w) + xbase::padr(r.corridor, corridor_w) + r.room + r.bedkey;
    if (order == u"bed")
        return QStringLiteral("%1").arg(r.bed, bed_w, 10, QChar(u' ')) + xbase::padr(r.rtype, rtype_w) + r.room + r.bedkey;
    if (order == u"free")
        return r.free + r.room + r.bedkey;
    if (order == u"day1")
        return xbase::padr(r.days[0].day, day_letters) + r.room + r.bedkey;
    return QStringLiteral("N");
}

void bed_plan_model::show(std::vector<room_matrix::row> rows, int days)
{
    // The view hears of the new rows once, when the fill has ordered and coloured them.
    beginResetModel();
    in_fill_ = true;
    rows_ = std::move(rows);
    days_ = days;
    shown_.clear();
}

std::vector<room_matrix::row> bed_plan_model::shown_rows() const
{
    std::vector<room_matrix::row> out;
    out.reserve(shown_.size());
    for (size_t i : shown_)
        out.push_back(rows_[i]);
    return out;
}

void bed_plan_model::end_fill()
{
    in_fill_ = false;
    endResetModel();
}

void bed_plan_model::arrange(const QString& order, const room_filter& filter)
{
    if (!in_fill_)
        beginResetModel();
    shown_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const room_matrix::row& r = rows_[i];
        if (filter.passes({r.building, r.floor, r.corridor, r.rtype}))
            shown_.push_back(i);
    }
    std::vector<std::pair<QString, size_t>> keyed;
    keyed.reserve(shown_.size());
    for (size_t i : shown_)
        keyed.emplace_back(key_of(rows_[i], order), i);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < keyed.size(); ++k)
        shown_[k] = keyed[k].second;
    if (!in_fill_)
        endResetModel();
}

int bed_plan_model::find_key(const QString& order, const QString& key, bool exact) const
{
    for (int r = 0; r < rowCount(); ++r) {
        const QString k = key_of(*row_at(r), order);
        if (exact ? k == key : k >= key)
            return r;
    }
    return -1;
}

// --- delegate ----------------------------------------------------------------------

void bed_plan_delegate::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const
{
    const auto* m = static_cast<const bed_plan_model*>(index.model());
    QColor bg = index.data(Qt::BackgroundRole).value<QColor>();
    QColor fg = index.data(Qt::ForegroundRole).value<QColor>();
    // The highlight is painted over the stored colours; the rows keep their own.
    if (!m->high.isEmpty() && index.column() >= bed_plan_model::room_columns &&
        index.column() < bed_plan_model::room_columns + highlighted_days && index.data(bed_plan_model::cell_role).toString() == m->high) {
        bg = colour(highbg);
        fg = colour(highfg);
    }
    p->fillRect(o.rect, bg);
    if (o.state & QStyle::State_HasFocus) {
        p->setPen(QColor(0, 0, 0));
        p->drawRect(o.rect.adjusted(0, 0, -1, -1));
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    p->save();
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid())
        p->setFont(font.value<QFont>());
    p->setPen(fg.isValid() ? fg : QColor(0, 0, 0));
    // Plain text: a guest's name is never markup.
    p->drawText(o.rect.adjusted(2, 0, -1, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    p->restore();
}

// --- grid --------------------------------------------------------------------------

a_calendar06::hooks& a_calendar06::cell_hooks()
{
    static hooks h;
    return h;
}

a_calendar06::a_calendar06(a_calendar& host, QWidget* parent)
    : QTableView(parent), host_(host), delegate_(this)
{
    // the room search of the room column, the one the reservation form's room grid has too
    search_.find = [this](const QString& text) { search(text); };
    search_.caption = [this] { return model_.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(); };
    search_.show = [this](const QString& text) {
        model_.set_room_header(3, text.trimmed());
        emit model_.headerDataChanged(Qt::Horizontal, 3, 3);
    };
    setObjectName(QStringLiteral("grid"));
    order = QStringLiteral("building");
    setModel(&model_);
    setItemDelegate(&delegate_);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(16);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumHeight(fontMetrics().height() * 2 + 8);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { header_clicked(section, Qt::LeftButton); });
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        header_clicked(horizontalHeader()->logicalIndexAt(pos), Qt::RightButton);
    });
    static const char* keys[] = {"building", "floor", "corridor", "room", "bedno"};
    static const int widths[] = {40, 30, 40, 70, 40};
    for (int c = 0; c < bed_plan_model::room_columns; ++c) {
        nelv& n = host_.nelv1;
        const QString key = QString::fromLatin1(keys[c]);
        QString caption = QStringLiteral("*** ") + key;
        int width = widths[c];
        if (n.readlabel(QStringLiteral("LA"), key)) {
            caption = n.label();
        }
        model_.set_room_header(c, caption);
        // a list column is never narrower than its caption
        setColumnWidth(c, std::max(width, horizontalHeader()->fontMetrics().horizontalAdvance(caption.trimmed()) + 12));
    }
    for (int c = bed_plan_model::room_columns; c < model_.columnCount(); ++c)
        setColumnWidth(c, 60);
    matrix_ = std::make_unique<engines::availability::room_matrix>(host_.session(), &host_.nelv1);
    moves_ = std::make_unique<room_moves>(*this, host_);
    history_.changed = [this] { show_history(); };
    fillgrid();
    make_panels();
}

void a_calendar06::make_panels()
{
    for (int c = 0; c < bed_plan_model::room_columns; ++c)
        orgpartition += columnWidth(c);
    orgpartition += 6;
    if (dsplit == u"Y") {
        // The left panel takes the place of the (hidden) row header, so the day columns get
        // the rest of the width and the scroll bars reckon with the panel.
        panel_ = new bed_plan_panel(*this);
        for (int c = 0; c < model_.columnCount(); ++c) {
            if (c < bed_plan_model::room_columns) {
                panel_->setColumnWidth(c, columnWidth(c));
                setColumnHidden(c, true);
            } else {
                panel_->setColumnHidden(c, true);
            }
        }
        verticalHeader()->setFixedWidth(orgpartition);
        verticalHeader()->show();
        setCornerButtonEnabled(false);
        connect(panel_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int section) { header_clicked(section, Qt::LeftButton); });
        panel_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(panel_->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            header_clicked(panel_->horizontalHeader()->logicalIndexAt(pos), Qt::RightButton);
        });
        panel_->show();
        panel_->raise();
        updateGeometries();
        horizontalScrollBar()->setValue(0);
        if (currentIndex().isValid() && currentIndex().column() < bed_plan_model::room_columns)
            setCurrentIndex(model_.index(currentIndex().row(), bed_plan_model::room_columns));
        calccolwidth();
    }
    splitted = true;
}

void a_calendar06::fit_room_column()
{
    constexpr int room = 3;
    const QFontMetrics m(font());
    int wanted = columnWidth(room);
    if (panel_)
        wanted = std::max(wanted, panel_->columnWidth(room));
    const int before = wanted;
    // the bed rows of a room show its text again: each text is measured once
    QSet<QString> measured;
    measured.reserve(model_.rowCount());
    for (int r = 0; r < model_.rowCount(); ++r) {
        QString t = model_.index(r, room).data().toString();
        if (measured.contains(t))
            continue;
        wanted = std::max(wanted, m.horizontalAdvance(t) + 12);
        measured.insert(std::move(t));
    }
    if (wanted == before)
        return;
    if (!panel_) {
        setColumnWidth(room, wanted);
        return;
    }
    // the left panel grows by what the column grows
    orgpartition += wanted - panel_->columnWidth(room);
    panel_->setColumnWidth(room, wanted);
    verticalHeader()->setFixedWidth(orgpartition);
    updateGeometries();
}

QTableView* a_calendar06::left_panel() const { return panel_; }

void a_calendar06::updateGeometries()
{
    QTableView::updateGeometries();
    if (!panel_)
        return;
    // The panel covers the row header and the corner above it: a part of the view that
    // follows the view's own geometry, as its headers do, not a control a page places.
    const int f = frameWidth();
    panel_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    panel_->setGeometry(f, f, verticalHeader()->width(), horizontalHeader()->height() + viewport()->height());
}

void a_calendar06::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A room column lies in the left panel, which carries the rows of both along.
    if (panel_ && index.isValid() && index.column() < bed_plan_model::room_columns) {
        panel_->scrollTo(index, hint);
        return;
    }
    QTableView::scrollTo(index, hint);
}

QModelIndex a_calendar06::cell_at(const QPoint& at) const
{
    // Outside the rows in sight (over a header or a scroll bar) there is no cell, though the
    // rows go on beyond the edge.
    if (panel_ && at.x() < 0) {
        const QPoint p = panel_->viewport()->mapFromGlobal(viewport()->mapToGlobal(at));
        return panel_->viewport()->rect().contains(p) ? panel_->indexAt(p) : QModelIndex();
    }
    return viewport()->rect().contains(at) ? indexAt(at) : QModelIndex();
}

a_calendar06::~a_calendar06() = default;

void a_calendar06::first_settings()
{
    nelv& n = host_.nelv1;
    const auto text = [&](const char* key, QString& into, bool as_read) {
        const xbase::value v = n.default_value(QString::fromLatin1(key), QString());
        const QString t = v.is_text() ? xbase::rtrim(v.text()) : QString();
        if (as_read || (n.default_st && !t.trimmed().isEmpty()))
            into = t;
    };
    const auto number = [&](const char* key) -> long long {
        const xbase::value v = n.default_value(QString::fromLatin1(key), xbase::value(0));
        return n.default_st && v.is_numeric() ? v.number().to_int() : 0;
    };
    {
        const xbase::value v = n.default_value(QStringLiteral("rtcolor"), xbase::value(0));
        rtcolor_milli = v.is_numeric() ? int((v.number() * xbase::decimal(1000)).round(0).to_int()) : 0;
    }
    text("nocroom", nocroom, true);
    QString o;
    text("order", o, false);
    if (!o.isEmpty())
        order = o.toLower();
    if (const long long c = number("page8"); c >= 1 && c <= 24)
        cols = int(c);
    text("type", split, false);
    QString sex;
    text("sex", sex, false);
    if (!sex.isEmpty())
        host_.sex = sex;
    if (const long long m = number("minnights"); m != 0)
        minnights = int(m);
    QString style;
    text("style", style, false);
    if (!style.isEmpty()) {
        const auto letter = [&](int i) { return i < style.size() && style[i] != u' ' ? QString(style[i]) : QStringLiteral("N"); };
        dsplit = letter(0);
        dnoresize = letter(1);
        hidebed = letter(2);
    }
    text("housekeep", housekeep, false);
    housekeep = housekeep.trimmed();
    text("aloc", aloc, true);
    QString nobed;
    text("nobed", nobed, true);
    model_.nobed = nobed == u"Y";
}

QString a_calendar06::signature()
{
    return QStringList{QString::number(host_.session().data_stamp()), host_.corg, host_.cfirm,
                       xbase::dtoc1(host_.first_day()), QString::number(host_.nights()), host_.guest_r(), split,
                       host_.quotaedit ? QStringLiteral("Q") : QString(), host_.showprices() ? QStringLiteral("P") : QString(),
                       QString::number(os::clock::now().time().hour()), xbase::dtoc1(os::clock::today())}
        .join(u'|');
}

void a_calendar06::fillgrid()
{
    if (!cfrom && !cto)
        return;
    cfrom = cto = false;
    crefresh = false;
    high.clear();
    model_.high.clear();
    if (firstcall)
        first_settings();
    // Moves of another house cannot be taken back here.
    if (const QString house = host_.corg + u'|' + host_.cfirm; house != history_house_) {
        if (!history_house_.isEmpty()) {
            history_.clear();
            key = QStringLiteral("X#X");
        }
        history_house_ = house;
    }
    // Coming back to an unchanged house and period: the rows stand as they are.
    const bool may_skip = reactivation;
    reactivation = false;
    if (may_skip && !firstcall && signature() == last_signature_) {
        model_.gender_colours = host_.sex == u"B";
        viewport()->update();
        return;
    }
    if (key != u"X#X" && !firstcall) {
        const room_matrix::row* r = model_.row_at(currentIndex().row());
        key = r ? bed_plan_model::key_of(*r, order) : QStringLiteral("N");
    }
    if (key == u"X#X")
        key = QStringLiteral("N");

    room_matrix::plan_options o;
    o.split = split;
    o.nights = host_.nights();
    o.minnights = minnights;
    o.own_holder = host_.guest_r();
    o.quotaedit = host_.quotaedit;
    o.aloc = aloc == u"Y";
    o.rtcolor_milli = rtcolor_milli;
    o.hidebed = hidebed == u"Y";
    o.checkinext = framework::g().inst.g_checkinext == u"Y";
    o.rtex = framework::g().inst.g_rtex;
    o.croom = nocroom != u"Y";
    o.cols = cols;
    if (!hq_)
        hq_ = std::make_unique<f_hq>(host_.session(), &host_.nelv1, framework::g());
    o.slot_start = [this](const QString& t) { return hq_->getslotstart(t); };
    o.slot_end = [this](const QString& t) { return hq_->getslotend(t); };
    matrix_->build_plan(framework::house_key(host_.corg, host_.cfirm), host_.first_day(), o);

    cursor_stale_ = true;

    model_.gender_colours = host_.sex == u"B";
    std::vector<room_matrix::row> rows = matrix_->take_rows();
    housekeeping_colours(rows);
    model_.show(std::move(rows), matrix_->days());
    if (host_.showprices())
        show_prices();
    colorize();
    model_.end_fill();
    day_headers();
    place_current();
    ++fills_;
    firstcall = false;
    // Taken after the work cursor's own write, which moves the session's stamp.
    last_signature_ = signature();
    const QString warnings = matrix_->warnings().joined();
    if (!warnings.isEmpty() && framework::g().inst.g_warning != 0)
        host_.show_warning(warnings);
    fit_room_column();
    calccolwidth();
    if (!host_.rtypebar)
        makebar();
}

namespace {
Q_LOGGING_CATEGORY(lc_plan_config, "hq.config")
}

void a_calendar06::housekeeping_colours(std::vector<room_matrix::row>& rows)
{
    if (housekeep.isEmpty())
        return;
    // "Page9": the host page whose grid is the housekeeping board.
    const bool named = housekeep.startsWith(QLatin1String("page"), Qt::CaseInsensitive);
    const int page = named ? housekeep.mid(4).toInt() : 0;
    const bool existed = page > 0 && host_.grid(page) != nullptr;
    desk_api::host_grid* g = page > 0 && host_.page_class(page).startsWith(QLatin1String("a_calendar17")) ? host_.make_grid(page)
                                                                                               : nullptr;
    engines::desklists::housekeeping_board* board = g ? g->housekeeping() : nullptr;
    if (!board) {
        if (!housekeep_warned_) {
            qCWarning(lc_plan_config).noquote()
                << "bed plan: the setting housekeep names" << housekeep << "which shows no housekeeping board";
            housekeep_warned_ = true;
        }
        return;
    }
    if (existed) {
        g->cfrom = true;
        g->fillgrid();
    }
    const engines::desklists::board_row none;
    for (room_matrix::row& r : rows) {
        if (r.room.startsWith(u'|'))
            continue;   // a meeting room
        const engines::desklists::board_row* b = board->find(r.room);
        r.housekeep = board->colour(b ? *b : none);
    }
}

void a_calendar06::makebar() { host_.makebar(); }

db::cursor& a_calendar06::work_cursor()
{
    db::session& s = host_.session();
    bool made = false;
    db::cursor* w = &engines::availability::room_matrix::plan_cursor(s, made);
    if (made)
        cursor_stale_ = true;
    if (cursor_stale_) {
        engines::availability::room_matrix copy = *matrix_;
        // Rows that fail the filter are no rows of the cursor either.
        copy.set_rows(model_.shown_rows());
        copy.write(*w);
        w->set_order(order);
        cursor_stale_ = false;
    }
    return *w;
}

void a_calendar06::place_current()
{
    int r = 0;
    if (key != u"N") {
        r = model_.find_key(order, key, true);
        if (r < 0)
            r = model_.find_key(order, key.left(key.size() - 2), false);
    }
    if (r >= 0 && r < model_.rowCount()) {
        setCurrentIndex(model_.index(r, std::max(currentIndex().column(), 0)));
        scrollTo(currentIndex(), QAbstractItemView::PositionAtTop);
    }
}

void a_calendar06::colorize()
{
    auto& rows = model_.rows_mut();
    const int days = model_.days();
    bool gender = false;
    if (split != u"R") {
        gender = engines::common::house_row::flag(host_.session(), framework::house_key(host_.corg, host_.cfirm), "showgender");
    }
    if (gender) {
        // Free beds take the gender of their room that day; a strict gender wins over the same
        // gender open to mixing, opposite genders make the room mixed.
        static const engines::availability::gender_merge merge{{
            // cell:  0  1  2  3  4  5  6  7  8
            {0, 0, 0, 0, 0, 0, 0, 0, 0},
            {1, 1, 3, 3, 1, 1, 3, 3, 1},  // male
            {2, 3, 2, 3, 2, 3, 2, 3, 2},  // female
            {3, 3, 3, 3, 3, 3, 3, 3, 3},  // mixed
            {4, 1, 2, 3, 4, 5, 6, 3, 4},  // none
            {5, 1, 3, 3, 5, 5, 3, 3, 5},  // male, mixing allowed
            {6, 3, 2, 3, 6, 3, 6, 3, 6},  // female, mixing allowed
        }};
        // The rooms' gender entries set the gender of days that no booking gives one.
        const xbase::date first = host_.first_day();
        const std::map<QString, std::vector<std::pair<int, int>>> entries =
            engines::availability::day_status::genders(host_.session(), framework::house_key(host_.corg, host_.cfirm), first, first.add_days(std::max(days - 1, 7)));
        for (auto& r : rows)
            if (const auto e = entries.find(xbase::rtrim(r.room)); e != entries.end())
                for (const auto& [n, sx] : e->second)
                    if (n >= 0 && n < days && r.days[size_t(n)].sex == 4)
                        r.days[size_t(n)].sex = sx;
        engines::availability::colour_free_by_gender(rows, days, merge, {0, freecolm, freecolf, freecolc, 0, freecolmc, freecolfc});
        model_.arrange(order, filter());
        return;
    }
    // Alternating bands per room, in the order shown.
    model_.arrange(order, filter());
    std::vector<room_matrix::row*> shown;
    shown.reserve(size_t(model_.rowCount()));
    for (int r = 0; r < model_.rowCount(); ++r)
        shown.push_back(const_cast<room_matrix::row*>(model_.row_at(r)));
    engines::availability::colour_room_bands(shown, days);
}

QString a_calendar06::price_text(const xbase::decimal& price)
{
    // Two decimals with the installation's decimal point, no leading blanks.
    QString t = xbase::str(price, 12, 2).trimmed();
    const QString point = framework::g().inst.g_point;
    if (!point.isEmpty() && point != u".")
        t.replace(u'.', point.left(1));
    return t;
}

void a_calendar06::show_prices()
{
    // One read of each article's prices (the memo of the one lookup); empty cells, all 31 of
    // the window also beyond the period, take the price valid on their day.
    auto& rows = model_.rows_mut();
    const xbase::date first = host_.first_day();
    const int days = room_matrix::max_days;
    engines::common::dated_values::memo prices(host_.session());
    const framework::house_key house(host_.corg, host_.cfirm);
    for (auto& r : rows) {
        const QString article = host_.session().padded(QStringLiteral("s_article"), QStringLiteral("article"), r.articler);
        if (article.trimmed().isEmpty())
            continue;
        for (int n = 0; n < days; ++n) {
            auto& c = r.days[size_t(n)];
            if (!xbase::alltrim(c.ident).isEmpty())
                continue;
            if (const auto p = prices.price_on(house, article, first.add_days(n)))
                c.day = price_text(p->pricea);
        }
    }
}

void a_calendar06::day_headers()
{
    const xbase::date first = host_.first_day();
    const int days = model_.days();
    const xbase::date today = os::clock::today();
    // The marked day of each day, by the one rule every reader follows (the house's periods read once).
    engines::common::dated_values::memo marks(host_.session());
    // The house's day notes of the period, and the header article's prices when shown.
    const std::map<xbase::date, QString> notes =
        engines::availability::day_status::notes(host_.session(), framework::house_key(host_.corg, host_.cfirm), first, first.add_days(std::max(days, 1) - 1));
    const xbase::value ha = host_.nelv1.default_value(QStringLiteral("harticle"), QString());
    harticle = ha.is_text() ? xbase::rtrim(ha.text()) : QString();
    const bool header_prices = !harticle.trimmed().isEmpty() && host_.showprices();
    engines::common::dated_values::memo prices(host_.session());
    std::vector<QString> captions;
    const framework::house_key house(host_.corg, host_.cfirm);
    std::vector<long long> colours;
    // the week's day names, asked once a day of the week
    std::array<QString, 8> names;
    const auto weekday = [&](const xbase::date& d) -> const QString& {
        QString& name = names[size_t(d.dow())];
        if (name.isNull())
            name = host_.weekday(d);
        return name;
    };
    for (int n = 0; n < room_matrix::max_days; ++n) {
        if (n >= days) {
            captions.emplace_back();
            colours.push_back(0);
            continue;
        }
        const xbase::date d = first.add_days(n);
        QString mark;
        if (const auto* m = marks.mark_at(house, d))
            mark = u' ' + xbase::padr(m->type, 1) + u' ' + m->text;
        QString caption = xbase::dtoc(d) + u' ' + weekday(d) + mark;
        if (header_prices)
            if (const auto p = prices.price_on(house, host_.session().padded(QStringLiteral("s_article"), QStringLiteral("article"), harticle), d))
                caption += QStringLiteral("\r\n") + price_text(p->pricea);
        if (const auto note = notes.find(d); note != notes.end())
            caption += QStringLiteral("\r\n") + note->second;
        captions.push_back(caption.left(255));
        const bool weekend = d.dow() == 1 || d.dow() == 7;
        colours.push_back(weekend ? (d == today ? 255 : 192) : (d == today ? 16711680 : 0));
    }
    model_.set_headers(std::move(captions), std::move(colours));
}

void a_calendar06::calccolwidth()
{
    if (dnoresize == u"Y")
        return;
    const int days = std::max(model_.days(), 1);
    int fixed = 0;
    for (int c = 0; c < bed_plan_model::room_columns; ++c)
        fixed += columnWidth(c);
    const int w = std::max(8, (viewport()->width() + verticalScrollBar()->sizeHint().width() - fixed -
                               verticalScrollBar()->sizeHint().width() - 7) / days);
    for (int c = bed_plan_model::room_columns; c < model_.columnCount(); ++c)
        setColumnWidth(c, w - 1);
}

void a_calendar06::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    calccolwidth();
}

void open_filter(nelvform& host, const room_filter& current, desk_api::room_filter_dialog::apply_fn apply)
{
    auto* d = new m_bfc(host, current, std::move(apply));
    d->move(host.mapToGlobal(QPoint(10, 10)));
    d->show();
}

const room_filter& a_calendar06::filter() const { return host_.rows_filter; }

void a_calendar06::set_filter(const room_filter& f)
{
    host_.rows_filter = f;
    cursor_stale_ = true;
    // Either filter replaces the other: another filter leaves no room type chosen.
    if (auto* bar = qobject_cast<m_rtype*>(host_.rtypebar.data()); bar && f.k != room_filter::kind::room_type)
        bar->option(1)->setChecked(true);
    colorize();
    if (model_.rowCount() > 0)
        setCurrentIndex(model_.index(0, std::max(currentIndex().column(), 0)));
    // The room headers turn red while a filter of the dialog restricts the rows.
    const long long c = filter().marks_places() ? 192 : 0;
    for (int col = 0; col < 3; ++col)
        model_.set_header_colour(col, c);
}

void a_calendar06::set_order(const QString& tag)
{
    order = tag;
    if (!cursor_stale_)
        work_cursor().set_order(tag);
    colorize();
    if (model_.rowCount() > 0)
        setCurrentIndex(model_.index(0, std::max(currentIndex().column(), 0)));
    setFocus();
}

void a_calendar06::header_clicked(int section, Qt::MouseButton button)
{
    if (section >= 0 && section <= 2) {
        // The dialog starts from the user's own filter, never from a room type of the bar.
        open_filter(host_, filter().k == room_filter::kind::room_type ? room_filter{} : filter(),
                    [this](const room_filter& f) { set_filter(f); });
        return;
    }
    if (section == 3 && button == Qt::LeftButton) {
        setCurrentIndex(model_.index(std::max(currentIndex().row(), 0), 3));
        setFocus();
        return;
    }
    // The house day note of the day: its dialog belongs to the room assignment.
    if (section >= bed_plan_model::room_columns && forms::form_registry::has(QStringLiteral("m_rstatus1"))) {
        const xbase::value args[] = {xbase::value(host_.first_day().add_days(section - bed_plan_model::room_columns)),
                                     xbase::value(host_.form_house().key())};
        std::unique_ptr<nelvform> f(forms::form_registry::make(QStringLiteral("m_rstatus1"), args));
        if (f)
            forms::run_modal(*f);
    }
}

void a_calendar06::mousePressEvent(QMouseEvent* e)
{
    arm_press(indexAt(e->position().toPoint()), e->position().toPoint(), e->button());
    QTableView::mousePressEvent(e);
    pressed(e->button());
}

void a_calendar06::arm_press(const QModelIndex& index, const QPoint& at, Qt::MouseButton button)
{
    pressed_ = index;
    press_at_ = at;
    dragging_ = false;
    drag_armed_ = false;
    if (button == Qt::LeftButton && pressed_.isValid() && pressed_.column() >= bed_plan_model::room_columns) {
        // A booking is dragged unless the user may not move bookings; a free day unless it
        // cannot be booked (its drag is a quick reservation over the days).
        const room_matrix::cell& c = model_.row_at(pressed_.row())->days[size_t(pressed_.column() - bed_plan_model::room_columns)];
        drag_armed_ = pressed_.data(Qt::DisplayRole).toString().isEmpty() ? c.bgcolor != grey : !framework::g().user.g_nodragdrop;
    }
}

void a_calendar06::pressed(Qt::MouseButton button)
{
    if (button == Qt::RightButton && pressed_.isValid() && pressed_.column() >= bed_plan_model::room_columns) {
        const room_matrix::row& r = *model_.row_at(pressed_.row());
        const int day = pressed_.column() - bed_plan_model::room_columns + 1;
        // A free day of a room: the room's gender of the day, a dialog of the room assignment.
        if (pressed_.data(bed_plan_model::cell_role).toString().isEmpty() && r.croom.trimmed().isEmpty() &&
            forms::form_registry::has(QStringLiteral("m_rstatus2"))) {
            const xbase::value args[] = {xbase::value(host_.first_day().add_days(day - 1)), xbase::value(host_.session().padded(QStringLiteral("s_room"), QStringLiteral("room"), r.room)),
                                         xbase::value(host_.form_house().key())};
            std::unique_ptr<nelvform> f(forms::form_registry::make(QStringLiteral("m_rstatus2"), args));
            if (f)
                forms::run_modal(*f);
            return;
        }
        if (auto& h = cell_hooks().context_menu)
            h(*this, r, day);
    }
}

void a_calendar06::mouseMoveEvent(QMouseEvent* e)
{
    // The view's own drag: the current cell stays where it began, the pointer shows it.
    if (drag_armed_ && (e->buttons() & Qt::LeftButton)) {
        if (!dragging_ && (e->position().toPoint() - press_at_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            viewport()->setCursor(Qt::DragMoveCursor);
        }
        // Held over the header row the rows scroll up, over the lower edge of the rows or
        // the scroll bar below them down: one row for each move.
        if (dragging_) {
            const int y = e->position().toPoint().y();
            QScrollBar* bar = verticalScrollBar();
            if (y < 0)
                bar->setValue(bar->value() - 1);
            else if (y >= viewport()->height() - drag_scroll_edge)
                bar->setValue(bar->value() + 1);
        }
        return;
    }
    QTableView::mouseMoveEvent(e);
}

void a_calendar06::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    released(e->button(), cell_at(e->position().toPoint()));
}

void a_calendar06::released(Qt::MouseButton button, const QModelIndex& at)
{
    if (dragging_)
        viewport()->unsetCursor();
    const bool armed = drag_armed_;
    drag_armed_ = dragging_ = false;
    const QModelIndex from = pressed_;
    pressed_ = {};
    if (button != Qt::LeftButton || !from.isValid())
        return;
    // The bed cell: the second step of a move.
    if (from.column() == bed_plan_model::room_columns - 1) {
        if (at == from)
            moves_->bed_click(at.row());
        return;
    }
    if (from.column() < bed_plan_model::room_columns)
        return;
    const int day = from.column() - bed_plan_model::room_columns + 1;
    // A press that started no drag, or a drag back onto its own cell, is a click. On a free
    // day it only makes the day current: the quick reservation waits for a double click,
    // Enter or a drag over the days.
    if (at == from || !armed) {
        if (!free_day(from))
            cell_click(from.row(), day, 0);
        return;
    }
    if (!at.isValid())
        return;   // outside the cells
    if (from.data(bed_plan_model::cell_role).toString().isEmpty())
        free_drop(from, at);
    else
        moves_->drop(from.row(), day, at.row(), at.column());
}

void a_calendar06::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex at = cell_at(e->position().toPoint());
    if (e->button() == Qt::LeftButton && free_day(at)) {
        cell_click(at.row(), at.column() - bed_plan_model::room_columns + 1, 0);
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

bool a_calendar06::free_day(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() < bed_plan_model::room_columns)
        return false;
    const room_matrix::row* r = model_.row_at(index.row());
    const int day = index.column() - bed_plan_model::room_columns + 1;
    return r && day >= 1 && day <= model_.days() && xbase::alltrim(r->days[size_t(day - 1)].ident).isEmpty();
}

void a_calendar06::cell_click(int row, int day, int nights)
{
    const room_matrix::row* r = model_.row_at(row);
    if (!r || !r->croom.trimmed().isEmpty() || day < 1 || day > model_.days())
        return;
    const room_matrix::cell& c = r->days[size_t(day - 1)];
    if (!xbase::alltrim(c.ident).isEmpty()) {
        if (auto& h = cell_hooks().booking_click)
            h(*this, *r, day);
        return;
    }
    if (framework::g().user.g_r01 || c.bgcolor == grey)
        return;
    valid();
    if (auto& h = cell_hooks().free_click)
        h(*this, *r, day, std::max(nights, 1));
}

void a_calendar06::free_drop(const QModelIndex& from, const QModelIndex& at)
{
    // Only the drop's day counts, taken in the row the drag began in, and only while that
    // row is still in sight.
    if (!viewport()->rect().intersects(visualRect(from)))
        return;
    const room_matrix::row& r = *model_.row_at(from.row());
    const int d = from.column() - bed_plan_model::room_columns + 1;
    const int t = at.column() - bed_plan_model::room_columns + 1;
    if (t < 1 || t > model_.days() || r.days[size_t(t - 1)].bgcolor == grey)
        return;
    if (t > d)
        cell_click(from.row(), d, t - d + 1);
    else
        cell_click(from.row(), t, d - t + 1);
}

bool a_calendar06::valid()
{
    if (const room_matrix::row* r = model_.row_at(currentIndex().row()))
        key = bed_plan_model::key_of(*r, order);
    moves_->end_move_mode();
    return true;
}

void a_calendar06::leave_for_refresh()
{
    if (auto* b = host_.findChild<QWidget*>(QStringLiteral("cmdrf")))
        b->setFocus();
    moves_->end_move_mode();
}

void a_calendar06::show_history()
{
    // The day view's undo button: on while moves can be taken back, the newest listed.
    if (auto* undo = host_.findChild<QAbstractButton*>(QStringLiteral("cmdundo"))) {
        undo->setEnabled(!history_.empty());
        undo->setToolTip(history_.tooltip());
    }
}

void a_calendar06::set_highlight(const QString& ident)
{
    high = ident;
    model_.high = ident;
    viewport()->update();
}

void a_calendar06::search(const QString& text)
{
    for (int r = 0; r < model_.rowCount(); ++r)
        if (model_.row_at(r)->room.toUpper().startsWith(text)) {
            setCurrentIndex(model_.index(r, 3));
            scrollTo(currentIndex(), QAbstractItemView::PositionAtTop);
            return;
        }
    // No room begins so: the plan has no current row; the next key searches from the top.
    selectionModel()->clearCurrentIndex();
    selectionModel()->clearSelection();
}

void a_calendar06::keyPressEvent(QKeyEvent* e)
{
    // the room column's search, also while a search that found nothing left no current row
    const bool searching = currentIndex().column() == 3 || (!currentIndex().isValid() && !search_.text().isEmpty());
    if (searching && search_.key(*e))
        return;
    // The keyboard road of a two-step move: Enter on a row's bed cell places the selected
    // booking there, Escape lets it go (and leaves the window open).
    if (moves_->move_mode()) {
        if (e->key() == Qt::Key_Escape) {
            moves_->end_move_mode();
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            currentIndex().column() == bed_plan_model::room_columns - 1) {
            moves_->bed_click(currentIndex().row());
            return;
        }
    }
    // Enter on a free day: the quick reservation, as a double click
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && free_day(currentIndex())) {
        cell_click(currentIndex().row(), currentIndex().column() - bed_plan_model::room_columns + 1, 0);
        return;
    }
    if (panel_) {
        // The arrows cross between the panels; the keys of a room column work the left one.
        const int c = currentIndex().column();
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && e->key() == Qt::Key_Left && c == bed_plan_model::room_columns) {
            setCurrentIndex(model_.index(currentIndex().row(), c - 1));
            return;
        }
        if (plain && e->key() == Qt::Key_Right && c == bed_plan_model::room_columns - 1) {
            setCurrentIndex(model_.index(currentIndex().row(), c + 1));
            horizontalScrollBar()->setValue(0);
            return;
        }
        if (c >= 0 && c < bed_plan_model::room_columns) {
            panel_->key(e);
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

void a_calendar06::focusOutEvent(QFocusEvent* e)
{
    QTableView::focusOutEvent(e);
    search_.leave();
    // Leaving the grid ends a two-step move; a box that asks about it keeps the selection
    // itself, and the notice is no focus owner.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        valid();
}

std::unique_ptr<desk_api::page_report> a_calendar06::output() const
{
    auto* me = const_cast<a_calendar06*>(this);
    auto r = std::make_unique<desk_api::page_report>(host_, *this, QStringLiteral("r_calendar06"), QStringLiteral("a_calender06"),
                                           me->work_cursor().alias());
    report::exposed_object& self = r->self();
    self.property(QStringLiteral("days"), [me] { return xbase::value(xbase::decimal(me->model_.days())); });
    self.property(QStringLiteral("order"), [me] { return xbase::value(me->order); });
    self.property(QStringLiteral("split"), [me] { return xbase::value(me->split); });
    self.property(QStringLiteral("filter"), [me] { return xbase::value(me->filter_text()); });
    for (int n = 1; n <= room_matrix::max_days; ++n)
        self.property(QStringLiteral("header") + QString::number(n), [me, n] {
            return xbase::value(me->model_.headerData(bed_plan_model::room_columns + n - 1, Qt::Horizontal, Qt::DisplayRole).toString());
        });
    return r;
}

QString a_calendar06::layout_file() const { return output()->layout_file(); }

QString a_calendar06::export_name() const { return output()->export_name(); }

bool a_calendar06::print_to(const QString& pdf_file) { return output()->print_to(pdf_file); }

void a_calendar06::report(const QString& mode) { output()->run(mode); }

}  // namespace plan
