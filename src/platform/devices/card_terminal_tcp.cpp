/*
 * Carries terminal operations over a TCP line, with the driver at one end and a trial terminal at
 * the other. The driver turns its request members into one message, passes status texts to the
 * host and unpacks the answer into the out_ members. The server records each request, picks a
 * scripted reply or works one out from its password and sign-on state, and returns it as timed
 * steps. Both ends list the answer's text and byte fields through the same two helpers, so the
 * names agree.
 */
#include "platform/devices/card_terminal_tcp.h"

namespace devices {

namespace {

// Each name is both the field's name on the line and the key for request_field; perform
// dereferences what that returns, so a name added here needs its branch there.
const char* const k_request_fields[] = {"currency", "amount", "sign", "password", "port", "inst",
                                        "reg", "authid", "transrh", "newpassword"};

QString* request_field(card_terminal& t, const QString& name)
{
    if (name == u"currency") return &t.currency;
    if (name == u"amount") return &t.amount;
    if (name == u"sign") return &t.sign;
    if (name == u"password") return &t.password;
    if (name == u"port") return &t.port;
    if (name == u"inst") return &t.inst;
    if (name == u"reg") return &t.reg;
    if (name == u"authid") return &t.authid;
    if (name == u"transrh") return &t.transrh;
    if (name == u"newpassword") return &t.newpassword;
    return nullptr;
}

// The answer's text and byte fields by name, the same on both sides of the line.
template <class A>
void for_answer_texts(A& a, const std::function<void(const char*, QString&)>& f)
{
    f("out_inst", a.out_inst);
    f("out_transr", a.out_transr);
    f("out_transrh", a.out_transrh);
    f("out_term", a.out_term);
    f("out_aid", a.out_aid);
    f("out_time", a.out_time);
    f("out_date", a.out_date);
    f("out_account_c", a.out_account_c);
    f("out_artd1", a.out_artd1);
}
// A is card_terminal when the driver reads an answer and the simulator's answer when the server
// writes one. A field missing from these lists would cross in neither direction.
template <class A>
void for_answer_bytes(A& a, const std::function<void(const char*, QByteArray&)>& f)
{
    f("out_cardno", a.out_cardno);
    f("out_expire", a.out_expire);
    f("out_account", a.out_account);
    f("out_bankcode", a.out_bankcode);
    f("out_detail", a.out_detail);
}

}  // namespace

card_terminal_tcp::card_terminal_tcp(QString host, int port, int answer_ms, int connect_ms)
    : host_(std::move(host)), port_(port), answer_ms_(answer_ms), connect_ms_(connect_ms)
{
}

int card_terminal_tcp::perform(const QString& operation, const QString& message, const QString& caption, card_host& host)
{
    // Done first, so that no early return below leaves the previous call's answer or card details
    // behind.
    clear_answer();
    wire::message request(operation);
    for (const char* f : k_request_fields)
        request.set(QString::fromLatin1(f), *request_field(*this, QString::fromLatin1(f)));
    request.set(QStringLiteral("message"), message);
    request.set(QStringLiteral("caption"), caption);

    wire::line_client line(host_, port_, connect_ms_);
    auto answer = line.call(request, answer_ms_, [&](const wire::message& s) { host.status(s.text(QStringLiteral("text"))); });
    if (!answer) {
        using failure = wire::line_client::failure;
        // These three count as calls made: a timeout returns 0 with out_return 4 and out_fl 0, so
        // a caller that looks only at the result misses it. Any other failure returns call_failed
        // with out_fl 1.
        switch (line.last_failure()) {
        case failure::connect: out_return = no_connection; break;
        case failure::dropped: out_return = connection_dropped; break;
        case failure::timeout: out_return = no_answer; break;
        default:
            out_fl = 1;
            out_error = line.last_error();
            return call_failed;
        }
        out_error = line.last_error();
        return call_made;
    }
    if (answer->kind != u"answer" || !answer->has(QStringLiteral("result"))) {
        out_fl = 1;
        out_error = QStringLiteral("the terminal's answer is not understood");
        return call_failed;
    }
    out_return = int(answer->number(QStringLiteral("out_return")));
    out_fl = int(answer->number(QStringLiteral("out_fl")));
    out_error = answer->text(QStringLiteral("out_error"));
    for_answer_texts<card_terminal>(*this, [&](const char* f, QString& v) { v = answer->text(QString::fromLatin1(f)); });
    for_answer_bytes<card_terminal>(*this, [&](const char* f, QByteArray& v) { v = answer->bytes(QString::fromLatin1(f)); });
    // Taken before the loop below, which overwrites every field of the message, the result
    // included.
    const int result = int(answer->number(QStringLiteral("result"), call_failed));
    // The answer's copy of the card details goes as soon as they are taken.
    for (auto& [n, v] : answer->fields)
        v.fill('\0');
    return result;
}

void card_terminal_tcp::install(const QString& name, const QString& host, int port, int answer_ms)
{
    install_card_driver(name, [host, port, answer_ms] { return std::make_unique<card_terminal_tcp>(host, port, answer_ms); });
}

// Splits at the last colon: "desk:4000" gives host "desk" and port 4000, while "4000" and ":4000"
// both give 127.0.0.1. Ports 1 to 65535 pass. host and port are written even when the result is
// false, so use them only after true.
bool card_terminal_tcp::parse_address(const QString& text, QString& host, int& port)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.lastIndexOf(u':');
    bool ok = false;
    port = (colon < 0 ? t : t.mid(colon + 1)).toInt(&ok);
    host = colon <= 0 ? QStringLiteral("127.0.0.1") : t.left(colon);
    return ok && port > 0 && port < 65536;
}

