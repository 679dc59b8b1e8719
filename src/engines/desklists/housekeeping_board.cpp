/*
 * Builds the housekeeping board of a day from grouped queries, colours its rows by a configured
 * expression and writes marks back to the status table. Filling collects figures per room in
 * memory and then joins them to the rooms valid on the day, by a room key without trailing blanks.
 * It also keeps the request, and marking takes its house from there, so a board has to be filled
 * before it is marked. Marking changes the stored entries but not the rows in memory, which show
 * the new state after the next fill. The colour expression is compiled on first use and then kept.
 */
#include "engines/desklists/housekeeping_board.h"

#include <algorithm>

#include <QSet>

#include "engines/availability/fb_config.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::desklists {

namespace {

using xbase::value;

const QString status_table = QStringLiteral("s_rstatus");
const QString status_alias = QStringLiteral("s_rstatus_board");

// A non-room area: valid from and to 1 January 2000.
bool is_area(const xbase::date& from, const xbase::date& to)
{
    const xbase::date mark = xbase::date::from_ymd(2000, 1, 1);
    return from == mark && to == mark;
}

int whole(const value& v)
{
    // Anything that is not numeric counts as 0, so a missing figure can be used as a count.
    return v.is_numeric() ? int(v.number().round(0).to_int()) : 0;
}

QString text_of(const value& v)
{
    return v.is_text() ? v.text() : QString();
}

QString key_of(const QString& room)
{
    // Room numbers come from several tables and from callers, with or without trailing blanks.
    // Trimming makes "101  " and "101" one key, so both storing and looking up have to go through
    // here.
    return xbase::rtrim(room);
}

// Positions 1-2 of a control string read as a number; blanks read as 0.
int two_digits(const QString& control)
{
    // Text that is no number also gives 0. "14x" gives 14 and "7 " gives 7.
    return control.left(2).trimmed().toInt();
}

xbase::datetime midnight(const xbase::date& d)
{
    return xbase::datetime::from_parts(d);
}

// The joins every booking figure shares: room bookings with their path and head, counted
// only for reservation types beginning with "2". A head departs with or after its last path,
// so its departure from the range's first day on narrows the heads through their depart tag
// before any path is read.
const char* booking_joins =
    " FROM s_reser_p p"
    " JOIN s_reser h ON h.org = p.org AND h.firm = p.firm AND h.ident = p.ident"
    " JOIN s_reser_hq hq ON hq.org = p.org AND hq.firm = p.firm AND hq.ident = p.ident"
    " AND hq.position = p.position"
    " WHERE h.org = ? AND h.firm = ? AND h.departure >= ? AND p.org = h.org AND p.firm = h.firm AND h.regcode LIKE '2%'";

}  // namespace

// The compiled status colour expression and the variables a row is evaluated in.
struct housekeeping_board::colour_program {
    expr::context ctx;
    expr::program prog;
    bool usable = false;
    // These point at variables inside ctx, so the object must not be copied: the copy's pointers
    // would still lead to the first context.
    value *lastclean, *lastcheck, *lastdepart, *problem, *solved, *stays, *cleaned, *checked;

    explicit colour_program(const QString& text)
    {
        // The names have to match those that status_expression puts in place of the placeholders,
        // or a rule would not see the row's values.
        lastclean = &ctx.variable(QStringLiteral("lastclean"));
        lastcheck = &ctx.variable(QStringLiteral("lastcheck"));
        lastdepart = &ctx.variable(QStringLiteral("lastdepart"));
        problem = &ctx.variable(QStringLiteral("problem"));
        solved = &ctx.variable(QStringLiteral("solved"));
        stays = &ctx.variable(QStringLiteral("stays"));
        cleaned = &ctx.variable(QStringLiteral("cleaned"));
        checked = &ctx.variable(QStringLiteral("checked"));
        expr::syntax_error error(0, QString());
        prog = expr::program::try_compile(text, expr::program::mode::expression, &error);
        // A text that yields no program leaves this false, and each row is then answered with
        // white.
        usable = !prog.empty();
    }

