// journal_browse: the heads of one journal code and one cash desk in posting order (tag lkey
// of s_jhead), as the journal browser lists them, and its seven searches. The scope is set on
// the caller's cursor; a search positions it on the head found and leaves it where it stood
// when nothing is found. Each search is one indexed range read of the stored heads (the
// browser searches in browse mode, when nothing is pending).
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::money {

class journal_browse {
public:
    // The search types, codes of list "search".
    enum class search_type {
        receipt = 1,       // jinvno
        amount = 2,        // amount or jpamount1, with a tolerance
        reservation = 3,   // reg
        posting = 4,       // journalpno
        shift = 5,         // jdayno
        date = 6,          // jinv_date
        journal_number = 7 // journalno
    };
    struct search {
        search_type type = search_type::receipt;
        QString value;               // as typed
        xbase::decimal tolerance;    // amount search
    };

    // Over s_jhead of `s`, the cursor `heads` (a cursor of s_jhead).
    journal_browse(db::session& s, db::cursor& heads);

    // The scope: journal code and desk; the cursor switches to tag lkey and keeps to it.
    void set_scope(const QString& journal, const QString& desk);
    // The browser's house: a search whose first hit is a head of another house finds
    // nothing (the head stays). Empty: any house.
    void set_house(const framework::house_key& house) { house_ = house.key(); }
    const QString& journal() const { return journal_; }
    const QString& desk() const { return desk_; }
    // The scope's first and last heads; false when it holds none.
    bool first();
    bool last();
    bool at_first() const;
    bool at_last() const;
    bool empty() const;

    // Runs a search from the current head; `again` continues after the last hit of an
    // amount or reservation search. `on_last` tells whether the current head is the scope's
    // last, as the caller's list shows it (its navigation knows); unset, it is read. True when
    // a head was found (it is current), false when the current head stays.
    bool find(const search& q, bool again = false, std::optional<bool> on_last = std::nullopt);

    // The first desk (jposno) after `after` that has a head of journal code `journal`, in
    // the desks' order; empty when none follows.
    static QString next_desk(db::session& s, const QString& journal, const QString& after);

private:
    // The first stored head of the scope fulfilling `cond` (SQL over s_jhead with `params`)
    // in the order `order`, from the start `from` (a condition with its parameters); its
    // record number or 0.
    long long first_of(const QString& cond, std::vector<xbase::value> params, const QString& order);
    bool go(long long recno);

    db::session& s_;
    db::cursor& h_;
    QString journal_, desk_, house_;
    // The scope's key as last made, of the journal code and desk as given, on the table's
    // definition it was made on: the list's scope set again on every open makes it once.
    struct scope_made {
        QString journal, desk, key;
        const void* def = nullptr;
    } scope_;
    search last_;
    long long last_hit_ = 0;
};

}  // namespace engines::money
