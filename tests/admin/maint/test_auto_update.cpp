// The automatic update's run against a scripted FTP server: audit archives passed over, data
// packages merged and logged once, program packages applied only with a valid signature and
// without escaping entries, bad logins, aborted transfers and unlistable folders reported per
// entry, the counter row locked for the run (a second run does nothing), and the export sent
// as an AES-256 archive that moves nnumber only once it is on the server.
#include <QtTest>

#include <sodium.h>
#include <zip.h>

#include <map>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engines/admin/audit_trail.h"
#include "engines/admin/auto_update.h"
#include "engines/admin/curl_ftp.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/dial_line.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// Packs the given name and content pairs into a real zip archive and returns its bytes. The
// archive is built as a file in a temporary folder that vanishes on return, so callers hold the
// bytes alone. Names are taken as they come, which lets a test store an entry such as
// ../../outside.txt.
QByteArray zip_bytes(const std::vector<std::pair<const char*, QByteArray>>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(s("a.zip"));
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto& [name, data] : entries) {
        // libzip reads a buffer source when the archive is closed, not when it is added, so each
        // entry needs memory that lives until zip_close. The extra byte keeps malloc from being
        // asked for zero bytes when an entry is empty.
        auto* copy = static_cast<char*>(malloc(size_t(data.size()) + 1));
        memcpy(copy, data.constData(), size_t(data.size()));
        // The last argument of zip_source_buffer, 1, hands the copy to libzip, which frees it with
        // free(); that is why it comes from malloc and is not released here.
        zip_file_add(za, name, zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1), ZIP_FL_ENC_UTF_8);
    }
    // The archive reaches the disk here, so the file can be read back only after this call.
    zip_close(za);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The server: folders of files; a login, a listing or a transfer fails where told to.
struct fake_ftp : engines::admin::ftp_session {
    // Folder to file name to content. The map sorts the names, so a listing has a fixed order and
    // the expected codes can be compared as a sequence: "data 3.zip" comes before "data1.zip",
    // because a space sorts before a digit.
    std::map<QString, std::map<QString, QByteArray>> folders;
    QString bad_user, broken_folder, aborted;
    QString host, user;
    int gets = 0, connects = 0;
    int connect(const engines::admin::aupd_entry& e) override
    {
        // Counted before the login is judged, so refused logins count too and an unchanged number
        // proves that no connection was even tried.
        ++connects;
        if (e.user == bad_user)
            return 530;
        host = e.host, user = e.user;
        return 0;
    }
    // An empty host stands for no connection; disconnect() brings that state back by clearing both
    // strings.
    bool connected_as(const QString& h, const QString& u) const override { return !host.isEmpty() && h == host && u == user; }
    void disconnect() override { host.clear(), user.clear(); }
    int list(const QString& folder, QStringList& names) override
    {
        if (folder == broken_folder)
            return 550;
        // Indexing creates a folder nobody filled, so an unknown folder such as "empty" lists
        // without error and without names. A listing fails for broken_folder alone.
        for (const auto& [name, data] : folders[folder])
            names << name;
        return 0;
    }
    int get(const QString& folder, const QString& name, const QString& local) override
    {
        // Failed transfers count as well: asking for a signature that does not exist adds one to
        // gets.
        ++gets;
        // A missing file and an aborted one give the same number, and neither leaves a local file,
        // since the return comes before the file is opened.
        if (name == aborted || !folders[folder].count(name))
            return 426;
        QFile f(local);
        f.open(QIODevice::WriteOnly);
        f.write(folders[folder][name]);
        return 0;
    }
    int put(const QString& folder, const QString& local, const QString& name) override
    {
        // The refusal comes before anything is stored, so a failed upload leaves the folder's
        // content as it was.
        if (folder == broken_folder)
            return 451;
        QFile f(local);
        f.open(QIODevice::ReadOnly);
        folders[folder][name] = f.readAll();
        return 0;
    }
};

