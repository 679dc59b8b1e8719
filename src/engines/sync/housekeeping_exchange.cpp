/*
 * Sends the day's room list to the housekeeping service and writes the room states it answers with
 * into s_rstatus. hk_room_list joins the housekeeping board's rows with what extras reads from the
 * reservations; the post's answer then goes room by room through room_marks. Those changes are
 * made in a buffer, which internet_one_upload_hk stores once after the last room.
 */
#include "engines/sync/housekeeping_exchange.h"

#include <map>
#include <set>

#include <QStringList>

#include "engines/common/house_row.h"
#include "engines/desklists/housekeeping_board.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/channel_request.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/upload_fields.h"
#include "engines/sync/web_service_answer.h"

namespace engines::sync {

namespace {

using web_service::element;
using xbase::value;

using xbase::s;

// Written as the user of the status rows that the service's answer adds or changes.
const QString user_hk = QStringLiteral("*WEBHK");

// The day view holds the housekeeping board on one of its pages.
bool board_page(run_context& run)
{
    bool found = false;
    run.session().read_cells(s("SELECT field, header FROM c_label WHERE section = ? AND form = ?"),
                             {value(s("FC")), value(run.session().padded(s("c_label"), s("form"), s("a_dayview")))}, [&](const db::session::cells& c) {
                                 // Returning false ends the reading at the first match.
                                 found = c.text(0).trimmed().startsWith(s("page")) && c.text(1).trimmed() == u"a_calendar17";
                                 return !found;
                             });
    return found;
}

// Two digits each, as in 09:05 for 9 and 5, so that comparing the texts compares the times.
QString hhmm(int h, int m) { return QString::number(h).rightJustified(2, u'0') + u':' + QString::number(m).rightJustified(2, u'0'); }

// What the reservations add to a room's board row; a room without reservations today gets the
// defaults.
struct room_extra {
    QString earliest, latest;   // "HH:MM"; empty: no arrival or departure today
    QString vip;
    bool out_of_order = false;
};

// The fallback stands in only for a missing code: a code that exists with a blank text gives an
// empty string.
QString setting(run_context& run, const char* code, const QString& fallback)
{
    nelv& n = run.config();
    return n.code(s("webhk"), value(s(code))) ? n.control().trimmed() : fallback;
}

// Two queries fill one map by room: the first gives today's arrival and departure times, the
// second the VIP code and the out-of-order flag. Several reservations of a room meet in the same
// entry.
std::map<QString, room_extra> extras(run_context& run, const QString& org, const QString& firm, const xbase::date& today)
{
    db::session& ses = run.session();
    std::map<QString, room_extra> out;
    const auto house_int = [&](const char* f) { return engines::common::house_row::text(ses, framework::house_key(org, firm), f).trimmed().toInt(); };
    const QString default_in = hhmm(house_int("checkinh"), house_int("checkinm"));
    const QString default_out = hhmm(house_int("checkouth"), house_int("checkoutm"));
    // The range runs from today's midnight up to, but without, tomorrow's, so that every time of
    // today is matched.
    const value from(xbase::datetime::from_parts(today)), to(xbase::datetime::from_parts(today.add_days(1)));
    ses.read_cells(s("SELECT h.room, p.arrival, p.departure FROM s_reser_hq h JOIN s_reser_p p ON p.org = h.org AND "
                     "p.firm = h.firm AND p.ident = h.ident AND p.position = h.position WHERE h.org = ? AND h.firm = ? AND "
                     "((p.arrival >= ? AND p.arrival < ?) OR (p.departure >= ? AND p.departure < ?))"),
                   {value(org), value(firm), from, to, from, to}, [&](const db::session::cells& c) {
                       room_extra& e = out[c.text(0)];
                       const QDateTime a = c.datetime(1).to_qdatetime(), d = c.datetime(2).to_qdatetime();
                       // A row is selected when either of its ends is today, so each end must be
                       // tested again: a guest who arrives today and leaves on Friday sets only
                       // the earliest arrival.
                       if (xbase::date::from_qdate(a.date()) == today) {
                           // Midnight stands for no time given and is replaced by the house's
                           // check-in time. With checkinh 14 and checkinm 30 such an arrival
                           // counts as 14:30.
                           const QString t = a.time() == QTime(0, 0) ? default_in : a.toString(s("HH:mm"));
                           if (e.earliest.isEmpty() || t < e.earliest)
                               e.earliest = t;
                       }
                       if (xbase::date::from_qdate(d.date()) == today) {
                           const QString t = d.time() == QTime(0, 0) ? default_out : d.toString(s("HH:mm"));
                           if (e.latest.isEmpty() || t > e.latest)
                               e.latest = t;
                       }
                       return true;
                   });
    // The "ooo" setting is a comma-separated list of regcodes; blanks around them and empty parts
    // are dropped, and the comparison below trims the row's regcode likewise.
    std::set<QString> ooo;
    for (const QString& t : setting(run, "ooo", {}).split(u',', Qt::SkipEmptyParts))
        if (!t.trimmed().isEmpty())
            ooo.insert(t.trimmed());
    ses.read_cells(s("SELECT h.room, h.match1r, d.regcode FROM s_reser_hq h JOIN s_reser_d d ON d.org = h.org AND d.firm = h.firm "
                     "AND d.ident = h.ident AND d.position = h.position WHERE h.org = ? AND h.firm = ? AND d.regdate = ?"),
                   {value(org), value(firm), value(today)}, [&](const db::session::cells& c) {
                       room_extra& e = out[c.text(0)];
                       const QString regcode = c.text(2);
                       // the first VIP code found is sent
                       if (regcode.startsWith(u'2') && e.vip.isEmpty())
                           e.vip = xbase::rtrim(ses.padded(s("s_reser_hq"), s("match1r"), c.text(1)).mid(57, 3));
                       if (ooo.count(regcode.trimmed()))
                           e.out_of_order = true;
                       return true;
                   });
    return out;
}

// The three low bytes, lowest first, as three digits each: 255 gives 255000000 and 65280 gives
// 000255000.
QString colour_digits(long long colour)
{
    const auto part = [](long long v) { return QString::number(v & 255).rightJustified(3, u'0'); };
    return part(colour) + part(colour >> 8) + part(colour >> 16);
}

// A text field of a record: escaped, and what a raw form body cannot carry as a blank.
QString field_text(const QString& t) { return upload_fields::cleaned(str_escape(t), u"&", u" "); }

}  // namespace

QString str_escape(QString text)
{
    // The backslash must be doubled first; done later, it would double the ones put before commas
    // and semicolons. The text a,b becomes a\,b.
    text.replace(s("\\"), s("\\\\"));
    text.replace(s(","), s("\\,"));
    text.replace(s(";"), s("\\;"));
    return text;
}

QString str_unescape(QString text)
{
    // one pass, so that an escaped backslash before a comma stays a backslash
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only a backslash before a backslash, comma or semicolon is dropped, and the character
        // after it is taken as it is. Before another character, or at the end of the text, the
        // backslash stays.
        if (text[i] == u'\\' && i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == u',' || text[i + 1] == u';'))
            ++i;
        out += text[i];
    }
    return out;
}

