/*
 * Keeps a house's templates as rows of one table cursor that is shared through the session.
 * Reading methods work on the row that find() made current, so a successful find() has to come
 * before same_settings() and load_into(). The writing methods first drop what is pending on the
 * cursor, refresh it, look the name up, change the buffer and end in commit(). Names pass through
 * key_name() on the way to a search or a write, so both use the same padded form.
 */
#include "engines/reservation/roompa_store.h"

#include "data/schema_loader.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace engines::reservation {

namespace {

const QString k_table = QStringLiteral("s_roompa");
const QString k_system = QStringLiteral("#SYSTEM#");

// Fields that name and stamp a row rather than hold a setting.
bool own_field(const QString& f)
{
    return f == u"org" || f == u"firm" || f == u"descript" || f == u"user" || f == u"wdate" || f == u"cdate";
}

}  // namespace

// left() does the cutting and padr() the filling, so names that differ only after the 30th
// character share one key.
QString roompa_store::key_name(const QString& name) { return xbase::padr(name.left(name_width), name_width); }

QString roompa_store::auto_name(const QString& ident, long long position)
{
    // the reservation's ident at its stored width, then the position's last digits
    constexpr int position_digits = 3;
    // The declared width is looked up once per process. With an ident of 17 the parts add up to 8
    // + 1 + 17 + 1 + 3 = 30, the whole key; position 7 ends it as two blanks and "7".
    static const int ident_w = data::schema_loader::declared_width(QStringLiteral("s_reser"), QStringLiteral("ident"));
    return k_system + u'_' + xbase::padr(ident, ident_w) + u'_' + xbase::padl(QString::number(position), position_digits).right(position_digits);
}

QString roompa_store::empty_name() { return key_name(k_system + QStringLiteral("_EMPTY")); }

bool roompa_store::is_system(const QString& name) { return name.startsWith(k_system); }

const QStringList& roompa_store::setting_fields()
{
    // Built at the first call and shared afterwards. same_settings() reads each of these fields
    // from both cursors, so a name added here must exist in the template table and in the work
    // cursor.
    static const QStringList f = [] {
        QStringList l;
        for (int k = 1; k <= 6; ++k)
            l << QStringLiteral("prefroom%1").arg(k);
        l << QStringLiteral("prefroom");
        for (int k = 1; k <= 6; ++k)
            l << QStringLiteral("prefrtype%1").arg(k);
        l << QStringLiteral("prefrtype");
        for (int k = 1; k <= 6; ++k)
            l << QStringLiteral("do%1").arg(k);
        l << QStringLiteral("fillb") << QStringLiteral("fillf") << QStringLiteral("fillc") << QStringLiteral("building")
          << QStringLiteral("floor") << QStringLiteral("corridor");
        for (int k = 1; k <= 6; ++k)
            l << QStringLiteral("pr%1").arg(k);
        l << QStringLiteral("pr") << QStringLiteral("mode") << QStringLiteral("rtype") << QStringLiteral("fill");
        return l;
    }();
    return f;
}

roompa_store::roompa_store(db::session& s, const framework::house_key& house)
    : s_(s), house_(house)
{
}

db::cursor& roompa_store::table()
{
    // A cursor the session already has under this alias is taken as it stands, whatever its order,
    // which is why find() sets its own. Table buffering holds changes back until commit() saves
    // them.
    db::cursor* pa = s_.find(k_table);
    if (!pa) {
        pa = &s_.open(k_table, k_table, db::buffering::table);
        pa->set_order(QStringLiteral("lkey"));
    }
    return *pa;
}

bool roompa_store::find(const QString& name)
{
    db::cursor& pa = table();
    pa.set_order(QStringLiteral("lkey"));
    return pa.seek_fields({house_.org(), house_.firm(), key_name(name)}, db::seek_mode::exact);
}

QStringList roompa_store::names()
{
    db::cursor& pa = table();
    pa.refresh();
    // The guard puts the caller's order back when the method ends.
    db::order_guard keep(pa);
    pa.set_order(QStringLiteral("nosys"));
    QStringList out;
    pa.scan_key({house_.org(), house_.firm()},
                  [&](db::cursor& c) {
                      const QString n = xbase::rtrim(c.text(QStringLiteral("descript")));
                      // This test decides what is listed, whatever rows the tag holds.
                      if (!is_system(n))
                          out << n;
                      return true;
                  });
    return out;
}

