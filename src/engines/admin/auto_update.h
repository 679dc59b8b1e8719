// auto_update: the update run of m_update over the entries of the code list "aupd" of one
// group. The counter row "aupd" of c_number is locked from the first entry to the last, so a
// second run anywhere does nothing (it reports the lock); without that row no entry runs.
//
// A download entry lists its server folder and takes the ".zip" names in order: audit-log
// archives ("ex...") are passed over, a name in the log (s_aupd, lower case) is not fetched
// again, a name that is no plain package name is refused. A program package ("fupd...")
// is unpacked over the program folder only when its detached signature ("<name>.sig", fetched
// beside it) verifies under the installation's update key; a data package is unpacked into
// the package folder and, when it holds the package database, merged as the entry's columns
// 1-3 say. Every package is unpacked safely (package_unpack). A package that was not applied
// gets no log row and is taken up again by the next run.
//
// The export entry sends the audit log's new records as an AES-256 archive under the export
// password of the installation (no built-in password: without one nothing is sent); the
// counter's nnumber moves only after the archive was sent.
//
// What other pieces provide is a hook: the merges of the configuration package, the audit
// log's export, the FTP session (libcurl's FTPS in the program, a scripted fake in tests).
#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "engines/common/line_errors.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace os {
class dial_line;
}

namespace engines::admin {

struct aupd_entry {
    QString code, descript;
    QString action;           // columns 1-5
    QString host, user, password, folder;
    int port = 0;             // 0: the protocol's own
    bool passive = false;
    bool flag(int column) const { return action.size() >= column && action[column - 1] == u'Y'; }
    bool is_export() const { return flag(5); }
};

// One FTP connection as the run uses it; every call gives 0 or the client's error number.
class ftp_session {
public:
    virtual ~ftp_session() = default;
    virtual int connect(const aupd_entry& e) = 0;
    virtual bool connected_as(const QString& host, const QString& user) const = 0;
    virtual void disconnect() = 0;
    virtual int list(const QString& folder, QStringList& names) = 0;
    virtual int get(const QString& folder, const QString& name, const QString& local_file) = 0;
    virtual int put(const QString& folder, const QString& local_file, const QString& name) = 0;
};

struct update_hooks {
    // The merges of a data package in `folder`: 1 configuration, 2 articles and prices, 3 blacklist.
    std::function<void(int part, const QString& folder)> merge;
    // The audit log's records after `last` into the export tables of `file`; the key of the
    // last record taken, 0 when none. Installed: the change log's `Export` while it exists.
    std::function<long long(db::session& s, long long last, const QString& file, long long gap)> export_log;
};

// The error numbers the run shares with the synchronisation form (code list "in_error").
constexpr int in_error_no_rsa = engines::common::line_errors::no_rsa;
constexpr int in_error_internet_locked = engines::common::line_errors::internet_locked;
constexpr int in_error_server_unreachable = engines::common::line_errors::server_unreachable;

class auto_update {
public:
    // `update_key`: the Base64 Ed25519 public key program packages are signed with (empty:
    // no program package verifies). `export_password`: the export archives' password, opened
    // from its sealed setting (empty: no export).
    auto_update(db::session& s, nelv& n, const framework::globals& g, ftp_session& ftp, update_hooks hooks,
                QString program_folder, QByteArray update_key, QString export_password);

    // The hooks the programs install at start (the configuration merges, the audit log's
    // export); m_update runs with them.
    static update_hooks& installed_hooks();

    // The entries of group `group` (empty: all) in code order; `marker` gets the last
    // marker path the group names (else "..\nelvoriginal.txt").
    std::vector<aupd_entry> entries(const QString& group, QString* marker = nullptr);

    enum class outcome { done, no_counter, locked, no_line };
    // `marker_file`: the live-installation marker, resolved; an export runs only where it exists.
    // `dial`: the dial-up line of the run (none, or one without an entry: no dialling). A line
    // that is down is dialled first (status "0"); when that fails nothing else runs. A line
    // this run dialled is hung up at its end, one that was up before stays up.
    outcome run(const std::vector<aupd_entry>& entries, const QString& marker_file, os::dial_line* dial = nullptr);

    struct line {
        QString code;  // in_status / in_error code
        QString text;
    };
    std::vector<line> status, errors;

    QString package_folder() const;

private:
    outcome run_entries(const std::vector<aupd_entry>& entries, const QString& marker_file);
    void download(const aupd_entry& e);
    void apply(const aupd_entry& e, const QString& name);
    bool export_log(const aupd_entry& e, long long& last, long long gap);
    bool connect(const aupd_entry& e);
    bool logged(const QString& name);
    void log(const QString& name, const aupd_entry& e);
    void clear_package_folder();
    bool verified(const QString& archive, const QString& signature_file);
    void say(const char* code, const QString& extra = {});
    void error(int number, int default_number, const QString& p1 = {});

    void merge(int part, const QString& folder);
    db::session& s_;
    nelv& n_;
    const framework::globals& g_;
    ftp_session& ftp_;
    update_hooks hooks_;
    QString program_folder_;
    QByteArray update_key_;
    QString export_password_;
};

}  // namespace engines::admin
