// custom_package: a customisation package, a folder that carries a selection of the
// configuration (general settings, texts, code tables, field rules, counters, pools and
// document codes) to another installation. Its tables lie in the one database file
// "hqpar.db" of the folder, with the layouts of the live tables; nothing of a package ever
// touches the installation's own files, so a package folder may even be a data folder.
//
// The package form decides who may do what; this class fills a package from the live
// tables (new or added), tells whether a group's tables are there, and imports a package
// into the live tables by key.
#pragma once

#include <array>
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::common {

class custom_package {
public:
    static constexpr int group_count = 7;
    using ticks = std::array<bool, group_count>;

    // The rows a fill takes: text ranges (an empty bound does not restrict, a to text
    // admits every value that begins with it) and the days of the creation and change stamps.
    struct selection {
        QString pool, pool_t, form, form_t, field, field_t;
        xbase::date from, to;  // empty: earlier than every day
    };
    enum class outcome { done, incomplete };
    struct result {
        outcome what = outcome::done;
        int group = 0;              // 1..7: the group that stopped a fill
        long long written = 0;      // package rows written, or live rows written by an import
        long long deleted = 0;      // live rows deleted by marked package rows
        long long kept = 0;         // running counters an import left as they are
    };

    custom_package(const QString& folder, std::shared_ptr<const db::installation> live);

    const QString& folder() const { return folder_; }
    QString file() const;                      // <folder>/hqpar.db
    bool complete() const;                     // the package database is there
    std::shared_ptr<const db::installation> store() const { return store_; }
    // The package tables of group 1..7, in the order they are written.
    static QStringList tables_of(int group);
    // Whether this program keeps the group's tables at all (document codes may be absent).
    bool group_known(int group) const;
    // Whether the package database holds every table of the group. Throws db::error when
    // the store cannot read the package (anything but a table it lacks).
    bool group_present(int group) const;

    // Gives an incomplete folder the empty package: only a package database that is
    // there is removed, then it is made anew with every package table.
    void make_empty();
    // Fills the ticked groups from the live tables of `live` (a session of the live
    // installation); `renew` empties each group's package tables first. Stops at the first
    // ticked group whose tables are missing (the groups before it stay filled).
    result fill(bool renew, const selection& sel, const ticks& t, db::session& live) const;
    // Merges the ticked groups whose tables are there into the live tables by key, row by
    // row: a package row marked "Y" deletes the live row, every other overwrites or adds
    // it. A cash desk's running receipt numbers and fiscal chain ("pos-", "znum-", "tse-"
    // counters) that the installation has already are never overwritten or deleted.
    result import(const ticks& t, db::session& live) const;

    // A value within a range bound pair, each comparison over the shorter text's length.
    static bool in_range(const QString& value, const QString& from, const QString& to);
    // A counter row that carries a cash desk's running numbers or fiscal state.
    static bool running_counter(const QString& name);

private:
    db::cursor& open_package(db::session& s, const QString& table) const;
    QString folder_;
    std::shared_ptr<const db::installation> live_;
    std::shared_ptr<db::installation> store_;
};

}  // namespace engines::common
