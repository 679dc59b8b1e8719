/*
 * Turns the free-bed engine's counts and the guest-list work table into rows of texts and colours,
 * with a cell for each day of a window that starts at first_. The counting methods share one
 * sequence: keep_house_row guards s_firm, position_house moves it to the house, request fills an
 * f_freebeds, single inputs are changed, and the engine runs. categories builds on guest_list and
 * merges its rows into groups. Room type texts and figure texts are kept with the session's
 * connection, so they outlive one calendar. The colour functions at the end need just a finished
 * row, its number and a day index.
 */
#include "engines/calendars/calendar_days.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "data/schema_loader.h"
#include "engines/availability/f_freebeds.h"
#include "engines/common/dated_values.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/session.h"
#include "platform/xbase/blank_padded.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::calendars {

namespace {

using xbase::s;

QString whole(const xbase::decimal& d) { return QString::number(d.round(0).to_int()); }

// A field the cursor does not have, or one that holds no text, reads as empty, so callers need not
// check the cursor's structure first.
QString text_of(const db::cursor& c, const QString& field)
{
    if (c.field_index(field) < 0)
        return {};
    const xbase::value v = c.get(field);
    return v.is_text() ? v.text() : QString();
}

// Counterpart of text_of for numbers: a missing or non-numeric field reads as 0, and decimals are
// rounded to a whole number.
long long number_of(const db::cursor& c, const QString& field)
{
    if (c.field_index(field) < 0)
        return 0;
    const xbase::value v = c.get(field);
    return v.is_numeric() ? v.number().round(0).to_int() : 0;
}

// The RGB of three three-digit numbers at `at` (0-based) of a control text; -1 when the
// positions of both colours are all blank.
long long rgb_at(const QString& control, int at)
{
    // Red is the lowest byte: "255128000" gives 255 + 256 * 128 + 0 = 33023. Callers test the
    // positions for blanks before they ask for a colour.
    const int r = control.mid(at, 3).trimmed().toInt(), g = control.mid(at + 3, 3).trimmed().toInt(),
              b = control.mid(at + 6, 3).trimmed().toInt();
    return r + 256LL * g + 65536LL * b;
}

// Room types are coded as hexadecimal digits in capitals: type 10 is looked up as "A" and type 15
// as "F".
QString hex_type(int t) { return QString::number(t, 16).toUpper(); }

// Each room type's control text and description as the free-bed page shows them, asked once
// per configuration state (nelv::config_state) and language, kept with the session's
// connection: the page makes a calendar, and asks them, at every fill.
class type_texts {
public:
    struct text {
        QString control, descript;
    };
    // Without a nelv the state is 0, which stands for "not known": the kept texts are then cleared
    // here and looked up again at each call.
    type_texts(db::session& s, nelv* n) : n_(n), state_(n ? n->config_state() : 0)
    {
        std::shared_ptr<void>& slot = db::connection_kept(s, "calendar room type texts");
        if (!slot)
            slot = std::make_shared<kept>();
        // The slot is untyped, so the cast holds only as long as nothing else stores another type
        // under this slot name.
        k_ = static_cast<kept*>(slot.get());
        const QString& language = framework::g().inst.g_language;
        // The table is shared by the type_texts objects on this connection, so a change of
        // configuration or language empties it for all of them.
        if (state_ == 0 || k_->state != state_ || k_->language != language) {
            k_->of.clear();
            k_->state = state_;
            k_->language = language;
        }
    }
    ~type_texts()
    {
        // what the lookups read is of the state after them
        if (asked_ && state_ != 0)
            k_->state = n_->config_state();
    }
    type_texts(const type_texts&) = delete;
    type_texts& operator=(const type_texts&) = delete;

