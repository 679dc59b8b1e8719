/*
 * Turns the service's answer into buffered card and path changes and saves them together at the
 * end. create_roomkeys parses the answer and feeds the bookings of the connection's block to one
 * roomkeys object, which reads their keys, updates or appends a card for each and marks its path.
 * Both tables sit in one buffered store, so a return before store() leaves the cards and paths
 * unsaved. Issue times are converted while a key is read, because they are part of how a card is
 * recognised.
 */
#include "engines/sync/roomkeys_import.h"

#include <vector>

#include "engines/common/id_counter.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/run_context.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/web_service_answer.h"

namespace engines::sync {

namespace {

using web_service::element;
using xbase::decimal;
using xbase::value;

using xbase::s;

// One key as read from the answer, in the form the card stores; position and bed are 0 when their
// text is not a number.
struct key {
    int position = 0;
    value issued, arrival, departure;
    QString room;
    int bed = 0;
};

key read_key(const element& e, const QTimeZone& zone)
{
    key k;
    k.position = e.value(s("position")).trimmed().toInt();
    k.issued = issued_local(e.value(s("issued")), zone);
    k.room = e.value(s("room"));
    k.bed = e.value(s("bed")).trimmed().toInt();
    k.arrival = web_service::datetime_of(e.value(s("arrival")));
    k.departure = web_service::datetime_of(e.value(s("departure")));
    return k;
}

class roomkeys {
public:
    explicit roomkeys(run_context& run)
        : run_(run),
          store_(run, {{s("wrk_card"), s("s_card"), {}}, {s("wrk_reser_p"), s("s_reser_p"), {}}}),
          cards_(store_.at(s("wrk_card"))),
          paths_(store_.at(s("wrk_reser_p"))),
          counter_(run.session())
    {
        db::session& ses = run.session();
        // Ordered by lkey because check_in seeks the head by org, firm and ident; the head is only
        // sought and locked here, no field of it is written.
        if (!ses.is_open(s("wrk_reser")))
            ses.open(s("s_reser"), s("wrk_reser"), db::buffering::none).set_order(s("lkey"));
    }
    ~roomkeys() { run_.session().close(s("wrk_reser")); }

    // False when a card number could not be drawn; failure() says why.
    bool booking(const element& b, const QTimeZone& zone);
    const framework::outcome& failure() const { return failure_; }
    bool store(const std::optional<decimal>& regnr) { return store_.store(s("s_card"), regnr); }

private:
    bool card(const QString& org, const QString& firm, const QString& ident, const key& k);
    void check_in(const QString& org, const QString& firm, const QString& ident, int position);

