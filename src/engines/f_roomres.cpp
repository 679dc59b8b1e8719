// f_roomres: object, room work cursor (book_init), set_special and descriptions. The
// primitives and writetable are in f_roomres_book.cpp.
#include "engines/f_roomres.h"

#include <algorithm>
#include <map>

#include <QHash>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engines/f_hq.h"
#include "engines/row_fields.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::row_fields;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

// book_init finds or creates the work cursor under this alias and w_roomres() fetches it again by
// the same one, so both must go on using this constant.
const QString alias_w = QStringLiteral("w_roomres");

// One room of the cursor while it is built.
struct room_line {
    QString building, floor, corridor, room, rtype, supply, sanitary, descript;
    QString des_rtype, des_supply;
    long long bed = 0, sparebed = 0, bgcolor = 0;
    // freemax and compare hold the capacity. free starts at the same value, then loses what other
    // bookings hold on the fullest night, and after that the path's own beds.
    long long freemax = 0, compare = 0, free = 0;
    // 4 is the state of a room without a gender so far: combine_sex lets the first gendered
    // booking replace it, and the gender check on the own booking is skipped for it.
    int sex = 4;
    bool q_own = false, q_other = false;
    QString booked, infoothers;
    // The entries of the booked list already weighed for `booked`: the same entry again
    // adds nothing, so it is not searched for anew.
    std::vector<int> named;
    bool own = false;           // the path's own booking of the room
    decimal beds, bfill;
    std::array<decimal, 6> b{};
    // The single blank in rtypeused is what a room without an own booking carries into the cursor,
    // because that field is written for such rooms too.
    QString rtypeused = QStringLiteral(" "), des_rtypeu, info, checkio, match1r, vip;
    bool fix = false, mix = false;
    int sex_own = 3;             // gender of the path's own booking
};

long long whole(const value& v) { return v.is_numeric() ? v.number().to_int() : 0; }
QString txt(const value& v) { return v.is_text() ? v.text() : QString(); }
// The text of a cell without a copy (the empty text for a cell of another kind).
const QString& text_of(const value& v)
{
    // Static, so that the returned reference outlives the call. A reference to a real cell is good
    // only until the read refills that cell.
    static const QString none;
    return v.is_text() ? v.text() : none;
}
// The entries of the booked list (a blank, the name, "/", the number without blanks) by the
// day rows' names (match1 as stored, reg), each made once: a guest's rows repeat night
// after night.
class booked_entries {
public:
    // Returns the id of the entry for this pair, making it on first sight. The hash merely picks a
    // bucket and both texts are then compared, so two pairs with the same hash still get separate
    // ids.
    int of(const QString& name, const QString& number)
    {
        std::vector<int>& same = by_hash_[qHash(name) ^ (qHash(number) * 1000003u)];
        for (int id : same)
            if (names_[size_t(id)].first == name && names_[size_t(id)].second == number)
                return id;
        // The id is the index into both names_ and entries_, so the two vectors must grow
        // together.
        const int id = int(entries_.size());
        // copies of their own: the read's cells are refilled in place
        names_.emplace_back(QString(name.constData(), name.size()), QString(number.constData(), number.size()));
        // The name "Smith  " with the number "12 34" becomes " Smith/1234".
        entries_.push_back(u' ' + xbase::rtrim(name) + u'/' + QString(number).remove(u' '));
        same.push_back(id);
        return id;
    }
    // The reference points into a vector that of() may enlarge, so use or copy it before the next
    // call of of().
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

}  // namespace

// Merges a booking of gender b into the room state r and returns the new state. 1 and 2 are plain
// genders, 5 and 6 the same two held only by bookings that allow mixing, 3 is mixed and 4 is still
// open. Starting at 4, a mixing booking of gender 1 gives 5, a plain one of gender 1 then gives 1,
// and one of gender 2 after that gives 3.
int f_roomres::combine_sex(int r, int b, bool mix)
{
    // 3 is final: once mixed, no further booking changes the state.
    if (r == 3)
        return 3;
    // This must come before the shift by 4. A mixing booking of gender 3 would otherwise become 7,
    // reach the default case and leave the room unchanged.
    if (b == 3)
        return 3;
    const int bm = mix ? b + 4 : b;
    switch (bm) {
    case 1: return (r == 2 || r == 6) ? 3 : (r == 4 || r == 1 || r == 5 ? 1 : r);
    case 2: return (r == 1 || r == 5) ? 3 : (r == 4 || r == 2 || r == 6 ? 2 : r);
    // A mixing booking turns only an open room into 5. A room already at 1 stays at 1, so the
    // stricter state wins whichever booking comes first.
    case 5: return (r == 2 || r == 6) ? 3 : (r == 4 ? 5 : r);
    case 6: return (r == 1 || r == 5) ? 3 : (r == 4 ? 6 : r);
    default: return r;
    }
}

// Tells whether a booking of gender s may join a room in the given state. States 1 and 2 refuse
// the other gender and 3 even when the booking allows mixing, whereas 3, 5 and 6 accept a mixing
// booking: room 5 takes gender 2 with mix and refuses it without.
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

