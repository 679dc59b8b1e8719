/*
 * Carries out the automatic update: entries of the "aupd" code list become downloads of packages
 * or an export of the audit log, over one FTP session. `run` sees to the dial-up line and
 * `run_entries` works through the list while it holds the lock on the counter row. Downloads and
 * the export share the package folder as scratch space, which is emptied before each use. A
 * package is logged after it has been applied, and the counter moves after the upload, so that
 * failed work comes up again in a later run. Progress and failures gather in `status` and
 * `errors`.
 */
#include "engines/admin/auto_update.h"

#include <sodium.h>
#include <zip.h>

#include <algorithm>

#include <QDir>
#include <QFile>

#include "engines/admin/audit_trail.h"
#include "engines/admin/package_merge.h"
#include "engines/admin/package_unpack.h"
#include "engines/availability/fb_config.h"
#include "engines/common/code_control.h"
#include "framework/f_string.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/dial_line.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace {

const QString log_alias = QStringLiteral("au_log"), counter_alias = QStringLiteral("au_number");

QString mid(const QString& control, int from, int to) { return engines::common::code_control::mid(control, from, to); }

bool starts(const QString& name, const char* prefix) { return name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive); }

}  // namespace

auto_update::auto_update(db::session& s, nelv& n, const framework::globals& g, ftp_session& ftp, update_hooks hooks,
                         QString program_folder, QByteArray update_key, QString export_password)
    : s_(s), n_(n), g_(g), ftp_(ftp), hooks_(std::move(hooks)), program_folder_(std::move(program_folder)),
      update_key_(std::move(update_key)), export_password_(std::move(export_password))
{
}

// One set of hooks for the whole process, returned by reference so that a caller can replace a
// member. The default export goes through `oVarnak`; without that object it returns 0, which
// `export_log` takes as nothing new for a counter at 0 or above. `merge` stays unset, so the
// built-in merges run.
update_hooks& auto_update::installed_hooks()
{
    static update_hooks hooks = [] {
        update_hooks h;
        h.export_log = [](db::session& s, long long last, const QString& file, long long gap) -> long long {
            varnak* v = audit_trail::oVarnak();
            return v ? v->Export(s, last, file, int(gap)) : 0;
        };
        return h;
    }();
    return hooks;
}

QString auto_update::package_folder() const { return QDir(program_folder_).filePath(QStringLiteral("customa")); }

std::vector<aupd_entry> auto_update::entries(const QString& group, QString* marker)
{
    std::vector<aupd_entry> out;
    if (marker)
        *marker = QStringLiteral("..\\nelvoriginal.txt");
    engines::availability::fb_config cfg(&n_);
    bool first = true;
    for (const auto& row : cfg.code_list(QStringLiteral("aupd"))) {
        const QString code = xbase::rtrim(row.code);
        // The group is a prefix: "A" takes A1 and A2, and a blank group takes the whole list.
        const bool mine = group.trimmed().isEmpty() || code.startsWith(group.trimmed());
        const bool was_first = first;
        // Cleared before the group filter, so "first" means the first code of the whole list, even
        // when that code is then skipped.
        first = false;
        if (!mine)
            continue;
        const QString c = row.control;
        // Where several chosen entries name a marker file, the last one wins; blank columns leave
        // the earlier value.
        if (marker && !mid(c, 71, 100).trimmed().isEmpty())
            *marker = mid(c, 71, 100).trimmed();
        // The first code of the list takes the house codes trimmed, every later one at full width.
        const QString org = was_first ? xbase::rtrim(g_.inst.g_org) : s_.padded(QStringLiteral("s_firm"), QStringLiteral("org"), g_.inst.g_org);
        const QString firm = was_first ? xbase::rtrim(g_.inst.g_firm) : s_.padded(QStringLiteral("s_firm"), QStringLiteral("firm"), g_.inst.g_firm);
        aupd_entry e;
        e.code = code;
        e.descript = xbase::rtrim(n_.code_descript(QStringLiteral("aupd"), row.code));
        // The control text is cut by columns counted from 1 with both ends included: 1 to 5 is the
        // action, 6 to 24 the host, column 25 alone the passive mark. The ranges must stay in step
        // with the stored codes.
        e.action = mid(c, 1, 5);
        e.host = mid(c, 6, 24).trimmed();
        e.passive = !mid(c, 25, 25).trimmed().isEmpty();
        e.user = mid(c, 26, 35).trimmed();
        e.password = mid(c, 36, 45).trimmed();
        e.folder = mid(c, 46, 65).replace(QStringLiteral("*O"), org).replace(QStringLiteral("*H"), firm).trimmed();
        // A blank port becomes 0.
        e.port = mid(c, 66, 69).trimmed().toInt();
        out.push_back(std::move(e));
    }
    return out;
}

