// f_roomres: object, room work cursor (book_init), set_special and descriptions. The
// primitives and writetable are in f_roomres_book.cpp.
#include "engines/reservation/f_roomres.h"

#include <algorithm>
#include <map>
#include <optional>

#include <QHash>
#include <QSet>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/schema_loader.h"
#include "engines/common/keyed_reads.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres_waiting.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::common::row_fields;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

const QString alias_w = QStringLiteral("w_roomres");

// What a room's line takes from the house's room as it stands: made once with the room's
// stock and shared by the room's line of every fill, so that a fill neither copies nor
// compares it field by field.
struct room_desc {
    QString building, floor, corridor, room, rtype, supply, sanitary, descript;
    QString des_rtype, des_supply;
    long long bed = 0;
    bool operator==(const room_desc&) const = default;
};

class shared_desc {
public:
    shared_desc() : d_(none()) {}
    explicit shared_desc(room_desc d) : d_(std::make_shared<const room_desc>(std::move(d))) {}
    const room_desc& operator*() const { return *d_; }
    const room_desc* operator->() const { return d_.get(); }
    bool operator==(const shared_desc& o) const { return d_ == o.d_ || *d_ == *o.d_; }

private:
    static const std::shared_ptr<const room_desc>& none()
    {
        static const std::shared_ptr<const room_desc> blank = std::make_shared<const room_desc>();
        return blank;
    }
    std::shared_ptr<const room_desc> d_;
};

// One room of the cursor while it is built.
struct room_line {
    shared_desc desc;
    long long sparebed = 0, bgcolor = 0;
    long long freemax = 0, compare = 0, free = 0;
    int sex = 4;
    bool q_own = false, q_other = false;
    QString booked, infoothers;
    // The entries of the booked list already weighed for `booked`: the same entry again
    // adds nothing, so it is not searched for anew.
    std::vector<int> named;
    bool own = false;           // the path's own booking of the room
    decimal beds, bfill;
    std::array<decimal, 6> b{};
    QString rtypeused = QStringLiteral(" "), des_rtypeu, info, checkio, match1r, vip;
    bool fix = false, mix = false;
    int sex_own = 3;             // gender of the path's own booking

    bool operator==(const room_line&) const = default;
};

long long whole(const value& v) { return v.is_numeric() ? v.number().to_int() : 0; }
QString txt(const value& v) { return v.is_text() ? v.text() : QString(); }
// The text of a cell without a copy (the empty text for a cell of another kind).
const QString& text_of(const value& v)
{
    static const QString none;
    return v.is_text() ? v.text() : none;
}
// The entries of the booked list (a blank, the name, "/", the number without blanks) by the
// day rows' names (match1 as stored, reg), each made once: a guest's rows repeat night
// after night.
class booked_entries {
public:
    int of(const QString& name, const QString& number)
    {
        std::vector<int>& same = by_hash_[qHash(name) ^ (qHash(number) * 1000003u)];
        for (int id : same)
            if (names_[size_t(id)].first == name && names_[size_t(id)].second == number)
                return id;
        const int id = int(entries_.size());
        // copies of their own: the read's cells are refilled in place
        names_.emplace_back(QString(name.constData(), name.size()), QString(number.constData(), number.size()));
        entries_.push_back(u' ' + xbase::rtrim(name) + u'/' + QString(number).remove(u' '));
        same.push_back(id);
        return id;
    }
    const QString& entry(int id) const { return entries_[size_t(id)]; }

private:
    std::unordered_map<size_t, std::vector<int>> by_hash_;
    std::vector<std::pair<QString, QString>> names_;
    std::vector<QString> entries_;
};

// A gender code as the bookings store it (a digit in a text field).
int code_number(const QString& t) { return QStringView(t).trimmed().toInt(); }
// Beds and fill-up beds of a booking, as whole beds taken.
long long beds_taken(const decimal& beds, const decimal& bfill) { return (beds + bfill).ceiling(0).to_int(); }

// The cursor's row of a room line, by the fields' places in the cursor.
class line_rows {
public:
    explicit line_rows(const db::table_def& def)
    {
        auto at = [&](const char* f) { return size_t(def.field_index(QString::fromLatin1(f))); };
        building_ = at("building"), floor_ = at("floor"), corridor_ = at("corridor"), room_ = at("room"), bed_ = at("bed"),
        sparebed_ = at("sparebed"), rtype_ = at("rtype"), supply_ = at("supply"), sanitary_ = at("sanitary"),
        descript_ = at("descript"), bgcolorr_ = at("bgcolorr"), des_rtype_ = at("des_rtype"), des_supply_ = at("des_supply"),
        freemax_ = at("freemax"), compare_ = at("compare"), free_ = at("free"), sex_ = at("sex"), q_own_ = at("q_own"),
        q_other_ = at("q_other"), booked_ = at("booked"), infoothers_ = at("infoothers"), rtypeused_ = at("rtypeused"),
        beds_ = at("beds"), bfill_ = at("bfill"), des_rtypeu_ = at("des_rtypeu"), info_ = at("info"), fix_ = at("fix"),
        checkio_ = at("checkio"), match1r_ = at("match1r"), mix_ = at("mix");
        vip_ = def.field_index(QStringLiteral("vip"));
        for (size_t k = 0; k < 6; ++k)
            b_[k] = size_t(def.field_index(QStringLiteral("b%1").arg(k + 1)));
        for (const db::field_def& f : def.fields())
            blank_.push_back(f.blank());
    }
    std::vector<value> of(const room_line& l) const
    {
        std::vector<value> r = blank_;
        const room_desc& d = *l.desc;
        r[building_] = d.building;
        r[floor_] = d.floor;
        r[corridor_] = d.corridor;
        r[room_] = d.room;
        r[bed_] = decimal(d.bed);
        r[sparebed_] = decimal(l.sparebed);
        r[rtype_] = d.rtype;
        r[supply_] = d.supply;
        r[sanitary_] = d.sanitary;
        r[descript_] = d.descript;
        r[bgcolorr_] = decimal(l.bgcolor);
        r[des_rtype_] = d.des_rtype;
        r[des_supply_] = d.des_supply;
        r[freemax_] = decimal(l.freemax);
        r[compare_] = decimal(l.freemax);
        r[free_] = decimal(l.free);
        r[sex_] = decimal(l.sex);
        r[q_own_] = value(l.q_own);
        r[q_other_] = value(l.q_other);
        // most rooms have neither: the blank row's padded blanks stand, no text padded again
        if (!l.booked.isEmpty())
            r[booked_] = l.booked;
        if (!l.infoothers.isEmpty())
            r[infoothers_] = l.infoothers;
        r[rtypeused_] = l.rtypeused;
        if (l.own) {
            r[beds_] = l.beds;
            r[bfill_] = l.bfill;
            for (size_t k = 0; k < 6; ++k)
                r[b_[k]] = l.b[k];
            r[des_rtypeu_] = l.des_rtypeu;
            r[info_] = l.info;
            r[fix_] = value(l.fix);
            r[checkio_] = l.checkio;
            r[match1r_] = l.match1r;
            r[mix_] = value(l.mix);
            if (vip_ >= 0)
                r[size_t(vip_)] = l.vip;
        }
        return r;
    }

private:
    size_t building_, floor_, corridor_, room_, bed_, sparebed_, rtype_, supply_, sanitary_, descript_, bgcolorr_, des_rtype_,
        des_supply_, freemax_, compare_, free_, sex_, q_own_, q_other_, booked_, infoothers_, rtypeused_, beds_, bfill_,
        des_rtypeu_, info_, fix_, checkio_, match1r_, mix_;
    int vip_ = -1;
    std::array<size_t, 6> b_{};
    std::vector<value> blank_;
};


}  // namespace

int f_roomres::combine_sex(int r, int b, bool mix)
{
    if (r == 3)
        return 3;
    if (b == 3)
        return 3;
    const int bm = mix ? b + 4 : b;
    switch (bm) {
    case 1: return (r == 2 || r == 6) ? 3 : (r == 4 || r == 1 || r == 5 ? 1 : r);
    case 2: return (r == 1 || r == 5) ? 3 : (r == 4 || r == 2 || r == 6 ? 2 : r);
    case 5: return (r == 2 || r == 6) ? 3 : (r == 4 ? 5 : r);
    case 6: return (r == 1 || r == 5) ? 3 : (r == 4 ? 6 : r);
    default: return r;
    }
}

