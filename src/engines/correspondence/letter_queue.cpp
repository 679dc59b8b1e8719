/*
 * Lists the rows of s_spool as entries and later copies or deletes exactly the rows an entry
 * names. list() makes the snapshot; copy_rows() and remove() take its entries back and go to each
 * remembered record number, asking stored_row first because the row may have gone since. All three
 * work on the session's one s_spool cursor, and the last two move its position.
 */
#include "engines/correspondence/letter_queue.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/text_literal.h"

namespace engines::correspondence {

namespace {

using xbase::s;

// Moves to the listed row; false when another desk removed it meanwhile. Any other failure
// of the store is no removal: it ends the run, or a letter would go missing without a word.
bool stored_row(db::cursor& c, long long recno)
{
    try {
        return c.go_record(recno) && !c.is_deleted();
    } catch (const db::error& e) {
        if (e.code() == db::errc::not_found)
            return false;
        throw;
    }
}

}  // namespace

letter_queue::letter_queue(db::session& ss) : s_(ss) {}

std::vector<letter_queue::entry> letter_queue::list(const filter& f) const
{
    db::cursor& c = s_.at(s("s_spool"));
    const int org = c.field_index(s("org")), firm = c.field_index(s("firm")), letter = c.field_index(s("letter")),
              language = c.field_index(s("language")), ident = c.field_index(s("ident")), reg = c.field_index(s("reg")),
              guest = c.field_index(s("guest")), count = c.field_index(s("count")), user = c.field_index(s("user")),
              wdate = c.field_index(s("wdate"));
    const QString who = f.user.trimmed();
    // ordered by letter, language, house and (in detail) reservation
    using key = std::tuple<QString, QString, QString, QString, QString>;
    // The sorted map both merges the rows that share a key and sets the order of the result. When
    // grouped, the reservation part of the key is empty, so rows that differ only there fall
    // together: counts 1 and 1 for one reservation and 2 for another give one entry of 4, in
    // detail two entries of 2.
    std::map<key, entry> entries;
    c.scan({}, [&](db::cursor& k) {
        const QString& writer = k.get_text(user);
        if (!who.isEmpty() && writer.trimmed() != who)
            return true;
        if (!f.all_houses && (k.get_text(org) != f.house.org() || k.get_text(firm) != f.house.firm()))
            return true;
        const key at{k.get_text(letter), k.get_text(language), k.get_text(org), k.get_text(firm), f.grouped ? QString() : k.get_text(ident)};
        auto [it, fresh] = entries.try_emplace(at);
        entry& e = it->second;
        // The descriptive fields come from the first row met for the key; later rows add only
        // their count, record number and writer.
        if (fresh) {
            e.org = k.get_text(org);
            e.firm = k.get_text(firm);
            e.letter = k.get_text(letter);
            e.language = k.get_text(language);
            e.ident = f.grouped ? k.padded(s("ident"), {}) : k.get_text(ident);
            e.reg = f.grouped ? QString() : k.get_text(reg);
            e.guest = f.grouped ? QString() : k.get_text(guest);
            e.user = f.grouped ? QString() : writer;
            e.wdate = f.grouped ? xbase::datetime() : k.get_datetime(wdate);
        }
        e.sum_count += k.get_integer(count);
        // rows and users grow together: users[i] is the writer of rows[i], and remove() relies on
        // that pairing.
        e.rows.push_back(k.recno());
        e.users.push_back(writer);
        return true;
    });
    std::vector<entry> out;
    out.reserve(entries.size());
    for (auto& [k, e] : entries)
        out.push_back(std::move(e));
    return out;
}

long long letter_queue::copy_rows(const entry& e, db::cursor& work) const
{
    db::cursor& c = s_.at(s("s_spool"));
    work.refill({});
    // Columns are paired by name, so the work cursor may order them differently. pkey is left out
    // so that the copy does not take over the queue row's key, and a work column the queue lacks
    // is not set.
    std::vector<std::pair<int, int>> fields;   // (work, queue)
    for (int i = 0; i < work.field_count(); ++i) {
        const QString& name = work.def().field(i).name;
        const int from = c.field_index(name);
        if (from >= 0 && name != u"pkey")
            fields.emplace_back(i, from);
    }
    long long copied = 0;
    for (long long r : e.rows) {
        if (!stored_row(c, r))
            continue;
        std::vector<std::pair<int, xbase::value>> values;
        values.reserve(fields.size());
        for (const auto& [to, from] : fields)
            values.emplace_back(to, c.get(from));
        work.append(values);
        ++copied;
    }
    work.go_top();
    return copied;
}

int letter_queue::remove(const std::vector<const entry*>& entries, const QString& user, bool others) const
{
    db::cursor& c = s_.at(s("s_spool"));
    int removed = 0;
    for (const entry* e : entries)
        for (size_t i = 0; i < e->rows.size(); ++i) {
            // The writer is checked row by row, since a grouped entry can hold letters of several
            // users; one entry may therefore be deleted only in part.
            if (!others && e->users[i].trimmed() != user.trimmed())
                continue;
            if (!stored_row(c, e->rows[i]))
                continue;
            c.mark_deleted();
            ++removed;
        }
    // Saved once, after the rows of all entries are marked.
    c.save(true);
    return removed;
}

}  // namespace engines::correspondence
