// mysql_mirror: the guest file's and the stay history's MySQL mirror (general setting
// "mysql"): the real engines::guests::guest_mirror and engines::guests::stay_mirror, over one connection per
// push or pull (mirror::mirror_connection, where the SQL lives).
//
// What goes to the mirror: the guest's columns of the mirror table but its payment-card and
// bank columns (they are this installation's, and a card number is sealed under its key);
// the stay-history rows with their key orgc + firmc + ident + position + type. Rows go
// under the mirror house (parts 2 and 3 of the setting), marked with the writing guest-file
// house in sy_orgfirm and stamped with the server's clock; every push ends with COMMIT.
//
// The pull re-reads an overlap of `overlap_seconds` before its watermark, so that a row
// stamped before the last pull but committed after it is taken too; applying a row twice
// gives the same result.
//
// The password in the setting is sealed (framework::sealed_text) under the phrase of the
// installation's key file hqmirrorkey.txt, tied to the setting's name; it is never shown,
// logged or kept in the clear beyond the connection's opening.
#pragma once

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "engines/guests/guest_mirror.h"
#include "engines/guests/stay_mirror.h"
#include "platform/mirror/mirror_connection.h"

namespace engines::guests {

// Where a mirror connection reports and finds its key.
struct mirror_site {
    QString root;        // the installation folder, which holds the key file
    QString log_folder;  // the program folder, which holds mysqlerror.txt
    bool unattended = false;
    std::function<void(const QString& text)> tell;  // the "Error" message box of the desk
    std::function<QString()> stamp;                 // the time in the display format in force
};

class mirror_password {
public:
    static QString key_file_name() { return QStringLiteral("hqmirrorkey.txt"); }
    // The text to store as part 5 of setting `setting_name` ("mysql" or "myuser"); empty
    // for an empty password. Nothing, with `problem`, when the key file cannot be had.
    static std::optional<QString> seal(const QString& root, const QString& setting_name, const QString& clear, QString& problem);
    // The clear password of part 5; nothing when it does not open (changed, another
    // installation's key, another setting's).
    static std::optional<QString> open(const QString& root, const QString& setting_name, const QString& sealed, QString& problem);
};

// mylog: one entry in mysqlerror.txt.
void mylog(const mirror_site& site, const QString& text);
// mycon / myconuser: a connection from the setting `setting` ("mysql" or "myuser" by
// `setting_name`); nullptr when it failed, after the message (not when unattended) and the
// log entry.
std::unique_ptr<mirror::mirror_connection> mycon(const mirror_site& site, const QString& setting_name, const QString& setting);

// Why a deletion pulled from the mirror must not delete the local guest of the house: a
// reservation, inquiry or bill of a house of this guest file, or a reference link, names it
// (the guest is then kept and the refusal logged); empty when it may go.
QString pulled_deletion_refused(db::session& s, const framework::house_key& house, const QString& guest);

// One mirror table as a push writes it: its key and field columns, the suffix its failure
// texts carry (" (s_guest_st)!" / " s_guest_st: " for stays, "!" / ": " otherwise).
struct mirror_table {
    QString name;
    std::vector<mirror::column> key, fields;
    QString box_suffix = QStringLiteral("!"), log_suffix = QStringLiteral(": ");

    // The column sets: "Y" key and fields, "N" fields, "D" none (the marks are the
    // connection's).
    std::vector<mirror::column> columns(QChar selector) const;
    // The columns of `names` that the local table `def` has (an older file may lack some),
    // their kinds and widths taken from it.
    static std::vector<mirror::column> of(const db::table_def* def, const QStringList& names);
    // A text as the local table stores its text `column` (padded or cut to the column's
    // width); as it stands when the table lacks the column.
    QString padded(const QString& column, const QString& text) const;
};
// The push of one row in mode "I" (replace with key and fields), "U" (update the fields,
// the look-up after no changed row, the replace when it is missing) or "D" (the deletion
// mark), then COMMIT; failures are told (not when unattended) and logged, ending with
// `what`. False when a statement failed.
bool push_mirror_row(mirror::mirror_connection& con, const mirror_site& site, const mirror_table& table,
                     const std::function<QVariant(const mirror::column&)>& value_of, const QString& orgfirm, QChar mode,
                     const QString& what);

class mysql_mirror : public guest_mirror, public engines::guests::stay_mirror {
public:
    static constexpr int overlap_seconds = 120;

    // `tables`: the schema the local s_guest and s_guest_st follow; `setting`: the value of
    // "mysql" (read anew at every opening when empty).
    mysql_mirror(mirror_site site, const db::schema& tables, std::function<QString()> setting);

    bool open() override;
    void close() override;
    bool push_guest(const db::cursor& guest, QChar mode) override;
    bool push_stay(const db::cursor& stay, QChar mode) override;
    std::optional<mirror_changes> changes_since(const framework::house_key& here, const QString& since) override;
    void mark_all_deleted(const framework::house_key& guest_house, const QString& ident) override;
    void push(const engines::guests::stay_row& row, QChar mode) override;

    // Makes the mirror's tables when they are missing (an administrator's step, and the tests').
    bool ensure_tables(QString& problem);

    std::vector<mirror::column> guest_columns(QChar selector) const { return guests_.columns(selector); }
    std::vector<mirror::column> stay_columns(QChar selector) const { return stays_.columns(selector); }

private:
    using getter = std::function<xbase::value(const QString& field)>;
    bool push_row(bool stay, const getter& get, const QString& orgfirm, QChar mode, const QString& what);

    mirror_site site_;
    mirror_table guests_, stays_;
    std::function<QString()> setting_;
    std::unique_ptr<mirror::mirror_connection> con_;
    QString mirror_org_, mirror_firm_;
    bool ensured_ = false;
};

}  // namespace engines::guests
