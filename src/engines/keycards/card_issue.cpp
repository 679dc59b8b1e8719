/*
 * Writes the cards of one key through a door lock system, records them in `s_card`, and reads
 * cards back for display. `set_key` fixes the house, the reservation and the guest data shared by
 * its cards; `start` brings up the lock driver; after that `issue_card`, `issue_cards` and
 * `read_card` can work. The driver answers later, so each request is followed by `wait`, which
 * polls inside a nested event loop. The user interface stays alive meanwhile and may call `stop`
 * or `stop_waiting`, which is why the driver's release is put off until the wait has ended.
 * Windows and messages go through `host_`.
 */
#include "engines/keycards/card_issue.h"

#include <limits>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopedValueRollback>
#include <QTimer>

#include "data/schema_loader.h"
#include "framework/f_card.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::keycards {

using devices::locks::answer;
namespace locks = devices::locks;

namespace {

using values = std::vector<xbase::value>;

// An empty stamp becomes a null QDateTime, so "no time" stays recognisable to the drivers.
QDateTime qt(const xbase::datetime& t)
{
    return t.empty() ? QDateTime() : t.to_qdatetime();
}

}  // namespace

card_issue::card_issue(nelv& config, card_issue_host& host, const framework::globals& state)
    : n_(config), state_(state), host_(host)
{
}

card_issue::~card_issue() = default;

// Collects the card configuration into one plain struct, so that a driver can be made from it
// without access to the configuration itself.
locks::settings card_issue::read_settings(nelv& n)
{
    f_card f(n);
    locks::settings s;
    // Lower case matters, since the name is compared with "timelox" and "dialock" further down.
    s.system = f.get_card_conf(f_card::CARD_SYSTEM).trimmed().toLower();
    s.host = f.get_card_conf(f_card::CARD_MACHINE).trimmed();
    s.encoder_address = f.get_card_conf(f_card::CARD_ENCODER_ADDRESS);
    s.room_or_beds = f.get_card_conf(f_card::CARD_USE_ROOM_OR_BEDS);
    s.port = f.get_card_conf(f_card::CARD_REMOTE_PORT);
    s.field6 = f.get_card_conf(f_card::CARD_USER_TIMEOUT);
    // The same setting is kept twice, above as the raw text and here as the number that
    // `user_timeout` makes of it.
    s.user_timeout_s = f.user_timeout();
    s.evva_start = f.get_card_conf(7);
    s.vc_user_type = f.get_card_conf(8);
    s.vc_user_group = f.get_card_conf(9);
    s.class_id = f.get_card_conf(f_card::CARD_CLASS_ID);
    s.vc_local_id = f.get_card_conf(12);
    s.additional = f.get_card_conf(f_card::CARD_ADDITIONAL_DATA);
    return s;
}