// action (5), host (19), passive, user (10), password (10), folder (20), port (4)
QString control(const char* action, const char* user, const char* folder)
{
    // The fields have fixed widths and no separators, so each must be padded exactly or everything
    // after it shifts: 5 + 19 + 1 + 10 + 10 + 20 + 4 = 69 characters. The action is read by
    // position: "Y" fills the first column and "    Y" the fifth, which the export tests use.
    return xbase::padr(s(action), 5) + xbase::padr(s("ftp.example"), 19) + u'Y' + xbase::padr(s(user), 10) + xbase::padr(s("secret"), 10)
           + xbase::padr(s(folder), 20) + s("  21");
}

// One test's world: a house database, a program folder, the scripted server and a fresh key pair.
// The update objects from make() call back into this struct through the merge hook, so it must
// outlive them.
struct update_house {
    house_fixture h;
    QTemporaryDir program;
    fake_ftp ftp;
    QByteArray public_key, secret_key;
    std::vector<int> merged;
    update_house()
    {
        fixtures::desk_globals();
        h.house();
        // The counter row that a run locks. Its nnumber of 500 is the last number already
        // exported, and the export tests watch whether it moves.
        h.insert(s("c_number"), {{s("field"), value(s("aupd"))}, {s("nnumber"), value(xbase::decimal(500))}});
        public_key.resize(crypto_sign_PUBLICKEYBYTES);
        secret_key.resize(crypto_sign_SECRETKEYBYTES);
        // sodium_init() returns 1 when the library is already initialised, as it is from the
        // second update_house on, so the check accepts everything but a negative result. It has to
        // come before the key pair is made.
        QVERIFY(sodium_init() >= 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(public_key.data()), reinterpret_cast<unsigned char*>(secret_key.data()));
    }
    // Returns the detached signature alone, without the body, which is the content the server
    // offers as the .sig file beside a package.
    QByteArray sign(const QByteArray& body)
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr, reinterpret_cast<const unsigned char*>(body.constData()),
                             zip_uint64_t(body.size()), reinterpret_cast<const unsigned char*>(secret_key.constData()));
        return sig;
    }
    engines::admin::auto_update make(const QString& password = s("agreed-pw"),
                            std::function<long long(db::session&, long long, const QString&, long long)> exporter = {})
    {
        engines::admin::update_hooks hooks;
        // Records the part number and merges nothing, so a test can tell that a data package got
        // as far as the merge without needing real tables.
        hooks.merge = [this](int part, const QString&) { merged.push_back(part); };
        hooks.export_log = std::move(exporter);
        return engines::admin::auto_update(h.session(), h.config(s("m_update")), framework::g(), ftp, hooks, program.path(), public_key.toBase64(),
                                  password);
    }
    QStringList codes(const std::vector<engines::admin::auto_update::line>& lines)
    {
        // Lines without a code become "-", so they keep their place in the sequence being
        // compared.
        QStringList out;
        for (const auto& l : lines)
            out << (l.code.isEmpty() ? s("-") : l.code);
        return out;
    }
    long long nnumber()
    {
        // Stays 0 when the counter row is missing. The callback returns false to stop after the
        // first row, whereas logged() returns true to collect them all.
        long long n = 0;
        h.session().read_cells(s("SELECT nnumber FROM c_number WHERE field = 'aupd'"), {}, [&](const db::session::cells& r) {
            n = r.number(0).to_int();
            return false;
        });
        return n;
    }
    QStringList logged()
    {
        QStringList out;
        h.session().read_cells(s("SELECT filename FROM s_aupd ORDER BY filename"), {}, [&](const db::session::cells& r) {
            out << r.text(0, true);
            return true;
        });
        return out;
    }
};

}  // namespace

// The slots run in the order declared. Those that run updates each build their own update_house,
// so no counter, log or server folder carries over from one to the next.
class test_auto_update : public QObject {
    Q_OBJECT

private slots:
    void packages();
    void logins_listings_and_the_lock();
    void export_archive();
    void dial_up_line();
    void unknown_proxy_method_connects_nowhere();
    void export_of_the_change_log();
};

