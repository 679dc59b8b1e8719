#include "reservation/rooms/s_reser_room.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/rooms/room_grid_cells.h"
#include "reservation/rooms/room_grid_headers.h"

using xbase::decimal;

namespace reservation {

namespace {

const QString k_work = QStringLiteral("w_roomres");

// Columns: name (= field), the text key of caption and width, default width. Columns past
// the thirtieth carry values the display rules read and stay hidden.
struct column_def {
    const char* field;
    const char* key;
    int width;
};
const column_def k_columns[] = {
    {"building", "building", 50}, {"floor", "floor", 40},   {"corridor", "corridor", 40}, {"des_rtype", "rtype", 90},
    {"room", "room", 70},         {"free", "roomfree", 36},     {"q_own", "q_both", 16},      {"fix", "fix", 24},
    {"des_rtypeu", "rtypeused", 80}, {"sex", "sex", 60},    {"bfill", "bfill", 36},       {"beds", "roombeds", 36},
    {"b1", "roomn1", 30},             {"b2", "roomn2", 30},         {"b3", "roomn3", 30},             {"b4", "roomn4", 30},
    {"b5", "roomn5", 30},             {"b6", "roomn6", 30},         {"cmdin", "cmdin", 30},       {"cmdout", "cmdout", 30},
    {"cmdplus", "cmdplus", 24},   {"cmdminus", "cmdminus", 24}, {"mix", "mix", 24},       {"match1r", "match1r", 120},
    {"info", "info", 60},         {"vip", "vip", 36},       {"booked", "booked", 160},    {"supply", "supply", 80},
    {"sanitary", "sanitary", 60}, {"descript", "descript", 120},
    {"bed", "", 0},               {"sparebed", "", 0},      {"q_other", "", 0},           {"bgcolorr", "", 0},
};
constexpr int k_shown = 30;

// The columns a "Y" of the house's housetype1 hides, by its position (1-based); the fill-up
// and the all-guests counts go together.
const std::pair<const char*, int> k_house_hides[] = {
    {"des_rtypeu", 15}, {"sex", 1}, {"bfill", 2}, {"beds", 2}, {"b1", 3}, {"b2", 4}, {"b3", 5}, {"b4", 6}, {"b5", 7},
    {"b6", 8}, {"cmdin", 9}, {"cmdout", 10}, {"cmdplus", 11}, {"cmdminus", 12}, {"mix", 13}, {"match1r", 14},
};

int column_of(const char* field)
{
    for (int i = 0; i < int(std::size(k_columns)); ++i)
        if (qstrcmp(k_columns[i].field, field) == 0)
            return i;
    return -1;
}

// The cells as the rules of each column draw them; the buttons are cells that act on a click.
class room_delegate : public QStyledItemDelegate {
public:
    explicit room_delegate(s_reser_room& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    xbase::value at(const QModelIndex& i, const char* field) const
    {
        return grid_.model_().value_at(i.row(), column_of(field));
    }
    double number(const QModelIndex& i, const char* field) const
    {
        const xbase::value v = at(i, field);
        return v.is_numeric() ? v.number().to_double() : 0.0;
    }
    bool logical(const QModelIndex& i, const char* field) const
    {
        const xbase::value v = at(i, field);
        return v.is_logical() && v.logical();
    }
    QString text(const QModelIndex& i, const char* field) const
    {
        const xbase::value v = at(i, field);
        return v.is_text() ? v.text() : QString();
    }

    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        if (i.column() < 0 || i.column() >= k_shown)
            return;
        const QString f = QString::fromLatin1(k_columns[i.column()].field);
        const bool edit = grid_.editing();
        auto blank_zero = [&](double v) { o->text = v == 0 ? QString() : QString::number(v, 'f', v == double(qint64(v)) ? 0 : 2); };
        if (f == u"room") {
            const double bed = number(i, "bed"), spare = number(i, "sparebed");
            o->text = text(i, "room").left(6).trimmed() + u'(' + QString::number(qint64(bed))
                      + (spare != 0 ? u'+' + QString::number(qint64(spare)) : QString()) + u')';
            o->palette.setColor(QPalette::Text, room_color(i));
        } else if (f == u"free") {
            blank_zero(number(i, "free") + number(i, "sparebed"));
        } else if (f == u"q_own") {
            const bool own = logical(i, "q_own"), other = logical(i, "q_other");
            o->text.clear();
            if (own || other)
                o->backgroundBrush = own && other ? QColor(0, 0, 0) : own ? QColor(128, 0, 0) : QColor(0, 0, 128);
        } else if (f == u"fix" || f == u"mix") {
            o->text = logical(i, f.toLatin1().constData()) ? QStringLiteral("\u2713") : QString();
            if (!edit)
                o->backgroundBrush = QColor(192, 192, 192);
        } else if (f == u"des_rtype") {
            const double bg = number(i, "bgcolorr");
            if (bg > 0 && bg < 16777215) {
                const auto c = qint64(bg);  // the stored colour is BGR
                o->backgroundBrush = QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
            } else {
                o->backgroundBrush = edit ? QColor(255, 255, 255) : QColor(192, 192, 192);
            }
        } else if (f == u"des_rtypeu" || f == u"vip") {
            o->backgroundBrush = edit ? QColor(255, 255, 255) : QColor(192, 192, 192);
        } else if (f == u"sex") {
            const int s = int(number(i, "sex"));
            o->text = grid_.engine().w_des_sex[size_t(std::clamp(s, 1, 6) - 1)].trimmed();
        } else if (f == u"bfill" || f == u"beds" || (f.size() == 2 && f[0] == u'b')) {
            blank_zero(number(i, f.toLatin1().constData()));
            o->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (f.startsWith(u"cmd")) {
            static const QMap<QString, QString> faces{{QStringLiteral("cmdin"), QStringLiteral("\u25B6")},
                                                      {QStringLiteral("cmdout"), QStringLiteral("\u25C0")},
                                                      {QStringLiteral("cmdplus"), QStringLiteral("+")},
                                                      {QStringLiteral("cmdminus"), QStringLiteral("\u2212")}};
            o->text = faces.value(f);
            o->displayAlignment = Qt::AlignCenter;
            o->backgroundBrush = QColor(224, 224, 224);
        } else if (f == u"booked") {
            o->text = o->text.trimmed();
        }
        o->palette.setColor(QPalette::HighlightedText, o->palette.color(QPalette::Text));
    }

    // The reservation form's colour of the room column.
    QColor room_color(const QModelIndex& i) const
    {
        const double bed = number(i, "bed"), free = number(i, "free");
        const QColor green(0, 128, 0), red(128, 0, 0), blue(0, 0, 128);
        if (bed == free) {
            if (bed > 0)
                return green;
            if (logical(i, "fix"))
                return red;
            return text(i, "booked").trimmed().isEmpty() ? green : blue;
        }
        return number(i, "beds") != 0 || number(i, "bfill") != 0 ? red : blue;
    }

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
    s_reser_room& grid_;
};

}  // namespace

s_reser_room::s_reser_room(nelvform& form, f_hq& hq, std::function<bool()> editing, std::function<bool()> noroomcheck,
                           QWidget* parent)
    : nelvgridbase(QStringLiteral("i_roomgrid"), k_work, parent, QStringLiteral("s_reser_room")),
      form_(form), editing_(std::move(editing)), noroomcheck_(std::move(noroomcheck))
{
    engine_ = std::make_unique<f_roomres>(hq.context(), hq);
    engine_->rules = f_roomres::policy::room_grid(editing_);
    engine_->rules.written = [this] {
        // the cell the clerk works in stays current, so a count typed next goes to it
        const QModelIndex at = currentIndex();
        model_().reload();
        if (at.isValid() && at.row() < model()->rowCount())
            selectionModel()->setCurrentIndex(model()->index(at.row(), at.column()), QItemSelectionModel::NoUpdate);
        viewport()->update();
        if (on_written)
            on_written();
    };
    setItemDelegate(new room_delegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (!second_click_)
            button(i);
    });
    attach_header_commands(*this);
    attach_cell_commands(*this);
    search_.find = [this](const QString& text) { search(text); };
    search_.caption = [this] { return model_().headerData(column_of("room"), Qt::Horizontal, Qt::DisplayRole).toString(); };
    search_.show = [this](const QString& text) { model_().set_header(column_of("room"), text.trimmed()); };
}

s_reser_room::~s_reser_room() = default;

bool s_reser_room::button(const QModelIndex& i)
{
    if (i.column() < 0 || i.column() >= k_shown || !model_().go_row(i.row()))
        return false;
    const QString f = QString::fromLatin1(k_columns[i.column()].field);
    if (f == u"cmdin")
        cmdin();
    else if (f == u"cmdout")
        cmdout();
    else if (f == u"cmdplus")
        cmdplus();
    else if (f == u"cmdminus")
        cmdminus();
    else
        return false;
    return true;
}

void s_reser_room::mousePressEvent(QMouseEvent* e)
{
    second_click_ = false;
    nelvgridbase::mousePressEvent(e);
}

void s_reser_room::mouseDoubleClickEvent(QMouseEvent* e)
{
    // One command per double-click: its first click has acted already (a count cell booked
    // the beds the stay needs), so the second one must not book the rest of the room as
    // well. A button takes it as one press more; a cell without a click of its own books
    // the room.
    second_click_ = true;
    const QModelIndex i = indexAt(e->position().toPoint());
    if (e->button() != Qt::LeftButton || !i.isValid() || i.column() >= k_shown || button(i))
        return;
    static const QByteArrayList own_click{"fix", "mix", "des_rtypeu", "match1r", "info", "vip"};
    if (count_column_group(i.column()) < 0 && !own_click.contains(QByteArray(k_columns[i.column()].field))
        && model_().go_row(i.row()))
        cmdin();
}

void s_reser_room::set_count(const decimal& wanted)
{
    if (wanted >= 0)
        recount_free();
    db::cursor* w = form_.session().find(k_work);
    if (!editing() || !w || w->eof() || w->bof() || wanted < 0)
        return;
    const int g = engine_->group;
    const QString field = g == 10 ? QStringLiteral("bfill") : g == 0 ? QStringLiteral("beds") : QStringLiteral("b%1").arg(g);
    if (!beds_free_for(*w, wanted - w->number(field)))
        return;
    // bed by bed through the rules of one bed more or less, until the count is reached or
    // the rules take no further step; the beds more are one run of the engine's
    while (w->number(field) != wanted) {
        const decimal before = w->number(field);
        if (before < wanted) {
            decimal last = before;
            bool stopped = false;
            engine_->bookbeds((wanted - before).ceiling(0).to_int(), [&] {
                const decimal now = w->number(field);
                stopped = now == last;
                last = now;
                return !stopped && now < wanted;
            });
            if (stopped)
                break;
        } else {
            releasebed();
        }
        if (w->number(field) == before)
            break;
    }
}

void s_reser_room::start()
{
    nelvgridbase::start();
    hide_columns();
}

void s_reser_room::hide_columns()
{
    // Columns the house does without (a "Y" at their place of housetype1), and the beds of
    // the gender groups while the stay is not split by them: there they would book what
    // the Beds column books.
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    const QString type1 = housetype1();
    const bool split = p && p->on_row() && p->logical(QStringLiteral("split"));
    for (const auto& [field, place] : k_house_hides) {
        const int c = column_of(field);
        if (c < 0 || c >= int(columns().size()))
            continue;
        const bool group = field[0] == 'b' && field[1] >= '1' && field[1] <= '6';
        setColumnHidden(c, columns()[size_t(c)]->width <= 1 || type1.mid(place - 1, 1) == u"Y" || (group && !split));
    }
}

bool s_reser_room::fillgrid(bool stamped)
{
    counted_stamp_ = stamped ? bookings_stamp() : QString();
    return fill(nullptr);
}

bool s_reser_room::count_findings()
{
    // The save's checks ask whether the path's own rooms are overbooked, held for another
    // guest's allotment or of another gender: those rooms are counted, the grid's rows stay
    // as they are, and the next bed chosen has the grid counted again first.
    counted_stamp_.clear();
    db::session& s = form_.session();
    engine_->noroomcheck = noroomcheck_ && noroomcheck_();
    const db::cursor* h = s.find(QStringLiteral("s_reser"));
    const db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    if (!h || !p || !h->on_row() || !p->on_row()) {
        engine_->overbooked = engine_->wrongquota = engine_->wrongsex = false;
        return false;
    }
    return engine_->count_own_rooms();
}

bool s_reser_room::fill(const QStringList* rooms)
{
    db::session& s = form_.session();
    setUpdatesEnabled(false);
    db::cursor* before = s.selected();
    const bool made = s.find(k_work) != nullptr;
    engine_->noroomcheck = noroomcheck_ && noroomcheck_();
    db::cursor* h = s.find(QStringLiteral("s_reser"));
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    const bool on_path = h && p && h->on_row() && p->on_row();
    if (on_path) {
        if (rooms)
            engine_->book_init(*rooms);
        else
            engine_->book_init();
        apply_filter();
    } else if (!made) {
        // No path to count for: the cursor exists, empty, for the columns to bind to.
        s.create_work(k_work, QStringLiteral("w_room"),
                      {db::field_def::text(QStringLiteral("rorder"), 3), db::field_def::text(QStringLiteral("vip"), 3)});
    }
    if (!made || columns().empty()) {
        for (const column_def& c : k_columns) {
            const QString f = QString::fromLatin1(c.field);
            // The buttons' cells show a face of their own over any field: a number, so that
            // they keep the narrow width of their text rows (a code column is as wide as its
            // code).
            const QString source = f.startsWith(u"cmd") ? QStringLiteral("bed") : f;
            add(f, k_work + u'.' + source, c.width).header = QString::fromLatin1(c.key);
        }
        model_().set_cursor(&s.at(k_work));
        for (int i = k_shown; i < int(std::size(k_columns)); ++i)
            setColumnHidden(i, true);
    } else if (!on_path) {
        s.at(k_work).refill({});
    }
    model_().reload();
    paint_headers();
    if (!columns().empty())
        hide_columns();
    if (before)
        s.select(before->alias());
    setUpdatesEnabled(true);
    return on_path && engine_->overbooked;
}

void s_reser_room::set_filter(const engines::availability::room_filter& f)
{
    filter_ = f;
    fillgrid();
}

void s_reser_room::apply_filter()
{
    db::session& s = form_.session();
    db::cursor& w = s.at(k_work);
    db::cursor* h = s.find(QStringLiteral("s_reser"));
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    // Another path shown: a provisional reservation sees only its own room types; the
    // automatic filter of the path before goes, the user's stays.
    const QString path = framework::house_key::of_row(*h).key() + h->text(QStringLiteral("ident")) +
                         xbase::str(p->number(QStringLiteral("position")), 3, 0);
    if (!firstcall && form_.isVisible() && path != currentrow_) {
        std::vector<QString> own;
        if (h->text(QStringLiteral("reduce_q")) == u"U")
            for (bool on = w.go_top(); on && !w.eof(); on = w.skip(1)) {
                if (w.number(QStringLiteral("beds")).is_zero() && w.number(QStringLiteral("bfill")).is_zero() &&
                    !w.logical(QStringLiteral("fix")))
                    continue;
                for (const QString& t : {w.text(QStringLiteral("rtype")), w.text(QStringLiteral("rtypeused"))})
                    if (!t.trimmed().isEmpty() && t.trimmed() != u"*" && std::find(own.begin(), own.end(), t.trimmed()) == own.end())
                        own.push_back(t.trimmed());
            }
        if (!own.empty())
            filter_ = engines::availability::room_filter::of_types(engines::availability::room_filter::kind::automatic, own);
        else if (filter_.k == engines::availability::room_filter::kind::automatic)
            filter_ = {};
        currentrow_ = path;
    }
    if (filter_.restricts()) {
        std::vector<long long> out;
        for (bool on = w.go_top(); on && !w.eof(); on = w.skip(1))
            if (!filter_.passes({w.text(QStringLiteral("building")), w.text(QStringLiteral("floor")), w.text(QStringLiteral("corridor")),
                                 w.text(QStringLiteral("rtype"))}))
                out.push_back(w.recno());
        for (long long r : out)
            if (w.go_record(r))
                w.mark_deleted();
        w.go_top();
    }
}

void s_reser_room::search(const QString& text)
{
    model_().know_count();
    for (int r = 0; r < model_().rowCount(); ++r) {
        const xbase::value v = model_().value_at(r, column_of("room"));
        if (v.is_text() && v.text().toUpper().startsWith(text)) {
            model_().go_row(r);
            show_current();
            scrollTo(currentIndex(), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void s_reser_room::paint_headers()
{
    // the place headers dark red while the user's filter leaves rooms out; the headers of
    // the ordering column light, of the own rooms first pink, the rest of the six grey
    const QString& o = engine_->order;
    const bool known = o == u"building" || o == u"room" || o == u"bed" || o == u"free" || o == u"own";
    const char* const ordering[] = {"building", "floor", "corridor", "des_rtype", "room", "free"};
    for (int i = 0; i < 6; ++i) {
        const bool marked = (i < 3 && o == u"building") || (i == 3 && o == u"bed") || (i == 4 && o == u"room") || (i == 5 && o == u"free");
        const QColor back = !known ? QColor() : marked ? QColor(228, 228, 228) : i == 4 && o == u"own" ? QColor(255, 200, 200) : QColor(192, 192, 192);
        model_().set_header_colors(column_of(ordering[i]), i < 3 && filter_.marks_places() ? QColor(192, 0, 0) : QColor(), back);
    }
    const int blue_col = engine_->group == 10 ? column_of("bfill")
                         : engine_->group == 0 ? column_of("beds")
                                               : column_of("b1") + engine_->group - 1;
    for (int c : {column_of("bfill"), column_of("beds"), column_of("b1"), column_of("b2"), column_of("b3"),
                  column_of("b4"), column_of("b5"), column_of("b6")})
        model_().set_header_colors(c, c == blue_col ? QColor(255, 255, 255) : QColor(), c == blue_col ? QColor(0, 0, 255) : QColor());
}

void s_reser_room::set_group(int g)
{
    if (g != 0 && g != 10 && (g < 1 || g > 6))
        return;
    // The gender groups count only on a split path; elsewhere every other choice than the
    // fill-up beds is the whole path.
    const db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    const bool split = p && p->on_row() && p->logical(QStringLiteral("split"));
    if (!split && g != 10)
        g = 0;
    engine_->group = g;
    paint_headers();
    viewport()->update();
}

void s_reser_room::setorder(const QString& order)
{
    db::cursor* w = form_.session().find(k_work);
    if (!w)
        return;
    const QString room = w->on_row() ? w->text(QStringLiteral("room")) : QString();
    if (order.trimmed().isEmpty())
        return;
    const bool was_own = engine_->order == u"own";
    engine_->order = order;
    w->set_order(order);
    model_().reload();
    paint_headers();
    // leaving the own rooms for another order keeps the room; every other change starts at the top
    if (was_own && order != u"free" && !room.isEmpty())
        go_room(room);
    else if (model_().rowCount() > 0)
        model_().go_row(0);
}

bool s_reser_room::go_room(const QString& room)
{
    db::cursor* w = form_.session().find(k_work);
    if (!w)
        return false;
    model_().know_count();
    const int n = model_().rowCount();
    for (int r = 0; r < n; ++r) {
        const xbase::value v = model_().value_at(r, column_of("room"));
        if (v.is_text() && v.text().trimmed() == room.trimmed()) {
            model_().go_row(r);
            show_current();
            return true;
        }
    }
    return false;
}

void s_reser_room::command(const std::function<void(f_roomres&)>& op)
{
    db::cursor* w = form_.session().find(k_work);
    if (!editing() || !w || w->eof() || w->bof())
        return;
    op(*engine_);
}

unsigned long long s_reser_room::bookings_files()
{
    db::session& s = form_.session();
    db::cursor *hq = s.find(QStringLiteral("s_reser_hq")), *p = s.find(QStringLiteral("s_reser_p"));
    return !hq || !p               ? s.data_stamp()
           : db::same_file(*hq, *p) ? db::data_stamp(s, *hq)
                                    : db::data_stamp(s, *hq) * 1099511628211ull ^ db::data_stamp(s, *p);
}

QString s_reser_room::bookings_stamp()
{
    // what the house's stored room bookings and their stays are, read in two sums
    db::session& s = form_.session();
    db::cursor* h = s.find(QStringLiteral("s_reser"));
    if (!h || !h->on_row())
        return {};
    QString stamp;
    const auto add = [&stamp](const std::vector<xbase::value>& r) {
        for (const xbase::value& v : r)
            stamp += xbase::to_text(v) + u':';
        return false;
    };
    const std::vector<xbase::value> house{h->get(QStringLiteral("org")), h->get(QStringLiteral("firm"))};
    // The sums are kept while neither file they read changed (another desk's commit or this
    // session's write there moves its stamp; the grid's own work rows do not): the checks
    // before each bed chosen ask again.
    const unsigned long long files = bookings_files();
    const QString house_key = xbase::to_text(house[0]) + xbase::to_text(house[1]);
    if (files != 0 && files == stamp_files_ && house_key == stamp_house_)
        return stamp_kept_;
    s.read_rows(QStringLiteral("SELECT COUNT(*), SUM(beds), SUM(bfill), MAX(wdate) FROM s_reser_hq WHERE org = ? AND firm = ?"), house, add);
    s.read_rows(QStringLiteral("SELECT COUNT(*), MIN(arrival), MAX(departure), MAX(wdate) FROM s_reser_p WHERE org = ? AND firm = ?"), house, add);
    stamp_files_ = files;
    stamp_house_ = house_key;
    stamp_kept_ = stamp;
    return stamp;
}

void s_reser_room::recount_free()
{
    // Another desk may have taken beds since the grid was counted: in edit mode, when the
    // store changed since, the grid is counted again (this stay's own bookings as it holds
    // them), the current room kept, so that a bed taken meanwhile is not offered as free.
    db::cursor* w = form_.session().find(k_work);
    if (moving_ || !editing() || !w || !w->on_row() || (!counted_stamp_.isEmpty() && bookings_stamp() == counted_stamp_))
        return;
    const QString room = w->text(QStringLiteral("room"));
    const int column = currentIndex().column();
    // the group the clerk books for stays, and the page around is not refreshed
    const int group = engine_->group;
    fillgrid();
    engine_->group = group;
    nelvgridbase::refresh_grid();
    hide_columns();
    if (go_room(room) && column >= 0)
        setCurrentIndex(model()->index(currentIndex().row(), column));
}

void s_reser_room::cmdin()
{
    recount_free();
    command(&f_roomres::book);
}
void s_reser_room::cmdout() { command(&f_roomres::releaseroom); }
void s_reser_room::bookbed() { command(&f_roomres::bookbed); }
void s_reser_room::bookbeds(long long n) { command([n](f_roomres& e) { e.bookbeds(n); }); }
void s_reser_room::releasebed() { command(&f_roomres::releasebed); }

// A count, typed or stepped, takes no more beds than the room has free on the stay's nights
// (its spare beds counted, as the Free column shows them), unless the reservation is marked
// to be overbooked: then the clerk's count stands and the save rules do not ask.
bool s_reser_room::beds_free_for(db::cursor& w, const decimal& more)
{
    const decimal room_for = w.number(QStringLiteral("free")) + w.number(QStringLiteral("sparebed"));
    db::cursor* h = form_.session().find(QStringLiteral("s_reser"));
    const bool overbook = h && h->on_row() && !h->text(QStringLiteral("overbook")).trimmed().isEmpty();
    if (!(more > 0) || !(more > room_for) || overbook)
        return true;
    forms::question q = forms::messages::notice_texts(form_.nelv1, QStringLiteral("msgbox0701"));
    q.message = q.message.trimmed() + u' '
                + QStringLiteral("%1: %2").arg(w.text(QStringLiteral("room")).trimmed(),
                                               xbase::alltrim(xbase::str(std::max(room_for, decimal()), 10, 0)));
    forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, &form_, QStringLiteral("s_reser"));
    return false;
}

void s_reser_room::cmdplus()
{
    recount_free();
    // a fill-up bed of the row turns into a person bed: no bed more of the room
    if (db::cursor* w = form_.session().find(k_work);
        w && editing() && w->on_row() && (engine_->group == 10 || !(w->number(QStringLiteral("bfill")) > 0)) &&
        !beds_free_for(*w, decimal(1)))
        return;
    bookbed();
    bed_filler(true);
}

void s_reser_room::cmdminus()
{
    releasebed();
    bed_filler(false);
}

void s_reser_room::bed_filler(bool more)
{
    db::cursor* w = form_.session().find(k_work);
    if (!editing() || !w || w->eof() || w->bof() || engine_->group == 10)
        return;
    // Rooms shared with other reservations and dormitories are booked bed by bed.
    if (!w->text(QStringLiteral("booked")).trimmed().isEmpty()
        || w->text(QStringLiteral("descript")).contains(QStringLiteral("dorm"), Qt::CaseInsensitive))
        return;
    const decimal beds = w->number(QStringLiteral("beds")), fill = w->number(QStringLiteral("bfill"));
    if (more ? !(fill > 0 || beds == decimal(1)) : beds + fill + 1 < w->number(QStringLiteral("bed")))
        return;
    const int before = engine_->group;
    engine_->group = 10;
    engine_->releaseroom();
    if (beds > 0) {
        engine_->book();
    } else if (db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
               firm && firm->text(QStringLiteral("hqinfo")).startsWith(u'Y')) {
        w->replace(QStringLiteral("info"), xbase::value(QString()));
        engine_->writetable();
    }
    engine_->group = before;
    paint_headers();
}

void s_reser_room::ownorder()
{
    db::cursor* w = form_.session().find(k_work);
    if (!w)
        return;
    engine_->order = QStringLiteral("own");
    w->set_order(engine_->order);
    model_().reload();
    paint_headers();
    if (w->go_top() && !w->eof())
        model_().go_row(0);
}

decimal s_reser_room::returnbeds() const
{
    const db::cursor* w = form_.session().find(k_work);
    return w && w->on_row() ? w->number(QStringLiteral("beds")) : decimal(0);
}

decimal s_reser_room::returnfree() const
{
    const db::cursor* w = form_.session().find(k_work);
    return w && w->on_row() ? w->number(QStringLiteral("free")) : decimal(0);
}

void s_reser_room::skip1()
{
    db::cursor* w = form_.session().find(k_work);
    if (w && !w->eof())
        w->skip(1);
}

QString s_reser_room::cell_text(const QModelIndex& at) const
{
    QStyleOptionViewItem o;
    static_cast<room_delegate*>(itemDelegate())->initStyleOption(&o, at);
    return o.text;
}

bool s_reser_room::when()
{
    engine_->set_special();
    return true;
}

QString s_reser_room::housetype1() const
{
    db::cursor* firm = form_.session().find(QStringLiteral("s_firm"));
    return firm && firm->on_row() ? firm->text(QStringLiteral("housetype1")) : QString();
}

bool s_reser_room::bed_columns_shown() const { return housetype1().mid(1, 1) != u"Y"; }

void s_reser_room::refresh_grid()
{
    firstcall = false;
    // A path not split books for all its guests again, unless its fill-up beds are chosen
    // while their column is shown.
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    const bool split = p && p->on_row() && p->logical(QStringLiteral("split"));
    if (!split && !(engine_->group == 10 && bed_columns_shown()))
        engine_->group = 0;
    fillgrid();
    nelvgridbase::refresh_grid();
    hide_columns();
    if (on_refreshed)
        on_refreshed();
}

void s_reser_room::focusInEvent(QFocusEvent* e)
{
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) {
        recount_free();
        when();
    }
    nelvgridbase::focusInEvent(e);
}

void s_reser_room::focusOutEvent(QFocusEvent* e)
{
    nelvgridbase::focusOutEvent(e);
    search_.leave();
}

void s_reser_room::keyPressEvent(QKeyEvent* e)
{
    if (currentIndex().column() == column_of("room") && search_.key(*e))
        return;
    const int row = currentIndex().row();
    auto on_row = [&] { return row >= 0 && model_().go_row(row); };
    // a count typed over a count cell (F2 starts from the count it shows)
    if (const int g = count_column_group(currentIndex().column());
        g >= 0 && editing() && (e->key() == Qt::Key_F2 || (e->text().size() == 1 && e->text()[0].isDigit())) && on_row()) {
        groupchange(g);
        edit_count(*this, currentIndex(), e->key() == Qt::Key_F2 ? QString() : e->text());
        return;
    }
    switch (e->key()) {
    case Qt::Key_Insert:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (on_row())
            cmdin();
        return;
    case Qt::Key_Delete:
        if (on_row())
            cmdout();
        return;
    case Qt::Key_Plus:
        if (on_row())
            cmdplus();
        return;
    case Qt::Key_Minus:
        if (on_row())
            cmdminus();
        return;
    default:
        nelvgridbase::keyPressEvent(e);
    }
}

}  // namespace reservation
