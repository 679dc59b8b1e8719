/*
 * Signs receipts on a desk's signature device, sets the device's clock, records its master data
 * and exports its log by the day. Signing and export look up the desk's configuration text through
 * config_of, while set_time and store_info are handed theirs; tse_config::parse then turns it into
 * what opens the device. The methods return a bool and explain a refusal in their text argument,
 * which sign also uses for the signature itself. Excluded desks and a set outage text count as
 * success without the device being opened. The export keeps its progress in a counter row per
 * desk, locked while it runs.
 */
#include "engines/money/fiscal_de.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

#include "framework/device_secrets.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/signature_errors.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/signature_device.h"
#include "platform/os/clock.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::money {

namespace {

using xbase::s;

// Fourteen digits, used both to write and to read the export counter, and in the export's file
// names. A change would make stored stamps unreadable.
const QString k_stamp_format = QStringLiteral("yyyyMMddHHmmss");


// Names in a list of machines or folders, separated by commas, semicolons or line ends.
QStringList names_in(const QString& list)
{
    QStringList out;
    for (const QString& p : list.split(QRegularExpression(QStringLiteral("[,;\\r\\n]+")), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

// One match is enough, either the machine name or the program folder. With both lists empty
// nothing matches and signing is refused, with a text of its own. The reason is written on refusal
// only.
bool signing_allowed_here(const framework::installation_variables& g, QString& why)
{
    const QStringList hosts = names_in(g.g_tsehosts), paths = names_in(g.g_tsepaths);
    const QString host = QSysInfo::machineHostName();
    for (const QString& h : hosts)
        if (h.compare(host, Qt::CaseInsensitive) == 0)
            return true;
    const QString here = QDir::cleanPath(QCoreApplication::applicationDirPath());
    // Both paths are brought to forward slashes and cleaned first, so a trailing separator or a
    // backslash in the setting does not prevent a match.
    for (const QString& p : paths)
        if (QDir::cleanPath(QDir::fromNativeSeparators(p)).compare(here, Qt::CaseInsensitive) == 0)
            return true;
    why = hosts.isEmpty() && paths.isEmpty()
              ? s("TSE-Signatur nicht freigegeben: weder Rechner (tsehosts) noch Programmordner (tsepaths) eingetragen!")
              : s("TSE-Signatur auf diesem Rechner (%1) bzw. aus diesem Programmordner nicht erlaubt!").arg(host);
    return false;
}

}  // namespace

// Reads what sign needs from the open house and receipt head cursors. A cursor that is not open,
// or stands on no row, leaves the member at its default.
fiscal_de::form_state fiscal_de::form_state::of(nelv& n)
{
    form_state f;
    db::session& se = n.session();
    if (db::cursor* house = se.find(QStringLiteral("s_firm")); house && house->on_row())
        f.own_numbering = house->text(QStringLiteral("invno_st")) == u"Y";
    if (db::cursor* head = se.find(QStringLiteral("s_jhead")); head && head->on_row())
        f.head_jinvno = head->number(QStringLiteral("jinvno"));
    return f;
}

fiscal_de::fiscal_de(nelv& n, const framework::globals& state) : n_(n), state_(state) {}

// Empty when the desk has no entry in list "germany1"; callers report that as not configured.
QString fiscal_de::config_of(const QString& desk)
{
    if (!n_.code(QStringLiteral("germany1"), xbase::value(desk.trimmed())))
        return {};
    return n_.control().trimmed();
}

bool fiscal_de::listed(const QString& list, const QString& desk)
{
    const QString code = desk.trimmed();
    if (code.isEmpty())
        return false;
    // the list's parts, whatever separates them; a part that is a run of three-character
    // codes ("002001") names each of its codes, never a code across two of them
    for (const QString& p : list.split(QRegularExpression(QStringLiteral("[^0-9A-Za-z]+")), Qt::SkipEmptyParts)) {
        if (p.compare(code, Qt::CaseInsensitive) == 0)
            return true;
        // For "002001" the steps of three give "002" and "001", so desk "020" is not found
        // although its digits occur in the text. A code of another length has to equal a whole
        // part.
        if (code.size() == 3 && p.size() % 3 == 0)
            for (qsizetype at = 0; at < p.size(); at += 3)
                if (QStringView(p).mid(at, 3).compare(code, Qt::CaseInsensitive) == 0)
                    return true;
    }
    return false;
}

bool fiscal_de::excluded(const QString& desk)
{
    if (!n_.code(QStringLiteral("germany"), xbase::value(QStringLiteral("exclude"))))
        return false;
    return listed(n_.control(), desk);
}

// Two decimals, with zero written as a constant so that a rounded remainder such as -0.004 shows
// no sign.
QString fiscal_de::amount(const xbase::decimal& v)
{
    const xbase::decimal a = v.round(2).rescale(2);
    return a.is_zero() ? QStringLiteral("0.00") : a.to_qstring();
}

// Returns false in every case, so a caller can log, set its message and leave in one statement. An
// empty device text is replaced, which gives the log and the user something to read.
bool fiscal_de::device_failed(const QString& desk, const QString& what, const QString& text, QString& out)
{
    out = text.isEmpty() ? s("TSE antwortet nicht") : text;
    framework::signature_errors::append(n_.session().inst().root(), desk, what, out);
    return false;
}

// The entry under the device's id comes first; the one under the client's id serves when that is
// empty or the device has no id. The result may be empty.
QString fiscal_de::secret_for(const QString& device_id, const QString& client)
{
    const QString root = n_.session().inst().root();
    QString v;
    if (!device_id.isEmpty())
        v = framework::device_secrets::value(root, QStringLiteral("tse.") + device_id);
    if (v.isEmpty())
        v = framework::device_secrets::value(root, QStringLiteral("tse.") + client);
    return v;
}

// On true, signature holds the signature, the outage text, or nothing for an excluded desk; on
// false it holds the reason. Callers therefore have to test the result before storing the text.
// Refusals by settings go back to the caller alone, while an incomplete configuration and device
// errors are also written to the error log.
bool fiscal_de::sign(const QString& type, const QString& data, const QString& config_given, QString& signature,
                     const form_state& form, const QString& desk)
{
    signature.clear();
    if (excluded(desk))
        return true;
    const auto& g = state_.inst;
    // Comes before the machine and numbering checks, so during a declared outage receipts can be
    // booked on machines that may not sign.
    if (!g.g_tseausfall.isEmpty()) {
        signature = g.g_tseausfall;
        return true;
    }
    // The refusal text is written straight into signature.
    if (!signing_allowed_here(state_.inst, signature))
        return false;
    if (g.g_aopenpos == u"Y") {
        signature = s("Automatisches Öffnen der Kasse (aopenpos) ist mit TSE nicht erlaubt!");
        return false;
    }
    if (form.own_numbering) {
        signature = s("Eigene Belegnummern (invno_st) sind mit TSE nicht erlaubt!");
        return false;
    }
    if (form.head_jinvno >= xbase::decimal(form_numbered)) {
        signature = s("Beleg mit formularabhängiger Nummer kann mit TSE nicht signiert werden!");
        return false;
    }
    // A configuration passed by the caller wins over the desk's stored one.
    const QString config = config_given.trimmed().isEmpty() ? config_of(desk) : config_given.trimmed();
    if (config.isEmpty()) {
        signature = not_configured();
        return false;
    }
    const auto c = devices::tse_config::parse(config);
    if (!c)
        return device_failed(desk, QStringLiteral("sign"), s("TSE-Konfiguration unvollständig: ") + config, signature);
    auto device = devices::open_signature_device(*c);
    long long number = 0;
    QString start;
    // The device hands out the transaction number here, and finish_transaction needs the same
    // number and client to close that transaction.
    if (!device->start_transaction(c->client_id, type, data, number, start))
        return device_failed(desk, QStringLiteral("sign"), device->error(), signature);
    devices::tse_transaction t;
    if (!device->finish_transaction(c->client_id, number, type, data, t))
        return device_failed(desk, QStringLiteral("sign"), device->error(), signature);
    // The fields are joined by semicolons in a fixed order. Client K1, transaction 17 and
    // signature counter 42 give "V0;K1;", then type and data, then "17;42;", the two times, the
    // algorithm, the time format, the signature and the public key.
    signature = QStringLiteral("V0;") + c->client_id + u';' + type + u';' + data + u';' + QString::number(t.number) + u';'
                + QString::number(t.signature_counter) + u';' + t.start_time + u';' + t.log_time + u';' + t.algorithm
                + QStringLiteral(";unixTime;") + t.signature + u';' + t.public_key;
    return true;
}

// Setting the clock needs a log-on, unlike the other device calls here. With an outage text set
// the device is left alone and that text is returned as success.
bool fiscal_de::set_time(const QString& config, QString& signature, const QString& desk)
{
    signature.clear();
    const auto& g = state_.inst;
    if (!g.g_tseausfall.isEmpty()) {
        signature = g.g_tseausfall;
        return true;
    }
    const auto c = devices::tse_config::parse(config);
    if (!c)
        return device_failed(desk, QStringLiteral("settime"),
                             config.trimmed().isEmpty() ? not_configured() : s("TSE-Konfiguration unvollständig: ") + config,
                             signature);
    auto device = devices::open_signature_device(*c);
    if (!device->log_in(secret_for(c->device_id, c->client_id)))
        return device_failed(desk, QStringLiteral("settime"), device->error(), signature);
    const bool set = device->set_time(os::clock::now().toUTC());
    // Kept before logging off, since a later device call may replace the error text.
    const QString why = device->error();
    // Logged off also after a refused time, so the device keeps no open log-on.
    const bool off = device->log_out();
    // A refused time is reported ahead of a failed log-off, being the earlier cause.
    if (!set)
        return device_failed(desk, QStringLiteral("settime"), why, signature);
    if (!off)
        return device_failed(desk, QStringLiteral("settime"), device->error(), signature);
    return true;
}

// Adds a row for the device to tse unless its serial number is already there. Errors go to message
// and not to the error log. The cursor is the caller's: its order is switched to "lkey", and the
// new row is filled without a save_row.
bool fiscal_de::store_info(const QString& config, QString& message, db::cursor& tse)
{
    message.clear();
    const auto c = devices::tse_config::parse(config);
    if (!c) {
        message = config.trimmed().isEmpty() ? not_configured() : s("TSE-Konfiguration unvollständig: ") + config;
        return false;
    }
    auto device = devices::open_signature_device(*c);
    devices::tse_storage info;
    QByteArray certificate;
    // Both reads must succeed before the table is touched, so a failing device leaves no
    // half-filled row.
    if (!device->storage_info(info) || !device->log_certificate(certificate)) {
        message = device->error();
        return false;
    }
    // Trimmed and in upper case for both the search and the stored value, so the same device is
    // found again.
    const QString serial = info.serial.trimmed().toUpper();
    if (serial.isEmpty()) {
        message = s("TSE meldet keine Seriennummer");
        return false;
    }
    tse.set_order(QStringLiteral("lkey"));
    // A known device keeps the row as first recorded; counters and certificate are not brought up
    // to date here.
    if (tse.seek(serial, db::seek_mode::exact))
        return true;
    tse.append();
    auto text = [&](const char* f, const QString& v) { tse.replace(QString::fromLatin1(f), xbase::value(v)); };
    text("serial", serial);
    text("clientid", c->client_id);
    text("deviceid", c->device_id);
    text("vendor", c->vendor);
    text("publickey", info.public_key);
    text("algorithm", info.algorithm);
    text("timeformat", info.time_format);
    text("certexpiry", info.certificate_expiry);
    text("certificate", QString::fromLatin1(certificate));
    tse.replace(QStringLiteral("sigcount"), xbase::value(xbase::decimal(info.signature_counter)));
    tse.replace(QStringLiteral("capacity"), xbase::value(xbase::decimal(info.capacity)));
    tse.replace(QStringLiteral("used"), xbase::value(xbase::decimal(info.used)));
    text("user", state_.user.g_user);
    tse.replace(QStringLiteral("wdate"), os::clock::now_value());
    return true;
}

// Exports the time from the stored start to the end of yesterday, then moves the start to today's
// midnight. Later calls on the same day find that start and return true at once, so it can be
// called often. Days without an export are caught up in one file by the next one.
bool fiscal_de::export_day(QString& message, const form_state& form, const QString& desk)
{
    message.clear();
    if (excluded(desk) || !state_.inst.g_tseausfall.isEmpty())
        return true;
    const QString config = config_of(desk);
    if (config.isEmpty()) {
        message = not_configured();
        return false;
    }
    db::session& se = n_.session();
    const QString folder = framework::general_settings::text(se, QStringLiteral("tseexport"));
    if (folder.isEmpty()) {
        message = no_export_folder();
        return false;
    }
    const QString name = QStringLiteral("tse-") + desk.trimmed().toLower();
    const QDate today = os::clock::now().date();
    const QDateTime midnight(today, QTime(0, 0));
    if (!n_.number(name)) {
        // Made once per desk, by the first export; two desks making it at once are kept
        // apart by the counters' creation lock.
        const QString hqvar = QStringLiteral("hqvar"), creation = QStringLiteral("c_number.create");
        if (!se.lock_name(hqvar, creation)) {
            message = s("Zähler %1 ist gesperrt").arg(name);
            return false;
        }
        db::cursor& c = n_.c_number();
        try {
            // Asked again under the creation lock, because another desk or workstation may have
            // made the row between the first look and the lock.
            if (!n_.number(name)) {
                c.append();
                c.replace(QStringLiteral("field"), xbase::value(name.left(10)));
                // Starting at yesterday's midnight makes the first export cover the whole of
                // yesterday.
                c.replace(QStringLiteral("anumber"), xbase::value(midnight.addDays(-1).toString(k_stamp_format)));
                c.replace(QStringLiteral("user"), xbase::value(QStringLiteral("*SYSTSE")));
                c.replace(QStringLiteral("wdate"), os::clock::now_value());
                c.save_row();
            }
        } catch (const db::error& e) {
            // The unsaved row is dropped before the lock is given back, so nothing of it is left
            // in the shared cursor.
            c.revert_row();
            se.unlock_name(hqvar, creation);
            message = e.message();
            return false;
        }
        se.unlock_name(hqvar, creation);
        if (!n_.number(name)) {
            message = s("Zähler %1 fehlt").arg(name);
            return false;
        }
    }
    // The row stays locked while the period is exported: a second workstation of the desk
    // does not export the same period again; it finds the row locked and tries at a later
    // click, or finds today's start once the first is done.
    db::cursor& counter = n_.c_number();
    if (!counter.lock()) {
        message = s("Zähler %1 ist gesperrt: der TSE-Export läuft an einem anderen Arbeitsplatz").arg(name);
        return false;
    }
    // Releases the row on each of the returns below, early ones included.
    struct unlock_at_end {
        db::cursor& c;
        ~unlock_at_end() { c.unlock(); }
    } held{counter};
    // Read again now that the lock is held: another workstation may have finished the export and
    // moved the start since the row was found.
    counter.refresh_row();
    const QString stored = counter.text(QStringLiteral("anumber")).trimmed();
    // An empty or unreadable stamp falls back to yesterday's midnight instead of blocking the
    // export.
    QDateTime from = QDateTime::fromString(stored.left(14), k_stamp_format);
    if (!from.isValid())
        from = midnight.addDays(-1);
    if (from >= midnight)
        return true;
    // With a stored start of 20260304000000 and today 2026-03-05, the period is 2026-03-04
    // 00:00:00 to 23:59:59. The next one begins a second later, so periods neither overlap nor
    // leave out a day.
    const QDateTime to(today.addDays(-1), QTime(23, 59, 59));
    const auto c = devices::tse_config::parse(config);
    if (!c)
        return device_failed(desk, QStringLiteral("export"), s("TSE-Konfiguration unvollständig: ") + config, message);

    // Switches the form's busy display on and, on leaving by whichever return, off again. A form
    // without the callback is served as well.
    struct shown {
        const form_state& f;
        explicit shown(const form_state& x) : f(x) { if (f.busy) f.busy(true); }
        ~shown() { if (f.busy) f.busy(false); }
    } label(form);
    auto device = devices::open_signature_device(*c);
    QByteArray data;
    // The period is counted in local calendar days and handed to the device in UTC.
    if (!device->export_data(c->client_id, from.toUTC(), to.toUTC(), data))
        return device_failed(desk, QStringLiteral("export"), device->error(), message);
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("tse_%1_%2_%3_%4.tar")
                                                   .arg(desk.trimmed(), c->client_id, from.toString(k_stamp_format),
                                                        to.toString(k_stamp_format)));
    // QSaveFile writes to a temporary file and puts it under the final name on commit, so a failed
    // write leaves no partial archive there.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return device_failed(desk, QStringLiteral("export"), s("Exportdatei %1 nicht schreibbar").arg(file), message);

    // The next export starts today; stored at once.
    try {
        // Moved on only after the file is committed. If an earlier step fails the old start
        // remains, and the next call exports the period again.
        counter.replace(QStringLiteral("anumber"), xbase::value(midnight.toString(k_stamp_format)));
        counter.save_row();
    } catch (const db::error& e) {
        // The archive already exists at this point. A repeat on the same day uses the same file
        // name and replaces it.
        counter.revert_row();
        message = s("Zähler %1 nicht fortgeschrieben: %2").arg(name, e.message());
        return false;
    }
    return true;
}

}  // namespace engines::money