bool f_roomres::sex_fits(int room, int s, bool mix)
{
    switch (room) {
    case 1: return s != 2 && s != 3;
    case 2: return s != 1 && s != 3;
    case 3: return !((s == 1 || s == 2) && !mix);
    case 5: return !(s == 2 && !mix);
    case 6: return !(s == 1 && !mix);
    default: return true;
    }
}

f_roomres::f_roomres(engines::common::reservation_context& ctx, f_hq& hq) : ctx_(ctx), hq_(hq)
{
    w_sex.fill(u'3');
}

// The rooms as the last fill of the room cursor gave them, with the number of that fill: a
// rebuild that finds most rooms as they were hands the cursor only the rooms that differ.
struct f_roomres::room_picture {
    // The rows of the cursor changed since its last fill (a step's booking, a room taken
    // out), as the cursor's events tell them; `broken` when the cursor no longer holds the
    // fill with those changes alone (a row added, a revert, a read again, a save).
    struct changes {
        const db::cursor* cursor = nullptr;
        std::unordered_set<long long> rows;
        bool broken = true;
    };
    const db::cursor* cursor = nullptr;
    long long fill = 0;
    std::vector<room_line> lines;
    // The values each line gave its row, as the cursor shows them (made when first read,
    // empty before), and the rows in each order whose keys no booking changes ("bed",
    // "building", "room"), by tag, read from the cursor once and kept while the rooms
    // stand in their places, described alike.
    std::vector<std::vector<value>> shown;
    std::map<QString, std::vector<long long>> orders;
    std::shared_ptr<changes> changed = std::make_shared<changes>();
    // The rows' values made from the lines, for the layout `rows_of` was made for.
    std::optional<line_rows> rows_of;
    const db::table_def* rows_def = nullptr;
    // Follows the events of `w` into `changed` (once a cursor).
    void follow(db::cursor& w);
    // The record of each room number among `lines` (filled_row_of), made when first asked
    // and kept while the fills give the same rooms in the same places; `numbers_unique` false
    // when a number has two rows.
    std::optional<QHash<QString, long long>> numbers;
    bool numbers_unique = true;
    // Into the cursor: the rooms that differ from `lines` alone while the cursor holds that
    // fill, else all of them; `lines` become these.
    void write(db::cursor& w, std::vector<room_line> given);
    // The values `line` gives its row, as the cursor stores them (texts padded or cut,
    // numbers rounded).
    std::vector<value> values_of(const room_line& line, const db::table_def& def);

    // Under a picture_scope, the picture the steps work on (`on`): the fill's lines, which the
    // cursor does not hold yet while `unwritten` (it holds `lines`, an earlier fill of the same
    // rooms in the same places), each row's values as the fill gave them (made when first
    // read) and as the steps left them (empty: untouched), and the row stood on in the order
    // `tag` (0: past its end).
    struct working {
        bool on = false, unwritten = false;
        std::vector<room_line> lines;
        std::vector<std::vector<value>> given, now;
        std::vector<char> out;   // rows taken out (a caller's type limit)
        std::map<QString, std::vector<long long>> ranked;   // the orders with ranks given
        QString tag;
        long long at = 0;
    };
    working work;
    const std::vector<value>& given_row(size_t i, const db::table_def& def)
    {
        if (work.given[i].empty())
            work.given[i] = values_of(work.lines[i], def);
        return work.given[i];
    }
    // Row i as it stands, and as the steps write it.
    const std::vector<value>& row_values(size_t i, const db::table_def& def)
    {
        return work.now[i].empty() ? given_row(i, def) : work.now[i];
    }
    std::vector<value>& row_to_write(size_t i, const db::table_def& def)
    {
        if (work.now[i].empty())
            work.now[i] = given_row(i, def);
        return work.now[i];
    }
    // The steps work on `lines` from here (the fill's values made again where a line differs
    // from the picture's last fill).
    void begin_work(std::vector<room_line> lines, bool unwritten)
    {
        const size_t n = lines.size();
        if (work.lines.size() != n)
            work.given.assign(n, {});
        else
            for (size_t i = 0; i < n; ++i)
                if (!(lines[i] == work.lines[i]))
                    work.given[i].clear();
        work.lines = std::move(lines);
        work.now.assign(n, {});
        work.out.assign(n, 0);
        work.unwritten = unwritten;
        work.on = true;
        work.at = 0;
    }
};

// The house's rooms as room_lines::read_rooms builds on them: each room's line with its
// descriptions padded as the cursor holds them, its spare beds, colour and validity, in the
// rooms' order. Kept while the session keeps the rows they were made from
// (db::kept_rows_read) for the same house, cursor, language and configuration state.
struct f_roomres::room_stock {
    struct room {
        room_line line;   // the fields describe() gives
        long long sparebed = 0, bgcolor = 0;
        date from, to;
        QString number;   // the room, blanks aside
    };
    unsigned long long read = 0, config = 0;
    const db::cursor* cursor = nullptr;
    QString org, firm, language;
    std::vector<room> rooms;
    QHash<QString, size_t> at;  // room -> its first room
};

// The stored day rows of a period and the room bookings of their paths, with the stamps of
// the files they were read under.
struct f_roomres::stored_period {
    date first, last;
    QString org, firm;
    bool read = false;
    std::vector<unsigned long long> stamp;
    std::vector<std::vector<value>> day_rows;                  // in the order of a path's read
    QHash<QString, std::vector<std::vector<value>>> bookings;  // by ident, by position and room
};

f_roomres::~f_roomres() = default;

f_roomres::stored_period_scope::stored_period_scope(f_roomres& e, const date& first, const date& last)
    : e_(e), outer_(!e.period_)
{
    if (outer_) {
        e.period_ = std::make_unique<stored_period>();
        e.period_->first = first;
        e.period_->last = last;
    }
}

f_roomres::stored_period_scope::~stored_period_scope()
{
    if (outer_)
        e_.period_.reset();
}

f_roomres::waiting_reservations& f_roomres::waiting()
{
    if (!waiting_)
        waiting_ = std::make_unique<waiting_reservations>(ctx_);
    return *waiting_;
}

db::cursor& f_roomres::room_cursor()
{
    // a run of beds found it open as it began
    if (bed_run_ && w_)
        return *w_;
    if (!w_ || !ctx_.session().is_open(alias_w))
        w_ = &ctx_.session().at(alias_w);
    return *w_;
}

db::cursor& f_roomres::w_roomres()
{
    db::cursor& w = room_cursor();
    if (pictured())
        write_picture();
    return w;
}

// --- the picture of the rooms ------------------------------------------------------------

f_roomres::picture_scope::picture_scope(f_roomres& e)
    : e_(e), outer_(!e.picturing_), exceptions_(std::uncaught_exceptions())
{
    e.picturing_ = true;
}

f_roomres::picture_scope::~picture_scope() noexcept(false)
{
    if (!outer_)
        return;
    const bool write = e_.pictured() && std::uncaught_exceptions() == exceptions_;
    e_.picturing_ = false;
    if (write)
        e_.write_picture();
    else if (e_.picture_)
        e_.picture_->work.on = false;   // left by an exception: the cursor holds what its fill gave
}

bool f_roomres::pictured() const
{
    // the picture's cursor is open while the events followed tell no closing
    return picturing_ && picture_ && picture_->work.on && picture_->changed->cursor == w_;
}

bool f_roomres::steady_order(const QString& tag)
{
    static const char* const steady[] = {"bed", "building", "room"};
    return std::any_of(std::begin(steady), std::end(steady),
                       [&](const char* o) { return tag.compare(QLatin1String(o), Qt::CaseInsensitive) == 0; });
}

void f_roomres::write_picture()
{
    room_picture& p = *picture_;
    room_picture::working& k = p.work;
    k.on = false;
    db::cursor& w = room_cursor();
    if (k.unwritten) {
        p.write(w, k.lines);
        k.unwritten = false;
    }
    // the steps' values, field by field as they wrote them
    const db::table_def& def = w.def();
    for (size_t i = 0; i < k.now.size(); ++i) {
        if (k.now[i].empty())
            continue;
        const std::vector<value>& given = p.given_row(i, def);
        bool on = false;
        for (size_t f = 0; f < given.size(); ++f)
            if (!(k.now[i][f] == given[f])) {
                if (!on)
                    w.go_record(static_cast<long long>(i + 1));
                on = true;
                row_fields::put(w, int(f), k.now[i][f]);
            }
        k.now[i].clear();
    }
    for (size_t i = 0; i < k.out.size(); ++i)
        if (k.out[i]) {
            w.go_record(static_cast<long long>(i + 1));
            w.mark_deleted();
        }
    stand(k.tag, k.at);
}