QString hk_arrivals_text(int arrivals, int checked_in) { return xbase::rtrim(engines::desklists::housekeeping_board::arrivals_picture(arrivals, checked_in)); }

QString hk_departures_text(int departs, int checked_out) { return xbase::rtrim(engines::desklists::housekeeping_board::departs_picture(departs, checked_out)); }

// One record per board row, fields parted by commas and records by semicolons, which is why free
// text has to pass through field_text.
QString hk_room_list(run_context& run, const xbase::date& today)
{
    db::cursor& c = run.connection();
    const QString org = c.text(s("org")), firm = c.text(s("firm"));
    engines::desklists::housekeeping_board board(run.session(), &run.config());
    engines::desklists::board_request r;
    r.house = framework::house_key(org, firm);
    r.day = today;
    r.checkin_per_room = framework::g().inst.g_checkinext == u"Y";
    board.fill(r);
    const std::map<QString, room_extra> more = extras(run, org, firm, today);
    // With these fallbacks neither flag can be set: no time is earlier than 00:00 or later than
    // 23:59. With "checkin" at 12:00 an earliest arrival of 11:30 gives "1", while 12:00 itself
    // gives "0".
    const QString early = setting(run, "checkin", s("00:00")), late = setting(run, "checkout", s("23:59"));
    std::vector<const engines::desklists::board_row*> rows;
    for (const engines::desklists::board_row& row : board.rows())
        rows.push_back(&row);
    // Stable, so rows of the same room keep the board's order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) { return a->room < b->room; });
    QStringList records;
    for (const engines::desklists::board_row* row : rows) {
        const QString room = run.session().padded(s("s_room"), s("room"), row->room);
        const auto it = more.find(room);
        const room_extra e = it == more.end() ? room_extra{} : it->second;
        // The receiver can tell the fields only by their place: an empty one still takes its
        // comma, and a new one in the middle would shift those after it.
        const QStringList f{field_text(room),
                            QString::number(row->noroom ? 0 : row->beds),
                            QString::number(row->departs),
                            QString::number(row->stays),
                            QString::number(row->arrivals),
                            QString::number(row->fnights),
                            colour_digits(board.colour(*row)),
                            !e.earliest.isEmpty() && e.earliest < early ? s("1") : s("0"),
                            !e.latest.isEmpty() && e.latest > late ? s("1") : s("0"),
                            field_text(e.vip),
                            e.out_of_order ? s("1") : s("0"),
                            hk_arrivals_text(row->arrivals, row->arrivalsci),
                            hk_departures_text(row->departs, row->departsco),
                            row->problem ? field_text(xbase::rtrim(row->descript)) : QString(),
                            row->problem && row->solved ? s("1") : QString()};
        records << f.join(u',');
    }
    return records.join(u';');
}

