// The reservation import's completion of a reservation: its day rows, prepayment and expiry
// dates from the engine; for a stay after the accounting cut-off of a booking type "2.", the
// Orka bill head with the service list and total, and the services the code list "orka" maps
// as price agreements, the package and extra meals; unmapped services in extras-orka.txt.
#include "engines/takeover/orka_import_impl.h"
#include "engines/takeover/orka_run.h"
#include "engines/takeover/orka_text.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"

namespace engines::takeover {

namespace {

using xbase::value;

// The literals carry umlauts, so they are read as UTF-8.
QString q(const char* t) { return QString::fromUtf8(t); }

QChar thousands()
{
    // a separator that is the decimal comma itself would make the amounts unreadable
    const QString sep = framework::g().inst.g_separator;
    // Only the first character of the setting counts. An empty setting, or one that begins with a
    // comma, gives the point.
    return sep.isEmpty() || sep[0] == u',' ? QChar(u'.') : sep[0];
}

}  // namespace

// reserfinish runs this before its cut-off test, so a stay that is already over also gets its day
// rows and expiry dates. A refusal by allpath is only logged, and the flags and the expiry below
// still run.
void orka_import::impl::reserfinal()
{
    // a derivation the engine refuses leaves the reservation as written, named in errors.txt
    if (!hq->allpath({&f_hq::resdcreate, &f_hq::pinad}))
        c.errors.line(q("Tage und Vorauszahlungen nicht abgeleitet: ") + hq->last_error() + q(" Reg.: ") + reg);
    db::cursor& head = t("s_reser");
    // An instalment is flagged only with both a non-zero amount and a due date; with either
    // missing, the flag keeps the value it had.
    if (!head.number(q("pinad1")).is_zero() && !head.day(q("pinad1d")).empty())
        head.replace(q("pinad1l"), value(true));
    if (!head.number(q("pinad2")).is_zero() && !head.day(q("pinad2d")).empty())
        head.replace(q("pinad2l"), value(true));
    hq->expire();
}

// Last step of a reservation, called from resertreser when regcode is settled. There are two early
// ends: a stay not departing after the cut-off gets only jauto, and a type outside the "2" group
// gets neither bill head nor price agreements. The services are parsed before the type test, so
// unreadable amounts are reported for those other types too.
void orka_import::impl::reserfinish()
{
    reserfinal();
    db::cursor& head = t("s_reser");
    const xbase::date departure = head.day(q("departure"));
    // The cut-off day itself counts as past: with a cut-off of 30 June, a departure on 30 June
    // ends here and one on 1 July goes on. A missing departure also ends here.
    if (departure.empty() || departure <= c.options().cutoff) {
        head.replace(q("jauto"), value(q("M")));
        return;
    }
    QStringList problems;
    const std::vector<orka::service> list = orka::services_of(services.value(orkaresno), catalogue, &problems);
    for (const QString& p : problems)
        c.errors.line(q("Leistung mit ungültigem Betrag: ") + p + q(" Reg.: ") + reg);
    if (!head.text(q("regcode")).startsWith(u'2'))
        return;
    // The same number 1 goes into the s_jhead row that bill_head appends, which ties the
    // reservation to its bill.
    head.replace(q("jnumber"), value(xbase::decimal(1)));
    bill_head(orka::service_list(list, thousands()));
    for (const orka::service& sv : list)
        take_service(sv);
}

// Writes one s_jhead row for the current reservation. The list and total_incl cover all its
// services, including those that take_service later finds unmapped.
void orka_import::impl::bill_head(const QString& list)
{
    db::cursor& head = t("s_reser");
    db::cursor& bill = t("s_jhead");
    QString guestcode = gcode, nation2;
    const QString customer = head.text(q("guest_g"));
    // The guest code found by reserpreser is the fallback. A guest_g of 10000 or more that is in
    // the house's guest file supplies its own code and nation2 instead; an empty or non-numeric
    // one counts as 0 and keeps the fallback, with nation2 left empty.
    if (orka::whole_number(customer).value_or(0) >= 10000)
        if (const auto it = by_number.constFind(customer); it != by_number.constEnd()) {
            guestcode = it->guestcode;
            nation2 = it->nation2;
        }
    bill.append({{bill.index_of(q("org")), value(c.org)},
                 {bill.index_of(q("firm")), value(c.firm)},
                 {bill.index_of(q("ident")), value(ident)},
                 {bill.index_of(q("jnumber")), value(xbase::decimal(1))}});
    bill.replace(q("jmatch"), value(q("*1")));
    bill.replace(q("currency"), value(framework::g().inst.g_currency));
    bill.replace(q("guestcode"), value(guestcode));
    bill.replace(q("nation2"), value(nation2));
    bill.replace(q("jtext"), value::memo(list));
    if (total_incl != 0)
        bill.replace(q("jaddress"), value::memo(q("Orka Total:   ") + orka::money_text(total_incl, thousands()) + q(" EUR")));
    bill.replace(q("jptype1"), value(q("BAR")));
    bill.replace(q("jptype2"), value(q("VORAUS")));
    // Raw 9999 with two decimals is stored as 99.99 in the four fields.
    for (const char* f : {"jtax1", "jtax2", "jtax3", "jtax4"})
        bill.replace(q(f), value(xbase::decimal::from_raw(9999, 2)));
}

// Turns one service into a price agreement, a package on the head or a board row, as its entry in
// the code list "orka" directs. A service can give both a price agreement and a board row, when
// its entry has an article and a kind from 2 to 6.
void orka_import::impl::take_service(const orka::service& sv)
{
    const QString code = sv.code();
    const QString text = sv.text.left(28).trimmed();
    if (!reser_rules->code(q("orka"), value(code))) {
        QString named = ident;  // the number right-aligned in its eight characters
        while (named.endsWith(u' '))
            named.chop(1);
        c.extras.line(q("EXTRA not mapped: ") + code + u' ' + text + q(" Res.: ") + named);
        return;
    }
    // The control text is read by position: characters 1 to 8 are the article, 11 the kind, 12 to
    // 14 the board type. "0815", six blanks and "3HP" give article 0815, kind 3 and type HP.
    // Padding to 14 keeps control[10] within the text for short entries. The copy is needed
    // because regcodeuser below looks up another code through the same rules object.
    const QString control = reser_rules->control().leftJustified(14, u' ');
    const QString article = control.left(8);
    // An article that starts with "N" and a blank marks a service that is known but writes
    // nothing, so it does not reach the extras file either.
    if (article.startsWith(q("N ")))
        return;
    const QChar kind = control[10];
    // The product of both counts, so 2 and 3 give 6.
    const long long quantity = sv.c * sv.k;
    if (!article.trimmed().isEmpty() && kind != u'P')
        writejournal(sv.price, sv.date, article, quantity, text);
    db::cursor& head = t("s_reser");
    if (!article.trimmed().isEmpty() && kind == u'P') {
        head.replace(q("inclusive"), value(article));
        // A package turns type 22 into 23, and the flags taken from the type must then be derived
        // again. A second package replaces inclusive but finds 23 already set.
        if (head.text(q("regcode")) == u"22") {
            head.replace(q("regcode"), value(q("23")));
            regcodeuser();
        }
    }
    if (kind >= u'2' && kind <= u'6')
        writeboard(sv.date, QString(kind), quantity, control.mid(11, 3));
}

// Appends one board row for the service, tied through pos to the segment row on which the
// s_reser_p cursor stands at this moment.
void orka_import::impl::writeboard(const xbase::date& day, const QString& column, long long quantity, const QString& type)
{
    db::cursor& head = t("s_reser");
    db::cursor& bo = t("s_reser_bo");
    bo.append({{bo.index_of(q("org")), value(c.org)},
               {bo.index_of(q("firm")), value(c.firm)},
               {bo.index_of(q("ident")), value(ident)},
               {bo.index_of(q("pos")), t("s_reser_p").get(q("position"))},
               {bo.index_of(q("regdate")), value(day)},
               {bo.index_of(q("position")), value(q("0006"))}});
    for (const char* f : {"user", "cdate", "wdate"})
        bo.replace(q(f), head.get(q(f)));
    // The digit completes the field names: column 3 with quantity 6 fills quantity3 with 6 and
    // puts the type into type3. Any other column leaves the row without a quantity.
    if (column.size() == 1 && column[0] >= u'2' && column[0] <= u'6') {
        put_number(bo, qPrintable(q("quantity") + column), quantity);
        bo.replace(q("type") + column, value(type));
    }
}

// Writes a price agreement to s_reser_pr. The counter is raised first and reserpreser sets it to
// 0, so itemid and prorder run from 1 within each reservation.
void orka_import::impl::writejournal(long long price_cents, const xbase::date& day, const QString& article, long long quantity,
                                     const QString& text)
{
    db::cursor& pr = t("s_reser_pr");
    ++items;
    pr.append({{pr.index_of(q("org")), value(c.org)},
               {pr.index_of(q("firm")), value(c.firm)},
               {pr.index_of(q("ident")), value(ident)},
               {pr.index_of(q("itemid")), value(xbase::decimal(items))}});
    pr.replace(q("prorder"), value(xbase::decimal(items)));
    pr.replace(q("article"), value(article));
    pr.replace(q("artd1"), value(text));
    put_cents(pr, "pricea", price_cents);
    pr.replace(q("pricec"), value(framework::g().inst.g_currency));
    pr.replace(q("billit"), value(q("42")));
    put_number(pr, "billtimes", quantity);
    pr.replace(q("billdate"), value(day));
    pr.replace(q("info"), value(q("Orka")));
    pr.replace(q("user"), value(framework::g().user.g_user));
    pr.replace(q("wdate"), value(os::clock::now_value()));
    pr.replace(q("cdate"), value(xbase::datetime()));
}

}  // namespace engines::takeover