void test_auto_update::packages()
{
    update_house t;
    t.h.code(s("aupd"), s("A1"), control("Y", "anna", "upd/*O"), s("Packages"));
    const QByteArray fupd1 = zip_bytes({{"bin/tool.txt", "v2"}});
    const QByteArray evil = zip_bytes({{"../../outside.txt", "x"}});
    auto& f = t.ftp.folders[s("upd/001")];
    f[s("ex0000000001.zip")] = "archive";
    f[s("data1.zip")] = zip_bytes({{"hqpar.dbc", "db"}, {"hqpar.dbf", "t"}});
    f[s("data2.zip")] = zip_bytes({{"readme.txt", "no database"}});
    f[s("fupd1.zip")] = fupd1;
    f[s("fupd1.zip.sig")] = t.sign(fupd1);
    f[s("fupd2.zip")] = fupd1;                                   // unsigned
    f[s("fupd3.zip")] = zip_bytes({{"bin/tool.txt", "evil"}});   // tampered: fupd1's signature
    f[s("fupd3.zip.sig")] = t.sign(fupd1);
    f[s("fupd4.zip")] = evil;                                    // signed, but escaping
    f[s("fupd4.zip.sig")] = t.sign(evil);
    f[s("data 3.zip")] = "x";                                    // no package name
    f[s("data4.zip")] = "x";
    t.ftp.aborted = s("data4.zip");
    f[s("notes.txt")] = "not a package";
    auto u = t.make();
    QString marker;
    const auto entries = u.entries(s("A"), &marker);
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries[0].folder, s("upd/001"));
    QCOMPARE(marker, s("..\\nelvoriginal.txt"));
    QCOMPARE(u.run(entries, t.program.filePath(s("marker.txt"))), engines::admin::auto_update::outcome::done);
    QCOMPARE(t.logged(), (QStringList{s("data1.zip"), s("fupd1.zip")}));
    QCOMPARE(t.merged, std::vector<int>{1});
    QFile tool(t.program.filePath(s("bin/tool.txt")));
    QVERIFY(tool.open(QIODevice::ReadOnly));
    QCOMPARE(tool.readAll(), QByteArray("v2"));
    // Resolves the escaping entry against the program folder, two levels up, which is where a
    // careless unpacking would have put the file.
    QVERIFY(!QFile::exists(QDir(t.program.path()).filePath(s("../../outside.txt"))));
    // data 3 refused by its name, data1 merged, data2 without its database, data4 aborted
    // quietly, fupd1 applied, fupd2 unsigned, fupd3 tampered, fupd4 escaping.
    QCOMPARE(t.codes(u.errors), (QStringList{s("310"), s("320"), s("311"), s("311"), s("310")}));
    // After the entry's own line, each of the eight data and fupd names gives an 81, in sorted
    // order: data 3, data1 (followed by 82 for the merge), data2, data4, fupd1 (followed by 89
    // once applied), fupd2, fupd3, fupd4. The ex archive, the .sig files and notes.txt give no
    // line.
    QCOMPARE(t.codes(u.status), (QStringList{s("-"), s("81"), s("81"), s("82"), s("81"), s("81"), s("81"), s("89"), s("81"), s("81"),
                                             s("81")}));
    // The next run fetches nothing that stands in the log.
    const int gets = t.ftp.gets;
    u.run(entries, {});
    // The two are data1 and fupd1, the names logged by the first run.
    QVERIFY(t.codes(u.status).count(s("90")) == 2);
    // Worked out: data2, data4, fupd2, fupd3 and fupd4 are fetched again, and so are three
    // signatures, for fupd2 to fupd4, which makes 5 + 3 = 8. "data 3.zip" is refused by its name
    // before any transfer.
    QCOMPARE(t.ftp.gets - gets, 8);  // the seven not applied, and fupd2's missing signature
}