f_roomres::f_roomres(engines::reservation_context& ctx, f_hq& hq) : ctx_(ctx), hq_(hq)
{
    // The same value that book_init falls back to when the configuration yields no gender codes.
    w_sex.fill(u'3');
}

f_roomres::~f_roomres() = default;

db::cursor& f_roomres::w_roomres()
{
    // The cached pointer is used only while the session still has the alias open; otherwise the
    // cursor is fetched anew. book_init has to run first, since it creates the cursor.
    if (!w_ || !ctx_.session().is_open(alias_w))
        w_ = &ctx_.session().at(alias_w);
    return *w_;
}

// The buffered bookings serve three purposes in book_init: the other paths, other reservations
// with pending changes, and the path's own rooms. The cursor is shared, so the order is set under
// an order_guard there.
db::cursor& f_roomres::room_bookings() { return ctx_.s_reser_hq(); }

QString f_roomres::gridchild_descript(const QString& field, const QString& code)
{
    nelv* n = ctx_.config();
    // The calls depend on one another: code() comes first, then readcode_d(), and only after both
    // succeed is the row of c_code_d() read. A missing configuration or a failed call yields one
    // blank, not an empty text.
    if (!n || !n->code(field, value(code)) || !n->readcode_d(QString(2, u' ')))
        return QStringLiteral(" ");
    return n->c_code_d().text(QStringLiteral("descript"));
}

// Works on the current row of the path cursor and leaves its results in bedsfocus, bfocus,
// specialbed and specialnumber. The return value is true in every case and carries no result.
bool f_roomres::set_special()
{
    db::cursor& p = ctx_.s_reser_p();
    bedsfocus = p.number(QStringLiteral("beds"));
    for (int k = 0; k < 6; ++k)
        bfocus[size_t(k)] = p.number(QStringLiteral("b%1").arg(k + 1));
    specialbed = true;
    // True only if rtr1 to rtr15 are all zero; the loop ends at the first one that is not.
    for (int n = 1; n <= 15 && specialbed; ++n)
        specialbed = p.number(QStringLiteral("rtr%1").arg(n)).is_zero();
    if (!k_house()) {
        specialnumber = p.number(QStringLiteral("number")).is_zero();
    } else {
        // In this mode the flag means that the need is covered in total and in each of the six
        // pairs. With number 3 and bedsbooked 3, but n1 at 2 and r1 at 1, the total fits and the
        // flag still ends up false.
        specialnumber = p.number(QStringLiteral("bedsbooked")) >= p.number(QStringLiteral("number"));
        for (int k = 1; k <= 6 && specialnumber; ++k)
            specialnumber = p.number(QStringLiteral("r%1").arg(k)) >= p.number(QStringLiteral("n%1").arg(k));
    }
    return true;
}