    // The result refers into the kept vector. A later call with a higher type may resize that
    // vector, so use the reference before asking for the next type.
    const text& of(int t)
    {
        if (k_->of.size() <= size_t(t))
            k_->of.resize(size_t(t) + 1);
        std::optional<text>& found = k_->of[size_t(t)];
        // A type without a code gets empty texts, and these are kept too, so it is not looked up
        // again while the state lasts.
        if (!found || state_ == 0) {
            found.emplace();
            asked_ = true;
            // one lookup of the code gives its control text and its description
            if (n_ && n_->code(s("rtype"), xbase::value(hex_type(t)))) {
                found->control = n_->control();
                if (n_->readcode_d())
                    found->descript = n_->descript().trimmed();
            }
        }
        return *found;
    }

private:
    struct kept {
        unsigned long long state = 0;
        QString language;
        std::vector<std::optional<text>> of;
    };
    nelv* n_;
    unsigned long long state_;
    kept* k_ = nullptr;
    bool asked_ = false;
};

// The figure a room type's free units show: a whole figure n stays n (n - 0.499 rounds back
// to it, 0 included), as most are.
long long free_figure(const xbase::decimal& free)
{
    // A fraction up to one half is dropped: 2.5 - 0.499 = 2.001 shows 2, and 2.7 - 0.499 = 2.201
    // also shows 2. The shortcut for scale 0 skips the decimal arithmetic and gives the same
    // result.
    return free.scale() == 0 ? free.to_int() : (free - xbase::decimal::from_raw(499, 3)).round(0).to_int();
}

// A figure's text, "v" or with `beds_per_room` above 0 "v / rooms" (rooms rounded towards
// minus infinity), made in place.
QString figure_text(long long v, int beds_per_room)
{
    // Room enough for the longest case: two 64-bit numbers of at most 20 characters with their
    // signs, and the three characters of " / ", make 43.
    char16_t buf[48];
    char16_t* end = buf + sizeof buf / sizeof buf[0];
    char16_t* p = end;
    const auto put = [&p](long long n) {
        // The subtraction is done unsigned because negating the lowest long long would overflow.
        unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
        do {
            *--p = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u);
        if (n < 0)
            *--p = u'-';
    };
    if (beds_per_room > 0) {
        // C++ division cuts towards zero, so a negative value with a remainder needs one less: -5
        // beds at 2 per room gives -2, corrected to -3, and the text "-5 / -3".
        long long rooms = v / beds_per_room;
        if (v % beds_per_room != 0 && v < 0)
            --rooms;
        // The buffer is filled from its end, so the parts are put in reverse: rooms, separator,
        // then the figure itself. 7 beds at 2 per room become "7 / 3".
        put(rooms);
        for (const char16_t c : {u' ', u'/', u' '})
            *--p = c;
    }
    put(v);
    return QString(reinterpret_cast<const QChar*>(p), qsizetype(end - p));
}

// The figures' texts a fill has made, kept with the session's connection: a page's fill
// shows a text for each type and night, most of them figures an earlier house or fill showed,
// and the kept text is shared where each had been made and dropped. A figure's text never
// changes: the table is only emptied when it grows past its bound.
class figure_texts {
public:
    explicit figure_texts(db::session& s)
    {
        std::shared_ptr<void>& slot = db::connection_kept(s, "calendar figure texts");
        if (!slot)
            slot = std::make_shared<kept>();
        k_ = static_cast<kept*>(slot.get());
    }
    QString of(long long v, int beds_per_room)
    {
        // These bounds let both numbers fit one 64-bit key without overlap: the low 16 bits hold
        // beds_per_room, the bits above hold v. 7 with 2 beds gives 7 * 65536 + 2 = 458754. Values
        // beyond the bounds are made directly and not kept.
        constexpr long long far = 1LL << 40;
        if (v <= -far || v >= far || beds_per_room < 0 || beds_per_room > 0xFFFF)
            return figure_text(v, beds_per_room);
        const unsigned long long key = (static_cast<unsigned long long>(v) << 16) | static_cast<unsigned long long>(beds_per_room);
        if (const auto it = k_->texts.find(key); it != k_->texts.end())
            return it->second;
        // Clearing the table does not disturb texts already handed out, as each caller has its own
        // QString sharing the data.
        if (k_->texts.size() >= most)
            k_->texts.clear();
        return k_->texts.emplace(key, figure_text(v, beds_per_room)).first->second;
    }

private:
    static constexpr size_t most = 8192;
    struct kept {
        std::unordered_map<unsigned long long, QString> texts;
    };
    kept* k_ = nullptr;
};

}  // namespace

// Limiting nights_ to `days` is what allows the loops below to use a night's index directly in the
// day arrays.
calendar_days::calendar_days(db::session& s, nelv* n, const xbase::date& first, int nights, const QString& guest_r)
    : s_(s), n_(n), first_(first), nights_(std::clamp(nights, 0, days)), guest_r_(guest_r)
{
}

calendar_days::~calendar_days() = default;

// The answer is stored in `kept`, the fallback included, so the default is asked for once and a
// later change of it is not seen through the same optional.
long long calendar_days::colour(std::optional<long long>& kept, const char* field, long long fallback) const
{
    if (!kept) {
        // a numeric rule default of the host form; 0 or none: the fixed colour
        const xbase::value v = n_ ? n_->default_value(s(field), xbase::value(xbase::decimal(0))) : xbase::value();
        const long long c = v.is_numeric() ? v.number().round(0).to_int() : 0;
        kept = c ? c : fallback;
    }
    return *kept;
}

