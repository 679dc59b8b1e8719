/*
 * Turns each counted day row into a change of one text cell in w_calendar. A row enters through
 * add, which has find resolve its ident to a reservation or an allotment, then add_value creates
 * or raises the list row and lower reduces a guest-number row. Two hashes live as long as the
 * object: holders by ident and record numbers by list key. Rows must arrive in the walk's order,
 * because lower changes only a row that is already there.
 */
#include "engines/availability/fb_guest_list.h"

#include "engines/availability/fb_config.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::availability {

namespace {

// Blank when the cursor stands on no row, lacks the field or holds something other than text, so a
// table without an optional column still gives a usable holder.
QString text_of(const db::cursor& c, const QString& field)
{
    if (c.eof() || c.bof() || c.field_index(field) < 0)
        return {};
    xbase::value v = c.get(field);
    return v.is_text() ? v.text() : QString();
}

// Keeps the field's own type, unlike text_of, so a colour reaches w_calendar as it was stored.
xbase::value value_of(const db::cursor& c, const QString& field)
{
    if (c.eof() || c.bof() || c.field_index(field) < 0)
        return {};
    return c.get(field);
}

// Seeks `key` in the cursor's lkey order; the list gives the order back when done.
bool seek_lkey(db::cursor& c, const QString& key)
{
    // After the first lookup the cursor already stands in lkey, so the test spares a change of
    // order on every later one.
    if (c.order().compare(QStringLiteral("lkey"), Qt::CaseInsensitive) != 0)
        c.set_order(QStringLiteral("lkey"));
    return c.seek(key, db::seek_mode::exact);
}

// The number is made 20 wide without decimals and then trimmed, so a cell holds "12" and not a
// padded text.
QString whole_text(const xbase::decimal& d)
{
    return xbase::alltrim(xbase::str(d, 20, 0));
}

}  // namespace

fb_guest_list::fb_guest_list(db::session& s, fb_config& cfg, values mode, const framework::house_key& house)
    : s_(s), cfg_(cfg), mode_(mode), house_(house),
      guest_width_(s.width_of(QStringLiteral("s_reser"), QStringLiteral("guest_r")))
{
    cal_ = s_.find(QStringLiteral("w_calendar"));
    reser_ = s_.find(QStringLiteral("s_reser"));
    quota_ = s_.find(QStringLiteral("s_quota"));
    guest_ = s_.find(QStringLiteral("s_guest"));
    // The guards must take the present order before the first lookup, since seek_lkey changes it
    // and does not put it back.
    if (reser_)
        reser_order_.emplace(reser_, reser_->order());
    if (quota_)
        quota_order_.emplace(quota_, quota_->order());
}

// A miss is stored too, with kind none, so an unknown ident costs its seeks only once. The
// reference points into the hash and should not be held across another find, which may insert and
// move the entries.
const fb_guest_list::holder& fb_guest_list::find(const QString& ident)
{
    auto it = holders_.find(ident);
    if (it != holders_.end())
        return *it;
    holder h;
    const QString key = house_.key() + ident;
    // what a reservation's head and an allotment's have alike
    const auto common = [&](const db::cursor& c, holder::kind k) {
        h.k = k;
        h.ident = text_of(c, QStringLiteral("ident"));
        h.guest_r = text_of(c, QStringLiteral("guest_r"));
        h.reg = text_of(c, QStringLiteral("reg"));
        h.regcode = text_of(c, QStringLiteral("regcode"));
        h.regcode_o = text_of(c, QStringLiteral("regcode_o"));
        h.match1 = text_of(c, QStringLiteral("match1"));
        h.bgcolor = value_of(c, QStringLiteral("bgcolor"));
        h.fgcolor = value_of(c, QStringLiteral("fgcolor"));
    };
    // The reservation head wins; s_quota is asked only when s_reser has no such key.
    if (reser_ && seek_lkey(*reser_, key)) {
        common(*reser_, holder::reservation);
        h.st_conf = text_of(*reser_, QStringLiteral("st_conf"));
        if (guest_) {
            h.guestcode = text_of(*guest_, QStringLiteral("guestcode"));
            h.city = text_of(*guest_, QStringLiteral("city"));
            h.name2 = text_of(*guest_, QStringLiteral("name2"));
        }
    } else if (quota_ && seek_lkey(*quota_, key)) {
        common(*quota_, holder::allotment);
        h.descript = text_of(*quota_, QStringLiteral("descript"));
        h.guestcode = text_of(*quota_, QStringLiteral("guestcode"));
    }
    if (h.k != holder::none)
        h.abbr = cfg_.regcode_abbr(h.regcode);
    return *holders_.insert(ident, h);
}

long long fb_guest_list::row_of(const QString& key)
{
    auto it = rows_.find(key);
    if (it != rows_.end())
        return *it;
    long long recno = 0;
    if (cal_->seek(key, db::seek_mode::exact))
        recno = cal_->recno();
    // Only a found row is remembered. A key that is absent now may be appended later, so a miss
    // has to be sought again.
    if (recno != 0)
        rows_.insert(key, recno);
    return recno;
}

