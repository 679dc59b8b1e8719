/*
 * Books a movement of money or goods out of one desk, into another, or between two desks, and
 * finds the desks that can take part. The transaction code decides which sides exist and whether
 * an amount or an article moves. Booking checks the desks, fills one desk_event for one or both
 * sides and passes it to the shared booking step, which calls back to write a head and a line per
 * side and then to place the signatures. The numbers that come back are sorted into giving and
 * receiving, and the query at the end uses them to show the booked lines.
 */
#include "engines/money/desk_movement.h"

#include <memory>

#include "data/schema_loader.h"
#include "engines/common/code_slots.h"
#include "engines/money/desk_shift.h"
#include "engines/money/fiscal_de.h"
#include "engines/money/fiscal_de_signer.h"
#include "engines/money/journal_codes.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::money {

using xbase::decimal;
namespace tc = journal::transact;

namespace {
using xbase::s;
}  // namespace

// A blank code counts as a money movement, so callers may leave it out.
bool desk_movement::moves_money(const QString& transact)
{
    const QString t = transact.trimmed();
    return t.isEmpty() || t == tc::money_moved;
}

bool desk_movement::has_giving_side(const QString& transact) { return transact.trimmed() != tc::goods_received; }

// Together with has_giving_side this leaves three cases: goods received have just a receiving
// desk, goods returned just a giving one, and other codes, blank included, have both.
bool desk_movement::has_receiving_side(const QString& transact) { return transact.trimmed() != tc::goods_returned; }

QString desk_movement::process_type(const QString& transact)
{
    return moves_money(transact) ? s("Kassenbeleg-V1") : s("SonstigerVorgang");
}

// The amount keeps its sign: the giving desk passes it negative, the receiving desk positive. For
// goods the amount is ignored and a fixed word is returned.
QString desk_movement::process_data(const QString& transact, const decimal& amount)
{
    if (!moves_money(transact))
        return s("Warenbewegung");
    // Five gross amounts by VAT class, the whole amount in the last (not taxable) one, then
    // its payment in cash.
    const QString a = fiscal_de::amount(amount);
    return s("Beleg^0.00_0.00_0.00_0.00_") + a + u'^' + a + s(":Bar");
}

QString desk_movement::other_side(const QString& desk, long long receipt)
{
    // the desk as the line stores its own (jposno), the receipt number as its jinvno
    static const int desk_w = data::schema_loader::declared_width(s("s_journal"), s("jposno"));
    static const int receipt_w = data::schema_loader::declared_width(s("s_journal"), s("jinvno"));
    // Both parts are padded to their declared widths, desk to the right and receipt to the left,
    // so the receipt starts at the same position whatever the length of the desk code.
    return xbase::padr(desk, desk_w) + xbase::padl(QString::number(receipt), receipt_w);
}

// Desk "K1" with receipt 42 shows as "K1/00000042"; a number longer than eight digits is not cut.
QString desk_movement::shown_receipt(const QString& desk, long long receipt)
{
    return desk.trimmed() + u'/' + QStringLiteral("%1").arg(receipt, 8, 10, QLatin1Char('0'));
}

QString desk_movement::workstation_desk(nelv& n, const framework::globals& g)
{
    const QString pos = g.run.g_pos, user = g.user.g_userpos;
    // The most specific key wins. With g_pos "0012" and g_userpos "03" the keys tried are "0012
    // 03", then "0012", then four blanks and "03". The desk is the first three characters of the
    // entry found; no entry gives an empty text.
    for (const QString& code : {pos + u' ' + user, pos, QStringLiteral("    ") + user})
        if (n.code(s("pos"), xbase::value(code)))
            return n.control().left(3).trimmed();
    return {};
}

// Empty means the desk is blank or not in the list "posd"; a listed desk without a safe of its own
// is its own safe.
QString desk_movement::safe_of(nelv& n, const QString& desk)
{
    if (desk.trimmed().isEmpty() || !n.code(s("posd"), xbase::value(desk.trimmed())))
        return {};
    const QString safe = common::posd_control(n.control()).safe_desk();
    return safe.isEmpty() ? desk.trimmed() : safe;
}