void test_auto_update::logins_listings_and_the_lock()
{
    update_house t;
    t.h.code(s("aupd"), s("B1"), control("", "mallory", "upd"), s("Bad login"));
    t.h.code(s("aupd"), s("B2"), control("", "anna", "broken"), s("Unlistable"));
    t.h.code(s("aupd"), s("B3"), control("", "anna", "empty"), s("Empty"));
    t.ftp.bad_user = s("mallory");
    t.ftp.broken_folder = s("broken");
    auto u = t.make();
    const auto entries = u.entries(s("B"));
    QCOMPARE(u.run(entries, {}), engines::admin::auto_update::outcome::done);
    QCOMPARE(u.errors.size(), size_t(2));
    QCOMPARE(u.errors[0].text, s("Server ftp.example cannot be reached (#530)"));
    QCOMPARE(u.errors[1].text, s("Server folder broken cannot be read (#550)"));
    // Each of the three entries opens with a line without a code. The failures of the first two go
    // to errors, and the empty folder of the third adds the 80.
    QCOMPARE(t.codes(u.status), (QStringList{s("-"), s("-"), s("-"), s("80")}));
    // Another workstation's run holds the counter: this one does nothing.
    db::session other(t.h.installation());
    db::cursor& c = other.open(s("c_number"));
    c.set_order(s("lkey"));
    QVERIFY(c.seek_fields({QString(), QString(), s("aupd")}, db::seek_mode::exact));
    QVERIFY(c.lock());
    // Shortens the wait for the held row, so that the run gives up soon instead of stalling the
    // test.
    t.h.session().set_lock_timeout(200);
    const int connects = t.ftp.connects;
    QCOMPARE(u.run(entries, {}), engines::admin::auto_update::outcome::locked);
    // The first run left two errors in the same object; one now shows that run() starts its lists
    // afresh.
    QCOMPARE(u.errors.size(), size_t(1));
    QCOMPARE(u.errors[0].text, s("Connection aupd is locked elsewhere (#703)"));
    // The counter is locked before any server is contacted, so a run that loses the lock makes no
    // connection.
    QCOMPARE(t.ftp.connects, connects);
    c.unlock();
    // A number the installation gives a text of its own; with no text at all, the number alone.
    t.h.code(s("in_error"), s("530"), QString(), s("Wrong user or password"));
    // Removes the shared text under code 300. Number 530 still finds the text just added for it,
    // while 550 has none left and falls back to the bare number.
    t.h.session().execute(s("DELETE FROM c_code_d WHERE field = 'in_error' AND code = '300'"));
    u.run(entries, {});
    QCOMPARE(u.errors[0].text, s("Wrong user or password (#530)"));
    QCOMPARE(u.errors[1].text, s("ERROR #550"));
    // Without the counter row no entry runs.
    t.h.session().execute(s("DELETE FROM c_number WHERE field = 'aupd'"));
    const int before = t.ftp.connects;
    QCOMPARE(u.run(entries, {}), engines::admin::auto_update::outcome::no_counter);
    QCOMPARE(t.ftp.connects, before);
}

// A phone-book entry whose line is up or down, and dials as told.
struct fake_line : os::dial_line {
    bool up = false;
    int answer = 0;  // of connect
    int dials = 0, hang_ups = 0;
    QString entry() const override { return s("ISP"); }
    bool connected() override { return up; }
    int connect() override
    {
        ++dials;
        // The line comes up only on answer 0, so a failed dialling leaves it down as a real one
        // would.
        up = answer == 0;
        return answer;
    }
    void disconnect() override { ++hang_ups, up = false; }
};

void test_auto_update::dial_up_line()
{
    update_house t;
    t.h.code(s("aupd"), s("B3"), control("", "anna", "empty"), s("Empty"));
    auto u = t.make();
    const auto entries = u.entries(s("B"));
    struct step {
        bool up;           // before the run
        int answer;        // of the dialling
        engines::admin::auto_update::outcome outcome;
        int dials, hang_ups, connects;
        const char* first_error;
    };
    using o = engines::admin::auto_update::outcome;
    // down: dialled, the entries run, hung up; already up: used and left up; the dialling
    // fails: no entry runs, the line's number with the shared text
    for (const step& c : {step{false, 0, o::done, 1, 1, 1, ""}, step{true, 0, o::done, 0, 0, 1, ""},
                          step{false, 9, o::no_line, 1, 0, 0, "Dialling ISP failed (#9)"}}) {
        // A new line for each step starts dials and hang_ups at zero. The server is shared by all
        // steps, so its connects are compared as a difference.
        fake_line line;
        line.up = c.up;
        line.answer = c.answer;
        const int connects = t.ftp.connects;
        QCOMPARE(u.run(entries, {}, &line), c.outcome);
        QCOMPARE(t.codes(u.status).value(0), s("0"));
        QCOMPARE(line.dials, c.dials);
        QCOMPARE(line.hang_ups, c.hang_ups);
        // The run must leave the line as it found it: hung up if it had to dial, still up if it
        // was up before.
        QCOMPARE(line.up, c.up);
        QCOMPARE(t.ftp.connects - connects, c.connects);
        QCOMPARE(u.errors.empty() ? QString() : u.errors[0].text, s(c.first_error));
    }
}

