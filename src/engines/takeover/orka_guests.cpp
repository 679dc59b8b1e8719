/*
 * Fills the guest table s_guest from two export files: guests get the numbers 3000, 3100, 3200 and
 * so on, and contact persons get numbers inside their master's block. Both steps open the table
 * through guest_file, build records in guest_record and append them to its cursor, while
 * orka_batch sets when they are stored. The guest step has to run first: it deletes the rows from
 * 3000 on, contacts included, and writes the match2 values by which contacts find their master. It
 * also moves the guest counter, which the contact step leaves alone.
 */
#include "engines/takeover/orka_guests.h"

#include <optional>

#include <QHash>

#include "engines/takeover/orka_run.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

namespace engines::takeover {

namespace {

using xbase::value;

const QString guest_alias = QStringLiteral("orka_guest");

// A guest record being made: the default record's values, then the step's own.
class guest_record {
public:
    // The defaults are worked out once here and reused by start() for each record. default_st is
    // read right after the default_value call it belongs to; when it is off, the field gets no
    // entry in defaults_.
    guest_record(db::cursor& g, nelv& rules) : g_(g), values_(size_t(g.field_count()))
    {
        // the default record: every field's rule default for its blank value, org, firm and
        // memo fields aside
        for (int i = 0; i < g.field_count(); ++i) {
            const db::field_def& f = g.def().field(i);
            if (f.name == u"org" || f.name == u"firm" || f.type == xbase::kind::memo || !rules.readcheck(f.name))
                continue;
            const value v = rules.default_value(f.name, f.blank());
            if (rules.default_st)
                defaults_.emplace_back(i, v);
        }
    }
    // Has to come before the first set() of a record: it drops what the previous record left, so a
    // state, memo or adr_lock set for one guest cannot reach the next. The defaults laid in here
    // are overwritten by later set() calls.
    void start()
    {
        for (auto& v : values_)
            v.reset();
        for (const auto& [i, v] : defaults_)
            values_[size_t(i)] = v;
    }
    // The name has to exist in the cursor's layout: the index it yields is used directly as the
    // position in values_.
    void set(const char* field, const value& v) { values_[size_t(g_.index_of(QString::fromLatin1(field)))] = v; }
    void set(const char* field, const QString& t) { set(field, value(t)); }
    void set_day(const char* field, const xbase::date& d) { set(field, value(d)); }
    void set_stamp(const char* field, const xbase::date& d)
    {
        set(field, d.empty() ? value(xbase::datetime()) : value(xbase::datetime::from_parts(d)));
    }
    // Fields that neither a default nor a set() filled are left out of the append rather than
    // passed as blanks.
    void append()
    {
        std::vector<std::pair<int, value>> fields;
        for (size_t i = 0; i < values_.size(); ++i)
            if (values_[i])
                fields.emplace_back(int(i), *values_[i]);
        g_.append(fields);
    }

private:
    db::cursor& g_;
    std::vector<std::pair<int, value>> defaults_;
    std::vector<std::optional<value>> values_;
};

// The guest file opened shared for the step, or its message.
// The guest file as a step of the takeover writes it: opened under its own alias (the step
// fails when other programs hold it), with the house's rules for its fields, and closed when
// the step ends, whichever way it ends.
class guest_file {
public:
    // When the open fails, the message has gone out through c.fail, g_ stays null and the rules
    // are not initialised, so a caller must test the object before using cursor() or rules().
    explicit guest_file(orka_context& c) : s_(c.session()), rules_(s_, {QStringLiteral("s_guest"), true, c.org, c.firm})
    {
        try {
            g_ = &s_.open(QStringLiteral("s_guest"), guest_alias);
        } catch (const db::error& e) {
            // held by another program is what the message says; any other failure in the store's words
            if (e.code() == db::errc::locked || e.code() == db::errc::busy)
                c.fail(QStringLiteral("Gästestamm wird von anderen Programmen/Benutzern verwendet!"));
            else
                c.fail(QStringLiteral("Gästestamm nicht geöffnet: ") + e.message());
            return;
        }
        rules_.init();
    }
    ~guest_file()
    {
        if (g_)
            s_.close(guest_alias);
    }
    guest_file(const guest_file&) = delete;
    guest_file& operator=(const guest_file&) = delete;

