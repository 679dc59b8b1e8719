// The blacklist search: which warnings of s_blacklist (hqvar, one list for every house) a
// key of names and address hits. An entry carries up to three search terms in capitals and
// a warning text; it hits a key when each of its terms occurs in it. The search reads no
// window: the guest file's check (guests::f_blacklist) shows its answer in the alert m_black,
// the walk-in import shows it there as well or, in a run without windows, logs it.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringView>

#include "platform/db/db_fwd.h"

namespace engines::guests {

// Whether `term` (its trailing blanks dropped) occurs anywhere in `key`: "?" stands for
// any one character, "*" for any run of characters, the comparison is case-sensitive and a
// blank term occurs in every key. The key is read once from left to right per piece of the
// term between its stars (bit-parallel), so a term of many stars and "?" costs no more than
// a plain one: the time grows with the key's length, never with a backtracking search.
bool blacklist_term_matches(QStringView key, QStringView term);

// The alert text of the hits of one search (their warning texts, each followed by two line
// breaks, the last two dropped); nullopt when nothing is to be shown: no hit, or one hit
// without text.
std::optional<QString> blacklist_alert_text(const std::vector<QString>& hit_texts);

// One entry a search hit, as the alert names it.
struct blacklist_hit {
    QString ident;     // blackident
    QString descript;
    QString warning;   // blackinfo
};

// The entries of the session's active ones (delete not "Y") that `key` hits, in pkey order.
std::vector<blacklist_hit> blacklist_hits(db::session& s, const QString& key);
// The alert text of the hits' warnings (as above).
std::optional<QString> hits_alert_text(const std::vector<blacklist_hit>& hits);
// The search of `key`: the alert text of its hits, or nullopt when none is due.
std::optional<QString> blacklist_texts(db::session& s, const QString& key);

// What the alert shows of a warning: the part before the first "##".
QString blacklist_visible_part(const QString& text);
// The hits as the desk's alert shows them, each a block of its own: the description and
// the identity on lines of their own, each after its label (none: the value alone), then
// the warning's visible part (left out where it only repeats the description); a blank
// line between the blocks.
QString blacklist_shown_text(const std::vector<blacklist_hit>& hits, const QString& ident_label, const QString& descript_label);

}  // namespace engines::guests
