/*
 * Moves the chargeable lines of a desk's open bill onto a guest's reservation as price agreements,
 * and supplies the reservation list, texts and line checks around that step. A host picks a row
 * from `list`, may ask `findings` what stands against the bill's lines, then runs `charge`, which
 * looks up bill and reservation again by key. `charge` gathers its changes in the buffers of four
 * cursors and saves them inside one transaction. Those cursors have aliases of their own and stay
 * open between calls, so each charge starts by dropping what an earlier one left in them.
 * `invoiced` is the shared rule on which reservations qualify.
 */
#include "engines/money/room_charge.h"

#include <map>

#include "engines/desklists/reser_search.h"
#include "engines/money/cash_sale.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money::room_charge {

namespace {

using xbase::s;

// NULL and non-text values become an empty string; the left join in `list` yields a NULL room for
// a segment without a booking.
QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

std::function<void(std::string_view)>& step_hook()
{
    // One hook for the whole process, empty until `set_step_hook` fills it. Being a function-local
    // static it is constructed on first use, whatever the order of static initialisation
    // elsewhere.
    static std::function<void(std::string_view)> h;
    return h;
}

void step(std::string_view at)
{
    // An exception thrown by the hook passes through to the caller. Within `charge` a db::error
    // raised here is therefore handled like one from the store.
    if (step_hook())
        step_hook()(at);
}

db::cursor& own(db::session& ss, const char* table, const char* alias, const char* order)
{
    // The alias is opened on first use and found again afterwards. With an alias of its own the
    // cursor can be moved without shifting a host's cursor on the same table; the order is set
    // anew each time, as the seeks that follow depend on it.
    db::cursor& c = ss.is_open(s(alias)) ? ss.at(s(alias)) : ss.open(s(table), s(alias));
    c.set_order(s(order));
    return c;
}

// The bill's key fields, in the order of the heads' and lines' tag ident.
std::vector<xbase::value> bill_of(const request& r) { return {r.house.org(), r.house.firm(), r.holder, xbase::decimal(r.jnumber)}; }

}  // namespace

bool invoiced(const QString& jauto, const QString& st_invoice)
{
    // Both conditions must hold: "C" with "B" qualifies, "A" with "M" does not. The statement in
    // `list` repeats these two value lists in its WHERE clause, so a change here has to be made
    // there as well.
    const QString a = jauto.trimmed(), m = st_invoice.trimmed();
    return (a == u"A" || a == u"C") && (m == u"Y" || m == u"B" || m == u"S");
}