    long long evaluate(const board_row& r)
    {
        if (!usable)
            return white;
        *lastclean = value(r.lastclean);
        *lastcheck = value(r.lastcheck);
        *lastdepart = value(r.lastdepart);
        *problem = value(r.problem);
        *solved = value(r.solved);
        *stays = value(r.stays);
        *cleaned = value(r.cleaned);
        *checked = value(r.checked);
        // An expression that fails while running must not stop the board from being drawn, so the
        // row falls back to white.
        try {
            const value v = prog.run(ctx);
            if (!v.is_numeric())
                return white;
            const long long n = v.number().round(0).to_int();
            // A negative number or one above white is answered as white, so callers get a value
            // from 0 to white.
            return n >= 0 && n <= white ? n : white;
        } catch (...) {
            return white;
        }
    }
};

housekeeping_board::housekeeping_board(db::session& s, nelv* config) : s_(s), config_(config) {}

// Defined here, where colour_program is a complete type, because destroying the board destroys the
// program it owns.
housekeeping_board::~housekeeping_board() = default;

void housekeeping_board::read_settings()
{
    availability::fb_config cfg(config_);
    // Each of the first three positions can withdraw one permission: "NYN" clears encheck_ alone.
    // A shorter string leaves the permissions beyond its end as they were.
    if (const auto dis = cfg.control(QStringLiteral("housekdis"), QString())) {
        // Once cleared, a permission stays cleared for the life of the board.
        if (dis->size() > 0 && dis->at(0) == u'Y')
            enclean_ = false;
        if (dis->size() > 1 && dis->at(1) == u'Y')
            encheck_ = false;
        if (dis->size() > 2 && dis->at(2) == u'Y')
            enprob_ = false;
    }
    const auto days = cfg.control(QStringLiteral("housekdays"), QString());
    // A missing setting gives 7 days for rooms and 1 for areas. A stored but blank one is not
    // missing: it gives 0, and with that limit days_ago answers 0 for each date.
    lookback_ = days ? two_digits(*days) : 7;
    const auto days2 = cfg.control(QStringLiteral("housekday2"), QString());
    lookback_areas_ = days2 ? two_digits(*days2) : 1;
}

namespace {

struct problem_entry {
    xbase::date regdate, closedate;
    QString rsinfo, probtype;
};

// A room's newest problem report up to the day is the one that counts (a room has one report
// a day). Its day per room first, grouped; then the reports of those days alone, so that the
// years of older reports are never read.
QHash<QString, problem_entry> newest_problems(db::session& s, int& statements, const value& org, const value& firm,
                                              const xbase::date& d)
{
    QHash<QString, problem_entry> problems;
    QHash<QString, xbase::date> newest;
    // Many rooms can share a report day; the day numbers seen so far keep each day to one entry in
    // the list below.
    QSet<qint64> seen;
    std::vector<value> report_days;
    ++statements;
    s.read_rows(QStringLiteral("SELECT room, MAX(regdate) FROM s_rstatus WHERE org = ? AND firm = ? AND rstype = 'R' "
                               "AND regdate <= ? GROUP BY room"),
                {org, firm, value(d)}, [&](const std::vector<value>& v) {
                    const xbase::date day = v[1].day();
                    newest.insert(key_of(text_of(v[0])), day);
                    if (!seen.contains(day.jdn())) {
                        seen.insert(day.jdn());
                        report_days.emplace_back(day);
                    }
                    return true;
                });
    // Without report days the IN list would have no marks at all, and there is no report to read.
    if (report_days.empty())
        return problems;
    std::vector<value> params{org, firm};
    QString marks;
    // The marks and the parameters grow together, after org and firm: three report days give "?,
    // ?, ?" and five parameters.
    for (const value& day : report_days) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        params.push_back(day);
    }
    ++statements;
    s.read_rows(QStringLiteral("SELECT room, regdate, rsinfo, probtype, closedate FROM s_rstatus "
                               "WHERE org = ? AND firm = ? AND rstype = 'R' AND regdate IN (%1)").arg(marks),
                params, [&](const std::vector<value>& v) {
                    const QString key = key_of(text_of(v[0]));
                    const xbase::date day = v[1].day();
                    // The list holds the days of all rooms together, so older reports come back
                    // too. If the newest report of room 101 is of the 9th and that of 102 of the
                    // 5th, a report of 101 on the 5th is also read, and dropped here.
                    if (const auto it = newest.constFind(key); it != newest.constEnd() && *it == day)
                        problems[key] = {day, v[4].day(), text_of(v[2]), text_of(v[3])};
                    return true;
                });
    return problems;
}

}  // namespace

