// The merges of a package folder's "hqpar.db" into the live tables, row by row, matched by
// the live table's key (lkey), each row written at once with a forced write (a concurrent
// change of the same row is overwritten):
// - `updatec`: configuration, seven kinds in order: general settings (upsert), texts,
//   code descriptions (upsert) then codes, rule descriptions (upsert) then rules, counters,
//   pools, document codes (row rule: a row marked "Y" deletes the live row, any other
//   overwrites or adds it).
// - `updateca`: articles with their alias rows, dated prices, suppliers and guest-report
//   definitions into the installation's default house: the parameter package's import
//   (engines::common::param_package, by key, rehoused).
// The rows are committed in groups of 256: an error keeps every group before it.
// - `updatecb`: the blacklist (row rule).
// A counter row is only added where the installation has none: running numbers, receipt
// numbers and signature chains are never lowered, overwritten or deleted by a package.
// `pkey` never comes from a package: a new row gets the live table's next key.
#pragma once

#include "framework/house_key.h"

#include <array>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"

namespace engines::admin {

struct merge_kind_report {
    QString table;          // the live table
    bool present = false;   // the package held the kind's tables
    long long added = 0, replaced = 0, deleted = 0, kept = 0;
};

struct merge_report {
    bool package = false;  // the folder holds a package database
    std::vector<merge_kind_report> kinds;  // per live table, in the order merged
    const merge_kind_report* of(const QString& table) const;
};

class package_merge {
public:
    static constexpr int config_kinds = 7;
    using config_flags = std::array<bool, config_kinds>;

    // `folder` absolute, or relative to `program_folder`.
    package_merge(const QString& folder, std::shared_ptr<const db::installation> live, const QString& program_folder = {});
    const QString& folder() const { return folder_; }
    bool complete() const;  // the package database is there

    merge_report updatec(db::session& live, const config_flags& take) const;
    merge_report updatecb(db::session& live, bool take) const;
    using data_flags = std::array<bool, 4>;  // articles, prices, suppliers, report definitions
    // Into the house org/firm (g_org, g_firm); per section the rows of the package merged.
    merge_report updateca(db::session& live, const data_flags& take, const framework::house_key& house) const;

private:
    // One store of the package file for every merge of this object: on the server the file's
    // tables open in one side session of the live session.
    std::shared_ptr<db::installation> package() const;
    QString folder_;
    std::shared_ptr<const db::installation> live_;
    mutable std::shared_ptr<db::installation> package_;
};

}  // namespace engines::admin
