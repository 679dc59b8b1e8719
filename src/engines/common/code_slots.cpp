/*
 * Reads and writes fixed-width slots of control texts, and adds the rules of each code list on
 * top. Everything goes through control_text: text() cuts a slot out at full width, number() parses
 * that cut, and set() writes one back without moving its neighbours. The list types hold no state
 * beyond the text they inherit; their slot tables are static and shared. For guarantee texts the
 * expected order is to edit, then ask refused(), and to call normalise() only when it returned
 * nothing.
 */
#include "engines/common/code_slots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engines::common {

QString control_text::text(const control_slot& s) const
{
    // Past the end of the text mid() gives less than the width or nothing, and the padding makes
    // up the rest, so callers may index any position within the width.
    return text_.mid(s.from - 1, s.width).leftJustified(s.width, u' ');
}

long long control_text::number(const control_slot& s) const { return number(s, s.width); }

long long control_text::number(const control_slot& s, int digits) const
{
    // The limit lets a stage percent be read from its first three positions: "100%" is cut to
    // "100".
    const QString t = text(s).left(digits);
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    bool negative = false;
    if (i < t.size() && t[i] == u'-') {
        negative = true;
        ++i;
    }
    long long n = 0;
    // Stops at the first character that is no digit, so "12a4" reads as 12 and a lone minus as 0.
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
        n = n * 10 + (t[i].unicode() - u'0');
    return negative ? -n : n;
}

void control_text::set(const control_slot& s, const QString& value)
{
    // QString::replace does nothing when its position lies beyond the text, so a short text must
    // first grow to the slot's end.
    if (text_.size() < s.to())
        text_ = text_.leftJustified(s.to(), u' ');
    // The last argument cuts a value that is too long; exactly the slot's width is replaced by as
    // many characters, so later slots stay where they are.
    text_.replace(s.from - 1, s.width, value.leftJustified(s.width, u' ', true));
}