void housekeeping_board::fill(const board_request& r)
{
    request_ = r;
    // Has to run before the look-back spans are copied into n and look.
    read_settings();
    const xbase::date d = r.day;
    const int n = lookback_;
    // Rooms and areas share the queries for cleaned and checked, so those reach back over the
    // longer span. The shorter limit is applied per row by days_ago.
    const int look = std::max(lookback_, lookback_areas_);
    const framework::house_key& house = r.house;
    const value org(house.org()), firm(house.firm());
    // A day is the range from its midnight up to, but not including, the next one. A departure at
    // 11:30 belongs to it, one at 00:00 of the following day does not.
    const value day_start(midnight(d)), day_end(midnight(d.add_days(1)));
    // Decides whose checkio counts in the sums below. With the path's state all rooms of a path
    // change together; with hq each room's row answers for itself.
    const QString ck = r.checkin_per_room ? QStringLiteral("hq") : QStringLiteral("p");

    struct figures {
        xbase::date next_arrival, last_departure, last_clean, last_dirty, last_check;
        int arrivals = 0, arrivalsci = 0, departs = 0, departsco = 0, stays = 0;
        QString vip;
    };
    QHash<QString, figures> fig;
    struct room_entry : room_place {
        QString descript;
        bool area = false;
    };
    std::vector<room_entry> rooms;
    QHash<QString, problem_entry> problems;

    statements_ = 0;
    {
        // The read transaction lasts to the end of this block and covers all the queries; the rows
        // are put together after it has ended.
        db::read_transaction once(s_);
        ++statements_;
        s_.read_rows(QStringLiteral("SELECT room, building, floor, corridor, bed, descript, dfrom, dto FROM s_room "
                                    "WHERE org = ? AND firm = ? ORDER BY room"),
                     {org, firm}, [&](const std::vector<value>& v) {
                         const xbase::date from = v[6].day(), to = v[7].day();
                         const bool area = is_area(from, to);
                         // Areas skip the validity test, since their mark dates would drop them
                         // for any day after 1 January 2000. For rooms an empty date leaves that
                         // side open, and the first and last day both count as valid.
                         if (!area && ((!from.empty() && from > d) || (!to.empty() && to < d)))
                             return true;
                         rooms.push_back({{text_of(v[1]), text_of(v[2]), text_of(v[3]), text_of(v[0]), area ? 0 : whole(v[4])},
                                          text_of(v[5]), area});
                         return true;
                     });

        // Parameters for queries built on these joins start with org, firm and the day that bounds
        // the head's departure. The marks of the query's own range come after, which is why the
        // first day is bound twice.
        const QString joins = QString::fromLatin1(booking_joins);
        ++statements_;
        // The ten days from d to d + 9 are enough, because the free nights are capped at 9: a
        // later arrival shows the same as none.
        s_.read_rows(QStringLiteral("SELECT hq.room, MIN(p.arrival)") + joins +
                         QStringLiteral(" AND p.arrival >= ? AND p.arrival < ? GROUP BY hq.room"),
                     {org, firm, day_start, day_start, value(midnight(d.add_days(10)))}, [&](const std::vector<value>& v) {
                         fig[key_of(text_of(v[0]))].next_arrival = v[1].day();
                         return true;
                     });
        ++statements_;
        // When several bookings arrive in one room, MAX keeps the greatest of their
        // three-character codes in text order.
        s_.read_rows(QStringLiteral("SELECT hq.room, SUM(hq.beds), SUM(CASE WHEN %1.checkio = '1' THEN hq.beds ELSE 0 END), "
                                    "MAX(SUBSTR(hq.match1r, 58, 3))").arg(ck) +
                         joins + QStringLiteral(" AND p.arrival >= ? AND p.arrival < ? GROUP BY hq.room"),
                     {org, firm, day_start, day_start, day_end}, [&](const std::vector<value>& v) {
                         figures& f = fig[key_of(text_of(v[0]))];
                         f.arrivals = whole(v[1]);
                         f.arrivalsci = whole(v[2]);
                         f.vip = xbase::rtrim(text_of(v[3]));
                         return true;
                     });
        ++statements_;
        // State '8' makes the beds count as checked out, where the arrivals query tests for '1'.
        s_.read_rows(QStringLiteral("SELECT hq.room, SUM(hq.beds), SUM(CASE WHEN %1.checkio = '8' THEN hq.beds ELSE 0 END)").arg(ck) +
                         joins + QStringLiteral(" AND p.departure >= ? AND p.departure < ? GROUP BY hq.room"),
                     {org, firm, day_start, day_start, day_end}, [&](const std::vector<value>& v) {
                         figures& f = fig[key_of(text_of(v[0]))];
                         f.departs = whole(v[1]);
                         f.departsco = whole(v[2]);
                         return true;
                     });
        // The stays of the night start from its day rows: the path's arrival before the day
        // is written so that no index serves it, or the files' planner walks every path that
        // arrived before the day (the whole history) through the arrival order instead.
        ++statements_;
        // A path that arrives on the day itself is left out here, as it is already counted among
        // the arrivals.
        s_.read_rows(QStringLiteral("SELECT hq.room, SUM(hq.beds) FROM s_reser_d rd"
                                    " JOIN s_reser_p p ON p.org = rd.org AND p.firm = rd.firm AND p.ident = rd.ident"
                                    " AND p.position = rd.position"
                                    " JOIN s_reser h ON h.org = rd.org AND h.firm = rd.firm AND h.ident = rd.ident"
                                    " JOIN s_reser_hq hq ON hq.org = rd.org AND hq.firm = rd.firm AND hq.ident = rd.ident"
                                    " AND hq.position = rd.position"
                                    " WHERE rd.org = ? AND rd.firm = ? AND rd.regdate = ? AND NOT (p.arrival >= ?) AND h.departure >= ?"
                                    " AND h.regcode LIKE '2%' GROUP BY hq.room"),
                     {org, firm, value(d), day_start, day_start}, [&](const std::vector<value>& v) {
                         fig[key_of(text_of(v[0]))].stays = whole(v[1]);
                         return true;
                     });
        ++statements_;
        // The range includes the day itself, so a departure due on it counts as the last one
        // whether or not the guest has checked out.
        s_.read_rows(QStringLiteral("SELECT hq.room, MAX(p.departure)") + joins +
                         QStringLiteral(" AND p.departure >= ? AND p.departure < ? GROUP BY hq.room"),
                     {org, firm, value(midnight(d.add_days(-n))), value(midnight(d.add_days(-n))), day_end}, [&](const std::vector<value>& v) {
                         fig[key_of(text_of(v[0]))].last_departure = v[1].day();
                         return true;
                     });
        // The member pointer lets one query serve the three kinds. Both ends of the span are
        // included, and a room without an entry in it keeps an empty date.
        const auto latest = [&](const char* kind, int days, xbase::date figures::*into) {
            ++statements_;
            s_.read_rows(QStringLiteral("SELECT room, MAX(regdate) FROM s_rstatus WHERE org = ? AND firm = ? "
                                        "AND rstype = ? AND regdate >= ? AND regdate <= ? GROUP BY room"),
                         {org, firm, value(QString::fromLatin1(kind)), value(d.add_days(-days)), value(d)},
                         [&](const std::vector<value>& v) {
                             fig[key_of(text_of(v[0]))].*into = v[1].day();
                             return true;
                         });
        };
        latest("C", look, &figures::last_clean);
        // The rooms' own span is enough here: an area looks at its dirty entry only when it is of
        // the day itself.
        latest("D", n, &figures::last_dirty);
        latest("S", look, &figures::last_check);
        problems = newest_problems(s_, statements_, org, firm, d);
    }

    // Pointers handed out by find lead into rows_ and are no longer valid once it is cleared.
    rows_.clear();
    rows_.reserve(rooms.size());
    by_room_.clear();
    const auto days_ago = [&](const xbase::date& when, int limit) {
        if (when.empty())
            return 0;
        // The day itself counts as 1, the day before as 2. With a limit of 7, an entry six days
        // back gives 7 and one seven days back gives 0, the same as no entry.
        const long long ago = (d - when) + 1;
        return ago > limit ? 0 : int(ago);
    };
    for (const room_entry& e : rooms) {
        board_row row;
        row.place() = e.place();
        const QString key = key_of(e.room);
        // A room without bookings or status entries gets a default set: counts of 0 and empty
        // dates.
        const figures f = fig.value(key);
        if (e.area) {
            row.noroom = true;
            row.noroomdes = e.descript.left(20);
        } else {
            // Nights until the next arrival: one on d + 3 gives 3, one on the day gives 0, and 9
            // stands for nine or more.
            row.fnights = f.next_arrival.empty() ? 9 : int(std::min<long long>(9, f.next_arrival - d));
            row.arrivals = f.arrivals;
            row.arrivalsci = f.arrivalsci;
            row.arrivalsstr = arrivals_picture(f.arrivals, f.arrivalsci);
            row.vip = f.vip;
            row.departs = f.departs;
            row.departsco = f.departsco;
            row.departsstr = departs_picture(f.departs, f.departsco);
            row.stays = f.stays;
            // A guest staying over the night means no free night, however far off the next arrival
            // is.
            if (row.stays > 0)
                row.fnights = 0;
            row.lastdepart = days_ago(f.last_departure, n);
        }
        if (f.last_check == d)
            row.checked = QStringLiteral("X");
        if (f.last_clean == d)
            row.cleaned = QStringLiteral("X");
        // Tested last so that it overrides the two marks above: a room cleaned and marked dirty on
        // the same day shows "D" in both.
        if (f.last_dirty == d) {
            row.cleaned = QStringLiteral("D");
            row.checked = QStringLiteral("D");
        }
        if (e.area) {
            row.lastclean = days_ago(f.last_clean, lookback_areas_);
            row.lastcheck = days_ago(f.last_check, lookback_areas_);
        } else {
            // A dirty entry cancels a cleaning or check of the same day or before. The dates carry
            // no time, so a tie goes to dirty: cleaned on the 4th and dirty on the 4th or the 6th
            // both give 0 for lastclean.
            const bool dirty_clean = !f.last_dirty.empty() && f.last_dirty >= f.last_clean;
            const bool dirty_check = !f.last_dirty.empty() && f.last_dirty >= f.last_check;
            row.lastclean = dirty_clean ? 0 : days_ago(f.last_clean, n);
            row.lastcheck = dirty_check ? 0 : days_ago(f.last_check, n);
        }
        if (const auto p = problems.constFind(key); p != problems.constEnd()) {
            const problem_entry& pr = *p;
            const QString type = s_.padded(status_table, QStringLiteral("probtype"), pr.probtype);
            // A closing date on the board's day or after it shows the problem as solved. One
            // before the day matches neither branch, and the row shows no problem.
            if (!pr.closedate.empty() && pr.closedate >= d) {
                row.problem = row.solved = true;
                row.descript = pr.rsinfo;
                row.probtype = type;
            } else if (pr.closedate.empty() &&
                       (!pr.rsinfo.trimmed().isEmpty() || (!type.trimmed().isEmpty() && type < QLatin1String("99")))) {
                // An open report shows when it has text, or when its type is not blank and sorts
                // below "99". A report of type "99" without text is left off the board.
                row.problem = true;
                row.descript = pr.rsinfo;
                row.probtype = type;
            }
        }
        // The size before the push is the position the row is about to take, so this has to come
        // first.
        by_room_.insert(key, int(rows_.size()));
        rows_.push_back(std::move(row));
    }
}