// Must run before position_house, which changes the order and row of s_firm. Only the first call
// takes the guard, so later calls on the same object do not replace the saved state with one this
// class has set itself.
void calendar_days::keep_house_row()
{
    if (!house_row_)
        house_row_ = std::make_unique<db::order_guard>(s_.find(s("s_firm")));
}

// Opens the tables that are not open yet and leaves them open. False means s_firm has no row for
// the house, and callers then return without running the engine.
bool calendar_days::position_house(const framework::house_key& house)
{
    for (const char* t : {"s_reser_d", "s_room", "s_closed"})
        if (!s_.find(s(t)))
            s_.open(s(t));
    db::cursor* f = s_.find(s("s_firm"));
    if (!f) {
        f = &s_.open(s("s_firm"));
        f->set_order(s("lkey"));
    }
    // The cursor may have been open already with another order; the exact seek by org and firm
    // needs lkey.
    if (f->order().compare(s("lkey"), Qt::CaseInsensitive) != 0)
        f->set_order(s("lkey"));
    return f->seek_fields({house.org(), house.firm()}, db::seek_mode::exact);
}

// Sets the whole common request, so a caller's own changes, such as the arrival in year() or
// i_guestlist in guest_list(), must come after this call or they are overwritten.
void calendar_days::request(f_freebeds& fb, const framework::house_key& house) const
{
    fb.i_org = house.org();
    fb.i_firm = house.firm();
    fb.i_arrival = first_;
    fb.i_nights = nights_;
    fb.i_beds = xbase::decimal();
    fb.i_ident = s_.padded(s("s_reser"), s("ident"), {});
    fb.i_position = 0;
    fb.i_guest_r = s_.padded(s("s_reser"), s("guest_r"), guest_r_);
    fb.i_guestlist = false;
    fb.i_guesttypes = false;
    fb.i_quota = s("1");
    fb.i_showf_rt = 500;
    std::fill(fb.i_rt.begin(), fb.i_rt.end(), xbase::decimal());
}

calendar_row calendar_days::weekday_row(const framework::house_key& house, std::array<QString, days>* tips)
{
    calendar_row r;
    if (n_)
        r.text = n_->code_descript(s("calendar"), xbase::value(s("01"))).trimmed();
    for (int k = 0; k < nights_; ++k) {
        const xbase::date d = day(k);
        QString wd = n_ ? n_->code_descript(s("weekday"), xbase::value(QString::number(common::dated_values::weekday(d)))).trimmed() : QString();
        const std::optional<common::dated_values::mark> m =
            common::dated_values::mark_of(s_, house, d);
        // A marked day shows three letters of the weekday and the mark's type: "Monday" with type
        // "H" becomes "MonH". Unmarked days keep the full text.
        if (m && !m->type.trimmed().isEmpty())
            wd = wd.left(3) + m->type.trimmed();
        r.day[size_t(k)] = wd;
        // Written for unmarked days as well, so a tip left in the caller's array from an earlier
        // fill does not stay on a shown day.
        if (tips)
            (*tips)[size_t(k)] = m ? m->text.trimmed() : QString();
    }
    return r;
}

// The answer stays all empty for an unknown house or an empty window; otherwise only the nights
// that the engine returned get a text.
std::array<QString, calendar_days::days> calendar_days::house_free(const framework::house_key& house)
{
    std::array<QString, days> out;
    keep_house_row();
    if (!position_house(house) || nights_ == 0)
        return out;
    f_freebeds fb(s_, n_);
    request(fb, house);
    fb.calculate();
    for (int k = 0; k < nights_ && k < int(fb.o_free_array.size()); ++k)
        out[size_t(k)] = whole(f_freebeds::figure(fb.o_free_array[size_t(k)]));
    return out;
}