std::vector<listed> list(db::session& ss, const framework::house_key& house, const xbase::datetime& moment,
                         const QString& text)
{
    const QString &o = house.org(), &f = house.firm();
    int checkouth = 0, checkoutm = 0;
    QString orgc, firmc;
    bool found = false;
    // The callback returns false because the key names one house and a single row is enough.
    ss.read_rows(s("SELECT checkouth, checkoutm, orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"), {o, f},
                 [&](const std::vector<xbase::value>& row) {
                     found = true;
                     checkouth = row[0].is_numeric() ? int(row[0].number().to_int()) : 0;
                     checkoutm = row[1].is_numeric() ? int(row[1].number().to_int()) : 0;
                     orgc = text_of(row[2]);
                     firmc = text_of(row[3]);
                     return false;
                 });
    if (!found)
        return {};
    // A house without a reference to a guest file under another key uses its own org and firm for
    // the guest join. One filled field is enough to keep the stored pair.
    if (orgc.trimmed().isEmpty() && firmc.trimmed().isEmpty()) {
        orgc = o;
        firmc = f;
    }
    const xbase::date day = engines::desklists::reser_search::reference_day(moment, checkouth, checkoutm);
    // Midnight after the reference day is the bound for both ends of a stay. For the 10th it is
    // the 11th at 00:00: an arrival on the 10th at 15:00 lies before it and a departure on the
    // 11th lies on or after it, so the stay counts; a departure on the 10th does not.
    const xbase::datetime next_day = xbase::datetime::from_parts(day.add_days(1));
    const QString wanted = text.trimmed().toUpper();

    // One row per room booking of a listed segment (a segment without bookings once); the
    // text is compared here, every value reaching the statement bound.
    struct gathered {
        listed row;
        QString names;   // name lines 1..3 in upper case, separated
        QString lowest;
        bool hit = false;
    };
    // Keyed by reservation identity, because the joins return a reservation once per segment and
    // room booking.
    std::map<QString, gathered> by_ident;
    ss.read_rows(
        s("SELECT r.ident, r.match1, r.reg, g.city, g.name1, g.name2, g.name3, h.room "
          "FROM s_reser_p p "
          "INNER JOIN s_reser r ON r.org = p.org AND r.firm = p.firm AND r.ident = p.ident "
          "INNER JOIN s_guest g ON g.org = ? AND g.firm = ? AND g.guest = r.guest_g "
          "LEFT JOIN s_reser_hq h ON h.org = p.org AND h.firm = p.firm AND h.ident = p.ident AND h.position = p.position "
          "WHERE p.org = ? AND p.firm = ? AND p.arrival < ? AND p.departure >= ? AND p.checkio <> '8' "
          "AND (r.regcode LIKE '2%' OR r.st_invoice = 'B') AND r.jauto IN ('A', 'C') AND r.st_invoice IN ('Y', 'B', 'S')"),
        {ss.padded(s("s_guest"), s("org"), orgc), ss.padded(s("s_guest"), s("firm"), firmc), o, f, next_day, next_day},
        [&](const std::vector<xbase::value>& v) {
            const QString ident = text_of(v[0]);
            gathered& g = by_ident[ident];
            // The reservation's own fields are the same in each of its rows, so they are read from
            // the first one; later rows add just their room.
            if (g.row.ident.isEmpty()) {
                g.row.ident = ident;
                g.row.match = xbase::rtrim(text_of(v[1]));
                g.row.reg = xbase::ltrim(text_of(v[2]));
                const QString name1 = xbase::alltrim(text_of(v[4]));
                g.row.name = xbase::alltrim(text_of(v[3])) + s(", ") + (name1.isEmpty() ? xbase::alltrim(text_of(v[5])) : name1);
                g.names = text_of(v[4]).toUpper() + u'\n' + text_of(v[5]).toUpper() + u'\n' + text_of(v[6]).toUpper();
                // The number is compared without blanks and as a whole, while match code and names
                // are searched for the text anywhere within them.
                QString reg = text_of(v[2]);
                reg.remove(u' ');
                g.hit = wanted.isEmpty() || g.row.match.toUpper().contains(wanted) || reg.toUpper() == wanted
                        || g.names.contains(wanted);
            }
            const QString room = xbase::rtrim(text_of(v[7]));
            if (!room.trimmed().isEmpty()) {
                // The comparison is by character, not by number. Leading blanks are kept for it,
                // so a right-aligned " 99" sorts before "101", whereas "99" without the blank
                // would sort after it.
                if (g.lowest.isEmpty() || room < g.lowest)
                    g.lowest = room;
                // Each room is tested, not just the lowest: a reservation with rooms 101 and 205
                // is found by "20", yet is listed with room 101.
                if (!wanted.isEmpty() && (room.toUpper().startsWith(wanted) || room.trimmed().toUpper().startsWith(wanted)))
                    g.hit = true;
            }
            return true;
        });
    std::vector<listed> out;
    for (auto& [ident, g] : by_ident)
        if (g.hit) {
            g.row.room = g.lowest.left(6);
            out.push_back(g.row);
        }
    // The map hands the rows over in the order of ident, and the stable sort keeps that order
    // among equal match codes.
    std::stable_sort(out.begin(), out.end(), [](const listed& a, const listed& b) { return a.match < b.match; });
    return out;
}

QString description(const listed& row)
{
    // Room "101" and match code "ABC" give "101/ABC"; without a room the slash is dropped too.
    const QString room = xbase::rtrim(row.room);
    return (room.isEmpty() ? QString() : room + u'/') + row.match;
}

QString info(const QString& desk, const QString& user, const QString& shift)
{
    // The shift is cut by position: "1234567890" becomes "1234-56-78/90".
    QString out = desk + u' ' + xbase::rtrim(user);
    if (!shift.trimmed().isEmpty())
        out += u' ' + shift.mid(0, 4) + u'-' + shift.mid(4, 2) + u'-' + shift.mid(6, 2) + u'/' + shift.mid(8, 2);
    return out;
}