// --- the terminal for tests and trials ------------------------------------------------------

card_terminal_server::card_terminal_server() : server_([this](const wire::message& r) { return answer(r); }) {}

// The server's handler works on this object's members, so it is stopped before any of them is
// destroyed.
card_terminal_server::~card_terminal_server() { server_.stop(); }

bool card_terminal_server::start(int port, QString* error) { return server_.start(port, error); }
void card_terminal_server::stop() { server_.stop(); }

void card_terminal_server::script(reply r)
{
    std::lock_guard hold(m_);
    script_.push_back(std::move(r));
}

void card_terminal_server::set_password(const QString& password)
{
    std::lock_guard hold(m_);
    password_ = password;
}

QString card_terminal_server::password() const
{
    std::lock_guard hold(m_);
    return password_;
}

// Switching it on also signs the terminal off, even if it was signed on before; switching it off
// leaves it signed on.
void card_terminal_server::set_needs_sign_on(bool on)
{
    std::lock_guard hold(m_);
    needs_sign_on_ = on;
    signed_on_ = !on;
}

bool card_terminal_server::signed_on() const
{
    std::lock_guard hold(m_);
    return signed_on_;
}

std::vector<card_terminal_sim::call> card_terminal_server::calls() const
{
    std::lock_guard hold(m_);
    return calls_;
}