const board_row* housekeeping_board::find(const QString& room) const
{
    const auto it = by_room_.constFind(key_of(room));
    return it == by_room_.constEnd() ? nullptr : &rows_[size_t(*it)];
}

QString housekeeping_board::status_expression()
{
    // Once built, the text is kept, so rules changed in the configuration later do not reach this
    // board. Without rules nothing is kept, and the next call reads the list again.
    if (!dynstatcol_.isEmpty())
        return dynstatcol_;
    std::vector<availability::fb_config::code_row> rules = availability::fb_config(config_).code_list(QStringLiteral("housekstat"));
    if (rules.empty())
        return {};
    QString text;
    QString tail;
    for (const availability::fb_config::code_row& rule : rules) {
        const QString control = rule.control;
        // Three fields of three characters make up the number, the first as its lowest part:
        // "255128000" gives 255 + 256 * 128 + 0 = 33023. A blank field counts as 0.
        const auto part = [&](int from) { return control.mid(from, 3).trimmed().toLongLong(); };
        const long long colour = part(0) + 256 * part(3) + 65536 * part(6);
        const QString condition = control.mid(9).trimmed();
        // Each rule is the else branch of the one before, so the first condition that holds wins.
        // Rules a and b become IIF((a), 255, IIF((b), 0, w)), where w is the number of white and
        // tail supplies the closing brackets.
        text += QStringLiteral("IIF((%1), %2, ").arg(condition).arg(colour);
        tail += u')';
    }
    text += QString::number(white) + tail;
    static const std::pair<const char*, const char*> placeholders[] = {
        {"#lc", "lastclean"}, {"#ls", "lastcheck"}, {"#ld", "lastdepart"}, {"#pr", "problem"},
        {"#so", "solved"},    {"#st", "stays"},     {"#cl", "cleaned"},    {"#ch", "checked"},
    };
    // Runs over the finished text and minds case: "#lc" becomes lastclean, while "#LC" would stay
    // as it is.
    for (const auto& [from, to] : placeholders)
        text.replace(QLatin1String(from), QLatin1String(to), Qt::CaseSensitive);
    dynstatcol_ = text;
    // Set together with the text: colour relies on a text that is not empty having its program
    // beside it.
    colour_ = std::make_unique<colour_program>(dynstatcol_);
    return dynstatcol_;
}

