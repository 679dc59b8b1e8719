/*
 * Runs card terminal calls and keeps the log rows of card and web payments, their detail texts
 * sealed with the two pass phrases of a key file. card_call leaves the answer in the terminal
 * object, from which append fills a new row; web payments take the same route without card data. A
 * row marked pending belongs to a bill not yet booked, until settle writes the booked head into
 * it. The log functions share one cursor in the session, and those that list or settle rows first
 * drop its leftover changes and read it afresh.
 */
#include "framework/card_log.h"

#include <algorithm>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "framework/device_secrets.h"
#include "framework/key_file.h"
#include "framework/nelv.h"
#include "framework/sealed_text.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal.h"
#include "platform/os/clock.h"
#include "platform/os/secret_file.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace framework {

namespace {

const QString k_alias = QStringLiteral("s_cc_log");

// The first line becomes the phrase for the card data, the second the one for the transaction
// detail. Trimming takes off a carriage return before the line break; later lines are ignored, and
// a blank phrase refuses the file.
std::optional<card_keys> parse(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    card_keys k;
    k.card = QString::fromUtf8(lines[0]).trimmed();
    k.transaction = QString::fromUtf8(lines[1]).trimmed();
    if (k.card.isEmpty() || k.transaction.isEmpty())
        return std::nullopt;
    return k;
}

// Each part ends in a semicolon, so open gets five pieces from the split, the last one empty, and
// reads the first four. The order here must match the order there.
QByteArray joined_details(const devices::card_terminal& t)
{
    return t.out_cardno + ';' + t.out_expire + ';' + t.out_account + ';' + t.out_bankcode + ';';
}

QString digits(const QString& text)
{
    QString d;
    for (const QChar ch : text)
        if (ch.isDigit())
            d += ch;
    return d;
}

// hhmmss of the terminal's time, as written with or without separators.
QString terminal_hhmmss(const QString& out_time)
{
    return digits(out_time).left(6);
}

// MMDD of the terminal's date: its own four digits, or month and day of a full date.
QString terminal_mmdd(const QString& out_date)
{
    // 2024-03-15 becomes 20240315 and yields 0315, while 03-15 yields 0315 directly. A full date
    // must therefore come year first.
    const QString d = digits(out_date);
    return d.size() >= 8 ? d.mid(4, 4) : d.left(4);
}

db::cursor& log_cursor(db::session& s)
{
    return s.is_open(k_alias) ? s.at(k_alias) : s.open(QStringLiteral("s_cc"), k_alias);
}

// The log cursor read afresh in `tag` order. Changes a settle left in it when its booking's
// transaction was rolled back are dropped first: the stored rows are what counts.
db::cursor& fresh_log_cursor(db::session& s, const QString& tag)
{
    db::cursor& c = log_cursor(s);
    c.revert_all();
    c.set_order(tag);
    c.refresh();
    return c;
}

// The key fields of a bill's rows in order bill.
std::vector<xbase::value> bill_fields(const QString& org, const QString& firm, const QString& ident, int jnumber)
{
    return {org, firm, ident, xbase::decimal(jnumber)};
}

bool is_pending(const db::cursor& c)
{
    return c.number(QStringLiteral("journalpno")) == xbase::decimal(card_pending_posting);
}

// Seals and stores the two details of the appended current row, then saves it.
bool seal_and_save(db::cursor& c, const card_keys& keys, QByteArray card, QByteArray detail, bool no_card, QString& problem)
{
    // The context is built from the current row, so org, firm, ccvcx, ccterm, cctransr, ccdate and
    // cctime must have their final values before this call; open rebuilds it from the stored row.
    const QByteArray sealed1 = no_card ? QByteArray() : sealed_text::seal(card, keys.card, card_log::context(c, QStringLiteral("ccdetail1")));
    const QByteArray sealed2 = sealed_text::seal(detail, keys.transaction, card_log::context(c, QStringLiteral("ccdetail2")));
    sealed_text::wipe(card);
    sealed_text::wipe(detail);
    // An empty result is a failed seal, except for the card part of a payment that has none. The
    // row is reverted so that it is not stored later without its details.
    if ((!no_card && sealed1.isEmpty()) || sealed2.isEmpty()) {
        c.revert_row();
        problem = QStringLiteral("the card details cannot be sealed");
        return false;
    }
    c.replace(QStringLiteral("ccdetail1"), xbase::value(QString::fromLatin1(sealed1.toBase64())));
    c.replace(QStringLiteral("ccdetail2"), xbase::value(QString::fromLatin1(sealed2.toBase64())));
    c.save();
    return true;
}

}  // namespace

