// The reservation import's set-up and its head steps: the engine over the import's cursors,
// the default records, the house's guests and rooms, the head of a reservation from its first
// segment row, its finish and the flags of its type.
#include <algorithm>

#include "engines/takeover/orka_import_impl.h"
#include "engines/takeover/orka_rooms.h"
#include "engines/takeover/orka_run.h"
#include "engines/takeover/orka_text.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

namespace engines::takeover {

namespace {

using xbase::value;

QString q(const char* t) { return QString::fromUtf8(t); }

// Leading blanks stay, which trimmed() would remove; note lines keep their indentation this way.
QString right_trimmed(const QString& t)
{
    qsizetype n = t.size();
    while (n > 0 && t[n - 1].isSpace())
        --n;
    return t.left(n);
}

QString left_trimmed(const QString& t)
{
    qsizetype n = 0;
    while (n < t.size() && t[n].isSpace())
        ++n;
    return t.mid(n);
}

// make_engine checks these aliases to learn which ones it has to record in opened.
const char* const engine_aliases[] = {"s_reser",    "s_reser_p", "s_reser_d",   "s_reser_hq", "s_room",      "s_firm",
                                      "s_article",  "s_ptype",   "s_guest",     "s_guest1",   "s_guest_st",  "s_jhead",
                                      "s_journal",  "s_reser_bo", "s_dates",    "s_reser_pr", "s_pricelist", "s_attract",
                                      "s_attrevent", "s_incl",   "s_reser_cr",  "s_reser_a",  "s_croom"};

}  // namespace

// Works only once make_engine has built ctx, since the cursors are found through it.
db::cursor& orka_import::impl::t(const char* alias) const { return ctx->at(q(alias)); }

std::vector<db::cursor*> orka_import::impl::written() const
{
    std::vector<db::cursor*> out;
    // every table the import and the engine's derivations write, in the save's order
    for (const char* a : {"s_reser", "s_reser_p", "s_reser_d", "s_reser_hq", "s_reser_bo", "s_reser_pr", "s_reser_cr", "s_dates", "s_jhead",
                          "s_journal", "s_guest_st", "s_reser_a", "s_attrevent"})
        out.push_back(&t(a));
    return out;
}

// Returns pairs of field index and value in the form append takes. make_engine computes them once
// per table, and reserpreser and reserppath copy them for each new row. The house fields are left
// out because those two methods add org and firm themselves.
std::vector<std::pair<int, value>> orka_import::impl::defaults_of(db::cursor& table)
{
    // every field's rule default for its blank value, the house aside
    std::vector<std::pair<int, value>> out;
    const nelv::call lookups(*reser_rules);
    for (int i = 0; i < table.field_count(); ++i) {
        const db::field_def& f = table.def().field(i);
        if (f.name == u"org" || f.name == u"firm" || f.name == u"pkey" || !reser_rules->readcheck(f.name))
            continue;
        const value v = reser_rules->default_value(f.name, f.blank());
        // default_st decides whether the rule has a default; without one the field stays out of
        // the list and append gets no value for it.
        if (reser_rules->default_st)
            out.emplace_back(i, v);
    }
    return out;
}

// Builds the rules, the context and the engine in this order, because the context takes the rules
// and f_hq takes the context. It must run before any method that uses t(), hq or the default
// lists.
void orka_import::impl::make_engine()
{
    // the reservation form's configuration from the default records until the last
    // reservation is finished
    reser_rules = std::make_unique<nelv>(s, nelv::owner_info{q("s_reser"), true, c.org, c.firm});
    reser_rules->init();
    // This has to come before open_tables, after which the import could no longer tell its own
    // aliases from those that were open already.
    for (const char* a : engine_aliases)
        if (!s.is_open(q(a)))
            opened << q(a);
    ctx = std::make_unique<engines::common::reservation_context>(s, reser_rules.get(), q("s_reser"), framework::g());
    ctx->unattended = true;
    ctx->open_tables();
    hq = std::make_unique<f_hq>(*ctx);
    // The firm's row must be the current one, as regcodeuser reads colr from it for every
    // reservation.
    ctx->s_firm().seek_fields({value(c.org), value(c.firm)}, db::seek_mode::exact);
    reser_pdefault = defaults_of(t("s_reser_p"));
    reserdefault = defaults_of(t("s_reser"));
    // segment_of receives these four lists for each segment; the options fill them in the order
    // free, full, half, fill.
    lists.free = orka::service_lists::parse(c.options().leist1);
    lists.full = orka::service_lists::parse(c.options().leist2);
    lists.half = orka::service_lists::parse(c.options().leist3);
    lists.fill = orka::service_lists::parse(c.options().leist4);
}

// Loads guests and rooms into hashes once, so the per-reservation steps look them up without a
// query. Guests come from the house orgc and firmc, rooms from org and firm.
void orka_import::impl::read_house()
{
    s.read_cells(q("SELECT guest, match2, guestcode, guestma, nation2 FROM s_guest WHERE org = ? AND firm = ? ORDER BY guest"),
                 {value(c.orgc), value(c.firmc)}, [&](const db::session::cells& r) {
                     const guest_row g{r.text(0), r.text(2), r.text(3), r.text(4)};
                     const QString m = right_trimmed(r.text(1));
                     // Blank keys are skipped. When several guests share a match2 the first one
                     // stays, which is the lowest in guest order because the query sorts by it.
                     if (!m.isEmpty() && !by_match2.contains(m))
                         by_match2.insert(m, g);
                     by_number.insert(g.guest, g);
                     return true;
                 });
    s.read_cells(q("SELECT room, bed, rtype FROM s_room WHERE org = ? AND firm = ?"), {value(c.org), value(c.firm)},
                 [&](const db::session::cells& r) {
                     // The room is kept as stored, so reserproom pads its number to the field
                     // width before it looks here.
                     rooms.insert(r.text(0), {r.number(1).truncate(0).to_int(), r.text(2, true)});
                     return true;
                 });
}

// The limit follows from the field definition. Width 6 with 2 decimals leaves 3 whole digits, so
// 999 fits and 1000 does not; the minus sign takes one digit, so -99 fits and -100 does not. A
// value out of range is logged and 0 is written, and the import goes on.
void orka_import::impl::put_number(db::cursor& row, const char* field, long long n)
{
    const db::field_def& f = row.def().field(row.index_of(q(field)));
    const int whole = f.width - (f.decimals > 0 ? f.decimals + 1 : 0);
    long long limit = 1;
    // The cap on the power of ten keeps the limit from overflowing for very wide fields.
    for (int i = 0; i < whole && limit < 1000000000000000LL; ++i)
        limit *= 10;
    if (n >= limit || n <= -limit / 10) {
        c.errors.line(q("Wert zu groß: %1 = %2 Reg.: %3").arg(q(field)).arg(n).arg(reg));
        n = 0;
    }
    row.replace(q(field), value(xbase::decimal(n)));
}

// The same check as put_number, counted in cents for a field with two decimals. Width 8 leaves 5
// whole digits, so the largest amount is 99999.99 and the smallest -9999.99.
void orka_import::impl::put_cents(db::cursor& row, const char* field, long long cents)
{
    const db::field_def& f = row.def().field(row.index_of(q(field)));
    long long limit = 100;
    for (int i = 0; i < f.width - 3 && limit < 1000000000000000000LL / 10; ++i)
        limit *= 10;
    if (cents >= limit || cents <= -limit / 10) {
        c.errors.line(q("Wert zu groß: %1 = %2 Reg.: %3").arg(q(field), orka::money_text(cents, u'.'), reg));
        cents = 0;
    }
    row.replace(q(field), value(xbase::decimal::from_raw(cents, 2)));
}

// Reads the field, adds and writes back through put_number, so a sum that is too wide is logged
// and stored as 0.
void orka_import::impl::add_number(db::cursor& row, const char* field, long long n)
{
    put_number(row, field, row.number(q(field)).truncate(0).to_int() + n);
}

// Starts a reservation: it resets the state the later steps read (orkaresno, ident, reg, items,
// gcode, wxregcode, total_incl, meetingroomonly) and appends the head row. It must come before
// reserppath, which counts segments on this head, and before resertreser, which completes it.
void orka_import::impl::reserpreser(const orka::segment_row& row)
{
    const QStringList& h = row.head;
    const QDateTime now = os::clock::now();
    const xbase::date today = os::clock::today();
    orkaresno = row.number;
    ident = *orka::reservation_ident(row.number);  // the segment set holds numbers of 1 to 8 digits
    reg = *orka::reservation_reg(row.number);
    items = 0;
    // 1-2. contact person and guest, by the numbers the guest steps keep in match2
    const QString orka_contact = right_trimmed(orka::cell(row.segment, u"W").left(10));
    // Contact persons are found under the prefix "AN" before their number, guests under the bare
    // number. An empty number is not looked up at all.
    const auto contact_at = orka_contact.isEmpty() ? by_match2.constEnd() : by_match2.constFind(q("AN") + orka_contact);
    const guest_row* contact = contact_at == by_match2.constEnd() ? nullptr : &*contact_at;
    const QString orka_guest = right_trimmed(orka::cell(h, u"O").left(10));
    const auto found = orka_guest.isEmpty() ? by_match2.constEnd() : by_match2.constFind(orka_guest);
    QString guest, guest_co;
    // Cleared first, so that a guest who is not found does not leave the previous reservation's
    // code in place.
    gcode.clear();
    if (found != by_match2.constEnd()) {
        guest = found->guest;
        gcode = found->guestcode;
        // The contact is taken only if its guestma names the guest found here; a contact of
        // another guest leaves both contact fields empty.
        if (contact && contact->guestma == guest)
            guest_co = contact->guest;
    } else {
        // The reservation is still written, with empty guest fields.
        c.errors.line(q("Guest Entry Doesn't Exist: ") + orka_guest + q(" Res.: ") + QString::number(row.number).rightJustified(8, u'0'));
    }
    // 3. type and confirmation state
    const long long persons = orka::whole_number(orka::cell(row.segment, u"AN")).value_or(0) +
                              orka::whole_number(orka::cell(row.segment, u"AW")).value_or(0);
    wxregcode = orka::cell(h, u"H").trimmed().left(1).toUpper();
    const orka::reservation_type type = orka::type_of(orka::cell(h, u"H"), gcode, persons);
    // Holds until reserproom stores a room booking. If it is still true in resertreser, the
    // reservation has no bedrooms.
    meetingroomonly = true;
    // 5. the services' total
    total_incl = 0;
    // An amount that cannot be read counts as 0 here; reserfinish reports problems with amounts
    // later.
    for (const QStringList* sv : services.value(row.number))
        total_incl += orka::amount_cents(orka::cell(*sv, u"Q")).value_or(0);
    // 6. the head
    db::cursor& head = t("s_reser");
    auto fields = reserdefault;  // the key with the row, placed once
    fields.emplace_back(head.index_of(q("org")), value(c.org));
    fields.emplace_back(head.index_of(q("firm")), value(c.firm));
    fields.emplace_back(head.index_of(q("ident")), value(ident));
    head.append(fields);
    const auto text = [&](const char* f, const QString& v) { head.replace(q(f), value(v)); };
    text("reg", reg);
    text("regcode", type.regcode);
    text("st_conf", type.st_conf);
    const xbase::date inquiry = orka::getdate(orka::cell(h, u"D"));
    head.replace(q("inquiry"), value(inquiry));
    head.replace(q("bdate"), value(inquiry));
    head.replace(q("wdate"), value(xbase::datetime::from_qdatetime(now)));
    head.replace(q("cdate"), value(xbase::datetime()));
    for (const char* f : {"guest_r", "guest_g", "guest_i"})
        text(f, guest);
    text("guest_rco", guest_co);
    text("guest_gco", guest_co);
    const xbase::date confd = orka::getdate(orka::cell(h, u"E"));
    head.replace(q("st_confd"), value(confd));
    head.replace(q("cancelled"), value(orka::getdate(orka::cell(h, u"X"))));
    put_cents(head, "bvalue", total_incl);
    text("match1", left_trimmed(orka::cell(h, u"C")).toUpper());
    text("match2", left_trimmed(orka::cell(h, u"AL")));
    text("user", orka::cell(h, u"G").toUpper());
    // 7. the confirmation's due date
    if (!confd.empty() && type.st_conf == u"N" && !row.arrival.empty() && row.arrival >= today)
        hq->dates(q("05"));
    // 8. an option's expiry
    if (type.regcode == u"21" && !row.arrival.empty() && row.arrival >= today) {
        // An option imported on 1 March expires on 11 March, whatever its inquiry date.
        head.replace(q("expire"), value(today.add_days(10)));
        hq->dates(q("25"));
    } else {
        // Any other type, and an option whose arrival is missing or past, gets the flag instead of
        // a date.
        head.replace(q("expirel"), value(true));
    }
    head_prepayments(row, head);
    head_notes();
    // 11. the meeting rooms, per reservation
    for (const QStringList* r : occupancy.value(row.number))
        if (orka::cell(*r, u"R").trimmed() != u"00:00:00")
            orka_rooms::resercroom(c, t("s_reser_cr"), ident, reg, *r);
    // Comes after regcode has been written, because the flags are read from that field.
    regcodeuser();
}

// Takes the paid amount from column N, the requested one from M and its due date from L. A blank
// cell differs from a zero: with N blank pinad is not written, and with M blank there is no first
// instalment and only its flag is set.
void orka_import::impl::head_prepayments(const orka::segment_row& row, db::cursor& head)
{
    const QString n = orka::cell(row.head, u"N"), m = orka::cell(row.head, u"M");
    const long long paid = orka::amount_cents(n).value_or(0), asked = orka::amount_cents(m).value_or(0);
    if (!n.trimmed().isEmpty())
        put_cents(head, "pinad", paid);
    if (m.trimmed().isEmpty()) {
        head.replace(q("pinad1l"), value(true));
        return;
    }
    put_cents(head, "pinad1", asked);
    head.replace(q("pinad1d"), value(orka::getdate(orka::cell(row.head, u"L"))));
    head.replace(q("pinad1l"), value(true));
    const xbase::date cutoff = c.options().cutoff;
    // The date is asked for only if at least 20.00 is still open and the arrival lies after the
    // cut-off. With 100.00 requested, 80.00 paid passes (8000 + 2000 <= 10000) and 80.01 does not.
    if (!row.arrival.empty() && row.arrival > cutoff && paid + 2000 <= asked)
        hq->dates(q("10"));
}

void orka_import::impl::head_notes()
{
    std::vector<const QStringList*> lines = notes.value(orkaresno);
    // The sort is stable, so rows with the same number in D keep their loaded order; a number that
    // cannot be read sorts as 0. It works on a copy of the pointers and leaves the index as it is.
    std::stable_sort(lines.begin(), lines.end(), [](const QStringList* a, const QStringList* b) {
        return orka::amount_cents(orka::cell(*a, u"D")).value_or(0) < orka::amount_cents(orka::cell(*b, u"D")).value_or(0);
    });
    QString memo, text;
    bool any = false;
    for (const QStringList* l : lines) {
        any = true;
        if (const QString t = right_trimmed(orka::cell(*l, u"C")); !t.isEmpty())
            memo += t + q("\r\n");
        if (const QString t = right_trimmed(orka::cell(*l, u"K")); !t.isEmpty())
            text += t + q("\r\n");
    }
    // Without note rows both fields keep their defaults; with rows, both are replaced, even if all
    // the texts are blank.
    if (!any)
        return;
    db::cursor& head = t("s_reser");
    head.replace(q("memo"), value::memo(memo));
    head.replace(q("text"), value::memo(text));
}

// Closes a reservation after its segments, when meetingroomonly has its final value. The type must
// be settled before reserfinish, which decides by it whether a bill is written.
void orka_import::impl::resertreser()
{
    db::cursor& head = t("s_reser");
    const QString type = head.text(q("regcode"));
    // Unlike the call in reserpreser, this one does not look at the arrival.
    if (type == u"21")
        hq->dates(q("25"));
    // Without a booked bedroom the type becomes 26, except for 21, 19 and 39. Since 26 begins with
    // 2, such a reservation can get a bill head whatever its type was before.
    if (meetingroomonly && type != u"21" && type != u"19" && type != u"39") {
        head.replace(q("regcode"), value(q("26")));
        regcodeuser();
    }
    reserfinish();
}

// Derives the head's flags, receipt and colours from the current regcode. It must be called again
// after each change of regcode, as resertreser and take_service do. A type missing from the code
// list passes an empty control to flags_of.
void orka_import::impl::regcodeuser()
{
    db::cursor& head = t("s_reser");
    const QString type = head.text(q("regcode"));
    std::optional<QString> control;
    if (reser_rules->code(q("regcode"), value(type)))
        control = reser_rules->control();
    const QString color = head.text(q("color"));
    // Colours follow the type only if the firm asks for it and the head has no colour of its own.
    // The 99 counts as none because this method writes it itself, so a later call can recolour the
    // head after a change of type.
    const bool by_type = ctx->s_firm().text(q("colr")) == u"Y" && (color.trimmed().isEmpty() || color == u"99");
    const orka::type_flags f = orka::flags_of(control, by_type);
    for (const auto& [field, v] : {std::pair{"quota", &f.quota}, {"store", &f.store}, {"regcode_o", &f.regcode_o},
                                   {"boardstore", &f.boardstore}, {"st_pinad1", &f.st_pinad1}, {"st_pinad2", &f.st_pinad2},
                                   {"st_cancel", &f.st_cancel}, {"st_expire", &f.st_expire}, {"st_credit", &f.st_credit},
                                   {"st_invoice", &f.st_invoice}})
        head.replace(q(field), value(*v));
    // A type without a receipt leaves the field as it was.
    if (!f.receipt.isEmpty())
        head.replace(q("receipt"), value(f.receipt));
    if (f.bgcolor && f.fgcolor) {
        head.replace(q("color"), value(q("99")));
        head.replace(q("bgcolor"), value(xbase::decimal(*f.bgcolor)));
        head.replace(q("fgcolor"), value(xbase::decimal(*f.fgcolor)));
    }
}

}  // namespace engines::takeover
