/*
 * Walks the day rows of one house in date order over a window of nights and hands each row that
 * passes the options to a callback. The constructor resolves the field numbers once; run covers
 * the whole window and run_guest one guest on its first night, both through walk. image_row fills
 * the same kind of row from a list of field values instead of the cursor. Beds and room-type
 * amounts travel as whole thousandths, and nights as offsets from the first night, so callers can
 * index arrays by them.
 */
#include "engines/availability/fb_day_walk.h"

#include <array>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::availability {

namespace {

// Every count makes a walk: the cursor's memo of names per layout finds the fields without
// walking the table's fields each time (an unknown name raises errc::not_found).
int need_field(db::cursor& c, const QString& name) { return c.index_of(name); }

// Empty text reads as a blank, so the quota and reduce_q tests need no length check.
QChar first_char(const QString& s)
{
    return s.isEmpty() ? QChar(u' ') : s.front();
}

}  // namespace

fb_day_walk::fb_day_walk(db::cursor& days) : c_(days)
{
    f_org_ = need_field(c_, QStringLiteral("org"));
    f_firm_ = need_field(c_, QStringLiteral("firm"));
    f_regdate_ = need_field(c_, QStringLiteral("regdate"));
    f_guest_r_ = need_field(c_, QStringLiteral("guest_r"));
    f_quota_ = need_field(c_, QStringLiteral("quota"));
    f_reduce_q_ = need_field(c_, QStringLiteral("reduce_q"));
    f_qdays_ = need_field(c_, QStringLiteral("qdays"));
    f_qhours_ = need_field(c_, QStringLiteral("qhours"));
    f_ident_ = need_field(c_, QStringLiteral("ident"));
    f_position_ = need_field(c_, QStringLiteral("position"));
    f_beds_ = need_field(c_, QStringLiteral("beds"));
    f_number_ = need_field(c_, QStringLiteral("number"));
    f_regcode_ = need_field(c_, QStringLiteral("regcode"));
    static const std::array<QString, max_types> rt_names = [] {
        std::array<QString, max_types> n;
        for (int t = 0; t < max_types; ++t)
            n[size_t(t)] = QStringLiteral("rt%1").arg(t + 1);
        return n;
    }();
    for (int t = 0; t < max_types; ++t) {
        try {
            f_rt_[size_t(t)] = c_.index_of(rt_names[size_t(t)]);
        } catch (const db::error&) {
            // The -1 is handled in two ways later: image_row reads such a column as 0, while walk
            // refuses to start when the requested types include it.
            f_rt_[size_t(t)] = -1;  // a table of fewer room types
        }
    }
}

// Amounts become whole thousandths so that sums stay exact: 1.5 has mantissa 15 and scale 1,
// giving 15 * 100 = 1500. More than three decimals are first rescaled to three.
long long fb_day_walk::units(const xbase::decimal& d)
{
    static constexpr long long pow10[] = {1000, 100, 10, 1};
    int s = d.scale();
    if (s <= 3)
        return static_cast<long long>(d.mantissa()) * pow10[s];
    return static_cast<long long>(d.rescale(3).mantissa());
}

// An allotment is released qdays days before its night, from hour qhours on. With qdays 2 and
// qhours 18, the night of the 10th is released on the 8th from hour 18 and at any hour from the
// 9th. Zero in both fields means it is not released at all.
bool fb_day_walk::released(const xbase::date& night, long long qdays, long long qhours,
                           const xbase::date& today, int hour)
{
    if (qdays == 0 && qhours == 0)
        return false;
    xbase::date release = night.add_days(-qdays);
    return release < today || (release == today && qhours <= hour);
}

// The values must stand in the cursor's field order, since the f_ numbers index them. False means
// another house or a night outside the window, and r is then untouched. Only the fields assigned
// below are set, and of the options only house, window and types are applied; release, quota and
// position filters are left to the caller.
bool fb_day_walk::image_row(const options& opt, const std::vector<xbase::value>& v, row& r) const
{
    auto text = [&](int f) { return v[size_t(f)].is_text() ? v[size_t(f)].text() : QString(); };
    auto number = [&](int f) { return v[size_t(f)].is_numeric() ? v[size_t(f)].number() : xbase::decimal(); };
    if (text(f_org_) != opt.house.org() || text(f_firm_) != opt.house.firm())
        return false;
    const xbase::date night = v[size_t(f_regdate_)].is_date() ? v[size_t(f_regdate_)].as_date() : xbase::date();
    if (night.empty() || night < opt.first || night > opt.last)
        return false;
    r.night = int(night - opt.first);
    // Padding to the field's width makes the number compare equal to one that walk reads from the
    // table.
    r.guest_r = c_.padded(QStringLiteral("guest_r"), text(f_guest_r_));
    r.quota = first_char(text(f_quota_));
    r.allotment = r.quota == u'0';
    r.extra = !r.allotment && first_char(text(f_reduce_q_)) == u'N';
    r.beds = units(number(f_beds_));
    const int types = std::min(opt.types, max_types);
    for (int t = 0; t < types; ++t)
        r.rt[size_t(t)] = f_rt_[size_t(t)] < 0 ? 0 : units(number(f_rt_[size_t(t)]));
    return true;
}