auto_update::outcome auto_update::run(const std::vector<aupd_entry>& list, const QString& marker_file, os::dial_line* dial)
{
    // Both lists describe the latest run alone; a caller must read them before it starts another.
    status.clear(), errors.clear();
    bool dialled = false;
    if (dial && !dial->entry().isEmpty()) {
        say("0");
        if (!dial->connected()) {
            if (const int rc = dial->connect()) {
                error(rc, in_error_no_rsa, dial->entry());
                return outcome::no_line;
            }
            // Set only when this run made the connection, so a line that was already up stays up
            // afterwards.
            dialled = true;
        }
    }
    // a line this run made ends with it, however the run ends
    struct hang_up {
        os::dial_line* line;
        bool dialled;
        // Runs after `run_entries` has returned or thrown. `dialled` is tested first because
        // `line` may be null when there is no dial entry.
        ~hang_up()
        {
            if (dialled && line->connected())
                line->disconnect();
        }
    } const end{dial, dialled};
    return run_entries(list, marker_file);
}

auto_update::outcome auto_update::run_entries(const std::vector<aupd_entry>& list, const QString& marker_file)
{
    db::cursor& counter = s_.is_open(counter_alias) ? s_.at(counter_alias) : s_.open(QStringLiteral("c_number"), counter_alias);
    counter.set_order(QStringLiteral("lkey"));
    if (!counter.seek_fields({QString(), QString(), QStringLiteral("aupd")}, db::seek_mode::exact))
        return outcome::no_counter;
    const long long rec = counter.recno();
    // The lock on this one row keeps two runs from working at the same time. It is held over the
    // whole list, and a run that cannot get it ends without touching the server.
    if (!counter.lock(rec)) {
        error(0, in_error_internet_locked, QStringLiteral("aupd"));
        return outcome::locked;
    }
    counter.go_record(rec);
    // Read again under the lock: another run may have moved the counter since the row was first
    // read, and an old `last` would export the same entries twice.
    counter.refresh_row();
    long long last = counter.number(QStringLiteral("nnumber")).to_int();
    const long long gap = counter.number(QStringLiteral("nnumber2")).to_int();
    bool exported = false;
    try {
        for (const aupd_entry& e : list) {
            if (e.is_export() && !exported) {
                if (!QFile::exists(marker_file))
                    continue;
                // Set before the attempt, so a failed export is not tried a second time in this
                // run.
                exported = true;
                // `last` goes in as the stored key and comes back as the new one when the result
                // is true. On false the stored counter stays as it is.
                if (export_log(e, last, gap)) {
                    // The counter moves only once the archive is on the server.
                    counter.go_record(rec);
                    counter.replace(QStringLiteral("nnumber"), xbase::decimal(last));
                    s_.save({&counter}, true);
                }
                continue;
            }
            download(e);
        }
    } catch (...) {
        // Drops an unsaved counter change before the lock is given up, then passes the exception
        // on to the caller. Without this the row would stay locked after a failure.
        ftp_.disconnect();
        counter.revert_all();
        counter.unlock(rec);
        throw;
    }
    ftp_.disconnect();
    counter.unlock(rec);
    return outcome::done;
}

// --- downloads -----------------------------------------------------------------------------------

bool auto_update::connect(const aupd_entry& e)
{
    // Entries that follow each other with the same host and user share one session; another server
    // or user closes it first. The session is finally closed in `run_entries`.
    if (ftp_.connected_as(e.host, e.user))
        return true;
    ftp_.disconnect();
    if (const int err = ftp_.connect(e)) {
        error(err, in_error_server_unreachable, e.host);
        return false;
    }
    return true;
}