void f_roomres::stand(const QString& tag, long long recno)
{
    if (pictured()) {
        picture_->work.tag = tag;
        picture_->work.at = recno;
        return;
    }
    db::cursor& w = w_roomres();
    if (w.order().compare(tag, Qt::CaseInsensitive) != 0)
        w.set_order(tag);
    if (recno > 0) {
        if (w.recno() != recno)
            w.go_record(recno);
    } else if (w.go_bottom()) {
        w.skip(1);
    }
}

void f_roomres::go_top()
{
    if (pictured())
        if (const std::vector<long long>* o = picture_order(picture_->work.tag)) {
            room_picture::working& k = picture_->work;
            const auto top = std::find_if(o->begin(), o->end(), [&](long long r) { return !k.out[size_t(r - 1)]; });
            k.at = top == o->end() ? 0 : *top;
            return;
        }
    w_roomres().go_top();
}

const std::vector<long long>* f_roomres::picture_order(const QString& tag)
{
    const QString t = tag.toLower();
    const auto it = picture_->orders.find(t);
    if (it == picture_->orders.end())
        return nullptr;
    if (ranks_clear_on_ == w_ || t == u"room")
        return &it->second;
    // The tags order by their parts: the rooms of one place ("building": building, floor,
    // corridor) or one size ("bed") stand together in the order without ranks, and a rank
    // comes before the rest of the key, so each such run is ordered by its rows' ranks,
    // rows of one rank as they stood.
    const bool by_place = t == u"building";
    const auto run_of = [&](long long r) {
        const room_row row = picture_row(r);
        return by_place ? QStringList{row.text(QStringLiteral("building")), row.text(QStringLiteral("floor")), row.text(QStringLiteral("corridor"))}
                        : QStringList{row.number(QStringLiteral("bed")).to_qstring()};
    };
    std::vector<long long> order = it->second;
    std::vector<QString> rank(order.size() + 1);
    for (long long r : order)
        rank[size_t(r)] = picture_row(r).text(QStringLiteral("rorder"));
    for (auto from = order.begin(); from != order.end();) {
        const QStringList run = run_of(*from);
        auto to = std::find_if(from + 1, order.end(), [&](long long r) { return run_of(r) != run; });
        std::stable_sort(from, to, [&](long long a, long long b) { return rank[size_t(a)] < rank[size_t(b)]; });
        from = to;
    }
    return &(picture_->work.ranked[t] = std::move(order));
}

f_roomres::room_row f_roomres::picture_row(long long recno)
{
    return room_row(*w_, picture_->row_values(size_t(recno - 1), w_->def()));
}

void f_roomres::put_on_picture(long long recno, const QString& field, const value& v)
{
    work_row(*w_, &picture_->row_to_write(size_t(recno - 1), w_->def())).put(w_->index_of(field), v);
}

void f_roomres::clear_picture_ranks()
{
    const QString rorder = QStringLiteral("rorder");
    for (long long r = 1; r <= static_cast<long long>(picture_->work.lines.size()); ++r)
        if (!picture_->work.out[size_t(r - 1)] && !picture_row(r).text(rorder).trimmed().isEmpty())
            put_on_picture(r, rorder, QString());
    ranks_clear_on_ = w_;
}

void f_roomres::rank_picture_rooms(const QStringList& rooms)
{
    QHash<QString, long long> first;   // item -> record, -1 while none passed
    for (const QString& r : rooms)
        first.insert(listed_item(r), -1);
    for (long long r : picture_->orders.at(QStringLiteral("room"))) {
        if (picture_->work.out[size_t(r - 1)])
            continue;
        const room_row row = picture_row(r);
        const auto it = first.find(row.text(QStringLiteral("room")).left(template_entry_width));
        if (it != first.end() && it.value() < 0 && (!filter || filter(row)))
            it.value() = r;
    }
    for (int i = 0; i < rooms.size(); ++i) {
        const long long r = first.value(listed_item(rooms[i]), -1);
        if (r < 0)
            continue;
        picture_->work.at = r;
        ranks_clear_on_ = nullptr;
        put_on_picture(r, QStringLiteral("rorder"), rank_text(i + 1));
    }
}

void f_roomres::rank_picture_types(const QStringList& types)
{
    ranks_clear_on_ = nullptr;
    for (const auto& [rank, type] : type_ranks(types))
        for (long long r = 1; r <= static_cast<long long>(picture_->work.lines.size()); ++r)
            if (!picture_->work.out[size_t(r - 1)] && picture_row(r).text(QStringLiteral("rtype")) == type)
                put_on_picture(r, QStringLiteral("rorder"), rank_text(rank));
}

void f_roomres::take_out_of_picture(const room_condition& cond)
{
    room_picture& p = *picture_;
    const QString room = QStringLiteral("room");
    for (long long r : p.orders.at(room)) {
        const size_t i = size_t(r - 1);
        if (!p.work.out[i] && cond(room_row(*w_, p.row_values(i, w_->def()))))
            p.work.out[i] = 1;
    }
    stand(room, 0);
    go_top();
}

bool f_roomres::filled_row_passes(long long recno, const room_condition& cond)
{
    if (pictured())
        return !picture_->work.out[size_t(recno - 1)] && cond(room_row(*w_, picture_->row_values(size_t(recno - 1), w_->def())));
    db::cursor& w = w_roomres();
    if (const std::vector<xbase::value>* filled = filled_values(w, recno))
        return cond(room_row(w, *filled));
    on_row(recno);
    return !w.is_deleted() && cond(w);
}

bool f_roomres::stands_on(const room_condition& cond)
{
    if (pictured()) {
        const long long at = picture_->work.at;
        return at > 0 && !picture_->work.out[size_t(at - 1)] && cond(room_row(*w_, picture_->row_values(size_t(at - 1), w_->def())));
    }
    db::cursor& w = w_roomres();
    return !w.is_deleted() && cond(w);
}

void f_roomres::on_row(long long recno)
{
    if (pictured())
        picture_->work.at = recno;
    else
        w_roomres().go_record(recno);
}

f_roomres::work_row f_roomres::work()
{
    if (pictured() && picture_->work.at <= 0)
        write_picture();   // past the end: the cursor's row, as it would refuse it
    if (!pictured())
        return work_row(room_cursor(), nullptr);
    return work_row(*w_, &picture_->row_to_write(size_t(picture_->work.at - 1), w_->def()));
}

xbase::decimal f_roomres::work_row::number(int field) const
{
    if (!pictured_)
        return c_.number(field);
    const value& v = (*pictured_)[size_t(field)];
    return v.is_numeric() ? v.number() : decimal();
}

QString f_roomres::work_row::text(int field) const
{
    if (!pictured_)
        return c_.text(field);
    const value& v = (*pictured_)[size_t(field)];
    return v.is_text() ? v.text() : QString();
}

bool f_roomres::work_row::logical(int field) const
{
    if (!pictured_)
        return c_.logical(field);
    const value& v = (*pictured_)[size_t(field)];
    return v.is_logical() && v.logical();
}

bool f_roomres::work_row::put(int field, const value& v)
{
    if (!pictured_)
        return row_fields::put(c_, field, v);
    value conformed = c_.def().field(field).conform(v, alias_w);
    value& held = (*pictured_)[size_t(field)];
    if (held == conformed)
        return false;
    held = std::move(conformed);
    return true;
}

f_roomres::room_row f_roomres::work_row::row() const { return pictured_ ? room_row(c_, *pictured_) : room_row(c_); }

db::cursor& f_roomres::room_bookings() { return ctx_.s_reser_hq(); }

QString f_roomres::gridchild_descript(const QString& field, const QString& code)
{
    nelv* n = ctx_.config();
    if (!n || !n->code(field, value(code)) || !n->readcode_d(QString()))
        return QStringLiteral(" ");
    return n->c_code_d().text(QStringLiteral("descript"));
}

bool f_roomres::set_special()
{
    // the series' names made once: each rebuild asks them twice
    static const engines::common::field_series b("b", 6), r("r", 6), n("n", 6), rtr("rtr", 15);
    db::cursor& p = ctx_.s_reser_p();
    bedsfocus = p.number(QStringLiteral("beds"));
    for (int k = 0; k < 6; ++k)
        bfocus[size_t(k)] = p.number(b[k + 1]);
    specialbed = true;
    for (int t = 1; t <= 15 && specialbed; ++t)
        specialbed = p.number(rtr[t]).is_zero();
    if (!k_house()) {
        specialnumber = p.number(QStringLiteral("number")).is_zero();
    } else {
        specialnumber = p.number(QStringLiteral("bedsbooked")) >= p.number(QStringLiteral("number"));
        for (int k = 1; k <= 6 && specialnumber; ++k)
            specialnumber = p.number(r[k]) >= p.number(n[k]);
    }
    return true;
}

