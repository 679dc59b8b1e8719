/*
 * Keeps booking patterns in the table s_accpa and hands them back as filled accounting_entry
 * records. Loading goes through read and saving through fields_of, two directions of one column
 * mapping that have to stay in step. The methods work on the cursor that patterns returns, ordered
 * by organisation, firm and name, so a call may move the position an earlier one left. Saving
 * holds a lock on the name around a delete and an insert, while removing locks the single row.
 */
#include "engines/accounting/accounting_patterns.h"

#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::accounting {

using xbase::decimal;
using xbase::value;

namespace {

using xbase::s;
// Puts the number into a column name: n("vat0%1", 2) gives vat02.
QString n(const char* t, int k) { return s(t).arg(k); }

db::cursor& patterns(db::session& ss) { return accounting_area(ss, "s_accpa", "lkey"); }

accounting_pattern read(const db::cursor& c)
{
    using ae = accounting_entry;
    constexpr auto trimmed = db::field_as::trimmed;
    // Built at the first call and reused by later ones, since the column mapping is the same for
    // each row.
    static const db::record_fields<ae> fields{
        {"atransact", &ae::atransact, trimmed}, {"jben_date", &ae::jben_date}, {"jinvno", &ae::jinvno},
        {"account1", &ae::account1, trimmed}, {"account2", &ae::account2, trimmed}, {"vat", &ae::vat, trimmed},
        {"amount", &ae::amount}, {"currency", &ae::currency}, {"jrefno", &ae::jrefno, trimmed}, {"reg", &ae::reg},
        {"jbtext", &ae::jbtext, trimmed}, {"suppli", &ae::suppli, trimmed}, {"project", &ae::project, trimmed},
        {"article", &ae::article, trimmed}, {"duedays", &ae::duedays}, {"autopay", &ae::autopay, trimmed}};
    accounting_pattern p;
    accounting_entry& e = p.entry;
    fields.read(c, e);
    p.creditdeb = c.text(s("creditdeb"));
    // Columns count from 1 and the arrays from 0, so k = 1 reads account11, amount1 and vat01 into
    // index 0.
    for (int k = 1; k <= accounting_split::rows; ++k) {
        e.split_account[size_t(k - 1)] = c.text(n("account1%1", k)).trimmed();
        e.split_amount[size_t(k - 1)] = c.number(n("amount%1", k));
        e.split_vat[size_t(k - 1)] = c.text(n("vat0%1", k)).trimmed();
    }
    // Anything but "2" reads as not net; fields_of writes "2" for net and "1" otherwise.
    e.net = c.text(s("gross")) == u"2";
    e.discount = c.number(s("discount"));
    return p;
}

// The counterpart of read: a column added to just one of them is lost between saving and loading.
// The exceptions are org, firm, user and wdate, which say whose row it is and who wrote it when,
// and are not loaded into the entry.
std::vector<std::pair<QString, value>> fields_of(const framework::house_key& house, const accounting_pattern& p,
                                                 const QString& user)
{
    const QString &org = house.org(), &firm = house.firm();
    const accounting_entry& e = p.entry;
    std::vector<std::pair<QString, value>> f{
        {s("org"), value(org)}, {s("firm"), value(firm)}, {s("atransact"), value(e.atransact)},
        {s("creditdeb"), value(p.creditdeb)}, {s("jben_date"), value(e.jben_date)}, {s("jinvno"), value(e.jinvno)},
        {s("account1"), value(e.account1)}, {s("account2"), value(e.account2)}, {s("vat"), value(e.vat)},
        {s("amount"), value(e.amount)}, {s("currency"), value(e.currency)}, {s("jrefno"), value(e.jrefno)},
        {s("reg"), value(e.reg)}, {s("jbtext"), value(xbase::rtrim(e.jbtext))}, {s("suppli"), value(e.suppli)},
        {s("project"), value(e.project)}, {s("article"), value(e.article)}, {s("duedays"), value(decimal(e.duedays))},
        {s("autopay"), value(e.autopay)}, {s("gross"), value(e.net ? s("2") : s("1"))}, {s("discount"), value(e.discount)},
        {s("user"), value(user)}, {s("wdate"), value(os::clock::now_value())}};
    for (int k = 1; k <= accounting_split::rows; ++k) {
        f.emplace_back(n("account1%1", k), value(e.split_account[size_t(k - 1)]));
        f.emplace_back(n("amount%1", k), value(e.split_amount[size_t(k - 1)]));
        f.emplace_back(n("vat0%1", k), value(e.split_vat[size_t(k - 1)]));
    }
    return f;
}

}  // namespace