// With make set, a missing file is created and then read back like an existing one, so the caller
// gets the phrases as they are stored. Without it a missing file is reported as a problem.
std::optional<card_keys> card_keys::read(const QString& root, bool make, QString& problem)
{
    const QString path = QDir(root).filePath(file_name());
    if (!QFileInfo(path).isFile()) {
        if (!make) {
            problem = QStringLiteral("the file %1 is not there").arg(path);
            return std::nullopt;
        }
        if (!key_file::make(path, 2, problem))
            return std::nullopt;
    }
    auto text = os::secret_file::contents(path, problem);
    if (!text)
        return std::nullopt;
    auto keys = parse(*text);
    sealed_text::wipe(*text);
    if (!keys)
        problem = QStringLiteral("the file %1 does not hold two pass phrases").arg(path);
    return keys;
}

void card_prompt(nelv& n, const QString& row, card_request& r)
{
    if (n.readlabel(QStringLiteral("FC"), row)) {
        r.message = xbase::rtrim(n.c_label().text(QStringLiteral("errorm")));
        r.caption = n.label();
    }
}

// Blocks the calling thread. ms must not be negative: the cast to unsigned would make a very long
// wait of it.
void card_pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

card_outcome card_call(devices::card_terminal* t, devices::card_host& host, const card_request& r)
{
    using devices::card_terminal;
    card_outcome o;
    // No terminal counts as success, so a caller that needs a real payment has to look at skipped
    // as well as ok.
    if (!t) {
        o.ok = true;
        o.skipped = true;
        return o;
    }
    t->currency = r.currency;
    t->set_amount(r.cents);
    if (r.reversal_sign && r.cents >= 0)
        t->sign = QStringLiteral("+");
    t->password = r.password;
    t->port = r.port;
    t->inst = r.inst;
    t->reg = r.reg;
    t->authid = r.authid;
    t->transrh = r.transrh;
    t->newpassword = r.newpassword;
    auto once = [&]() {
        switch (r.operation) {
        case card_operation::eod: return t->vxeod(r.message, r.caption, host);
        case card_operation::signbox: return t->vxsignbox(r.message, r.caption, host);
        case card_operation::sign: return t->vxsign(host);
        case card_operation::auth: return t->vxauth(r.message, r.caption, host);
        case card_operation::reversal: return t->vxvoid(r.message, r.caption, host);
        case card_operation::password: return t->vxpw(host);
        }
        return card_terminal::call_failed;
    };
    const bool may_retry = r.operation == card_operation::eod || r.operation == card_operation::auth
                           || r.operation == card_operation::reversal;
    int result = once();
    if (may_retry && result == card_terminal::call_made
        && (t->out_return == card_terminal::asks_sign_on || t->out_error.startsWith(card_terminal::sign_on_error()))) {
        // An auth answered with asks_sign_on leads to this sign-on, a pause of 1000 ms if the
        // request has one, and a second auth whose result counts. There is no loop: a second
        // request to sign on is judged below like another answer.
        const int signed_on = t->vxsign(host);
        if (signed_on == card_terminal::call_made && t->out_fl == 0 && t->out_return == 0) {
            if (r.pause)
                r.pause(1000);
            result = once();
        } else {
            // A failed sign-on replaces the first result, and the out_ fields are its own too, so
            // the message below describes the sign-on and not the operation asked for.
            result = signed_on;
        }
    }
    o.result = result;
    const bool judges_currency = r.operation != card_operation::password;
    // The order matters: the answer fields count once the call itself was made, and a
    // communication error hides the terminal's own text. With out_return 5 and out_fl 1 the
    // message is Communication Error: 5.
    if (judges_currency && result == card_terminal::currency_not_supported)
        o.message = QStringLiteral("Currency not supported!");
    else if (result != card_terminal::call_made)
        o.message = QStringLiteral("Interface call failed (dll)!");
    else if (t->out_return != 0)
        o.message = QStringLiteral("Communication Error: ") + QString::number(t->out_return);
    else if (t->out_fl != 0)
        o.message = t->out_error;
    else
        o.ok = true;
    if (!o.ok) {
        const bool opening_or_end = r.operation == card_operation::eod || r.operation == card_operation::signbox
                                    || r.operation == card_operation::sign;
        // One failure lets the caller go on: an unsupported currency at eod, signbox or sign. The
        // same code at auth or reversal stops, as do the other failures of eod.
        o.stops = !(judges_currency && result == card_terminal::currency_not_supported && opening_or_end);
        if (r.report)
            r.report(o.message);
    }
    return o;
}