// Rebuilds the room list for the current path: it collects the rooms, takes off what others hold,
// lays the path's own bookings on top and fills the cursor in one go. The reservation and path
// cursors must stand on the rows concerned. The own bookings have to come last, because their
// checks compare against the counts, names and genders gathered before. Problems are reported
// through wrongquota, wrongsex and overbooked, not through the return value.
bool f_roomres::book_init()
{
    db::session& s = ctx_.session();
    db::cursor& firm = ctx_.s_firm();
    db::cursor& head = ctx_.s_reser();
    db::cursor& path = ctx_.s_reser_p();
    const nelv::call lookups(ctx_.config());
    // The flags are only ever raised further down, so a problem from an earlier call would stay
    // without this reset.
    wrongquota = wrongsex = overbooked = false;
    const QString org = firm.text(QStringLiteral("org"));
    const QString hfirm = firm.text(QStringLiteral("firm"));
    // The clock is read once, so that the day and the hour used for releasing allotments belong to
    // the same moment.
    const QDateTime now = os::clock::now();
    const date today = date::from_qdate(now.date());
    const int hour = now.time().hour();

    // The cursor, made once per session and reused with whatever layout it has.
    db::cursor* w = s.find(alias_w);
    if (!w) {
        if (nelv* n = ctx_.config()) {
            // The default order is read only when the cursor is created, so a later call keeps
            // whatever order is set by then. default_st is tested after default_value(), whose
            // outcome it tells.
            const value d = n->default_value(QStringLiteral("order"), value(QString()));
            if (n->default_st && d.is_text())
                order = xbase::rtrim(d.text());
        }
        for (QString& t : w_des_sex)
            t.clear();
        // The index names double as the values of order, which is passed to set_order at the end.
        // The keys for free and own put rooms with a positive amount first: "   0" precedes "  -1"
        // in plain character order.
        w = &s.create_work(alias_w, QStringLiteral("w_room"), {db::field_def::text(QStringLiteral("rorder"), 3), db::field_def::text(QStringLiteral("vip"), 3)},
                           {{QStringLiteral("room"), QStringLiteral("room")},
                            {QStringLiteral("bfill"), QStringLiteral("bfill")},
                            {QStringLiteral("building"), QStringLiteral("building+floor+corridor+rorder+room")},
                            {QStringLiteral("bed"), QStringLiteral("STR(bed,2,0)+rorder+rtype+room")},
                            {QStringLiteral("free"), QStringLiteral("IIF(free>0,'   0','  -1')+room")},
                            {QStringLiteral("own"), QStringLiteral("IIF(beds+bfill>0,'   0','  -1')+room")}});
        w->set_buffering(db::buffering::table);
        key = QStringLiteral("N");
    }
    w_ = w;

    // The position key of the current row, for a host that wants to stand there again.
    if (key.startsWith(QLatin1String("X#X"))) {
        key = QStringLiteral("N");
    } else if (!w->eof() && !w->bof()) {
        const QString o = order;
        auto f = [&](const char* n) { return w->text(QString::fromLatin1(n)); };
        if (o == u"room")
            key = f("room");
        else if (o == u"building")
            key = f("building") + f("floor") + f("corridor") + f("room");
        else if (o == u"bed")
            key = row_fields::str(w->number(QStringLiteral("bed")), 2) + f("rtype") + f("room");
        else if (o == u"free")
            key = (w->number(QStringLiteral("free")) > 0 ? QStringLiteral("   0") : QStringLiteral("  -1")) + f("room");
        else
            key = QStringLiteral("N");
    } else {
        key = QStringLiteral("N");
    }


    // Genders of the guest groups.
    w_sex.fill(u'3');
    if (nelv* n = ctx_.config(); n && n->code(QStringLiteral("sex"), value(QString(15, u' ')))) {
        const QString c = n->control();
        // Each of the six groups takes one character of the control text. A text of four
        // characters leaves the last two groups blank, not at '3'.
        for (int k = 0; k < 6; ++k)
            w_sex[size_t(k)] = k < c.size() ? c[k] : u' ';
    }
    // Code k is described at index k - 1. 4 is left out because it stands for a room without a
    // gender, so its place is emptied below.
    for (int k : {1, 2, 3, 5, 6})
        w_des_sex[size_t(k - 1)] = gridchild_descript(QStringLiteral("sex"), QString::number(k));
    w_des_sex[3].clear();

    const date arrival = path.day(QStringLiteral("arrival"));
    const date departure = path.day(QStringLiteral("departure"));
    const long long nights = path.number(QStringLiteral("nights")).to_int();
    const QString ident = head.text(QStringLiteral("ident"));
    const decimal position = path.number(QStringLiteral("position"));
    const QString guest_r = head.text(QStringLiteral("guest_r"));
    const bool keeps_numbers = firm.text(QStringLiteral("hqinfo")).startsWith(u'Y');

    bool closed = false;
    s.read_rows(QStringLiteral("SELECT dfrom, dto FROM s_closed WHERE org = ? AND firm = ?"), {org, hfirm},
                [&](const std::vector<value>& r) {
                    const date from = r[0].as_date(), to = r[1].as_date();
                    // The closure counts if it touches a night of the stay; an empty end means it
                    // is open-ended. For a stay from the 10th to departure on the 12th, a closure
                    // starting on the 11th counts, one starting on the 12th does not, and neither
                    // does one that ended on the 9th.
                    if ((to.empty() || !(to < arrival)) && !(departure < from.add_days(1))) {
                        closed = true;
                        // One overlapping closure settles the matter, so the read can stop.
                        return false;
                    }
                    return true;
                });

    std::vector<room_line> lines;
    // Holds indexes and not pointers, because lines still grows when own bookings add rooms, and
    // that may move its elements.
    QHash<QString, size_t> at;  // room (padded) -> line
    // Descriptions are looked up once per code, not once per room.
    std::map<std::pair<QString, QString>, QString> descriptions;
    // The blank for an unknown code is kept as well, so a failing lookup is not repeated for the
    // next room.
    auto descript = [&](const QString& field, const QString& code) {
        auto it = descriptions.find({field, code});
        if (it == descriptions.end())
            it = descriptions.emplace(std::make_pair(field, code), gridchild_descript(field, code)).first;
        return it->second;
    };
    // Leaves out sparebed and bgcolor, which the room read sets itself. A line made later for an
    // own booking therefore has both at 0.
    auto describe = [&](room_line& l, const std::vector<value>& r) {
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
    };
    // The rooms not valid for the whole stay, for an own booking found in one of them.
    std::map<QString, std::vector<value>> room_rows;
    s.read_rows(QStringLiteral("SELECT building, floor, corridor, room, bed, sparebed, rtype, supply, sanitary, descript, "
                               "bgcolor, dfrom, dto FROM s_room WHERE org = ? AND firm = ? ORDER BY room"),
                {org, hfirm}, [&](const std::vector<value>& r) {
                    const date from = r[11].as_date(), to = r[12].as_date();
                    // A room must be valid from arrival to the last night, and an empty date sets
                    // no limit. With departure on the 12th, an end on the 11th is enough, since
                    // the 11th is the last night; an end on the 10th sets the room aside.
                    if (!(from.empty() || !(arrival < from)) || !(to.empty() || !(to.add_days(1) < departure))) {
                        room_rows.emplace(txt(r[3]), r);
                        return true;
                    }
                    room_line l;
                    describe(l, r);
                    l.sparebed = whole(r[5]);
                    l.bgcolor = whole(r[10]);
                    // A closed house gives its rooms no capacity, so an own booking with beds has
                    // to be carried by spare beds or counts as overbooked.
                    l.freemax = l.compare = l.free = closed ? 0 : l.bed;
                    if (!at.contains(l.room))  // a room listed twice: its first row holds the count
                        at.insert(l.room, lines.size());
                    lines.push_back(std::move(l));
                    return true;
                });

    // Other bookings, night by night: a room's free beds are its capacity less the most
    // that other bookings hold on any one night of the stay. A path books a room at most
    // once, so the order of its rooms is left to the index (no sort of the joined rows).
    // Within a night the day's preset gender comes first, then the stored bookings, then
    // (with pending_paths) the reservation's other paths as the buffers hold them.
    if (nights <= firm.number(QStringLiteral("showf_r")).to_int() && !noroomcheck && nights > 0) {
        const date last = arrival.add_days(nights - 1);
        const size_t nrooms = lines.size();
        // One flat table, night by night: with 40 rooms, room 5 on night 2 is at 2 * 40 + 5 = 85.
        // nrooms is fixed here; rooms added for own bookings come after this block and have no
        // place in it.
        std::vector<long long> used(static_cast<size_t>(nights) * nrooms, 0);
        // Arrival is night 0. Earlier days give negative numbers, so callers must check or clip
        // the result before using it as an index.
        auto night_of = [&](const date& d) { return static_cast<long long>(d - arrival); };

        // Preset genders per night.
        std::vector<std::vector<std::pair<size_t, int>>> status(static_cast<size_t>(nights));
        s.read_rows(QStringLiteral("SELECT regdate, room, sex FROM s_rstatus WHERE org = ? AND firm = ? AND rstype = 'G' "
                                   "AND regdate >= ? AND regdate <= ?"),
                    {org, hfirm, arrival, last}, [&](const std::vector<value>& r) {
                        const long long k = night_of(r[0].as_date());
                        auto it = at.constFind(text_of(r[1]));
                        const int sx = int(whole(r[2]));
                        if (k < 0 || k >= nights || it == at.cend())
                            return true;
                        // A preset of 3 counts only under the status_mixed rule, and codes other
                        // than these five are ignored.
                        if (sx == 1 || sx == 2 || sx == 5 || sx == 6 || (sx == 3 && rules.status_mixed))
                            status[size_t(k)].emplace_back(it.value(), sx);
                        return true;
                    });

        // `who` is the entry of the booked list (a blank, the name, "/", the number); null
        // when the caller has weighed it already.
        auto take = [&](long long k, size_t i, const decimal& beds, const decimal& bfill, const QString& who,
                        const QString& info, int sex, bool mix) {
            room_line& l = lines[i];
            used[size_t(k) * nrooms + i] += beds_taken(beds, bfill);
            if (!who.isNull() && !l.booked.contains(QStringView(who).mid(1)))
                l.booked += who;
            if (keeps_numbers) {
                const QString nums = u'#' + xbase::rtrim(info);
                if (!l.infoothers.contains(nums))
                    l.infoothers += nums;
            }
            const int merged = combine_sex(l.sex, sex, mix);
            // Under this rule a room without beds goes back to 4 after a booking, whatever was
            // merged, unless the booking itself is of gender 3.
            l.sex = (rules.bedless_no_gender && l.bed == 0 && sex != 3) ? 4 : merged;
        };

        // The reservation's other paths, their nights and rooms as they stand in the buffers.
        struct pending_path {
            long long from, to;  // night indexes, to exclusive
            // Line index, beds, fill-up beds, info, gender, mix. finish() unpacks them in this
            // order, and path_bookings below uses the same layout.
            std::vector<std::tuple<size_t, decimal, decimal, QString, int, bool>> rooms;
            QString who;         // the entry of the booked list
            bool allotment = false;
        };
        std::vector<pending_path> pending;
        // quota "0" marks an allotment: it sets a flag on the room but takes no beds. A
        // reservation with reduce_q at "U" is not counted at all; the stored day rows are read by
        // the same two rules.
        const bool own_allotment = head.text(QStringLiteral("quota")) == u"0";
        const bool own_reduced = head.text(QStringLiteral("reduce_q")) == u"U";
        // Must have the same form as the texts of booked_entries, since take() recognises a name
        // already listed by comparing text.
        const QString own_entry = u' ' + xbase::rtrim(head.text(QStringLiteral("match1"))) + u'/'
                                  + head.text(QStringLiteral("reg")).remove(u' ');
        // The paths of reservation `rid` other than `skip` (0: none) with their rooms as the
        // buffers hold them, counted for the nights they share with this path.
        const auto buffered = [&](const QString& rid, long long skip, const QString& who, bool allotment) {
            const QString prefix = org + hfirm + rid;
            std::map<long long, size_t> by_position;
            // This is the cursor that path refers to. Its arrival, departure, nights and position
            // were copied to locals above, so moving it here does not disturb the calculation.
            db::cursor& paths = ctx_.s_reser_p();
            {
                db::order_guard keep(paths);
                paths.set_order(QStringLiteral("lkey"));
                if (paths.seek(prefix))
                    paths.scan_while([&](const db::cursor& c) { return c.text(QStringLiteral("org")) + c.text(QStringLiteral("firm"))
                                                                        + c.text(QStringLiteral("ident")) == prefix; },
                                     [&](db::cursor& c) {
                                         const decimal pos = c.number(QStringLiteral("position"));
                                         if (pos.to_int() == skip)
                                             return true;
                                         const date pa = c.day(QStringLiteral("arrival"));
                                         const long long pn = c.number(QStringLiteral("nights")).to_int();
                                         // Clips the other path to this stay. For 4 nights from
                                         // the 10th, a path arriving on the 8th for 3 nights
                                         // starts at night -2 and gives from 0 and to 1, so only
                                         // the night of the 10th is shared.
                                         const long long from = std::max(0LL, night_of(pa));
                                         const long long to = std::min(nights, night_of(pa) + pn);
                                         if (from < to) {
                                             // The index is noted before the push, when size() is
                                             // still the place the new element will get.
                                             by_position.emplace(pos.to_int(), pending.size());
                                             pending.push_back({from, to, {}, who, allotment});
                                         }
                                         return true;
                                     });
            }
            if (!by_position.empty()) {
                db::cursor& hq = room_bookings();
                db::order_guard keep(hq);
                hq.set_order(QStringLiteral("lkey"));
                if (hq.seek(prefix))
                    hq.scan_while([&](const db::cursor& c) { return c.text(QStringLiteral("org")) + c.text(QStringLiteral("firm"))
                                                                     + c.text(QStringLiteral("ident")) == prefix; },
                                  [&](db::cursor& c) {
                                      auto pp = by_position.find(c.number(QStringLiteral("position")).to_int());
                                      auto it = at.constFind(c.text(QStringLiteral("room")));
                                      // Bookings of paths without a shared night and of rooms not
                                      // in the list are dropped.
                                      if (pp != by_position.end() && it != at.cend())
                                          pending[pp->second].rooms.emplace_back(
                                              it.value(), c.number(QStringLiteral("beds")), c.number(QStringLiteral("bfill")),
                                              c.text(QStringLiteral("info")), code_number(c.text(QStringLiteral("sex"))),
                                              c.logical(QStringLiteral("mix")));
                                      return true;
                                  });
            }
        };
        // With pending_paths the day-row read below skips this whole reservation, so its other
        // paths are not counted twice.
        if (rules.pending_paths && !own_reduced)
            buffered(ident, position.to_int(), own_entry, own_allotment);
        // Other reservations whose bookings wait in this session's buffers count as the
        // buffers hold them, their stored rows not at all.
        std::set<QString> others;
        if (rules.pending_reservations) {
            db::cursor& hq = room_bookings();
            const int f_ident = hq.index_of(QStringLiteral("ident"));
            const int f_org = hq.index_of(QStringLiteral("org"));
            const int f_firm = hq.index_of(QStringLiteral("firm"));
            for (const db::pending_image& im : hq.pending_images())
                for (const auto* row : {&im.stored, &im.current})
                    if (!row->empty() && (*row)[size_t(f_org)].text() == org && (*row)[size_t(f_firm)].text() == hfirm
                        && (*row)[size_t(f_ident)].text() != ident)
                        others.insert((*row)[size_t(f_ident)].text());
            for (const QString& rid : others) {
                // The ident stands in for name and number when the reservation's header is not
                // found.
                QString who = u' ' + xbase::rtrim(rid);
                bool allotment = false, reduced = false;
                {
                    // head is moved off the current reservation here. The values needed from it
                    // later were read into locals before this point.
                    db::order_guard keep(head);
                    head.set_order(QStringLiteral("lkey"));
                    if (head.seek(org + hfirm + rid, db::seek_mode::exact)) {
                        who = u' ' + xbase::rtrim(head.text(QStringLiteral("match1"))) + u'/'
                              + head.text(QStringLiteral("reg")).remove(u' ');
                        allotment = head.text(QStringLiteral("quota")) == u"0";
                        reduced = head.text(QStringLiteral("reduce_q")) == u"U";
                    }
                }
                if (!reduced && !allotment)
                    buffered(rid, 0, who, false);
            }
        }

        // The night now open; -1 means none yet, and finish() ignores that value.
        long long cur = -1;
        // Adds the buffered paths to night k once its stored bookings are through. An allotment
        // among them belongs to this reservation, because other reservations are collected without
        // one, hence q_own.
        auto finish = [&](long long k) {
            if (k < 0)
                return;
            for (const pending_path& pp : pending)
                if (k >= pp.from && k < pp.to)
                    for (const auto& [i, beds, bfill, info, sex, mix] : pp.rooms) {
                        if (pp.allotment)
                            lines[i].q_own = true;
                        else
                            take(k, i, beds, bfill, pp.who, info, sex, mix);
                    }
        };
        // Steps through each night up to k, including nights without bookings, so that their
        // presets and buffered paths count too. From night 0 to 2 it closes 0, opens 1, closes 1
        // and opens 2. It cannot go back.
        auto advance = [&](long long k) {
            while (cur < k) {
                finish(cur);
                ++cur;
                for (const auto& [i, sx] : status[size_t(cur)])
                    lines[i].sex = sx;
            }
        };
        // The window's day rows first, then the room bookings of their paths, each path's
        // once: a path's booking serves every night it spends in the window, where a join
        // would look it up again for each of its day rows.
        struct day_rec {
            long long k;
            int path;
            int who;          // the entry of the booked list (bookings)
            bool allotment;
            bool other_guest; // allotment of another guest number than the reservation's
        };
        std::vector<day_rec> recs;
        struct path_bookings {
            long long position;
            std::vector<std::tuple<size_t, decimal, decimal, QString, int, bool>> rooms;
        };
        std::vector<path_bookings> paths;
        QHash<QString, std::vector<int>> paths_of;  // ident -> paths
        std::vector<QString> idents;                // in the order met
        booked_entries entries;
        // The sort by regdate matters most: the rows are replayed in this order, and advance()
        // only moves forward.
        s.read_rows(QStringLiteral("SELECT regdate, guest_r, quota, qdays, qhours, reduce_q, ident, position, match1, reg "
                                   "FROM s_reser_d WHERE org = ? AND firm = ? AND regdate >= ? AND regdate <= ? "
                                   "ORDER BY regdate, guest_r, quota, ident, position"),
                    {org, hfirm, arrival, last}, [&](const std::vector<value>& r) {
                        const date day = r[0].as_date();
                        const long long k = night_of(day);
                        if (k < 0 || k >= nights)
                            return true;
                        const bool allotment = text_of(r[2]) == u"0";
                        if (allotment) {
                            const long long qdays = whole(r[3]), qhours = whole(r[4]);
                            // An allotment with a deadline stops counting once that has passed.
                            // For the 20th with qdays 5 and qhours 18 the deadline is the 15th,
                            // and from hour 18 of that day the row is skipped. With both at 0
                            // there is no deadline.
                            if (qdays != 0 || qhours != 0) {
                                const date release = day.add_days(-qdays);
                                if (release < today || (release == today && qhours <= hour))
                                    return true;
                            }
                        }
                        if (text_of(r[5]) == u"U")
                            return true;
                        // The reservation's other paths count from the buffers when asked.
                        const QString& rid = text_of(r[6]);
                        // The current path itself is left out in either case, since its bookings
                        // are taken from the buffer at the end.
                        if (rid == ident && (rules.pending_paths || r[7].number() == position))
                            return true;
                        // These reservations were already dealt with through the buffers, so their
                        // stored rows would count them twice.
                        if (!others.empty() && others.count(rid))
                            return true;
                        const long long pos = whole(r[7]);
                        auto found = paths_of.find(rid);
                        if (found == paths_of.end()) {
                            idents.emplace_back(rid.constData(), rid.size());  // a copy of its own: the cell is refilled in place
                            found = paths_of.insert(idents.back(), {});
                        }
                        // Paths are told apart by ident and position. Each gets one element in
                        // paths, however many day rows refer to it.
                        int path = -1;
                        for (int p : found.value())
                            if (paths[size_t(p)].position == pos)
                                path = p;
                        if (path < 0) {
                            path = int(paths.size());
                            paths.push_back({pos, {}});
                            found.value().push_back(path);
                        }
                        // An allotment gets -1 because its name is not listed; the replay leaves
                        // the loop step before who would be used as an id.
                        recs.push_back({k, path, allotment ? -1 : entries.of(text_of(r[8]), text_of(r[9])), allotment,
                                        allotment && text_of(r[1]) != guest_r});
                        return true;
                    });
        // The paths' room bookings, a fixed number of guest idents per statement (the last
        // list filled up with its own last ident) so that one translation serves.
        constexpr size_t per_read = 500;
        static const QString bookings_sql = [] {
            QStringList marks;
            for (size_t i = 0; i < per_read; ++i)
                marks << QStringLiteral("?");
            return QStringLiteral("SELECT ident, position, room, beds, bfill, info, sex, mix FROM s_reser_hq "
                                  "WHERE org = ? AND firm = ? AND ident IN (%1) ORDER BY ident, position, room")
                .arg(marks.join(QStringLiteral(", ")));
        }();
        std::vector<value> params;
        // With 1200 idents there are three reads, the last with 200 idents and the final one
        // repeated 300 times; repeats in an IN list return no row twice. Without idents the loop
        // does not run, which also keeps size() - 1 from wrapping around.
        for (size_t from = 0; from < idents.size(); from += per_read) {
            params.assign({value(org), value(hfirm)});
            for (size_t i = 0; i < per_read; ++i)
                params.emplace_back(idents[std::min(from + i, idents.size() - 1)]);
            s.read_rows(bookings_sql, params, [&](const std::vector<value>& r) {
                auto found = paths_of.constFind(text_of(r[0]));
                auto room = at.constFind(text_of(r[2]));
                if (found == paths_of.cend() || room == at.cend())
                    return true;
                // The statement fetches bookings of all paths of a reservation. Only those whose
                // position was met among the day rows are kept.
                const long long pos = whole(r[1]);
                for (int p : found.value())
                    if (paths[size_t(p)].position == pos) {
                        const QString& info = text_of(r[5]);
                        paths[size_t(p)].rooms.emplace_back(room.value(), r[3].number(), r[4].number(),
                                                            QString(info.constData(), info.size()), code_number(text_of(r[6])),
                                                            r[7].logical());
                    }
                return true;
            });
        }
        // Replays the day rows in night order; a path's bookings are counted again on each night
        // that it has a row for.
        for (const day_rec& d : recs) {
            advance(d.k);
            for (const auto& [i, beds, bfill, info, sex, mix] : paths[size_t(d.path)].rooms) {
                room_line& l = lines[i];
                if (d.allotment) {
                    (d.other_guest ? l.q_other : l.q_own) = true;
                    continue;
                }
                // A guest's rows repeat night after night in the same room: its entry is
                // weighed once per room.
                QString who;
                if (std::find(l.named.begin(), l.named.end(), d.who) == l.named.end()) {
                    l.named.push_back(d.who);
                    who = entries.entry(d.who);
                }
                take(d.k, i, beds, bfill, who, info, sex, mix);
            }
        }
        // Opens the nights after the last day row, then closes the final one, which advance()
        // leaves open. Without the second call the buffered paths would be missing on the last
        // night.
        advance(nights - 1);
        finish(nights - 1);
        for (size_t i = 0; i < nrooms; ++i) {
            // The fullest night decides, not the sum: with 4 beds and 1, 3 and 2 taken, most is 3
            // and one bed is free for the whole stay.
            long long most = 0;
            for (long long k = 0; k < nights; ++k)
                most = std::max(most, used[size_t(k) * nrooms + i]);
            room_line& l = lines[i];
            l.free = std::min(l.free, l.freemax - most);
        }
    }

    // The path's own bookings, as the host's buffer holds them.
    db::cursor& hq = room_bookings();
    {
        db::order_guard keep(hq);
        hq.set_order(QStringLiteral("lkey"));
        // The position is written in width 3 both here and in the loop test; the two must match or
        // the scan ends at once.
        const QString prefix = org + hfirm + ident + row_fields::str(position, 3);
        if (hq.seek(prefix)) {
            hq.scan_while([&](const db::cursor& c) { return c.text(QStringLiteral("org")) + c.text(QStringLiteral("firm"))
                                                                + c.text(QStringLiteral("ident"))
                                                                + row_fields::str(c.number(QStringLiteral("position")), 3) == prefix; },
                          [&](db::cursor& c) {
                              const QString room = c.text(QStringLiteral("room"));
                              auto it = at.constFind(room);
                              // An own booking is shown even if its room is not valid for the stay
                              // or is unknown. An unknown room has no capacity: one bed booked
                              // brings free to -1 and raises overbooked.
                              if (it == at.cend()) {
                                  room_line l;
                                  l.room = room;
                                  if (auto rr = room_rows.find(room); rr != room_rows.end()) {
                                      describe(l, rr->second);
                                      l.freemax = l.compare = l.free = l.bed;
                                  }
                                  it = at.insert(room, lines.size());
                                  lines.push_back(std::move(l));
                              }
                              // Taken after a possible push_back, which may move the elements and
                              // would leave an earlier reference dangling.
                              room_line& l = lines[it.value()];
                              l.own = true;
                              l.beds = c.number(QStringLiteral("beds"));
                              l.bfill = c.number(QStringLiteral("bfill"));
                              for (int k = 0; k < 6; ++k)
                                  l.b[size_t(k)] = c.number(QStringLiteral("b%1").arg(k + 1));
                              l.rtypeused = c.text(QStringLiteral("rtypeused"));
                              l.info = c.text(QStringLiteral("info"));
                              l.fix = c.logical(QStringLiteral("fix"));
                              l.checkio = c.text(QStringLiteral("checkio"));
                              l.mix = c.logical(QStringLiteral("mix"));
                              const QString name = c.text(QStringLiteral("match1r"));
                              // The field carries two things: the first 57 characters are the
                              // name, the next 3 the vip code.
                              l.match1r = name.left(57);
                              l.vip = name.mid(57, 3);
                              l.sex_own = int(c.text(QStringLiteral("sex")).trimmed().toInt());
                              l.des_rtypeu = descript(QStringLiteral("rtype"), l.rtypeused);
                              // free so far is what others leave on their fullest night; now the
                              // path's own need comes off. A negative result is kept, as the
                              // overbooking test relies on it.
                              l.free -= beds_taken(l.beds, l.bfill);
                              // Beds in a room held by somebody else's allotment are a conflict,
                              // unless this guest number has an allotment on it as well.
                              if (l.beds > 0 && l.q_other && !l.q_own)
                                  wrongquota = true;
                              // Spare beds absorb a shortage: free -1 with one spare bed passes,
                              // free -2 does not. A room without beds cannot run short that way,
                              // so a fixed booking without beds conflicts there as soon as others
                              // have booked the room.
                              if (l.free + l.sparebed < 0
                                  || (l.bed == 0 && l.sparebed == 0 && (l.beds + l.bfill).is_zero() && l.fix && !l.booked.isEmpty()))
                                  overbooked = true;
                              if (l.sex != 4 && !sex_fits(l.sex, l.sex_own, l.mix))
                                  wrongsex = true;
                              return true;
                          });
        }
    }

    // Into the cursor, in one fill.
    const db::table_def& def = w->def();
    auto at_field = [&](const char* f) { return size_t(def.field_index(QString::fromLatin1(f))); };
    const size_t f_building = at_field("building"), f_floor = at_field("floor"), f_corridor = at_field("corridor"),
                 f_room = at_field("room"), f_bed = at_field("bed"), f_sparebed = at_field("sparebed"), f_rtype = at_field("rtype"),
                 f_supply = at_field("supply"), f_sanitary = at_field("sanitary"), f_descript = at_field("descript"),
                 f_bgcolorr = at_field("bgcolorr"), f_des_rtype = at_field("des_rtype"), f_des_supply = at_field("des_supply"),
                 f_freemax = at_field("freemax"), f_compare = at_field("compare"), f_free = at_field("free"), f_sex = at_field("sex"),
                 f_q_own = at_field("q_own"), f_q_other = at_field("q_other"), f_booked = at_field("booked"),
                 f_infoothers = at_field("infoothers"), f_rtypeused = at_field("rtypeused"), f_beds = at_field("beds"),
                 f_bfill = at_field("bfill"), f_des_rtypeu = at_field("des_rtypeu"), f_info = at_field("info"),
                 f_fix = at_field("fix"), f_checkio = at_field("checkio"), f_match1r = at_field("match1r"), f_mix = at_field("mix");
    // Kept signed, unlike the others, because a reused cursor may lack this field; a negative
    // index then skips the vip code below.
    const int f_vip = def.field_index(QStringLiteral("vip"));
    std::array<size_t, 6> f_b{};
    for (size_t k = 0; k < 6; ++k)
        f_b[k] = size_t(def.field_index(QStringLiteral("b%1").arg(k + 1)));
    // Each row starts as a copy of this one, so fields not assigned below keep the blank of their
    // type.
    std::vector<value> blank;
    for (const db::field_def& f : def.fields())
        blank.push_back(f.blank());
    std::vector<std::vector<value>> rows;
    rows.reserve(lines.size());
    for (const room_line& l : lines) {
        std::vector<value>& r = rows.emplace_back(blank);
        r[f_building] = l.building;
        r[f_floor] = l.floor;
        r[f_corridor] = l.corridor;
        r[f_room] = l.room;
        r[f_bed] = decimal(l.bed);
        r[f_sparebed] = decimal(l.sparebed);
        r[f_rtype] = l.rtype;
        r[f_supply] = l.supply;
        r[f_sanitary] = l.sanitary;
        r[f_descript] = l.descript;
        r[f_bgcolorr] = decimal(l.bgcolor);
        r[f_des_rtype] = l.des_rtype;
        r[f_des_supply] = l.des_supply;
        r[f_freemax] = decimal(l.freemax);
        // compare keeps the full capacity beside free, from which the bookings have been taken
        // off.
        r[f_compare] = decimal(l.freemax);
        r[f_free] = decimal(l.free);
        r[f_sex] = decimal(l.sex);
        r[f_q_own] = value(l.q_own);
        r[f_q_other] = value(l.q_other);
        r[f_booked] = l.booked;
        r[f_infoothers] = l.infoothers;
        r[f_rtypeused] = l.rtypeused;
        // In rooms without an own booking these fields stay blank.
        if (l.own) {
            r[f_beds] = l.beds;
            r[f_bfill] = l.bfill;
            for (size_t k = 0; k < 6; ++k)
                r[f_b[k]] = l.b[k];
            r[f_des_rtypeu] = l.des_rtypeu;
            r[f_info] = l.info;
            r[f_fix] = value(l.fix);
            r[f_checkio] = l.checkio;
            r[f_match1r] = l.match1r;
            r[f_mix] = value(l.mix);
            if (f_vip >= 0)
                r[size_t(f_vip)] = l.vip;
        }
    }
    // The refill comes before ordering and positioning. The cursor is left on the first row of the
    // order; the earlier place is known only through key.
    w->refill(std::move(rows));
    w->set_order(order);
    w->go_top();
    return true;
}