std::optional<long long> control_text::whole_number(const QString& value)
{
    const QString t = value.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = t[0] == u'-' ? 1 : 0;
    // A minus sign without digits is no number.
    if (i == t.size())
        return std::nullopt;
    long long n = 0;
    for (; i < t.size(); ++i) {
        // The bound is tested before the next digit is added, so n ends at 10,000,000,009 at most
        // and cannot overflow.
        if (t[i] < u'0' || t[i] > u'9' || n > 1'000'000'000)
            return std::nullopt;
        n = n * 10 + (t[i].unicode() - u'0');
    }
    return t[0] == u'-' ? -n : n;
}

namespace {

int place_of(const QString& letters, const QString& type)
{
    // Only the first letter of the type counts. A blank type is turned away first, as it has no
    // letter to look for; the letters are searched untrimmed, so blanks before a letter count
    // towards its place.
    const QString t = type.trimmed();
    if (t.isEmpty() || letters.trimmed().isEmpty())
        return -1;
    return int(letters.indexOf(t.left(1)));
}

}  // namespace

// --- ratecode ----------------------------------------------------------------------------

std::span<const control_slot> ratecode_control::all_slots()
{
    static const control_slot all[] = {sdays};
    return all;
}

int ratecode_control::special_day_place(const QString& type) const { return place_of(special_days(), type); }

// --- guestcode ---------------------------------------------------------------------------

std::span<const control_slot> guestcode_control::all_slots()
{
    static const control_slot all[] = {summaryorder, color, color_plan, sum, regcode, template1,
                                       template2, sdays, guarantee, boardtype};
    return all;
}

std::optional<guestcode_control::colours> guestcode_control::colour_pair(const control_slot& s) const
{
    const QString c = text(s);
    if (c.trimmed().isEmpty())
        return std::nullopt;
    // Each component has three digits and is held to 0..255, so "999" gives 255 and "-12" gives 0.
    // "255128000" becomes 255 + 256 * 128 + 0 = 33023.
    auto component = [&](int at) {
        const control_slot part{"", s.from + at, 3, true};
        const long long n = number(part);
        return std::clamp(n, 0LL, 255LL);
    };
    auto rgb = [&](int at) { return component(at) + 256 * component(at + 3) + 65536 * component(at + 6); };
    return colours{rgb(0), rgb(9)};
}

QString guestcode_control::colour_digits(long long rgb)
{
    // The reverse of colour_pair(): 33023 gives 33023 % 256 = 255, then 33023 / 256 = 128, then 0,
    // hence "255128000".
    auto three = [](long long v) { return QString::number(v % 256).rightJustified(3, u'0'); };
    return three(rgb) + three(rgb / 256) + three(rgb / 65536);
}

// Goes through a temporary slot of nine positions, so the other colour of the pair is untouched:
// in color_plan (22-39) the foreground is written to 31-39.
void guestcode_control::set_colour(const control_slot& s, bool background, long long rgb)
{
    set(control_slot{"", background ? s.from : s.from + 9, 9}, colour_digits(rgb));
}

int guestcode_control::special_day_place(const QString& type) const { return place_of(text(sdays), type); }

// --- guarantee ---------------------------------------------------------------------------

std::span<const control_slot> guarantee_control::all_slots()
{
    static const control_slot all[] = {tpinad1d, termpinad1, tpinad2d,  termpinad2, tpinad3d, termpinad3, jptype,
                                       ccinput,  ruser04,    canceld1,  cancelp1,   ruser02,  ratecode,   minlead,
                                       maxlead,  minstay,    minstayth, maxstay,    maxstayth, cta,       ctd,
                                       closedout, maxpeople, minpeople, termscxl,   canceld2, cancelp2,   canceld3,
                                       cancelp3, canceld4,   cancelp4};
    return all;
}

// Counts by place in all_slots(): index 15 is minstay and index 24 termscxl. A slot added or moved
// before them there means adjusting these numbers.
std::span<const control_slot> guarantee_control::restrictions() { return all_slots().subspan(15, 10); }

const control_slot* guarantee_control::find(const QString& name)
{
    // The name must match exactly, case included. The pointer leads into the static table, so it
    // stays valid, but it is not the address of the class constant of the same name.
    for (const control_slot& s : all_slots())
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

const control_slot& guarantee_control::stage_days_slot(int k)
{
    static const control_slot* all[] = {&tpinad1d, &tpinad2d, &tpinad3d};
    // A stage outside 1..3 falls to the nearest one, 0 to stage 1 and 4 to stage 3; the other
    // numbered slot lookups clamp the same way.
    return *all[std::clamp(k, 1, 3) - 1];
}

const control_slot& guarantee_control::stage_percent_slot(int k)
{
    static const control_slot* all[] = {&termpinad1, &termpinad2, &termpinad3};
    return *all[std::clamp(k, 1, 3) - 1];
}

const control_slot& guarantee_control::cancel_days_slot(int k)
{
    static const control_slot* all[] = {&canceld1, &canceld2, &canceld3, &canceld4};
    return *all[std::clamp(k, 1, 4) - 1];
}

const control_slot& guarantee_control::cancel_percent_slot(int k)
{
    static const control_slot* all[] = {&cancelp1, &cancelp2, &cancelp3, &cancelp4};
    return *all[std::clamp(k, 1, 4) - 1];
}

bool guarantee_control::has_cancellation_terms() const
{
    // Two temporary slots span neighbouring ones: 41-44 is slot 1 with days and percent, 139-151
    // is slots 2 to 4 together. They depend on those slots staying adjacent.
    return !blank(control_slot{"", canceld1.from, 4}) || !blank(control_slot{"", canceld2.from, 13});
}

guarantee_control::range guarantee_control::range_of(const control_slot& s)
{
    // Slots are compared by first position because the tables hold copies, whose addresses differ
    // from the constants'. Within this list no two slots start at the same position.
    const auto is = [&](const control_slot& o) { return s.from == o.from; };
    if (is(tpinad1d) || is(tpinad2d) || is(tpinad3d))
        return {-99, 999};
    // cancelp4 belongs here because it has three positions and can hold 100; the other
    // cancellation percents have two and end at 99.
    if (is(termpinad1) || is(termpinad2) || is(termpinad3) || is(cancelp4))
        return {0, 100};
    if (is(minlead) || is(maxlead))
        return {0, 999};
    return {0, 99};  // cancellation days, percents of slots 1 to 3
}

namespace {

bool is_stage_percent(const control_slot& s)
{
    return s.from == guarantee_control::termpinad1.from || s.from == guarantee_control::termpinad2.from
           || s.from == guarantee_control::termpinad3.from;
}

// The number a slot's text holds: a stage percent may carry its "%".
std::optional<long long> typed_number(const control_slot& s, QString t)
{
    t = t.trimmed();
    // Takes off one "%" only, so "50%%" still fails as a number.
    if (is_stage_percent(s) && t.endsWith(u'%'))
        t.chop(1);
    return control_text::whole_number(t);
}

std::optional<long long> typed_number(const control_text& c, const control_slot& s) { return typed_number(s, c.trimmed(s)); }

}  // namespace

bool guarantee_control::takes(const control_slot& s, const QString& typed)
{
    if (!s.number || typed.trimmed().isEmpty())
        return true;
    const auto n = typed_number(s, typed);
    const range r = range_of(s);
    // The length is checked besides the range, since leading zeros can make a valid number too
    // long: "0100" is 100 and within 0..999, but does not fit a lead time's three positions.
    return n && *n >= r.low && *n <= r.high && typed.trimmed().size() <= s.width;
}

std::vector<const control_slot*> guarantee_control::refused() const
{
    std::vector<const control_slot*> out;
    for (const control_slot& s : all_slots())
        if (!takes(s, text(s)))
            out.push_back(&s);
    return out;
}

void guarantee_control::normalise()
{
    for (const control_slot& s : all_slots()) {
        if (!s.number || blank(s))
            continue;
        const auto n = typed_number(*this, s);
        // A slot without a readable number is left as it stands rather than overwritten with 0.
        if (!n)
            continue;
        // set() aligns left, so only the other numbers are padded here: " 50%" becomes "50% ",
        // while a lead time of "7" becomes two blanks and "7".
        if (is_stage_percent(s))
            set(s, QString::number(*n) + u'%');
        else
            set(s, QString::number(*n).rightJustified(s.width, u' '));
    }
}

// --- posd --------------------------------------------------------------------------------

std::span<const control_slot> posd_control::all_slots()
{
    static const control_slot all[] = {possafe, posw01, posw02, posw03, posw04, posw05,    posw06,   posw07,  posw08,
                                       posw09,  posw10, posw11, drawer, drawercmd, cardpay, password, stockwa, nokovauto};
    return all;
}

const control_slot& posd_control::further_slot(int k)
{
    static const control_slot* const all[] = {&posw01, &posw02, &posw03, &posw04, &posw05, &posw06,
                                              &posw07, &posw08, &posw09, &posw10, &posw11};
    return *all[std::clamp(k, 1, further_count) - 1];
}

QStringList posd_control::further_desks() const
{
    QStringList desks;
    // Blank slots are passed over, so a desk's index in the result need not match its slot number.
    for (int k = 1; k <= further_count; ++k)
        if (const QString d = trimmed(further_slot(k)); !d.isEmpty())
            desks << d;
    return desks;
}

QString posd_control::terminal_port() const
{
    const QString d = text(cardpay);
    return d[0] >= u'1' && d[0] <= u'9' ? d : QString();
}

bool posd_control::writes_pause_marker(const QString& desk) const
{
    // The two cases differ for a blank or unknown flag: desk "015" then writes the marker, other
    // desks do not.
    const QString flag = text(nokovauto);
    if (desk.trimmed() == u"015")
        return flag != u"N";
    return flag == u"Y";
}

// --- cash buttons
std::span<const control_slot> cmdcash_control::all_slots()
{
    static const control_slot all[] = {article,   fileimg,   quantity, tabprice,  invisible, size1,
                                       size2,     location1, location2, article2, happyhour, happyhourt};
    return all;
}
// --- end cash buttons


// --- regcode_ar, pos, rtype --------------------------------------------------------------

std::span<const control_slot> regcode_ar_control::all_slots()
{
    static const control_slot all[] = {article, info, billit, billtimes};
    return all;
}

QString regcode_ar_control::times_text(double times)
{
    // Rounding matters because binary fractions can fall just short: 1.15 * 100 comes out slightly
    // below 115 and would be cut to 114.
    const long long hundredths = std::llround(times * 100.0);
    return QString::number(hundredths).rightJustified(billtimes.width, u' ', true);
}

std::span<const control_slot> pos_control::all_slots()
{
    static const control_slot all[] = {pos2, info};
    return all;
}

std::span<const control_slot> rtype_control::edited_slots()
{
    static const control_slot all[] = {article, bed, template1, template2, article2, template3, fill};
    return all;
}

QString rtype_control::beds_text(int beds)
{
    // Keeps the result within two positions: 120 is written as "99", and a negative count as two
    // blanks, like 0.
    beds = std::clamp(beds, 0, 99);
    return beds == 0 ? QStringLiteral("  ") : QString::number(beds).rightJustified(2, u'0');
}

QString rtype_control::room_template(bool private_room, bool mixed) const
{
    // Private wins over mixed, and returns template2 even when that is blank; a mixed stay falls
    // back to template1 when template3 is blank.
    if (private_room)
        return text(template2);
    if (mixed && !blank(template3))
        return text(template3);
    return text(template1);
}

}  // namespace engines::common