void fb_guest_list::add(const fb_day_walk::row& r, bool group_has_allotment)
{
    if (!cal_)
        return;
    if (r.number == 0 && r.beds == 0)
        return;
    // When all guests are listed, an allotment row without persons gets no cell.
    const bool listed = !(mode_ == values::guests_all && r.allotment && r.number == 0);
    const holder& h = find(r.ident);
    if (h.k == holder::none)
        return;  // neither head nor allotment: counted, not listed

    const xbase::decimal beds = fb_day_walk::to_decimal(r.beds);
    const xbase::decimal number(r.number);
    if (listed) {
        xbase::decimal v;
        // Allotment rows show beds even in the guests mode; guests_all shows persons for both
        // kinds. Part beds are rounded up: 1500 units are 1.5 beds and show as 2.
        if (mode_ == values::beds || (mode_ == values::guests && r.allotment))
            v = beds.ceiling(0);
        else
            v = number.ceiling(0);
        add_value(h, h.k == holder::reservation && r.allotment, r.night, v);
    }
    // A booking that uses its guest number's allotment lowers what the guest-number row
    // shows as still open.
    if (h.k == holder::reservation && !r.allotment && !r.extra && group_has_allotment)
        lower(QStringLiteral("G") + xbase::padr(h.guest_r, guest_width_) + QStringLiteral("  "), r.night,
              mode_ == values::guests_all ? number : beds);
}

// The first letter of the key keeps the three kinds of row apart. A reservation's allotment rows
// share one row per guest number, while its bookings get a row of their own.
void fb_guest_list::add_value(const holder& h, bool guest_row, int night, const xbase::decimal& v)
{
    QString key, reg;
    if (h.k == holder::allotment) {
        key = QStringLiteral("Q") + h.ident;
        reg = QStringLiteral("G") + xbase::alltrim(h.guest_r);
    } else if (guest_row) {
        // The padding and the two blanks must match the key that add passes to lower, or the open
        // allotment would never be found and lowered.
        key = QStringLiteral("G") + xbase::padr(h.guest_r, guest_width_) + QStringLiteral("  ");
        reg = QStringLiteral("G") + xbase::alltrim(h.guest_r);
    } else {
        key = QStringLiteral("R") + h.ident;
        reg = h.reg;
    }
    // Nights count from 0 and cells from 1, so night 0 goes to day1 and night 30 to day31.
    const QString cell = QStringLiteral("day%1").arg(night + 1);
    const int fcell = cal_->field_index(cell);
    long long recno = row_of(key);
    if (recno != 0) {
        if (fcell < 0)
            return;
        // The record number may come from the hash without any seek, so the cursor must be moved
        // before the cell is read. A cell of "2" with 3 added becomes "5".
        cal_->go_record(recno);
        xbase::decimal now = xbase::val(cal_->get_text(fcell));
        cal_->replace(fcell, xbase::value(whole_text(now + v)));
        return;
    }
    QString text;
    if (h.k == holder::allotment)
        text = h.abbr + u' ' + xbase::rtrim(h.match1) + u' ' + xbase::alltrim(h.reg) + QStringLiteral(", ") +
               xbase::alltrim(reg) + QStringLiteral(", ") + xbase::rtrim(h.descript);
    else
        text = h.abbr + xbase::rtrim(h.guestcode) + xbase::padr(h.st_conf, 1) + u' ' + xbase::alltrim(h.match1) +
               u' ' + xbase::alltrim(reg) + QStringLiteral(", ") + xbase::rtrim(h.city) + QStringLiteral(", ") +
               xbase::rtrim(h.name2);
    cal_->append();
    // Columns that this w_calendar does not have and null values are passed over.
    auto put = [&](const char* field, const xbase::value& value) {
        int i = cal_->field_index(QString::fromLatin1(field));
        if (i >= 0 && !value.is_null())
            cal_->replace(i, value);
    };
    put("ident", key);
    put("reg", reg);
    put("text", text);
    put("regcode_o", h.regcode_o);
    put("bgcolor", h.bgcolor);
    put("fgcolor", h.fgcolor);
    put("guestcode", h.guestcode);
    put("regcode", h.regcode);
    put("st_conf", h.k == holder::allotment ? QStringLiteral(" ") : s_.padded(QStringLiteral("s_reser"), QStringLiteral("st_conf"), h.st_conf));
    if (fcell >= 0)
        cal_->replace(fcell, xbase::value(whole_text(v)));
    // Remembered at once, so the next night of the same key adds to this row and does not append a
    // second one.
    rows_.insert(key, cal_->recno());
}

// Takes a booking's use off the open allotment, never below zero: a cell of "5" less 1.2 leaves
// 3.8 and shows "4", and "1" less 2 shows "0". Without a row or a cell for the night nothing
// happens.
void fb_guest_list::lower(const QString& key, int night, const xbase::decimal& w)
{
    long long recno = row_of(key);
    const int fcell = cal_->field_index(QStringLiteral("day%1").arg(night + 1));
    if (recno == 0 || fcell < 0)
        return;
    cal_->go_record(recno);
    xbase::decimal left = xbase::val(cal_->get_text(fcell)) - w;
    if (left.sign() < 0)
        left = 0;
    cal_->replace(fcell, xbase::value(whole_text(left.round(0))));
}

}  // namespace engines::availability