void test_auto_update::unknown_proxy_method_connects_nowhere()
{
    QVERIFY(engines::admin::curl_ftp::known_proxy_type(1) && engines::admin::curl_ftp::known_proxy_type(5));
    QVERIFY(!engines::admin::curl_ftp::known_proxy_type(3) && !engines::admin::curl_ftp::known_proxy_type(-1));
    QStringList log;
    engines::admin::curl_ftp_options o;
    o.proxy = s("127.0.0.1:9");
    o.proxy_type = 3;
    // The callback holds a reference to log, which is therefore declared before the client and
    // outlives it.
    o.log = [&log](const QString& line) { log << line; };
    engines::admin::curl_ftp ftp(o);
    engines::admin::aupd_entry e;
    e.host = s("127.0.0.1");
    e.port = 9;
    QVERIFY(ftp.connect(e) != 0);
    QVERIFY(!ftp.connected_as(e.host, e.user));
    // Connecting to a closed port would fail as well, so the log line is what ties the refusal to
    // the proxy type.
    QVERIFY2(log.join(u'|').contains(s("FProxyType")), qPrintable(log.join(u'|')));
}

void test_auto_update::export_archive()
{
    update_house t;
    t.h.code(s("aupd"), s("C1"), control("    Y", "anna", "log"), s("Audit log"));
    QFile marker(t.program.filePath(s("nelvoriginal.txt")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    long long asked = -1;
    // Stands in for the export hook: it receives the last exported number, writes the file to be
    // packed and returns the new last number, here 987. The value of asked tells whether it was
    // called, -1 meaning it was not.
    const auto exporter = [&](db::session&, long long last, const QString& file, long long) -> long long {
        asked = last;
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("records");
        return 987;
    };
    // The server refuses the upload: nothing moves.
    t.ftp.broken_folder = s("log");
    {
        auto u = t.make(s("agreed-pw"), exporter);
        u.run(u.entries(s("C")), marker.fileName());
        QCOMPARE(t.nnumber(), 500LL);
        // The export itself did run, starting from 500. Only the upload failed, and that alone
        // keeps the counter where it was.
        QCOMPARE(asked, 500LL);
    }
    // Without an export password nothing is even made.
    t.ftp.broken_folder.clear();
    {
        auto u = t.make(QString(), exporter);
        asked = -1;
        u.run(u.entries(s("C")), marker.fileName());
        QCOMPARE(asked, -1LL);
        QCOMPARE(t.nnumber(), 500LL);
    }
    auto u = t.make(s("agreed-pw"), exporter);
    u.run(u.entries(s("C")), marker.fileName());
    QCOMPARE(t.nnumber(), 987LL);
    // The archive is named after the new last number, padded to ten digits: 987 gives
    // ex0000000987.zip.
    QVERIFY(t.ftp.folders[s("log")].count(s("ex0000000987.zip")));
    QCOMPARE(t.logged(), QStringList{s("ex0000000987.zip")});
    // AES-256: unreadable without the password, whole with it.
    QTemporaryDir dir;
    QFile f(dir.filePath(s("ex.zip")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(t.ftp.folders[s("log")][s("ex0000000987.zip")]);
    f.close();
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(f.fileName()).constData(), ZIP_RDONLY, &err);
    QVERIFY(za);
    zip_stat_t st;
    QVERIFY(zip_stat_index(za, 0, 0, &st) == 0);
    QCOMPARE(int(st.encryption_method), int(ZIP_EM_AES_256));
    QVERIFY(!zip_fopen_index(za, 0, 0));
    zip_file_t* zf = zip_fopen_index_encrypted(za, 0, 0, "agreed-pw");
    QVERIFY(zf);
    char buf[16] = {};
    // The buffer has room for 16 bytes, so reading exactly 7, the length of "records", shows that
    // the content is complete and nothing follows it.
    QCOMPARE(zip_fread(zf, buf, sizeof buf), zip_int64_t(7));
    zip_fclose(zf);
    zip_discard(za);
    // Without a marker file the export entry is passed over.
    QFile::remove(marker.fileName());
    asked = -1;
    u.run(u.entries(s("C")), marker.fileName());
    QCOMPARE(asked, -1LL);
}

// The installed export is the change log's: the settled records go (those a quiet spell of
// more than the counter's gap follows), the counter moves to the last of them, and without
// the change log's object nothing is sent.
void test_auto_update::export_of_the_change_log()
{
    // The rules must be in place before update_house opens its session. The inner block ends the
    // house before they are taken away again at the end.
    framework::set_session_rules(engines::admin::audit_trail::with_triggers(nullptr));
    {
        update_house t;
        framework::g().inst.g_audit = true;
        framework::g().user.g_seclevel = s("30");
        // Starts the export from nothing and sets the gap, nnumber2, to 30 seconds.
        t.h.session().execute(s("UPDATE c_number SET nnumber = 0, nnumber2 = 30 WHERE field = 'aupd'"));
        t.h.code(s("aupd"), s("C1"), control("    Y", "anna", "log"), s("Audit log"));
        QFile marker(t.program.filePath(s("nelvoriginal.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        const auto export_log = engines::admin::auto_update::installed_hooks().export_log;
        QVERIFY(export_log);
        {
            auto u = t.make(s("agreed-pw"), export_log);
            u.run(u.entries(s("C")), marker.fileName());
            QCOMPARE(t.nnumber(), 0LL);  // no change log: nothing to send
        }
        engines::admin::audit_trail::start(t.h.session(), true, false);
        QVERIFY(engines::admin::audit_trail::oVarnak());
        const QDateTime t0(QDate(2030, 6, 1), QTime(9, 0));
        // Three rooms are stored one second apart, at 9:00:00, 9:00:01 and 9:00:02, and a fourth
        // at 9:02:00. The 118 seconds between them exceed the gap of 30, so the first three are
        // settled; nothing follows the fourth, so its records stay behind.
        for (int i = 0; i < 3; ++i) {
            os::clock::set(t0.addSecs(i));
            t.h.room(s("20%1").arg(i), 2);
        }
        os::clock::set(t0.addSecs(120));
        t.h.room(s("210"), 2);
        os::clock::reset();
        long long settled = 0;
        // Counts what was logged before 9:01, a moment inside the quiet spell. The count is taken
        // from the log because storing one room may write more than one record.
        t.h.session().read_cells(s("SELECT COUNT(*) FROM nelv_log WHERE tupd_when < ?"),
                                 {value(xbase::datetime::from_parts(xbase::date::from_ymd(2030, 6, 1), 9, 1))},
                                 [&](const db::session::cells& r) {
                                     settled = r.number(0).to_int();
                                     return false;
                                 });
        QVERIFY(settled >= 3);
        auto u = t.make(s("agreed-pw"), export_log);
        u.run(u.entries(s("C")), marker.fileName());
        // A count can be compared with the counter because this house's log is new and its records
        // are numbered from 1.
        QCOMPARE(t.nnumber(), settled);
        QVERIFY(t.ftp.folders[s("log")].count(s("ex%1.zip").arg(settled, 10, 10, QChar(u'0'))));
        engines::admin::audit_trail::stop();
    }
    framework::set_session_rules({});
}

QTEST_MAIN(test_auto_update)
#include "test_auto_update.moc"