QStringList desk_movement::receiving_desks(nelv& n, const QString& giving, const QString& list)
{
    const QString from = giving.trimmed();
    QString control;
    if (!from.isEmpty() && n.code(s("posd"), xbase::value(from)))
        control = n.control();
    const common::posd_control posd(control);
    QStringList out;
    // Slot 0 is the safe, so it is offered ahead of the further desks. The giving desk, repeated
    // desks and desks that `list` does not hold are left out.
    for (int k = 0; k <= common::posd_control::further_count; ++k) {
        const QString desk = posd.trimmed(k == 0 ? common::posd_control::possafe : common::posd_control::further_slot(k));
        if (desk.isEmpty() || desk == from || out.contains(desk))
            continue;
        if (n.code(list, xbase::value(desk)))
            out << desk;
    }
    return out;
}

desk_movement::booked desk_movement::book(const request& r)
{
    booked out;
    const QString code = r.transact.trimmed();
    const bool gives = has_giving_side(code), receives = has_receiving_side(code), money = moves_money(code);
    out.giving = gives ? r.giving.trimmed() : QString();
    out.receiving = receives ? r.receiving.trimmed() : QString();
    const auto refuse = [&](const char* why, const char* reason = nullptr, QStringList values = {}) {
        out.outcome.told = framework::outcome::refusal(s(why), std::move(values));
        if (reason)
            out.outcome.told.because(s(reason));
        return out;
    };
    // A side the code has needs a desk of the desk list (the shared desk is none): nothing is
    // booked and no counter row is made.
    const auto listed = [](const QString& d) { return desk_shift::is_desk(d) && d != desk_shift::shared_desk(); };
    // Checked before the event is built, on trimmed codes; a side the movement lacks is empty by
    // now and is not tested.
    if ((gives && !listed(out.giving)) || (receives && !listed(out.receiving)))
        return refuse("msgbox1105");
    if (gives && receives && out.giving == out.receiving)
        return refuse("msgbox15", "msgbox1520", {out.giving});
    if (!money && xbase::rtrim(r.article).isEmpty())
        return refuse("msgbox15", "msgbox1521");

    db::cursor& h = s_.at(s("s_jhead"));
    db::cursor& j = s_.at(s("s_journal"));
    const framework::globals& g = booking_.state();
    const QString house_currency = g.inst.g_currency;
    // A goods movement carries no money: its amounts stay 0 and its currency is the house's,
    // whatever the request says.
    const QString currency = money ? r.currency : house_currency;
    const decimal amount = money ? r.amount : decimal();
    const decimal eamount = money ? n_.exchange(amount, currency, house_currency) : decimal();
    // Stays blank when the house amount is 0, which includes every goods movement.
    const QString cash_account = eamount.is_zero() ? QString() : house_field(s_, "account_ca");
    const bool german = house_field(s_, "sigcreate").trimmed() == u"6";

    // The first desk of the event is the giving one, or the receiving one when nothing gives. The
    // write and the reading of the numbers below rely on this order.
    desk_event e = house_event(s_, gives ? out.giving : out.receiving, code,
                               g.inst.g_aopenpos == u"Y" ? desk_event::closed_desk::reopen : desk_event::closed_desk::refuse);
    e.second_desk = gives && receives ? out.receiving : QString();
    const bool signs = german;
    if (signs) {
        e.process_type = process_type(code);
        // Each desk signs its own view: moving 50 from one desk to another signs -50 for the giver
        // and 50 for the receiver.
        e.process_data = process_data(code, gives ? -amount : amount);
        if (!e.second_desk.isEmpty()) {
            e.second_process_type = process_type(code);
            e.second_process_data = process_data(code, amount);
        }
    }
    device_signing signing(booking_, n_, signs);

    // Filled by `write` and read by `place_signature`, which the booking step calls later. Index 0
    // is the first desk and 1 the second, as in the event.
    long long heads[2] = {0, 0};
    e.place_signature = [&](int side, const QString& signature) {
        // After the write the current head is the last one appended, so the head of the side being
        // signed must be selected first.
        h.go_record(heads[side]);
        h.replace(s("signature"), signature);
    };
    e.tables = {&h, &j};
    e.write = [&](const desk_numbers& nb) {
        struct side {
            QString desk;
            long long receipt, posting;
            QString jdayno, other;
            decimal amount, eamount;
            long long quantity;
        };
        std::vector<side> sides;
        const desk_numbers::other_desk& second = nb.second;
        if (gives && receives) {
            // Each side names the other's desk and receipt. If K1 gives under receipt 7 and K2
            // receives under receipt 9, the head of K1 refers to K2 and 9, that of K2 to K1 and 7.
            sides.push_back({nb.desk, nb.receipt, nb.posting, nb.jdayno, other_side(second.desk, second.receipt), -amount,
                             -eamount, -r.quantity});
            sides.push_back({second.desk, second.receipt, second.posting, second.jdayno, other_side(nb.desk, nb.receipt),
                             amount, eamount, r.quantity});
        } else if (gives) {
            sides.push_back({nb.desk, nb.receipt, nb.posting, nb.jdayno, QString(), -amount, -eamount, -r.quantity});
        } else {
            sides.push_back({nb.desk, nb.receipt, nb.posting, nb.jdayno, QString(), amount, eamount, r.quantity});
        }
        const xbase::datetime now = xbase::datetime::from_qdatetime(nb.at);
        const xbase::date day = xbase::date::from_qdate(nb.at.date());
        const QString booked_state = journal::state::booked.toString();
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const side& sd = sides[k];
            h.append();
            h.replace(s("org"), n_.owner().corg);
            h.replace(s("firm"), n_.owner().cfirm);
            // The posting number differs between the two sides, which keeps their identities apart
            // although the journal code is shared.
            h.replace(s("ident"), journal::desk_ident(sd.desk, nb.journal, sd.posting));
            h.replace(s("jnumber"), decimal(1));
            h.replace(s("transact"), code);
            h.replace(s("jinvno"), decimal(sd.receipt));
            h.replace(s("jaddress2"), sd.other);
            h.replace(s("jposno"), sd.desk);
            h.replace(s("jdayno"), sd.jdayno);
            h.replace(s("journal"), nb.journal);
            h.replace(s("journalno"), decimal(nb.journalno));
            h.replace(s("journalpno"), decimal(sd.posting));
            h.replace(s("currency"), currency);
            h.replace(s("amount"), sd.amount);
            h.replace(s("eamount"), sd.eamount);
            h.replace(s("ecurrency"), house_currency);
            h.replace(s("jstate"), booked_state);
            h.replace(s("jinv_date"), day);
            h.replace(s("user"), g.user.g_user);
            h.replace(s("wdate"), now);
            heads[k] = h.recno();

            // The head must be completely filled by now, since the line copies from its current
            // row, here also the currencies and signed amounts.
            append_line_of_head(j, h, {"currency", "amount", "eamount", "ecurrency"});
            j.replace(s("jtype"), journal::line_type::movement.toString());
            j.replace(s("jben_date"), day);
            j.replace(s("jbuilder"), journal::origin::generated.toString());
            j.replace(s("jbtext"), sd.other);
            if (!money) {
                j.replace(s("article"), r.article);
                j.replace(s("artd1"), r.artd1);
                j.replace(s("jquantity"), decimal(sd.quantity));
            }
            j.replace(s("account_j"), cash_account);
        }
        return QString();
    };
    out.outcome = booking_.book(e);
    // Receipts and postings are handed out for a stored booking only; after a refusal `out` holds
    // the desks and the reason.
    if (out.outcome) {
        const desk_numbers& nb = out.outcome.numbers;
        out.journal = nb.journal;
        out.journalno = nb.journalno;
        if (gives) {
            out.giving_receipt = nb.receipt;
            out.giving_posting = nb.posting;
        }
        if (gives && receives) {
            out.receiving_receipt = nb.second.receipt;
            out.receiving_posting = nb.second.posting;
        } else if (receives) {
            // Without a giving side the receiving desk was the event's first desk, so its numbers
            // are the main ones and not those in `second`.
            out.receiving_receipt = nb.receipt;
            out.receiving_posting = nb.posting;
        }
    }
    return out;
}

void desk_movement::open_booked(db::session& s, const QString& alias, const framework::house_key& house, const booked& b)
{
    const QString &org = house.org(), &firm = house.firm();
    using xbase::decimal;
    // The query takes two posting numbers. For a movement with one desk both placeholders get that
    // desk's number, so just its lines are found; with two desks the giving side comes first, as
    // it drew the lower number.
    s.query(alias,
            QStringLiteral("SELECT * FROM s_journal WHERE org = ? AND firm = ? AND journal = ? AND journalno = ? AND journalpno IN (?, ?) "
                           "ORDER BY journalpno"),
            std::vector<xbase::value>{xbase::value(org), xbase::value(firm), xbase::value(b.journal), xbase::value(decimal(b.journalno)),
                                      xbase::value(decimal(!b.giving.isEmpty() ? b.giving_posting : b.receiving_posting)),
                                      xbase::value(decimal(b.receiving.isEmpty() ? b.giving_posting : b.receiving_posting))});
}

}  // namespace engines::money
