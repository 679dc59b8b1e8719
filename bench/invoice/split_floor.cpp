/*
 * Splits the lines of one journal head into reversal, component and rest rows by plain SQL and
 * integer arithmetic. The constructor prepares the statements; run() opens a transaction, reads
 * the head's lines and the package with its components, collects the split in a map and inserts
 * one row per group. run() leaves that transaction open, so end() has to follow before the next
 * run() and decides whether the rows stay. The head's totals are written twice through the same
 * statement, first from the lines alone and then with the split's amounts and VAT added.
 */
#include "split_floor.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace bench::invoice {

split_floor::split_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident, long long price_day)
    : db_(hqvar),
      head_lines(db_.prepare(
          "SELECT _recno, jtype, jben_date, jreal_date, jquantity, epricea, eamount, eround, etaxa, pricea, amount, jtax, vat, article, "
          "jdiscount, pkey, mainrow, room, position FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
          "AND jnumber = 1 ORDER BY jtype, jben_date, jbuilder, article")),
      package(db_.prepare(
          "SELECT vat, st_incl, overnights, account_j, argr2, ar01, artd1, ar01, q01, pr01, ar02, q02, pr02, ar03, q03, pr03, ar04, "
          "q04, pr04, ar05, q05, pr05, ar06, q06, pr06, ar07, q07, pr07, ar08, q08, pr08, ar09, q09, pr09, ar10, q10, pr10 "
          "FROM s_article WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3")),
      mark_main(db_.prepare(
          "UPDATE s_journal SET mainrow = pkey, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
          "AND jnumber = 1 AND jtype = ' ' AND article = ?4 AND mainrow <> pkey")),
      add_component(db_.prepare(
          "INSERT INTO s_journal (org, firm, ident, jnumber, jtype, jben_date, jbuilder, article, jquantity, pricea, epricea, amount, "
          "eamount, etaxa, jtax, vat, jsubtype, _del, _ver) VALUES (?1, ?2, ?3, 1, 'S', ?5, '1', ?4, ?6, ?7, ?7, ?8, ?8, ?9, ?10, ?11, "
          "?12, 0, 1)")),
      put_totals(db_.prepare(
          "UPDATE s_jhead SET amount = ?4, eamount = ?4, jgross1 = ?5, jtax1 = ?6, etaxa1 = ?7, jgross2 = ?8, jtax2 = ?9, "
          "etaxa2 = ?10, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = 1")),
      list_price(db_.prepare("SELECT pricea, pricec FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 "
                             "AND pricedate <= ?4 ORDER BY pricedate DESC LIMIT 1")),
      org_(org),
      firm_(firm),
      ident_(ident),
      price_day_(QByteArray::number(price_day))
{
}

void split_floor::end(bool commit)
{
    // package and list_price are stepped to their first row only, and in SQLite a read statement
    // still standing on a row keeps its read transaction alive past COMMIT, so the statements are
    // put to rest first.
    db_.reset_all();
    db_.exec_kept(commit ? "COMMIT" : "ROLLBACK");
}