// Fills three grids indexed by day of month and month, both from 0. The house's free figures come
// from one engine run over the year, the day letters from s_days; the last loop lays both onto the
// dates that exist.
calendar_days::year_figures calendar_days::year(const framework::house_key& house, int year)
{
    const QString &org = house.org(), &firm = house.firm();
    year_figures y;
    for (auto& row : y.colour)
        row.fill(0xFFFFFF);
    const xbase::date jan1 = xbase::date::from_ymd(year, 1, 1), dec31 = xbase::date::from_ymd(year, 12, 31);
    keep_house_row();
    std::vector<xbase::decimal> free;
    // For an unknown house `free` stays empty: the figures then show 0, and the day letters are
    // still read.
    if (position_house(house)) {
        f_freebeds fb(s_, n_);
        request(fb, house);
        fb.i_arrival = jan1;
        // Replaces the window set by request(); 367 nights from 1 January cover all 366 days of a
        // leap year.
        fb.i_nights = 367;
        fb.calculate();
        for (const xbase::value& v : fb.o_free_array)
            free.push_back(f_freebeds::figure(v));
        y.total = fb.o_total;
    }
    int k = 0;
    std::map<long long, QString> letters;  // by day of the year
    // The query has no lower limit on the date, because a period begun in an earlier year can
    // reach into this one. The order by dday fixes the order of the letters where periods overlap.
    s_.read_rows(s("SELECT dday, ddayto, daytype FROM s_days WHERE org = ? AND firm = ? AND dday <= ? ORDER BY dday"),
                 {xbase::value(s_.padded(s("s_days"), s("org"), org)), xbase::value(s_.padded(s("s_days"), s("firm"), firm)),
                  xbase::value(dec31)},
                 [&](const std::vector<xbase::value>& v) {
                     const xbase::date from = v[0].is_date() ? v[0].as_date() : xbase::date();
                     const xbase::date to = v[1].is_date() ? v[1].as_date() : xbase::date();
                     const QString letter = v[2].is_text() ? v[2].text().trimmed() : QString();
                     if (from.empty() || letter.isEmpty())
                         return true;
                     // a period marks each of its days in the year, also one begun before it
                     const xbase::date last = to.empty() || to < from ? from : to;
                     // The period is cut to the year: 28 December to 3 January marks the first
                     // three days when January belongs to the year shown. The index d - jan1 is 0
                     // for 1 January.
                     for (xbase::date d = from < jan1 ? jan1 : from; !(dec31 < d) && !(last < d); d = d.add_days(1))
                         letters[d - jan1] += letter;
                     return true;
                 });
    for (int m = 1; m <= 12; ++m)
        for (int day = 1; day <= 31; ++day) {
            const xbase::date d = xbase::date::from_ymd(year, m, day);
            // a day the month does not have: no date, or one that ran into the next month
            if (d.empty() || d.month() != m)
                continue;
            const xbase::decimal f = k < int(free.size()) ? free[size_t(k)] : xbase::decimal();
            // k advances only on dates that exist, which keeps it in step with the engine's
            // consecutive days: in a year that is not a leap year, 1 March is reached with k = 59.
            ++k;
            const long long n = f.round(0).to_int();
            y.number[size_t(day - 1)][size_t(m - 1)] = n;
            // The figure takes four places and the letters follow it: 12 with "H" gives "  12H".
            y.text[size_t(day - 1)][size_t(m - 1)] = QString::number(n).rightJustified(4) + letters[d - jan1];
            if (d.dow() == 1 || d.dow() == 7)
                y.colour[size_t(day - 1)][size_t(m - 1)] = yellow_default;
        }
    return y;
}

// getblocks leaves its result in the work cursor w_blockdata. The rows are copied out and the
// cursor is closed here; if there is no such cursor, the list is empty.
std::vector<calendar_days::block_day> calendar_days::blocks(const framework::house_key& house, const QString& rtype,
                                                           const QString& block)
{
    std::vector<block_day> out;
    keep_house_row();
    if (!position_house(house))
        return out;
    // The period asked for is at least seven days long, even when the calendar's own window is
    // shorter.
    const int days_shown = std::max(nights_, 7);
    f_freebeds fb(s_, n_);
    const QString alias = s("w_blockdata");
    fb.getblocks(rtype.trimmed(), block.trimmed(), first_, first_.add_days(days_shown));
    if (db::cursor* w = s_.find(alias)) {
        for (bool on = w->go_top(); on && !w->eof(); on = w->skip())
            out.push_back({w->day(s("rdate")), w->number(s("avail")).to_double(), w->number(s("book")).to_double(),
                           w->number(s("opt")).to_double()});
        s_.close(alias);
    }
    return out;
}

QString calendar_days::free_text(const xbase::decimal& free, int beds_per_room) { return figure_text(free_figure(free), beds_per_room); }