namespace {

// The rooms of the house valid today, by their 9-character number.
std::set<QString> valid_rooms(run_context& run, const QString& org, const QString& firm, const xbase::date& today)
{
    std::set<QString> out;
    run.session().read_cells(s("SELECT room, dfrom, dto FROM s_room WHERE org = ? AND firm = ?"), {value(org), value(firm)},
                             [&](const db::session::cells& c) {
                                 // Both ends are inclusive and an empty one is open: a room whose
                                 // dto is today is still valid.
                                 const xbase::date from = c.date(1), to = c.date(2);
                                 if ((from.empty() || !(today < from)) && (to.empty() || !(to < today)))
                                     out.insert(run.session().padded(s("s_room"), s("room"), c.text(0)));
                                 return true;
                             });
    return out;
}

// Applies the answers to the status table's cursor. Day and time are taken once at construction,
// so all rows of one run carry the same values, even past midnight.
class room_marks {
public:
    room_marks(db::cursor& c, QString org, QString firm, const xbase::date& today)
        : c_(c), org_(std::move(org)), firm_(std::move(firm)), today_(today), now_(os::clock::now_value())
    {
    }
    void apply(const element& answer, const QString& room);

private:
    // Works on the cursor's current record, so the entry must have been found or gone to first.
    void stamp()
    {
        c_.replace(s("cdate"), now_);
        c_.replace(s("user"), value(user_hk));
    }
    // The entry of `type` today: found, else added when `add`.
    bool today_entry(const QString& type, const QString& room, bool add)
    {
        // True means the entry was already there. After adding one the result is false, but the
        // callers go on to use the cursor on it; it has its time and user from the append, so only
        // a found entry needs stamp.
        if (c_.seek_fields({value(org_), value(firm_), value(type), value(room), value(today_)}, db::seek_mode::exact))
            return true;
        if (!add)
            return false;
        c_.append({{c_.index_of(s("org")), value(org_)},
                   {c_.index_of(s("firm")), value(firm_)},
                   {c_.index_of(s("rstype")), value(type)},
                   {c_.index_of(s("room")), value(room)},
                   {c_.index_of(s("regdate")), value(today_)},
                   {c_.index_of(s("wdate")), now_},
                   {c_.index_of(s("user")), value(user_hk)}});
        return false;
    }
    // "1" adds the entry or stamps the one there, "0" deletes it if it exists. Any other value, a
    // missing attribute included, changes nothing.
    void mark(const QString& type, const QString& room, const QString& flag)
    {
        if (flag == u"1") {
            if (today_entry(type, room, true))
                stamp();
        } else if (flag == u"0" && today_entry(type, room, false)) {
            // The stamp comes before the deletion, so the deleted record shows when and by whom it
            // was removed.
            stamp();
            c_.mark_deleted();
        }
    }