// The room lines of one rebuild of the work cursor: the house's rooms valid for the stay,
// what other bookings leave free of them night by night, the path's own bookings, then
// one fill of the cursor.
class f_roomres::room_lines {
public:
    explicit room_lines(f_roomres& e);
    // The lines of every room (null), or of `rooms` and the path's own rooms only, counted.
    void count(const QStringList* rooms);
    // Into the cursor: the rooms that differ from `kept` alone while the cursor holds that
    // fill, else all of them; `kept` becomes this fill.
    void fill(db::cursor& w, room_picture& kept);
    // Into the picture, not the cursor, while the cursor holds a fill of the same rooms in the
    // same places, described alike, whose orders `order` and the other steady ones are kept:
    // false, and nothing taken, otherwise.
    bool into_picture(const db::cursor& w, room_picture& kept, const QString& order);

private:
    friend class f_roomres::night_count;
    // A booking of the path as the host's buffer holds it.
    struct own_booking {
        QString room, rtypeused, info, checkio, match1r, sex;
        decimal beds, bfill;
        std::array<decimal, 6> b{};
        bool fix = false, mix = false;
    };
    void read_own_bookings(const QStringList* rooms);
    void read_rooms();
    void count_other_bookings();
    void add_own_bookings();
    bool house_closed() const;
    const room_stock& stock();
    const QString& descript(const QString& field, const QString& code);
    room_desc describe(const std::vector<value>& r);
    room_line& own_line(const QString& room);
    void take_own_booking(room_line& l, const own_booking& c);

    f_roomres& e_;
    db::session& s_;
    db::cursor& firm_;
    db::cursor& head_;
    db::cursor& path_;
    const QString org_, hfirm_;
    date today_;
    int hour_ = 0;
    const date arrival_, departure_;
    const long long nights_;
    const QString ident_;
    const decimal position_;
    const QString guest_r_;
    const bool keeps_numbers_;
    std::vector<room_line> lines_;
    QHash<QString, size_t> at_;  // room (padded) -> line
    // Descriptions are looked up once per code, not once per room.
    std::map<std::pair<QString, QString>, QString> descriptions_;
    const room_stock* stock_ = nullptr;
    // The rooms not valid for the whole stay (their stock rooms), for an own booking found
    // in one of them.
    std::map<QString, size_t> room_rows_;
    std::vector<own_booking> own_;
    // The rooms counted (codes, blanks aside), when not all of them.
    std::optional<QSet<QString>> only_;
};

// Other bookings, night by night: a room's free beds are its capacity less the most that
// other bookings hold on any one night of the stay. A path books a room at most once, so
// the order of its rooms is left to the index (no sort of the joined rows). Within a night
// the day's preset gender comes first, then the stored bookings, then (with pending_paths)
// the reservation's other paths as the buffers hold them.
class f_roomres::night_count {
public:
    explicit night_count(room_lines& r);
    void read_preset_genders();
    void add_pending_paths();
    void add_pending_reservations();
    void read_day_rows();
    void read_path_bookings();
    void walk_nights();
    void settle_free_beds();

private:
    using room_booking = std::tuple<size_t, decimal, decimal, QString, int, bool>;
    // The reservation's other paths, their nights and rooms as they stand in the buffers.
    struct pending_path {
        long long from, to;  // night indexes, to exclusive
        std::vector<room_booking> rooms;
        QString who;         // the entry of the booked list
        bool allotment = false;
    };
    // A day row of the window: its night, its path and its entry of the booked list.
    struct day_rec {
        long long k;
        int path;
        int who;          // the entry of the booked list (bookings)
        bool allotment;
        bool other_guest; // allotment of another guest number than the reservation's
    };
    struct path_bookings {
        long long position;
        std::vector<room_booking> rooms;
    };

    long long night_of(const date& d) const { return static_cast<long long>(d - r_.arrival_); }
    void take(long long k, size_t i, const decimal& beds, const decimal& bfill, const QString& who, const QString& info,
              int sex, bool mix);
    // A reservation's paths other than `skip` (0: none) that share nights with this path,
    // with their room bookings.
    void add_paths(const waiting_reservations::entry& e, long long skip, const QString& who, bool allotment);
    bool counts_day_row(const std::vector<value>& row) const;
    int path_of(const QString& rid, long long pos);
    // The stored rows of the scope's period when it holds this path's nights, read when
    // they are not yet or their files changed; null without such a period.
    const stored_period* period_rows();
    void take_day_row(const std::vector<value>& row);
    void take_path_booking(const std::vector<value>& row);
    void finish_night(long long k);
    void advance_to(long long k);

    room_lines& r_;
    const f_roomres::policy& rules_;
    const date last_;
    const size_t nrooms_;
    std::vector<long long> used_;
    // Preset genders per night.
    std::vector<std::vector<std::pair<size_t, int>>> status_;
    std::vector<pending_path> pending_;
    // Other reservations whose bookings wait in this session's buffers, in their key order
    // (that of the waiting bookings), each once.
    std::vector<QString> others_;
    long long cur_ = -1;
    // The window's day rows first, then the room bookings of their paths, each path's
    // once: a path's booking serves every night it spends in the window, where a join
    // would look it up again for each of its day rows.
    std::vector<day_rec> recs_;
    std::vector<path_bookings> paths_;
    const stored_period* period_ = nullptr;
    QHash<QString, std::vector<int>> paths_of_;  // ident -> paths
    std::vector<QString> idents_;                // in the order met
    booked_entries entries_;
};

void f_roomres::take_fill(db::cursor& w, room_lines& lines, bool whole)
{
    room_picture& p = *picture_;
    p.work.on = false;   // a fill leaves nothing of the steps before it
    ranks_clear_on_ = &w;   // a fill leaves every rank blank
    if (whole && picturing_ && lines.into_picture(w, p, order))
        return;
    lines.fill(w, p);
    if (!whole || !picturing_ || !steady_order(order))
        return;
    // the orders the walks take, read from the cursor that holds the fill now
    for (const char* t : {"bed", "building", "room"})
        if (!filled_order(QString::fromLatin1(t)))
            return;
    p.begin_work(p.lines, false);
}

bool f_roomres::book_init() { return book_init_of(nullptr); }

bool f_roomres::book_init(const QStringList& rooms) { return book_init_of(&rooms); }

bool f_roomres::book_init_of(const QStringList* rooms)
{
    const nelv::call lookups(ctx_.config());
    wrongquota = wrongsex = overbooked = false;
    db::cursor& w = open_room_cursor();
    keep_position_key(w);
    read_group_genders();

    room_lines lines(*this);
    lines.count(rooms);
    if (!picture_)
        picture_ = std::make_unique<room_picture>();
    take_fill(w, lines, rooms == nullptr);
    if (pictured()) {
        stand(order, 0);
        go_top();
    } else {
        w.set_order(order);
        w.go_top();
    }
    if (key_from_fill_) {
        key_from_fill_ = false;
        keep_position_key(w);
    }
    return true;
}

bool f_roomres::count_own_rooms()
{
    const nelv::call lookups(ctx_.config());
    wrongquota = wrongsex = overbooked = false;
    const QStringList none;
    room_lines lines(*this);
    lines.count(&none);
    return overbooked;
}

// The cursor, made once per session and reused with whatever layout it has.
db::cursor& f_roomres::open_room_cursor()
{
    db::session& s = ctx_.session();
    db::cursor* w = s.find(alias_w);
    if (!w) {
        if (nelv* n = ctx_.config()) {
            const value d = n->default_value(QStringLiteral("order"), value(QString()));
            if (n->default_st && d.is_text())
                order = xbase::rtrim(d.text());
        }
        for (QString& t : w_des_sex)
            t.clear();
        w = &s.create_work(alias_w, QStringLiteral("w_room"), {db::field_def::text(QStringLiteral("rorder"), 3), db::field_def::text(QStringLiteral("vip"), 3)},
                           {{QStringLiteral("room"), QStringLiteral("room"), {}, false, {}},
                            {QStringLiteral("bfill"), QStringLiteral("bfill"), {}, false, {}},
                            {QStringLiteral("building"), QStringLiteral("building+floor+corridor+rorder+room"), {}, false, {}},
                            {QStringLiteral("bed"), QStringLiteral("STR(bed,2,0)+rorder+rtype+room"), {}, false, {}},
                            {QStringLiteral("free"), QStringLiteral("IIF(free>0,'   0','  -1')+room"), {}, false, {}},
                            {QStringLiteral("own"), QStringLiteral("IIF(beds+bfill>0,'   0','  -1')+room"), {}, false, {}}});
        w->set_buffering(db::buffering::table);
        key = QStringLiteral("N");
    }
    w_ = w;
    return *w;
}