long long housekeeping_board::colour(const board_row& row)
{
    // The first call builds and compiles the rules through status_expression. An empty answer
    // means there are no rules, hence no program to run.
    if (!colour_ && status_expression().isEmpty())
        return white;
    return colour_->evaluate(row);
}

long long housekeeping_board::colour_of(const QString& room)
{
    const board_row* r = find(room);
    // A room that is not on the board, such as one not valid on the day, is white.
    return r ? colour(*r) : white;
}

QString housekeeping_board::arrivals_picture(int arrivals, int checked_in)
{
    if (arrivals == 0)
        return {};
    // The beds still expected stand before the arrow, those checked in after it. For 5 arrivals
    // the picture is "5>|  |" with none in, "3>|2|" with two in and "  >|5|" with all in.
    if (checked_in == 0)
        return QString::number(arrivals) + QStringLiteral(">|  |");
    if (checked_in == arrivals)
        return QStringLiteral("  >|") + QString::number(checked_in) + u'|';
    return QString::number(arrivals - checked_in) + QStringLiteral(">|") + QString::number(checked_in) + u'|';
}

QString housekeeping_board::departs_picture(int departs, int checked_out)
{
    if (departs == 0)
        return {};
    // The mirror of the arrivals: for 5 departures "|5|>  " with none out, "|3|>2" with two out
    // and "|  |>5" with all out.
    if (checked_out == 0)
        return u'|' + QString::number(departs) + QStringLiteral("|>  ");
    if (checked_out == departs)
        return QStringLiteral("|  |>") + QString::number(checked_out);
    return u'|' + QString::number(departs - checked_out) + QStringLiteral("|>") + QString::number(checked_out);
}

