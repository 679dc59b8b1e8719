// What the guest report produces from its result cursor (w_query) without a window: the
// export file's name (a file name only, in the exports folder), the delimited and CSV texts,
// the letters it queues (through the letter queue's newspool: engines::correspondence::f_spool unless a
// caller installs another queue) and the marketing history rows, written in one transaction and then
// pushed to the guest mirror.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "engines/statistics/guest_selection.h"
#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::statistics {

// newspool(letter, language, ident, reg, guest) of the letter queue in the row's house; when
// none is installed the guest report queues through engines::correspondence::f_spool itself.
using newspool_fn = std::function<void(const framework::house_key& house, const QString& letter, const QString& language,
                                       const QString& ident, const QString& reg, const QString& guest)>;
void set_letter_queue(newspool_fn f);
const newspool_fn& letter_queue();

class guest_report_output {
public:
    // The export file for `fileout` in `folder`: its file name only; a name without extension
    // gets `extension`. Empty (with `why`) for a name with a folder part, a drive or "..".
    static QString export_path(const QString& folder, const QString& fileout, const QString& extension, QString* why = nullptr);
    // Output "10": one line per row, values separated by commas, texts in double quotes, no
    // line of names. Output "15": a line of names, then the rows; fields quoted as RFC 4180
    // wants (texts always, a double quote doubled). Memo columns are left out; lines end in
    // CR LF; dates as yyyy-mm-dd, numbers with a point.
    static QByteArray delimited(db::cursor& result, bool with_names);
    // The column names and the rows as texts for a workbook (memo columns left out).
    static QStringList names(const db::cursor& result);
    static std::vector<xbase::value> row(const db::cursor& result);

    // Output "07": per result row whose house and reservation exist, the letter to the
    // reservation's customer (letter recipient "2") or its reservation guest, in that guest's
    // language (the user's when the guest is not in the guest file). Returns the letters queued.
    static int queue_letters(db::session& s, db::cursor& result, const QString& letter, const QString& user_language,
                             const newspool_fn& newspool);

    // The marketing history of a run: one s_guest_st row per result row, in one transaction,
    // then each pushed to the guest mirror when one is installed and g_mysql of `state` is
    // set. nullopt
    // when the result has no organisation, house or guest column (nothing written). Idents
    // are the clock's 11 characters and a run number of 6 characters, unique per house of
    // the stay.
    static std::optional<int> create_history(db::session& s, db::cursor& result, const QString& repident,
                                             const QString& descript, const QString& user, const xbase::datetime& now,
                                             const framework::globals& state);
};

}  // namespace engines::statistics
