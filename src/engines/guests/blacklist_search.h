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

namespace db {
class session;
}

namespace engines {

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

// The search of `key` over the session's active entries (delete not "Y"), in pkey order:
// the alert text of the hits, or nullopt when none is due.
std::optional<QString> blacklist_texts(db::session& s, const QString& key);

}  // namespace engines