// The position key of the current row, for a host that wants to stand there again.
void f_roomres::keep_position_key(const db::cursor& c)
{
    const bool on_picture = pictured() && picture_->work.at > 0;
    const room_row w = on_picture ? room_row(c, picture_->row_values(size_t(picture_->work.at - 1), c.def())) : room_row(c);
    if (key.startsWith(QLatin1String("X#X"))) {
        key = QStringLiteral("N");
    } else if (on_picture || (!pictured() && c.on_row())) {
        const QString o = order;
        auto f = [&](const char* n) { return w.text(QString::fromLatin1(n)); };
        if (o == u"room")
            key = f("room");
        else if (o == u"building")
            key = f("building") + f("floor") + f("corridor") + f("room");
        else if (o == u"bed")
            key = row_fields::str(w.number(QStringLiteral("bed")), 2) + f("rtype") + f("room");
        else if (o == u"free")
            key = (w.number(QStringLiteral("free")) > 0 ? QStringLiteral("   0") : QStringLiteral("  -1")) + f("room");
        else
            key = QStringLiteral("N");
    } else {
        key = QStringLiteral("N");
    }
}

// Genders of the guest groups.
void f_roomres::read_group_genders()
{
    w_sex.fill(u'3');
    if (nelv* n = ctx_.config(); n && n->code(QStringLiteral("sex"), value(data::schema_loader::blank_of(QStringLiteral("c_code"), QStringLiteral("code"))))) {
        const QString c = n->control();
        for (int k = 0; k < 6; ++k)
            w_sex[size_t(k)] = k < c.size() ? c[k] : u' ';
    }
    for (int k : {1, 2, 3, 5, 6})
        w_des_sex[size_t(k - 1)] = gridchild_descript(QStringLiteral("sex"), QString::number(k));
    w_des_sex[3].clear();
}

void f_roomres::room_lines::count(const QStringList* rooms)
{
    // The rooms, the other bookings (a seek of each reservation whose bookings wait in the
    // buffers) and the own ones read one state of the files under one lock, not a lock and
    // a check of the files at every statement.
    const db::read_transaction reading(s_);
    read_own_bookings(rooms);
    read_rooms();
    if (!e_.noroomcheck)
        count_other_bookings();
    add_own_bookings();
}

f_roomres::room_lines::room_lines(f_roomres& e)
    : e_(e),
      s_(e.ctx_.session()),
      firm_(e.ctx_.s_firm()),
      head_(e.ctx_.s_reser()),
      path_(e.ctx_.s_reser_p()),
      org_(firm_.text(QStringLiteral("org"))),
      hfirm_(firm_.text(QStringLiteral("firm"))),
      arrival_(path_.day(QStringLiteral("arrival"))),
      departure_(path_.day(QStringLiteral("departure"))),
      nights_(path_.number(QStringLiteral("nights")).to_int()),
      ident_(head_.text(QStringLiteral("ident"))),
      position_(path_.number(QStringLiteral("position"))),
      guest_r_(head_.text(QStringLiteral("guest_r"))),
      keeps_numbers_(firm_.text(QStringLiteral("hqinfo")).startsWith(u'Y'))
{
    const QDateTime now = os::clock::now();
    today_ = date::from_qdate(now.date());
    hour_ = now.time().hour();
}

// The closings and the rooms change seldom: the session keeps their rows while their
// tables' change counts stand, so a run of rebuilds (the optimiser's, the automatic
// allocation's) reads them once, not once a path.
bool f_roomres::room_lines::house_closed() const
{
    const auto& rows = s_.kept_rows(QStringLiteral("SELECT dfrom, dto FROM s_closed WHERE org = ? AND firm = ?"), {org_, hfirm_});
    return std::any_of(rows.begin(), rows.end(), [&](const std::vector<value>& r) {
        const date from = r[0].as_date(), to = r[1].as_date();
        return (to.empty() || !(to < arrival_)) && !(departure_ < from.add_days(1));
    });
}

const QString& f_roomres::room_lines::descript(const QString& field, const QString& code)
{
    auto it = descriptions_.find({field, code});
    if (it == descriptions_.end()) {
        // padded as the cursor's description field holds it: padded once per code, not per room
        QString d = e_.gridchild_descript(field, code);
        if (e_.w_)
            d = e_.w_->padded(QStringLiteral("des_") + field, d);
        it = descriptions_.emplace(std::make_pair(field, code), std::move(d)).first;
    }
    return it->second;
}

room_desc f_roomres::room_lines::describe(const std::vector<value>& r)
{
    room_desc l;
    l.building = txt(r[0]);
    l.floor = txt(r[1]);
    l.corridor = txt(r[2]);
    l.room = txt(r[3]);
    l.bed = whole(r[4]);
    l.rtype = txt(r[6]);
    l.supply = txt(r[7]);
    l.sanitary = txt(r[8]);
    l.descript = txt(r[9]);
    l.des_rtype = descript(QStringLiteral("rtype"), l.rtype);
    l.des_supply = descript(QStringLiteral("supply"), l.supply);
    return l;
}

// The house's rooms, described once while their kept rows, the cursor and the
// configuration stand: a run of allocations (an import's bookings) describes them once.
const f_roomres::room_stock& f_roomres::room_lines::stock()
{
    const auto& rows = s_.kept_rows(QStringLiteral("SELECT building, floor, corridor, room, bed, sparebed, rtype, supply, sanitary, "
                                                   "descript, bgcolor, dfrom, dto FROM s_room WHERE org = ? AND firm = ? ORDER BY room"),
                                    {org_, hfirm_});
    const unsigned long long read = db::kept_rows_read(s_);
    nelv* n = e_.ctx_.config();
    const unsigned long long state = n ? n->config_state() : 1;  // 0: nothing kept
    const QString& language = framework::g().inst.g_language;
    std::unique_ptr<room_stock>& k = e_.stock_;
    if (k && state != 0 && k->config == state && k->read == read && k->cursor == e_.w_ && k->org == org_ && k->firm == hfirm_
        && k->language == language)
        return *k;
    k = std::make_unique<room_stock>();
    k->rooms.reserve(rows.size());
    for (const std::vector<value>& r : rows) {
        room_stock::room& room = k->rooms.emplace_back();
        room.line.desc = shared_desc(describe(r));
        room.sparebed = whole(r[5]);
        room.bgcolor = whole(r[10]);
        room.from = r[11].as_date();
        room.to = r[12].as_date();
        const QString& number = room.line.desc->room;
        room.number = number.trimmed();
        if (!k->at.contains(number))  // a room listed twice: its first row
            k->at.insert(number, k->rooms.size() - 1);
    }
    k->read = read;
    // what the lookups read is of the state after them
    k->config = state == 0 || !n ? state : n->config_state();
    k->cursor = e_.w_;
    k->org = org_;
    k->firm = hfirm_;
    k->language = language;
    return *k;
}

// The rooms valid for the whole stay, each with all of its beds free (none while the house
// is closed on a day of the stay).
void f_roomres::room_lines::read_rooms()
{
    const bool closed = house_closed();
    stock_ = &stock();
    const std::vector<room_stock::room>& rooms = stock_->rooms;
    lines_.reserve(rooms.size());
    for (size_t k = 0; k < rooms.size(); ++k) {
        const room_stock::room& r = rooms[k];
        if (only_ && !only_->contains(r.number))
            continue;
        if (!(r.from.empty() || !(arrival_ < r.from)) || !(r.to.empty() || !(r.to.add_days(1) < departure_))) {
            room_rows_.emplace(r.line.desc->room, k);
            continue;
        }
        room_line& l = lines_.emplace_back(r.line);
        l.sparebed = r.sparebed;
        l.bgcolor = r.bgcolor;
        l.freemax = l.compare = l.free = closed ? 0 : l.desc->bed;
    }
    if (lines_.size() == rooms.size()) {
        at_ = stock_->at;  // every room: the places are the stock's
        return;
    }
    for (size_t i = 0; i < lines_.size(); ++i)
        if (!at_.contains(lines_[i].desc->room))  // a room listed twice: its first row holds the count
            at_.insert(lines_[i].desc->room, i);
}