result charge(db::session& ss, const request& r)
{
    result out;
    const QString &o = r.house.org(), &f = r.house.firm();
    db::cursor& heads = own(ss, "s_jhead", "rc_jhead", "ident");
    db::cursor& lines = own(ss, "s_journal", "rc_journal", "ident");
    db::cursor& resers = own(ss, "s_reser", "rc_reser", "lkey");
    db::cursor& prices = own(ss, "s_reser_pr", "rc_reser_pr", "lkey");
    const auto revert = [&] {
        for (db::cursor* c : {&resers, &prices, &lines, &heads})
            c->revert_all();
    };
    // The cursors may still hold unsaved changes of an earlier charge; they would be written
    // together with this one's.
    revert();

    const std::vector<xbase::value> bill = bill_of(r);
    // A bill counts as open while its jstate is blank. This is settled before the reservation is
    // locked, so the refusal has no lock to give back.
    if (r.holder.trimmed().isEmpty() || !heads.seek_fields(bill, db::seek_mode::exact) || !heads.text(s("jstate")).trimmed().isEmpty()) {
        out.kind = outcome::no_bill;
        return out;
    }
    // The record number is kept to return to this head after the lines have been worked through.
    const long long head_rec = heads.recno();
    if (!resers.seek_fields({o, f, r.reservation}, db::seek_mode::exact) ||
        !invoiced(resers.text(s("jauto")), resers.text(s("st_invoice")))) {
        out.kind = outcome::missing;
        return out;
    }
    // A lock this cursor already had is left in place at the end; `release` gives back just the
    // lock taken here.
    const bool held = resers.is_locked();
    if (!held && !resers.lock()) {
        out.kind = outcome::locked;
        return out;
    }
    const long long reser_rec = resers.recno();
    step("locked");
    const auto release = [&] {
        if (!held)
            resers.unlock(reser_rec);
    };

    try {
        // under the lock: the reservation as stored now (manual billing set meanwhile)
        resers.refresh_row();
        // The first test read the row before the lock was held, and another station may have
        // changed it in between. From here on the row is held, so the answer stays valid up to the
        // commit.
        if (!invoiced(resers.text(s("jauto")), resers.text(s("st_invoice")))) {
            release();
            out.kind = outcome::missing;
            return out;
        }
        long long itemid = 0;
        // MAX over no rows is NULL, which counts as 0, so the first agreement of a reservation
        // gets itemid 1; with 7 stored the next ones are 8, 9 and so on.
        ss.read_rows(s("SELECT MAX(itemid) FROM s_reser_pr WHERE org = ? AND firm = ? AND ident = ?"),
                     {o, f, resers.padded(s("ident"), r.reservation)}, [&](const std::vector<xbase::value>& v) {
                         itemid = v[0].is_numeric() ? v[0].number().to_int() : 0;
                         return false;
                     });
        const QString desk = r.holder.left(3);
        const QString currency = heads.text(s("currency"));
        // every line of the bill leaves it; the chargeable ones become agreements
        const std::vector<long long> bill_lines = lines.records_under(bill);
        for (long long rec : bill_lines) {
            lines.go_record(rec);
            const cash_sale::bill_line bl{lines.text(s("jtype")), lines.text(s("jbuilder")), lines.text(s("article")),
                                          lines.number(s("jquantity")).is_zero()};
            if (cash_sale::chargeable(bl)) {
                ++itemid;
                prices.append();
                prices.replace(s("org"), xbase::value(o));
                prices.replace(s("firm"), xbase::value(f));
                prices.replace(s("ident"), xbase::value(r.reservation));
                prices.replace(s("itemid"), xbase::value(xbase::decimal(itemid)));
                prices.replace(s("prorder"), xbase::value(xbase::decimal(itemid)));
                prices.replace(s("locked"), xbase::value(s("Y")));
                prices.replace(s("billit"), xbase::value(s("42")));
                prices.replace(s("billdate"), xbase::value(lines.day(s("jben_date"))));
                prices.replace(s("billtimes"), xbase::value(lines.number(s("jquantity"))));
                prices.replace(s("pricea"), xbase::value(lines.number(s("pricea"))));
                prices.replace(s("pricec"), xbase::value(currency));
                prices.replace(s("article"), xbase::value(lines.text(s("article"))));
                prices.replace(s("artd1"), xbase::value(lines.text(s("artd1"))));
                prices.replace(s("jposno"), xbase::value(desk));
                prices.replace(s("jdayno"), xbase::value(r.shift));
                prices.replace(s("info"), xbase::value(info(desk, r.user, r.shift)));
                prices.replace(s("user"), xbase::value(r.user));
                prices.replace(s("wdate"), xbase::value(r.moment));
                ++out.agreements;
            }
            // The deletion applies to chargeable and other lines alike: payments on the bill go as
            // well, without becoming agreements.
            lines.go_record(rec);
            lines.mark_deleted();
        }
        heads.go_record(head_rec);
        // With its lines gone the bill has nothing left to total, so the head's amounts and
        // payment amounts go to 0 while the head itself stays.
        for (const char* field : {"amount", "eamount", "jpamount1", "jpamount2", "jpamount3", "jpamount4"})
            heads.replace(s(field), xbase::value(xbase::decimal(0)));
        resers.go_record(reser_rec);
        resers.replace(s("billed"), xbase::value(s("O")));

        const std::pair<db::cursor*, const char*> order[] = {
            {&resers, "s_reser1"}, {&prices, "s_reser_pr"}, {&lines, "s_journal"}, {&heads, "s_jhead"}};
        ss.begin();
        // Names the table being written, for the error report. After the loop it still holds
        // "s_jhead", so a failing commit is reported under that table.
        const char* at = order[0].second;
        try {
            for (const auto& [c, name] : order) {
                at = name;
                step(name);
                c->save();
            }
            step("saved");
            ss.commit();
        } catch (const db::error& e) {
            ss.rollback();
            out.table = s(at);
            out.error = QString::fromUtf8(e.what());
            // Passed on to the outer handler, which empties the buffers; the rollback alone undoes
            // the store, not the cursors' pending changes.
            throw;
        }
        step("committed");
        out.kind = outcome::charged;
    } catch (const db::error& e) {
        revert();
        if (out.error.isEmpty())
            out.error = QString::fromUtf8(e.what());
        // An error raised before the transaction began has no table noted yet and is reported
        // under the reservation head.
        if (out.table.isEmpty())
            out.table = s("s_reser1");
        out.kind = outcome::failed;
        // The agreements were counted while they were buffered; none of them was stored.
        out.agreements = 0;
    }
    release();
    return out;
}