// A failure here is recorded and ends this entry only; `run_entries` goes on to the next one.
void auto_update::download(const aupd_entry& e)
{
    status.push_back({QString(), e.descript});
    if (!connect(e))
        return;
    QStringList names;
    if (const int err = ftp_.list(e.folder, names)) {
        error(err, 300, e.folder);
        return;
    }
    QStringList zips;
    for (const QString& n : names)
        if (n.trimmed().endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            zips << xbase::rtrim(n);
    if (zips.isEmpty()) {
        say("80");
        return;
    }
    // Packages are applied in the order of their names, compared as text: "p10.zip" comes before
    // "p2.zip", so numbers in names need leading zeros to run in sequence.
    std::sort(zips.begin(), zips.end());
    for (const QString& name : zips) {
        // Names beginning with "ex" are those `export_log` gives its own uploads.
        if (starts(name, "ex"))
            continue;
        say("81", name);
        if (logged(name)) {
            say("90");
            continue;
        }
        // A name that could reach outside the package folder is never fetched.
        if (!package_name_ok(name)) {
            error(0, 310, name);
            continue;
        }
        // The merges read the folder as a whole, so files left from the previous package would be
        // taken for part of this one.
        clear_package_folder();
        // A failed fetch adds no error line. The package is not logged either, so the next run
        // tries it again.
        if (ftp_.get(e.folder, name, QDir(package_folder()).filePath(name)) != 0)
            continue;
        apply(e, name);
    }
}

// A name beginning with "fupd" is a program package and unpacks into the program folder; any other
// is a data package, unpacked beside its archive and merged from there. Each early return skips
// `log`, which leaves the package open for a later run.
void auto_update::apply(const aupd_entry& e, const QString& name)
{
    const QString file = QDir(package_folder()).filePath(name);
    if (starts(name, "fupd")) {
        const QString sig = file + QStringLiteral(".sig");
        // The signature is checked before unpacking, so that no file of an archive that fails the
        // check reaches the program folder.
        if (ftp_.get(e.folder, name + QStringLiteral(".sig"), sig) != 0 || !verified(file, sig)) {
            error(0, 311, name);
            return;
        }
        const unpack_result r = unpack_package(file, program_folder_, true);
        if (!r.ok) {
            // A negative code becomes 0, for which `error` puts in the default number: -1 is
            // reported with #310.
            error(std::max(r.error, 0), 310, name);
            return;
        }
        log(name, e);
        say("89");
        return;
    }
    const unpack_result r = unpack_package(file, package_folder(), false);
    if (!r.ok) {
        error(std::max(r.error, 0), 310, name);
        return;
    }
    // A data package must contain this file; without it no merge is started.
    if (!QFile::exists(QDir(package_folder()).filePath(QStringLiteral("hqpar.dbc")))) {
        error(320, 320, name);
        return;
    }
    static const char* const said[] = {"82", "83", "84"};
    // The parts run in the order 1, 2, 3, and the status code follows the part: part 2 reports
    // "83".
    for (int part = 1; part <= 3; ++part)
        if (e.flag(part)) {
            merge(part, package_folder());
            say(said[part - 1]);
        }
    log(name, e);
}

// The merges of a data package: 1 the whole configuration, 2 articles, prices, suppliers and
// report definitions into the installation's default house, 3 the blacklist (a hook replaces
// them in tests).
void auto_update::merge(int part, const QString& folder)
{
    if (hooks_.merge) {
        hooks_.merge(part, folder);
        return;
    }
    const package_merge package(folder, s_.inst_ptr());
    if (part == 1) {
        package_merge::config_flags all;
        all.fill(true);
        package.updatec(s_, all);
    } else if (part == 2) {
        package_merge::data_flags all;
        all.fill(true);
        package.updateca(s_, all, framework::house_key(g_.inst.g_org, g_.inst.g_firm));
    } else if (part == 3) {
        package.updatecb(s_, true);
    }
}

// Checks a detached libsodium signature over the complete archive, with the public key held as
// base64 text. An unreadable file, a wrong length or a failed initialisation counts as not
// verified.
bool auto_update::verified(const QString& archive, const QString& signature_file)
{
    const QByteArray key = QByteArray::fromBase64(update_key_);
    // libsodium reads a fixed number of bytes from the key pointer, so the length must be checked
    // first. `sodium_init` returns 1 when it has already run, hence the test for below zero.
    if (key.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
        return false;
    QFile a(archive), sig(signature_file);
    if (!a.open(QIODevice::ReadOnly) || !sig.open(QIODevice::ReadOnly))
        return false;
    const QByteArray body = a.readAll(), signature = sig.readAll();
    // The same holds for the signature: a shorter file would be read past its end.
    if (signature.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(body.constData()), zip_uint64_t(body.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData()))
           == 0;
}

// --- the export --------------------------------------------------------------------------------------

bool auto_update::export_log(const aupd_entry& e, long long& last, long long gap)
{
    status.push_back({QString(), e.descript});
    clear_package_folder();
    // Without a password there is no export at all, rather than an archive without encryption.
    if (export_password_.isEmpty() || !hooks_.export_log) {
        error(0, 330, package_folder());
        return false;
    }
    QDir dir(package_folder());
    const long long key = hooks_.export_log(s_, last, dir.filePath(QStringLiteral("export.dbf")), gap);
    // The hook returns the key it has reached. With `last` at 1200, a result of 1200 means nothing
    // new, and no archive is made.
    if (key <= last) {
        say("92");
        return false;
    }
    // Filled with zeros to ten digits, so that names sort in key order: 1234 gives
    // "ex0000001234.zip".
    const QString name = QStringLiteral("ex%1.zip").arg(key, 10, 10, QChar(u'0'));
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(dir.filePath(name)).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    bool ok = za != nullptr;
    const QByteArray password = export_password_.toUtf8();
    // Takes export.dbf and whatever files the hook wrote beside it under that name. The archive's
    // own name has a digit after "ex" and does not match.
    for (const QString& f : dir.entryList({QStringLiteral("export*")}, QDir::Files)) {
        if (!ok)
            break;
        // libzip reads the file when the archive is closed, not here, so the exported files must
        // stay in place until `zip_close`.
        zip_source_t* src = zip_source_file(za, QFile::encodeName(dir.filePath(f)).constData(), 0, -1);
        const zip_int64_t i = src ? zip_file_add(za, f.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        ok = i >= 0 && zip_file_set_encryption(za, zip_uint64_t(i), ZIP_EM_AES_256, password.constData()) == 0;
        // Once added, the source belongs to the archive; it is freed here only when adding failed.
        if (i < 0 && src)
            zip_source_free(src);
    }
    // A failed `zip_close` leaves the archive open, so it must be discarded. The error code is
    // read before that, because it is held in the archive object. If `zip_open` itself failed,
    // `err` already has its code.
    if (ok && zip_close(za) != 0)
        ok = false, err = zip_error_code_zip(zip_get_error(za)), zip_discard(za);
    else if (!ok && za)
        err = zip_error_code_zip(zip_get_error(za)), zip_discard(za);
    if (!ok) {
        error(err, 330, dir.absolutePath());
        return false;
    }
    say("93");
    if (!connect(e))
        return false;
    QStringList names;
    // The listing is made for its result code: a folder that cannot be listed is reported as 300
    // with its name, before any upload is tried.
    if (const int ferr = ftp_.list(e.folder, names)) {
        error(ferr, 300, e.folder);
        return false;
    }
    if (const int perr = ftp_.put(e.folder, dir.filePath(name), name)) {
        error(perr, 340, name);
        return false;
    }
    say("94");
    // Changed only now that the upload has succeeded; after any earlier return the next run starts
    // from the old key again.
    last = key;
    log(name, e);
    return true;
}

// --- log, folder, lines ----------------------------------------------------------------------------

bool auto_update::logged(const QString& name)
{
    // The cursor is opened once under its alias and shared with `log`. Both put the name in lower
    // case, so the same package in another spelling counts as logged.
    db::cursor& l = s_.is_open(log_alias) ? s_.at(log_alias) : s_.open(QStringLiteral("s_aupd"), log_alias);
    l.set_order(QStringLiteral("filename"));
    return l.seek_fields({name.toLower()}, db::seek_mode::exact);
}

void auto_update::log(const QString& name, const aupd_entry& e)
{
    db::cursor& l = s_.is_open(log_alias) ? s_.at(log_alias) : s_.open(QStringLiteral("s_aupd"), log_alias);
    l.append();
    l.replace(QStringLiteral("wdate"), os::clock::now_value());
    l.replace(QStringLiteral("user"), g_.user.g_user);
    l.replace(QStringLiteral("filename"), name.toLower());
    l.replace(QStringLiteral("action"), e.action);
    l.save_row(true);
}

// Creates the folder when it is missing, then removes the files directly in it, hidden ones
// included. Subfolders are left alone.
void auto_update::clear_package_folder()
{
    QDir dir(package_folder());
    dir.mkpath(QStringLiteral("."));
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(f);
}

void auto_update::say(const char* code, const QString& extra)
{
    QString text = xbase::rtrim(n_.code_descript(QStringLiteral("in_status"), QString::fromLatin1(code)));
    if (!extra.isEmpty())
        text += u' ' + extra;
    status.push_back({QString::fromLatin1(code), text});
}

// An installation may give a component's own error numbers texts of their own; else the
// default code's text, with its number where the component gave none.
void auto_update::error(int number, int default_number, const QString& p1)
{
    // Three outcomes: `error(0, 310, name)` gives the text of 310 ending in "(#310)"; `error(12,
    // 310, name)` without a text for 12 gives the text of 310 ending in "(#12)"; and with neither
    // text stored the line is "ERROR #12".
    QString text = number > 0 ? n_.code_descript(QStringLiteral("in_error"), QString::number(number)).trimmed() : QString();
    if (text.isEmpty()) {
        text = n_.code_descript(QStringLiteral("in_error"), QString::number(default_number)).trimmed();
        if (number == 0)
            number = default_number;
    }
    text = f_string::fill_out(text, {p1}).trimmed();
    QString line;
    if (text.isEmpty())
        line = QStringLiteral("ERROR #%1").arg(number);
    else if (number > 0)
        line = text + QStringLiteral(" (#%1)").arg(number);
    else
        line = text;
    errors.push_back({QString::number(number), line});
}

}  // namespace engines::admin
