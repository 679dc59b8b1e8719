/*
 * Turns the room bookings of one reservation into rows of `s_card`, one per bed. `generate` first
 * drops the open cards unless only new ones are wanted, then loads house, guest code, group
 * genders, zone codes and stay segments, and last walks the bookings, which join their segment by
 * position. The small static functions hold the rules for bed numbers, genders and validity and
 * keep no state. `zone_defaults` does keep state: `read` must run before `zones`, which remembers
 * each answer it has built. Functions that switch the cursor to the `lkey` order put the caller's
 * order back.
 */
#include "engines/keycards/card_generation.h"

#include <set>

#include "engines/common/id_counter.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::keycards {

namespace {

using values = std::vector<xbase::value>;

// A value that is not numeric counts as 0, so an empty bed group adds nobody and a missing
// check-out hour means midnight.
double num(const xbase::value& v)
{
    return v.is_numeric() ? v.number().to_double() : 0.0;
}

// Only the first character decides: "Yes" switches on, while " Y" with a leading blank does not.
bool switches_on(const QString& control)
{
    return !control.isEmpty() && QStringLiteral("yYxX1+").contains(control[0]);
}

}  // namespace

// Can be called again: the codes and the remembered answers are both emptied first, so nothing
// from an earlier read shows through.
void zone_defaults::read(db::session& s)
{
    ++reads_;
    for (auto& z : codes_)
        z.clear();
    // These strings were built from the old codes and would hide the new ones.
    made_.clear();
    s.read_rows(QStringLiteral("SELECT field, code, control, delete FROM c_code WHERE pool = ? AND form = ?"),
                {xbase::value(s.padded(QStringLiteral("c_code"), QStringLiteral("pool"), QString())),
                 xbase::value(s.padded(QStringLiteral("c_code"), QStringLiteral("form"), QString()))},
                [&](const values& r) {
                    const QString field = r[0].text().trimmed();
                    if (!field.startsWith(u"zone") || r[3].text().trimmed() == u"Y")
                        return true;
                    bool number = false;
                    const int zone = field.mid(4).toInt(&number);
                    // "zone7" fills index 6. "zone07" is skipped although it parses to 7, and so
                    // are "zone0", "zone41" and "zonex".
                    if (!number || zone < 1 || zone > 40 || field.mid(4).startsWith(u'0'))
                        return true;
                    // With two rows for the same code in a zone the first one read stays, since
                    // emplace does not overwrite. The code is right-trimmed here because `zones`
                    // trims its search keys the same way.
                    codes_[zone - 1].emplace(xbase::rtrim(r[1].text()), r[2].text());
                    return true;
                });
}

// Builds a key from gender letter, board type and guest code, and looks for it in the code list of
// each zone, from the most particular form to the most general. The result is remembered per key,
// so the beds of one group cost a single search.
QString zone_defaults::zones(int gender, const QString& board, const QString& guestcode)
{
    // The leading blank shifts the letters so that 1, 2 and 3 pick m, w and k directly.
    static const QString letters = QStringLiteral(" mwk");
    if (gender < 1 || gender > 3)
        return QString(40, u'0');
    // The board type is padded to two characters so that the guest code starts at a fixed place:
    // gender 2, board "A" and guest code "VIP" give "wA VIP".
    const QString letter = letters.mid(gender, 1), b = xbase::padr(board, 2), g = xbase::rtrim(guestcode);
    const QString key = letter + b + g;
    if (auto it = made_.find(key); it != made_.end())
        return it->second;
    // A part left open in the middle is held by blanks, so gender 1 with any board and guest code
    // "VIP" is looked up as "m  VIP". Open parts at the end just fall away.
    const QString blank1(1, u' '), blank2(2, u' ');
    // the most particular code first: gender, board type, guest code; blank = any
    const QString tries[8] = {letter + b + g, letter + b, letter + blank2 + g, blank1 + b + g,
                              letter,         blank1 + b, blank1 + blank2 + g, QString()};
    QString out(40, u'0');
    for (int z = 0; z < 40; ++z) {
        const auto& list = codes_[z];
        if (list.empty())
            continue;
        for (const QString& t : tries) {
            auto it = list.find(xbase::rtrim(t));
            if (it != list.end()) {
                if (switches_on(it->second))
                    out[z] = u'1';
                // The first code found decides, even when it switches nothing on. With "m" set to
                // "Y" and "mHB" set to "N", a male bed with board HB gets no access to the zone;
                // going on to the general code would open it.
                break;
            }
        }
    }
    made_.emplace(key, out);
    return out;
}