QString housekeeping_board::room_caption(const board_row& row)
{
    if (row.noroom)
        return row.noroomdes.trimmed();
    // Blanks inside the number go too: room "12 A" with 2 beds and vip "V1" gives "12A(2) V1".
    QString text = row.room.left(6).remove(u' ') + u'(' + QString::number(row.beds) + u')';
    if (!row.vip.trimmed().isEmpty())
        text += u' ' + row.vip.trimmed();
    return text;
}

int housekeeping_board::mark(const mark_request& r)
{
    // Solving works on the problem's own entry, so both share the kind "R".
    const QString kind = r.code == mark_code::clean   ? QStringLiteral("C")
                         : r.code == mark_code::check ? QStringLiteral("S")
                                                      : QStringLiteral("R");
    // The cursor stays open under its own alias and is taken up again by the next call.
    db::cursor& c = s_.is_open(status_alias) ? s_.at(status_alias) : s_.open(status_table, status_alias);
    // an answer is the problem's type at its stored width, then its text
    const int type_w = s_.width_of(status_table, QStringLiteral("probtype"));
    // The seeks and scopes below give their fields in the sequence of this key, so no other order
    // will do.
    if (c.order().compare(QLatin1String("lkey"), Qt::CaseInsensitive) != 0)
        c.set_order(QStringLiteral("lkey"));
    const QString &org = request_.house.org(), &firm = request_.house.firm();
    const xbase::datetime now = os::clock::now_value();
    int changes = 0;

    const auto prefix = [&](const QString& type, const QString& room) { return c.key_of({org, firm, type, room}); };
    // The newest entry of a kind, whatever its date; the cursor stays on it.
    const auto newest = [&](const QString& type, const QString& room) {
        // Within one kind and room the key goes on with the date, so the bottom of the scope is
        // the newest entry. The scope has to go again before other kinds or rooms are sought; the
        // exact seek then puts the cursor on the entry found.
        c.set_scope(prefix(type, room));
        const bool any = c.go_bottom() && !c.eof();
        c.clear_scopes();
        if (any)
            c.seek_fields({org, firm, type, room, c.day(QStringLiteral("regdate"))}, db::seek_mode::exact);
        return any;
    };
    const auto stamp = [&] {
        c.replace(QStringLiteral("user"), value(r.user));
        c.replace(QStringLiteral("cdate"), value(now));
    };
    // The remover's stamp is stored with the removal.
    const auto remove = [&] {
        stamp();
        // This save also takes in a clean or check entry added just before; the deletion marked
        // next is written by the save at the end.
        s_.save({&c}, true);
        c.mark_deleted();
        ++changes;
    };
    // Leaves the cursor on the new row, so that the caller can go on to fill in the problem's type
    // and text.
    const auto add = [&](const QString& type, const QString& room) {
        c.append();
        c.replace(QStringLiteral("org"), value(org));
        c.replace(QStringLiteral("firm"), value(firm));
        c.replace(QStringLiteral("rstype"), value(type));
        c.replace(QStringLiteral("room"), value(room));
        c.replace(QStringLiteral("regdate"), value(r.day));
        c.replace(QStringLiteral("user"), value(r.user));
        c.replace(QStringLiteral("wdate"), value(now));
        ++changes;
    };

    QStringList rooms;
    for (const QString& room : r.rooms) {
        // Padding to the stored width comes before the comparison, so that "101" and "101  " are
        // one room and get one mark.
        const QString padded = c.padded(QStringLiteral("room"), room);
        if (!rooms.contains(padded))
            rooms.push_back(padded);
    }

    try {
        db::transaction_guard turn(s_, status_table);
        c.refresh();
        for (const QString& room : rooms) {
            // Marks are made on the current day only. For another day each room is passed over and
            // the result is 0.
            if (r.day != r.today)
                continue;
            // A room that already has an entry of this kind dated after today is left alone.
            if (newest(kind, room) && c.day(QStringLiteral("regdate")) > r.today)
                continue;
            // The search for the newest entry has moved the cursor. This seek puts it on the day's
            // entry, which the undo branches then remove.
            const bool on_day = c.seek_fields({org, firm, kind, room, r.day}, db::seek_mode::exact);
            switch (r.code) {
            case mark_code::clean:
            case mark_code::check:
                if (!r.undo) {
                    if (on_day)
                        break;
                    add(kind, room);
                    // The day's dirty entry has to go, because fill ranks it above a cleaning or
                    // check of the same day.
                    if (c.seek_fields({org, firm, QStringLiteral("D"), room, r.day}, db::seek_mode::exact))
                        remove();
                } else if (on_day) {
                    remove();
                }
                break;
            case mark_code::problem:
                if (r.undo) {
                    // Undo takes back a report made on the day; an older one stays.
                    if (on_day)
                        remove();
                    break;
                }
                if (!r.ask)
                    break;
                if (!newest(kind, room)) {
                    // Without an answer the room stays as it was and nothing is counted.
                    if (const auto answer = r.ask(QString())) {
                        add(kind, room);
                        // With a type width of 2, the answer "05Lamp broken" is stored as type
                        // "05" and text "Lamp broken".
                        c.replace(QStringLiteral("probtype"), value(answer->left(type_w)));
                        c.replace(QStringLiteral("rsinfo"), value::memo(answer->mid(type_w)));
                    }
                    break;
                }
                {
                    const xbase::date closed = c.day(QStringLiteral("closedate"));
                    // A problem closed before the day is over, so the question starts empty. One
                    // still open, or closed on the day, is edited in place further down.
                    if (!closed.empty() && closed < r.day) {
                        if (const auto answer = r.ask(QString())) {
                            // A new report on a day that has one already takes that day's entry.
                            if (!c.seek_fields({org, firm, kind, room, r.day}, db::seek_mode::exact))
                                add(kind, room);
                            else {
                                stamp();
                                c.replace(QStringLiteral("closedate"), value(xbase::date()));
                                ++changes;
                            }
                            c.replace(QStringLiteral("probtype"), value(answer->left(type_w)));
                            c.replace(QStringLiteral("rsinfo"), value::memo(answer->mid(type_w)));
                        }
                        break;
                    }
                    // Laid out like the answer, type first and then text, so that an answer given
                    // back unchanged splits into the same two fields.
                    const QString initial = c.text(QStringLiteral("probtype")) + c.text(QStringLiteral("rsinfo"));
                    if (const auto answer = r.ask(initial)) {
                        // Editing a report that was solved on the day opens it again; its regdate
                        // stays that of the first report.
                        c.replace(QStringLiteral("closedate"), value(xbase::date()));
                        c.replace(QStringLiteral("probtype"), value(answer->left(type_w)));
                        c.replace(QStringLiteral("rsinfo"), value::memo(answer->mid(type_w)));
                        stamp();
                        ++changes;
                    }
                }
                break;
            case mark_code::solved:
                // The newest report counts whatever its day, since a problem can be solved days
                // after it was reported.
                if (!newest(kind, room))
                    break;
                {
                    const xbase::date closed = c.day(QStringLiteral("closedate"));
                    // A report that is already closed keeps its first closing date.
                    if (!r.undo && closed.empty()) {
                        c.replace(QStringLiteral("closedate"), value(r.day));
                        stamp();
                        ++changes;
                    } else if (r.undo && !closed.empty() && closed == r.day) {
                        // Undo of a solve made on the day: the problem is open again.
                        c.replace(QStringLiteral("closedate"), value(xbase::date()));
                        stamp();
                        ++changes;
                    }
                }
                break;
            }
        }
        // The changes of all rooms are saved and committed together. An exception in the loop
        // leaves before the commit.
        s_.save({&c}, true);
        turn.commit();
    } catch (...) {
        // The cursor outlives this call, so its pending changes are dropped here, or the next
        // call's save would write them.
        c.revert_all();
        throw;
    }
    // Counts entries and not rooms: a cleaning that also removes a dirty entry adds 2.
    return changes;
}

}  // namespace engines::desklists
