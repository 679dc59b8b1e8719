/*
 * Holds the parts of a cash sale: naming and storing the holder of a desk's bills, looking through
 * those bills, numbering the next one and reading scanned codes. The ident built by the holder
 * functions is what find_or_make() stores and what the scans over heads and journal search by. The
 * set open_bills() returns has the form next_bill() takes. Apart from that, scan_reader gathers
 * single keys into a code, which is_bill_code() and article_of_code() can then interpret.
 */
#include "engines/money/cash_sale.h"

#include "engines/common/row_fields.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money::cash_sale {

namespace {

using xbase::s;
// Fixed widths keep each part of the ident in its place: desk "K1", user "USER1" and instance 2
// give "K1 USER1     2", 14 characters.
QString desk3(const QString& desk) { return desk.left(3).leftJustified(3, u' '); }
QString user10(const QString& user) { return user.left(10).leftJustified(10, u' '); }

}  // namespace

QString shared_holder(const QString& desk) { return desk3(desk); }

QString user_holder(const QString& desk, const QString& user) { return desk3(desk) + user10(user); }

QString instance_holder(const QString& desk, const QString& user, int k)
{
    return user_holder(desk, user) + QString::number(std::clamp(k, 1, 9));
}

// Ten idents, the one without a number first. The loop stays within the clamp of
// instance_holder(), so none occurs twice.
std::vector<QString> further_holders(const QString& desk, const QString& user)
{
    std::vector<QString> out{user_holder(desk, user)};
    for (int k = 1; k <= 9; ++k)
        out.push_back(instance_holder(desk, user, k));
    return out;
}

framework::outcome find_or_make(db::cursor& holders, const framework::house_key& house, const QString& ident,
                                const std::function<void()>& fill)
{
    const QString &org = house.org(), &firm = house.firm();
    // This order stays set on return, and on success the cursor stands on the holder's row.
    holders.set_order(s("lkey"));
    const QString key = holders.key_of({org, firm, ident});
    try {
        if (holders.seek(key, db::seek_mode::exact))
            return {};
    } catch (const db::error& e) {
        return framework::outcome::store_failure(e);
    }
    holders.append();
    // Runs before the key fields are written, so nothing `fill` sets can replace org, firm or
    // ident.
    if (fill)
        fill();
    holders.replace(s("org"), xbase::value(org));
    holders.replace(s("firm"), xbase::value(firm));
    holders.replace(s("ident"), xbase::value(ident));
    try {
        holders.save_row();
        return {};
    } catch (const db::error& e) {
        // The unsaved row must be dropped before the cursor is used for another seek.
        holders.revert_row();
        // A unique violation means the same key was stored between the seek and the save; any
        // other error is final.
        if (e.code() != db::errc::unique)
            return framework::outcome::store_failure(e);
    }
    // another workstation made it first: take that one
    try {
        if (holders.seek(key, db::seek_mode::exact))
            return {};
        // No second attempt to store: a holder that vanished again is reported as an error, so
        // this cannot loop.
        return framework::outcome::store_failure(db::error(db::errc::not_found, holders.alias(), key,
                                                           s("the holder stored by another workstation is gone")));
    } catch (const db::error& e) {
        return framework::outcome::store_failure(e);
    }
}

std::set<int> open_bills(db::cursor& heads, const framework::house_key& house, const QString& ident)
{
    const QString &org = house.org(), &firm = house.firm();
    std::set<int> out;
    db::order_guard keep(&heads);
    heads.set_order(s("ident"));
    heads.scan_key({org, firm, ident}, [&](db::cursor& h) {
        // A blank jstate marks an open bill. The set keeps a number once even if several heads
        // carry it.
        if (h.text(s("jstate")).trimmed().isEmpty())
            out.insert(int(h.number(s("jnumber")).to_int()));
        return true;
    });
    return out;
}

std::vector<long long> empty_lines(db::cursor& journal, const framework::house_key& house, const QString& ident, int number)
{
    std::vector<long long> out;
    db::order_guard keep(&journal);
    journal.set_order(s("ident"));
    journal.scan_key({house.org(), house.firm(), ident, xbase::value(xbase::decimal(number))}, [&](db::cursor& j) {
        // A line is blank only when both text and price are missing. One with text and price is
        // listed only at quantity zero, and lines with a jstate or another jtype are left out. The
        // scan only collects record numbers and changes no row.
        const bool blank = j.text(s("artd1")).trimmed().isEmpty() && j.number(s("pricea")).is_zero();
        if (j.text(s("jstate")).trimmed().isEmpty() && j.text(s("jtype")) == u" " && (blank || j.number(s("jquantity")).is_zero()))
            out.push_back(j.recno());
        return true;
    });
    return out;
}