// Reads bed numbers from `info` and fills up with the lowest numbers not yet used. "1/123" for 4
// beds gives 1, 12 and 3 from the text, then 2, as 1 is taken. The result holds exactly `beds`
// numbers, in the order the cards are made.
std::vector<int> card_generation::bed_numbers(bool hqinfo, const QString& info, int beds)
{
    // A booking with no bed count, or a negative one, still gets one card.
    beds = std::max(beds, 1);
    std::vector<int> list;
    if (hqinfo && !info.trimmed().isEmpty()) {
        QString t = info;
        t.remove(u' ');
        int i = 0;
        // Numbers in the text beyond the booked beds are ignored.
        while (i < t.size() && int(list.size()) < beds) {
            if (t[i] == u'/') {   // "/" and two characters: a two-digit bed
                list.push_back(t.mid(i + 1, 2).toInt());
                i += 3;
            } else if (t[i].isDigit()) {
                list.push_back(t[i].digitValue());
                ++i;
            } else {
                // Any other character, such as a comma, only separates.
                ++i;
            }
        }
    }
    for (int n = 1; int(list.size()) < beds; ++n)
        if (std::find(list.begin(), list.end(), n) == list.end())
            list.push_back(n);
    return list;
}

// One gender digit per person group: "12" becomes 1, 2, 3, 3, 3, 3.
std::array<int, 6> card_generation::group_genders(const QString& sex_control)
{
    // The six added threes make missing groups mixed and also guarantee six characters to index
    // below.
    const QString t = sex_control + QStringLiteral("333333");
    std::array<int, 6> g{};
    // A character that is no digit becomes 0, for which `zones` opens nothing.
    for (int k = 0; k < 6; ++k)
        g[k] = t[k].isDigit() ? t[k].digitValue() : 0;
    return g;
}

// Lays the person groups end to end and finds the one that `position` falls in. With 2 persons in
// the first group and 1 in the second, positions 1 and 2 take the first gender, position 3 the
// second, and position 4 falls through to the room's own.
int card_generation::bed_gender(int position, const std::array<double, 6>& groups, const std::array<int, 6>& genders,
                                int room_sex)
{
    double sum = 0;
    for (int k = 0; k < 6; ++k) {
        sum += groups[k];
        // Positions count from 1, so an empty leading group leaves the sum at 0 and is passed
        // over.
        if (sum >= position)
            return genders[k];
    }
    return room_sex;
}

// Compares dates only: on hotel day the 9th a departure on the 10th still counts at any hour, one
// on the 9th no longer does. An empty departure gets no card.
bool card_generation::still_valid(const xbase::datetime& departure, const xbase::date& hotel_day)
{
    return !departure.empty() && departure.to_date() > hotel_day;
}

// Returns how many cards it marked. `generate` relies on the marks staying unsaved, because they
// go to the store together with the new cards.
int card_generation::delete_open(db::cursor& cards, const framework::house_key& house, const QString& ident)
{
    const QString order = cards.order();
    cards.set_order(QStringLiteral("lkey"));
    int n = 0;
    cards.scan_key({house.org(), house.firm(), ident}, [&](db::cursor& c) {
        // Issued cards are left alone, and rows already marked are not counted twice.
        if (c.get(QStringLiteral("issued")).empty() && !c.is_deleted()) {
            c.mark_deleted();
            ++n;
        }
        return true;
    });
    cards.set_order(order);
    return n;
}

void card_generation::mark_all(db::cursor& cards, const framework::house_key& house, const QString& ident, bool selected)
{
    const QString order = cards.order();
    cards.set_order(QStringLiteral("lkey"));
    cards.scan_key({house.org(), house.firm(), ident}, [&](db::cursor& c) {
        // Rows that already have the wanted value are not touched, so they cause no write.
        if (c.get(QStringLiteral("issued")).empty() && c.logical(QStringLiteral("selected")) != selected)
            c.replace(QStringLiteral("selected"), xbase::value(selected));
        return true;
    });
    cards.save();
    cards.set_order(order);
}