accounting_patterns::accounting_patterns(db::session& s, const framework::globals& state) : s_(s), state_(state) {}

std::vector<accounting_patterns::listed> accounting_patterns::list(const framework::house_key& house)
{
    std::vector<listed> out;
    db::cursor& c = patterns(s_);
    c.scan_key({house.org(), house.firm()}, [&](db::cursor& row) {
        out.push_back({row.text(s("jbtext")).trimmed(), row.number(s("amount"))});
        return true;
    });
    return out;
}

std::optional<accounting_pattern> accounting_patterns::find(const framework::house_key& house, const QString& typed)
{
    // Only trailing blanks go; leading ones stay part of the text searched for.
    const QString t = xbase::rtrim(typed);
    if (t.trimmed().isEmpty())
        return std::nullopt;
    db::cursor& c = patterns(s_);
    // The prefix seek lands on the first key starting with house and text, so "Re" finds "Rent"
    // before "Repairs". The row is then checked again for its house and the beginning of its name,
    // so a neighbouring row is not loaded by mistake.
    if (!c.seek(c.key_of({house.org(), house.firm()}) + t, db::seek_mode::prefix) || c.eof() || !house.holds(c) ||
        !c.text(s("jbtext")).startsWith(t))
        return std::nullopt;
    return read(c);
}

bool accounting_patterns::exists(const framework::house_key& house, const QString& name)
{
    const QString &org = house.org(), &firm = house.firm();
    // The test for an empty name comes first, so a blank one is answered without a seek.
    return !xbase::rtrim(name).isEmpty() && patterns(s_).seek_fields({org, firm, xbase::rtrim(name)}, db::seek_mode::exact);
}

framework::outcome accounting_patterns::save(const framework::house_key& house, const accounting_pattern& p)
{
    const QString &org = house.org(), &firm = house.firm();
    const QString name = xbase::rtrim(p.entry.jbtext);
    if (name.trimmed().isEmpty())
        return framework::outcome::refusal(s("msgbox53"));
    db::cursor& c = patterns(s_);
    // The lock text carries table, house and name, so saves under different names do not wait for
    // each other.
    const QString hqvar = s("hqvar"), lock = s("s_accpa ") + c.key_of({org, firm, name});
    if (!s_.lock_name(hqvar, lock))
        return framework::outcome::refusal(s("msgbox61"));
    // Frees the name on each way out of the function. It refers to hqvar and lock, which must
    // therefore be declared before it, and it stands outside the try block so that the transaction
    // has ended before another workstation can take the name.
    struct release {
        db::session& s;
        const QString &db, &name;
        ~release() { s.unlock_name(db, name); }
    } held{s_, hqvar, lock};
    try {
        // Delete and insert share one transaction, so the old pattern does not disappear without
        // its replacement being stored.
        db::transaction_guard t(s_, s("s_accpa"));
        s_.execute(s("DELETE FROM s_accpa WHERE org = ? AND firm = ? AND jbtext = ?"),
                   {value(org), value(firm), value(c.padded(s("jbtext"), name))});
        c.append();
        for (const auto& [field, v] : fields_of(house, p, state_.user.g_user))
            c.replace(field, v);
        c.save(true);
        t.commit();
    } catch (const db::error& e) {
        // The cursor outlives this call, so changes still pending on it are dropped before the
        // failure is reported.
        c.revert_all();
        return framework::outcome::store_failure(e);
    }
    return {};
}

framework::outcome accounting_patterns::remove(const framework::house_key& house, const QString& name)
{
    const QString &org = house.org(), &firm = house.firm();
    db::cursor& c = patterns(s_);
    if (xbase::rtrim(name).isEmpty() || !c.seek_fields({org, firm, xbase::rtrim(name)}, db::seek_mode::exact))
        return {};  // gone already
    // The number is kept because unlocking needs the same row after the delete or the revert.
    const long long row = c.recno();
    if (!c.lock(row))
        return framework::outcome::refusal(s("msgbox57"));
    framework::outcome out;
    try {
        c.mark_deleted();
        c.save(true);
    } catch (const db::error& e) {
        c.revert_all();
        out = framework::outcome::store_failure(e);
    }
    // A failure is noted in out rather than returned from the catch block, so both paths come
    // through this unlock.
    c.unlock(row);
    return out;
}

}  // namespace engines::accounting