// For each line the reversal, the components and the rest cancel out, so the summed amount comes
// to zero and the returned value equals the number of groups.
long long split_floor::run()
{
    // The stored numbers are mantissas at the field's decimals (amounts in cents, VAT
    // rates in hundredths); the floor sums and rounds them in integers.
    auto rounded = [](long long num, long long den) { return (num >= 0 ? num + den / 2 : num - den / 2) / den; };
    struct floor_line {
        long long day, quantity, eprice, eamount, etaxa, price, amount, jtax;
        QByteArray vat, article;
    };
    struct floor_component {
        QByteArray article, vat;
        long long q = 0, price = 0;
    };
    struct floor_group {
        QByteArray article, vat, subtype;
        long long first_day = 0, quantity = 0, price = 0, amount = 0, etaxa = 0, jtax = 0;
    };
    std::vector<floor_line> lines;
    std::vector<floor_component> parts;
    QByteArray package_vat, package_incl;
    // the VAT rates of the codes (hundredths), which the engine keeps between calls
    auto rate_of = [](const QByteArray& vat) { return vat.startsWith("19") ? 1900LL : vat.startsWith("07") ? 700LL : 0LL; };
    // A NULL column has zero bytes and so reads as an empty text.
    auto text_of = [](sqlite3_stmt* st, int c) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    };
    // Returns the index of the next free parameter, so callers go on binding numbers from there:
    // three texts give 4, which is ?4 of put_totals. The reset must come first because SQLite
    // refuses to bind to a statement that is still on a row. SQLITE_TRANSIENT makes SQLite copy
    // the bytes, as the vector is gone once the call returns.
    auto bind_texts = [](sqlite3_stmt* st, const std::vector<QByteArray>& texts) {
        sqlite3_reset(st);
        int i = 1;
        for (const QByteArray& x : texts)
            sqlite3_bind_text(st, i++, x.constData(), int(x.size()), SQLITE_TRANSIENT);
        return i;
    };
    // The head's totals by rate: the gross and the VAT of each of its two rates.
    auto write_totals = [&](long long extra_amount, long long extra_vat_7, long long extra_vat_19) {
        long long gross[2] = {0, 0}, vat[2] = {0, 0};
        for (const floor_line& l : lines) {
            // The VAT is taken out of the gross line by line and rounded before it is summed:
            // 10700 at 700 gives 10700 * 700 / 10700 = 700.
            const int slot = l.jtax == 1900 ? 1 : 0;
            gross[slot] += l.amount, vat[slot] += rounded(l.amount * l.jtax, 10000 + l.jtax);
        }
        vat[0] += extra_vat_7, vat[1] += extra_vat_19;
        int i = bind_texts(put_totals, {org_, firm_, ident_});
        for (long long v : {gross[0] + gross[1] + extra_amount, gross[0], 700LL, vat[0], gross[1], 1900LL, vat[1]})
            sqlite3_bind_int64(put_totals, i++, v);
        sqlite3_step(put_totals);
    };
    db_.exec_kept("BEGIN");
    // the head's lines, read once, and its totals before the split
    lines.clear();
    bind_texts(head_lines, {org_, firm_, ident_});
    while (sqlite3_step(head_lines) == SQLITE_ROW) {
        // Rows of type 'S', which this split itself inserts, are passed over here and so are not
        // split a second time.
        if (text_of(head_lines, 1) != " ")
            continue;
        auto n = [&](int c) { return sqlite3_column_int64(head_lines, c); };
        lines.push_back({n(2), n(4), n(5), n(6) + n(7), n(8), n(9), n(10), n(11), text_of(head_lines, 12), text_of(head_lines, 13)});
    }
    write_totals(0, 0, 0);
    // the package, its components and their dated prices, each once
    parts.clear();
    bind_texts(package, {org_, firm_, QByteArray("PKGX    ")});
    if (sqlite3_step(package) == SQLITE_ROW) {
        package_vat = text_of(package, 0), package_incl = text_of(package, 1);
        for (int slot = 0; slot < 10; ++slot) {
            // Slot 0 starts at column 7 and each slot takes three columns (article, quantity,
            // price), so slot 9 ends at column 36. An empty slot becomes eight blanks and is
            // dropped below.
            const QByteArray code = text_of(package, 7 + 3 * slot).leftJustified(8, ' ');
            if (!code.trimmed().isEmpty())
                parts.push_back({code, {}, sqlite3_column_int64(package, 8 + 3 * slot), sqlite3_column_int64(package, 9 + 3 * slot)});
        }
    }
    const QByteArray& price_day = price_day_;
    for (floor_component& c : parts) {
        // The package statement is reused for the component's own row, which is possible because
        // the slots were copied into parts before. A component without a row keeps an empty VAT
        // code, and rate_of then gives 0.
        bind_texts(package, {org_, firm_, c.article});
        if (sqlite3_step(package) == SQLITE_ROW)
            c.vat = text_of(package, 0);
        bind_texts(list_price, {org_, firm_, c.article, price_day});
        // Without a list price on or before the day, the price from the package's slot stays.
        if (sqlite3_step(list_price) == SQLITE_ROW)
            c.price = sqlite3_column_int64(list_price, 0);
    }
    // every line split into its reversal, its components and its rest, grouped by
    // article, price and rate for the year
    std::map<std::tuple<QByteArray, long long, long long>, floor_group> groups;
    auto add = [&](const QByteArray& article, const QByteArray& vat, long long day, long long quantity, long long price,
                   long long amount, long long etaxa, long long jtax, const char* subtype) {
        floor_group& g = groups[{article, price, jtax}];
        // A new group is known by its empty article. Its VAT code and subtype come from the first
        // addition, since neither is part of the key.
        if (g.article.isEmpty())
            g.article = article, g.vat = vat, g.subtype = subtype, g.first_day = day, g.price = price, g.jtax = jtax;
        g.first_day = std::min(g.first_day, day);
        g.quantity += quantity, g.amount += amount, g.etaxa += etaxa;
    };
    for (const floor_line& l : lines) {
        add(l.article, l.vat, l.day, -l.quantity, l.eprice, -l.eamount, -l.etaxa, l.jtax, " ");
        long long rest = l.eamount, rest_tax = l.etaxa, rest_price = l.eprice;
        for (const floor_component& c : parts) {
            const long long units = c.q * l.quantity, price = c.price, amount = price * units;
            const long long jtax = rate_of(c.vat);
            // A component with the line's VAT code takes a share of the line's stored tax, another
            // one has its tax worked out at its own rate. A line of 2 at 10000 (20000, tax 1308)
            // with one component of 1500 per unit and the same code gives 3000 and a tax of 196,
            // leaving 17000, a tax of 1112 and a price of 8500.
            const long long tax = c.vat == l.vat ? rounded(amount * l.etaxa, l.eamount) : rounded(amount * jtax, 10000 + jtax);
            add(c.article, c.vat, l.day, units, price, amount, tax, jtax, "1");
            rest -= amount, rest_tax -= c.vat == l.vat ? tax : 0, rest_price -= c.q * price;
        }
        // A line its components use up exactly, in amount and in tax, gets no rest row.
        if (rest != 0 || rest_tax != 0)
            add(l.article, l.vat, l.day, l.quantity, rest_price, rest, rest_tax, l.jtax, "2");
    }
    long long added = 0, vat_7 = 0, vat_19 = 0;
    for (const auto& [key, g] : groups) {
        // The five texts fill ?1 to ?5, so the numbers start at ?6 and the VAT code and subtype
        // land on ?11 and ?12.
        int i = bind_texts(add_component, {org_, firm_, ident_, g.article, QByteArray::number(g.first_day)});
        for (long long v : {g.quantity, g.price, g.amount, g.etaxa, g.jtax})
            sqlite3_bind_int64(add_component, i++, v);
        sqlite3_bind_text(add_component, i++, g.vat.constData(), int(g.vat.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(add_component, i++, g.subtype.constData(), int(g.subtype.size()), SQLITE_TRANSIENT);
        sqlite3_step(add_component);
        added += g.amount;
        (g.jtax == 1900 ? vat_19 : vat_7) += g.etaxa;
    }
    // the package lines point at themselves as main rows; the totals after the split
    bind_texts(mark_main, {org_, firm_, ident_, QByteArray("PKGX    ")});
    // The statement takes type ' ' rows only, so the rows just inserted are left alone, and a line
    // that already points at itself keeps its version.
    sqlite3_step(mark_main);
    write_totals(added, vat_7, vat_19);
    return (long long)groups.size() + added;
}

}  // namespace bench::invoice
