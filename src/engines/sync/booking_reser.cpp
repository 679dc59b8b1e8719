// create_reser: a booking of a reservation kind into a reservation head with its one path.
#include <array>
#include <utility>

#include <QTime>

#include "framework/house_key.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import_impl.h"

using xbase::value;

namespace engines::sync {

namespace {

xbase::datetime now() { return xbase::datetime::from_qdatetime(os::clock::now()); }

// A date of the booking with the time of day "HHMMSS" (none when empty).
xbase::datetime at_time(const xbase::date& day, const QString& hhmmss)
{
    // "153000" gives 15:30:00; a shorter "1530" does too, as the missing seconds convert to 0.
    if (hhmmss.trimmed().isEmpty())
        return xbase::datetime::from_parts(day);
    return xbase::datetime::from_parts(day, hhmmss.mid(0, 2).toInt(), hhmmss.mid(2, 2).toInt(), hhmmss.mid(4, 2).toInt());
}

// The code of a room type by its index from 0: index 8 is "9" and index 9 is "A". An index past 14
// has no code here.
const char* const room_type_codes = "123456789ABCDEF";

// A copy of the row in column order. allocate_by_template() and drop_rooms() compare such copies
// by column index, so they must come from the same cursor.
std::vector<value> row_values(const db::cursor& c)
{
    std::vector<value> row;
    for (int i = 0; i < c.field_count(); ++i)
        row.push_back(c.get(i));
    return row;
}

}  // namespace

// Takes one booking from head to final derivation. A booking that changes an existing reservation
// keeps its head, numbers, stay and path and gets the shared fields and modify_reser(); a new one
// passes through new_head(), numbers(), stay_and_guests(), new_stay() and allocate(). Two cases
// leave early: a reservation that cannot be locked and a refused quota.
void booking_import::create_reser(const QString& match)
{
    impl& d = *d_;
    run_context::hand_over& h = d.run.hand_over_members();
    d.modifymode = false;
    if (!h.modifyregcode.trimmed().isEmpty() && d.find_modified()) {
        // the reservation the booking changes, held until its records are derived again
        if (!d.head().lock()) {
            // The caller learns of the failed lock through the hand-over member; nothing has been
            // written to the reservation at this point.
            h.modifylock = true;
            return;
        }
        // The row is read again after the lock is got, so that the steps below work on its present
        // values and not on those from the search.
        d.head_held = d.head().recno();
        d.head().refresh_row();
        d.modifymode = true;
    }
    if (!d.modifymode)
        d.new_head(match);
    d.has_reservation = true;
    // Needs the head's in_mail, which new_head() fills, and must run before shared_fields(), since
    // it may add the "per" entry that the group marker is computed from.
    d.hostelworld_info();
    // A number drawn for an earlier booking must not reach this one. The flag is on only around
    // select_guest() and only for a new booking; numbers() then uses what was drawn there.
    d.reg_drawn.reset();
    d.reg_with_guest = !d.modifymode;
    d.select_guest();
    d.reg_with_guest = false;
    if (!d.modifymode)
        d.numbers();
    d.terms();
    if (!d.modifymode) {
        d.stay_and_guests(match);
        d.new_fields();
    }
    d.shared_fields();
    d.rate_code();
    d.path_result = update_quota();
    // A refused quota ends the booking before activities, path, prices and rooms; modifymode is
    // put back as at the normal end.
    if (d.quota_refused) {
        d.modifymode = false;
        return;
    }
    update_activities();
    update_croom();
    if (!d.modifymode) {
        pricelist();
        d.new_stay();
    }
    regcodeuser();
    db::cursor& head = d.head();
    const std::optional<QString> type = d.control(q("regcode"), head.text(q("regcode")));
    // Floats are held for the house only if the booking has quota entries and the second character
    // of its type's "regcode" entry is not "Y".
    if (d.rec().has(q("quota")) && type && type->mid(1, 1) != u"Y")
        d.run.hold_floats(framework::house_key(d.org, d.firm).key());
    h.pcurrency = d.run.session().padded(q("s_journal"), q("currency"), d.channel_currency(d.text("currency")));  // as the payment stores it
    h.pamount = booking_record::decimal_of(d.text("total"));
    h.paid = booking_record::flag_of(d.text("paid"));
    if (d.modifymode) {
        d.modify_reser(match);
    } else {
        d.allocate();
        d.genius();
    }
    // The change log as it stands before reserfinal(); rooms_refused() puts it back before it
    // derives the records a second time.
    d.log_before_final = head.text(q("history"));
    reserfinal();
    d.modifymode = false;
}

// A channel's currency code as the installation's.
QString booking_import::impl::channel_currency(const QString& currency) const
{
    // The codes are translated only where the home currency is neither EUR nor EEK: with home
    // "CHF", "USD" becomes "$" and "EUR" becomes "EURO", while with home "EUR" both stay. An empty
    // code takes the home currency.
    const QString home = state().inst.g_currency.trimmed();
    QString c = currency;
    if (home != u"EUR" && home != u"EEK") {
        if (c == u"USD")
            c = q("$");
        else if (c == u"DM" || c == u"DEM")
            c = q("DM");
        else if (c == u"EUR" || c == u"EURO")
            c = q("EURO");
    }
    return c.isEmpty() ? state().inst.g_currency : c;
}

// A new booking's head, path and type (what a modification leaves as it is).
void booking_import::impl::new_stay()
{
    // create_journal() tells whether invoice positions were made. Its result decides whether the
    // package goes on the head and is passed on to create_path().
    const bool journal = owner.create_journal();
    if (!journal)
        package();
    hq->color(guest().on_row() ? guest().text(q("guestcode")) : QString());
    const QString board = board_type();
    owner.create_path(board, path_result, journal);
    board_per_night();
    db::cursor& h = head();
    db::cursor& p = path();
    // The head takes its room and person counts from the path, so this has to follow
    // create_path().
    for (const char* f : {"number", "split", "n1", "n2", "n3", "n4", "n5", "n6"})
        h.replace(q(f), p.get(q(f)));
    reservation_type();
    QString memo = h.text(q("memo"));
    for (const char* k : {"pad", "txt"})
        if (!text(k).isEmpty())
            memo += text(k) + q("\r\n");
    h.replace(q("memo"), value::memo(memo));
}

// The reservation of the house that a modified booking refers to by its channel number; the
// head then stands on it.
bool booking_import::impl::find_modified()
{
    const QString number = text("f_regnr").trimmed();
    const QString base = channel_base(number);
    // The counter is what follows the base and one separator character: with base "4711" and
    // number "4711-02" it is 2. Without a suffix it is 0 and the loop over counters below does not
    // run.
    const int counter = base.size() < number.size() ? number.mid(base.size() + 1).toInt() : 0;
    db::session& s = run.session();
    // The search has a cursor of its own, opened once per session, so the head does not move until
    // the final seek.
    if (!s.is_open(q("w_reser_match2")))
        s.open(q("s_reser"), q("w_reser_match2"), db::buffering::none).set_order(q("match2"));
    db::cursor& by = s.at(q("w_reser_match2"));
    by.refresh();
    const auto find = [&](const QString& wanted, bool pass_over_inquiries) {
        const QString w = xbase::rtrim(wanted.left(20));
        if (w.isEmpty())
            return false;
        // The callback returns true to go on and false to stop at the row found. It compares the
        // whole trimmed number, so "4711" does not match a row with "4711-01".
        bool found = false;
        by.scan_key({value(org), value(firm), value(w)}, [&](db::cursor& r) {
            if (xbase::rtrim(r.text(q("match2"))) != w || (pass_over_inquiries && r.text(q("regcode")).startsWith(u'1')))
                return true;
            found = true;
            return false;
        });
        return found;
    };
    bool found = find(base, true);
    // After the plain number come the suffixed ones, from the highest down: for counter 2 first
    // "4711-02", then "4711-01". Here types beginning with "1" are accepted too, unlike in the
    // first search.
    for (int n = counter; !found && n >= 1; --n)
        found = find(base + u'-' + QString::number(n).rightJustified(2, u'0'), false);
    // Relies on the search cursor still standing on the row where the scan stopped, whose ident
    // leads the head to the same reservation.
    return found && head().seek_fields({value(org), value(firm), by.get(q("ident"))}, db::seek_mode::exact);
}

void booking_import::impl::new_head(const QString& match)
{
    Q_UNUSED(match);
    db::cursor& h = head();
    h.append();
    // The configured defaults go in first, so the values set below win over them.
    fill_defaults(*reser_cfg, h, {});
    h.replace(q("org"), value(org));
    h.replace(q("firm"), value(firm));
    const xbase::date inquiry = booking_record::date_of(rec().value(q("date")));
    if (!inquiry.empty())
        h.replace(q("inquiry"), value(inquiry));
    h.replace(q("user"), value(state().user.g_user));
    h.replace(q("memo"), value::memo(QString()));
    h.replace(q("in_mail"), value::memo(text("mail_body")));
    h.replace(q("wdate"), value(now()));
    h.replace(q("cdate"), value(xbase::datetime()));
}

// The reservation number (counter "reg", stored at once under its lock, or drawn with the
// new guest's) and the identity.
void booking_import::impl::numbers()
{
    db::cursor& h = head();
    // The exchange empties the member, so a number drawn with the guest is used once at most. If
    // the head already has a number, no new one is drawn, and if a draw fails, the field stays
    // blank.
    std::optional<nelv::draw_result> drawn = std::exchange(reg_drawn, std::nullopt);
    if (h.text(q("reg")).trimmed().isEmpty()) {
        const nelv::draw_result r = drawn ? *drawn : reser_cfg->draw(q("reg"));
        if (r)
            h.replace(q("reg"), value(h.right_aligned(q("reg"), QString::number(r->to_int()))));
    }
    const QTime clock = os::clock::now().time();
    const long long ms = clock.msecsSinceStartOfDay();
    const QString digits = QString::number(ms).rightJustified(8, u'0').right(4);
    const QString number = (q("0000000") + text("regnr").trimmed()).right(7);
    // "I", the type, seven digits of the channel number, the last four digits of the day's
    // milliseconds and the minute. With type "N", number "12345" and the time 10:05:07.250
    // (36307250 ms) this gives "IN0012345725005". A type longer than three characters pushes the
    // minute out of the 17 characters.
    const QString ident = (u'I' + text("type") + number + digits + QString::number(clock.minute()).rightJustified(2, u'0')).left(17);
    h.replace(q("ident"), value(ident));
}

// Prepayment, confirmation and expiry as the booking sends them, with their term rows.
void booking_import::impl::terms()
{
    db::cursor& h = head();
    const QString pinad = text("pinad");
    // The comma counts as a decimal point here as well, so "50,00" is 50. An amount of zero is
    // treated like none.
    const xbase::decimal amount = booking_record::decimal_of(pinad, u',');
    if (!pinad.isEmpty() && !amount.is_zero()) {
        h.replace(q("pinad1"), value(amount));
        h.replace(q("pinad1d"), value(booking_record::date_of(rec().value(q("pinadd")))));
        h.replace(q("pinad1c"), value(text("currency")));
        hq->dates(q("10"));
    }
    // This block and the next are skipped if the booking sends no text, so on a modified booking
    // the values already on the head stay.
    if (!text("st_conf").isEmpty()) {
        h.replace(q("st_conf"), value(text("st_conf")));
        h.replace(q("st_confd"), value(booking_record::date_of(rec().value(q("st_confd")))));
        hq->dates(q("05"));
    }
    if (!text("expire").isEmpty()) {
        h.replace(q("expirel"), value(true));
        h.replace(q("expire"), value(booking_record::date_of(rec().value(q("expire")))));
        hq->dates(q("25"));
    }
}

void booking_import::impl::stay_and_guests(const QString& match)
{
    db::cursor& h = head();
    // All three guest fields start with the selected guest; the steps below replace the
    // reservation guest and the invoice guest where the booking or the connection names another.
    const QString g = guest().on_row() ? guest().text(q("guest")) : QString();
    for (const char* f : {"guest_r", "guest_g", "guest_i"})
        h.replace(q(f), value(g));
    h.replace(q("match1"), value(match));
    h.replace(q("match2"), value(text("f_regnr")));
    const xbase::date arrival = booking_record::date_of(rec().value(q("arrival")));
    const xbase::date departure = booking_record::date_of(rec().value(q("depart")));
    h.replace(q("arrival"), value(at_time(arrival, text("arrivaltime"))));
    h.replace(q("departure"), value(at_time(departure, text("departtime"))));
    // Arrival on 30 May and departure on 2 June give 3 nights; if either date is empty the count
    // is 0.
    h.replace(q("nights"), value(xbase::decimal(arrival.empty() || departure.empty() ? 0 : departure - arrival)));
    // the reservation and invoice guests the booking or the connection name
    bool booked_for = true, billing = true;
    const QString r = booking_record::guest_number_of(text("guest_r"));
    if (!r.isEmpty() || !conn_text("guest_r").trimmed().isEmpty()) {
        h.replace(q("guest_r"), value(r.isEmpty() ? conn_text("guest_r") : r));
        booked_for = false;
    }
    // The agent's guest number is the first ten characters of its "tagent" entry. It comes after
    // the step above and so wins over the booking's and the connection's guest_r; setting
    // guest_key also keeps both guest steps at the end from running.
    if (!text("tagent").isEmpty())
        if (const std::optional<QString> agent = control(q("tagent"), text("tagent")); agent && !agent->left(10).trimmed().isEmpty()) {
            h.replace(q("guest_r"), value(booking_record::guest_number_of(agent->left(10))));
            guest_key = true;
        }
    const QString i = booking_record::guest_number_of(text("guest_i"));
    if (!i.isEmpty() || !conn_text("guest_i").trimmed().isEmpty()) {
        h.replace(q("guest_i"), value(i.isEmpty() ? conn_text("guest_i") : i));
        billing = false;
    }
    if (!guest_key) {
        if (billing)
            billing_guest();
        if (booked_for)
            booked_for_guest();
    }
}

// A new booking's guarantee, user fields, card token and colours.
void booking_import::impl::new_fields()
{
    db::cursor& h = head();
    // The first text that is not blank wins: the booking's guarantee, then the connection's, then
    // "restid".
    for (const QString& g : {text("guarantee"), conn_text("guarantee"), text("restid")})
        if (!g.trimmed().isEmpty()) {
            h.replace(q("guarantee"), value(g));
            break;
        }
    // For ruser01 to ruser07 the booking's own text goes before the connection's; with neither,
    // the default from new_head() stays.
    for (int n = 1; n <= 7; ++n) {
        const QString f = q("ruser0") + QString::number(n);
        const QString v = rec().text(f);
        if (!v.isEmpty())
            h.replace(f, value(v));
        else if (!conn().text(f).trimmed().isEmpty())
            h.replace(f, conn().get(f));
    }
    if (!text("pinadi").isEmpty())
        h.replace(q("pinadi"), value(text("pinadi")));
    // The colours count only as a pair: if one of the booking's two is missing or no whole number,
    // both come from the connection, and only if neither of those is zero.
    const std::optional<long long> bg = booking_record::integer_of(text("bgcolor")), fg = booking_record::integer_of(text("fgcolor"));
    if (bg && fg) {
        h.replace(q("color"), value(q("00")));
        h.replace(q("bgcolor"), value(xbase::decimal(*bg)));
        h.replace(q("fgcolor"), value(xbase::decimal(*fg)));
    } else if (!conn().number(q("bgcolor")).is_zero() && !conn().number(q("fgcolor")).is_zero()) {
        h.replace(q("color"), value(q("00")));
        h.replace(q("bgcolor"), conn().get(q("bgcolor")));
        h.replace(q("fgcolor"), conn().get(q("fgcolor")));
    }
}

// What a new and a modified booking both set: the cancellation period, the group marker, the
// origin and promotion fields.
void booking_import::impl::shared_fields()
{
    db::cursor& h = head();
    // Capped at 99, so "120" is stored as 99; a text that is no whole number leaves the field
    // alone.
    if (const std::optional<long long> cxl = booking_record::integer_of(text("cxl")))
        h.replace(q("cancelw"), value(xbase::decimal(std::min<long long>(*cxl, 99))));
    // The entry with the blank key holds the smallest group size in its first three characters.
    // With "10 ", 12 persons with children give the marker "GY" and 4 persons without give "I ".
    // The marker is then looked up in the same table for the text to store. A blank limit reads as
    // 0.
    if (const std::optional<QString> limit = control(q("ruser01web"), QString())) {
        const std::optional<long long> per = booking_record::integer_of(text("per"));
        const bool group = per.value_or(0) >= limit->left(3).trimmed().toLongLong();
        const QString marker = QString(group ? u'G' : u'I') + (text("children") == u"Y" ? u'Y' : u' ');
        if (const std::optional<QString> m = control(q("ruser01web"), marker); m && !m->trimmed().isEmpty())
            h.replace(q("ruser01"), value(m->left(10)));
    }
    // the fields named by the pseudo-fields' defaults; only text columns of the head
    for (const auto& [property, key] : {std::pair{"fromd", "fromd"}, {"pcode", "promotioncode"}, {"psubcode", "promotionsubcode"}}) {
        const QString field = reser_cfg->default_value(q(property), value(QString())).text().trimmed().toLower();
        // has() tells an absent key from an empty one: a key sent with an empty text does
        // overwrite the field.
        if (reser_cfg->default_st && !field.isEmpty() && rec().has(q(key)) && is_head_text(field))
            h.replace(field, value(text(key)));
    }
}

// The channel's rate code into the two fields the blank entry of cratecode1 names.
void booking_import::impl::rate_code()
{
    const QString code = text("cratecode1");
    if (code.isEmpty())
        return;
    const std::optional<QString> names = control(q("cratecode1"), QString());
    if (!names)
        return;
    const std::optional<QString> values = control(q("cratecode1"), code);
    for (int part = 0; part < 2; ++part) {
        // Names and values are laid out alike, ten characters for each part: 0 to 9 belong to the
        // first field, 10 to 19 to the second. A part without a value of its own gets the
        // channel's code itself.
        const QString field = names->mid(part * 10, 10).trimmed().toLower();
        if (field.isEmpty() || !is_head_text(field))
            continue;  // a configured name that is no text column of the head is passed over
        QString v = values ? values->mid(part * 10, 10) : QString();
        if (v.trimmed().isEmpty())
            v = code;
        head().replace(field, value(v));
    }
}

QString booking_import::impl::board_type()
{
    QString board;
    for (const QVariant& v : rec().values(q("board_type"))) {
        const QString b = v.toString();
        if (b.trimmed().isEmpty())
            continue;
        // The same board may be repeated; a second, different one is reported, and the empty
        // result leaves the path without a board from here.
        if (board.isEmpty()) {
            board = b;
        } else if (b != board) {
            reser_error(import_error::more_than_one_board_type);
            return {};
        }
    }
    return board;
}

void booking_import::impl::board_per_night()
{
    // Two characters per night. Up to two characters describe a single board, which needs no rows
    // per night.
    const QString multi = xbase::rtrim(text("boardtypemulti"));
    if (multi.size() <= 2)
        return;
    db::cursor& p = path();
    p.replace(q("boardtype"), value(multi.left(2)));
    head().replace(q("boardstore"), value(q("Y")));
    hq->boardrecords();
    const xbase::date arrival = p.day(q("arrival")), departure = p.day(q("departure"));
    db::cursor& bo = t("s_reser_bo");
    for (xbase::date day = arrival; !day.empty() && day <= departure; day = day.add_days(1)) {
        // The departure day has no night of its own, except for a stay that arrives and departs on
        // the same day.
        if (day == departure && departure != arrival)
            break;
        const long long night = day - arrival + 1;
        // Night n begins at 2n - 2. In "HBBB  FB" night 3 is blank and keeps the board its row
        // has, and night 4 reads "FB" at offset 6. Nights past the end of the text are skipped
        // likewise.
        QString b = multi.mid(int(2 * night - 2), 2);
        if (night == 1)
            b = multi.left(2);
        else if (b.trimmed().isEmpty())
            continue;
        if (bo.seek_fields({value(org), value(firm), p.get(q("ident")), p.get(q("position")), value(day), value(q("0001"))},
                           db::seek_mode::exact))
            bo.replace(q("boardtype"), value(b));
    }
}

void booking_import::impl::reservation_type()
{
    db::cursor& h = head();
    const QString alt = conn_text("altregcode");
    if (!alt.trimmed().isEmpty() && h.text(q("regcode")) == alt)
        return;  // an allocation error of the earlier steps gave it the alternative type
    // The connection's type is only the fallback; a type sent with the booking replaces it at
    // once.
    h.replace(q("regcode"), value(conn_text("regcode")));
    if (!text("regcode").isEmpty())
        h.replace(q("regcode"), value(text("regcode")));
}

// The automatic room allocation by the template of the unit, the room type or the booking.
void booking_import::impl::allocate()
{
    db::cursor& h = head();
    db::cursor& p = path();
    // The template is chosen in this order: the path's rt_name, the template the booking names,
    // that of the first requested room type, and the connection's configured one. Nothing is
    // allocated if both template1 and rt_name are blank, or if the head's store is not "Y".
    QString tpl = p.text(q("rt_name")).trimmed();
    if ((conn_text("template1").trimmed().isEmpty() && tpl.isEmpty()) || h.text(q("store")) != u"Y")
        return;
    const int types = framework::room_type_count(state().inst.g_rtex);
    int requested = 0;
    for (int i = 0; i < types; ++i)
        if (p.number(q("rtr") + QString::number(i + 1)) > xbase::decimal(0)) {
            // requested counts every room type asked for, but only the first one found supplies a
            // template.
            if (requested++ == 0 && tpl.isEmpty())
                tpl = owner.select_template(QString(QChar::fromLatin1(room_type_codes[i]))).trimmed();
        }
    const QString named = text("template");
    if (!named.isEmpty() && p.text(q("rt_name")).trimmed().isEmpty())
        tpl = run.session().padded(q("s_roompa"), q("descript"), named).trimmed();  // a room template by its name
    if (tpl.isEmpty())
        tpl = configured_template();
    // The tests before allocate_by_template() keep it from being called, so for "*conflict", or
    // several room types without a named template, the path stays untouched.
    if (named == u"*conflict" || (requested > 1 && named.isEmpty()) || !allocate_by_template(tpl)) {
        no_room();
        return;
    }
    rooms_allocated = true;
    switch_type(conn_text("regcode"));
}

void booking_import::impl::switch_type(const QString& type)
{
    // The type changes only if the 16th character of the connection's "is_reser" entry is "Y";
    // regcodeuser() runs again only after a real change.
    const std::optional<QString> kind = control(q("is_reser"), conn_text("is_reser"));
    db::cursor& h = head();
    if (kind && kind->mid(15, 1) == u"Y" && h.text(q("regcode")) != type) {
        h.replace(q("regcode"), value(type));
        owner.regcodeuser();
    }
}

void booking_import::impl::no_room()
{
    tell_no_room();
    switch_type(conn_text("altregcode"));
}

void booking_import::impl::tell_no_room()
{
    // Kept apart from no_room() so that rooms_refused() can report the failure on a modification
    // without changing the type.
    run.add_reser_error(import_error::no_allocation, false);
    run.warning(QString::number(import_error::no_allocation));
}

void booking_import::impl::rooms_refused()
{
    // Undoes an allocation that had succeeded: the rooms go first, then the failure is recorded,
    // and the derivation comes last because it has to see the path without rooms.
    rooms_allocated = false;
    drop_rooms();
    if (change_list) {
        // a modification keeps its type and lists it with its other changes, as an
        // allocation that failed
        tell_no_room();
        change_list->lines += q(failed_allocation_line) + q("\r\n");
        write_change_list();
    } else {
        no_room();
    }
    // the day rows, allocation states and change log line derived again for the rooms
    // dropped and the type taken, as the derivation after a failed allocation makes them
    head().replace(q("history"), value::memo(log_before_final));
    hq->allpath({&f_hq::resdcreate, &f_hq::history});
}

QString booking_import::impl::configured_template()
{
    // Private is tested before mix, and a blank template2 or template3 falls through to the next
    // choice, at the end to template1.
    const db::cursor& p = path();
    if (p.logical(q("private")) && !conn_text("template2").trimmed().isEmpty())
        return conn_text("template2");
    if (p.logical(q("mix")) && !conn_text("template3").trimmed().isEmpty())
        return conn_text("template3");
    return conn_text("template1");
}

bool booking_import::impl::allocate_by_template(const QString& tpl)
{
    db::cursor& p = path();
    // The rooms the path holds (a modified booking's) go first, as the desk takes a path
    // apart before its automatic allocation: what the path is without them, its persons and
    // room types kept, is what a dropped allocation leaves.
    const f_roomres::auto_kept kept = rooms->auto_keep();
    rooms->cmd_del(false);
    for (const auto& [field, number] : kept.values)
        p.replace(field, value(number));
    // The state drop_rooms() returns to. An empty path_with_rooms means that no allocation has
    // succeeded yet.
    path_before_rooms = row_values(p);
    path_with_rooms.clear();
    std::array<xbase::decimal, 7> persons{};
    for (int i = 0; i < 6; ++i)
        persons[size_t(i)] = p.number(q("n") + QString::number(i + 1));
    persons[6] = p.number(q("number"));
    // Persons and bed pairs are copied before the second cmd_del(), since cmd_new() is to work
    // from the counts the path had until then.
    std::array<xbase::decimal, 3> pairs{p.number(q("d12")), p.number(q("d34")), p.number(q("d56"))};
    rooms->cmd_del(true);
    const QString used = text("rtypeused");
    if (rooms->cmd_new(persons, pairs, run.session().padded(q("s_roompa"), q("descript"), tpl), false, {}, std::nullopt,
                       used.isEmpty() ? std::nullopt : std::optional<QString>(used))) {
        p.replace(q("d12"), value(pairs[0]));
        p.replace(q("d34"), value(pairs[1]));
        p.replace(q("d56"), value(pairs[2]));
        // Taken after the pairs are written, so that they too count as the allocation's work and
        // are undone with it.
        path_with_rooms = row_values(p);
        return true;
    }
    drop_rooms();
    return false;
}

void booking_import::impl::drop_rooms()
{
    db::cursor& p = path();
    // Copied before cmd_del(), so that the comparison below sees what the later steps left and not
    // what the deletion changes.
    const std::vector<value> now = row_values(p);
    rooms->cmd_del(false);
    // what the allocation wrote goes back; what a later step wrote (the genius text) stays
    for (int i = 0; i < p.field_count(); ++i)
        if (p.def().field(i).name != u"pkey") {
            // A field still holding the allocation's value goes back; one changed since then
            // stays. If the allocation wrote "101" and the field still reads "101", the earlier
            // value returns. After a failed allocation there is nothing to compare with and every
            // field but pkey goes back.
            const bool allocated = path_with_rooms.empty() || now[size_t(i)] == path_with_rooms[size_t(i)];
            p.replace(i, allocated ? path_before_rooms[size_t(i)] : now[size_t(i)]);
        }
}

// Channel "BOO": the configured text for a booking whose message names the genius status.
void booking_import::impl::genius()
{
    if (conn_text("in_type").trimmed() != u"BOO" || !head().text(q("in_mail")).contains(q("genius status")))
        return;
    const std::optional<QString> field = control(q("in_genius"), q("field"));
    if (!field)
        return;
    const std::optional<QString> given = control(q("in_genius"), q("text"));
    const QString txt = given && !given->trimmed().isEmpty() ? given->trimmed() : q("Genius");
    const QString target = field->trimmed().toLower();
    if (target == u"s_reser.memo") {
        const QString memo = head().text(q("memo"));
        head().replace(q("memo"), value::memo((memo.isEmpty() ? txt : memo + q("\r\n") + txt) + q("\r\n")));
    } else if (target.size() == 15 && target.startsWith(q("s_reser.ruser0")) && target[14] >= u'1' && target[14] <= u'7') {
        head().replace(target.mid(8), value(txt.left(10)));
    } else {
        const QString info = xbase::rtrim(path().text(q("pathinfo")).left(40));
        path().replace(q("pathinfo"), value(info.isEmpty() ? txt : info + u' ' + txt));
    }
}

// The booked package on the head when no invoice positions were made.
void booking_import::impl::package()
{
    // Read before the first group is entered, as reading inside an article would find only that
    // article's entries.
    const QString currency = channel_currency(text("currency"));
    db::cursor& h = head();
    booking_record& r = rec();
    while (r.enter_group(q("article"))) {
        const QString pack = r.text(q("res_package"));
        const xbase::decimal price = booking_record::decimal_of(r.text(q("summe")));
        if (pack.trimmed().isEmpty())
            continue;
        // The first package fills the fields, and the same one again overwrites them with its
        // later name and price. A different one turns the head to "*SPLIT" without price; as no
        // ordinary package equals that, a series A, B, A stays split.
        if (h.text(q("inclusive")).trimmed().isEmpty() || xbase::rtrim(h.text(q("inclusive"))) == xbase::rtrim(pack)) {
            h.replace(q("inclusive"), value(pack));
            h.replace(q("incdes"), value(r.text(q("name")).replace(q("\r\n"), q(" "))));
            h.replace(q("incprice"), value(price));
            h.replace(q("incpricec"), value(currency));
        } else {
            h.replace(q("inclusive"), value(q("*SPLIT")));
            h.replace(q("incdes"), value(QString()));
            h.replace(q("incprice"), value(xbase::decimal()));
            h.replace(q("incpricec"), value(QString()));
        }
    }
    r.leave_group();
}

}  // namespace engines::sync

