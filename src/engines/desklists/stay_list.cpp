/*
 * Fills, orders and positions the rows of three desk lists: arrivals, departures and guests in the
 * house. fillgrid drives a fill: inside one read transaction build_rows reads the house, the
 * paths, their bookings and the extra columns into a fill_reads, and make_rows turns that into
 * rows_; then sort and the repositioning follow. The derived lists steer this through
 * path_condition (the SQL range), keep (the exact test on a row read) and shown_state (the state
 * displayed). rows_ stays in fill order; ordered_ holds indexes into it in list order and keys_
 * the sort keys in that same order, while current_ and top_ are positions in ordered_. A fill runs
 * only after cfrom or cto was set, and crefresh decides whether it keeps the current stay.
 */
#include "engines/desklists/stay_list.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <QRegularExpression>

#include "engines/desklists/note_columns.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"

namespace engines::desklists {

namespace {

using values = std::vector<xbase::value>;

// A path by its reservation and position, as the fill's look-ups key it.
using path_key = std::pair<QString, int>;
// Equal pairs give equal hashes, as the map needs. The multiplication spreads the small position
// numbers over the whole word, so the paths of one reservation do not differ in just the lowest
// bits.
struct path_key_hash {
    std::size_t operator()(const path_key& k) const noexcept
    {
        return std::hash<QString>()(k.first) ^ (std::size_t(k.second) * 0x9e3779b97f4a7c15ull);
    }
};

// These readers never fail on a value of another type: a column that holds no text reads as an
// empty string, one that holds no number as 0.
QString text(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }
double num(const xbase::value& v) { return v.is_numeric() ? v.number().to_double() : 0.0; }
int whole(const xbase::value& v) { return v.is_numeric() ? int(v.number().to_int()) : 0; }
// A plain date is accepted as well as a date with time, so callers need not know which of the two
// a column delivers; anything else gives a default datetime.
xbase::datetime stamp(const xbase::value& v)
{
    if (v.is_datetime())
        return v.as_datetime();
    if (v.is_date())
        return xbase::datetime::from_parts(v.as_date());
    return {};
}
// Cuts blanks at the end only. Leading blanks stay, and so do tabs and line ends.
QString rtrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}
QString no_blanks(QString s) { return s.remove(u' '); }
bool blank(const QString& s) { return rtrim(s).isEmpty(); }
// Right-aligned numbers compare as texts in numeric order, because a blank sorts before the
// digits: right(7, 3) gives "  7", which comes before " 12". A number wider than the width is not
// cut, and then this order no longer holds.
QString right(long long n, int width) { return QStringLiteral("%1").arg(n, width, 10, QChar(u' ')); }
// The day and time as an order key: YYYYMMDD, then hours and minutes right-aligned in two
// places each (as right(n, 2) writes them; the order's key of every row is made this way).
QString day_time(const xbase::datetime& t)
{
    // An empty time gives twelve blanks, as long as a real key, so that texts appended after it
    // still line up; it sorts before the dates.
    if (t.empty())
        return QString(12, u' ');
    QString s = xbase::dtos(t.to_date());
    s.reserve(12);
    for (const int n : {t.hour(), t.minute()}) {
        // A leading zero is written as a blank: 09:05 becomes " 9 5" and 14:30 becomes "1430".
        // Both sort correctly, since the blank precedes the digits.
        s += n >= 10 ? QChar(u'0' + n / 10 % 10) : QChar(u' ');
        s += QChar(u'0' + n % 10);
    }
    return s;
}
// A path row lists its rooms with "\r\n" after each one; a row of the room view holds a single
// room without a line end, which comes back whole.
QString first_line(const QString& rooms)
{
    const qsizetype cr = rooms.indexOf(u'\r');
    return cr < 0 ? rooms : rooms.left(cr);
}
// Padded and also cut to exactly ten characters, so that the guest text that row_key appends
// begins at the same place in each key.
QString room_key(const stay_row& r) { return first_line(r.rooms).leftJustified(10, u' ', true); }
// llround has no defined result for infinities and NaN, so these become 0.
long long rounded(double d) { return std::isfinite(d) ? std::llround(d) : 0; }
// Whole counts lose the decimal and others keep one: 2.0 gives "2", 1.5 gives "1.5".
QString beds_text(double beds)
{
    return QString::number(beds, 'f', std::fmod(beds, 1.0) == 0.0 ? 0 : 1);
}

// The fields a header click may sort by, and the columns' caption keys that name them.
const std::map<QString, QString>& column_fields()
{
    // Several captions may lead to one field, as the three list titles do to match1. Values that
    // are also order names (room, arrival, nights, number, checkio) use the order row_key already
    // knows; for the others header_sort makes one that text_of must be able to serve.
    static const std::map<QString, QString> m = {
        {QStringLiteral("arrivelist"), QStringLiteral("match1")},
        {QStringLiteral("departlist"), QStringLiteral("match1")},
        {QStringLiteral("inhouselist"), QStringLiteral("match1")},
        {QStringLiteral("room"), QStringLiteral("room")},
        {QStringLiteral("checkin"), QStringLiteral("checkio")},
        {QStringLiteral("pathno"), QStringLiteral("path")},
        {QStringLiteral("billed"), QStringLiteral("billed")},
        {QStringLiteral("arrival"), QStringLiteral("arrival")},
        {QStringLiteral("departure"), QStringLiteral("departure")},
        {QStringLiteral("nights"), QStringLiteral("nights")},
        {QStringLiteral("number"), QStringLiteral("number")},
        {QStringLiteral("boarddes"), QStringLiteral("boardtype")},
        {QStringLiteral("st_hqbed"), QStringLiteral("st_hqbed")},
        {QStringLiteral("st_hqrtype"), QStringLiteral("st_hqrtype")},
        {QStringLiteral("pathinfo"), QStringLiteral("pathinfo")},
        {QStringLiteral("guarantee"), QStringLiteral("guarantee")},
        {QStringLiteral("keys"), QStringLiteral("keys")},
        {QStringLiteral("ruser"), QStringLiteral("ruser")},
        {QStringLiteral("token"), QStringLiteral("token")},
        {QStringLiteral("auth"), QStringLiteral("auth")},
        {QStringLiteral("bal"), QStringLiteral("bal")},
        {QStringLiteral("note1"), QStringLiteral("note1")},
        {QStringLiteral("note2"), QStringLiteral("note2")},
        {QStringLiteral("match2"), QStringLiteral("match2")},
    };
    return m;
}

const QStringList& builtin_orders()
{
    static const QStringList o = {QStringLiteral("arrival"), QStringLiteral("depart"), QStringLiteral("match1"),
                                  QStringLiteral("reg"),     QStringLiteral("room"),   QStringLiteral("nights"),
                                  QStringLiteral("number")};
    return o;
}

}  // namespace