    db::cursor& c_;
    QString org_, firm_;
    xbase::date today_;
    value now_;
};

void room_marks::apply(const element& a, const QString& room)
{
    mark(s("C"), room, a.attribute(s("clean")));
    mark(s("S"), room, a.attribute(s("checked")));
    const QString problem = a.attribute(s("problem"));
    // A problem text goes into today's "R" entry. A found entry keeps its probtype and gets the
    // new text; only an added one is given "99". An empty text leaves the entries alone.
    if (!problem.isEmpty()) {
        if (today_entry(s("R"), room, true))
            stamp();
        else
            c_.replace(s("probtype"), value(s("99")));
        c_.replace(s("rsinfo"), value::memo(problem));
    }
    // The key stops at the room, without a date, so the change reaches the room's "R" entries of
    // all days, not just today's.
    const auto every_problem = [&](const std::function<void()>& change) {
        for (const long long recno : c_.records_under({value(org_), value(firm_), value(s("R")), value(room)})) {
            c_.go_record(recno);
            change();
        }
    };
    // This flag is the word true, whereas the others use "1".
    if (a.attribute(s("undoproblem")) == u"true")
        every_problem([&] {
            stamp();
            c_.mark_deleted();
        });
    if (a.attribute(s("solvedproblem")) == u"1")
        every_problem([&] {
            c_.replace(s("closedate"), value(today_));
            stamp();
        });
}

}  // namespace

// Returns 0 when no day view page holds the board or the answer counts no rooms, -1 after a
// failure, else the answer's count.
int internet_one_upload_hk(run_context& run)
{
    if (!board_page(run))
        return 0;
    db::cursor& c = run.connection();
    const QString org = c.text(s("org")), firm = c.text(s("firm"));
    const xbase::date today = os::clock::today();
    QString rooms;
    // The list is built before the status line and the request, so a database error here is
    // reported and ends the upload with nothing sent.
    try {
        rooms = hk_room_list(run, today);
    } catch (const db::error& e) {
        run.error(0, in_error::bad_data, in_error::store_words(e));
        return -1;
    }
    run.status(status_line(run, s("902"), s("Housekeeping ...")));
    channel_request fields;
    if (!upload_fields::add_login(run, fields))
        return -1;
    fields.add(s("regdate"), xbase::dtos(today), false);
    fields.add(s("rooms"), rooms, false);
    const std::optional<element> root =
        web_service::post_for_answer(run, fields, {s("in_path_hk"), QByteArrayLiteral("UTF-8"), in_error::bad_answer, {}});
    if (!root)
        return -1;
    long long count = 0;
    const std::vector<const element*> answers = web_service::counted_children(*root, &count);
    if (count == 0) {
        run.status_line(u' ' + web_service::status_text(run, s("903"), s("#1 rooms"), s("0")), 1);
        return 0;
    }
    // The marks change the buffer whk_rstatus; s_rstatus gets them only through store.store below.
    web_service::buffered_store store(run, {{s("whk_rstatus"), s("s_rstatus"), {}}});
    room_marks marks(store.at(s("whk_rstatus")), org, firm, today);
    const std::set<QString> valid = valid_rooms(run, org, firm, today);
    // Rooms the house does not have, or that are not valid today, are skipped without a message,
    // yet they remain in the count shown and returned.
    for (const element* a : answers) {
        const QString room = run.session().padded(s("s_room"), s("room"), a->text);
        if (valid.count(room))
            marks.apply(*a, room);
    }
    if (!store.store(s("s_rstatus"), std::nullopt))
        return -1;
    run.status_line(u' ' + web_service::status_text(run, s("903"), s("#1 rooms"), QString::number(count)), 1);
    return int(count);
}

}  // namespace engines::sync
