/*
 * Drives hotel card encoders without blocking: issuing or reading a card sends a request and
 * returns at once, and the poll methods are asked for the outcome whenever changed() is emitted,
 * by arriving bytes, a connection event or a timer set with poll_in(). A poll gives a waiting
 * answer until it has a final one, so each waiting state needs some later event that triggers the
 * next poll. The TCP systems share one socket and the input buffer in_, from which each system
 * takes its own kind of telegram. The flag owed_ records that an answer is outstanding: a new card
 * request then moves to a fresh connection, so a late answer to an earlier card cannot be taken
 * for its own.
 */
#include "platform/devices/lock_system.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>

namespace devices {

using locks::answer;

lock_system::lock_system(locks::settings s, QObject* parent) : QObject(parent), s_(std::move(s)) {}

lock_system::~lock_system() = default;

void lock_system::finish_start(bool ok, int error)
{
    // The first result counts. A later error or time-out finds the state settled, so
    // start_finished() is emitted once.
    if (state_ != start_state::pending)
        return;
    state_ = ok ? start_state::started : start_state::failed;
    start_error_ = error;
    emit start_finished();
}

void lock_system::poll_in(int ms)
{
    // The timer belongs to this object, so a poll still scheduled when the lock system is
    // destroyed does not fire.
    QTimer::singleShot(std::max(ms, 0), Qt::PreciseTimer, this, [this] { emit changed(); });
}

// --- TCP ------------------------------------------------------------------------------------

tcp_lock_system::tcp_lock_system(locks::settings s, QObject* parent) : lock_system(std::move(s), parent) {}

tcp_lock_system::~tcp_lock_system()
{
    if (socket_)
        socket_->abort();
}

bool tcp_lock_system::connected() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void tcp_lock_system::init_()
{
    bool number = false;
    const int port = s_.port.trimmed().toInt(&number);
    if (!number || port <= 0 || port > 65535) {   // no port configured: not connected
        finish_start(false);
        return;
    }
    socket_ = new QTcpSocket(this);
    // a peer that streams is read no faster than the buffer is taken
    socket_->setReadBufferSize(max_input);
    connect_timer_ = new QTimer(this);
    connect_timer_->setSingleShot(true);
    // Serves both the first connection and a renewed one; renewing_ tells which, and a renewal
    // must not report a start again.
    connect(socket_, &QTcpSocket::connected, this, [this] {
        connect_timer_->stop();
        ++connections_;
        if (renewing_) {
            renewed(true);
            return;
        }
        started_ = true;
        finish_start(true);
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (state() == start_state::pending) {
            connect_timer_->stop();
            // The socket's error number is shifted by a base, which keeps it apart from the other
            // error codes.
            finish_start(false, locks::socket_error_base + int(e));
        } else if (renewing_) {
            connect_timer_->stop();
            // renewed() emits changed() itself, hence the return before the emit below.
            renewed(false);
            return;
        }
        emit changed();
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        // in_ grows until a poll takes a telegram out of it; last_input_ restarts with every
        // piece, so the quiet time counts from the newest byte.
        in_ += socket_->readAll();
        last_input_.start();
        if (!owed_) {
            drop_input();   // it answers nothing that was asked
            return;
        }
        // no whole answer in all of it, however the listeners' look at it ended
        const auto overflow = qScopeGuard([this] {
            if (in_.size() > max_input)
                drop_input();
        });
        emit changed();
    });
    connect(connect_timer_, &QTimer::timeout, this, [this] {
        // Ends the attempt, so that it cannot still succeed after the failure has been reported.
        socket_->abort();
        if (renewing_) {
            renewed(false);
            return;
        }
        finish_start(false, locks::socket_error_base + int(QAbstractSocket::SocketTimeoutError));
    });
    connect_timer_->start(connect_ms);
    socket_->connectToHost(s_.tcp_host(), quint16(port));
}

void tcp_lock_system::drop_input()
{
    in_.clear();
    // The search position is an offset into in_ and means nothing once the buffer is emptied.
    in_searched_ = 0;
}

// Writes bytes on the current line or, for a new request while an answer is owed or the line is
// down, queues them and reconnects. A further new request during that reconnect replaces the
// queued one and starts the attempt over, so only the latest goes out.
void tcp_lock_system::send(const QByteArray& bytes, bool discard_first, bool new_request)
{
    if (new_request && socket_ && started_ && (owed_ || !connected())) {
        // the line may still carry the answer to an earlier card: this one goes on a new line
        queued_ = bytes;
        owed_ = true;
        renew_line();
        return;
    }
    if (discard_first) {
        // What has arrived sits in two places, in_ and the socket's own buffer, and both have to
        // be emptied.
        drop_input();
        if (socket_)
            socket_->readAll();
    }
    // Follow-up questions leave the request's start time alone, so they cannot prolong its
    // time-out.
    if (new_request)
        mark_sent();
    owed_ = true;
    if (connected())
        socket_->write(bytes);
}

void tcp_lock_system::renew_line()
{
    // Dropping the old connection and its bytes comes first; whatever the next poll finds then
    // belongs to the new line.
    socket_->abort();
    drop_input();
    renewing_ = true;
    renew_failed_ = false;
    bool number = false;
    const int port = s_.port.trimmed().toInt(&number);
    connect_timer_->start(connect_ms);
    socket_->connectToHost(s_.tcp_host(), quint16(port));
}

void tcp_lock_system::renewed(bool ok)
{
    renewing_ = false;
    if (ok) {
        drop_input();
        // The request's time starts here, when it is really written, so the reconnect does not use
        // up its time-out.
        mark_sent();
        socket_->write(queued_);
    } else {
        renew_failed_ = true;
        // Nothing was sent, so no answer is outstanding.
        owed_ = false;
    }
    queued_.clear();
    // Emitted last, because listeners may poll at once and must find the flags and the queue
    // settled.
    emit changed();
}

// Asked first by the polls of the TCP systems: waiting while the line is renewed, an error if that
// failed, nothing when the line is ready for normal polling. The failure is reported once and then
// cleared, so the poll that receives it has to end its request.
std::optional<answer> tcp_lock_system::line_state()
{
    if (renewing_)
        return answer::waiting();
    if (renew_failed_) {
        renew_failed_ = false;
        return answer::error(locks::no_connection);
    }
    return std::nullopt;
}

// --- nelv -----------------------------------------------------------------------------------

answer nelv_lock::issue_card_(const locks::card& c)
{
    const QChar sep(0xB3);
    const QString format = QStringLiteral("dd.MM.yyyy HH:mm");
    // Split at the separator, the room is field 3, the start of validity 10, the departure 11 and
    // the user 12; the fields between are empty.
    pending_ = QString(3, sep) + c.room + QString(7, sep) + locks::valid_from(c).toString(format) + sep + c.departure.toString(format) + sep +
               c.user.trimmed() + sep;
    mark_sent();
    // The 20 ms extra put the poll past the limit in poll_(). A poll that came too early would
    // answer waiting with no further one scheduled.
    poll_in(delay_ms + 20);
    return answer::done();
}

answer nelv_lock::poll_()
{
    if (since_request_ms() <= delay_ms)
        return answer::waiting();
    // The card counts as written only now, so a read before this poll still gives the earlier
    // content.
    written_ = pending_;
    return answer::done();
}

answer nelv_lock::read_card_()
{
    mark_sent();
    poll_in(delay_ms + 20);
    return answer::done();
}

answer nelv_lock::poll_read_()
{
    if (since_request_ms() <= delay_ms)
        return answer::waiting();
    if (written_.isEmpty())
        return answer::error(locks::bad_data);   // a blank card
    cardcontent = written_;
    return answer::done();
}

// --- timelox --------------------------------------------------------------------------------

namespace {
timelox_maker& maker()
{
    static timelox_maker m;
    return m;
}
}  // namespace

void install_timelox_maker(timelox_maker make)
{
    maker() = std::move(make);
}

void timelox_lock::init_()
{
    // Without an installed maker, or when the maker gives nothing, encoder_ stays null and the
    // start is reported as failed.
    if (maker())
        encoder_ = maker()(s_.class_id, s_.host);
    finish_start(encoder_ != nullptr);
}

answer timelox_lock::issue_card_(const locks::card& c)
{
    if (!encoder_)
        return answer::error(locks::no_connection);
    encoder_->IssueCard(locks::timelox_issue(s_, c));
    mark_sent();
    // Zero still goes through the event loop, so the first poll comes after this call has returned
    // its answer.
    poll_in(0);
    return answer::done();
}

answer timelox_lock::poll_()
{
    if (!encoder_)
        return answer::error(locks::no_connection);
    const answer a = locks::timelox_status(encoder_->ReadStatusForRequest(locks::timelox_status_request(s_)));
    if (a.final())
        return a;
    // an encoder that stays busy is given up after the user time-out
    if (user_timed_out())
        return answer::error(locks::hq_timeout);
    // Nothing announces that the encoder has finished, so each unfinished poll schedules the next
    // one.
    poll_in(status_pause_ms);
    return a;
}

// --- Messerschmitt --------------------------------------------------------------------------

answer messerschmitt_lock::issue_card_(const locks::card& c)
{
    // Built before the connection is looked at, so a card that does not fit is reported as such
    // even without a line, and nothing is sent for it.
    const auto t = locks::messerschmitt_issue(s_, c);
    if (!t)
        return answer::error(locks::request_too_long);
    if (!usable())
        return answer::error(locks::no_connection);
    room_ = c.room;
    send(*t);
    // Arriving bytes trigger polls by themselves; this one is for silence. With a time-out of 30 s
    // it comes after 30020 ms and finds the time used up.
    poll_in(s_.user_timeout_s * 1000 + 20);
    return answer::done();
}

answer messerschmitt_lock::poll_()
{
    if (const auto line = line_state())
        return *line;
    // only the answer that names this card's room is this card's
    const answer a = locks::messerschmitt_take(in_, room_);
    if (a.final()) {
        answered();
        return a;
    }
    return user_timed_out() ? answer::error(locks::hq_timeout) : answer::waiting();
}

// --- EVVA -----------------------------------------------------------------------------------

void evva_lock::ask_ready(QByteArray telegram)
{
    // First half of a two-step exchange: the enquiry goes out now, the telegram waits in pending_
    // until poll_any() sees the encoder acknowledge. asked_ times this step alone, apart from the
    // user time-out.
    pending_ = std::move(telegram);
    phase_ = phase::ready_check;
    send(QByteArray(1, locks::evva::enq));
    asked_.start();
    poll_in(ready_ms + 20);
}

answer evva_lock::issue_card_(const locks::card& c)
{
    if (!usable())
        return answer::error(locks::no_connection);
    // Tells poll_any(), which serves writing and reading alike, which kind of telegram completes
    // the request.
    reading_ = false;
    ask_ready(locks::evva::issue(s_, c));
    return answer::done();
}

answer evva_lock::read_card_()
{
    if (!usable())
        return answer::error(locks::no_connection);
    reading_ = true;
    ask_ready(locks::evva::read(s_));
    return answer::done();
}

answer evva_lock::poll_any()
{
    using namespace locks::evva;
    if (const auto line = line_state()) {
        // A failed renewal ends the request; while the line is still being renewed the phase
        // stays, and the exchange goes on afterwards.
        phase_ = line->final() ? phase::idle : phase_;
        return *line;
    }
    // the search for a telegram's end goes on where it stopped, however long it grows
    while (auto e = take(in_, in_searched_)) {
        const char first = (*e)[0];
        if (phase_ == phase::ready_check) {
            if (first == ack) {
                // Has to come before send(), which would move the telegram to a new connection
                // while an answer is still owed.
                answered();
                phase_ = phase::answer;
                send(pending_);
                poll_in(s_.user_timeout_s * 1000 + 20);
            } else if (first == nak) {
                answered();
                phase_ = phase::idle;
                return answer::error(locks::encoder_not_ready);
            }
            continue;   // anything else is no answer to the question
        }
        // With no request open, left-over telegrams are taken out and ignored.
        if (phase_ != phase::answer)
            continue;
        if (first == ack)
            continue;   // still working
        answered();
        phase_ = phase::idle;
        if (first == nak)
            return answer::error(locks::bad_data);
        const QString kind = kind_of(*e);
        // A read is completed by LT, a written card by CC or CN. Any other kind is looked up as a
        // message, for example "EVVA-XY" for kind XY, and is a bad response when there is no text
        // for it.
        if (reading_ ? kind == u"LT" : (kind == u"CC" || kind == u"CN")) {
            if (reading_)
                cardcontent = locks::from_cp1252(*e);
            return answer::done();
        }
        const QString text = code_text ? code_text(QStringLiteral("EVVA-") + kind) : QString();
        return text.isEmpty() ? answer::error(locks::bad_response) : answer::message(text);
    }
    // Checked after the loop, so an acknowledgement that is already in the buffer wins over an
    // expired time.
    if (phase_ == phase::ready_check && asked_.elapsed() > ready_ms) {
        phase_ = phase::idle;
        return answer::error(locks::hq_timeout);
    }
    if (phase_ == phase::answer && user_timed_out()) {
        phase_ = phase::idle;
        return answer::error(locks::hq_timeout);
    }
    // Reached when polled with no request under way; waiting would never end here.
    if (phase_ == phase::idle)
        return answer::error(locks::bad_response);
    return answer::waiting();
}

answer evva_lock::poll_()
{
    return poll_any();
}

answer evva_lock::poll_read_()
{
    return poll_any();
}

// --- VingCard -------------------------------------------------------------------------------

answer vingcard_lock::issue_card_(const locks::card& c)
{
    // Both telegrams are made before either is sent, so a card that does not fit cannot leave the
    // check-out done and the check-in impossible.
    const auto b = locks::vingcard::encode('B', s_, c);
    const auto g = locks::vingcard::encode('G', s_, c);
    if (!b || !g)
        return answer::error(locks::request_too_long);
    if (!usable())
        return answer::error(locks::no_connection);
    checkin_ = *g;
    phase_ = phase::checkout;
    send(*b);
    // Restarted for the second telegram, so check-out and check-in each have the full answer_ms.
    waited_.start();
    poll_in(answer_ms + 20);
    return answer::done();
}

answer vingcard_lock::poll_()
{
    if (const auto line = line_state()) {
        if (line->final())
            phase_ = phase::idle;
        return *line;
    }
    while (auto m = locks::vingcard::take(in_)) {
        // The result character is at index 18, so a frame needs at least 19 bytes; shorter ones
        // are skipped.
        if (m->size() <= 18)
            continue;
        const QChar r = QChar(uchar((*m)[18]));
        // Empty both for success and for a code without a text, so the checks below look at r as
        // well.
        const QString text = r == u'0' || !code_text ? QString() : code_text(QStringLiteral("VC-") + r);
        if (phase_ == phase::checkout) {
            answered();
            // a check-out the service refuses with a known reason does not stop the card
            if (r != u'0' && text.isEmpty()) {
                phase_ = phase::idle;
                return answer::error(locks::bad_response);
            }
            // The phase changes before the check-in goes out, so the next frame is judged as the
            // answer to it. The order of answered() and send() matters here too, as send()
            // reconnects while an answer is owed.
            phase_ = phase::checkin;
            send(checkin_);
            waited_.start();
            poll_in(answer_ms + 20);
            continue;
        }
        if (phase_ == phase::checkin) {
            answered();
            phase_ = phase::idle;
            if (r == u'0')
                return answer::done();
            return text.isEmpty() ? answer::error(locks::bad_response) : answer::message(text);
        }
    }
    if (phase_ == phase::idle)
        return answer::error(locks::bad_response);
    if (waited_.elapsed() > answer_ms) {
        phase_ = phase::idle;
        return answer::error(locks::hq_timeout);
    }
    return answer::waiting();
}

// --- Dialock --------------------------------------------------------------------------------

qint64 dialock_lock::longest_wait_ms() const
{
    // Adds up the worst case: a renewed connection, the service's own time-out and the quiet time
    // after the last byte. A time-out of 30 s gives 30000 ms plus settle_ms and connect_ms.
    return qint64(locks::dialock::timeout_s(s_)) * 1000 + settle_ms + connect_ms;
}

answer dialock_lock::issue_card_(const locks::card& c)
{
    // a transaction number of its own: never the one of the request before
    int tn = int(QRandomGenerator::global()->bounded(10000));
    // The remainder keeps the number within 0 to 9999: a repeated 41 becomes 42, a repeated 9999
    // becomes 0.
    if (tn == transaction_)
        tn = (tn + 1) % 10000;
    const QByteArray m = locks::dialock::checkin(s_, c, tn);
    if (m.size() > 1024)
        return answer::error(locks::request_too_long);
    if (!usable())
        return answer::error(locks::no_connection);
    // Stored only once the request is really going out; a refused card leaves the former number in
    // place.
    transaction_ = tn;
    send(m);
    poll_in(locks::dialock::timeout_s(s_) * 1000 + 20);
    return answer::done();
}

answer dialock_lock::poll_()
{
    if (const auto line = line_state())
        return *line;
    // an answer that names another transaction is not this card's; one without an end of
    // its own is taken once the line has been still for a moment
    const bool quiet = quiet_ms() >= settle_ms;
    // Looked for before the time-out is judged, so an answer that is there counts even when the
    // poll comes late.
    if (const auto rc = locks::dialock::take(in_, QString::number(transaction_), quiet)) {
        answered();
        if (*rc == u"0")
            return answer::done();
        const QString text = code_text ? code_text(QStringLiteral("DL-") + *rc) : QString();
        // A code without a text is shown bare, such as "DL-7", so the user still sees what the
        // service returned.
        return answer::message(text.isEmpty() ? QStringLiteral("DL-") + *rc : text);
    }
    if (since_request_ms() > qint64(locks::dialock::timeout_s(s_)) * 1000)
        return answer::error(locks::hq_timeout);
    // The result seems to be there but its end is not. If no more bytes come, nothing else would
    // trigger a poll, so one is set for just after the quiet time.
    if (in_.contains("</RC>"))
        poll_in(settle_ms + 5);
    return answer::waiting();
}

// --- Assa Abloy -----------------------------------------------------------------------------

answer assaabloy_lock::issue_card_(const locks::card& c)
{
    const auto r = locks::assaabloy::issue(s_, c);
    if (!r)
        return answer::error(locks::request_too_long);
    if (!usable())
        return answer::error(locks::no_connection);
    // Kept because the encoder may refuse the card as an additional one, and poll_() then sends it
    // again in changed form.
    last_ = c;
    send(*r);
    // The encoder reports the outcome only when asked, so the cycle has to begin with a status
    // question. The first poll, after the pause, sends it.
    status_sent_ = false;
    insert_window_ = false;
    poll_in(pause_ms);
    return answer::done();
}

answer assaabloy_lock::read_card_()
{
    if (!usable())
        return answer::error(locks::no_connection);
    send(locks::assaabloy::read(s_));
    status_sent_ = false;
    // True while a card may be put in for reading; each way out of poll_read_() other than waiting
    // for the encoder clears it.
    insert_window_ = true;
    poll_in(pause_ms);
    return answer::done();
}

// One step of the status cycle: the question, a pause, then the answer line when one came.
// Nothing while the cycle is not through; an empty text when no answer came in the pause.
// One question is asked at a time: the next only once the last one's answer was taken, so
// that every line read is the answer to the question of this request that is open.
std::optional<QString> assaabloy_lock::status_line()
{
    if (!status_sent_) {
        // the status question is no new request: the time-out goes on; what waits before it
        // answers no question that is open
        send(locks::assaabloy::status(s_), true, false);
        status_sent_ = true;
        status_at_.start();
        poll_in(pause_ms);
        return std::nullopt;
    }
    if (auto line = locks::assaabloy::take(in_)) {
        // Makes the next call ask again, which is how a "still working" answer leads to another
        // question.
        status_sent_ = false;
        answered();
        return locks::from_cp1252(*line);
    }
    // Woken early, for instance by part of a line. The poll set when the question was sent is
    // still to come, so none is added.
    if (status_at_.elapsed() < pause_ms)
        return std::nullopt;
    // no answer in the pause: the question stays open, the caller looks at the time-out
    poll_in(pause_ms);
    return QString();
}

// "Still working" (RC 4): asked again after the pause, within the user time-out.
answer assaabloy_lock::busy()
{
    // Each "still working" answer passes through here, so an encoder that is busy for ever ends in
    // a time-out.
    if (user_timed_out())
        return answer::error(locks::hq_timeout);
    poll_in(pause_ms);
    return answer::waiting();
}

answer assaabloy_lock::poll_()
{
    using locks::assaabloy::field;
    if (const auto state = line_state())
        return *state;
    const auto line = status_line();
    if (!line)
        return answer::waiting();
    if (line->isEmpty())
        return user_timed_out() ? answer::error(locks::hq_timeout) : answer::waiting();
    // Compared by its beginning: the answer's address may be longer than the configured one, but
    // must start with it.
    if (!field(*line, QStringLiteral(";EA")).startsWith(s_.encoder_address))
        return answer::error(locks::bad_number_or_encoder);
    const QString rc = field(*line, QStringLiteral(";RC"));
    if (rc == u"0")
        return answer::done();
    if (rc == u"4")
        return busy();
    if (rc == u"10083" && !last_.repeat) {
        // no guest card to join: the same card again as the guest card (its time-out anew)
        last_.repeat = true;
        if (const auto r = locks::assaabloy::issue(s_, last_))
            send(*r);
        poll_in(pause_ms);
        return answer::waiting();
    }
    // Shows code and text together: RC 12 with the text "No card" gives "12 - No card".
    return answer::message(rc + QStringLiteral(" - ") + field(*line, QStringLiteral(";ET")));
}

answer assaabloy_lock::poll_read_()
{
    using locks::assaabloy::field;
    if (const auto state = line_state()) {
        if (state->final())
            insert_window_ = false;
        return *state;
    }
    const auto line = status_line();
    if (!line)
        return answer::waiting();
    if (line->isEmpty()) {
        // A pause without any answer closes the window, though the read itself goes on until the
        // user time-out.
        insert_window_ = false;
        return user_timed_out() ? answer::error(locks::hq_timeout) : answer::waiting();
    }
    if (!field(*line, QStringLiteral(";EA")).startsWith(s_.encoder_address)) {
        insert_window_ = false;
        return answer::error(locks::bad_number_or_encoder);
    }
    if (field(*line, QStringLiteral(";RC")) == u"4") {
        const answer a = busy();
        // Stays open while the encoder is merely busy and closes when busy() gives up.
        if (a.final())
            insert_window_ = false;
        return a;
    }
    cardcontent = locks::assaabloy::card_content(*line);
    insert_window_ = false;
    return answer::done();
}

// --- by name --------------------------------------------------------------------------------

QStringList lock_system_names()
{
    // These names have to match the comparisons in make_lock_system(); one listed here but not
    // known there would give no lock system.
    return {QStringLiteral("timelox"), QStringLiteral("nelv"), QStringLiteral("messerschmitt"), QStringLiteral("evva"),
            QStringLiteral("vingcard"), QStringLiteral("dialock"), QStringLiteral("assaabloy")};
}

std::unique_ptr<lock_system> make_lock_system(const locks::settings& s)
{
    // Spaces around the name and its case do not matter, so " EVVA " finds evva. An unknown or
    // empty name gives null, which the caller has to check.
    const QString name = s.system.trimmed().toLower();
    if (name == u"timelox")
        return std::make_unique<timelox_lock>(s);
    if (name == u"nelv")
        return std::make_unique<nelv_lock>(s);
    if (name == u"messerschmitt")
        return std::make_unique<messerschmitt_lock>(s);
    if (name == u"evva")
        return std::make_unique<evva_lock>(s);
    if (name == u"vingcard")
        return std::make_unique<vingcard_lock>(s);
    if (name == u"dialock")
        return std::make_unique<dialock_lock>(s);
    if (name == u"assaabloy")
        return std::make_unique<assaabloy_lock>(s);
    return nullptr;
}

}  // namespace devices