// The plus marks further rooms. Since a path row ends each room with "\r\n", the test asks for
// text after the first line feed: "101(2)\r\n" shows "101(2)", while "101(2)\r\n102(1)\r\n" shows
// "101(2)+".
QString stay_row::room_cell() const
{
    const QString first = rtrim(first_line(rooms));
    return rooms.contains(u'\n') && rooms.indexOf(u'\n') + 1 < rooms.size() ? first + u'+' : first;
}

// Relies on the form room_text writes, the room before the bracket with its blanks removed.
// Without a bracket there is no room and the result is empty.
QString stay_row::first_room() const
{
    const QString first = first_line(rooms);
    const qsizetype p = first.indexOf(u'(');
    return p < 0 ? QString() : first.left(p);
}

stay_list::stay_list(list_kind kind) : kind_(kind), notes_(std::make_unique<note_columns>()) {}

// Defined here because destroying notes_ needs the complete type note_columns.
stay_list::~stay_list() = default;

// current_ is a position in list order, so it goes through ordered_ to reach the row. The pointer
// is good only until the next fill, which clears rows_.
const stay_row* stay_list::current_row() const
{
    return current_ < 0 || current_ >= int(ordered_.size()) ? nullptr : &rows_[std::size_t(ordered_[std::size_t(current_)])];
}

// The inner max keeps the upper bound at 0 for an empty list, as clamp must not get a bound below
// its lower one.
void stay_list::set_top_line(int pos) { top_ = std::clamp(pos, 0, std::max(0, int(ordered_.size()) - 1)); }

// A position outside the list means no current row (-1). The top line is moved only when the new
// row lies above it; a row below the visible part leaves top_ as it is.
void stay_list::go(int pos)
{
    current_ = pos < 0 || pos >= int(ordered_.size()) ? -1 : pos;
    if (current_ >= 0 && current_ < top_)
        top_ = current_;
}

// A name is valid from three sources: the built-in orders, checkio, and the orders that header
// clicks have made so far. row_key must have a branch or a made order for each of them.
bool stay_list::has_order(const QString& name) const
{
    return builtin_orders().contains(name) || name == u"checkio" || made_orders_.count(name);
}

QString stay_list::column_order(const QString& column)
{
    const auto it = column_fields().find(column);
    return it == column_fields().end() ? QString() : it->second;
}

// The sort text of a field for the orders made by header clicks. Numbers are padded so that they
// compare as texts; an unknown field gives an empty text, which leaves the rows in pkey order.
QString stay_list::text_of(const stay_row& r, const QString& f) const
{
    if (f == u"path") return r.path;
    if (f == u"billed") return r.billed;
    if (f == u"checkio") return r.checkio;
    if (f == u"arrival") return day_time(r.arrival);
    if (f == u"departure") return day_time(r.departure);
    if (f == u"nights") return right(r.nights, 3);
    if (f == u"number") return right(r.number, 4);
    if (f == u"boardtype") return r.boardtype;
    if (f == u"st_hqbed") return r.st_hqbed;
    if (f == u"st_hqrtype") return r.st_hqrtype;
    if (f == u"pathinfo") return r.pathinfo;
    if (f == u"guarantee") return r.guarantee;
    if (f == u"keys") return right(r.keys, 10);
    if (f == u"ruser") return r.ruser;
    if (f == u"token") return r.token;
    if (f == u"auth") return right(r.auth, 11);
    // The offset makes negative balances sort below positive ones as zero-filled text: -100
    // becomes "049999999900", 0 becomes "050000000000". This holds while the balance does not fall
    // below minus the offset.
    if (f == u"bal") return QStringLiteral("%1").arg(r.bal + 50000000000LL, 12, 10, QChar(u'0'));
    if (f == u"note1") return r.note1;
    if (f == u"note2") return r.note2;
    if (f == u"match2") return r.match2;
    return {};
}

// Builds the key that sort compares and seek searches. The leading part is the order itself, the
// rest breaks ties; match1 and reg take the day that belongs to the list, the departure for
// departures and otherwise the arrival. With match1 the guest text comes first, which lets typed
// letters find a guest.
QString stay_list::row_key(const stay_row& r, const QString& o) const
{
    const xbase::datetime& own = kind_ == list_kind::departures ? r.departure : r.arrival;
    if (o == u"match1")
        return r.text + day_time(own) + r.ident;
    if (o == u"reg")
        return r.reg + day_time(own) + r.ident;
    if (o == u"arrival")
        return day_time(r.arrival) + r.text + r.ident;
    if (o == u"depart")
        return day_time(r.departure) + r.text + r.ident;
    if (o == u"room")
        return room_key(r) + r.text + xbase::dtos(r.arrival.to_date()) + r.ident;
    if (o == u"nights")
        return right(r.nights, 3) + r.text;
    if (o == u"number")
        return right(r.number, 4) + r.text;
    if (o == u"checkio")
        return r.checkio;
    // An order without a branch above is one made by header_sort. An unknown name gives the same
    // empty key for each row.
    const auto it = made_orders_.find(o);
    return it == made_orders_.end() ? QString() : text_of(r, it->second);
}