// Must run before cards are issued: the queries below use `house_` and `ident_`, and `card_of`
// starts from `context_`. Without a reservation or a guest the names stay empty.
void card_issue::set_key(const framework::house_key& house, const QString& ident, const QStringList& zone_names)
{
    house_ = house;
    ident_ = n_.session().padded(QStringLiteral("s_card"), QStringLiteral("ident"), ident);
    // Starts from nothing, so the guest of the previous key cannot end up on this key's cards when
    // the function returns early.
    context_ = {};
    context_.zone_names = zone_names;
    context_.user = state_.user.g_user;
    db::session& s = n_.session();
    QString guest;
    s.read_rows(QStringLiteral("SELECT match1, arrival, guest_g FROM s_reser WHERE org = ? AND firm = ? AND ident = ?"),
                {xbase::value(house_.org()), xbase::value(house_.firm()), xbase::value(ident_)}, [&](const values& v) {
                    context_.reservation = true;
                    context_.match1 = v[0].text();
                    context_.reservation_arrival = v[1].is_datetime() ? qt(v[1].as_datetime()) : QDateTime();
                    guest = v[2].text();
                    return false;
                });
    // a guest already in gets cards that open from now
    s.read_rows(QStringLiteral("SELECT checkio FROM s_reser_p WHERE org = ? AND firm = ? AND ident = ?"),
                {xbase::value(house_.org()), xbase::value(house_.firm()), xbase::value(ident_)}, [&](const values& v) {
                    context_.checked_in = v[0].is_text() && v[0].text().trimmed() == u"1";
                    // Stops at the first segment that is checked in: one is enough, and a later
                    // segment must not reset the flag.
                    return !context_.checked_in;
                });
    context_.guest_number = guest.isEmpty() ? data::schema_loader::blank_of(QStringLiteral("s_reser"), QStringLiteral("guest_r")) : guest;
    if (!context_.reservation || guest.trimmed().isEmpty())
        return;
    QString orgc = house_.org(), firmc = house_.firm();
    s.read_rows(QStringLiteral("SELECT orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"), {xbase::value(house_.org()), xbase::value(house_.firm())},
                [&](const values& v) {
                    // A house may keep its guests under another one. A blank `orgc` means the
                    // guest is looked up under the house itself.
                    if (!v[0].text().trimmed().isEmpty()) {
                        orgc = v[0].text();
                        firmc = v[1].text();
                    }
                    return false;
                });
    s.read_rows(QStringLiteral("SELECT firstname, lastname FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                {xbase::value(orgc), xbase::value(firmc), xbase::value(guest)}, [&](const values& v) {
                    context_.first_name = xbase::rtrim(v[0].text());
                    context_.last_name = xbase::rtrim(v[1].text());
                    return false;
                });
}

// Returns false without a message when no driver fits the settings; failures of a driver that
// exists are reported by the other overload.
bool card_issue::start(const locks::settings& s)
{
    s_ = s;
    auto system = devices::make_lock_system(s);
    if (!system)
        return false;
    return start(std::move(system));
}