    explicit operator bool() const { return g_ != nullptr; }
    db::cursor& cursor() { return *g_; }
    nelv& rules() { return rules_; }

private:
    // s_ stands before rules_ because members are initialised in declaration order and rules_ is
    // built from s_.
    db::session& s_;
    nelv rules_;
    db::cursor* g_ = nullptr;
};

// The state of a post code in s_zip, read once per country and code.
class zip_states {
public:
    explicit zip_states(db::session& s) : s_(s) {}
    QString state(const QString& country, const QString& zip)
    {
        const QString key = country + u'|' + zip;
        if (const auto it = seen_.constFind(key); it != seen_.constEnd())
            return *it;
        QString st;
        s_.read_cells(QStringLiteral("SELECT state FROM s_zip WHERE country = ? AND zip = ?"), {value(country), value(zip)},
                      [&](const db::session::cells& row) {
                          st = row.text(0, true);
                          return false;
                      });
        // A code without a row is kept too, as an empty state, so it is not queried again.
        seen_.insert(key, st);
        return st;
    }

private:
    db::session& s_;
    QHash<QString, QString> seen_;
};

// state and salut1 are set only when filled, so that rule defaults for them survive. The fields in
// the list are set even when empty and so replace their defaults.
void write_guest(guest_record& rec, const orka::guest_fields& g, const QString& number, const QString& state, orka_context& c)
{
    rec.start();
    rec.set("org", c.orgc);
    rec.set("firm", c.firmc);
    rec.set("guest", number);
    rec.set("match2", g.match2);
    rec.set("guestcode", g.guestcode);
    rec.set_stamp("wdate", g.wdate);
    rec.set_day("birth", g.birth);
    rec.set_day("last_stay", g.last_stay);
    rec.set("user", QStringLiteral("*CONV"));
    rec.set("name1", g.name1);
    rec.set("lastname", g.lastname);
    rec.set("firstname", g.firstname);
    rec.set("name3", g.name3);
    rec.set("match1", g.match1);
    for (const auto& [field, text] : {std::pair{"city", &g.city}, {"zip", &g.zip}, {"fax", &g.fax}, {"email", &g.email},
                                      {"street", &g.street}, {"phone", &g.phone}, {"user12", &g.user12},
                                      {"user13", &g.user13}, {"user14", &g.user14}, {"user05", &g.user05},
                                      {"nation1", &g.nation1}, {"nation2", &g.nation2}, {"name2", &g.name2},
                                      {"zip_city", &g.zip_city}, {"salutation", &g.salutation}})
        rec.set(field, *text);
    if (!state.isEmpty())
        rec.set("state", state);
    rec.set("language", QStringLiteral("D"));
    if (!g.salut1.isEmpty())
        rec.set("salut1", g.salut1);
    rec.append();
}

// The guest counter set to the number after the imported block, under its record lock; a
// lock refused leaves it and fails the run.
void set_counter(orka_context& c, nelv& rules, long long next)
{
    if (!rules.number(QStringLiteral("guest"))) {
        c.errors.set_failed();
        return;
    }
    db::cursor& n = rules.c_number();
    if (!n.lock()) {
        c.errors.set_failed();
        return;
    }
    // The record number is kept for the unlock at the end. The row is read again under the lock so
    // that the change is made on its current contents.
    const long long row = n.recno();
    n.refresh_row();
    n.replace(QStringLiteral("nnumber"), value(xbase::decimal(next)));
    try {
        n.save_row();
    } catch (const db::error&) {
        n.revert_row();
        c.errors.set_failed();
    }
    n.unlock(row);
}

}  // namespace

// The open, the counter and the load of the file are all tried before the DELETE, so a failure in
// one of them leaves the existing guests in place. The rows that can fail later are handled one by
// one with error lines.
void orka_guests::guests(orka_context& c)
{
    db::session& s = c.session();
    guest_file file(c);
    if (!file)
        return;
    nelv& rules = file.rules();
    if (!rules.number(QStringLiteral("guest"))) {
        c.fail(QStringLiteral("Gästestamm Nummernkreis nicht lesbar!"));
        return;
    }
    db::cursor* g = &file.cursor();
    guest_record rec(*g, rules);
    const auto rows = c.load(QStringLiteral("0001.tra"), orka::drop::edges);
    if (!rows)
        return;
    s.execute(QStringLiteral("DELETE FROM s_guest WHERE org = ? AND firm = ? AND guest >= ?"),
              {value(c.orgc), value(c.firmc), value(orka::guest_number(first_guest))});
    zip_states zips(s);
    // Grows by 100 per guest written, so skipped rows use no number up: two guests get 3000 and
    // 3100, and the counter is then set to 3200.
    long long next = first_guest;
    orka_batch batch(s);
    const auto save = [&] { g->save(); };
    for (const QStringList& row : *rows) {
        if (orka::cell(row, u"M").trimmed().isEmpty())
            continue;
        if (next > 9999999999LL) {
            c.errors.line(QStringLiteral("Gästestamm-Übernahme - Gastnummer zu groß: ") + orka::cell(row, u"M").trimmed());
            break;
        }
        orka::guest_fields f = orka::guest_of(row);
        for (const QString& p : f.problems)
            c.errors.line(QStringLiteral("Gästestamm-Übernahme - Wert ungültig: ") + p + QStringLiteral(" Gast: ") + f.match2);
        QString state;
        if (const QString country = orka::zip_country(f.nation1); !country.isEmpty())
            state = zips.state(country, f.zip);
        // Needs the state found above, and has to come before write_guest, which copies the nation
        // fields out of f.
        orka::finish_nation(f, state);
        write_guest(rec, f, orka::guest_number(next), state, c);
        next += guest_step;
        batch.row(save);
    }
    batch.finish(save);
    set_counter(c, rules, next);
}

namespace {

struct master {
    long long number = 0;
    QString guestcode, nation1, nation2, state;
};

// Nation, state and guest code come from the master, as does the nation used for zip_city; the
// rest of the address is the contact's own. Unlike in write_guest, an empty state is set here and
// replaces a default, so the contact agrees with its master.
void write_contact(guest_record& rec, const orka::contact_fields& k, const master& m, long long number, orka_context& c)
{
    rec.start();
    rec.set("org", c.orgc);
    rec.set("firm", c.firmc);
    rec.set("guest", orka::guest_number(number));
    rec.set("guestma", orka::guest_number(m.number));
    rec.set("nation1", m.nation1);
    rec.set("nation2", m.nation2);
    rec.set("state", m.state);
    rec.set("guestcode", m.guestcode);
    rec.set_stamp("wdate", k.wdate);
    rec.set("user", QStringLiteral("*CONV"));
    for (const auto& [field, text] : {std::pair{"match2", &k.match2}, {"lastname", &k.lastname}, {"firstname", &k.firstname},
                                      {"match1", &k.match1}, {"city", &k.city}, {"zip", &k.zip}, {"fax", &k.fax},
                                      {"email", &k.email}, {"street", &k.street}, {"salut1", &k.salut1},
                                      {"salutation", &k.salutation}, {"phone", &k.phone}, {"phone2", &k.phone2}})
        rec.set(field, *text);
    rec.set("language", QStringLiteral("D"));
    rec.set("name2", orka::name2_of(k.firstname, k.lastname));
    rec.set("zip_city", orka::zip_city(m.nation1, k.zip, k.city));
    if (k.adr_lock)
        rec.set("adr_lock", QStringLiteral("Y"));
    if (!k.memo.isEmpty())
        rec.set("memo", k.memo);
    rec.append();
}

}  // namespace

// Contacts numbered from 3000 on are deleted before the masters are read, so on a repeated run
// they neither stand in as masters nor count as used numbers. A row whose master is not found is
// passed over without an error line.
void orka_guests::contacts(orka_context& c)
{
    db::session& s = c.session();
    guest_file file(c);
    if (!file)
        return;
    db::cursor* g = &file.cursor();
    guest_record rec(*g, file.rules());
    const auto rows = c.load(QStringLiteral("0308.tra"), orka::drop::edges);
    if (!rows)
        return;
    const value house_org(c.orgc), house_firm(c.firmc);
    s.execute(QStringLiteral("DELETE FROM s_guest WHERE org = ? AND firm = ? AND guest >= ? AND guestma <> ?"),
              {house_org, house_firm, value(orka::guest_number(first_guest)), value(QString())});
    // the masters by their Orka number, the first in the guest file's order
    QHash<QString, master> masters;
    s.read_cells(QStringLiteral("SELECT match2, guest, guestcode, nation1, nation2, state FROM s_guest WHERE org = ? AND firm = ? "
                                "ORDER BY guest"),
                 {house_org, house_firm}, [&](const db::session::cells& row) {
                     const QString key = row.text(0, true);
                     const auto number = orka::whole_number(row.text(1));
                     if (!key.isEmpty() && number && !masters.contains(key))
                         masters.insert(key, {*number, row.text(2), row.text(3), row.text(4), row.text(5)});
                     return true;
                 });
    QHash<long long, long long> used;  // per master: the last number given in this step
    orka_batch batch(s);
    const auto save = [&] { g->save(); };
    for (const QStringList& row : *rows) {
        const QString r = orka::cell(row, u"R");
        if (r.trimmed().isEmpty())
            continue;
        const auto it = masters.constFind(r.left(10).trimmed());
        // The first two characters of the guest code are compared as text: "05" and "081" pass,
        // "10" does not, and neither does "8", which is padded to "8 " and sorts after "08".
        if (it == masters.constEnd() || it->guestcode.leftJustified(2, u' ', true) > QLatin1String("08"))
            continue;
        // Refers into masters, so the map must not change while the rows are worked through.
        const master& m = *it;
        const long long e = orka::block_end(m.number);
        // The query below sees stored rows, while contacts of the current batch may still wait in
        // the cursor, so the higher figure counts. With master 3000, contacts 3001 and 3002
        // waiting and a stored maximum of 3000, used gives 3002 and the next contact becomes 3003.
        long long highest = std::max(m.number, used.value(m.number, 0));
        s.read_cells(QStringLiteral("SELECT MAX(guest) FROM s_guest WHERE org = ? AND firm = ? AND guest >= ? AND guest < ?"),
                     {house_org, house_firm, value(orka::guest_number(m.number)), value(orka::guest_number(e))},
                     [&](const db::session::cells& max) {
                         highest = std::max(highest, orka::whole_number(max.text(0)).value_or(0));
                         return false;
                     });
        const orka::contact_fields k = orka::contact_of(row);
        // The number e - 1 may still be given out, e itself not. If e is 3100, a highest of 3098
        // yields 3099, while a highest of 3099 brings the error line and the contact is left out.
        if (highest >= e - 1) {
            c.errors.line(QStringLiteral("Kein Platz in Nummerierung > 100?: ") + orka::cell(row, u"J").trimmed() +
                          QStringLiteral(" Gast: ") + r.left(10));
            continue;
        }
        used.insert(m.number, highest + 1);
        write_contact(rec, k, m, highest + 1, c);
        batch.row(save);
    }
    batch.finish(save);
}

}  // namespace engines::takeover