long long fb_day_walk::run(const options& opt, const std::function<void(const row&)>& on_row)
{
    return walk(opt, {opt.house.org(), opt.house.firm(), opt.first}, nullptr, on_row);
}

long long fb_day_walk::run_guest(const options& opt, const QString& guest_r,
                                 const std::function<void(const row&)>& on_row)
{
    // walk compares this with the stored field text for equality, so a number without its padding
    // would match no row.
    const QString guest = c_.padded(QStringLiteral("guest_r"), guest_r);
    return walk(opt, {opt.house.org(), opt.house.firm(), opt.first, guest}, &guest, on_row);
}

long long fb_day_walk::walk(const options& opt, const std::vector<xbase::value>& key, const QString* guest,
                            const std::function<void(const row&)>& on_row)
{
    if (opt.first.empty() || opt.last < opt.first)
        return 0;
    // The cursor is left in this order and wherever the walk stopped; a caller that needs its old
    // order or row has to restore it.
    if (c_.order().compare(QStringLiteral("regdate"), Qt::CaseInsensitive) != 0)
        c_.set_order(QStringLiteral("regdate"));

    const QString &org = opt.house.org(), &firm = opt.house.firm();
    const int types = std::min(opt.types, max_types);
    // Checked before the first row, so a missing column fails before the callback has added
    // anything to its sums.
    for (int t = 0; t < types; ++t)
        if (f_rt_[size_t(t)] < 0)
            throw db::error(db::errc::not_found, c_.alias(), {}, QStringLiteral("no field rt%1").arg(t + 1));

    // For a window of several nights the first row after it bounds the walk: every row
    // before it lies in the house and the window, so no row's house needs reading.
    bool bounded = false;
    long long end_recno = 0;  // 0: the walk runs to the end of the table
    if (!guest && opt.last > opt.first) {
        bounded = true;
        c_.seek_fields({org, firm, opt.last.add_days(1)});
        if (!c_.eof())
            end_recno = c_.recno();
    }

    long long visited = 0;
    // One row object serves the whole walk, so a callback must copy what it keeps. Fields whose
    // option is off are not refreshed; ident is current only with opt.ident set or where position
    // equals skip_position.
    row r;
    c_.seek_fields(key);
    for (; !c_.eof(); c_.skip()) {
        xbase::date night;
        if (bounded) {
            if (end_recno != 0 && c_.recno() == end_recno)
                break;
            night = c_.get_date(f_regdate_);
            // A later night ends the walk even where the bound row is not met (it was
            // read before the walk), so no row lands outside the window's arrays.
            if (night > opt.last)
                break;
        } else {
            // A single night or a guest walk has no bound row, so the house is compared on each
            // row instead of paying for a second seek.
            if (c_.get_text(f_org_) != org || c_.get_text(f_firm_) != firm)
                break;
            night = c_.get_date(f_regdate_);
            if (night > opt.last)
                break;
        }
        // Keeps r.night from going negative.
        if (night < opt.first)
            break;
        if (guest) {
            // The guest is part of the key only within one night, so the walk ends with the first
            // night even if opt.last is later.
            if (night != opt.first)
                break;
            r.guest_r = c_.get_text(f_guest_r_);
            if (r.guest_r != *guest)
                break;
        }
        r.quota = first_char(c_.get_text(f_quota_));
        r.allotment = r.quota == u'0';
        if (opt.quota_one_only && r.quota != u'1')
            continue;
        r.qdays = r.qhours = 0;
        if (r.allotment) {
            r.qdays = c_.get_integer(f_qdays_);
            r.qhours = c_.get_integer(f_qhours_);
            // Released allotments are neither handed on nor counted in the result.
            if (opt.release && released(night, r.qdays, r.qhours, opt.today, opt.hour))
                continue;
            r.extra = false;
        } else {
            r.extra = first_char(c_.get_text(f_reduce_q_)) == u'N';
        }
        if (opt.skip_position != 0 || opt.ident) {
            r.position = int(c_.get_integer(f_position_));
            // A row is left out only when both position and ident match; the same position under
            // another ident still counts.
            if (opt.skip_position != 0 && r.position == opt.skip_position) {
                QString ident = c_.get_text(f_ident_);
                if (ident == opt.skip_ident)
                    continue;
                r.ident = std::move(ident);
            } else if (opt.ident) {
                r.ident = c_.get_text(f_ident_);
            }
        }
        if (!guest)
            r.guest_r = c_.get_text(f_guest_r_);
        // With a first night on the 10th, a row of the 12th gets 2.
        r.night = int(night - opt.first);
        if (opt.beds)
            r.beds = units(c_.get_number(f_beds_));
        if (opt.number)
            r.number = c_.get_integer(f_number_);
        for (int t = 0; t < types; ++t)
            r.rt[size_t(t)] = units(c_.get_number(f_rt_[size_t(t)]));
        if (opt.regcode)
            r.regcode = c_.get_text(f_regcode_);
        // Counts the rows handed on, not those the filters passed over.
        ++visited;
        on_row(r);
    }
    return visited;
}

}  // namespace engines::availability
