// The customer merge: the guest to be merged (MC) gives up its references to the target
// (TC). The reservations, bill heads and documents of every house that works on the guest
// file are re-pointed house by house, each house in one transaction of its own installation
// with each of its reservations locked until that transaction is written; only when no
// reservation was held by another user, the two guests, MC's contacts and its stay history
// are merged in the guest file in one more transaction. A run holds the pair under a name
// lock of each guest and reads both again once it has it: a guest another desk merged away
// meanwhile is refused, never summed into the target a second time. A replace also gives the
// merged guest's own documents (of no stay) to the target. Whatever a run left (a reservation
// held elsewhere, a run cut off) a later run of the same pair completes: it finds only what
// is left. Every step goes to the log MergeCustomersLog.txt.
#pragma once

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/xbase/value.h"

class QIODevice;

namespace engines::guests {

// A whole guest row as it stood when its side was selected (the run reads it again).
using guest_snapshot = std::map<QString, xbase::value>;
guest_snapshot take_snapshot(const db::cursor& guest);

enum class merge_mode { none = 0, replace = 1, make_contact = 2 };

// One house whose data may name the guest file's guests; `folder` the root of the
// installation holding it (empty: the merge's own).
struct merge_house {
    QString org, firm, descript, folder, fuser12;
};

// The houses a run visits, in the key order of the house table of `s`: without the mirror
// every house whose guest file is that of the selected house `house`; with it every
// house of the organisation of `house` whose row names an installation folder.
std::vector<merge_house> merge_houses(db::session& s, const framework::house_key& house, bool mirror);

// Merge needs security level "30".
bool may_merge(const QString& seclevel);

// The log: lines ended by CR LF, appended.
class merge_log {
public:
    explicit merge_log(QIODevice* out = nullptr) : out_(out) {}
    void line(const QString& text = {});
    const QStringList& lines() const { return lines_; }

private:
    QIODevice* out_;
    QStringList lines_;
};

struct merge_request {
    QString guest_org, guest_firm;  // the guest file (the selected house's orgc + firmc)
    QString sel_org;                // the selected house's organisation (debtor rule)
    QString mc, tc;                 // 10-character guest numbers
    guest_snapshot MC, TC;
    merge_mode mode = merge_mode::none;
    int procinv = 0;                // 1 every bill head of MC, 2 those of re-pointed reservations
    bool mirror = false;            // push changed guests and stay rows (engines/guest_mirror.h)
    QString seclevel;               // of the user who runs it
};

struct merge_result {
    int houses = 0, updated = 0, skipped = 0;
    bool merged = false;            // the guest-file stage ran
    QString refused;                // why nothing was done (empty: it ran): "level", "pair",
                                    // "contact", "held" (another desk merges one of them),
                                    // "gone" (one of them is no longer in the guest file)
};

class customer_merge {
public:
    // `guests` is the session of the guest file (the merge form's); the houses' own
    // installations get sessions of their own.
    customer_merge(db::session& guests, merge_log& log) : s_(guests), log_(log) {}

    // A step where a run may be cut off (tests): called with "reservation" after each
    // reservation's changes, "house" once a house's rows are written before
    // its commit, and "guests" before the guest file's changes are written.
    std::function<void(const QString& where)> fault;
    // Description of an organisation in code list "org" (for the log).
    std::function<QString(const QString& org)> org_name;
    int lock_timeout_ms = 6000;

    merge_result process(const merge_request& r, const std::vector<merge_house>& houses);
    int updatereser(const merge_request& r, const merge_house& h, merge_result& out);
    void mergecust(const merge_request& r);
    // Removes a reference link (s_guest_a) by its key.
    void remove_link(long long pkey);

private:
    bool has_contacts(const merge_request& r) const;  // the merged guest is some guest's master

    db::session& s_;
    merge_log& log_;
};

// A bulk run's work list: the duplicate groups of the reference links of the house
// (local guests with more than one link), each link with the guest it names, contacts
// left out, ordered by local guest, rank (a note beginning ":-)" first) and newest change.
struct bulk_row {
    long long link_pkey = 0;
    QString guest, subguest, guestcode;
};
std::vector<bulk_row> bulk_work(db::session& s, const framework::house_key& house);
// The links of the duplicate groups of the house (local guests with more than one
// link), contacts included, as a bulk run's limit counts them.
int group_links(db::session& s, const framework::house_key& house);
// A bulk run over the work list: the first row of each local guest is the target, each
// further row of it merged into it (replacing when the target's code is one of
// `bulkguestd`, else as a contact), the rows counted from 1 and a group started only while
// the count is within `limit`. A link is removed once its merge completed; a pair that
// skipped reservations or was refused keeps its link for a later run. Both guests of each
// pair are locked through `guests` (a cursor of s_guest in the guest file's session) for
// their merge. Returns the pairs merged.
// `progress`, when given, hears each step as the clerk is shown it: the counter, "Target: "
// or "Merge: " with the number, "Processing".
int bulk_run(customer_merge& m, db::cursor& guests, const std::vector<bulk_row>& work, const merge_request& base,
             const QString& bulkguestd, int limit, const std::vector<merge_house>& houses,
             const std::function<void(const QString&)>& progress = {});

// Whether a target of guest code `guestcode` is merged by replacing: the code is one of the
// whole codes of the text `bulkguestd` (separated by blanks, commas or semicolons).
bool bulk_replaces(const QString& guestcode, const QString& bulkguestd);

}  // namespace engines::guests