// A desk is present when digit is a single 1 to 9 and the stored password is not blank; digit 3
// gives port 00003.
card_desk card_desk::of(const QString& digit, const QString& stored, const QString& desk, const QString& root)
{
    card_desk d;
    if (digit.size() != 1 || digit[0] < u'1' || digit[0] > u'9' || stored.trimmed().isEmpty())
        return d;
    d.present = true;
    d.port = QStringLiteral("0000") + digit;
    // A stored text made of asterisks, such as ****, is a mark that the password lies in
    // device_secrets under the desk's name in lower case; other text is the password itself.
    const bool marked = stored.trimmed().count(u'*') == stored.trimmed().size();
    d.password = marked ? device_secrets::value(root, QStringLiteral("card.") + desk.trimmed().toLower()) : stored.trimmed();
    return d;
}

card_outcome card_change_password(devices::card_terminal* t, devices::card_host& host, const card_desk& desk,
                                  const QString& desk_code, const QString& root, const QString& new_password,
                                  card_request r)
{
    r.operation = card_operation::password;
    r.port = desk.port;
    r.password = desk.password;
    r.newpassword = new_password;
    card_outcome o = card_call(t, host, r);
    // The new password is stored after the terminal has taken it; a refusal or a missing terminal
    // leaves the stored one as it was.
    if (!o.ok || o.skipped)
        return o;
    QString problem;
    // The name is formed as in card_desk::of, which reads it back. A failure here comes after the
    // change at the terminal, so the outcome turns from ok to stopping and its message gives both
    // facts.
    if (!device_secrets::write(root, QStringLiteral("card.") + desk_code.trimmed().toLower(), new_password, problem)) {
        o.ok = false;
        o.stops = true;
        o.message = QStringLiteral("The terminal has the new password, but it could not be stored: ") + problem;
        if (r.report)
            r.report(o.message);
    }
    return o;
}

// Ties a sealed text to its row by seven fields and the name of the detail field. The separator
// keeps neighbours apart, so AB with C differs from A with BC. Changing one of these fields later
// leaves the details impossible to open.
QByteArray card_log::context(const db::cursor& row, const QString& field)
{
    QByteArray c;
    for (const char* f : {"org", "firm", "ccvcx", "ccterm", "cctransr", "ccdate", "cctime"})
        c += row.text(QString::fromLatin1(f)).toUtf8() + '\x1f';
    return c + field.toUtf8();
}