std::vector<calendar_row> calendar_days::free_beds(const framework::house_key& here, const QString& descript)
{
    const QString &org = here.org(), &firm = here.firm();
    std::vector<calendar_row> rows;
    // the engine's two passes and the room types' lookups see the files once: the house's
    // file and the configuration's, the only ones locked
    db::read_transaction reading(s_, QStringLiteral("hqvar,hqfix"));
    nelv::call lookups(n_);
    keep_house_row();
    calendar_row house;
    house.text = xbase::rtrim(descript);
    house.reg = s("firm");
    // These are kept as separate strings because `house` is moved into the answer before the room
    // type rows need the same values.
    const QString house_org = s_.padded(s("s_firm"), s("org"), org), house_firm = s_.padded(s("s_firm"), s("firm"), firm);
    house.org = house_org;
    house.firm = house_firm;
    house.fgcolor = 0xFF0000;  // RGB(0,0,255)
    house.bgcolor = green();
    // An unknown house still gets its caption row, without figures, so the list is never empty.
    if (!position_house(here)) {
        rows.push_back(std::move(house));
        return rows;
    }
    f_freebeds fb(s_, n_);
    request(fb, here);
    // the per-type count follows on the same window: the house's count reads the totals
    // with the types' columns once for both
    const int types = framework::room_type_count();
    rows.reserve(size_t(types) + 1);
    // Must be set before calculate(), and must agree with the choice between calcrtype (8) and
    // calcrtypeex (15) below, since that count builds on the totals read here.
    fb.i_types_after = nights_ == 0 ? 0 : types > 8 ? 15 : 8;
    fb.calculate();
    figure_texts figures(s_);
    for (int k = 0; k < nights_ && k < int(fb.o_free_array.size()); ++k)
        house.day[size_t(k)] = figures.of(f_freebeds::figure(fb.o_free_array[size_t(k)]).round(0).to_int(), 0);
    // the rows are moved into the answer, not copied with their 31 day texts
    rows.push_back(std::move(house));
    if (nights_ == 0)
        return rows;
    if (types > 8)
        fb.calcrtypeex();
    else
        fb.calcrtype();
    type_texts texts(s_, n_);
    for (int t = 1; t <= types && t <= int(fb.o_rtype.size()); ++t) {
        // Types are counted from 1 and the engine's arrays from 0. A type the engine has not
        // flagged gets no row.
        if (!fb.o_rtype[size_t(t - 1)])
            continue;
        calendar_row r;
        const type_texts::text& type = texts.of(t);
        const QString& control = type.control;
        r.text = type.descript;
        r.org = house_org;
        r.firm = house_firm;
        r.fgcolor = 0xFF0000;
        r.bgcolor = yellow();
        const int per_room = control.mid(10, 2).trimmed().toInt();
        // Rooms are shown beside beds only if the control text has "B" at position 8, a blank at 9
        // and a number above 1 at 10 and 11. With 2 there, 7 free beds show as "7 / 3"; otherwise
        // beds is 0 and the figure stands alone.
        const int beds = control.mid(8, 1) == u"B" && control.mid(9, 1).trimmed().isEmpty() && per_room > 1 ? per_room : 0;
        for (int k = 0; k < nights_ && k < fb.o_rtypefree.rows(); ++k)
            r.day[size_t(k)] = figures.of(free_figure(fb.o_rtypefree.at(k, t - 1)), beds);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Lets the engine fill the work cursor w_calendar and copies it into rows. For this the guest
// table is linked to the reservations for a while; the link, the work cursor and a guest table
// opened here are taken away again before the open bills are read.
std::vector<calendar_row> calendar_days::guest_list(const framework::house_key& here, const QString& mode)
{
    const QString &org = here.org(), &firm = here.firm();
    std::vector<calendar_row> rows;
    if (nights_ == 0)
        return rows;
    keep_house_row();
    if (!position_house(here))
        return rows;
    db::cursor& house = s_.at(s("s_firm"));
    // The house's guests may be filed under another organisation and firm, which s_firm names in
    // orgc and firmc; the relation below builds its key from these two.
    const QString orgc = house.padded(s("orgc"), text_of(house, s("orgc"))), firmc = house.padded(s("firmc"), text_of(house, s("firmc")));
    const QString row_org = house.padded(s("org"), org), row_firm = house.padded(s("firm"), firm);
    for (const char* t : {"s_reser", "s_quota"})
        if (!s_.find(s(t))) {
            db::cursor& c = s_.open(s(t));
            c.set_order(s("lkey"));
        }
    // Remembers whether the table was opened here, so that a guest table the caller already had
    // open is not closed at the end.
    bool opened_guest = false;
    if (!s_.find(s("s_guest"))) {
        s_.open(s("s_guest"));
        opened_guest = true;
    }
    db::cursor& reser = s_.at(s("s_reser"));
    db::cursor& guest = s_.at(s("s_guest"));
    // Held in an optional so that it can be released by hand before s_guest is closed; the guard
    // needs the cursor still open.
    std::optional<db::order_guard> guest_order(std::in_place, guest);
    guest.set_order(s("lkey"));
    // The customer in the house's guest file, for the captions; taken off again after.
    reser.set_relation(guest, [orgc, firmc](const db::cursor& c) {
        return xbase::value(framework::house_key(orgc, firmc).key() + text_of(c, s("guest_g")));
    });
    const QString alias = s("w_calendar");
    db::cursor& cal = s_.remake_work(alias, s("w_calen"));
    cal.set_order(s("ident"));
    // The relation and the work cursor belong to the session and would outlast an exception, so
    // the catch block removes them before passing it on.
    try {
        f_freebeds fb(s_, n_);
        request(fb, here);
        fb.i_guestlist = true;
        // "B" and "C" use the engine's guest count, "C" with its flag set; another mode, such as
        // the "A" from categories, runs the ordinary calculation with the guest list switched on.
        if (mode == u"B")
            fb.calcguest();
        else if (mode == u"C")
            fb.calcguest(true);
        else
            fb.calculate();
        // The field positions are looked up once instead of for each row; a day column the work
        // table lacks is -1 and its cell stays empty.
        std::vector<int> day_fields;
        for (int k = 1; k <= days; ++k)
            day_fields.push_back(cal.field_index(QStringLiteral("day%1").arg(k)));
        for (bool on = cal.go_top(); on && !cal.eof(); on = cal.skip()) {
            calendar_row r;
            r.ident = text_of(cal, s("ident"));
            r.reg = text_of(cal, s("reg"));
            r.text = xbase::rtrim(text_of(cal, s("text")));
            r.regcode_o = text_of(cal, s("regcode_o"));
            r.regcode = text_of(cal, s("regcode"));
            r.guestcode = text_of(cal, s("guestcode"));
            r.st_conf = text_of(cal, s("st_conf"));
            r.bgcolor = number_of(cal, s("bgcolor"));
            r.fgcolor = number_of(cal, s("fgcolor"));
            r.org = row_org;
            r.firm = row_firm;
            for (int k = 0; k < days; ++k)
                if (day_fields[size_t(k)] >= 0)
                    r.day[size_t(k)] = xbase::alltrim(cal.get_text(day_fields[size_t(k)]));
            rows.push_back(std::move(r));
        }
    } catch (...) {
        reser.clear_relation(guest);
        s_.close(alias);
        throw;
    }
    reser.clear_relation(guest);
    s_.close(alias);
    guest_order.reset();
    if (opened_guest)
        s_.close(s("s_guest"));

    // Open bills: a line of an open bill with its benefit date on or before the first day.
    QHash<QString, bool> open;
    s_.read_rows(s("SELECT DISTINCT ident FROM s_journal WHERE org = ? AND firm = ? AND jben_date <= ?"),
                 {xbase::value(s_.padded(s("s_journal"), s("org"), org)), xbase::value(s_.padded(s("s_journal"), s("firm"), firm)),
                  xbase::value(first_)},
                 [&](const std::vector<xbase::value>& v) {
                     open.insert(v[0].is_text() ? v[0].text() : QString(), true);
                     return true;
                 });
    const int ident_width = s_.width_of(s("s_journal"), s("ident"));
    for (calendar_row& r : rows)
        if (r.ident.startsWith(u'R') && open.contains(xbase::padr(r.ident.mid(1), ident_width)))
            r.billed = s("O");
    return rows;
}

QString calendar_days::guest_order(const calendar_row& r)
{
    // the calendar's own row fields at their widths; of the name, its first letters alone
    constexpr int name_letters = 10;
    static const auto width = [](const char* field) { return data::schema_loader::declared_width(s("w_calen"), QLatin1String(field)); };
    static const int order_w = width("regcode_o"), reg_w = width("reg"), ident_w = width("ident");
    // Padding each part to a fixed width makes a plain text comparison go by order code, then name
    // regardless of case, then reg, and last ident, which separates guests whose names start
    // alike.
    return xbase::padr(r.regcode_o, order_w) + xbase::padr(r.text, name_letters).toUpper() + xbase::padr(r.reg, reg_w) +
           xbase::padr(r.ident, ident_w);
}

// Merges the guest list into one row for each combination of reservation type, guest code
// abbreviation and st_conf, adding up the day figures. Caption fields and colours come from the
// first guest row of a group.
std::vector<calendar_row> calendar_days::categories(const framework::house_key& house)
{
    const QString &org = house.org(), &firm = house.firm();
    std::vector<calendar_row> list = guest_list(house, s("A"));
    QString colplan;
    s_.read_rows(s("SELECT colplan FROM s_firm WHERE org = ? AND firm = ?"),
                 {xbase::value(s_.padded(s("s_firm"), s("org"), org)), xbase::value(s_.padded(s("s_firm"), s("firm"), firm))},
                 [&](const std::vector<xbase::value>& v) {
                     colplan = v[0].is_text() ? v[0].text().trimmed() : QString();
                     // Returning false ends the reading after the first row, as one row for the
                     // house is enough.
                     return false;
                 });
    std::vector<calendar_row> groups;
    std::map<QString, size_t> by_key;
    const int regcode_width = s_.width_of(s("s_reser"), s("regcode")), st_width = s_.width_of(s("s_reser"), s("st_conf"));
    // The guest list in ident order: "G" rows, then "Q" rows, then reservations.
    std::stable_sort(list.begin(), list.end(), [](const calendar_row& a, const calendar_row& b) { return a.ident < b.ident; });
    for (const calendar_row& g : list) {
        // Rows with a blank or unknown guest code keep these blanks and so fall together into one
        // group per type and st_conf.
        QString abbr = s("   "), order = s("  "), control;
        const QString code = g.guestcode;
        if (n_ && !xbase::alltrim(code).isEmpty() && n_->code(s("guestcode"), xbase::value(code))) {
            control = n_->control();
            order = xbase::padr(control.left(2), 2);
            if (n_->readcode_d()) {
                const xbase::value a = n_->c_code_d().get(s("abbr"));
                if (a.is_text() && !a.text().trimmed().isEmpty())
                    abbr = a.text();
            }
        }
        const QString regcode = xbase::padr(g.regcode, regcode_width), st = xbase::padr(g.st_conf, st_width);
        const QString key = regcode + abbr + st + u'X';
        auto it = by_key.find(key);
        if (it != by_key.end()) {
            calendar_row& r = groups[it->second];
            for (int k = 0; k < days; ++k) {
                const QString& add = g.day[size_t(k)];
                if (add.isEmpty())
                    continue;
                // Empty cells are passed over, so a day without additions keeps its text. "3" and
                // "2" give "5", an empty cell and "2" give "2", and "=4" and "2" give "6", without
                // the equals sign.
                r.day[size_t(k)] = QString::number(std::llround(numeric(r.day[size_t(k)]) + numeric(add)));
            }
            continue;
        }
        calendar_row r;
        r.ident = key;
        r.regcode = g.regcode;
        r.regcode_o = g.regcode_o;
        r.guestcode = g.guestcode;
        r.st_conf = g.st_conf;
        // Here reg serves as the second sort key of the groups: st_conf first, then the first two
        // characters of the guest code's control text.
        r.reg = st + order;
        r.org = g.org;
        r.firm = g.firm;
        const QString type = n_ ? xbase::rtrim(n_->code_descript(s("regcode"), xbase::value(regcode))) : QString();
        r.text = xbase::rtrim(abbr) + st + u' ' + (type.isEmpty() ? s(" ") : type);
        r.day = g.day;
        // With plan "G" the guest code's control text holds both colours in 18 positions from 21:
        // nine for the background, then nine for the text from 30.
        if (colplan == u"G" && control.mid(21, 18).trimmed().size() > 0) {
            r.bgcolor = rgb_at(control, 21);
            r.fgcolor = rgb_at(control, 30);
        } else if (colplan == u"R" && n_) {
            // With plan "R" the most specific list is asked first: for type "1" that is
            // "st_conf1", then the general "st_conf", then "regcode". The first entry that has
            // colours wins, and without one the row keeps its default colours.
            const std::pair<QString, QString> lists[] = {
                {s("st_conf") + xbase::alltrim(regcode), st}, {s("st_conf"), st}, {s("regcode"), regcode}};
            for (const auto& [field, value] : lists) {
                if (xbase::alltrim(value).isEmpty() || !n_->code(field, xbase::value(value)))
                    continue;
                const QString c = n_->control();
                if (c.mid(15, 18).trimmed().isEmpty())
                    continue;
                r.bgcolor = rgb_at(c, 15);
                r.fgcolor = rgb_at(c, 24);
                break;
            }
        }
        // An index is stored and not a pointer, because push_back may move the groups in memory.
        by_key.emplace(key, groups.size());
        groups.push_back(std::move(r));
    }
    // Blank padding makes order codes that differ only in trailing blanks compare as equal, so
    // that reg decides; groups equal in both keep the order they were made in.
    std::stable_sort(groups.begin(), groups.end(), [](const calendar_row& a, const calendar_row& b) {
        return std::tuple(xbase::blank_padded(a.regcode_o), a.reg) < std::tuple(xbase::blank_padded(b.regcode_o), b.reg);
    });
    return groups;
}

// Returns house keys in the order to show them. Mode "A" asks for all houses of the organisation,
// "U" does so only if the user's g_r_firm is not set, and other modes give just the house passed
// in.
QStringList calendar_days::houses(db::session& s, const framework::globals& state, const QString& mode, const framework::house_key& house)
{
    const QString here = house.key();
    const auto& u = state.user;
    const auto& inst = state.inst;
    const QString m = mode.trimmed().toUpper();
    if (!(m == u"A" || (m == u"U" && !u.g_r_firm)))
        return {here};
    QStringList all;
    s.read_rows(QStringLiteral("SELECT firm FROM s_firm WHERE org = ? ORDER BY firm"), {xbase::value(house.org())},
                [&](const std::vector<xbase::value>& v) {
                    all << framework::house_key(house.org(), v[0].is_text() ? v[0].text() : QString()).key();
                    return true;
                });
    if (all.isEmpty())
        return {};
    QStringList out;
    framework::house_key first;
    // The program's house is considered only if the user has none. A user whose house belongs to
    // another organisation gets no preferred house, and the list then simply follows the firm
    // order.
    if (!xbase::alltrim(u.g_userfirm).isEmpty()) {
        if (const framework::house_key user(u.g_userorg, u.g_userfirm); user.org() == house.org())
            first = user;
    } else if (const framework::house_key program(inst.g_org, inst.g_firm); program.org() == house.org()) {
        first = program;
    }
    // the user's or the program's house first, never the organisation's "***" row
    const auto listed = [](const framework::house_key& h) { return h.firm().trimmed() != u"***"; };
    // The preferred house must be among those read; if it is not, it is not put in front and the
    // loop below lists the others unchanged.
    if (!first.blank() && all.contains(first.key()) && listed(first))
        out << first.key();
    for (const QString& h : all)
        if (h != first.key() && listed(framework::house_key::of_key(h)))
            out << h;
    return out;
}

// Reads the number at the start of a cell text and ignores what follows: "7 / 3" gives 7 and
// "=12,5" gives 12.5. A text without a number gives 0, and so does one with two separators, such
// as "1.234,5".
double calendar_days::numeric(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(u'='))
        t = t.mid(1);
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    while (i < t.size() && (t[i].isDigit() || t[i] == u'.' || t[i] == u','))
        ++i;
    QString n = t.left(i);
    n.replace(u',', u'.');
    bool ok = false;
    const double v = n.toDouble(&ok);
    return ok ? v : 0.0;
}

namespace {
constexpr long long white = 0xFFFFFF;
bool row_colours(const calendar_row& r) { return r.bgcolor != 0 || r.fgcolor != 0; }
// Tests the first character alone: digits, signs and "=" pass, while letters, a leading blank and
// an empty text do not.
bool looks_numeric(const QString& v) { return !v.isEmpty() && v[0] > u' ' && v[0] < u'A'; }
}  // namespace

// Background of a cell, by falling priority: the day's own colour, the rule for row 2, the row's
// colour for figures, grey for texts that begin with a letter, and white for the rest or for an
// index outside the days.
long long calendar_days::color(const calendar_row& r, int recno, int k)
{
    if (k < 0 || k >= days)
        return white;
    if (r.daybg[size_t(k)] > 0)
        return r.daybg[size_t(k)];
    const QString& v = r.day[size_t(k)];
    // Row 2 colours each cell that has text, with yellow if the row brings no colours of its own.
    if (recno == 2)
        return v.trimmed().isEmpty() ? white : (row_colours(r) ? r.bgcolor : yellow_default);
    // A figure marked with "=" stays white even in a coloured row.
    if (looks_numeric(v))
        return row_colours(r) && !v.startsWith(u'=') ? r.bgcolor : white;
    if (!v.isEmpty() && v[0] >= u'A')
        return 0xC0C0C0;
    return white;
}

long long calendar_days::colorft(const calendar_row& r, int recno, int k)
{
    if (recno == 1 || k < 0 || k >= days)
        return 0;
    const QString& v = r.day[size_t(k)];
    const double n = numeric(v);
    // Checked before the equals sign, so "=-2" is shown in red like "-2". The colour values have
    // red in the lowest byte, which makes 0xFF pure red.
    if (n < 0)
        return 0xFF;
    return v.startsWith(u'=') ? 0x800000 : r.fgcolor;
}

long long calendar_days::colorf(const calendar_row& r, int recno, int k)
{
    if (recno == 1 || k < 0 || k >= days)
        return 0;
    const QString& v = r.day[size_t(k)];
    // Row 2 ignores the row's own text colour: red below zero, otherwise blue, also for an empty
    // cell, which reads as 0.
    if (recno == 2)
        return numeric(v) < 0 ? 0xFF : 0xFF0000;
    // A row's text colour applies to figures only; other texts, and rows with neither colour set,
    // are black.
    return looks_numeric(v) && row_colours(r) ? r.fgcolor : 0;
}

}  // namespace engines::calendars
