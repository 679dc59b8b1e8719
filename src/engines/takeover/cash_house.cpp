// The house preparation before the takeover's postings, and the closing of the desks after.
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "engines/admin/package_merge.h"
#include "engines/common/first_row.h"
#include "engines/money/desk_shift.h"
#include "engines/takeover/cash_takeover.h"
#include "engines/takeover/error_file.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"

namespace engines::takeover::cash {

namespace ds = engines::money::desk_shift;

namespace {

// Decodes the literal as UTF-8; the table names, field names and values below go through it on
// their way to the database layer.
QString l1(const char* t) { return QString::fromUtf8(t); }
xbase::date day(int y, int m, int d) { return xbase::date::from_qdate(QDate(y, m, d)); }

// A package folder merges only when it belongs to the account the program runs under and
// no one else may write into it or its package files.
bool trusted_folder(const QString& folder)
{
    // An empty or missing path is no directory and ends here, before its permissions are looked
    // at.
    const QFileInfo fi(folder);
    if (!fi.isDir() || fi.ownerId() != static_cast<uint>(::geteuid()))
        return false;
    // The owner's own write bit is left out of the mask; one write bit for group or others, on the
    // folder or on a file directly in it, is enough to refuse the package.
    const auto foreign = QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (fi.permissions() & foreign)
        return false;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        if (f.ownerId() != static_cast<uint>(::geteuid()) || (f.permissions() & foreign))
            return false;
    return true;
}

// The rows of `c` under a key prefix, each handed to `body`; the walk goes by record
// numbers so that a body that deletes or changes key fields does not lose its place.
void each_under(db::cursor& c, const std::vector<xbase::value>& prefix, const std::function<void(db::cursor&)>& body)
{
    for (long long rec : c.records_under(prefix)) {
        c.go_record(rec);
        body(c);
    }
}

void each_row(db::cursor& c, const std::function<void(db::cursor&)>& body)
{
    // The record numbers are gathered in a first pass and the body runs in a second one, so that
    // rows marked deleted by the body cannot disturb the scan.
    std::vector<long long> recs;
    c.scan({}, [&](db::cursor& r) {
        recs.push_back(r.recno());
        return true;
    });
    for (long long rec : recs) {
        c.go_record(rec);
        body(c);
    }
}

// A cursor already open under the alias is used again. The order is set on every call because
// another step may have left a different one: readdeposit puts "cash_reser" on "reg", while the
// seeks here need "lkey".
db::cursor& work(db::session& s, const char* table, const char* alias, const char* order = "lkey")
{
    db::cursor& c = s.is_open(l1(alias)) ? s.at(l1(alias)) : s.open(l1(table), l1(alias), db::buffering::none);
    c.set_order(l1(order));
    return c;
}

}  // namespace

// Empties the journal, restarts its number, merges the packages and then prepares house,
// reservations, codes and articles. It must run before the reading steps, which build on the
// accounts, bill numbers and totals set here. A failure shows in fileerror, and the preparation
// after it is left out.
void cash_takeover::deljournal(const inputs& in)
{
    if (!hold_journal()) {
        fileerror = true;
        return;
    }
    // Changes still held in the cursors are dropped before the tables are emptied by SQL, so that
    // no old row is written back later. The refresh afterwards makes the cursors see the empty
    // tables.
    for (const char* t : {"s_jhead", "s_journal"})
        s_.at(l1(t)).revert_all();
    s_.execute(l1("DELETE FROM s_jhead"));
    s_.execute(l1("DELETE FROM s_journal"));
    s_.at(l1("s_jhead")).refresh();
    s_.at(l1("s_journal")).refresh();

    db::cursor& num = n_.c_number();
    num.set_order(l1("lkey"));
    if (!num.seek_fields({QString(), QString(), l1("journalno")}, db::seek_mode::exact)) {
        notices.push_back({l1("Fehler"), l1("Nummernkreise defekt!")});
        fileerror = true;
        return;
    }
    // Takes the second and third character of the firm: a firm "012" would give "12".
    num.replace(l1("anumber"), house_.firm().mid(1, 2));
    num.replace(l1("nnumber"), 1);
    num.replace(l1("nnumber2"), 0);
    num.save(true);

    // A package whose folder cannot be resolved or does not pass the ownership check is passed
    // over, as is an incomplete one; the preparation goes on without it.
    for (const QString& package : packages_of(v_)) {
        const QString folder = os::install_path::resolve(where_.program_folder, package);
        if (folder.isEmpty() || !trusted_folder(folder))
            continue;
        engines::admin::package_merge merge(folder, s_.inst_ptr());
        if (merge.complete())
            merge.updatec(s_, {true, true, true, true, true, true, true});
    }
    // The stored setting and the global copy are switched together, because the writer's currency
    // is taken from the global copy just below. Without a stored setting the global value stands,
    // and a blank one becomes EURO.
    if (framework::general_settings::read(s_, l1("currency"))) {
        framework::general_settings::write(s_, l1("currency"), l1("EURO"));
        framework::g().inst.g_currency = l1("EURO");
    }
    QString currency = framework::g().inst.g_currency;
    writer_->set_currency(currency.trimmed().isEmpty() ? l1("EURO") : currency);
    prepare_house(in);
    prepare_reservations(in);
    prepare_codes();
    prepare_articles();
    // These totals start at zero because the reading steps add to and subtract from them and
    // readsaldo posts what results. The list of desks is filled by readcash and worked off by
    // closepos.
    a_cash = 0;
    a_bank = 0;
    apos.clear();
}

// Fills the house's own firm row with fixed values, which differ for the third variant, and with
// the accounts entered by the user. house_fields reads three of these accounts back for the
// postings, so this row must be saved before the reading steps.
void cash_takeover::prepare_house(const inputs& in)
{
    const bool third = v_ == variant::three;
    db::cursor& firm = work(s_, "s_firm", "cash_firm");
    if (firm.seek_fields({house_.org(), house_.firm()}, db::seek_mode::exact)) {
        const fields f = {
            {l1("childc1"), l1("0-2:")},
            {l1("childc2"), third ? l1("3-12:") : l1("3-5:")},
            {l1("childc3"), QString()},
            {l1("childc4"), third ? QString() : l1("Sen.:")},
            {l1("nelvpos_st"), l1("0")},
            {l1("fuser23"), third ? l1("021 022") : l1("011 012")},
            {l1("fuser24"), l1("09 10 11")},
            {l1("splitdisc"), third ? l1("Y") : QString()},
            {l1("st_spare"), l1("Y")},
            {l1("account_p"), in.account_p},
            {l1("account_c"), in.account_c},
            {l1("account_ca"), in.account_ca},
            {l1("account_s"), in.account_s},
            {l1("account_d"), in.account_d},
        };
        for (const auto& [name, v] : f)
            firm.replace(name, v);
        firm.save();
        writer_->set_own_numbers(firm.text(l1("invno_st")) == l1("Y"));
    }
    // Firm rows that do not belong to this house are marked deleted, whether or not the house's
    // own row was found above.
    each_row(firm, [&](db::cursor& c) {
        if (!house_.holds(c))
            c.mark_deleted();
    });
    s_.execute(l1("UPDATE c_genera SET code = ? WHERE field LIKE ?"), {l1("N"), l1("gridtip%")});
}

// Sets how each reservation of the house is billed, fills in guests' states, closes outdated dates
// and moves later DM entries to EURO.
void cash_takeover::prepare_reservations(const inputs& in)
{
    const xbase::date limit = xbase::date::from_qdate(in.departure);
    db::cursor& res = work(s_, "s_reser", "cash_reser");
    each_under(res, {house_.org(), house_.firm()}, [&](db::cursor& c) {
        // This is a text comparison. A number such as "     12345" begins with blanks, sorts below
        // "0100000000" and goes on; "0100000005" gets "M" and nothing else.
        if (c.text(l1("reg")) >= l1("0100000000")) {
            c.replace(l1("jauto"), l1("M"));
            return;
        }
        const auto guest = engines::common::first_row(s_, l1("SELECT guestcode FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                                              {c.text(l1("org")), c.text(l1("firm")), c.text(l1("guest_i"))});
        // A reservation without a guest row has an empty code, which sorts below "09", so that
        // just its departure can make it manual.
        const QString code = guest && (*guest)[0].is_text() ? (*guest)[0].text() : QString();
        // With a limit of 10 March, a departure on 9 March gives "M". A departure on 10 March with
        // guest code "09" gives "M" for an arrival on 8 March, but "A" for one on 9 March.
        const bool manual = c.day(l1("departure")) < limit || (code >= l1("09") && c.day(l1("arrival")) < limit.add_days(-1));
        const QString regcode = c.text(l1("regcode"));
        // readdeposit counts up from this value, so the first deposit posted to a reservation
        // becomes bill 1.
        c.replace(l1("jnumber"), 0);
        c.replace(l1("jauto"), manual ? l1("M") : l1("A"));
        c.replace(l1("receipt"), regcode == l1("24") || regcode == l1("28") || regcode == l1("29") ? l1("3") : l1("1"));
    });
    db::cursor& guests = work(s_, "s_guest", "cash_guest");
    each_row(guests, [&](db::cursor& c) {
        if (c.text(l1("nation1")) != l1("D  "))
            return;
        // A guest whose zip is not in s_zip keeps the state already stored.
        const auto zip = engines::common::first_row(s_, l1("SELECT state FROM s_zip WHERE country = ? AND zip = ?"), {l1("D  "), c.text(l1("zip"))});
        if (zip && (*zip)[0].is_text())
            c.replace(l1("state"), (*zip)[0].text());
    });
    const xbase::date today = os::clock::today();
    db::cursor& dates = work(s_, "s_dates", "cash_dates");
    each_row(dates, [&](db::cursor& c) {
        const QString type = c.text(l1("datetype"));
        if (type != l1("10") && type != l1("15"))
            return;
        const auto r = engines::common::first_row(s_, l1("SELECT departure FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"),
                                          {c.text(l1("org")), c.text(l1("firm")), c.text(l1("ident"))});
        const xbase::date dep = r && (*r)[0].is_datetime() ? (*r)[0].as_datetime().to_date() : xbase::date();
        // A date entry is closed when its reservation no longer exists or departs today or
        // earlier; a departure tomorrow leaves it as it is.
        if (!r || !(dep > today))
            c.replace(l1("closed"), true);
    });
    // Arrivals before 2 January 2003 keep their DM entry.
    s_.execute(l1("UPDATE s_reser SET pinad1c = ? WHERE pinad1c = ? AND arrival >= ?"),
               {l1("EURO"), l1("DM  "), xbase::datetime::from_parts(day(2003, 1, 2))});
}

// Clears out codes by three rules: accounts by age, "type1" fields altogether, and the listed
// fields where the pool is filled. The account codes that remain are the ones forward_account can
// find later.
void cash_takeover::prepare_codes()
{
    const xbase::datetime cut = xbase::datetime::from_parts(day(2003, 9, 1));
    db::cursor& codes = work(s_, "c_code", "cash_code");
    each_row(codes, [&](db::cursor& c) {
        const QString field = c.text(l1("field"));
        bool gone = false;
        if (field.startsWith(l1("account"))) {
            const xbase::datetime changed = c.stamp(l1("cdate")), made = c.stamp(l1("wdate"));
            // The change date counts before the creation date. An account made in 2002 and changed
            // in October 2003 stays; one made in 2002 and never changed goes, and so does one with
            // neither date.
            const xbase::datetime last = changed.empty() ? made : changed;
            gone = last.empty() || last < cut;
        } else if (field.startsWith(l1("type1"))) {
            gone = true;
        } else {
            static const char* const pooled[] = {"rtype", "boardtype", "type2", "type3", "type4", "type5", "type6"};
            // Codes of these fields with a blank pool stay. The comparison is by prefix, so blanks
            // that pad the field name do not matter.
            for (const char* p : pooled)
                gone = gone || (field.startsWith(l1(p)) && !c.text(l1("pool")).trimmed().isEmpty());
        }
        if (!gone)
            return;
        // The descriptions go with their code.
        s_.execute(l1("DELETE FROM c_code_d WHERE pool = ? AND form = ? AND field = ? AND code = ?"),
                   {c.text(l1("pool")), c.text(l1("form")), field, c.text(l1("code"))});
        c.mark_deleted();
    });
}

void cash_takeover::prepare_articles()
{
    switch (v_) {
    case variant::one: {
        // The first variant starts from empty article tables, for every house in them, and takes
        // its articles from the package. If the package is not merged, they stay empty.
        s_.execute(l1("DELETE FROM s_article"));
        s_.execute(l1("DELETE FROM s_article_p"));
        s_.execute(l1("DELETE FROM s_pricelist"));
        const QString folder = os::install_path::resolve(where_.program_folder, l1("customvu1"));
        if (!folder.isEmpty() && trusted_folder(folder)) {
            engines::admin::package_merge merge(folder, s_.inst_ptr());
            if (merge.complete())
                merge.updateca(s_, {true, true, false, false}, house_);
        }
        // Runs after the merge, because it drops the house's DM prices and the prices whose
        // article is not among the house's merged articles.
        s_.execute(l1("DELETE FROM s_pricelist WHERE org = ? AND firm = ? AND (pricec = ? OR NOT article IN "
                      "(SELECT article FROM s_article WHERE org = ? AND firm = ?))"),
                   {house_.org(), house_.firm(), l1("DM  "), house_.org(), house_.firm()});
        break;
    }
    case variant::two:
    case variant::three: {
        // The other two variants keep their articles: rows of the given org are moved to this
        // house's firm, and the third variant also drops prices dated before 2005.
        const QString org = v_ == variant::two ? l1("221") : l1("QIV");
        for (const char* t : {"s_article", "s_article_p", "s_pricelist"})
            s_.execute(l1("UPDATE ") + l1(t) + l1(" SET firm = ? WHERE org = ?"), {house_.firm(), org});
        if (v_ == variant::three)
            s_.execute(l1("DELETE FROM s_pricelist WHERE pricedate < ?"), {day(2005, 1, 1)});
        break;
    }
    }
}

// Marks the counter of each desk that readcash posted; a desk without a counter row is passed
// over.
void cash_takeover::closepos()
{
    db::cursor& num = n_.c_number();
    for (const QString& desk : apos) {
        if (!n_.number(ds::desk_row(desk)))
            continue;
        const QString a = num.text(l1("anumber"));
        // Characters 1-8 hold the date and stay, 9-12 become "01 C", and the rest is kept. The
        // "2005030901" written by readcash becomes "2005030901 C". A shorter date part is padded
        // first, so that the mark lands in the same columns.
        num.replace(l1("anumber"), a.left(8).leftJustified(8, u' ') + l1("01 C") + a.mid(12));
        num.save(true);
    }
}

}  // namespace engines::takeover::cash