namespace {

// A new row of the log: the head it pays (both kinds of entry carry the same head fields),
// then `fill` with the rest; the installation's keys read first, the row reverted when any
// step throws.
template <class Head>
bool append_row(db::session& s, const Head& h, QString& problem, const std::function<bool(db::cursor&, const card_keys&)>& fill)
{
    const auto keys = card_keys::read(s.inst().root(), true, problem);
    if (!keys)
        return false;
    db::cursor& c = log_cursor(s);
    try {
        c.append();
        auto text = [&](const char* f, const QString& v) { c.replace(QString::fromLatin1(f), xbase::value(v)); };
        auto number = [&](const char* f, const xbase::decimal& v) { c.replace(QString::fromLatin1(f), xbase::value(v)); };
        text("org", h.org);
        text("firm", h.firm);
        text("journal", h.journal.left(2));
        number("journalno", h.journalno);
        number("journalpno", h.journalpno);
        number("jinvno", h.jinvno);
        text("jposno", h.jposno);
        text("jdayno", h.jdayno.left(10));
        text("ident", h.ident);
        number("jnumber", xbase::decimal(h.jnumber));
        number("amount", h.amount);
        text("currency", h.currency);
        text("user", h.user);
        c.replace(QStringLiteral("wdate"), os::clock::now_value());
        return fill(c, *keys);
    } catch (const std::exception& ex) {
        // The cursor stays open for the next caller, so a half-filled row left in it could go out
        // with a later save.
        c.revert_all();
        problem = QString::fromUtf8(ex.what());
        return false;
    }
}

void put(db::cursor& c, const char* field, const QString& v) { c.replace(QString::fromLatin1(field), xbase::value(v)); }

}  // namespace

// Takes the fields from the terminal's last answer, so it has to run before the terminal is called
// again. The fields used by context are put in before seal_and_save reads them.
bool card_log::append(db::session& s, const card_log_entry& e, const devices::card_terminal& t, QString& problem)
{
    return append_row(s, e, problem, [&](db::cursor& c, const card_keys& keys) {
        put(c, "ccinst", t.out_inst);
        put(c, "cctransr", t.out_transr);
        put(c, "cctransrh", t.out_transrh);
        put(c, "ccterm", t.out_term);
        put(c, "ccaid", t.out_aid);
        put(c, "cctime", terminal_hhmmss(t.out_time));
        put(c, "ccdate", terminal_mmdd(t.out_date));
        put(c, "ccvcx", e.ccvcx);
        put(c, "account_j", t.out_account_c.trimmed());
        put(c, "artd1", t.out_artd1.trimmed());
        QByteArray detail = t.out_detail;
        // Zero bytes are stored as EE, and shown_detail turns them back.
        detail.replace('\0', '\xEE');
        while (detail.endsWith(' '))
            detail.chop(1);
        return seal_and_save(c, keys, joined_details(t), detail, false, problem);
    });
}

// ccdate and cctime are not put in, so read finds no terminal time for such a row. Web in cctransr
// is what open looks for to accept an empty card part, so the two spellings must agree.
bool card_log::append_web(db::session& s, const card_web_payment& w, QString& problem)
{
    return append_row(s, w, problem, [&](db::cursor& c, const card_keys& keys) {
        put(c, "ccinst", w.provider);
        put(c, "ccvcx", QStringLiteral("2"));
        put(c, "cctransr", QStringLiteral("Web"));
        put(c, "ccterm", w.reservation.trimmed().right(8));
        // The opening OK line makes shown_detail show this as text instead of hex.
        const QByteArray detail = "OK\r\nmerchantId=" + w.merchant_id.toUtf8() + "&uppTransactionId=" + w.transaction_id.toUtf8() + '&';
        return seal_and_save(c, keys, {}, detail, true, problem);
    });
}

std::vector<card_record> card_log::pending(db::session& s, const QString& org, const QString& firm, const QString& ident, int jnumber)
{
    db::cursor& c = fresh_log_cursor(s, QStringLiteral("bill"));
    std::vector<card_record> out;
    c.scan_key(bill_fields(org, firm, ident, jnumber), [&](db::cursor& row) {
        if (is_pending(row))
            out.push_back(read(row, std::nullopt));
        return true;
    });
    // Oldest first by wdate; the record number settles equal stamps, so the order does not vary
    // between calls.
    std::sort(out.begin(), out.end(), [](const card_record& a, const card_record& b) {
        return a.wdate != b.wdate ? a.wdate < b.wdate : a.recno < b.recno;
    });
    return out;
}

