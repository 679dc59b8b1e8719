// The blacklist: warnings about persons, companies or addresses a house will not serve.
// Each entry of s_blacklist (hqvar, one list for every house) carries up to three search
// terms in capitals and a warning text; an entry hits a key when each of its terms occurs
// in it. The check object f_blacklist is the one check of every form that takes a guest:
// the form builds its key (engines::guests::blacklist_key for a guest), and the check reads the
// active entries and opens the alert m_black with the texts of all hits.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringView>

#include "engines/guests/blacklist_search.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

class QWidget;

namespace guests {

// The match of a term in a key and the alert text of the hits (engines/blacklist_search.h).
using engines::guests::blacklist_term_matches;
using engines::guests::blacklist_alert_text;

// One entry as the check reads it.
struct blacklist_entry {
    QString search1, search2, search3;
    QString blackinfo;
    bool switched_off = false;  // delete "Y"
};
bool blacklist_hits(const blacklist_entry& e, QStringView key);

// What the alert shows of its text: the part before the first "##".
using engines::guests::blacklist_visible_part;

// The identity of a new or copied entry: the Julian day number of the date (7 digits), the
// milliseconds since midnight right-aligned in 8 characters, then org (3) and firm (3).
QString blacklist_identity(const xbase::date& day, int ms_since_midnight, const QString& org, const QString& firm);

// Description and warning text fill each other when the user leaves either box: an empty
// description becomes the text's first 40 characters with each line break (CR LF, or the
// LF of a box) as one blank; then
// an empty text becomes the description.
void blacklist_fill_texts(QString& descript, QString& blackinfo);

// The check object of a form.
class f_blacklist {
public:
    // The alert; by default it opens m_black through the form registry unless a window of
    // that name is open (tests install their own). Answers whether the text was shown.
    using alert_fn = std::function<bool(const QString& text)>;
    static void set_alert(alert_fn f);
    static bool open_alert(const QString& text);
    static bool alert_open();

    QString lastkey;  // the key of this form's last check, kept by the callers

    // The check of `key` over the session's s_blacklist (engines::guests::blacklist_texts): the
    // hits' texts go to the alert, over `owner` and closed with it. Answers the alert text,
    // or nullopt when none was due.
    std::optional<QString> search(db::session& s, const QString& key, QWidget* owner = nullptr);
    // The callers' convention: checks a key that is not empty and not the last one, and
    // keeps it as the last key.
    void check(db::session& s, const QString& key);
};

// Installs f_blacklist as the guest form's blacklist check (guest_services.h).
void install_blacklist_check();

}  // namespace guests