// Rebuilds ordered_ and keys_ from rows_, and must run after rows_ or order changes, because
// current_row and seek trust both vectors to match the rows.
void stay_list::sort()
{
    ordered_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        ordered_[i] = int(i);
    // Keys are built once per row beforehand, since the comparison asks for them many times.
    std::vector<QString> k(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        k[i] = row_key(rows_[i], order);
    // Rows with equal keys follow pkey, the number given when the row was made, so they keep their
    // fill order, and the rooms of a path that share a key stay in sequence.
    std::stable_sort(ordered_.begin(), ordered_.end(), [&](int a, int b) {
        const int c = QString::compare(k[std::size_t(a)], k[std::size_t(b)]);
        return c != 0 ? c < 0 : rows_[std::size_t(a)].pkey < rows_[std::size_t(b)].pkey;
    });
    keys_.clear();
    keys_.reserve(ordered_.size());
    for (int i : ordered_)
        keys_.push_back(k[std::size_t(i)]);
}

// Gives the first position whose key is not below k, or the list's size when all keys are smaller.
// The comparison must be the one sort uses, or the binary search goes wrong. With the keys "A/1",
// "M/1" and "S/1", "M" finds position 1 and "T" gives 3.
int stay_list::seek(const QString& k) const
{
    return int(std::lower_bound(keys_.begin(), keys_.end(), k,
                                [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; }) -
               keys_.begin());
}

// An unknown name changes nothing. Otherwise the list is sorted again without reading the database
// and stands on its first row, or on none when empty.
bool stay_list::set_order(const QString& name)
{
    if (!has_order(name))
        return false;
    order = name;
    sort();
    go(ordered_.empty() ? -1 : 0);
    top_ = 0;
    return true;
}

bool stay_list::header_sort(const QString& column)
{
    const QString field = column_order(column);
    if (field.isEmpty())
        return false;
    // The made order must be registered before set_order is called, as that refuses names
    // has_order does not know. Order and field share the name, which row_key uses to find the
    // field again.
    if (!has_order(field))
        made_orders_[field] = field;
    return set_order(field);
}

// Toggles style between blank (a row per path) and "Y" (a row per room booking). cfrom and cto
// make fillgrid run at all; crefresh makes it return to the stay the list stood on.
void stay_list::switch_view(db::session& s, const fill_input& in, nelv* config)
{
    style = style.trimmed().isEmpty() ? QStringLiteral("Y") : QString();
    record_line();
    cfrom = cto = cyear = true;
    crefresh = true;
    fillgrid(s, in, config);
}

// Unlike a change of view, a new filter starts at the first row: with crefresh off, fillgrid drops
// the old position.
void stay_list::set_filter(db::session& s, const QString& code, const fill_input& in, nelv* config)
{
    type_st = code;
    cfrom = cto = true;
    crefresh = false;
    fillgrid(s, in, config);
}

// Returns whether the key was used; false leaves it to the caller. Typed characters collect in
// search_ and the list jumps to the first key not below them.
bool stay_list::type_ahead(int keycode)
{
    const auto reseek = [&] {
        // Finding nothing leaves the list without a current row, which also counts as a move. When
        // the last character has been chopped, the empty text finds position 0.
        const int before = current_;
        const int pos = seek(search_);
        go(pos >= int(ordered_.size()) ? -1 : pos);
        if (current_ >= 0)
            top_ = current_;
        search_moved_ = current_ != before;
    };
    if (keycode == 127) {
        if (!search_.isEmpty()) {
            search_.chop(1);
            reseek();
        }
        return true;
    }
    // This key forgets the typed text but leaves the list where it stands.
    if (keycode == 7) {
        search_.clear();
        return true;
    }
    if (keycode < 32 || keycode > 255 || keycode == 148)
        return false;
    // Typed letters become capitals because keys are compared with regard to case: "mi" searches
    // for "MI".
    search_ += QChar(keycode).toUpper();
    reseek();
    return true;
}

// Tests only the state part of the filter code. C and D, like E and F, are equal here; they differ
// in the look-back that the arrivals and departures apply in path_condition. A, B and unknown
// codes let each path through.
bool stay_list::passes_filter(const path_data& p) const
{
    const QString st = rtrim(p.checkio);
    const QString f = type_st.trimmed();
    if (f == u"C" || f == u"D")
        return st.isEmpty() || st == u"0";
    if (f == u"E" || f == u"F")
        return st == u"1";
    if (f == u"G")
        return st == u"8";
    if (f == u"U")
        return p.billed != u"X";
    return true;
}

// The default sense, used unless a list overrides it: the other path ends on the day this one
// begins.
bool stay_list::connects(const path_data& p, const path_data& other) const
{
    return other.departure.to_date() == p.arrival.to_date();
}

// Reads the list's own settings, named with the suffix of its kind, and the shared ones. The
// present value is handed over as the default.
void stay_list::read_settings(nelv& config)
{
    const QString suffix = kind_ == list_kind::arrivals ? QStringLiteral("ar")
                           : kind_ == list_kind::departures ? QStringLiteral("de")
                                                            : QStringLiteral("in");
    // A value that is not text changes nothing. For order, filter and style a blank setting counts
    // and empties the member; for housekeep and ruser (only_not_blank) a blank one is ignored.
    const auto text_rule = [&](const QString& field, QString& into, bool only_not_blank) {
        const xbase::value v = config.default_value(field, xbase::value(into));
        if (!v.is_text())
            return;
        const QString t = rtrim(v.text());
        if (only_not_blank && t.isEmpty())
            return;
        into = t;
    };
    // Chooses where filladd takes the balance from; with 1 the fill also reads the journal.
    const xbase::value b = config.default_value(QStringLiteral("bvaluea"), xbase::value(bvaluea));
    if (b.is_numeric())
        bvaluea = int(b.number().to_int());
    text_rule(QStringLiteral("order_") + suffix, order, false);
    text_rule(QStringLiteral("type_st_") + suffix, type_st, false);
    text_rule(QStringLiteral("style_") + suffix, style, false);
    text_rule(QStringLiteral("housekeep"), housekeep, true);
    text_rule(QStringLiteral("ruser"), ruser, true);
    // An order the list does not have is a configuration error: the list keeps its own.
    if (!has_order(order)) {
        if (config_error)
            config_error(QStringLiteral("order_%1 names no order of the list: %2").arg(suffix, order));
        // By now order holds the rejected name, or is empty after a blank setting, so it is set to
        // match1, which is always among the built-in orders.
        order = QStringLiteral("match1");
    }
}

// Returns false and reads nothing unless cfrom or cto is set; the fill uses both up. key carries
// the position through the fill: "X#X" means drop it, "N" start at the first row, anything else is
// the row key to return to.
bool stay_list::fillgrid(db::session& s, const fill_input& in, nelv* config)
{
    if (!cfrom && !cto)
        return false;
    // crefresh holds for one fill: the next one goes back to the top unless it is set again.
    if (crefresh)
        crefresh = false;
    else
        key = QStringLiteral("X#X");
    cfrom = cto = false;
    // the stay the list stands on, found again by its reservation and path: in an order
    // whose keys many rows share (a date, the nights) the key alone names the first of them
    std::optional<path_key> kept_path;
    if (firstcall && rows_.empty()) {
        key = QStringLiteral("N");
    } else {
        // Key and path must be taken before rows_ is cleared, as r points into it. They use the
        // order the list was sorted by until now.
        if (key != u"X#X") {
            const stay_row* r = current_row();
            key = r ? row_key(*r, order) : QStringLiteral("N");
            if (r)
                kept_path = path_key{r->ident, r->position};
        }
        if (key == u"X#X")
            key = QStringLiteral("N");
        // From here until sort() ordered_ still holds the old indexes, so current_row must not be
        // called during the reading.
        rows_.clear();
    }
    // Settings are read once per list, at the first fill that has a config. Later fills keep the
    // order, filter and style chosen meanwhile.
    if (!settings_read_ && config) {
        read_settings(*config);
        settings_read_ = true;
    }
    statements_ = 0;
    {
        // One read transaction spans all statements of the fill; sorting and positioning need no
        // database and happen after it.
        db::read_transaction rt(s);
        build_rows(s, in, config);
    }
    sort();
    if (key == u"N") {
        go(ordered_.empty() ? -1 : 0);
        top_ = 0;
        lastrelativerow = 0;
    } else {
        // The sought key is the fallback: if the stay has left the list, the list stands on the
        // row that took its place. In the room view several rows share reservation and position,
        // and the first of them is taken.
        int pos = seek(key);
        if (kept_path)
            for (std::size_t i = 0; i < ordered_.size(); ++i) {
                const stay_row& x = rows_[std::size_t(ordered_[i])];
                if (x.ident == kept_path->first && x.position == kept_path->second) {
                    pos = int(i);
                    break;
                }
            }
        if (pos >= int(ordered_.size())) {
            current_ = -1;
        } else {
            current_ = pos;
            top_ = std::max(0, pos - std::max(0, lastrelativerow - 1));
        }
    }
    firstcall = false;
    return true;
}

// What one fill reads, statement by statement: the list's condition and its values, shared
// by every statement, then the paths and what hangs off them.
struct stay_list::fill_reads {
    QString cond;           // the list's condition on the path p and its head h
    values params;          // org, firm and the condition's values
    QString idents;         // the same paths as a subquery of their idents
    values idents_params;   // org, firm, then params
    bool with_ruser = false;
    std::vector<path_data> paths;
    std::unordered_set<QString> several;  // reservations with more than one path
    // (looked up by hash: the fill looks each path up once, and a tree of texts compared
    // them a dozen times each)
    std::unordered_map<path_key, std::vector<booking>, path_key_hash> bookings;
    // By reservation, for those in several only. The lists include the path itself, so path_row
    // skips its own position.
    std::unordered_map<QString, std::vector<path_data>> others;
};

// The texts and colours of one fill's rows, each code description looked up once.
struct stay_list::row_texts {
    nelv* config = nullptr;
    // colour_of may be called only while this is true, since it calls through the function without
    // testing it.
    bool colours = false;
    const std::function<long long(const QString& room)>* housekeeping_colour = nullptr;
    std::map<QString, QString> board_desc, cxl_desc, rtype_desc;

    // The map holds codes without their list, so each list needs a map of its own. An empty
    // description is kept too and not looked up again; without a config nothing is looked up or
    // kept.
    QString describe(std::map<QString, QString>& kept, const QString& list, const QString& code)
    {
        if (!config)
            return {};
        const auto it = kept.find(code);
        if (it != kept.end())
            return it->second;
        return kept[code] = rtrim(config->code_descript(list, xbase::value(code)).trimmed());
    }
    // A colour of 0 counts as none and becomes white.
    long long colour_of(const QString& room) const
    {
        const long long c = (*housekeeping_colour)(rtrim(room));
        return c == 0 ? white : c;
    }
    // The in-house list's path column: the room type of a booking.
    QString rtype_of(const booking& b)
    {
        return b.rtype_known ? describe(rtype_desc, QStringLiteral("rtype"), b.rtype) : QString();
    }
    static QString room_text(const booking& b)
    {
        // Room 101 with 2 beds, info "late" and mark "V1" gives "101(2)/late V1". Blanks inside
        // room and beds are removed, and first_room depends on the bracket.
        QString t = no_blanks(b.room.left(6)) + u'(' + no_blanks(b.beds) + u')';
        if (!blank(b.info))
            t += u'/' + rtrim(b.info);
        if (!b.vip.isEmpty())
            t += u' ' + b.vip;
        return t;
    }
};

// The order of the steps matters: shown_state needs the house times, the in-house keep needs what
// prefetch collects, and the later reads need the subquery built from the condition. Without paths
// the fill ends after read_paths.
void stay_list::build_rows(db::session& s, const fill_input& in, nelv* config)
{
    read_house(s, in);
    statements_ += prefetch(s, in);
    fill_reads f;
    values cparams;
    f.cond = path_condition(in, cparams);
    // Bound values follow the order of the question marks: the house first, then those of the
    // condition.
    f.params = {in.house.org(), in.house.firm()};
    f.params.insert(f.params.end(), cparams.begin(), cparams.end());
    // The field's name becomes part of the SQL text, where it cannot be bound, so only "ruser"
    // with exactly two digits is let through. Any other name reads no such column and leaves the
    // ruser column empty.
    static const QRegularExpression user_field(QStringLiteral("^ruser[0-9]{2}$"));
    f.with_ruser = user_field.match(ruser.trimmed()).hasMatch();

    read_paths(s, in, f);
    if (f.paths.empty())
        return;

    // the same paths for the statements that follow (the head's test is left to the rows
    // read: a subquery takes one table)
    f.idents = QStringLiteral("(SELECT p.ident FROM s_reser_p p WHERE p.org = ? AND p.firm = ? AND ") + f.cond + u')';
    // Statements with the subquery name the house twice, outside and inside it, hence org and firm
    // stand in front of params, which begins with the same pair.
    f.idents_params = {in.house.org(), in.house.firm()};
    f.idents_params.insert(f.idents_params.end(), f.params.begin(), f.params.end());
    read_bookings(s, f);
    read_other_paths(s, f);
    read_additional(s, in, config, f);
    make_rows(in, config, f);
}

void stay_list::read_house(db::session& s, const fill_input& in)
{
    // Cleared first, so an unknown house leaves the times at 0 and no accounts from an earlier
    // fill.
    house_ = {};
    s.read_rows(QStringLiteral("SELECT checkinh, checkinm, checkouth, checkoutm, account_p, account_c FROM s_firm "
                               "WHERE org = ? AND firm = ?"),
                {in.house.org(), in.house.firm()}, [&](const values& r) {
                    // Times are kept as one number, hours times 100 plus minutes: 14:30 is 1430,
                    // comparable with now_hhmm.
                    house_.checkin_hhmm = whole(r[0]) * 100 + whole(r[1]);
                    house_.checkout_hhmm = whole(r[2]) * 100 + whole(r[3]);
                    house_.account_p = text(r[4]);
                    house_.account_c = text(r[5]);
                    return false;
                });
    ++statements_;
}

// 1. The paths with their heads.
void stay_list::read_paths(db::session& s, const fill_input& in, fill_reads& f)
{
    // Only reservations whose regcode begins with "2" are listed. The subquery for the later
    // statements has no such test, so those may read rows of other reservations; they belong to no
    // path here and are never looked up.
    const QString from = QStringLiteral(" FROM s_reser_p p JOIN s_reser h ON h.org = p.org AND h.firm = p.firm AND h.ident = p.ident "
                                        "WHERE p.org = ? AND p.firm = ? AND SUBSTR(h.regcode, 1, 1) = '2' AND ") + f.cond;
    const bool with_ruser = f.with_ruser;
    s.read_rows(QStringLiteral("SELECT p.ident, p.position, p.count, p.arrival, p.departure, p.nights, p.number, "
                               "p.boardtype, p.pathinfo, p.st_hqbed, p.st_hqrtype, p.checkio, h.match1, h.reg, "
                               "h.billed, h.jauto, h.match2, h.guarantee, h.pinadi, h.regcode, h.count, h.cancelw, "
                               "h.bgcolor, h.fgcolor, h.authamount, h.bvalue, h.pinad") +
                    (with_ruser ? QStringLiteral(", h.") + ruser.trimmed() : QString()) + from,
                f.params, [&](const values& r) {
                    path_data p;
                    p.ident = text(r[0]);
                    p.position = whole(r[1]);
                    p.count = whole(r[2]);
                    p.arrival = stamp(r[3]);
                    p.departure = stamp(r[4]);
                    p.nights = whole(r[5]);
                    p.number = whole(r[6]);
                    p.boardtype = text(r[7]);
                    p.pathinfo = text(r[8]);
                    p.st_hqbed = text(r[9]);
                    p.st_hqrtype = text(r[10]);
                    p.checkio = text(r[11]);
                    p.match1 = text(r[12]);
                    p.reg = text(r[13]);
                    p.billed = text(r[14]);
                    p.jauto = text(r[15]);
                    p.match2 = text(r[16]);
                    p.guarantee = text(r[17]);
                    p.pinadi = text(r[18]);
                    p.regcode = text(r[19]);
                    p.head_count = whole(r[20]);
                    p.cancelw = whole(r[21]);
                    // Without a stored colour the row is black on white: white behind, 0 for the
                    // text.
                    p.bgcolor = r[22].is_numeric() ? r[22].number().to_int() : white;
                    p.fgcolor = r[23].is_numeric() ? r[23].number().to_int() : 0;
                    p.authamount = num(r[24]);
                    p.bvalue = num(r[25]);
                    p.pinad = num(r[26]);
                    // The optional field is appended last in the SELECT, so the fixed columns keep
                    // their numbers 0 to 26 and this one is 27. A column added before it moves
                    // this index.
                    if (with_ruser)
                        p.ruser_value = text(r[27]);
                    // The SQL condition is only a rough range; keep decides with the filter and
                    // dates. A rejected path leaves no trace in several or paths.
                    if (!keep(p, in))
                        return true;
                    // The head's own count decides, even when only one of its paths is in the
                    // list.
                    if (p.head_count > 1)
                        f.several.insert(p.ident);
                    f.paths.push_back(std::move(p));
                    return true;
                });
    ++statements_;
}

// 2. Their room bookings, in key order.
void stay_list::read_bookings(db::session& s, fill_reads& f)
{
    // Spares a look-up for each further room of the same path. The pointer stays good while the
    // map grows, because an unordered_map does not move its elements when it rehashes.
    std::vector<booking>* last_booked = nullptr;   // the rows come in key order
    path_key last_key;
    // The left join keeps bookings whose room has no row in s_room; their r.rtype is then null.
    // Ordering by room makes the lowest room the first booking of a path.
    s.read_rows(QStringLiteral("SELECT b.ident, b.position, b.room, b.beds, b.info, b.match1r, b.checkio, b.rtypeused, r.rtype "
                               "FROM s_reser_hq b LEFT JOIN s_room r ON r.org = b.org AND r.firm = b.firm AND r.room = b.room "
                               "WHERE b.org = ? AND b.firm = ? AND b.ident IN ") + f.idents +
                    QStringLiteral(" ORDER BY b.ident, b.position, b.room"),
                f.idents_params,
                [&](const values& r) {
                    booking b;
                    b.room = text(r[2]);
                    b.beds = beds_text(num(r[3]));
                    b.info = text(r[4]);
                    // Three characters from index 57 of match1r; a shorter text gives an empty
                    // mark, which room_text leaves out.
                    b.vip = rtrim(text(r[5]).mid(57, 3));
                    b.checkio = text(r[6]);
                    const QString used = text(r[7]);
                    // "*" stands for the room's own type, any other value is the type itself. The
                    // type is unknown only for "*" on a room without a type text.
                    b.rtype = used == u"*" ? (r[8].is_text() ? r[8].text() : QString()) : used;
                    b.rtype_known = used != u"*" || r[8].is_text();
                    path_key k{text(r[0]), whole(r[1])};
                    if (!last_booked || k != last_key) {
                        // The map copies k here, before it is moved into last_key; the other way
                        // round the booking would be filed under an emptied key.
                        last_booked = &f.bookings[k];
                        last_key = std::move(k);
                    }
                    last_booked->push_back(std::move(b));
                    return true;
                });
    ++statements_;
}

// 3. The other paths of reservations with several paths.
void stay_list::read_other_paths(db::session& s, fill_reads& f)
{
    if (f.several.empty())
        return;
    // The outer part has no date condition, so a neighbouring path outside the list's period is
    // found as well; path_row needs it to mark connecting paths.
    s.read_rows(QStringLiteral("SELECT q.ident, q.position, q.arrival, q.departure FROM s_reser_p q "
                               "WHERE q.org = ? AND q.firm = ? AND q.ident IN ") + f.idents,
                f.idents_params, [&](const values& r) {
                    const QString id = text(r[0]);
                    // The subquery also names reservations with a single path, which need no
                    // neighbours.
                    if (!f.several.count(id))
                        return true;
                    path_data o;
                    o.ident = id;
                    o.position = whole(r[1]);
                    o.arrival = stamp(r[2]);
                    o.departure = stamp(r[3]);
                    f.others[id].push_back(std::move(o));
                    return true;
                });
    ++statements_;
}

// 4. Issued key cards, 5. the journal sums and 6. the fields the note conditions name, for
// the additional columns.
void stay_list::read_additional(db::session& s, const fill_input& in, nelv* config, const fill_reads& f)
{
    // Cleared even when the additional columns are off, so no values of an earlier fill remain.
    cards_.clear();
    journal_.clear();
    if (!fills_additional())
        return;
    s.read_rows(QStringLiteral("SELECT c.ident, c.room, c.bed, c.issued FROM s_card c WHERE c.org = ? AND c.firm = ? "
                               "AND c.ident IN ") + f.idents,
                f.idents_params, [&](const values& r) {
                    // Only cards with an issue time count.
                    if (stamp(r[3]).empty())
                        return true;
                    auto& beds = cards_[text(r[0])][rtrim(text(r[1]))];
                    // A bed is entered once per reservation and room, however many cards were
                    // issued for it, so keys counts beds and not cards.
                    const int bed = whole(r[2]);
                    if (std::find(beds.begin(), beds.end(), bed) == beds.end())
                        beds.push_back(bed);
                    return true;
                });
    ++statements_;
    if (bvaluea == 1) {
        s.read_rows(QStringLiteral("SELECT j.ident, j.jtype, j.eamount, j.eround, j.account_j FROM s_journal j "
                                   "WHERE j.org = ? AND j.firm = ? AND j.ident IN ") + f.idents,
                    f.idents_params, [&](const values& r) {
                        const QString account = text(r[4]);
                        // Entries on the house's two accounts from s_firm stay out of the balance.
                        if (account == house_.account_p || account == house_.account_c)
                            return true;
                        const double a = num(r[2]) + num(r[3]);
                        // Entries of type "P" reduce the sum, others raise it: 100 and then 40 of
                        // type "P" leave 60.
                        journal_[text(r[0])] += text(r[1]) == u"P" ? -a : a;
                        return true;
                    });
        ++statements_;
    }
    // The house is passed separately, so the notes get params, the values of the subquery alone,
    // and not idents_params.
    if (notes_->prepare(config, s.inst().tables()))
        statements_ += notes_->read(s, in.house, f.idents, f.params);
}

// The rows: one per path, or one per room booking (style set).
void stay_list::make_rows(const fill_input& in, nelv* config, const fill_reads& f)
{
    row_texts t;
    t.config = config;
    // Colours need both the housekeep setting and the callback. The preparation runs once, before
    // the first colour is asked for.
    t.colours = !housekeep.trimmed().isEmpty() && housekeeping_colour;
    t.housekeeping_colour = &housekeeping_colour;
    if (t.colours && housekeeping_prepare)
        housekeeping_prepare();
    // Declared outside the loop so that it lives through all the code look-ups of the rows.
    std::optional<nelv::call> kept_lookups;
    if (config)
        kept_lookups.emplace(*config);
    for (const path_data& p : f.paths) {
        stay_row r = path_row(p, in, f, t);
        const auto bit = f.bookings.find({p.ident, p.position});
        static const std::vector<booking> none;
        // A path with st_hqrtype "U" is shown without rooms even if it has bookings. The static
        // empty vector gives the reference something that outlives the expression.
        const std::vector<booking>& books = p.st_hqrtype == u"U" || bit == f.bookings.end() ? none : bit->second;
        if (style.trimmed().isEmpty())
            add_path_row(std::move(r), p, books, t);
        else
            add_room_rows(std::move(r), p, in, books, t);
    }
}

// A path's row before its rooms.
stay_row stay_list::path_row(const path_data& p, const fill_input& in, const fill_reads& f, row_texts& t)
{
    stay_row r;
    r.pkey = next_pkey_++;
    r.ident = p.ident;
    r.position = p.position;
    // This is the text type-ahead searches in match1 order: "MILLER  " with reg "A 12" gives
    // "MILLER/A12".
    r.text = rtrim(p.match1) + u'/' + no_blanks(p.reg);
    r.reg = p.reg;
    r.path = QString::number(p.count) + u'/' + QString::number(p.head_count);
    r.arrival = p.arrival;
    r.departure = p.departure;
    r.nights = p.nights;
    r.number = p.number;
    r.boardtype = t.describe(t.board_desc, QStringLiteral("boardtype"), p.boardtype);
    r.pathinfo = p.pathinfo;
    r.st_hqbed = p.st_hqbed;
    r.st_hqrtype = p.st_hqrtype;
    r.checkio = shown_state(p, in);
    r.billed = p.billed;
    r.jauto = p.jauto;
    r.bgcolor = p.bgcolor;
    r.fgcolor = p.fgcolor;
    r.match2 = p.match2;
    // One neighbour is enough for the mark. Which day must match depends on the list, through
    // connects.
    if (p.head_count > 1) {
        const auto oit = f.others.find(p.ident);
        if (oit != f.others.end())
            for (const path_data& o : oit->second)
                if (o.position != p.position && connects(p, o)) {
                    r.connecting = QStringLiteral("X");
                    break;
                }
    }
    // The code is looked up with two digits, 7 as "07", and only the first word of its description
    // goes behind the guarantee text.
    const QString cxl =
        t.config ? t.describe(t.cxl_desc, QStringLiteral("cxl"), QStringLiteral("%1").arg(p.cancelw, 2, 10, QChar(u'0'))) : QString();
    r.guarantee = rtrim(p.guarantee) + u' ' + cxl.section(u' ', 0, 0, QString::SectionSkipEmpty);
    return r;
}

// A row per path: its rooms one per line, the board's colour when all rooms share it.
void stay_list::add_path_row(stay_row r, const path_data& p, const std::vector<booking>& books, row_texts& t)
{
    // The in-house list's path column: the room type of a booking.
    if (kind_ == list_kind::in_house)
        r.path = books.empty() ? QString() : t.rtype_of(books.front());
    for (const booking& b : books)
        r.rooms += row_texts::room_text(b) + QStringLiteral("\r\n");
    // If the rooms differ in colour the row turns white: one of several rooms must not speak for
    // the others.
    if (t.colours && !books.empty()) {
        const long long c = t.colour_of(books.front().room);
        r.housekeep = c;
        for (const booking& b : books)
            if (t.colour_of(b.room) != c)
                r.housekeep = white;
    }
    // r.room is still empty here, so filladd counts the keys of all rooms of the reservation.
    filladd(r, true, p, t.config);
    rows_.push_back(std::move(r));
}

// A row per room booking: the path's row takes the first room (unless the rooms check in
// one by one), each further room a copy of it.
void stay_list::add_room_rows(stay_row r, const path_data& p, const fill_input& in, const std::vector<booking>& books,
                              row_texts& t)
{
    const bool type_text = kind_ == list_kind::in_house;
    if (type_text)
        r.path = QString();
    // Pushed before the rooms are looked at, so a path without bookings still has its row. From
    // here it is reached by index, since each push_back may move the rows.
    rows_.push_back(std::move(r));
    if (books.empty())
        return;
    nelv* config = t.config;
    // With single check-in and two or more rooms the path keeps a row without a room above its
    // room rows: three rooms give four rows, otherwise three.
    const bool several_rooms = in.checkin_per_room && books.size() >= 2;
    std::size_t cur = rows_.size() - 1;
    for (std::size_t i = 0; i < books.size(); ++i) {
        const booking& b = books[i];
        bool firstroom = false;
        if (i == 0 && !several_rooms) {
            rows_[cur].rooms = row_texts::room_text(b);
            firstroom = true;
        } else {
            // The row of the path is completed before the first copy is taken, so the copies
            // inherit ruser, token, auth and balance, which filladd sets only with firstroom.
            if (i == 0)
                filladd(rows_[cur], true, p, config);
            // Copied from the row before, so what belongs to that row alone, its colours and
            // rooms, is set anew. A separate copy is needed because push_back may move rows_ while
            // it grows.
            stay_row copy = rows_[cur];
            copy.pkey = next_pkey_++;
            copy.rooms = row_texts::room_text(b);
            copy.housekeep = white;
            copy.bgcolor = white;
            copy.fgcolor = 0;
            rows_.push_back(std::move(copy));
            cur = rows_.size() - 1;
        }
        stay_row& target = rows_[cur];
        // Must be set before filladd, which picks keys and notes by the row's room.
        target.room = b.room;
        if (type_text)
            target.path = t.rtype_of(b);
        // Each room shows its own stored state here in place of the state shown_state worked out
        // for the whole path.
        if (several_rooms)
            target.checkio = b.checkio;
        if (t.colours)
            target.housekeep = t.colour_of(b.room);
        filladd(target, firstroom, p, config);
    }
}

// Fills the additional columns. Keys and notes depend on the room and are set for each row; the
// rest belongs to the reservation and is set only with firstroom.
void stay_list::filladd(stay_row& r, bool firstroom, const path_data& p, nelv* config)
{
    if (!fills_additional())
        return;
    r.keys = 0;
    const auto cit = cards_.find(p.ident);
    if (cit != cards_.end()) {
        // Without a room the beds of all rooms are added up: with cards for beds 1 and 2 of room
        // 101 and bed 1 of room 102 the row shows 3, while the row of room 101 shows 2.
        if (r.room.trimmed().isEmpty()) {
            for (const auto& [room, beds] : cit->second)
                r.keys += int(beds.size());
        } else {
            const auto bit = cit->second.find(rtrim(r.room));
            r.keys = bit == cit->second.end() ? 0 : int(bit->second.size());
        }
    }
    const std::array<QString, 2> notes = notes_->notes(p.ident, p.position, r.room);
    r.note1 = notes[0];
    r.note2 = notes[1];
    if (firstroom) {
        r.ruser.clear();
        if (config && !p.ruser_value.isEmpty())
            r.ruser = config->code_descript(ruser.trimmed(), xbase::value(p.ruser_value)).trimmed();
        r.token = blank(p.pinadi) ? QString() : QStringLiteral("X");
        r.auth = rounded(p.authamount);
        // 1 takes the journal sum, 0 without entries; 2 takes bvalue less pinad; any other setting
        // takes bvalue as it is.
        if (bvaluea == 1) {
            const auto j = journal_.find(p.ident);
            r.bal = j == journal_.end() ? 0 : rounded(j->second);
        } else if (bvaluea == 2) {
            r.bal = rounded(p.bvalue - p.pinad);
        } else {
            r.bal = rounded(p.bvalue);
        }
    }
}

// --- arrivals -------------------------------------------------------------------------

namespace {
// B always looks back; D only when the list begins today or earlier, as a list of future days has
// nothing overdue to collect.
bool look_back(const QString& type_st, const fill_input& in)
{
    const QString f = type_st.trimmed();
    return f == u"B" || (f == u"D" && !(in.first > in.today));
}
}  // namespace

QString arrivals_list::path_condition(const fill_input& in, std::vector<xbase::value>& params) const
{
    // Looking back widens the range by seven days; keep then thins out the earlier arrivals. The
    // end day itself is excluded.
    const xbase::date start = look_back(type_st, in) ? in.first.add_days(-7) : in.first;
    params.push_back(xbase::datetime::from_parts(start));
    params.push_back(xbase::datetime::from_parts(in.end));
    return QStringLiteral("p.arrival >= ? AND p.arrival < ?");
}

bool arrivals_list::keep(const path_data& p, const fill_input& in) const
{
    // An arrival before the first day stays only if its state is blank and it departs after that
    // day. With the 10th as first day, a blank path from the 6th to the 12th is kept, one leaving
    // on the 10th is not.
    const bool from_first = !(p.arrival.to_date() < in.first);
    const bool waiting = p.departure.to_date() > in.first && blank(p.checkio);
    return (from_first || waiting) && passes_filter(p);
}

QString arrivals_list::shown_state(const path_data& p, const fill_input& in) const
{
    const QString stored = rtrim(p.checkio);
    const xbase::date a = p.arrival.to_date();
    // "2" marks an arrival that is overdue. It is only shown; the stored state stays blank.
    if (a < in.today && p.departure.to_date() > in.first && stored.isEmpty())
        return QStringLiteral("2");
    // Today's arrival is overdue only when both the house's check-in time and its own time have
    // passed: with check-in at 1400 and arrival at 15:00 it is still blank at 1430 and "2" at
    // 1501.
    if (a == in.today && stored.isEmpty() && in.now_hhmm > house().checkin_hhmm &&
        p.arrival.hour() * 100 + p.arrival.minute() < in.now_hhmm)
        return QStringLiteral("2");
    return stored.isEmpty() ? QStringLiteral(" ") : stored;
}

// --- departures -----------------------------------------------------------------------

QString departures_list::path_condition(const fill_input& in, std::vector<xbase::value>& params) const
{
    const QString f = type_st.trimmed();
    // Same look-back as for arrivals, with F in place of D: seven days, and for F only when the
    // list begins no later than today.
    const bool back = f == u"B" || (f == u"F" && !(in.first > in.today));
    params.push_back(xbase::datetime::from_parts(back ? in.first.add_days(-7) : in.first));
    params.push_back(xbase::datetime::from_parts(in.end));
    return QStringLiteral("p.departure >= ? AND p.departure < ?");
}

bool departures_list::keep(const path_data& p, const fill_input& in) const
{
    // A departure before the first day stays only in state "1" or "0"; the other earlier ones the
    // look-back brought in are dropped.
    const QString st = rtrim(p.checkio);
    return (!(p.departure.to_date() < in.first) || st == u"1" || st == u"0") && passes_filter(p);
}

QString departures_list::shown_state(const path_data& p, const fill_input& in) const
{
    QString st = rtrim(p.checkio);
    const xbase::date d = p.departure.to_date();
    // An overdue departure shows "2" for stored "1" and "3" for stored "0". On the day itself this
    // waits until both the house's check-out time and the path's own time have passed.
    if (d < in.today && st == u"1")
        return QStringLiteral("2");
    if (d < in.today && st == u"0")
        return QStringLiteral("3");
    if (d == in.today && (st == u"1" || st == u"0") && in.now_hhmm > house().checkout_hhmm &&
        p.departure.hour() * 100 + p.departure.minute() < in.now_hhmm)
        return st == u"0" ? QStringLiteral("3") : QStringLiteral("2");
    return st.isEmpty() ? QStringLiteral(" ") : st;
}

// Looks forward instead of back: a path connects when the other one begins on the day this one
// ends.
bool departures_list::connects(const path_data& p, const path_data& other) const
{
    return other.arrival.to_date() == p.departure.to_date();
}

// --- in house ---------------------------------------------------------------------------

in_house_list::in_house_list() : stay_list(list_kind::in_house)
{
    // Starting values, set before the first fill; read_settings may replace both, ruser only by a
    // setting that is not blank.
    type_st = QStringLiteral("E");
    ruser.clear();
}

int in_house_list::prefetch(db::session& s, const fill_input& in)
{
    // Collects the paths that have a night in the period, for keep to test. With the 10th as first
    // day and the 11th as end, the dates run from the 9th to the 10th, both included, so the night
    // before the first day counts. The returned 1 is the statement run, which build_rows adds to
    // its count.
    staying_.clear();
    s.read_rows(QStringLiteral("SELECT ident, position FROM s_reser_d WHERE org = ? AND firm = ? AND regdate >= ? "
                               "AND regdate <= ?"),
                {in.house.org(), in.house.firm(), in.first.add_days(-1), in.end.add_days(-1)}, [&](const values& r) {
                    staying_.insert({text(r[0]), whole(r[1])});
                    return true;
                });
    return 1;
}

QString in_house_list::path_condition(const fill_input& in, std::vector<xbase::value>& params) const
{
    // The dates must match those in prefetch. The condition selects whole reservations by ident,
    // which is why keep checks the position as well.
    params.push_back(in.house.org());
    params.push_back(in.house.firm());
    params.push_back(in.first.add_days(-1));
    params.push_back(in.end.add_days(-1));
    return QStringLiteral("p.ident IN (SELECT n.ident FROM s_reser_d n WHERE n.org = ? AND n.firm = ? "
                          "AND n.regdate >= ? AND n.regdate <= ?)");
}

bool in_house_list::keep(const path_data& p, const fill_input&) const
{
    // a path of the reservation enters only by its own nights; no look-back: B and D keep
    // what A and C keep
    return staying_.count({p.ident, p.position}) && passes_filter(p);
}

QString in_house_list::shown_state(const path_data& p, const fill_input& in) const
{
    const QString stored = rtrim(p.checkio);
    const xbase::date a = p.arrival.to_date();
    // As with arrivals, but without a look at the departure: staying_ has already settled that the
    // path belongs to the period.
    if (a < in.today && stored.isEmpty())
        return QStringLiteral("2");
    if (a == in.today && stored.isEmpty() && in.now_hhmm > house().checkin_hhmm &&
        p.arrival.hour() * 100 + p.arrival.minute() < in.now_hhmm)
        return QStringLiteral("2");
    return stored.isEmpty() ? QStringLiteral(" ") : stored;
}

// Reads the state as stored, without the overdue codes of shown_state: that of the room booking
// when a room is given, otherwise that of the path. The result is trimmed, and empty when no row
// is found or the column holds no text.
QString stored_check_state(db::session& s, const framework::house_key& house, const QString& ident, int position,
                           const QString& room)
{
    const QString &org = house.org(), &firm = house.firm();
    QString state;
    const auto take = [&](const std::vector<xbase::value>& r) {
        state = r[0].is_text() ? r[0].text().trimmed() : QString();
        return false;
    };
    // The keys go through padded with the table and column they are compared with, so each query
    // names its own table there. The room is trimmed first, so blanks around it in the argument do
    // not matter.
    if (room.trimmed().isEmpty())
        s.read_rows(QStringLiteral("SELECT checkio FROM s_reser_p WHERE org = ? AND firm = ? AND ident = ? AND position = ?"),
                    {org, firm, s.padded(QStringLiteral("s_reser_p"), QStringLiteral("ident"), ident), position}, take);
    else
        s.read_rows(QStringLiteral("SELECT checkio FROM s_reser_hq WHERE org = ? AND firm = ? AND ident = ? AND position = ? "
                                   "AND room = ?"),
                    {org, firm, s.padded(QStringLiteral("s_reser_hq"), QStringLiteral("ident"), ident), position,
                     s.padded(QStringLiteral("s_reser_hq"), QStringLiteral("room"), room.trimmed())},
                    take);
    return state;
}

}  // namespace engines::desklists