// Returns the record number of the first hit, 0 for none. `match` is a prefix: "12" also finds
// "123", and an empty one takes the first open bill.
long long open_bill_matching(db::cursor& heads, const framework::house_key& house, const QString& ident, const QString& match)
{
    long long found = 0;
    db::order_guard keep(&heads);
    heads.set_order(s("ident"));
    heads.scan_key({house.org(), house.firm(), ident}, [&](db::cursor& h) {
        if (h.text(s("jstate")).trimmed().isEmpty() && h.text(s("jmatch")).startsWith(match))
            found = h.recno();
        return found == 0;
    });
    return found;
}

std::optional<int> next_bill(int counter, const std::set<int>& open)
{
    // Restart from 0 once nothing is open; else upwards from the counter past the numbers in
    // use, then from the bottom again, so that a table kept open for long never stops the desk.
    const int from = open.empty() ? 1 : std::clamp(counter + 1, 1, last_bill + 1);
    for (int n = from; n <= last_bill; ++n)
        if (!open.contains(n))
            return n;
    for (int n = 1; n < from && n <= last_bill; ++n)
        if (!open.contains(n))
            return n;
    // Reached only when every number from 1 to last_bill is open.
    return std::nullopt;
}

scan_reader::scan_reader(int prefix, int modifiers) { set_prefix(prefix, modifiers); }

void scan_reader::set_prefix(int prefix, int modifiers)
{
    prefix_ = prefix == 0 ? 254 : prefix;
    modifiers_ = modifiers;
}

// Drops a half-read scan; the next keys are no longer consumed until a new prefix comes.
void scan_reader::reset()
{
    bar_ = false;
    barstring_.clear();
}

// Keys outside a scan are left to the form. From the prefix up to Enter each key is consumed, so
// the scanned digits do not also land in an input field.
scan_reader::outcome scan_reader::key(int code, int modifiers)
{
    outcome o;
    if (code == prefix_ && modifiers == modifiers_) {
        // a prefix starts a scan afresh, also in the middle of one
        bar_ = true;
        // The prefix stays as the first character; code_of() relies on that when it skips one.
        barstring_ = QString(QChar(char16_t(code)));
        o.consumed = true;
        return o;
    }
    if (!bar_)
        return o;
    o.consumed = true;
    if (code == 13) {
        bar_ = false;
        const QString c = code_of(barstring_);
        barstring_.clear();
        // an empty code (the prefix and Enter at once) does nothing
        if (!c.trimmed().isEmpty())
            o.code = c;
        return o;
    }
    // Key codes that do not fit one UTF-16 unit are consumed but not added.
    if (code > 0 && code < 0x10000)
        barstring_ += QChar(char16_t(code));
    return o;
}

// Keeps at most 13 characters after the prefix: of 15 scanned digits the last two are dropped.
QString scan_reader::code_of(const QString& barstring) { return barstring.mid(1, 13); }

// Only `barbill` loses its trailing blanks; `code` must match exactly. A blank `barbill` matches
// nothing, not even an empty code.
bool is_bill_code(const QString& barbill, const QString& code)
{
    const QString bill = xbase::rtrim(barbill);
    return !bill.isEmpty() && bill == code;
}

QString article_of_code(db::session& s, const framework::house_key& house, const QString& code)
{
    const QString &org = house.org(), &firm = house.firm();
    const QString c = code.trimmed();
    // A blank code would otherwise be padded and match articles stored without an ean.
    if (c.isEmpty())
        return {};
    QString article;
    // The code padded as the scanner's codes are stored; bound, never spliced.
    s.read_rows(QStringLiteral("SELECT article FROM s_article WHERE org = ? AND firm = ? AND ean = ? ORDER BY article"),
                {xbase::value(org), xbase::value(firm), xbase::value(s.padded(QStringLiteral("s_article"), QStringLiteral("ean"), c))},
                [&](const std::vector<xbase::value>& r) {
                    // If several articles share the code, the sort order makes the first article
                    // the one taken.
                    article = xbase::rtrim(r[0].text());
                    return false;
                });
    return article;
}

bool chargeable(const bill_line& line)
{
    // jtype must be exactly one blank; an empty text fails the test.
    return line.jtype == u" " && line.jbuilder != u"2" && !line.article.trimmed().isEmpty() && !line.zero_quantity;
}

}  // namespace engines::money::cash_sale