// Counted only for a stay within the house's limit of nights.
void f_roomres::room_lines::count_other_bookings()
{
    if (!(nights_ <= firm_.number(QStringLiteral("showf_r")).to_int() && nights_ > 0))
        return;
    night_count count(*this);
    count.read_preset_genders();
    count.add_pending_paths();
    count.add_pending_reservations();
    count.read_day_rows();
    count.read_path_bookings();
    count.walk_nights();
    count.settle_free_beds();
}

f_roomres::night_count::night_count(room_lines& r)
    : r_(r),
      rules_(r.e_.rules),
      last_(r.arrival_.add_days(r.nights_ - 1)),
      nrooms_(r.lines_.size()),
      used_(static_cast<size_t>(r.nights_) * nrooms_, 0),
      status_(static_cast<size_t>(r.nights_))
{
}

void f_roomres::night_count::read_preset_genders()
{
    r_.s_.read_rows(QStringLiteral("SELECT regdate, room, sex FROM s_rstatus WHERE org = ? AND firm = ? AND rstype = 'G' "
                                   "AND regdate >= ? AND regdate <= ?"),
                    {r_.org_, r_.hfirm_, r_.arrival_, last_}, [&](const std::vector<value>& row) {
                        const long long k = night_of(row[0].as_date());
                        auto it = r_.at_.constFind(text_of(row[1]));
                        const int sx = int(whole(row[2]));
                        if (k < 0 || k >= r_.nights_ || it == r_.at_.cend())
                            return true;
                        if (sx == 1 || sx == 2 || sx == 5 || sx == 6 || (sx == 3 && rules_.status_mixed))
                            status_[size_t(k)].emplace_back(it.value(), sx);
                        return true;
                    });
}

// `who` is the entry of the booked list (a blank, the name, "/", the number); null when the
// caller has weighed it already.
void f_roomres::night_count::take(long long k, size_t i, const decimal& beds, const decimal& bfill, const QString& who,
                                  const QString& info, int sex, bool mix)
{
    room_line& l = r_.lines_[i];
    used_[size_t(k) * nrooms_ + i] += beds_taken(beds, bfill);
    if (!who.isNull() && !l.booked.contains(QStringView(who).mid(1)))
        l.booked += who;
    if (r_.keeps_numbers_) {
        const QString nums = u'#' + xbase::rtrim(info);
        if (!l.infoothers.contains(nums))
            l.infoothers += nums;
    }
    const int merged = combine_sex(l.sex, sex, mix);
    l.sex = (rules_.bedless_no_gender && l.desc->bed == 0 && sex != 3) ? 4 : merged;
}

// The paths of a reservation other than `skip` (0: none) with their rooms, counted for the
// nights they share with this path.
void f_roomres::night_count::add_paths(const waiting_reservations::entry& e, long long skip, const QString& who,
                                       bool allotment)
{
    std::map<long long, size_t> by_position;
    for (const waiting_reservations::path& p : e.paths) {
        if (p.position == skip)
            continue;
        const long long from = std::max(0LL, night_of(p.arrival));
        const long long to = std::min(r_.nights_, night_of(p.arrival) + p.nights);
        if (from < to) {
            by_position.emplace(p.position, pending_.size());
            pending_.push_back({from, to, {}, who, allotment});
        }
    }
    if (by_position.empty())
        return;
    for (const waiting_reservations::booking& b : e.bookings) {
        auto pp = by_position.find(b.position);
        auto it = r_.at_.constFind(b.room);
        if (pp != by_position.end() && it != r_.at_.cend())
            pending_[pp->second].rooms.emplace_back(it.value(), b.beds, b.bfill, b.info, b.sex, b.mix);
    }
}

// The reservation's other paths, as the buffers hold them, when the policy asks.
void f_roomres::night_count::add_pending_paths()
{
    const db::cursor& head = r_.head_;
    const bool own_allotment = head.text(QStringLiteral("quota")) == u"0";
    const bool own_reduced = head.text(QStringLiteral("reduce_q")) == u"U";
    const QString own_entry = u' ' + xbase::rtrim(head.text(QStringLiteral("match1"))) + u'/'
                              + head.text(QStringLiteral("reg")).remove(u' ');
    if (!rules_.pending_paths || own_reduced)
        return;
    // The own reservation changes as it is allocated: read each time, not kept.
    const std::vector<xbase::value> reservation{r_.org_, r_.hfirm_, r_.ident_};
    const long long skip = r_.position_.to_int();
    waiting_reservations::entry own;
    waiting_reservations::read_paths(r_.e_.ctx_, reservation, own);
    const bool shares_nights = std::any_of(own.paths.begin(), own.paths.end(), [&](const waiting_reservations::path& p) {
        return p.position != skip && std::max(0LL, night_of(p.arrival)) < std::min(r_.nights_, night_of(p.arrival) + p.nights);
    });
    if (shares_nights)
        waiting_reservations::read_bookings(r_.e_.ctx_, reservation, own);
    add_paths(own, skip, own_entry, own_allotment);
}

// Other reservations whose bookings wait in this session's buffers count as the buffers
// hold them, their stored rows not at all.
void f_roomres::night_count::add_pending_reservations()
{
    if (!rules_.pending_reservations)
        return;
    waiting_reservations& kept = r_.e_.waiting();
    kept.begin_fill();
    // the waiting bookings come by (org, firm, ident): the house's idents sorted, each once
    for (const auto& [key, rows] : kept.waiting_bookings())
        if (key[0] == r_.org_ && key[1] == r_.hfirm_ && key[2] != r_.ident_)
            others_.push_back(key[2]);
    const framework::house_key house(r_.org_, r_.hfirm_);
    for (const QString& rid : others_) {
        const waiting_reservations::entry& e = kept.of(house, rid);
        if (e.counted)
            add_paths(e, 0, e.who, false);
    }
}

// Whether a day row of the window holds beds against this path: not an allotment released
// by now, not a reduced one, not this path (nor the reservation's other paths when the
// buffers count them), not a reservation the buffers count.
bool f_roomres::night_count::counts_day_row(const std::vector<value>& row) const
{
    const date day = row[0].as_date();
    const bool allotment = text_of(row[2]) == u"0";
    if (allotment) {
        const long long qdays = whole(row[3]), qhours = whole(row[4]);
        if (qdays != 0 || qhours != 0) {
            const date release = day.add_days(-qdays);
            if (release < r_.today_ || (release == r_.today_ && qhours <= r_.hour_))
                return false;
        }
    }
    if (text_of(row[5]) == u"U")
        return false;
    const QString& rid = text_of(row[6]);
    if (rid == r_.ident_ && (rules_.pending_paths || row[7].number() == r_.position_))
        return false;
    if (!others_.empty() && std::binary_search(others_.begin(), others_.end(), rid))
        return false;
    return true;
}

// The path (ident, position) of the window, added when first met.
int f_roomres::night_count::path_of(const QString& rid, long long pos)
{
    auto found = paths_of_.find(rid);
    if (found == paths_of_.end()) {
        idents_.emplace_back(rid.constData(), rid.size());  // a copy of its own: the cell is refilled in place
        found = paths_of_.insert(idents_.back(), {});
    }
    for (int p : found.value())
        if (paths_[size_t(p)].position == pos)
            return p;
    const int path = int(paths_.size());
    paths_.push_back({pos, {}});
    found.value().push_back(path);
    return path;
}

namespace {

const QString day_rows_sql = QStringLiteral("SELECT regdate, guest_r, quota, qdays, qhours, reduce_q, ident, position, match1, reg "
                                            "FROM s_reser_d WHERE org = ? AND firm = ? AND regdate >= ? AND regdate <= ? "
                                            "ORDER BY regdate, guest_r, quota, ident, position");
const QString path_bookings_sql = QStringLiteral("SELECT ident, position, room, beds, bfill, info, sex, mix FROM s_reser_hq "
                                                 "WHERE org = ? AND firm = ? AND ident IN (%1) ORDER BY ident, position, room");

// A read row kept past the read: texts of its own (the read refills its cells in place).
std::vector<value> kept_row(const std::vector<value>& row)
{
    std::vector<value> out;
    out.reserve(row.size());
    for (const value& v : row)
        out.push_back(v.is_text() ? value(QString(v.text().constData(), v.text().size())) : v);
    return out;
}

}  // namespace