std::vector<finding> findings(db::session& ss, const request& r, const QString& account_p, bool access)
{
    std::vector<finding> out;
    const QString &o = r.house.org(), &f = r.house.firm();
    db::cursor& lines = own(ss, "s_journal", "rc_journal", "ident");
    db::cursor& articles = own(ss, "s_article", "rc_article", "lkey");
    std::vector<long long> recs;
    // The scan just notes the records of the article lines, those with a blank jtype; the checks
    // run afterwards.
    lines.scan_key(bill_of(r), [&](db::cursor& l) {
        if (l.text(s("jtype")).trimmed().isEmpty())
            recs.push_back(l.recno());
        return true;
    });
    for (long long rec : recs) {
        lines.go_record(rec);
        const QString article = lines.text(s("article"));
        const xbase::decimal amount = lines.number(s("amount"));
        const bool found = articles.seek_fields({o, f, article}, db::seek_mode::exact);
        const auto add = [&](const char* rule, const char* value) { out.push_back({s(rule), s(value), xbase::rtrim(article)}); };
        // Without its article a line has no fields for the later rules to test, so the loop goes
        // on to the next line.
        if (!found) {
            add("article1", "N");
            continue;
        }
        const bool overnights = !articles.number(s("overnights")).is_zero();
        const QString account = articles.text(s("account_j")).trimmed();
        const QString ar_access = articles.text(s("ar_access"));
        // The chain stops at the first rule that applies, so a line yields at most one finding. A
        // disabled article is let through on a line whose jbuilder is "2".
        if (articles.text(s("disable")) == u"Y" && lines.text(s("jbuilder")) != u"2")
            add("article2", "N");
        else if (overnights || (!account.isEmpty() && account == account_p.trimmed()) || !articles.text(s("balance")).trimmed().isEmpty())
            add("article3", "N");
        else if (lines.number(s("pricea")).is_zero() && articles.text(s("inp_pr")) != u"0")
            add("article4", "N");
        else if (!access && (ar_access == u"*" || (ar_access == u"-" && amount < xbase::decimal(0))
                             || (ar_access == u"+" && amount > xbase::decimal(0))))
            add("article5", "N");
        else if (lines.day(s("jben_date")).empty())
            add("article6", overnights ? "N" : "M");
    }
    return out;
}

QString failure_text(int number, const result& r)
{
    // The number is padded to five characters, not cut: 7 gives four blanks and the digit, and a
    // six-digit number keeps its full length.
    return s("Error:") + QString::number(number).rightJustified(5, u' ') + u' ' + r.error + u'\n' + s("Table: ") + r.table
           + u'\n' + s("Cash Register assign to Reservation") + u'\n';
}

// Replaces the hook set before; an empty function switches the reports off.
void set_step_hook(std::function<void(std::string_view)> hook) { step_hook() = std::move(hook); }

}  // namespace engines::money::room_charge