xbase::decimal card_log::pending_amount(db::session& s, const QString& org, const QString& firm, const QString& ident, int jnumber,
                                        const QString& ccvcx)
{
    xbase::decimal sum;
    // A blank kind and an empty one are the same, as both sides are brought to one blank. With 50
    // pending under no kind and 30 under 2, an empty ccvcx returns 50 and 2 returns 30.
    const QString kind = ccvcx.isEmpty() ? QStringLiteral(" ") : ccvcx.left(1);
    for (const card_record& r : pending(s, org, firm, ident, jnumber))
        if (r.ccvcx.leftJustified(1, u' ') == kind)
            sum = sum + r.amount;
    return sum;
}

int card_log::settle(db::session& s, const QString& org, const QString& firm, const QString& ident, int jnumber,
                     const card_booked_head& head)
{
    db::cursor& c = fresh_log_cursor(s, QStringLiteral("bill"));
    // Record numbers are gathered first, because the writes below change journalpno, which the
    // scan tests. Without pending rows nothing is saved and 0 is returned.
    std::vector<long long> rows;
    c.scan_key(bill_fields(org, firm, ident, jnumber), [&](db::cursor& row) {
        if (is_pending(row))
            rows.push_back(row.recno());
        return true;
    });
    // The fields that context reads stay as they are, so the details can still be opened after
    // booking.
    for (const long long recno : rows) {
        c.go_record(recno);
        c.replace(QStringLiteral("journal"), xbase::value(head.journal.left(2)));
        c.replace(QStringLiteral("journalno"), xbase::value(head.journalno));
        c.replace(QStringLiteral("journalpno"), xbase::value(head.journalpno));
        c.replace(QStringLiteral("jinvno"), xbase::value(head.jinvno));
        c.replace(QStringLiteral("jposno"), xbase::value(head.jposno));
        c.replace(QStringLiteral("jdayno"), xbase::value(head.jdayno.left(10)));
    }
    if (!rows.empty())
        c.save();
    return static_cast<int>(rows.size());
}

// The row stores month and day without a year, which is taken from wdate. 0315 and 142530 on a row
// written in 2024 give 15 March 2024, 14:25:30; missing or unreadable parts give an empty stamp.
xbase::datetime card_log::terminal_time(const xbase::datetime& wdate, const QString& ccdate, const QString& cctime)
{
    const QString d = ccdate.trimmed(), t = cctime.trimmed();
    if (wdate.empty() || d.size() < 4 || t.size() < 6)
        return {};
    bool ok[5] = {};
    const int month = d.left(2).toInt(&ok[0]), day = d.mid(2, 2).toInt(&ok[1]);
    const int hour = t.left(2).toInt(&ok[2]), minute = t.mid(2, 2).toInt(&ok[3]), second = t.mid(4, 2).toInt(&ok[4]);
    for (bool b : ok)
        if (!b)
            return {};
    // toInt reads -1 as a number, so the lower bounds are needed. Month and day are left to
    // from_ymd, whose empty date refuses the likes of 0230.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return {};
    const xbase::date on = xbase::date::from_ymd(wdate.to_date().year(), month, day);
    if (on.empty())
        return {};
    return xbase::datetime::from_parts(on, hour, minute, second);
}

// Text that starts as a receipt or an OK answer is shown as such, the receipt without its leading
// line break; other bytes are shown as hex, so 04 and 0F become 040F.
QString card_log::shown_detail(QByteArray text)
{
    while (text.endsWith(' '))
        text.chop(1);
    text.replace('\xEE', '\0');
    QString shown;
    if (text.startsWith("\r\n<receipt>"))
        shown = QString::fromLatin1(text.mid(2));
    else if (text.startsWith("OK\r\n"))
        shown = QString::fromLatin1(text);
    else
        shown = QString::fromLatin1(text.toHex().toUpper());
    sealed_text::wipe(text);
    return shown;
}