namespace engines::sync {

// Hostelworld: the booker, the amounts and, per night of the connection's allotment, the
// persons and rooms of each slot, in front of the mail text; the persons of the first night
// become the booking's per and its male and female beds.
void booking_import::impl::hostelworld_info()
{
    if (run.server_type() != u"howo")
        return;
    const QString crlf = q("\r\n"), cur = text("cur");
    QString info = text("firstname") + u' ' + text("lastname") + crlf + q("Total Amount: ") + cur + u' ' + text("total-amount") + crlf +
                   q("Deposit Paid: ") + cur + u' ' + text("discount") + crlf + q("DUE ON ARRIVAL: ") + cur + u' ' +
                   text("balance-due") + crlf + crlf;
    db::session& s = run.session();
    if (!s.is_open(q("w_quota_reg")))
        s.open(q("s_quota"), q("w_quota_reg"), db::buffering::none).set_order(q("reg"));
    db::cursor& quota = s.at(q("w_quota_reg"));
    quota.refresh();
    const QString reg = conn_text("reg");
    // Without the connection's allotment row the slots have no bed counts or kinds, so only the
    // booker and the amounts go in front of the mail.
    if (!reg.trimmed().isEmpty() && quota.seek_fields({value(org), value(firm), value(reg)}, db::seek_mode::exact)) {
        long long sum = 0, male = 0, female = 0;
        bool first = true;
        for (const QVariant& entry : rec().values(q("quota"))) {
            // An entry is a date followed by up to twelve slot counts, parted by blanks.
            const QStringList parts = entry.toString().split(u' ', Qt::SkipEmptyParts);
            if (parts.isEmpty())
                continue;
            info += xbase::dtoc(booking_record::date_of(parts[0]), s.settings()) + crlf;
            for (int slot = 1; slot <= 12 && slot < parts.size(); ++slot) {
                // Booked persons arrive as negative numbers: in "2024-05-01 0 -2" slot 2 has 2
                // persons, described by the columns ending in 1, as these count from 0. A count
                // that is no whole number is taken as 0.
                const long long persons = -booking_record::integer_of(parts[slot]).value_or(0);
                if (persons == 0)
                    continue;
                const QString n = QString::number(slot - 1), kind = quota.text(q("rtypehw") + n);
                info += q("Persons: ") + QString::number(persons) + crlf + QString::number(quota.number(q("bed") + n).to_int()) + q(" Bed ") +
                        xbase::rtrim(reser_cfg->code_descript(q("rtypehw"), value(kind))).trimmed() +
                        (quota.logical(q("ensuite") + n) ? q(" Ensuite") : QString()) + crlf;
                // Only the first night is summed, as the same persons would otherwise be counted
                // again for each further night.
                if (first) {
                    sum += persons;
                    male += kind.trimmed() == u"4" ? persons : 0;
                    female += kind.trimmed() == u"5" ? persons : 0;
                }
            }
            info += crlf;
            first = false;
        }
        // Appended at the end of the record, while value() returns a key's first entry: a "per"
        // the booking itself sent is still the one read.
        rec().add(q("per"), QString::number(sum));
        // The beds are split only if every person is in a male or female room: 3 and 2 of 5 give
        // both entries, but with a sixth person in another kind of room neither is added.
        if (male != 0 && sum == male + female)
            rec().add(q("rtype2,1"), QString::number(male));
        if (female != 0 && sum == male + female)
            rec().add(q("rtype2,2"), QString::number(female));
    }
    head().replace(q("in_mail"), value::memo(info + head().text(q("in_mail"))));
}

}  // namespace engines::sync