bool roompa_store::same_settings(const db::cursor& work) const
{
    // table() is not const because it may have to open the cursor; here the cursor is only read.
    const db::cursor& pa = const_cast<roompa_store*>(this)->table();
    for (const QString& f : setting_fields()) {
        const xbase::value a = pa.get(f), b = work.get(f);
        // A field that is logical on either side is compared as a logical. Everything else is
        // compared as text, with null equal to empty and "A  " equal to "A".
        if (a.is_logical() || b.is_logical()) {
            if (pa.logical(f) != work.logical(f))
                return false;
        } else if (xbase::rtrim(a.is_null() ? QString() : a.text()) != xbase::rtrim(b.is_null() ? QString() : b.text())) {
            return false;
        }
    }
    return true;
}

void roompa_store::load_into(db::cursor& work) const
{
    const db::cursor& pa = const_cast<roompa_store*>(this)->table();
    const db::table_def& def = pa.def();
    for (int i = 0; i < def.field_count(); ++i) {
        const QString f = def.field(i).name;
        // Fields the work cursor lacks are passed over. The name and stamps are copied too where
        // it has them, unlike in store().
        if (work.field_index(f) >= 0)
            work.replace(f, pa.get(i));
    }
    // Comes after the loop, which may have copied the template's own org and firm. These two are
    // written without a field test, so `work` is expected to have both.
    work.replace(QStringLiteral("org"), xbase::value(house_.org()));
    work.replace(QStringLiteral("firm"), xbase::value(house_.firm()));
}

roompa_store::outcome roompa_store::commit(db::cursor& pa)
{
    outcome o;
    try {
        pa.save(true);
    } catch (const db::error& e) {
        // Nothing of the refused write stays pending for the next one.
        pa.revert_all();
        o.what = outcome::result::failed;
        o.message = e.message();
    }
    // Reached after success and failure alike, so a lock taken by store() or remove() does not
    // outlast the write.
    pa.unlock_all();
    return o;
}

roompa_store::outcome roompa_store::store(const db::cursor& work, const QString& name, const QString& user,
                                          const xbase::datetime& now)
{
    db::cursor& pa = table();
    // Changes left on the shared cursor would otherwise be committed along with this template.
    pa.revert_all();
    pa.refresh();
    if (find(name)) {
        // The lock is asked for before anything is changed, so this return has nothing to revert.
        if (!pa.lock())
            return {outcome::result::locked, {}};
        pa.mark_deleted();
    }
    // A replacement is a new row, not an edit of the old one; both changes sit in the buffer until
    // the one save in commit().
    pa.append();
    const db::table_def& def = pa.def();
    for (int i = 0; i < def.field_count(); ++i) {
        const QString f = def.field(i).name;
        // The work cursor's own name and stamps stay out; the lines below set them from the
        // arguments, except `cdate`, which is not written at all. Template fields unknown to
        // `work` keep what the append gave them.
        if (!own_field(f) && work.field_index(f) >= 0)
            pa.replace(i, work.get(f));
    }
    pa.replace(QStringLiteral("org"), xbase::value(house_.org()));
    pa.replace(QStringLiteral("firm"), xbase::value(house_.firm()));
    pa.replace(QStringLiteral("descript"), xbase::value(key_name(name)));
    pa.replace(QStringLiteral("user"), xbase::value(user));
    pa.replace(QStringLiteral("wdate"), xbase::value(now));
    return commit(pa);
}

roompa_store::outcome roompa_store::remove(const QString& name)
{
    db::cursor& pa = table();
    pa.revert_all();
    pa.refresh();
    // A template that is not there counts as removed: the default outcome is done.
    if (!find(name))
        return {};
    if (!pa.lock())
        return {outcome::result::locked, {}};
    pa.mark_deleted();
    return commit(pa);
}

roompa_store::outcome roompa_store::ensure_empty(const std::function<void(db::cursor&)>& defaults)
{
    db::cursor& pa = table();
    pa.revert_all();
    pa.refresh();
    if (find(empty_name()))
        return {};
    pa.append();
    pa.replace(QStringLiteral("org"), xbase::value(house_.org()));
    pa.replace(QStringLiteral("firm"), xbase::value(house_.firm()));
    pa.replace(QStringLiteral("descript"), xbase::value(empty_name()));
    // Runs after the key fields are set, so the callback must leave org, firm and descript alone
    // or the row will not be found as the empty template.
    if (defaults)
        defaults(pa);
    outcome o = commit(pa);
    // Another workstation may have added it at the same moment: then it is there.
    if (!o) {
        pa.refresh();
        if (find(empty_name()))
            return {};
    }
    // Still not there after the refresh: the first failure goes back with its message.
    return o;
}

}  // namespace engines::reservation