// A cursor off its rows gives a default record. opened tells whether the details could be read;
// without keys, or when open fails, the other fields are filled and the card fields stay empty.
card_record card_log::read(const db::cursor& c, const std::optional<card_keys>& keys)
{
    card_record r;
    if (c.eof() || c.bof())
        return r;
    auto text = [&](const char* f) { return c.text(QString::fromLatin1(f)); };
    auto number = [&](const char* f) { return c.number(QString::fromLatin1(f)); };
    r.recno = c.recno();
    r.org = text("org");
    r.firm = text("firm");
    r.journal = text("journal");
    r.journalno = number("journalno");
    r.journalpno = number("journalpno");
    r.jinvno = number("jinvno");
    r.jposno = text("jposno");
    r.jdayno = text("jdayno");
    r.ident = text("ident");
    r.jnumber = static_cast<int>(number("jnumber").to_int());
    r.ccinst = text("ccinst");
    r.ccvcx = text("ccvcx");
    r.amount = number("amount");
    r.currency = text("currency");
    r.cctransr = text("cctransr");
    r.cctransrh = text("cctransrh");
    r.ccterm = text("ccterm");
    r.ccaid = text("ccaid");
    r.cctime = text("cctime");
    r.ccdate = text("ccdate");
    r.user = text("user");
    r.account_j = text("account_j").trimmed();
    r.artd1 = text("artd1").trimmed();
    r.wdate = c.stamp(QStringLiteral("wdate"));
    r.terminal_time = terminal_time(r.wdate, r.ccdate, r.cctime);
    if (keys) {
        if (const auto d = open(c, *keys)) {
            r.opened = true;
            r.cardno = QString::fromLatin1(d->cardno);
            r.expire = QString::fromLatin1(d->expire);
            r.account = QString::fromLatin1(d->account);
            r.bankcode = QString::fromLatin1(d->bankcode);
            r.detail = shown_detail(d->detail);
        }
    }
    return r;
}

// Rows come in the order of the scan, not sorted by time as in pending. Passing no keys leaves the
// details sealed.
std::vector<card_record> card_log::of_head(db::session& s, const QString& journal, const xbase::decimal& journalno,
                                           const xbase::decimal& journalpno, const std::optional<card_keys>& keys)
{
    db::cursor& c = fresh_log_cursor(s, QStringLiteral("journal"));
    std::vector<card_record> out;
    c.scan_key({journal, journalno, journalpno}, [&](db::cursor& row) {
        out.push_back(read(row, keys));
        return true;
    });
    return out;
}

// Clears the opened texts when the struct goes out of scope, so read needs no wiping of its own.
card_log::details::~details()
{
    for (QByteArray* b : {&cardno, &expire, &account, &bankcode, &detail})
        sealed_text::wipe(*b);
}

std::optional<card_log::details> card_log::open(const db::cursor& row, const card_keys& keys)
{
    if (row.eof() || row.bof())
        return std::nullopt;
    auto sealed = [&](const char* f) { return QByteArray::fromBase64(row.text(QString::fromLatin1(f)).trimmed().toLatin1()); };
    const QByteArray sealed_card = sealed("ccdetail1");
    // A web payment has no card data, so nothing is sealed in its ccdetail1; its cctransr is
    // part of ccdetail2's context, so a card row cannot pass for one.
    const bool web = row.text(QStringLiteral("cctransr")).trimmed() == QLatin1String("Web");
    auto card = web && sealed_card.isEmpty() ? std::optional<QByteArray>(QByteArray())
                                      : sealed_text::open(sealed_card, keys.card, context(row, QStringLiteral("ccdetail1")));
    auto detail = sealed_text::open(sealed("ccdetail2"), keys.transaction, context(row, QStringLiteral("ccdetail2")));
    // Both details must open or nothing is returned; a part that did open is wiped before leaving.
    if (!card || !detail) {
        if (card)
            sealed_text::wipe(*card);
        if (detail)
            sealed_text::wipe(*detail);
        return std::nullopt;
    }
    std::optional<details> d(std::in_place);
    const QList<QByteArray> parts = card->split(';');
    // The empty card text of a web payment splits into one piece, so its four card fields stay
    // empty.
    if (parts.size() >= 4) {
        d->cardno = parts[0];
        d->expire = parts[1];
        d->account = parts[2];
        d->bankcode = parts[3];
    }
    d->detail = *detail;
    sealed_text::wipe(*card);
    sealed_text::wipe(*detail);
    return d;
}

}  // namespace framework
