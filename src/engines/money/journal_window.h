// journal_window: what the journal window and the desk day form decide without a window:
// the state of every desk of a journal (with the exclusion list of desks that may stay
// open), the output guard of a journal number, and the names of the report files.
//
// File names. The proposed name of an export is the form's caption made a plain name
// ("?/\:><*|", the double quote and the blank become "_"), then the parts the caller gives,
// today, the seconds since midnight and a random digit, each after "-". A journal report's
// PDF of one layout is named by date, time, the journal number (at least two digits, the
// whole number always) and the layout's file name. An automatic PDF never replaces a file:
// new_file reserves a name not yet taken ("-2", "-3", ... before the extension).
#pragma once

#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace engines::money::journal_window {

struct desk_state {
    QString desk;
    QString name;    // description of the desk's "posd" entry
    QString shift;   // "yyyy-mm-dd/ss  C" from the counter text
    QString status;  // description of "posstatus" for the closed mark, " OK" when excluded
    bool open = false;
};

struct desk_states {
    std::vector<desk_state> rows;
    QString openstatus;  // one "X" per desk that counts as open
};

// The control text of code "exclude2" of list "germany", trimmed; empty without it.
QString exclusion_list(nelv& n);
// Whether `desk` is one of the whole codes of `list`.
bool excluded(const QString& list, const QString& desk);
// Column 3 of the desk list from a counter text.
QString shift_column(const QString& anumber);
// The desks of `journal` (s_jhead `heads`) with their state. A desk counts as open when its
// counter row is missing or its closed mark is not set, unless it is excluded.
desk_states states(nelv& n, db::cursor& heads, const QString& journal);

// The output guard's finding: true when `journalno` is the current number or has no line in
// s_journal (`lines`); such output is for the current number.
bool is_current(db::cursor& lines, const QString& journal, long long journalno, long long current);

// The caption as a plain file name part (lower case, trimmed, the illegal characters "_").
QString strip_illegal(const QString& caption);
// caption-part-part-...-yyyymmdd-seconds-digit.pdf
QString proposed_name(const QString& caption, const QStringList& parts, const QDateTime& now, int digit);
// yyyymmdd_hhmmss_NN_<layout file name>.pdf with NN the whole journal number, at least two digits.
QString layout_pdf_name(const QDateTime& now, long long journalno, const QString& layout_file);
// A new file `name` in `folder`, made empty at once so that no other writer takes it; when
// the name is taken, "-2", "-3" ... before the extension. The path, empty when the folder
// cannot hold it.
QString new_file(const QString& folder, const QString& name);

}  // namespace engines::money::journal_window