// The steps depend on each other: old open cards go first, all lookups are complete before the
// first bed is handled, and the record numbers are gathered only after the save.
card_generation::outcome card_generation::generate(db::cursor& cards, const request& r)
{
    outcome out;
    const QString ident = cards.padded(QStringLiteral("ident"), r.ident);
    if (!r.only_new_ones)
        delete_open(cards, r.house, ident);

    const xbase::value org(r.house.org()), firm(r.house.firm()), id(ident);
    // the house
    bool hqinfo = false;
    int checkout_h = 0, checkout_m = 0, checkin_h = 0, checkin_m = 0;
    // Guests may be kept under another house. If the house row names one in `orgc`, that pair
    // replaces the house's own, but only for the guest lookup.
    QString orgc = r.house.org(), firmc = r.house.firm();
    s_.read_rows(QStringLiteral("SELECT hqinfo, checkouth, checkoutm, orgc, firmc, checkinh, checkinm FROM s_firm WHERE org = ? AND firm = ?"),
                 {org, firm}, [&](const values& v) {
                     hqinfo = v[0].text().trimmed() == u"Y";
                     checkout_h = int(num(v[1]));
                     checkout_m = int(num(v[2]));
                     if (!v[3].text().trimmed().isEmpty()) {
                         orgc = v[3].text();
                         firmc = v[4].text();
                     }
                     checkin_h = int(num(v[5]));
                     checkin_m = int(num(v[6]));
                     return false;
                 });
    // the customer's guest code
    QString guest, guestcode;
    s_.read_rows(QStringLiteral("SELECT guest_g FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"), {org, firm, id},
                 [&](const values& v) {
                     guest = v[0].text();
                     return false;
                 });
    if (!guest.trimmed().isEmpty())
        s_.read_rows(QStringLiteral("SELECT guestcode FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                     {xbase::value(orgc), xbase::value(firmc), xbase::value(guest)}, [&](const values& v) {
                         guestcode = v[0].text();
                         return false;
                     });
    // the genders of the person groups
    QString sex;
    s_.read_rows(QStringLiteral("SELECT control, delete FROM c_code WHERE pool = ? AND form = ? AND field = ? AND code = ?"),
                 {xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("pool"), {})),
                  xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("form"), {})),
                  xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("field"), QStringLiteral("sex"))),
                  xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("code"), {}))},
                 [&](const values& v) {
                     // A deleted code row is passed over and the next one tried. If none is left,
                     // `sex` stays empty and every group counts as mixed.
                     if (v[1].text().trimmed() == u"Y")
                         return true;
                     sex = xbase::rtrim(v[0].text());
                     return false;
                 });
    const std::array<int, 6> genders = group_genders(sex);
    zone_defaults zones;
    zones.read(s_);

    // the stay segments
    struct segment {
        xbase::value arrival;
        xbase::datetime departure;
        QString board;
    };
    // Keyed by position, which the bookings refer to. A second row with the same position replaces
    // the first.
    std::map<long long, segment> segments;
    s_.read_rows(QStringLiteral("SELECT position, arrival, departure, boardtype FROM s_reser_p WHERE org = ? AND firm = ? AND ident = ?"),
                 {org, firm, id}, [&](const values& v) {
                     segment s;
                     s.arrival = v[1];
                     // A segment without a usable departure gets an empty one, which `still_valid`
                     // turns down later.
                     s.departure = v[2].is_datetime() ? v[2].as_datetime() : xbase::datetime();
                     s.board = v[3].is_text() ? v[3].text() : QString();
                     segments[(long long)num(v[0])] = s;
                     return true;
                 });

    // a card opens on its arrival day at the house's check-in time (a stay without a time
    // of its own arrives then)
    const auto arrival_of = [&](const xbase::value& a) {
        if (!a.is_datetime() || a.as_datetime().empty() || a.as_datetime().seconds_of_day() != 0)
            return a;
        return xbase::value(xbase::datetime::from_parts(a.as_datetime().to_date(), checkin_h, checkin_m));
    };
    const xbase::date hotel_day = os::clock::hotel_day(r.hotelday_seconds);
    // Taken once, so all cards of one run carry the same `wdate`.
    const xbase::value now = os::clock::now_value();
    std::set<QString> made;
    const QString order = cards.order();
    s_.read_rows(QStringLiteral("SELECT position, room, beds, b1, b2, b3, b4, b5, b6, info, sex FROM s_reser_hq "
                                "WHERE org = ? AND firm = ? AND ident = ? ORDER BY position, room"),
                 {org, firm, id}, [&](const values& v) {
                     const auto seg = segments.find((long long)num(v[0]));
                     // A booking whose position has no segment makes no card, as neither its
                     // departure nor its board type is known.
                     if (seg == segments.end())
                         return true;
                     const QString room = v[1].text();
                     xbase::datetime departure = seg->second.departure;
                     // Midnight stands for "no time given". The time has to be filled in before
                     // the comparison with the issued cards, which looks at the full departure and
                     // not just its date.
                     if (!departure.empty() && departure.seconds_of_day() == 0)
                         departure = xbase::datetime::from_parts(departure.to_date(), checkout_h, checkout_m);
                     if (!still_valid(departure, hotel_day))
                         return true;
                     // One issued card with the same room and departure is enough to skip the
                     // whole booking with all its beds.
                     if (r.only_new_ones) {
                         for (const issued_card& c : r.issued)
                             if (c.room == room.trimmed() && c.departure == departure)
                                 return true;
                     }
                     const std::vector<int> beds = bed_numbers(hqinfo, v[9].text(), int(num(v[2])));
                     const std::array<double, 6> groups{num(v[3]), num(v[4]), num(v[5]), num(v[6]), num(v[7]), num(v[8])};
                     const QString room_sex = v[10].text().trimmed();
                     for (int p = 1; p <= int(beds.size()); ++p) {
                         // The gender follows from the place in the list, not from the bed number:
                         // with beds 12 and 3, bed 12 is position 1. A room sex that does not
                         // begin with a digit becomes 0, which opens no zones.
                         const int gender = bed_gender(p, groups, genders, room_sex.isEmpty() || !room_sex[0].isDigit()
                                                                               ? 0
                                                                               : room_sex[0].digitValue());
                         // Drawn before the row is appended, so a failed draw leaves no
                         // half-filled card in the view.
                         const auto number = counter_.get(QStringLiteral("s_card"));
                         if (number.failure.store_failed()) {
                             // the store refused the counter: no further number would be drawn
                             out.failure = number.failure;
                             return false;
                         }
                         // Only this bed goes without a card; the loop goes on with the next one.
                         if (!number) {
                             ++out.refused;
                             continue;
                         }
                         const QString counter = common::id_counter::as_text(*number);
                         const QString z = zones.zones(gender, seg->second.board, guestcode);
                         // The appended row becomes the current one, and the replaces below write
                         // into it.
                         cards.append();
                         cards.replace(QStringLiteral("org"), org);
                         cards.replace(QStringLiteral("firm"), firm);
                         cards.replace(QStringLiteral("ident"), id);
                         cards.replace(QStringLiteral("counter"), xbase::value(counter));
                         cards.replace(QStringLiteral("selected"), xbase::value(true));
                         cards.replace(QStringLiteral("room"), xbase::value(room));
                         cards.replace(QStringLiteral("bed"), xbase::value(beds[p - 1]));
                         cards.replace(QStringLiteral("departure"), xbase::value(departure));
                         if (!seg->second.arrival.is_null())
                             cards.replace(QStringLiteral("arrival"), arrival_of(seg->second.arrival));
                         // Only zones that are on are written; character `i` belongs to column
                         // zone `i + 1`.
                         for (int i = 0; i < 40; ++i)
                             if (z[i] == u'1')
                                 cards.replace(QStringLiteral("zone%1").arg(i + 1), xbase::value(true));
                         cards.replace(QStringLiteral("user"), xbase::value(r.user));
                         cards.replace(QStringLiteral("wdate"), now);
                         made.insert(counter);
                         ++out.made;
                     }
                     return true;
                 });
    // Also reached when the counter failed, so the cards made up to then and the deletions are
    // stored.
    cards.save();
    // the new cards by their stored numbers, for the caller's locks
    cards.set_order(QStringLiteral("lkey"));
    if (!made.empty())
        cards.scan_key({org, firm, id}, [&](db::cursor& c) {
            // The key can also hold older cards, issued or left open, so the new ones are picked
            // out by their running numbers.
            if (made.count(c.text(QStringLiteral("counter"))))
                out.made_recnos.push_back(c.recno());
            return true;
        });
    cards.set_order(order);
    return out;
}

// A room counts as valid on its last day: with `dto` on the 10th an arrival on the 10th is
// covered, while a `dfrom` equal to the departure is not.
std::vector<std::pair<QString, QString>> card_generation::rooms_for_stay(db::session& s, const framework::house_key& house,
                                                                        const xbase::date& arrival, const xbase::date& departure)
{
    std::vector<std::pair<QString, QString>> rooms;
    s.read_rows(QStringLiteral("SELECT room, descript, dfrom, dto FROM s_room WHERE org = ? AND firm = ? ORDER BY room"),
                {xbase::value(house.org()), xbase::value(house.firm())}, [&](const values& v) {
                    // A bound that holds no date is taken as empty and does not limit the room.
                    const xbase::date from = v[2].is_date() ? v[2].as_date() : xbase::date();
                    const xbase::date to = v[3].is_date() ? v[3].as_date() : xbase::date();
                    const bool covers = (from.empty() || departure.empty() || from < departure) &&
                                        (to.empty() || arrival.empty() || !(to < arrival));
                    if (covers)
                        rooms.emplace_back(xbase::rtrim(v[0].text()), xbase::alltrim(v[1].text()));
                    return true;
                });
    return rooms;
}

}  // namespace engines::keycards