// Runs with m_ already held by answer(), so it must use the members directly: password() or
// signed_on() would lock the same mutex again. The order of tests matters: a wrong password is
// refused even for a sign-on, and the sign-on test comes after the operations that satisfy it.
card_terminal_sim::answer card_terminal_server::by_itself(const card_terminal_sim::call& c)
{
    card_terminal_sim::answer a;
    if (!password_.isEmpty() && c.password != password_)
        return card_terminal_sim::status_of(0, QStringLiteral("Wrong terminal password"), 1);
    const bool signs_on = c.kind == u"vxsign" || c.kind == u"vxsignbox";
    if (signs_on) {
        signed_on_ = true;
        return a;
    }
    // out_fl stays 0 here; the request to sign on shows in out_return and in the error text's
    // leading 173.
    if (needs_sign_on_ && !signed_on_)
        return card_terminal_sim::status_of(card_terminal::asks_sign_on, QStringLiteral("173 terminal not signed on"));
    if (c.kind == u"vxpw") {
        if (c.newpassword.trimmed().isEmpty())
            return card_terminal_sim::status_of(0, QStringLiteral("The new password is empty"), 1);
        // Trimming serves only the emptiness test. The password is kept with its spaces, and later
        // requests must match it exactly.
        password_ = c.newpassword;
        return a;
    }
    if (c.kind == u"vxeod") {
        // The end of day signs off a terminal that needs signing on, so the next payment gets 90
        // until a new sign-on.
        signed_on_ = !needs_sign_on_;
        return a;
    }
    if (c.currency.trimmed().isEmpty())
        return card_terminal_sim::status_of(0, QStringLiteral("No currency"), 1);
    // Payments and reversals share the counter: the first gives out_transr "000001" and
    // out_transrh "H000001".
    a = card_terminal_sim::approved(QString::number(++transactions_).rightJustified(6, u'0'));
    // A reversal gets back the inst it sent, an authorisation "*AUTH", and a plain payment keeps
    // "SIMBANK".
    a.out_inst = c.kind == u"vxvoid" ? c.inst : (c.inst == u"*AUTH" ? QStringLiteral("*AUTH") : a.out_inst);
    return a;
}

std::vector<wire::line_server::step> card_terminal_server::answer(const wire::message& request)
{
    card_terminal_sim::call c;
    c.kind = request.kind;
    c.currency = request.text(QStringLiteral("currency"));
    c.amount = request.text(QStringLiteral("amount"));
    c.sign = request.text(QStringLiteral("sign"));
    c.message = request.text(QStringLiteral("message"));
    c.caption = request.text(QStringLiteral("caption"));
    c.password = request.text(QStringLiteral("password"));
    c.port = request.text(QStringLiteral("port"));
    c.inst = request.text(QStringLiteral("inst"));
    c.reg = request.text(QStringLiteral("reg"));
    c.authid = request.text(QStringLiteral("authid"));
    c.transrh = request.text(QStringLiteral("transrh"));
    c.newpassword = request.text(QStringLiteral("newpassword"));

    // The reply is chosen under the lock and the steps are built from this local copy afterwards.
    // The delay is only noted in a step, so the lock is not held while it runs.
    reply r;
    {
        std::lock_guard hold(m_);
        calls_.push_back(c);
        // A scripted reply bypasses by_itself: password and sign-on are neither checked nor
        // changed, and the transaction counter stands still.
        if (!script_.empty()) {
            r = std::move(script_.front());
            script_.pop_front();
        } else {
            r.answer = by_itself(c);
        }
    }
    std::vector<wire::line_server::step> steps;
    // Status texts come from r.statuses alone and go out without delay, also ahead of a line that
    // is then cut.
    for (const QString& s : r.statuses)
        steps.push_back({0, wire::message(QStringLiteral("status")).set(QStringLiteral("text"), s), false});
    if (r.drop) {
        steps.push_back({r.delay_ms, std::nullopt, true});
        return steps;
    }
    wire::message a(QStringLiteral("answer"));
    a.set(QStringLiteral("result"), static_cast<long long>(r.answer.result));
    a.set(QStringLiteral("out_return"), static_cast<long long>(r.answer.out_return));
    a.set(QStringLiteral("out_fl"), static_cast<long long>(r.answer.out_fl));
    a.set(QStringLiteral("out_error"), r.answer.out_error);
    for_answer_texts<card_terminal_sim::answer>(r.answer, [&](const char* f, QString& v) { a.set(QString::fromLatin1(f), v); });
    for_answer_bytes<card_terminal_sim::answer>(r.answer, [&](const char* f, QByteArray& v) { a.set(QString::fromLatin1(f), v); });
    steps.push_back({r.delay_ms, a, false});
    return steps;
}

}  // namespace devices
