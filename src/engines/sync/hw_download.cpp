/*
 * Plays the client's part of the booking dialogue on the run's socket. The set-up copies the
 * connection's address into the socket; the download then checks the credentials, connects, logs
 * in and loops over the announced bookings. For each booking the run's one booking record is
 * restarted from the customer message, filled day by day from the booking lines, completed with
 * dates and totals that are known after the last line, and handed to the import. An unexpected
 * message ends the download with a run error.
 */
#include "engines/sync/hw_download.h"

#include <array>

#include <QHostAddress>
#include <QRegularExpression>

#include "engines/prices/channel_connections.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/booking_record.h"
#include "engines/sync/channel_values.h"
#include "engines/sync/hw_socket.h"
#include "engines/sync/run_context.h"

namespace engines::sync {

namespace {

using xbase::s;

bool loopback(const QString& host)
{
    if (host.compare(s("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

// Whether a text goes into a message as it stands without changing the message.
bool message_safe(const QByteArray& t)
{
    return !t.contains('\t') && !t.contains('\r') && !t.contains('\n') && !t.contains('\0');
}

// The dialogue of one download on the run's socket.
class dialogue {
public:
    // Dereferences the run's socket, so init_socket must have run before, and the socket must not
    // be replaced while the dialogue lives.
    explicit dialogue(run_context& run) : run_(run), sock_(*run.socket()) {}

    void send(const QString& text) { sock_.send(text.toLatin1()); }
    void send_bytes(const QByteArray& bytes) { sock_.send(bytes); }
    QString recv()
    {
        const QByteArray got = sock_.recv();
        // A time-out or a closed connection becomes "+ERROR", which matches none of the awaited
        // keywords and so takes the same way as a wrong answer.
        return got.isEmpty() ? s("+ERROR") : QString::fromLatin1(got);
    }
    // The next message's data when it has `keyword`; else the run error and nothing.
    std::optional<QString> expect(const char* keyword, const char* shown = nullptr)
    {
        const QString m = recv();
        if (auto d = hw::keyword_data(m, s(keyword)))
            return d;
        return refuse(shown ? shown : keyword, m);
    }
    std::nullopt_t refuse(const char* expected, const QString& received)
    {
        run_.error(0, in_error_bad_dialog, s(expected), received.left(hw_socket::message_max));
        return std::nullopt;
    }

private:
    run_context& run_;
    hw_socket& sock_;
};

// What one booking's lines give.
struct booking_lines {
    // Change of the allotment on the day `previous`, slot 1 at index 0; booked persons count as
    // negative numbers.
    std::array<long long, 12> change{};
    // `previous` is the day still being summed, null until a valid line came; `earliest` and
    // `latest` span the valid lines.
    QDate previous, earliest, latest;
    // Persons of the day being summed, over its slots, and the highest such sum so far, which
    // finish writes as "per".
    long long day_persons = 0, most = 0;
    QString arrival_time, rejected, mail;

    // The day followed by twelve numbers: 2 persons in slot 2 give the date and then " 0 -2 0 0 0
    // 0 0 0 0 0 0 0".
    QString quota_line() const
    {
        QString q = previous.toString(s("yyyy-MM-dd"));
        for (long long c : change)
            q += u' ' + QString::number(c);
        return q;
    }
    // Adds one line to the running day. The lines of a day are summed while they follow one
    // another; a day is written to the record when a line of another day arrives, which leaves the
    // last day to finish.
    void line(booking_record& b, const QString& data)
    {
        using hw::get_field;
        if (arrival_time.isEmpty())
            arrival_time = get_field(data, 3);
        // Written before the slot is checked, so the mail text also shows the lines that are
        // rejected below.
        mail += get_field(data, 2) + s(", ") + get_field(data, 4) + s(", ") + get_field(data, 6) + s(", ") +
                get_field(data, 7) + u'\n';
        const QString slot_text = get_field(data, 5);
        if (!slot_text.startsWith(u'R')) {
            // Each rejected slot is put in with a leading ", ", which the download cuts off with
            // mid(2). A rejected line changes neither dates nor sums.
            rejected += s(", ") + slot_text;
            return;
        }
        const long long slot = slot_text.mid(1).toLongLong();   // what is not a number reads as 0
        // Must stay ahead of the array access below. "Rx" reads as 0 and is noted as "R0".
        if (slot < 1 || slot > 12) {
            rejected += s(", R") + QString::number(slot);
            return;
        }
        const QDate day = channel_values::in_date2date(xbase::value(get_field(data, 2))).as_date().to_qdate();
        const long long persons = get_field(data, 6).toLongLong();
        if (earliest.isNull() || day < earliest)
            earliest = day;
        if (latest.isNull() || day > latest)
            latest = day;
        // Example: day 1 with 2 persons in slot 2 and 1 in slot 3, then day 2 with 2 in slot 2.
        // The third line writes day 1 with -2 and -1 and restarts the sum at 2, while `most` stays
        // 3.
        if (!previous.isNull() && day == previous) {
            day_persons += persons;
        } else {
            if (!previous.isNull()) {
                b.add(s("quota"), quota_line());
                change.fill(0);
            }
            day_persons = persons;
        }
        change[size_t(slot - 1)] -= persons;
        most = std::max(most, day_persons);
        previous = day;
    }
};

// Starts the record of a new booking; the clear keeps the previous booking's fields out of it. The
// numbers are field positions in the customer message.
void customer(booking_record& b, const QString& data)
{
    using hw::get_field;
    b.clear();
    for (const auto& [key, field] : {std::pair{"f_regnr", 1}, {"regnr", 13}, {"fromd", 2}, {"tel", 4}, {"mail", 5},
                                     {"cou", 7}, {"str", 8}, {"txt", 15}})
        b.add(s(key), get_field(data, field));
    static const QRegularExpression blanks(s(" +"));
    // Runs of blanks shrink to one, so that exactly one blank means two words: "A  B" is split
    // into first and last name, while "A B C" or a single word goes into lastname whole.
    const QString name = get_field(data, 3).replace(blanks, s(" "));
    if (name.count(u' ') == 1) {
        b.add(s("firstname"), name.section(u' ', 0, 0));
        b.add(s("lastname"), name.section(u' ', 1));
    } else {
        b.add(s("lastname"), name);
    }
    // The quota lines added from here on lie between this START and the STOP that finish adds.
    b.add(s("quotas"), s("START"));
}

void finish(booking_record& b, booking_lines& l, const QString& customer_data)
{
    // The last day has no following day to write it, so it is written here, before STOP closes the
    // list.
    if (!l.previous.isNull())
        b.add(s("quota"), l.quota_line());
    b.add(s("quotas"), s("STOP"));
    // a booking without a valid line has no dates: the import finds none and says so
    if (!l.earliest.isNull()) {
        // "14:30" gives an arrival with a time; a text without a colon or not readable as a time
        // leaves the plain date.
        const QTime at = QTime::fromString(l.arrival_time, s("h:mm"));
        if (l.arrival_time.contains(u':') && at.isValid())
            b.add(s("arrival"), QDateTime(l.earliest, at));
        else
            b.add(s("arrival"), l.earliest);
        // Lines stand for nights: lines for the 1st to the 3rd give a departure on the 4th.
        b.add(s("depart"), l.latest.addDays(1));
    }
    b.add(s("per"), QString::number(l.most));
    b.add(s("mail_body"), customer_data + l.mail);
}

QString progress(run_context& run, int count)
{
    return run.connection().text(s("id")).trimmed() + s(": ") +
           run.config().code_descript(s("in_status"), xbase::value(s("3"))).trimmed() + s(": ") + QString::number(count);
}

// Steps 1 to 6: the login.
bool hw_server_login(dialogue& d, const QByteArray& user, const QByteArray& password)
{
    if (!d.expect("+HELLO"))
        return false;
    d.send_bytes("+USER " + user);
    if (!d.expect("+OK"))
        return false;
    d.send_bytes("+PASSWD " + password);
    if (!d.expect("+AUTH"))
        return false;
    // Ends the login; the next message, +NUMBK, is awaited by the download itself.
    d.send(s("+OK I'm just fine, a bit tired though."));
    return true;
}

// The clear user and password of the current connection, checked for the messages.
bool credentials(run_context& run, QByteArray& user, QByteArray& password)
{
    const db::cursor& c = run.connection();
    const QString id = c.text(s("id")).trimmed();
    QString problem;
    auto pw = engines::prices::channel_credentials::open(run.root(), c, s("in_passwd"), problem);
    if (!pw) {
        run.error(0, in_error_bad_credentials, id, problem);
        return false;
    }
    // From here on the clear password is in the caller's buffer. After a success the caller has to
    // wipe it; the refusal below wipes it here.
    password = pw->trimmed();
    engines::prices::channel_credentials::wipe(*pw);
    user = c.text(s("in_user")).trimmed().toLatin1();
    if (!message_safe(user) || !message_safe(password)) {
        engines::prices::channel_credentials::wipe(password);
        run.error(0, in_error_bad_credentials, id, s("the user or password holds a TAB or a line break"));
        return false;
    }
    return true;
}

}  // namespace

namespace hw {

QString get_field(const QString& data, int n)
{
    // Without this test n = 0 would ask section for index -1, which counts from the right and
    // would return the last field.
    if (n < 1)
        return {};
    return data.section(u'\t', n - 1, n - 1).trimmed();
}

std::optional<QString> keyword_data(const QString& message, const QString& keyword)
{
    // The size test keeps at() inside the message. A bare "+OK" does not match, while "+OK "
    // matches with empty data, so callers must test the optional and not the text.
    if (message.size() > keyword.size() && message.startsWith(keyword) && message.at(keyword.size()) == u' ')
        return message.mid(keyword.size() + 1);
    return std::nullopt;
}

}  // namespace hw

void init_socket(run_context& run)
{
    if (!run.socket())
        run.socket() = std::make_unique<hw_socket>();
}

void control_init_hw(run_context& run)
{
    init_socket(run);
    hw_socket& sock = *run.socket();
    const db::cursor& c = run.connection();
    sock.set_host(c.text(s("in_server")).trimmed());
    // A text that is no number gives port 0, which the socket's connect refuses.
    sock.set_port(c.text(s("in_path")).trimmed().toInt());
    sock.set_tls(c.logical(s("in_secure")));
    sock.set_read_ms(run.read_timeout_ms());
}

bool internet_socket_connect(run_context& run)
{
    init_socket(run);
    hw_socket& sock = *run.socket();
    if (sock.connect())
        return true;
    run.error(sock.error(), in_error_server_unreachable, sock.host());
    return false;
}

int internet_one_download_hw(run_context& run)
{
    QByteArray user, password;
    if (!credentials(run, user, password))
        return -1;
    if (!internet_socket_connect(run)) {
        engines::prices::channel_credentials::wipe(password);
        return -1;
    }
    hw_socket& sock = *run.socket();
    if (!sock.tls() && !loopback(sock.host()))
        run.connection_warning(s("the password goes to %1 without TLS").arg(sock.host()));
    dialogue d(run);
    // The result is kept so that the password is wiped before success or failure is looked at.
    const bool in = hw_server_login(d, user, password);
    engines::prices::channel_credentials::wipe(password);
    if (!in || !d.expect("+NUMBK"))
        return -1;
    // A stored count of 8 asks with reference 7.
    const long long reference = run.stored_connection().number(s("in_count")).to_int() - 1;
    d.send(s("+CUSTRF ") + QString::number(reference));
    const std::optional<QString> announced = d.expect("+NEWBKS");
    if (!announced)
        return -1;
    // The leading number decides: "3 new" means bookings follow, while "0" or a text without a
    // number ends the download with 0.
    static const QRegularExpression leading(s("^\\s*[-+]?\\d+"));
    if (leading.match(*announced).captured().trimmed().toLongLong() == 0)
        return 0;
    d.send(s("+HITME WOW! New bookings! Tell me more!"));
    if (!d.expect("+BOOKNO"))
        return -1;
    booking_record& b = run.booking();
    // Number of the booking in progress. It starts at 1 because bookings were announced, and goes
    // up only when another +BOOKNO follows, so at +NOMORE it equals the bookings imported.
    int count = 1;
    for (;;) {
        d.send(s("+OKBKG Got the booking number!"));
        const std::optional<QString> cust = d.expect("+CUST");
        if (!cust)
            return -1;
        customer(b, *cust);
        d.send(s("+OKCUST Got the customer record!"));
        booking_lines lines;
        // `m` outlives the loop: the first message that is no +BKLINE is the one tested after the
        // import for +BOOKNO or +NOMORE. A further recv in between would lose it.
        QString m = d.recv();
        while (const auto line = hw::keyword_data(m, s("+BKLINE"))) {
            lines.line(b, *line);
            d.send(s("+OKLINE Got the booking sub-record!"));
            m = d.recv();
        }
        finish(b, lines, *cust);
        // A booking with rejected slots is still imported, with the slots passed along as a note.
        const int imported = lines.rejected.isEmpty() ? run.import_booking()
                                                      : run.import_booking(in_error_bad_room, lines.rejected.mid(2));
        if (imported < 0)
            return -1;
        if (hw::keyword_data(m, s("+BOOKNO"))) {
            run.replace_status(progress(run, count));
            ++count;
            continue;
        }
        if (hw::keyword_data(m, s("+NOMORE")))
            break;
        d.refuse("+BOOKNO/NOMORE", m);
        return -1;
    }
    run.replace_status(progress(run, count));
    return count;
}

}  // namespace engines::sync