    run_context& run_;
    // Must stay declared above cards_ and paths_: members are built in declaration order, and both
    // references are taken out of this store.
    web_service::buffered_store store_;
    db::cursor& cards_;
    db::cursor& paths_;
    engines::common::id_counter counter_;
    framework::outcome failure_;
};

bool roomkeys::booking(const element& b, const QTimeZone& zone)
{
    // Padded by column, so that the values can serve as key parts and be compared with the text of
    // a stored card.
    const QString org = cards_.padded(s("org"), b.value(s("org"))), firm = cards_.padded(s("firm"), b.value(s("firm")));
    const QString ident = cards_.padded(s("ident"), b.value(s("ident")));
    std::vector<key> keys;
    // A booking without a cards element leaves the list empty and counts as handled.
    if (const element* c = b.find(s("cards")))
        for (const element& k : c->children)
            keys.push_back(read_key(k, zone));
    for (const key& k : keys) {
        if (!card(org, firm, ident, k))
            return false;
        // Position 0 means the key names no path: its card is kept and no path is touched.
        if (k.position > 0)
            check_in(org, firm, ident, k.position);
    }
    return true;
}

bool roomkeys::card(const QString& org, const QString& firm, const QString& ident, const key& k)
{
    const QString room = cards_.padded(s("room"), k.room);
    bool found = false;
    // The scan stops at the first match, so the cursor stands on the card that the replaces below
    // write to.
    cards_.scan_key({value(org), value(firm), value(ident)}, [&](db::cursor& c) {
        found = c.text(s("room")) == room && c.number(s("bed")).to_int() == k.bed &&
                c.stamp(s("issued")) == k.issued.as_datetime();
        return !found;
    });
    const value now(os::clock::now_value());
    if (found) {
        cards_.replace(s("cdate"), now);
    } else {
        // A number is drawn for a new card alone; a key that comes again uses up none.
        const engines::common::id_counter::drawn n = counter_.get(s("s_card"));
        if (!n) {
            failure_ = n.failure;
            return false;
        }
        cards_.append({{cards_.index_of(s("org")), value(org)},
                       {cards_.index_of(s("firm")), value(firm)},
                       {cards_.index_of(s("ident")), value(ident)},
                       {cards_.index_of(s("counter")), value(engines::common::id_counter::as_text(*n))},
                       {cards_.index_of(s("room")), value(room)},
                       {cards_.index_of(s("bed")), value(k.bed)},
                       {cards_.index_of(s("issued")), k.issued},
                       {cards_.index_of(s("wdate")), now}});
    }
    // Written for a known card as well as a new one, so a key that comes again with a later
    // departure moves the stored one.
    cards_.replace(s("arrival"), k.arrival);
    cards_.replace(s("departure"), k.departure);
    cards_.replace(s("user"), value(s("*mobile")));
    return true;
}

void roomkeys::check_in(const QString& org, const QString& firm, const QString& ident, int position)
{
    db::cursor& head = run_.session().at(s("wrk_reser"));
    head.refresh();
    // A reservation that is not found or cannot be locked ends the check-in without a message; the
    // card buffered before it stays, and the booking goes on.
    if (!head.seek_fields({value(org), value(firm), value(ident)}, db::seek_mode::exact) || !head.lock())
        return;
    // expected paths only: one in web check-in, checked in or out keeps its state
    if (paths_.seek_fields({value(org), value(firm), value(ident), value(position)}, db::seek_mode::exact) &&
        paths_.text(s("checkio")).trimmed().isEmpty())
        paths_.replace(s("checkio"), value(s("1")));
    head.unlock();
}

}  // namespace

xbase::value issued_local(const QString& utc, const QTimeZone& zone)
{
    // Nineteen characters are exactly "2024-07-01T22:30:00"; a fraction or a zone mark behind them
    // is cut off, so the text parses without a zone of its own.
    QDateTime t = QDateTime::fromString(utc.trimmed().left(19), Qt::ISODate);
    if (!t.isValid())
        return value(xbase::datetime());
    // Declares the parsed digits to be UTC without shifting them; the next step does the shift.
    // 2024-07-01T22:30:00 becomes 2024-07-02 00:30:00 for Europe/Berlin, so the date can change
    // too.
    t.setTimeZone(QTimeZone::utc());
    const QDateTime local = t.toTimeZone(zone);
    // Rebuilt from bare date and time, so the wall time is stored with no zone attached.
    return value(xbase::datetime::from_qdatetime(QDateTime(local.date(), local.time())));
}

int create_roomkeys(run_context& run, const QString& answer)
{
    const std::optional<element> root = web_service::parse_answer(run, answer, web_service::answer_limit);
    if (!root)
        return -1;
    const web_service::block_bookings bookings = web_service::bookings_of_block(run, *root, s("door keys"));
    // Leaves before the roomkeys object opens any table.
    if (bookings.all == 0)
        return 0;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    roomkeys r(run);
    for (const element* b : bookings.own) {
        if (!r.booking(*b, zone)) {
            // no card without its number: the buffers go unsaved and the answer comes again
            if (const db::error* e = r.failure().store_error())
                run.warning(s("Door keys of Ref.No. ") + b->value(s("regnr")).trimmed() +
                            s(" not stored, the database refused the card number: ") + e->message() +
                            s(". The answer comes again."));
            else
                run.error(0, in_error::counter_refused, s("s_card"), b->value(s("regnr")).trimmed());
            return -1;
        }
    }
    // The result is the count of the whole answer, not of the bookings in own, and it is given
    // only once the save succeeded.
    return r.store(bookings.regnr) ? int(bookings.all) : -1;
}

}  // namespace engines::sync
