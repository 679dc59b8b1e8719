// reorganisation: the periodic clean-up of the operational data over every house at once
// (w_reorg runs it). In this order: the stay history of departed reservations whose type asks
// for it (written once: st_reorg "1"), with the stays counted on their guests; settled
// reservations that departed before a type's cut-off deleted with their children, open bills
// and queued letters; closed inquiries older than a week folded into the guest file and the
// stay history, then deleted; old key cards deleted; the change log trimmed; every index of
// hqvar and hqfix rebuilt.
//
// Locks and commits: one reservation (or inquiry) at a time. Its head lock is taken first (a
// head someone else holds is skipped and visited again by the next batch), its bills' and
// guests' locks under it, and everything it changed is committed in one transaction before the
// next one is touched, so a long batch holds one reservation's locks at most and a crash
// loses at most the reservation in hand. A reservation that needs nothing is not locked.
//
// Reservation type rules: the regcode code row's control text, position 40 (deletion: "1"
// with cut-off date1, "2" with date2, else never) and 41 (history: blank or "N" none, "2"
// history and stay count, any other history only), looked up through the configuration of
// the reservation's house, as the reservation's own history writer reads position 41.
//
// What lands elsewhere is a hook: the change log's trim (the audit trail) and the index
// rebuild (the database rebuild's reindex). Without one the step is left out and the result
// says so.
#pragma once

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "platform/xbase/date.h"
#include "platform/xbase/value.h"

namespace engines::guests {
class guest_mirror;
}

namespace engines::admin {

struct reorg_dates {
    xbase::date date1;  // deletion cut-off of rule "1" (empty: none deleted)
    xbase::date date2;  // of rule "2"
    xbase::date date3;  // key cards issued and departed before it
    xbase::date date4;  // the change log's cut-off (passed on as it stands)
};

struct reorg_hooks {
    // Trims the change log up to the cut-off (the start of date4, empty when empty); false
    // when there is no log to trim. Installed: the change log's `reorg` while it exists.
    std::function<bool(db::session& s, const xbase::datetime& cutoff)> trim_log;
    // Rebuilds every index of the database ("hqvar", "hqfix"); false when it could not start.
    // Without one the batch runs the table layer's packing reindex. A db::error it throws is
    // the store's: a lock or a busy database reads as "could not start", any other fails
    // the batch with it.
    std::function<bool(const QString& database)> reindex;
};

struct reorg_result {
    long long departed = 0;      // departed reservations seen
    long long locked_out = 0;    // skipped: their head was locked
    long long historised = 0;    // reservations whose history was written now
    long long history_rows = 0;  // stay-history rows added
    long long stays = 0;         // stays counted on guests
    long long deleted = 0;       // reservations deleted
    long long inquiries = 0;     // inquiries folded and deleted
    long long cards = 0;         // key cards deleted
    bool log_trimmed = false;
    bool reindexed = false;      // both databases
    bool stopped = false;        // the reindex could not start or failed: the form stays open
    // The store's failure of the reindex (anything but a lock or a busy database), which
    // the form tells; succeeded otherwise.
    framework::outcome failure;
};

class reorganisation {
public:
    reorganisation(db::session& s, const framework::globals& g, reorg_hooks hooks = {});
    ~reorganisation();
    reorganisation(const reorganisation&) = delete;
    reorganisation& operator=(const reorganisation&) = delete;

    // The hooks the programs install at start (the audit trail its trim, the rebuild its
    // reindex); w_reorg runs with them.
    static reorg_hooks& installed_hooks();

    // The whole batch.
    reorg_result run(const reorg_dates& d);

    // Its steps, for a caller that runs part of it.
    void reservations(const reorg_dates& d, reorg_result& r);
    void inquiries(reorg_result& r);
    void cards(const reorg_dates& d, reorg_result& r);

    // Deletion ("1", "2" or other) and history rule of a type in a house.
    struct type_rules {
        QChar deletion = u' ', history = u' ';
        bool history_wanted() const { return history != u' ' && history != u'N'; }
    };
    type_rules rules(const framework::house_key& house, const QString& regcode);

private:
    struct candidate;
    void reservation(const candidate& c, const reorg_dates& d, reorg_result& r);
    bool deletable(const db::cursor& head, const type_rules& t, const reorg_dates& d);
    bool settled(const db::cursor& head);
    std::vector<long long> write_history(db::cursor& head, const type_rules& t, reorg_result& r);
    bool write_path_row(db::cursor& head, db::cursor& path, const framework::house_key& guest_house, const QString& guest,
                        const QString& staytype, const QString& type);
    void count_stay(db::cursor& head, const framework::house_key& guest_house, const QString& guest,
                    std::vector<long long>& guests, reorg_result& r);
    void remove(db::cursor& head);
    void fold_inquiry(long long recno, reorg_result& r);
    void write_inquiry_row(const db::cursor& q);
    // The history row of `key` (org, firm, ident, position, type) current in rg_st: found, or
    // appended with those fields and its write date; true when appended. Once filled it is
    // stamped by history_written(), which keeps its key for the mirror.
    bool history_row(const std::vector<xbase::value>& key);
    void history_written(std::vector<xbase::value> key, bool added);
    void push_after_commit();
    std::pair<QString, QString> guest_house(const framework::house_key& house);
    db::cursor& c(const char* alias);

    db::session& s_;
    const framework::globals& g_;
    reorg_hooks hooks_;
    engines::guests::guest_mirror* mirror_ = nullptr;  // connected for the batch, else null
    std::map<QString, std::unique_ptr<nelv>> config_;
    std::map<QString, type_rules> rules_;
    std::map<QString, std::pair<QString, QString>> guest_houses_;
    xbase::datetime now_;
    // Keys (ident tag fields) of the stay rows added and of the guests changed by the
    // reservation or inquiry in hand: pushed to the mirror once it is committed.
    std::vector<std::vector<xbase::value>> fresh_rows_, changed_rows_, changed_guests_;
};

}  // namespace engines::admin
