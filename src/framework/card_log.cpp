#include "framework/card_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "framework/device_secrets.h"
#include "framework/sealed_text.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal.h"
#include "platform/os/clock.h"
#include "platform/os/secret_file.h"
#include "platform/xbase/value.h"

namespace framework {

namespace {

const QString k_alias = QStringLiteral("s_cc_log");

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

// A new key file, made readable by its owner only before anything is written into it. Two
// workstations making it at once: the second finds it made and reads it.
bool make_file(const QString& path, QString& problem)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(path))
            return true;
        problem = QStringLiteral("the file %1 cannot be made").arg(path);
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray text = (sealed_text::random_pass_phrase() + u'\n' + sealed_text::random_pass_phrase() + u'\n').toUtf8();
    const bool ok = f.write(text) == text.size() && f.flush();
    sealed_text::wipe(text);
    f.close();
    if (!ok) {
        f.remove();
        problem = QStringLiteral("the file %1 cannot be written").arg(path);
    }
    return ok;
}

QByteArray joined_details(const devices::card_terminal& t)
{
    return t.out_cardno + ';' + t.out_expire + ';' + t.out_account + ';' + t.out_bankcode + ';';
}

}  // namespace

std::optional<card_keys> card_keys::read(const QString& root, bool make, QString& problem)
{
    const QString path = QDir(root).filePath(file_name());
    if (!QFileInfo(path).isFile()) {
        if (!make) {
            problem = QStringLiteral("the file %1 is not there").arg(path);
            return std::nullopt;
        }
        if (!make_file(path, problem))
            return std::nullopt;
    }
    if (os::secret_file::open_to_others(path)) {
        problem = QStringLiteral("the file %1 may be read or changed by others than its owner (chmod 600 it)").arg(path);
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("the file %1 cannot be read").arg(path);
        return std::nullopt;
    }
    QByteArray text = f.readAll();
    auto keys = parse(text);
    sealed_text::wipe(text);
    if (!keys)
        problem = QStringLiteral("the file %1 does not hold two pass phrases").arg(path);
    return keys;
}

card_outcome card_call(devices::card_terminal* t, devices::card_host& host, const card_request& r)
{
    using devices::card_terminal;
    card_outcome o;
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
        const int signed_on = t->vxsign(host);
        if (signed_on == card_terminal::call_made && t->out_fl == 0 && t->out_return == 0) {
            if (r.pause)
                r.pause(1000);
            result = once();
        } else {
            result = signed_on;
        }
    }
    o.result = result;
    const bool judges_currency = r.operation != card_operation::password;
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
        o.stops = !(judges_currency && result == card_terminal::currency_not_supported && opening_or_end);
        if (r.report)
            r.report(o.message);
    }
    return o;
}

card_desk card_desk::of(const QString& control, const QString& desk, const QString& root)
{
    card_desk d;
    const QString digit = control.mid(112, 1);
    const QString stored = control.mid(113, 6);
    if (digit.size() != 1 || digit[0] < u'1' || digit[0] > u'9' || stored.trimmed().isEmpty())
        return d;
    d.present = true;
    d.port = QStringLiteral("0000") + digit;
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
    if (!o.ok || o.skipped)
        return o;
    QString problem;
    if (!device_secrets::write(root, QStringLiteral("card.") + desk_code.trimmed().toLower(), new_password, problem)) {
        o.ok = false;
        o.stops = true;
        o.message = QStringLiteral("The terminal has the new password, but it could not be stored: ") + problem;
        if (r.report)
            r.report(o.message);
    }
    return o;
}

QByteArray card_log::context(const db::cursor& row, const QString& field)
{
    QByteArray c;
    for (const char* f : {"org", "firm", "ccvcx", "ccterm", "cctransr", "ccdate", "cctime"})
        c += row.text(QString::fromLatin1(f)).toUtf8() + '\x1f';
    return c + field.toUtf8();
}

bool card_log::append(db::session& s, const card_log_entry& e, const devices::card_terminal& t, QString& problem)
{
    const auto keys = card_keys::read(s.inst().root(), true, problem);
    if (!keys)
        return false;
    db::cursor& c = s.is_open(k_alias) ? s.at(k_alias) : s.open(QStringLiteral("s_cc"), k_alias);
    try {
        c.append();
        auto text = [&](const char* f, const QString& v) { c.replace(QString::fromLatin1(f), xbase::value(v)); };
        auto number = [&](const char* f, const xbase::decimal& v) { c.replace(QString::fromLatin1(f), xbase::value(v)); };
        text("org", e.org);
        text("firm", e.firm);
        text("journal", e.journal);
        number("journalno", e.journalno);
        number("journalpno", e.journalpno);
        number("jinvno", e.jinvno);
        text("jposno", e.jposno);
        text("jdayno", e.jdayno);
        text("ccinst", t.out_inst);
        text("cctransr", t.out_transr);
        text("cctransrh", t.out_transrh);
        text("ccterm", t.out_term);
        text("ccaid", t.out_aid);
        text("cctime", t.out_time);
        text("ccdate", t.out_date);
        text("ccvcx", e.ccvcx);
        number("amount", e.amount);
        text("currency", e.currency);
        text("user", e.user);
        c.replace(QStringLiteral("wdate"), os::clock::now_value());

        QByteArray card = joined_details(t);
        QByteArray detail = t.out_detail;
        detail.replace('\0', '\xEE');
        while (detail.endsWith(' '))
            detail.chop(1);
        const QByteArray sealed1 = sealed_text::seal(card, keys->card, context(c, QStringLiteral("ccdetail1")));
        const QByteArray sealed2 = sealed_text::seal(detail, keys->transaction, context(c, QStringLiteral("ccdetail2")));
        sealed_text::wipe(card);
        sealed_text::wipe(detail);
        if (sealed1.isEmpty() || sealed2.isEmpty()) {
            c.revert_row();
            problem = QStringLiteral("the card details cannot be sealed");
            return false;
        }
        text("ccdetail1", QString::fromLatin1(sealed1.toBase64()));
        text("ccdetail2", QString::fromLatin1(sealed2.toBase64()));
        c.save();
        return true;
    } catch (const std::exception& ex) {
        c.revert_all();
        problem = QString::fromUtf8(ex.what());
        return false;
    }
}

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
    auto card = sealed_text::open(sealed("ccdetail1"), keys.card, context(row, QStringLiteral("ccdetail1")));
    auto detail = sealed_text::open(sealed("ccdetail2"), keys.transaction, context(row, QStringLiteral("ccdetail2")));
    if (!card || !detail) {
        if (card)
            sealed_text::wipe(*card);
        if (detail)
            sealed_text::wipe(*detail);
        return std::nullopt;
    }
    std::optional<details> d(std::in_place);
    const QList<QByteArray> parts = card->split(';');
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