const f_roomres::stored_period* f_roomres::night_count::period_rows()
{
    stored_period* p = r_.e_.period_.get();
    if (!p || r_.arrival_ < p->first || p->last < last_)
        return nullptr;
    std::vector<unsigned long long> stamp{db::data_stamp(r_.s_, r_.e_.ctx_.s_reser_d()),
                                          db::data_stamp(r_.s_, r_.e_.room_bookings())};
    if (p->read && p->stamp == stamp && p->org == r_.org_ && p->firm == r_.hfirm_)
        return p;
    p->read = false;
    p->day_rows.clear();
    p->bookings.clear();
    std::vector<QString> idents;
    QSet<QString> met;
    r_.s_.read_rows(day_rows_sql, {r_.org_, r_.hfirm_, p->first, p->last}, [&](const std::vector<value>& row) {
        p->day_rows.push_back(kept_row(row));
        const QString& rid = text_of(p->day_rows.back()[6]);
        if (!met.contains(rid)) {
            met.insert(rid);
            idents.push_back(rid);
        }
        return true;
    });
    engines::common::read_by_keys(r_.s_, path_bookings_sql, {value(r_.org_), value(r_.hfirm_)}, idents, 500,
                                  [&](const std::vector<value>& row) {
                                      p->bookings[text_of(row[0])].push_back(kept_row(row));
                                      return true;
                                  });
    p->org = r_.org_;
    p->firm = r_.hfirm_;
    p->stamp = std::move(stamp);
    p->read = true;
    return p;
}

void f_roomres::night_count::take_day_row(const std::vector<value>& row)
{
    const long long k = night_of(row[0].as_date());
    if (k < 0 || k >= r_.nights_ || !counts_day_row(row))
        return;
    const bool allotment = text_of(row[2]) == u"0";
    const int path = path_of(text_of(row[6]), whole(row[7]));
    recs_.push_back({k, path, allotment ? -1 : entries_.of(text_of(row[8]), text_of(row[9])), allotment,
                     allotment && text_of(row[1]) != r_.guest_r_});
}

void f_roomres::night_count::read_day_rows()
{
    period_ = period_rows();
    if (period_) {
        // the period's rows come by night: those of this path's nights alone are taken
        const std::vector<std::vector<value>>& rows = period_->day_rows;
        auto it = std::lower_bound(rows.begin(), rows.end(), r_.arrival_,
                                   [](const std::vector<value>& row, const date& d) { return row[0].as_date() < d; });
        for (; it != rows.end() && !(last_ < (*it)[0].as_date()); ++it)
            take_day_row(*it);
        return;
    }
    r_.s_.read_rows(day_rows_sql, {r_.org_, r_.hfirm_, r_.arrival_, last_}, [&](const std::vector<value>& row) {
        take_day_row(row);
        return true;
    });
}

void f_roomres::night_count::take_path_booking(const std::vector<value>& row)
{
    auto found = paths_of_.constFind(text_of(row[0]));
    auto room = r_.at_.constFind(text_of(row[2]));
    if (found == paths_of_.cend() || room == r_.at_.cend())
        return;
    const long long pos = whole(row[1]);
    for (int p : found.value())
        if (paths_[size_t(p)].position == pos) {
            const QString& info = text_of(row[5]);
            paths_[size_t(p)].rooms.emplace_back(room.value(), row[3].number(), row[4].number(), QString(info.constData(), info.size()),
                                                 code_number(text_of(row[6])), row[7].logical());
        }
}

// The paths' room bookings, 500 guest idents to a statement (or those of the period kept).
void f_roomres::night_count::read_path_bookings()
{
    if (period_) {
        for (const QString& rid : idents_)
            if (auto it = period_->bookings.constFind(rid); it != period_->bookings.cend())
                for (const std::vector<value>& row : it.value())
                    take_path_booking(row);
        return;
    }
    engines::common::read_by_keys(r_.s_, path_bookings_sql, {value(r_.org_), value(r_.hfirm_)}, idents_, 500,
                                  [&](const std::vector<value>& row) {
                                      take_path_booking(row);
                                      return true;
                                  });
}

// The buffered paths' bookings of night `k`, after its stored ones.
void f_roomres::night_count::finish_night(long long k)
{
    if (k < 0)
        return;
    for (const pending_path& pp : pending_)
        if (k >= pp.from && k < pp.to)
            for (const auto& [i, beds, bfill, info, sex, mix] : pp.rooms) {
                if (pp.allotment)
                    r_.lines_[i].q_own = true;
                else
                    take(k, i, beds, bfill, pp.who, info, sex, mix);
            }
}

// Closes the nights before `k` and opens each next one with its preset genders.
void f_roomres::night_count::advance_to(long long k)
{
    while (cur_ < k) {
        finish_night(cur_);
        ++cur_;
        for (const auto& [i, sx] : status_[size_t(cur_)])
            r_.lines_[i].sex = sx;
    }
}

void f_roomres::night_count::walk_nights()
{
    for (const day_rec& d : recs_) {
        advance_to(d.k);
        for (const auto& [i, beds, bfill, info, sex, mix] : paths_[size_t(d.path)].rooms) {
            room_line& l = r_.lines_[i];
            if (d.allotment) {
                (d.other_guest ? l.q_other : l.q_own) = true;
                continue;
            }
            // A guest's rows repeat night after night in the same room: its entry is
            // weighed once per room.
            QString who;
            if (std::find(l.named.begin(), l.named.end(), d.who) == l.named.end()) {
                l.named.push_back(d.who);
                who = entries_.entry(d.who);
            }
            take(d.k, i, beds, bfill, who, info, sex, mix);
        }
    }
    advance_to(r_.nights_ - 1);
    finish_night(r_.nights_ - 1);
}

// A room keeps free what its fullest night leaves.
void f_roomres::night_count::settle_free_beds()
{
    for (size_t i = 0; i < nrooms_; ++i) {
        long long most = 0;
        for (long long k = 0; k < r_.nights_; ++k)
            most = std::max(most, used_[size_t(k) * nrooms_ + i]);
        room_line& l = r_.lines_[i];
        l.free = std::min(l.free, l.freemax - most);
    }
}

// The line of `room`; a room not valid for the whole stay gets one for the own booking.
room_line& f_roomres::room_lines::own_line(const QString& room)
{
    auto it = at_.constFind(room);
    if (it == at_.cend()) {
        room_line l;
        if (auto rr = room_rows_.find(room); rr != room_rows_.end()) {
            l = stock_->rooms[rr->second].line;
            l.freemax = l.compare = l.free = l.desc->bed;
        } else {
            room_desc d;
            d.room = room;
            l.desc = shared_desc(std::move(d));
        }
        it = at_.insert(room, lines_.size());
        lines_.push_back(std::move(l));
    }
    return lines_[it.value()];
}

// One own booking into its line, with what it finds against the room.
void f_roomres::room_lines::take_own_booking(room_line& l, const own_booking& c)
{
    l.own = true;
    l.beds = c.beds;
    l.bfill = c.bfill;
    l.b = c.b;
    l.rtypeused = c.rtypeused;
    l.info = c.info;
    l.fix = c.fix;
    l.checkio = c.checkio;
    l.mix = c.mix;
    l.match1r = c.match1r.left(57);
    l.vip = c.match1r.mid(57, 3);
    l.sex_own = int(c.sex.trimmed().toInt());
    l.des_rtypeu = descript(QStringLiteral("rtype"), l.rtypeused);
    l.free -= beds_taken(l.beds, l.bfill);
    if (l.beds > 0 && l.q_other && !l.q_own)
        e_.wrongquota = true;
    if (l.free + l.sparebed < 0
        || (l.desc->bed == 0 && l.sparebed == 0 && (l.beds + l.bfill).is_zero() && l.fix && !l.booked.isEmpty()))
        e_.overbooked = true;
    if (l.sex != 4 && !sex_fits(l.sex, l.sex_own, l.mix))
        e_.wrongsex = true;
}

// The path's own bookings, as the host's buffer holds them; with `rooms`, the rooms counted
// are those and the own ones.
void f_roomres::room_lines::read_own_bookings(const QStringList* rooms)
{
    db::cursor& hq = e_.room_bookings();
    db::order_guard keep(hq);
    hq.set_order(QStringLiteral("lkey"));
    hq.scan_key({xbase::value(org_), xbase::value(hfirm_), xbase::value(ident_), xbase::value(position_)}, [&](db::cursor& c) {
        own_booking& o = own_.emplace_back();
        o.room = c.text(QStringLiteral("room"));
        o.beds = c.number(QStringLiteral("beds"));
        o.bfill = c.number(QStringLiteral("bfill"));
        for (int k = 0; k < 6; ++k)
            o.b[size_t(k)] = c.number(QStringLiteral("b%1").arg(k + 1));
        o.rtypeused = c.text(QStringLiteral("rtypeused"));
        o.info = c.text(QStringLiteral("info"));
        o.fix = c.logical(QStringLiteral("fix"));
        o.checkio = c.text(QStringLiteral("checkio"));
        o.mix = c.logical(QStringLiteral("mix"));
        o.match1r = c.text(QStringLiteral("match1r"));
        o.sex = c.text(QStringLiteral("sex"));
        return true;
    });
    if (!rooms)
        return;
    only_.emplace();
    for (const QString& r : *rooms)
        only_->insert(r.trimmed());
    for (const own_booking& o : own_)
        only_->insert(o.room.trimmed());
}