// Takes over the driver, starts it and waits if the start is not finished at once. On failure the
// error is shown and no driver is kept, so `issue_card` and `read_card` return -1.
bool card_issue::start(std::unique_ptr<devices::lock_system> system)
{
    system_ = std::move(system);
    // The driver may have been handed in directly, so its own configuration replaces whatever `s_`
    // held.
    s_ = system_->config();
    // Set before `init_`, so that errors during the start can already be put into words. The
    // lambda holds `this`, and the driver is owned by this object.
    system_->code_text = [this](const QString& code) { return card_error_text(code); };
    system_->init_();
    // The signal only ends the loop. Whether the start worked is read from the state afterwards.
    if (system_->state() == devices::lock_system::start_state::pending) {
        QEventLoop loop;
        QObject::connect(system_.get(), &devices::lock_system::start_finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (system_->state() == devices::lock_system::start_state::started)
        return true;
    // These two fill #1 and #2 of the error text: host and class id for timelox, TCP host and port
    // for other systems.
    const QString host = s_.system == u"timelox" ? s_.host : s_.tcp_host();
    const QString detail = s_.system == u"timelox" ? s_.class_id : s_.port;
    // The error has to be fetched and shown before the reset, as it comes from the driver.
    generate_error(answer::error(system_->start_error()), locks::no_connection, host, detail, {}, false);
    system_.reset();
    return false;
}

// Without a running wait the driver goes at once. During a wait this call comes from inside the
// nested loop, where releasing the driver would pull it away from the poll still using it, so only
// a flag is set and `wait` does the release.
void card_issue::stop()
{
    if (loop_) {
        // the wait runs on the system: it ends first, the system after it
        end_after_wait_ = true;
        stop_waiting();
        return;
    }
    system_.reset();
}

// Has no effect when nothing is waiting. Otherwise `wait` returns `stopped`, unless a final answer
// came first.
void card_issue::stop_waiting()
{
    if (!loop_)
        return;
    // `quit` only asks the loop to end; `wait` looks at this flag once it is out of the loop.
    stop_wanted_ = true;
    loop_->quit();
}

// Calls `poll` until it gives a final answer, the time runs out or the user stops. It polls on the
// driver's `changed` signal and once a second besides. On return the driver may be gone, so
// callers must test `system_` before using it again.
answer card_issue::wait(const std::function<answer()>& poll)
{
    ++polls_;
    answer a = poll();
    // A driver that answers straight away needs no event loop.
    if (a.final())
        return a;
    QEventLoop loop;
    QTimer tick;   // time-outs and pauses also come as `changed`; this is a safety net
    QTimer limit;  // and this one for a driver whose wait would never end
    QElapsedTimer waited;
    waited.start();
    // The driver names its own longest wait; the margin lets it report its own time-out before
    // this one cuts in.
    const qint64 longest = system_->longest_wait_ms() + wait_margin_ms;
    bool busy = false;
    const auto again = [&] {
        // `busy` covers a poll that lets events run: a signal or tick arriving meanwhile would
        // otherwise start a second poll inside the first.
        if (busy || a.final())   // signals already queued when the answer came
            return;
        // Once over time the driver is not polled again, and the wait ends as a time-out.
        if (waited.elapsed() > longest) {
            a = answer::error(locks::hq_timeout);
            loop.quit();
            return;
        }
        // a poll that throws leaves the next tick its turn
        const QScopedValueRollback<bool> polling(busy, true);
        ++polls_;
        a = poll();
        if (a.final())
            loop.quit();
    };
    QObject::connect(system_.get(), &devices::lock_system::changed, &loop, again);
    QObject::connect(&tick, &QTimer::timeout, &loop, again);
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, again);
    tick.start(1000);
    // The 10 ms extra make sure the elapsed time is really above `longest` when this timer fires:
    // with 30000 it fires at about 30010, and the test in `again` holds. The cap keeps the value
    // within an int.
    limit.start(int(std::min<qint64>(longest + 10, std::numeric_limits<int>::max())));
    stop_wanted_ = false;
    // A set `loop_` is how `stop` and `stop_waiting` know that a wait is running. It points to a
    // local object, so it is cleared as soon as the loop ends.
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    // A final answer that came before the stop is kept; otherwise a card already written would be
    // treated as stopped and never recorded.
    if (stop_wanted_ && !a.final())
        a = answer::error(locks::stopped);
    stop_wanted_ = false;
    // Carries out the `stop` that arrived during the wait, now that no poll is using the driver.
    if (end_after_wait_) {
        end_after_wait_ = false;
        system_.reset();
        if (!a.final())
            a = answer::error(locks::stopped);
    }
    return a;
}

// The text from the code list in the installation's language, or an empty one, which the callers
// take as "no such text".
QString card_issue::card_error_text(const QString& code) const
{
    return n_.code_descript(QStringLiteral("card_error"), xbase::value(code), state_.inst.g_language).trimmed();
}

// Returns the text of a label row and, if asked, its caption. When the row does not exist, the
// text is empty and `caption` is left as it was. The label and the text belong to the row
// `readlabel` has just found, so they are read before another lookup.
QString card_issue::fc_text(const QString& row, QString* caption) const
{
    if (!n_.readlabel(QStringLiteral("FC"), row))
        return {};
    if (caption)
        *caption = n_.label();
    return xbase::rtrim(n_.c_label().text(QStringLiteral("errorm")));
}

// A message from the driver is used word for word. A code is looked up, its places #1 to #3 are
// filled and its number is added: code 12 with the text "No link to #1" and "desk" gives "No link
// to desk (#12)".
card_issue::shown card_issue::error_text(const answer& a, int default_errno, const QString& para1, const QString& para2,
                                         const QString& para3, bool card_encoding)
{
    QString message;
    if (a.is_message()) {
        message = a.text;
    } else {
        int errno_ = a.code;
        if (errno_ > 0)
            message = card_error_text(QString::number(errno_));
        if (message.isEmpty()) {
            // an error of its own without a text shows no other kind's text: the default
            // kind's only when it is a kind (code 0 is the refusal of future cards)
            if (default_errno > 0 || errno_ <= 0)
                message = card_error_text(QString::number(default_errno));
            // Without a code of its own the default's number is shown; a positive code keeps its
            // number even when no text was found for it.
            if (errno_ <= 0)
                errno_ = default_errno;
        }
        message = message.trimmed();
        const QString paras[3] = {para1, para2, para3};
        for (int i = 0; i < 3; ++i)
            message.replace(QStringLiteral("#%1").arg(i + 1), paras[i].trimmed());
        // Added after the places are filled, since "(#12)" itself contains "#1" and would be
        // changed by the loop above.
        message += QStringLiteral(" (#%1)").arg(errno_);
    }
    shown out;
    QString caption;
    if (card_encoding) {
        // Encoding errors are set into a frame text, with the message at #1. The built-in English
        // wording serves when the row is missing or has no text.
        const QString frame = fc_text(QStringLiteral("msgbox52"), &caption);
        if (!frame.isEmpty()) {
            out.text = frame;
            out.text.replace(QStringLiteral("#1"), message);
        } else {
            out.text = QStringLiteral("CARD ENCODING FAILED ") + message;
        }
    } else {
        // Only the caption of this row is used; its text is dropped.
        fc_text(QStringLiteral("msgbox50"), &caption);
        out.text = message;
    }
    out.caption = caption.isEmpty() ? QStringLiteral("ERROR") : caption;
    return out;
}

void card_issue::generate_error(const answer& a, int default_errno, const QString& para1, const QString& para2,
                                const QString& para3, bool card_encoding)
{
    const shown s = error_text(a, default_errno, para1, para2, para3, card_encoding);
    host_.show_error(s.caption, s.text);
}

// The name under which the lock system knows the room: `card_room` if the room has one, else the
// first six characters of the room number.
QString card_issue::lock_room(const QString& room, int bed) const
{
    QString lock;
    n_.session().read_rows(QStringLiteral("SELECT card_room FROM s_room WHERE org = ? AND firm = ? AND room = ?"),
                           {xbase::value(house_.org()), xbase::value(house_.firm()), xbase::value(n_.session().padded(QStringLiteral("s_room"), QStringLiteral("room"), room))},
                           [&](const values& v) {
                               lock = v[0].text().trimmed();
                               return false;
                           });
    if (lock.isEmpty())
        lock = room.left(6).trimmed();
    // Where cards go by bed, two digits are added: room 101 with bed 3 becomes "10103". The sign
    // is dropped and only the last two digits count, so bed 112 gives "12".
    if (s_.use_bed())
        lock += QStringLiteral("%1").arg(std::abs(bed) % 100, 2, 10, QLatin1Char('0'));
    return lock;
}

// Expects a name as `lock_room` makes it. Returns the bed count of the first room whose number
// begins with that name, or -1 when none does.
int card_issue::room_beds(const QString& room_number) const
{
    QString text = room_number;
    // Takes off the two bed digits, so "10103" is searched as "101".
    if (s_.room_or_beds.trimmed().startsWith(u'B'))
        text.chop(2);
    text = text.trimmed();
    int beds = -1;
    n_.session().read_rows(QStringLiteral("SELECT room, bed FROM s_room WHERE org = ? AND firm = ? ORDER BY room"),
                           {xbase::value(house_.org()), xbase::value(house_.firm())}, [&](const values& v) {
                               if (!v[0].text().startsWith(text))
                                   return true;
                               beds = int(v[1].number().to_int());
                               return false;
                           });
    return beds;
}

// Character `i` stands for column zone `i + 1`, the same layout that `issue_cards` builds from its
// query.
QString card_issue::zone_str(const db::cursor& c)
{
    QString z(40, u'0');
    for (int i = 0; i < 40; ++i)
        if (c.logical(QStringLiteral("zone%1").arg(i + 1)))
            z[i] = u'1';
    return z;
}

// Copies the cursor's current row. `issue_cards` fills the same struct from a query, so a new
// field has to be added in both places.
card_row card_issue::row_of(const db::cursor& c)
{
    card_row r;
    r.counter = c.text(QStringLiteral("counter"));
    r.room = c.text(QStringLiteral("room"));
    r.bed = int(c.number(QStringLiteral("bed")).to_int());
    r.departure = c.stamp(QStringLiteral("departure"));
    r.arrival = c.stamp(QStringLiteral("arrival"));
    r.zones = zone_str(c);
    r.selected = c.logical(QStringLiteral("selected"));
    // A card is open as long as it has no issue time.
    r.open = c.get(QStringLiteral("issued")).empty();
    return r;
}

// Lays the row's own values over the data shared by the key. The room is not filled in here,
// because its lock name needs a query; `issue_card` adds it.
locks::card card_issue::card_of(const card_row& c) const
{
    locks::card k = context_;
    k.bed = c.bed;
    k.departure = qt(c.departure);
    k.arrival = qt(c.arrival);
    k.zones = c.zones;
    k.now = os::clock::now();
    return k;
}

// Returns 0 only when the card was written and its row updated, and -1 in every other case,
// including a stop by the user. The row is marked only after the encoder has reported success, so
// a failed attempt leaves the card open for another try.
int card_issue::issue_card(const card_row& c)
{
    if (!system_)
        return -1;
    db::session& s = n_.session();
    // a card that is no longer open in the store (written meanwhile) is not written again
    bool open = false;
    // A row that has been deleted meanwhile is not found, leaves `open` false and is refused as
    // well.
    s.read_rows(QStringLiteral("SELECT issued FROM s_card WHERE org = ? AND firm = ? AND ident = ? AND counter = ?"),
                {xbase::value(house_.org()), xbase::value(house_.firm()), xbase::value(ident_), xbase::value(c.counter)}, [&](const values& v) {
                    open = v[0].empty();
                    return false;
                });
    if (!open)
        return -1;
    // a card for a stay that begins after the hotel day
    if (!c.arrival.empty() && c.arrival.to_date() > os::clock::hotel_day(state_.inst.g_hotelday) &&
        !card_error_text(QStringLiteral("0")).isEmpty()) {
        generate_error(answer::error(0), 0, c.room, {}, {}, true);
        return -1;
    }
    QString line1 = fc_text(QStringLiteral("msgbox51"), nullptr), line2 = fc_text(QStringLiteral("msgbox511"), nullptr);
    // Each line falls back on its own, so a missing second text shows the built-in one even when
    // the first exists.
    for (QString* l : {&line1, &line2}) {
        if (l->isEmpty()) {
            *l = QStringLiteral("INSERT CARD");
        } else {
            l->replace(QStringLiteral("#1"), c.room.left(6).trimmed());
            l->replace(QStringLiteral("#2"), QString::number(c.bed));
        }
    }
    host_.show_insert({}, line1, line2);
    // The window above shows the room number people know; the driver and the error messages below
    // get the lock system's name.
    const QString room = lock_room(c.room, c.bed);
    locks::card k = card_of(c);
    k.room = room;
    if (s_.system == u"dialock")
        k.room_beds = room_beds(room);
    const answer sent = system_->issue_card_(k);
    // The driver can turn the request down at once. The insert window is closed before the error
    // appears, and nothing is polled.
    if (sent.is_message() || sent.code > 0) {
        host_.close_insert();
        generate_error(sent, 0, room, {}, {}, true);
        return -1;
    }
    // Events run during this call, and a `stop` among them releases the driver, so the code after
    // it no longer touches `system_`.
    const answer a = wait([this] { return system_->poll_(); });
    host_.close_insert();
    // Code 0 counts as success only without a message, since a message is an error text of the
    // driver.
    if (a.code == 0 && !a.is_message()) {
        // One value for both `issued` and `cdate`. Clearing `selected` along with them takes the
        // card out of the next batch.
        const xbase::value now(os::clock::now_value());
        try {
            const long long rows =
                s.execute(QStringLiteral("UPDATE s_card SET selected = ?, issued = ?, user = ?, cdate = ? "
                                         "WHERE org = ? AND firm = ? AND ident = ? AND counter = ?"),
                          {xbase::value(false), now, xbase::value(state_.user.g_user), now, xbase::value(house_.org()),
                           xbase::value(house_.firm()), xbase::value(ident_), xbase::value(c.counter)});
            if (rows < 1) {
                // the row went meanwhile (another desk deleted it): the card is written all the same
                show_not_recorded(c, QStringLiteral("the card's row is gone"));
                return -1;
            }
        } catch (const db::error& e) {
            // the encoder wrote the card and its row could not take it: the card opens the door
            // while the list still shows it open, so no second one is made unknowingly
            show_not_recorded(c, e.message());
            // Still a failure for the caller although the card exists: it makes `issue_cards` end
            // the batch instead of writing more cards that may not be recorded either.
            return -1;
        }
        return 0;
    }
    if (!a.is_message() && a.code == locks::stopped)
        return -1;   // the user stopped the wait: the card stays open, nothing to tell
    generate_error(a, 0, room, {}, {}, true);
    return -1;
}

// Uses the installation's text if there is one, else the built-in sentence; both take the room,
// the bed and the cause.
card_issue::shown card_issue::not_recorded_text(const card_row& c, const QString& cause) const
{
    shown out;
    out.text = fc_text(QStringLiteral("msgbox53"), &out.caption);
    if (out.text.isEmpty())
        out.text = QStringLiteral("The card for room #1, bed #2 was written, but it could not be recorded: #3");
    out.text.replace(QStringLiteral("#1"), c.room.left(6).trimmed());
    out.text.replace(QStringLiteral("#2"), QString::number(c.bed));
    // The cause goes in last, so a "#1" or "#2" inside the store's own message is not taken for a
    // place to fill.
    out.text.replace(QStringLiteral("#3"), cause.trimmed());
    if (out.caption.isEmpty())
        out.caption = QStringLiteral("ERROR");
    return out;
}

void card_issue::show_not_recorded(const card_row& c, const QString& cause)
{
    const shown s = not_recorded_text(c, cause);
    host_.show_error(s.caption, s.text);
}

// With `current` just that card is issued, whether selected or not, and the result is 1 or 0.
// Without it all selected open cards of the key are issued in counter order and their number is
// returned.
int card_issue::issue_cards(const std::optional<card_row>& current)
{
    if (current)
        return current->open && issue_card(*current) == 0 ? 1 : 0;
    // All rows are read before the first card is written, because issuing changes `selected` and
    // `issued` in these same rows. `issue_card` checks again in the store whether a card is still
    // open.
    std::vector<card_row> rows;
    QStringList columns{QStringLiteral("counter"), QStringLiteral("room"), QStringLiteral("bed"), QStringLiteral("departure"),
                        QStringLiteral("arrival"), QStringLiteral("selected"), QStringLiteral("issued")};
    // The zones follow the seven fixed columns, so zone 1 is value 7 in the reader below. A column
    // added above moves that start.
    for (int i = 1; i <= 40; ++i)
        columns << QStringLiteral("zone%1").arg(i);
    n_.session().read_rows(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM s_card WHERE org = ? AND firm = ? AND ident = ? ORDER BY counter"),
                           {xbase::value(house_.org()), xbase::value(house_.firm()), xbase::value(ident_)}, [&](const values& v) {
                               card_row r;
                               r.counter = v[0].text();
                               r.room = v[1].text();
                               r.bed = int(v[2].number().to_int());
                               r.departure = v[3].is_datetime() ? v[3].as_datetime() : xbase::datetime();
                               r.arrival = v[4].is_datetime() ? v[4].as_datetime() : xbase::datetime();
                               r.selected = v[5].is_logical() && v[5].logical();
                               r.open = v[6].empty();
                               r.zones = QString(40, u'0');
                               for (int i = 0; i < 40; ++i)
                                   if (v[7 + i].is_logical() && v[7 + i].logical())
                                       r.zones[i] = u'1';
                               rows.push_back(std::move(r));
                               return true;
                           });
    host_.escape_pressed();   // an Escape from before the batch does not count
    int count = 0;
    for (const card_row& r : rows) {
        if (r.selected && r.open) {
            // The first failure ends the batch and returns 0, even if cards before it were issued;
            // those remain recorded.
            if (issue_card(r) < 0)
                return 0;
            ++count;
        }
        // Asked between cards, so an Escape lets the current card finish and keeps the count
        // reached so far.
        if (host_.escape_pressed())
            break;
    }
    return count;
}

// Works like `issue_card`: send the request, wait for the answer, then show the result or the
// error. Returns 0 when the content was shown and -1 otherwise, also for a system that cannot read
// cards.
int card_issue::read_card()
{
    if (!system_ || !system_->reads_cards())
        return -1;
    const answer sent = system_->read_card_();
    if (sent.is_message() || sent.code > 0) {
        generate_error(sent, 0, {}, {}, {}, false);
        return -1;
    }
    // Some drivers ask for the card by themselves and need no window here.
    if (system_->wants_insert_window()) {
        const QString line = fc_text(QStringLiteral("msgbox51"), nullptr);
        host_.show_insert(QStringLiteral("Read card"), line.isEmpty() ? QStringLiteral("INSERT CARD") : line, {});
    }
    const answer a = wait([this] {
        const answer r = system_->poll_read_();
        // Checked after each poll, because the driver can stop wanting the window before its
        // answer is final.
        if (!system_->wants_insert_window())
            host_.close_insert();
        return r;
    });
    host_.close_insert();
    // `system_` is tested again because a `stop` during the wait may have released it, and the
    // content is read from the driver.
    if (a.code == 0 && !a.is_message() && system_) {
        const bool german = state_.inst.g_language.trimmed() == u"D";
        host_.show_error(german ? QStringLiteral("Karteninformation") : QStringLiteral("Card Information"),
                         card_information(system_->cardcontent, german, n_.session().settings()));
        return 0;
    }
    // The user ended the wait, so there is no error to show.
    if (!a.is_message() && a.code == locks::stopped)
        return -1;
    generate_error(a, 0, {}, {}, {}, false);
    return -1;
}

// Lists the numbered fields of the content, one per line. The room line is there even when empty,
// the extra line when one of fields 4 to 6 has text, and the remaining lines only when their field
// does.
QString card_issue::card_information(const QString& content, bool german, const xbase::settings& shown)
{
    const auto f = [&content, &shown](int k) {
        const QString v = locks::content_field(content, k);
        // the start and end as the desk shows dates (the content holds them day first)
        if (k == 10 || k == 11) {
            // A start or end that does not fit this pattern is shown as it stands on the card.
            const QDateTime t = QDateTime::fromString(v.trimmed(), QStringLiteral("dd.MM.yyyy HH:mm"));
            if (t.isValid())
                return xbase::dtoc(xbase::date::from_qdate(t.date()), shown) + u' ' + t.time().toString(QStringLiteral("HH:mm"));
        }
        return v;
    };
    QStringList lines;
    lines << (german ? QStringLiteral("Zimmer:   ") : QStringLiteral("Room:   ")) + f(3);
    if (!f(4).isEmpty() || !f(5).isEmpty() || !f(6).isEmpty())
        lines << (german ? QStringLiteral("Extra:    ") : QStringLiteral("Extra:  ")) + f(4) + u' ' + f(5) + u' ' + f(6);
    const struct {
        int field;
        const char *label, *german;
    } rest[] = {{7, "Valid:  ", "G\u00fcltig:   "}, {8, "Copy:   ", "Kopie:    "}, {9, "Access: ", "Sonderb.: "},
                {10, "Start:  ", "Start:    "}, {11, "End:    ", "Ende:     "},  {12, "User:   ", "Benutzer: "}};
    for (const auto& r : rest) {
        QString v = f(r.field);
        if (v.isEmpty())
            continue;
        // the card holds start and end as the locks write them; the desk shows its own format
        if (r.field == 10 || r.field == 11)
            if (const QDateTime t = QDateTime::fromString(v, QStringLiteral("dd.MM.yyyy HH:mm")); t.isValid())
                v = framework::datetime_text(xbase::datetime::from_qdatetime(t));
        // The German labels contain a letter outside ASCII and are therefore read as UTF-8; for
        // the plain English ones Latin-1 is enough.
        lines << (german ? QString::fromUtf8(r.german) : QString::fromLatin1(r.label)) + v;
    }
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace engines::keycards
