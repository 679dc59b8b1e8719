// roompa_store: the allocation templates of one house (s_roompa), as the allocation wizard
// and the template editor keep them. A template is found by its whole name: the name is cut
// or padded to the field's 30 characters and compared exactly, so that a short name never
// finds, replaces or deletes a longer one that begins with it.
//
// Every write is committed at once, on its own, whatever else the session has pending (the
// reservation being edited stays pending): a template outlives a revert of the reservation.
// Replacing a template is one transaction (the old row marked deleted, the new one added),
// taken only under the old row's record lock; a lock that is not granted refuses the write
// and leaves both rows as they were. A refused or failed write leaves nothing pending.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::reservation {

class roompa_store {
public:
    static constexpr int name_width = 30;
    // The name as the key holds it: cut or padded to 30 characters.
    static QString key_name(const QString& name);
    // "#SYSTEM#_" + identity (17) + "_" + position right-aligned in 3: the path's own
    // template, 30 characters.
    static QString auto_name(const QString& ident, long long position);
    // "#SYSTEM#_EMPTY", padded: the house's default settings.
    static QString empty_name();
    // Automatic and empty templates, never listed.
    static bool is_system(const QString& name);
    // The settings a template holds beyond its name and stamps, in the order compared.
    static const QStringList& setting_fields();

    struct outcome {
        enum class result { done, locked, failed };
        result what = result::done;
        QString message;  // the store's message of a failed commit
        explicit operator bool() const { return what == result::done; }
    };

    roompa_store(db::session& s, const framework::house_key& house);

    // The template table, opened in the session under its own name (order lkey) when it
    // is not open yet.
    db::cursor& table();
    // The house's template of exactly that name becomes the current row; false when none.
    bool find(const QString& name);
    // The names of the house's named templates (not "#SYSTEM#..."), in name order.
    QStringList names();
    // The current template's settings equal those of `work` (texts without trailing blanks).
    bool same_settings(const db::cursor& work) const;
    // The current template's fields into the current row of `work`; its house becomes the
    // store's house.
    void load_into(db::cursor& work) const;

    // The template fields of `work` stored under `name`, replacing a template of that name;
    // stamped with `user` and `now`, `cdate` left empty.
    outcome store(const db::cursor& work, const QString& name, const QString& user, const xbase::datetime& now);
    // Marks the template of that name deleted (nothing to do: done).
    outcome remove(const QString& name);
    // Adds the empty template when the house has none; `defaults` fills the new row.
    outcome ensure_empty(const std::function<void(db::cursor&)>& defaults);

private:
    outcome commit(db::cursor& pa);
    db::session& s_;
    framework::house_key house_;
};

}  // namespace engines::reservation