void f_roomres::room_lines::add_own_bookings()
{
    for (const own_booking& o : own_)
        take_own_booking(own_line(o.room), o);
}


void f_roomres::room_picture::follow(db::cursor& w)
{
    if (changed->cursor == &w)
        return;
    changed = std::make_shared<changes>();
    changed->cursor = &w;
    auto id = std::make_shared<int>(0);
    *id = w.listen([keeper = std::weak_ptr<changes>(changed), c = &w, id](const db::cursor_event& e) {
        const std::shared_ptr<changes> k = keeper.lock();
        if (!k) {
            if (e.kind != db::event_kind::closed)
                c->unlisten(*id);
            return;
        }
        switch (e.kind) {
        case db::event_kind::moved:
        case db::event_kind::order_changed:
            return;
        case db::event_kind::field_replaced:
        case db::event_kind::row_state:
            if (e.recno > 0)
                k->rows.insert(e.recno);
            else
                k->broken = true;  // a row added
            return;
        case db::event_kind::closed:
            k->cursor = nullptr;
            k->broken = true;
            return;
        default:
            k->broken = true;
            return;
        }
    });
}

void f_roomres::room_lines::fill(db::cursor& w, room_picture& kept) { kept.write(w, std::move(lines_)); }

bool f_roomres::room_lines::into_picture(const db::cursor& w, room_picture& kept, const QString& order)
{
    const auto kept_order = [&](const QString& t) { return kept.orders.count(t.toLower()) > 0; };
    const bool holds = kept.cursor == &w && kept.fill != 0 && kept.fill == w.fill_number() && kept.lines.size() == lines_.size()
                       && steady_order(order) && kept_order(order) && kept_order(QStringLiteral("bed"))
                       && kept_order(QStringLiteral("building")) && kept_order(QStringLiteral("room"))
                       && std::equal(lines_.begin(), lines_.end(), kept.lines.begin(),
                                     [](const room_line& a, const room_line& b) { return a.desc == b.desc; });
    if (!holds)
        return false;
    kept.begin_work(std::move(lines_), true);
    return true;
}

void f_roomres::room_picture::write(db::cursor& w, std::vector<room_line> given)
{
    const line_rows row(w.def());
    bool done = false;
    follow(w);
    std::vector<size_t> changed_rows;
    if (cursor == &w && fill != 0 && fill == w.fill_number()) {
        std::vector<std::pair<size_t, std::vector<value>>> changed_lines;
        for (size_t i = 0; i < given.size(); ++i)
            if (i >= lines.size() || !(given[i] == lines[i])) {
                changed_lines.emplace_back(i, row.of(given[i]));
                changed_rows.push_back(i);
            }
        done = w.refill_changed(fill, given.size(), std::move(changed_lines));
    }
    if (!done) {
        std::vector<std::vector<value>> rows;
        rows.reserve(given.size());
        for (const room_line& l : given)
            rows.push_back(row.of(l));
        w.refill(std::move(rows));
        shown.clear();
        rows_of.reset();
    } else {
        for (size_t i : changed_rows)
            if (i < shown.size())
                shown[i].clear();
    }
    shown.resize(given.size());
    changed->rows.clear();
    changed->broken = false;
    // the rooms' places stand while each line holds the room it held
    const bool same_places = cursor == &w && lines.size() == given.size()
                             && std::equal(given.begin(), given.end(), lines.begin(),
                                           [](const room_line& a, const room_line& b) { return a.desc->room == b.desc->room; });
    if (!same_places)
        numbers.reset();
    // the orders kept stand while each line describes its room as it did (its place, beds,
    // type and number make the keys)
    if (!same_places
        || !std::equal(given.begin(), given.end(), lines.begin(), [](const room_line& a, const room_line& b) { return a.desc == b.desc; }))
        orders.clear();
    cursor = &w;
    fill = w.fill_number();
    lines = std::move(given);
}

std::vector<value> f_roomres::room_picture::values_of(const room_line& line, const db::table_def& def)
{
    if (!rows_of || rows_def != &def) {
        rows_of.emplace(def);
        rows_def = &def;
    }
    std::vector<value> v = rows_of->of(line);
    const std::vector<db::field_def>& fields = def.fields();
    for (size_t f = 0; f < v.size() && f < fields.size(); ++f)
        if (!fields[f].conforms(v[f]))
            v[f] = fields[f].conform(v[f]);
    return v;
}

bool f_roomres::picture_holds_fill(const db::cursor& w) const
{
    const room_picture* p = picture_.get();
    return p && p->cursor == &w && p->fill != 0 && p->fill == w.fill_number() && !p->changed->broken
           && p->changed->cursor == &w;
}

const std::vector<long long>* f_roomres::filled_order(const QString& tag)
{
    // the picture's rooms stand in the places of the fill the orders were read from
    if (pictured())
        if (const std::vector<long long>* o = picture_order(tag))
            return o;
    db::cursor& w = w_roomres();
    // a rank moves its row in the "bed" and "building" orders
    if (!picture_holds_fill(w) || ranks_clear_on_ != &w)
        return nullptr;
    const QString t = tag.toLower();
    room_picture& p = *picture_;
    if (auto it = p.orders.find(t); it != p.orders.end())
        return &it->second;
    // read once, from a cursor that shows every row of the fill as given
    if (!p.changed->rows.empty())
        return nullptr;
    std::vector<long long> order = rows(t, {});
    if (order.size() != p.lines.size())
        return nullptr;
    return &p.orders.emplace(t, std::move(order)).first->second;
}

const std::vector<value>* f_roomres::filled_values(const db::cursor& w, long long recno)
{
    if (!picture_holds_fill(w) || recno < 1 || recno > static_cast<long long>(picture_->lines.size())
        || picture_->changed->rows.contains(recno))
        return nullptr;
    room_picture& p = *picture_;
    const size_t i = size_t(recno - 1);  // a fill's rows are its records 1..n
    if (p.lines[i].own)
        return nullptr;
    std::vector<value>& shown = p.shown[i];
    if (shown.empty())
        shown = p.values_of(p.lines[i], w.def());
    return &shown;
}

const value& f_roomres::room_row::filled(const QString& field) const
{
    static const value none;
    const int at = c_.index_of(field);   // a literal name found by its address, as the cursor finds it
    return at < 0 || size_t(at) >= filled_->size() ? none : (*filled_)[size_t(at)];
}

QString f_roomres::room_row::text(const QString& field) const
{
    if (!filled_)
        return c_.text(field);
    const value& v = filled(field);
    return v.is_text() ? v.text() : QString();
}

decimal f_roomres::room_row::number(const QString& field) const
{
    if (!filled_)
        return c_.number(field);
    const value& v = filled(field);
    return v.is_numeric() ? v.number() : decimal();
}

bool f_roomres::room_row::logical(const QString& field) const
{
    if (!filled_)
        return c_.logical(field);
    const value& v = filled(field);
    return v.is_logical() && v.logical();
}

std::optional<long long> f_roomres::filled_row_of(const QString& number)
{
    // the picture's rooms stand in the places of the fill the cursor holds
    db::cursor& w = pictured() ? *w_ : w_roomres();
    room_picture* p = picture_.get();
    if (!p || p->cursor != &w || p->fill == 0 || p->fill != w.fill_number() || w.reccount() != static_cast<long long>(p->lines.size()))
        return std::nullopt;
    if (!p->numbers) {
        p->numbers.emplace();
        p->numbers_unique = true;
        for (size_t i = 0; i < p->lines.size(); ++i) {
            // as the cursor holds the room: padded to its width
            const QString n = w.padded(QStringLiteral("room"), p->lines[i].desc->room).left(6).trimmed();
            if (p->numbers->contains(n))
                p->numbers_unique = false;
            else
                p->numbers->insert(n, static_cast<long long>(i + 1));  // a fill's rows are its records 1..n
        }
    }
    if (!p->numbers_unique)
        return std::nullopt;
    return p->numbers->value(number, 0);
}
