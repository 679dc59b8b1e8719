// guest_import: the guest import from other installations, without a screen. The sources are
// the house rows (s_firm, in key order) whose fuser12 names another installation's folder
// that holds one (`checkpath`) and that the user may reach (`allowed`, the user's limitpath).
// A source's databases are opened read-only in a session of their own (nothing of the source
// is created or updated), so the source keeps working and is never written; the own guest
// file gets new guests and reference links (s_guest_a).
//
// One source guest: passed over when a link names it already; otherwise its candidates are
// drawn from the guest file's indexes by the words of the candidate condition (code "0" of
// list "sql": *SOUND, *STREET, *EMAIL, *MATCH1, *MATCH2, *ZIP, *NATION1, *CRMID), never by a
// scan of the file; the rest of that text narrows them, evaluated with the words as logical
// values and the candidate's fields as variables (the evaluator reaches nothing else). A
// text without any of the words is refused. The matching tests decide, else `ask` (the
// candidate dialog) or, silent, a skip. A new guest and its link are stored in one
// transaction; so are an accepted candidate's user fields and its link.
//
// The source selection condition (code "1") is evaluated the same way over the source
// guest's fields, its values bound, never placed into a query.
#pragma once

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "engines/guests/import_match.h"
#include "framework/globals.h"
#include "platform/xbase/value.h"

namespace engines::guests {

struct import_source {
    QString org, firm, orgc, firmc, descript, folder;
    QString fuser11;  // last import as stored (ISO, or the display form of older rows)
    QString matchdef;  // the house row's rule of the match code
};

// A guest row by field name.
using import_row = std::vector<std::pair<QString, xbase::value>>;

struct import_options {
    bool show_every = false;
    bool silent = false;
    int stop_after = 1000;
};

class guest_import {
public:
    // What the candidate dialog gives back: the key of the guest now linked, an empty text
    // for a skip, nothing to cancel the run.
    using ask_fn = std::function<std::optional<QString>(const import_row& source, const std::vector<import_row>& candidates)>;

    // `state`: the installation and the user the import runs under (the rows carry that user).
    guest_import(db::session& own, nelv& n, QString corg, QString cfirm, std::function<bool(const QString& folder)> allowed,
                 const framework::globals& state);

    std::vector<import_source> sources();
    bool checkpath(const QString& folder) const;
    // The condition text of code "0" or "1" of list "sql"; nothing when the code is missing.
    std::optional<QString> condition(const QString& code);

    // The guest pass of one source: -1 aborted (condition missing or unusable, cancelled,
    // the silent limit), 0 when a source guest was looked at, 1 when none was.
    int guest_pass(const import_source& src, const import_options& o, const ask_fn& ask);
    // The whole run: the guest pass of every source, then the master fix-up, the stay
    // recount and the history rows of each source, whose house row is stamped (fuser11, ISO
    // date and time of the run's start) when it had new ones. Returns the run status of the
    // guest passes.
    int run(const import_options& o, const ask_fn& ask);
    void fix_guestma();
    void calc_stays();
    // The history rows of the source made since its last import, copied for the linked
    // guests with the import mark ("*" as the tenth character of `user`); true when the
    // source had any such row, imported or not (the run then stamps the house row).
    bool import_history_rows(const import_source& src);
    // The departed reservations of the source made since its last import, as history rows of
    // their linked role guests (booker "1", guest "2", invoice guest "3"), by the history mode
    // of the reservation type (position 41 of "regcode": blank or "N" none, "2" with the stay
    // counted on the local guest, any other without). A reservation whose first history row
    // here came from the source's own history (the import mark) is left alone.
    void import_reservations(const import_source& src);

    // What the run does now, for the form's boxes: the source's description, the table and
    // the count (k/N); empty texts between steps.
    std::function<void(const QString& source, const QString& table, const QString& done)> progress;

    int skipped() const { return skipped_; }
    // The match-code rule of the house row whose source is being read (the dialog's default
    // of the match code from the city).
    const QString& house_matchdef() const { return matchdef_; }
    QString problem() const { return problem_; }
    // The key (org + firm + guest) of the new guest, or empty when no number could be drawn.
    QString insert(const import_row& source);
    QString link(const import_row& candidate, const import_row& source);
    // The candidate dialog's New: the source guest with the dialog's fields (`edited`) over
    // it, linked with the shown name 3 and the source's stay count as it stands. Its Use:
    // the candidate takes the dialog's fields and the non-empty user03..user14 of the source
    // guest, and is linked. Each stores the guest and its link in one transaction and gives
    // the key only when both were stored.
    QString insert_edited(const import_row& source, const import_row& edited);
    QString use(const import_row& candidate, const import_row& source, const import_row& edited);

    // fuser11 read in either form: ISO "yyyy-MM-dd hh:mm:ss" or the display form.
    static QString stamp_text(const xbase::datetime& t);
    static xbase::datetime stamp_of(const QString& text);
    // The folder list of user `user` (c_user.limitpath), what `allowed` is judged by; empty
    // when the user is not stored.
    static QString user_limitpath(db::session& s, const QString& user);

private:
    bool linked(const framework::house_key& house, const QString& guest);
    bool claim(const import_row& source);
    void release(const import_row& source);
    bool store(db::cursor& guest);
    void write_guest_st(const import_row& head, const std::vector<import_row>& paths, const QString& room, const QString& mode,
                        const QString& guest, const QString& staytype, const QString& type);
    void append_link(const framework::house_key& house, const QString& guest, const import_row& source, bool cut_stays = true);
    QString insert_row(const import_row& fields, const import_row& link_source, bool cut_stays);
    QString take_into(const import_row& candidate, const import_row& source, const import_row* edited);

    db::session& s_;
    nelv& n_;
    const framework::globals& state_;
    framework::house_key here_;
    std::function<bool(const QString&)> allowed_;
    std::vector<import_match::test> tests_;
    std::vector<match_row::field> matched_;  // the fields the tests read
    std::vector<match_row::field> seldom_;   // those read of a candidate at their first use
    bool tests_available_ = false;
    int skipped_ = 0;
    QString problem_;
    QString matchdef_;
};

}  // namespace engines::guests
