/*
 * Brings guests, past reservations and stay history of other installations into the guest file of
 * this one. run() drives it: guest_pass seeks local candidates for each source guest and then
 * links, inserts, asks or skips, and a guest linked or inserted gets a row in s_guest_a that ties
 * the source's key to the local one. Masters, stay counts, reservations and history are filled in
 * through these links and so have to follow the guest passes. The sources are opened read-only,
 * and a stamp in s_firm limits the next run to newer rows.
 */
#include "engines/guests/guest_import.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include "data/schema_loader.h"
#include "engines/common/first_row.h"
#include "engines/guests/guest_numbers.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/key_rows.h"
#include "platform/db/read_only.h"
#include "platform/db/session.h"
#include "platform/db/work_folder.h"
#include "platform/expr/expr.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/soundex.h"

namespace engines::guests {

namespace {

// Names are compared exactly, case included. The pointer goes into the row and lasts only as long
// as the row is left unchanged; nullptr tells a missing field from a blank one.
const xbase::value* find(const import_row& r, const QString& f)
{
    for (const auto& [n, v] : r)
        if (n == f)
            return &v;
    return nullptr;
}

// A missing field and a value that is no text both give the empty string. Callers need no test of
// their own, but where the difference matters they have to use find.
QString text(const import_row& r, const QString& f)
{
    const xbase::value* v = find(r, f);
    return v && v->is_text() ? v->text() : QString();
}

// The function returned holds the row by reference and must not outlive it.
guest_fields fields_of(const import_row& r)
{
    return [&r](const QString& f) { return text(r, f); };
}

// The values are copied out, so the row stays good after the cursor has moved on.
import_row row_of(const db::cursor& c)
{
    import_row r;
    r.reserve(size_t(c.field_count()));
    for (int i = 0; i < c.field_count(); ++i)
        r.emplace_back(c.def().field(i).name, c.get(i));
    return r;
}

// The own guest file's cursor of the import under `alias` (opened at its first use).
db::cursor& guest_cursor(db::session& s, const QString& alias = QStringLiteral("imp_guest"))
{
    // One cursor per alias stays open in the session. A caller may find it on another row or in
    // another order than expected, and so sets the order or goes to a record before reading.
    db::cursor* g = s.find(alias);
    return g ? *g : s.open(QStringLiteral("s_guest"), alias);
}

// Another installation as it stands: its declarations read, nothing of it created or
// brought up to date, and its databases opened read-only; the scratch files of its
// sessions lie in the work folder of the own installation (`own`), not in the source's.
std::shared_ptr<const db::installation> open_source(const QString& folder, const db::session& own)
{
    // The tables are described by the schema in the source's own data folder. A field may
    // therefore exist there and not here; insert_row and take_into test field_index before they
    // write one.
    return db::read_only(std::make_shared<db::installation>(folder, data::schema_loader::load(data::schema_loader::data_dir(folder))),
                         db::work_folder::path(own.inst()));
}

// The rows of a source table that `where` (with its ORDER BY) selects, every declared field.
std::vector<import_row> select_rows(db::session& other, const QString& table, const QString& where, const std::vector<xbase::value>& params)
{
    // The columns are named one by one from the source's declarations, which fixes their order:
    // value i of a result belongs to names[i]. `where` goes into the statement as text, so callers
    // pass their values through `params`.
    const db::table_def& def = other.inst().tables().at(table);
    QStringList names;
    for (const db::field_def& f : def.fields())
        names << f.name;
    std::vector<import_row> out;
    other.read_rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(names.join(QStringLiteral(", ")), table, where), params,
                    [&](const std::vector<xbase::value>& r) {
                        import_row row;
                        row.reserve(r.size());
                        for (size_t i = 0; i < r.size() && i < size_t(names.size()); ++i)
                            row.emplace_back(names[qsizetype(i)], r[i]);
                        out.push_back(std::move(row));
                        return true;
                    });
    return out;
}

// The words of the candidate condition: the index that answers each, and how a candidate
// meets it.
struct word {
    // As a condition spells it, with the leading star that var_of and candidate_fields cut off.
    const char* name;
    const char* tag;  // order of s_guest
    bool any_house;
};
// The order here becomes the order of `used`, and with it the order in which the ranges are read
// and the bit each flag gets in row_condition. A word added to the table needs its own branch in
// seek_key and in meets, since both treat whatever they do not name as *NATION1.
const word words[] = {{"*SOUND", "soundl", true},   {"*STREET", "street", false}, {"*EMAIL", "email", false},
                      {"*MATCH1", "match1", false}, {"*MATCH2", "match2", false}, {"*ZIP", "zip", false},
                      {"*NATION1", "nation1", false}, {"*CRMID", "crmid", true}};

// "*SOUND" becomes "w_sound". The lower case matters, because row_condition collects its names
// from the lower-cased text and compares them with this spelling.
QString var_of(const word& w) { return QStringLiteral("w_") + QString::fromLatin1(w.name + 1).toLower(); }

// What the words compare of the source guest, made once per source guest.
struct probe {
    // Street is held in upper case, e-mail in lower case and the last name as its Soundex code, so
    // this is not worked out again for each candidate. The forms have to agree with those that
    // meets makes of the candidate.
    QString house, sound, crmid, street, email, match1, match2, zip, nation1;
    probe(const import_row& src, const QString& h)
        : house(h),
          sound(xbase::soundex(text(src, QStringLiteral("lastname")))),
          crmid(text(src, QStringLiteral("crmid"))),
          street(xbase::upper(text(src, QStringLiteral("street")))),
          email(xbase::lower(text(src, QStringLiteral("email")))),
          match1(text(src, QStringLiteral("match1"))),
          match2(text(src, QStringLiteral("match2"))),
          zip(text(src, QStringLiteral("zip"))),
          nation1(text(src, QStringLiteral("nation1")))
    {
    }
};

// The key a word seeks for a source guest.
QString seek_key(const word& w, const probe& p)
{
    // Sound and crmid are sought without a house and so draw guests of every house. The other keys
    // begin with org + firm: house "AB01" and zip "1010" give "AB011010".
    const QLatin1String n(w.name);
    if (n == QLatin1String("*SOUND"))
        return p.sound;
    if (n == QLatin1String("*CRMID"))
        return p.crmid;
    if (n == QLatin1String("*STREET"))
        return p.house + p.street;
    if (n == QLatin1String("*EMAIL"))
        return p.house + p.email;
    if (n == QLatin1String("*MATCH1"))
        return p.house + xbase::upper(p.match1);
    if (n == QLatin1String("*MATCH2"))
        return p.house + xbase::upper(p.match2);
    if (n == QLatin1String("*ZIP"))
        return p.house + p.zip;
    return p.house + xbase::upper(p.nation1);
}

// The fields a candidate is read by, by position: those the matching tests compare, those the
// rest of the condition names and, where a candidate is judged by the words it meets
// (`by_words`), its house and the words' fields. The fields the tests seldom reach (`seldom`)
// are left to a read of the candidate's row at their first use, where neither the words nor
// the rest of the condition name them. A candidate's key is read by its record number where
// it is linked, and the dialog's candidates are read whole (full_rows).
struct candidate_fields {
    // The slots stand in the order of slot_names in the constructor, which fills `at` and `number`
    // by position; the two lists have to be changed together.
    enum slot { org, firm, guest, lastname, crmid, street, email, match1, match2, zip, nation1, slot_count };
    std::vector<int> fields;               // field numbers of s_guest, in the order read
    std::vector<QString> names;            // their names
    std::array<int, slot_count> at{};      // position of each slot's field, -1 when not read
    std::array<int, slot_count> number{};  // each slot's field number (a walk reads those not read)
    std::array<int, match_row::field_count> match_at{};
    std::vector<std::pair<match_row::field, int>> later;  // the fields left for later, with their numbers
    unsigned later_bits = 0;                               // the same, a bit per field

    // The wanted names are gathered first, then turned into field numbers without duplicates, and
    // at last each slot and each matching field is looked up in the result. A name the table does
    // not have drops out and leaves -1, which text_at reads as an empty text.
    candidate_fields(const db::cursor& g, const std::vector<const word*>& used, const std::vector<match_row::field>& matched,
                     const std::vector<match_row::field>& seldom, const QStringList& named, bool by_words)
    {
        static const char* const slot_names[] = {"org", "firm", "guest", "lastname", "crmid", "street", "email", "match1", "match2", "zip", "nation1"};
        QStringList wanted;
        if (by_words) {
            wanted << QStringLiteral("org") << QStringLiteral("firm");
            for (const word* w : used) {
                const QLatin1String n(w->name);
                // A word's field has the word's name without the star, so "*ZIP" reads zip. The
                // sound alone has no field and is worked out from lastname.
                wanted << (n == QLatin1String("*SOUND") ? QStringLiteral("lastname") : QString::fromLatin1(w->name + 1).toLower());
            }
        }
        wanted << named;
        for (const match_row::field f : matched) {
            const QString& name = match_row::name_of(f);
            const int i = g.field_index(name);
            // A field is put off only if it exists, nobody above has asked for it and it is on the
            // seldom list. The fields of the words and of the condition must therefore be in
            // `wanted` before this loop.
            if (i >= 0 && !wanted.contains(name, Qt::CaseInsensitive) && std::find(seldom.begin(), seldom.end(), f) != seldom.end()) {
                later.emplace_back(f, i);
                // One bit per matching field: field number 3 sets the value 8, and
                // stored_rest::read tests the same bit.
                later_bits |= 1u << unsigned(f);
            }
        }
        for (const match_row::field f : matched)
            if (!(later_bits & (1u << unsigned(f))))
                wanted << match_row::name_of(f);
        // `fields` and `names` grow together, so place k is the same column in both, and also the
        // place of its value in a row read.
        for (const QString& f : wanted)
            if (const int i = g.field_index(f); i >= 0 && std::find(fields.begin(), fields.end(), i) == fields.end()) {
                fields.push_back(i);
                names.push_back(g.def().field(i).name);
            }
        const auto position = [&](const QString& name) {
            for (size_t k = 0; k < names.size(); ++k)
                if (names[k].compare(name, Qt::CaseInsensitive) == 0)
                    return int(k);
            return -1;
        };
        for (int k = 0; k < slot_count; ++k) {
            at[size_t(k)] = position(QString::fromLatin1(slot_names[k]));
            number[size_t(k)] = g.field_index(QString::fromLatin1(slot_names[k]));
        }
        for (int f = 0; f < match_row::field_count; ++f)
            match_at[size_t(f)] = position(match_row::name_of(match_row::field(f)));
    }
};

// The candidates' fields left for later, read from their stored rows by record number.
class stored_rest : public match_rest {
public:
    // Only a pointer and a reference are kept: the cursor and the list of fields have to outlive
    // this object and the candidates that refer to it.
    stored_rest(db::cursor& g, const candidate_fields& f) : g_(&g), f_(f) {}
    void read(long long recno, unsigned fields, std::array<QString, match_row::field_count>& into) const override
    {
        // Goes to the record once and fills those of the asked fields that were put off; a value
        // that is no text leaves its place alone. This moves the cursor, so its row can't be
        // relied on across a matching test.
        try {
            if (!g_->go_record(recno))
                return;
        } catch (const db::error&) {
            return;  // gone since it was drawn: its fields stay empty
        }
        for (const auto& [f, i] : f_.later)
            if (fields & (1u << unsigned(f)))
                if (const xbase::value v = g_->get(i); v.is_text())
                    into[size_t(f)] = v.text();
    }

private:
    db::cursor* g_;
    const candidate_fields& f_;
};

// A position of -1 means that the field was not read.
QString text_at(const std::vector<xbase::value>& v, int at)
{
    return at >= 0 && v[size_t(at)].is_text() ? v[size_t(at)].text() : QString();
}

// One candidate as the words judge it: its sound made at most once. On a walk (`walk` the
// cursor on its row) the fields not read are taken from the row.
struct judged {
    // Refers to the caller's row and field list, and so lives no longer than the look at that one
    // row; the sound kept below belongs to the same row.
    const std::vector<xbase::value>& v;
    const candidate_fields& f;
    const db::cursor* walk = nullptr;
    std::optional<QString> sound;
    QString get(candidate_fields::slot s) const
    {
        // A value read with the row comes first, then the walking cursor. The words' fields are
        // left unread only when each word decides the condition alone, and then meets is not
        // called for a row drawn from a range, so the empty text does not enter a comparison
        // there.
        if (f.at[s] >= 0 || !walk || f.number[s] < 0)
            return text_at(v, f.at[s]);
        const xbase::value x = walk->get(f.number[s]);
        return x.is_text() ? x.text() : QString();
    }
    // org + firm are `house`, compared without joining them
    bool in_house(const QString& house) const
    {
        // With house "AB01", org "AB" fits the start and the remaining "01" is compared with firm.
        const QString o = get(candidate_fields::org);
        return house.startsWith(o) && QStringView(house).mid(o.size()) == get(candidate_fields::firm);
    }
    const QString& lastname_sound()
    {
        if (!sound)
            sound = xbase::soundex(get(candidate_fields::lastname));
        return *sound;
    }
};

// Used on a walk to find the end of a key's range, and in `consider` for the words that did not
// draw the row. A blank crmid or e-mail never meets, so two guests without one are not taken for
// the same. Sound and crmid are settled before the house test because they reach across houses.
bool meets(const word& w, judged& j, const probe& p)
{
    using F = candidate_fields;
    const QLatin1String n(w.name);
    if (n == QLatin1String("*SOUND"))
        return j.lastname_sound() == p.sound;
    if (n == QLatin1String("*CRMID"))
        return !j.get(F::crmid).trimmed().isEmpty() && j.get(F::crmid) == p.crmid;
    if (!j.in_house(p.house))
        return false;
    if (n == QLatin1String("*STREET"))
        return xbase::upper(j.get(F::street)) == p.street;
    if (n == QLatin1String("*EMAIL"))
        return !j.get(F::email).trimmed().isEmpty() && xbase::lower(j.get(F::email)) == p.email;
    if (n == QLatin1String("*MATCH1"))
        return j.get(F::match1) == p.match1;
    if (n == QLatin1String("*MATCH2"))
        return j.get(F::match2) == p.match2;
    if (n == QLatin1String("*ZIP"))
        return j.get(F::zip) == p.zip;
    return j.get(F::nation1) == p.nation1;
}

// The condition with every word replaced by its variable (without regard to case).
QString with_variables(QString text, std::vector<const word*>& used)
{
    // "*ZIP or *SOUND" becomes "w_zip or w_sound", while `used` gets *SOUND first, since it
    // follows the table and not the text. The lookahead keeps "*ZIP" from matching the start of a
    // longer name such as "*ZIPCODE".
    for (const word& w : words) {
        const QRegularExpression re(QRegularExpression::escape(QString::fromLatin1(w.name)) + QStringLiteral("(?![A-Za-z0-9_])"),
                                    QRegularExpression::CaseInsensitiveOption);
        if (text.contains(re)) {
            used.push_back(&w);
            text.replace(re, var_of(w));
        }
    }
    return text;
}

// A condition compiled once and run over many rows: only the fields it names are bound.
class row_condition {
public:
    explicit row_condition(const QString& text) : text_(text.trimmed())
    {
        // An empty condition is not compiled and holds for every row. One that does not compile
        // throws, which guest_pass turns into a problem text.
        if (text_.isEmpty())
            return;
        program_ = expr::program::compile_expression(text_);
        // Takes up everything that looks like a name, operators included. What turns out to be no
        // field of the row is bound to false.
        const QString lower = text_.toLower();
        static const QRegularExpression name(QStringLiteral("[a-z_][a-z0-9_]*"));
        for (auto it = name.globalMatch(lower); it.hasNext();)
            names_ << it.next().captured(0);
        names_.removeDuplicates();
    }
    bool holds(const import_row& row, const std::vector<std::pair<QString, bool>>& flags = {}) const
    {
        if (text_.isEmpty())
            return true;
        // All names are set to false first: the context is shared by all rows, and a field that
        // this row lacks would otherwise keep the value of an earlier one.
        for (const QString& n : names_)
            context().set_variable(n, xbase::value(false));
        for (const QString& n : names_)
            if (const xbase::value* v = find(row, n))
                context().set_variable(n, *v);
        return run(flags);
    }
    const QStringList& names() const { return names_; }

    // The rows of a list of fields (`fields` their names), run by position. A condition
    // that names nothing but the flags (and the logical operators) is decided by them alone:
    // each set of flags is run once.
    void bind(const std::vector<QString>& fields, const std::vector<const word*>& flags)
    {
        // Has to run again whenever the list of fields read changes, because at_ holds positions
        // in that list and the answers kept below belong to one binding.
        at_.clear();
        for (const QString& n : names_) {
            int k = -1;
            for (size_t i = 0; i < fields.size(); ++i)
                if (fields[i] == n)
                    k = int(i);
            at_.push_back(k);
        }
        static const QStringList operators{QStringLiteral("or"), QStringLiteral("and"), QStringLiteral("not"), QStringLiteral("t"),
                                           QStringLiteral("f")};
        // The flags decide by themselves only if each name is a flag or a listed operator and none
        // is a field that is read. The limit on their number bounds the runs below: three flags
        // make eight combinations, of which four have a given flag set.
        by_flags_ = flags.size() < 16;
        for (int i = 0; i < names_.size(); ++i)
            if (at_[size_t(i)] >= 0 || (!operators.contains(names_[i]) &&
                                        std::none_of(flags.begin(), flags.end(), [&](const word* f) { return var_of(*f) == names_[i]; })))
                by_flags_ = false;
        decided_.clear();
        alone_.assign(flags.size(), std::nullopt);
        if (!by_flags_)
            return;
        // the flags that decide the condition alone when they are set, whatever the others
        const unsigned combinations = 1u << flags.size();
        std::vector<std::pair<QString, bool>> set(flags.size());
        for (size_t i = 0; i < flags.size(); ++i)
            set[i].first = var_of(*flags[i]);
        // Flag i decides alone if the result is the same in every combination that has it set.
        // With "w_sound or w_zip" both combinations that have w_sound give true, so alone_[0]
        // becomes true; with "w_sound and w_zip" they give false and true, so it stays empty.
        for (size_t i = 0; i < flags.size(); ++i) {
            std::optional<bool> same;
            bool decides = true;
            for (unsigned key = 0; key < combinations && decides; ++key) {
                if (!(key & (1u << i)))
                    continue;
                for (size_t k = 0; k < flags.size(); ++k)
                    set[k].second = (key & (1u << k)) != 0;
                const bool v = holds_at({}, set);
                decides = !same || *same == v;
                same = v;
            }
            if (decides)
                alone_[i] = same;
        }
    }
    // What the condition gives for a row whose flag `i` is set, where that flag decides it
    // alone (the condition names nothing but the flags, and the others change nothing).
    std::optional<bool> decided_by(size_t i) const { return i < alone_.size() ? alone_[i] : std::nullopt; }
    bool holds_at(const std::vector<xbase::value>& values, const std::vector<std::pair<QString, bool>>& flags) const
    {
        if (text_.isEmpty())
            return true;
        // The flags become a bit pattern with the first flag as bit 0, so {true, false, true} is
        // 5, and the result for a pattern is kept. A condition that also reads fields is run for
        // every row.
        unsigned key = 0;
        if (by_flags_) {
            for (size_t i = 0; i < flags.size(); ++i)
                key |= flags[i].second ? 1u << i : 0u;
            if (const auto it = decided_.find(key); it != decided_.end())
                return it->second;
        }
        for (int i = 0; i < names_.size(); ++i)
            context().set_variable(names_[i], at_[size_t(i)] >= 0 ? values[size_t(at_[size_t(i)])] : xbase::value(false));
        const bool v = run(flags);
        if (by_flags_)
            decided_.emplace(key, v);
        return v;
    }

private:
    expr::context& context() const
    {
        // one context for the pass: the names it binds are set afresh for every row
        if (!ctx_)
            ctx_ = std::make_unique<expr::context>(framework::settings().values);
        return *ctx_;
    }
    bool run(const std::vector<std::pair<QString, bool>>& flags) const
    {
        // The flags are bound last because their variables are among the names as well and were
        // set to false just before.
        for (const auto& [n, v] : flags)
            context().set_variable(n, xbase::value(v));
        // Only a logical true lets a row through; a result of another type counts as not met.
        const xbase::value v = program_->run(*ctx_);
        return v.is_logical() && v.logical();
    }

    QString text_;
    std::optional<expr::program> program_;
    QStringList names_;
    std::vector<int> at_;
    bool by_flags_ = false;
    // Filled while const calls run, like the context below, hence mutable.
    mutable std::map<unsigned, bool> decided_;
    std::vector<std::optional<bool>> alone_;  // by flag: decided_by
    mutable std::unique_ptr<expr::context> ctx_;
};

// The candidates of a source guest as read: each one's key and the fields the matching
// tests read, as the tests take them (those left for later read through `later`).
struct candidates {
    // rows[i] and records[i] are the same guest, and guest_pass relies on it to turn an index from
    // the matching tests into a record number. The two are filled and emptied together.
    std::shared_ptr<const candidate_fields> fields;
    const match_rest* later = nullptr;
    std::vector<import_match::candidate> rows;
    std::vector<long long> records;  // their record numbers

    size_t size() const { return rows.size(); }
    void add(const std::vector<xbase::value>& v, long long recno)
    {
        // Fields that were not read or hold no text stay unset. Those put off are announced by
        // their bits and the record number, so the row can fetch them when a test asks.
        match_row m;
        for (int f = 0; f < match_row::field_count; ++f)
            if (const int k = fields->match_at[size_t(f)]; k >= 0 && v[size_t(k)].is_text())
                m.set(match_row::field(f), v[size_t(k)].text());
        if (fields->later_bits)
            m.defer(*later, recno, fields->later_bits);
        rows.push_back({std::move(m), false});
        records.push_back(recno);
    }
    // emptied for the next source guest, its room kept
    void clear()
    {
        rows.clear();
        records.clear();
    }
};

// The candidates of a condition that names none of the words: every local guest that meets
// it as written, read whole through the file (it says nothing of the source guest, but the
// guests stored for the sources before are among them).
void unworded_candidates(db::cursor& g, const row_condition& rest, candidates& out)
{
    const std::shared_ptr<const candidate_fields>& cf = out.fields;
    std::vector<xbase::value> v(cf->fields.size());
    // The whole file is walked for each source guest, so such a condition gets slow with large
    // files. No flags are passed, as no word was named.
    g.set_order(QStringLiteral("lkey"));
    for (bool on = g.go_top(); on && !g.eof(); on = g.skip(1)) {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = g.get(cf->fields[i]);
        if (rest.holds_at(v, {}))
            out.add(v, g.recno());
    }
}

// The candidates of a source guest into `out` (emptied first): the index ranges of the
// words, narrowed by the rest.
void find_candidates(db::session& s_, const QString& house, const import_row& src, const row_condition& rest,
                     const std::vector<const word*>& used, candidates& out)
{
    // The ranges of the words are united, and a guest drawn by several of them is judged once. A
    // guest in none of the ranges is not looked at, whatever the rest of the condition would say
    // of it.
    out.clear();
    if (used.empty())
        return unworded_candidates(guest_cursor(s_), rest, out);
    const std::shared_ptr<const candidate_fields>& cf = out.fields;
    const std::vector<int>& fields = cf->fields;
    const probe p(src, house);
    // the rows the earlier words drew (in order of number), and those of the word read now: a
    // word's range holds each row once
    std::vector<long long> earlier, drawn_now;
    std::vector<std::pair<QString, bool>> flags;
    for (const word* u : used)
        flags.emplace_back(var_of(*u), false);
    // a row of the key's range: false once past the range (`drawn`: read from the range
    // itself, which only holds rows that meet the word)
    // (`at`: the word's place among those used)
    const auto consider = [&](size_t at, const std::vector<xbase::value>& v, long long recno, const db::cursor* walk) {
        // The result says whether to read on, not whether the row was taken. On a walk the first
        // row that misses the word ends it, because rows with the same key lie together in the
        // index.
        const word& w = *used[at];
        const bool drawn = !walk;
        judged j{v, *cf, walk, std::nullopt};
        if (!drawn && !meets(w, j, p))
            return false;
        // An earlier word drew this row and it was judged for good then; looking again could only
        // add it twice.
        if (std::binary_search(earlier.begin(), earlier.end(), recno))
            return true;
        drawn_now.push_back(recno);
        // where the word decides the condition alone, the others' tests are not made
        std::optional<bool> holds = rest.decided_by(at);
        if (!holds) {
            // The word that drew the row needs no test, the others are tested on its fields. A row
            // drawn by *ZIP that also sounds the same runs with both flags set.
            for (size_t i = 0; i < used.size(); ++i)
                flags[i].second = i == at || meets(*used[i], j, p);
            holds = rest.holds_at(v, flags);
        }
        if (*holds)
            out.add(v, recno);
        return true;
    };
    // The record number is put last, so the positions in candidate_fields hold for these rows as
    // well as for `walked`, which has no such column.
    std::vector<int> numbered = fields;
    numbered.push_back(db::record_number);
    std::vector<xbase::value> walked(fields.size());
    for (size_t at = 0; at < used.size(); ++at) {
        const word* w = used[at];
        const QString key = seek_key(*w, p);
        if (key.trimmed().isEmpty() || key == house)
            continue;  // an empty value draws nobody
        // a cursor of the word's own, kept in its order: a change of order finds the row
        // the cursor stands on again
        const QString tag = QString::fromLatin1(w->tag);
        db::cursor& g = guest_cursor(s_, QStringLiteral("imp_") + tag);
        g.set_order(tag);
        // the range in one statement over the tag's index; the cursor's walk where that
        // cannot serve the key
        const long long read = db::read_key_rows(g, key, numbered, [&](const std::vector<xbase::value>& v) {
            return consider(at, v, v.back().number().to_int(), nullptr);
        });
        if (read < 0)
            for (bool on = g.seek(key, db::seek_mode::exact); on && !g.eof(); on = g.skip(1)) {
                for (size_t i = 0; i < fields.size(); ++i)
                    walked[i] = g.get(fields[i]);
                if (!consider(at, walked, g.recno(), &g))
                    break;
            }
        // Merged between two words only, as nobody looks the rows up after the last one, and
        // sorted for the binary search in `consider`.
        if (w != used.back()) {
            earlier.insert(earlier.end(), drawn_now.begin(), drawn_now.end());
            std::sort(earlier.begin(), earlier.end());
        }
        drawn_now.clear();
    }
}

// The candidates read whole by their record numbers, for the dialog.
std::vector<import_row> full_rows(db::session& s_, const std::vector<long long>& records)
{
    // Guests gone in the meantime drop out, so the result can be shorter than `records` and its
    // places need not match.
    db::cursor& g = guest_cursor(s_);
    std::vector<import_row> out;
    for (const long long recno : records)
        try {
            if (g.go_record(recno))
                out.push_back(row_of(g));
        } catch (const db::error&) {
            // gone since it was drawn
        }
    return out;
}

// A candidate's key (org, firm, guest) by its record number; empty where it is gone.
import_row key_of(db::session& s_, long long recno)
{
    // An automatic link needs no more than this key, by which take_into seeks the local guest
    // again; the rest of the row is not copied.
    db::cursor& g = guest_cursor(s_);
    try {
        if (!g.go_record(recno))
            return {};
    } catch (const db::error&) {
        return {};
    }
    import_row r;
    for (const QString& f : {QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("guest")})
        r.emplace_back(f, g.get(f));
    return r;
}

}  // namespace

// `corg` and `cfirm` form here_, the guest file that candidates are sought in and new guests go
// to. An empty `allowed` lets every folder pass.
guest_import::guest_import(db::session& own, nelv& n, QString corg, QString cfirm, std::function<bool(const QString&)> allowed,
                           const framework::globals& state)
    : s_(own), n_(n), state_(state), here_(corg, cfirm), allowed_(std::move(allowed))
{
}

QString guest_import::user_limitpath(db::session& s, const QString& user)
{
    // A user who is not there gives the empty text, just like one whose path is empty.
    const auto r = engines::common::first_row(s, QStringLiteral("SELECT limitpath FROM c_user WHERE usercode = ?"), {xbase::value(s.padded(QStringLiteral("c_user"), QStringLiteral("usercode"), user))});
    return r ? (*r)[0].text() : QString();
}

QString guest_import::stamp_text(const xbase::datetime& t)
{
    // Fixed widths with leading zeros: month 3 is written "03". stamp_of reads the text back by
    // the same pattern, so the two have to change together.
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(t.to_date().year(), 4, 10, QChar(u'0'))
        .arg(t.to_date().month(), 2, 10, QChar(u'0'))
        .arg(t.to_date().day(), 2, 10, QChar(u'0'))
        .arg(t.hour(), 2, 10, QChar(u'0'))
        .arg(t.minute(), 2, 10, QChar(u'0'))
        .arg(t.second(), 2, 10, QChar(u'0'));
}

xbase::datetime guest_import::stamp_of(const QString& text)
{
    const QString t = text.trimmed();
    // An empty stamp means that no import is recorded yet; the readers of the source then set no
    // lower limit or a minimal one.
    if (t.isEmpty())
        return {};
    const QDateTime iso = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (iso.isValid())
        return xbase::datetime::from_qdatetime(iso);
    // an older row in the display form of its time
    return xbase::ctot(t, framework::settings().values);
}

bool guest_import::checkpath(const QString& folder) const
{
    // The folder has to exist and hold an installation. An error while looking counts as no, so
    // one unreadable folder does not keep sources() from listing the others.
    if (folder.isEmpty() || !QDir(folder).exists())
        return false;
    try {
        return db::installation::exists(folder);
    } catch (const db::error&) {
        return false;
    }
}

std::vector<import_source> guest_import::sources()
{
    std::vector<import_source> out;
    s_.read_rows(QStringLiteral("SELECT org, firm, orgc, firmc, descript, fuser12, fuser11, matchdef FROM s_firm ORDER BY org, firm"), {},
                 [&](const std::vector<xbase::value>& r) {
                     // Houses without a usable folder are passed over without a word; run()
                     // reports only when none is left. The path has to be absolute, as a relative
                     // one would depend on the working directory.
                     const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(r[5].text().trimmed()));
                     if (r[5].text().trimmed().isEmpty() || !QDir::isAbsolutePath(folder))
                         return true;
                     if ((allowed_ && !allowed_(folder)) || !checkpath(folder))
                         return true;
                     // Filled by position: columns 5, 6 and 7 of the SELECT are the folder, the
                     // stamp of the last import and the house's matchdef.
                     out.push_back({r[0].text(), r[1].text(), r[2].text(), r[3].text(), r[4].text().trimmed(), folder, r[6].text(), r[7].text()});
                     return true;
                 });
    return out;
}

std::optional<QString> guest_import::condition(const QString& code)
{
    // No row gives nullopt, while a row with a blank text gives an empty string. guest_pass tells
    // them apart: the first is a problem, the second a condition that holds for everyone. With
    // several rows for the code the first by pool counts.
    std::optional<QString> out;
    s_.read_rows(QStringLiteral("SELECT control FROM c_code WHERE field = 'sql' AND code = ? AND delete <> 'Y' ORDER BY pool"),
                 {xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("code"), code))}, [&](const std::vector<xbase::value>& r) {
                     out = r[0].text().trimmed();
                     return false;
                 });
    return out;
}

bool guest_import::linked(const framework::house_key& house, const QString& guest)
{
    // House and number are those of the source, as the sub columns hold them, not those of the
    // local guest. One row is enough to answer.
    const QString &org = house.org(), &firm = house.firm();
    bool any = false;
    s_.read_rows(QStringLiteral("SELECT guest FROM s_guest_a WHERE suborg = ? AND subfirm = ? AND subguest = ?"),
                 {xbase::value(org), xbase::value(firm), xbase::value(guest)}, [&](const std::vector<xbase::value>&) {
                     any = true;
                     return false;
                 });
    return any;
}

void guest_import::append_link(const framework::house_key& house, const QString& guest, const import_row& src, bool cut_stays)
{
    // Only prepares the row; store() saves it together with the guest. `house` and `guest` are the
    // local guest, the sub columns take the source's key, user and dates, and a field the source
    // lacks stays as the new row has it.
    const QString &org = house.org(), &firm = house.firm();
    db::cursor* a = s_.find(QStringLiteral("imp_link"));
    if (!a)
        a = &s_.open(QStringLiteral("s_guest_a"), QStringLiteral("imp_link"));
    a->append();
    const auto take = [&](const char* to, const char* from) {
        if (const xbase::value* v = find(src, QString::fromLatin1(from)))
            a->replace(QString::fromLatin1(to), *v);
    };
    a->replace(QStringLiteral("org"), xbase::value(org));
    a->replace(QStringLiteral("firm"), xbase::value(firm));
    a->replace(QStringLiteral("guest"), xbase::value(guest));
    take("suborg", "org");
    take("subfirm", "firm");
    take("subguest", "guest");
    take("subuser", "user");
    take("subcdate", "cdate");
    take("subwdate", "wdate");
    take("subname3", "name3");
    take("sublaststay", "last_stay");
    take("subguestma", "guestma");
    const xbase::value* stays = find(src, QStringLiteral("stays"));
    // Large counts are dropped when `cut_stays` is set, as for guests handled without the dialog:
    // 950 becomes 0 there and stays 950 otherwise, while 899 is kept in both cases. A value that
    // is no number counts as 0.
    const long long n = stays && stays->is_numeric() ? stays->number().to_int() : 0;
    a->replace(QStringLiteral("substays"), xbase::value(n < 900 || !cut_stays ? n : 0LL));
    // Notes that the source guest has a master. The local master can be set only once that guest
    // has a link as well, which fix_guestma sees to.
    a->replace(QStringLiteral("fix_gma"), xbase::value(!text(src, QStringLiteral("guestma")).trimmed().isEmpty()));
    a->replace(QStringLiteral("user"), xbase::value(state_.user.g_user));
    a->replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
}

bool guest_import::store(db::cursor& g)
{
    // the guest and its link, or neither
    try {
        // Both cursors hold unsaved changes by now, and append_link has opened imp_link. If a save
        // throws, the guard is gone before the handler runs, and the handler then drops the
        // pending changes so that they are not saved along with the next guest.
        db::transaction_guard t(s_, QStringLiteral("s_guest, s_guest_a"));
        g.save(true);
        s_.at(QStringLiteral("imp_link")).save(true);
        t.commit();
        return true;
    } catch (const db::error& e) {
        g.revert_all();
        s_.at(QStringLiteral("imp_link")).revert_all();
        problem_ = e.message();
        return false;
    }
}

// Taken over as read: guest and link are made from the same row, and a large stay count is cut.
QString guest_import::insert(const import_row& src) { return insert_row(src, src, true); }

QString guest_import::insert_edited(const import_row& src, const import_row& edited)
{
    // Two copies with different uses. `fields` is what the new guest gets, the source's values
    // with the edits laid over them. `shown` feeds the link and the lock, and so keeps the
    // source's own key even if the dialog hands back key fields.
    import_row fields = src, shown = src;
    for (const auto& [f, v] : edited) {
        bool set = false;
        for (auto& [g, w] : fields)
            if (g == f) {
                w = v;
                set = true;
            }
        if (!set)
            fields.emplace_back(f, v);
    }
    // the link keeps the name 3 as the dialog showed it
    if (const xbase::value* n3 = find(edited, QStringLiteral("name3")))
        for (auto& [g, w] : shown)
            if (g == u"name3")
                w = *n3;
    return insert_row(fields, shown, false);
}

QString guest_import::use(const import_row& c, const import_row& src, const import_row& edited) { return take_into(c, src, &edited); }

QString guest_import::take_into(const import_row& c, const import_row& src, const import_row* edited)
{
    // Serves the dialog with `edited` and the automatic link without it; the latter changes
    // nothing but user fields of the local guest. The claim comes first, so nothing is altered for
    // a source guest that another desk is working on.
    if (!claim(src))
        return {};
    // Gives the lock back on every return below, the failed ones included. It is set up only after
    // a successful claim, since a refused claim holds no lock.
    struct held {
        guest_import& i;
        const import_row& r;
        ~held() { i.release(r); }
    } hold{*this, src};
    const QString org = text(c, QStringLiteral("org")), firm = text(c, QStringLiteral("firm")), guest = text(c, QStringLiteral("guest"));
    db::cursor* g = &guest_cursor(s_);
    g->set_order(QStringLiteral("lkey"));
    if (!g->seek_fields({org, firm, guest}, db::seek_mode::exact))
        return {};
    // These stay as the local guest has them, whatever the dialog hands back.
    static const QStringList kept{QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("guest"), QStringLiteral("birth"),
                                  QStringLiteral("crmid"), QStringLiteral("pkey")};
    if (edited)
        for (const auto& [f, v] : *edited)
            if (!kept.contains(f) && g->field_index(f) >= 0)
                g->replace(f, v);
    // the source's user fields where it has one (from the dialog: 3 to 14, the boxes hold 1 and 2)
    for (int i = edited ? 3 : 1; i <= 14; ++i) {
        // Numbered with two digits, so 3 gives "user03". A blank field of the source does not wipe
        // out the local value.
        const QString f = QStringLiteral("user%1").arg(i, 2, 10, QChar(u'0'));
        if (!text(src, f).trimmed().isEmpty())
            g->replace(f, xbase::value(text(src, f)));
    }
    if (edited) {
        g->replace(QStringLiteral("user"), xbase::value(state_.user.g_user));
        g->replace(QStringLiteral("cdate"), xbase::value(os::clock::now_value()));
    }
    append_link(framework::house_key(org, firm), guest, src, !edited);
    if (!store(*g))
        return {};
    // The key of the local guest, house and number; each failure above returns the empty string
    // instead.
    return framework::house_key(org, firm).key() + guest;
}

// A source guest is linked by one workstation at a time: its name lock, then a look whether
// another one linked it meanwhile (two desks importing the same source at once).
bool guest_import::claim(const import_row& src)
{
    const QString org = text(src, QStringLiteral("org")), firm = text(src, QStringLiteral("firm")), guest = text(src, QStringLiteral("guest"));
    // The lock comes before the look: the other way round another desk could link the guest
    // between the two. After a true result the caller has to release the name.
    if (!s_.lock_name(QStringLiteral("hqvar"), QStringLiteral("s_guest_a ") + framework::house_key(org, firm).key() + guest)) {
        problem_ = QStringLiteral("The source guest %1 is being imported at another workstation").arg(guest.trimmed());
        return false;
    }
    if (linked(framework::house_key(org, firm), guest)) {
        // The caller sets up its guard only after a true result, so the name is given back here.
        release(src);
        problem_ = QStringLiteral("The source guest %1 was imported at another workstation meanwhile").arg(guest.trimmed());
        return false;
    }
    return true;
}

void guest_import::release(const import_row& src)
{
    // Has to spell the same name as claim does, or the lock would stay.
    s_.unlock_name(QStringLiteral("hqvar"), QStringLiteral("s_guest_a ") + text(src, QStringLiteral("org")) + text(src, QStringLiteral("firm")) +
                                                text(src, QStringLiteral("guest")));
}

QString guest_import::insert_row(const import_row& src, const import_row& link_source, bool cut_stays)
{
    // Locked by `link_source`, which carries the source's key, and held until the new guest and
    // its link are both stored.
    if (!claim(link_source))
        return {};
    struct held {
        guest_import& i;
        const import_row& r;
        ~held() { i.release(r); }
    } hold{*this, link_source};
    db::cursor* g = s_.find(QStringLiteral("imp_new"));
    if (!g)
        g = &s_.open(QStringLiteral("s_guest"), QStringLiteral("imp_new"));
    // A cursor apart from imp_new, so drawing a number does not move the one that the new row is
    // written on.
    db::cursor& check = s_.find(QStringLiteral("imp_check")) ? *s_.find(QStringLiteral("imp_check"))
                                                               : s_.open(QStringLiteral("s_guest"), QStringLiteral("imp_check"));
    check.set_order(QStringLiteral("lkey"));
    const drawn_number number = draw_guest_number(n_, check, here_);
    // Without a number nothing is appended, so there is nothing to revert.
    if (!number) {
        problem_ = QStringLiteral("Invalid key generated!");
        return {};
    }
    // Not taken from the source. Its master number means nothing here, so guestma waits for
    // fix_guestma; house, number, user and change stamp are set below.
    static const QStringList blank{QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("guest"), QStringLiteral("user"),
                                   QStringLiteral("cdate"), QStringLiteral("wdate"), QStringLiteral("guestma"), QStringLiteral("crmid"),
                                   QStringLiteral("pkey")};
    g->append();
    // Fields that only the source's table has are passed over.
    for (const auto& [f, v] : src)
        if (!blank.contains(f) && g->field_index(f) >= 0)
            g->replace(f, v);
    g->replace(QStringLiteral("org"), xbase::value(here_.org()));
    g->replace(QStringLiteral("firm"), xbase::value(here_.firm()));
    g->replace(QStringLiteral("guest"), xbase::value(number.number));
    g->replace(QStringLiteral("user"), xbase::value(state_.user.g_user));
    g->replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
    append_link(here_, number.number, link_source, cut_stays);
    if (!store(*g))
        return {};
    return here_.key() + number.number;
}

// With null for the edits, take_into fills in the source's user fields and cuts a large stay
// count.
QString guest_import::link(const import_row& c, const import_row& src) { return take_into(c, src, nullptr); }

int guest_import::guest_pass(const import_source& src, const import_options& o, const ask_fn& ask)
{
    // Returns -1 for a problem or a break, 0 when source guests were gone through and 1 when there
    // were none. Guests linked earlier count as gone through.
    skipped_ = 0;
    matchdef_ = src.matchdef;
    const auto cand = condition(QStringLiteral("0"));
    const auto sel = condition(QStringLiteral("1"));
    if (!cand) {
        problem_ = QStringLiteral("SQL0: WHERE clause not found in c_code");
        return -1;
    }
    if (!sel) {
        problem_ = QStringLiteral("SQL1: WHERE clause not found in c_code");
        return -1;
    }
    std::vector<const word*> used;
    std::optional<row_condition> rest, selection;
    // Compiled before the source is opened, so a faulty condition is reported first.
    // with_variables fills `used` on the way, by which the rest of the pass works.
    try {
        rest.emplace(with_variables(*cand, used));
        selection.emplace(*sel);
    } catch (const std::exception& e) {
        problem_ = QStringLiteral("SQL: ") + QString::fromUtf8(e.what());
        return -1;
    }
    // the source, read only through SELECTs of a session of its own
    std::vector<import_row> source_guests;
    // The wanted guests are read into memory, and the source's session ends with this block,
    // before anyone is asked or anything is written.
    try {
        db::session other(open_source(src.folder, s_));
        const xbase::datetime since = stamp_of(src.fuser11);
        QString where = QStringLiteral("org = ? AND firm = ?");
        std::vector<xbase::value> params{xbase::value(src.orgc), xbase::value(src.firmc)};
        // Without a stamp the whole guest file of the source is read, with one only what was
        // changed after it.
        if (!since.empty()) {
            where += QStringLiteral(" AND wdate > ?");
            params.emplace_back(since);
        }
        for (import_row& r : select_rows(other, QStringLiteral("s_guest"), where + QStringLiteral(" ORDER BY guest"), params))
            if (selection->holds(r))
                source_guests.push_back(std::move(r));
    } catch (const db::error& e) {
        problem_ = e.message();
        return -1;
    }
    // Loaded tests are kept for the remaining sources of a run. run() clears them at its start, so
    // changed codes count from the next run on.
    if (!tests_available_ && tests_.empty()) {
        std::vector<std::pair<QString, QString>> codes;
        s_.read_rows(QStringLiteral("SELECT code, control FROM c_code WHERE field = 'matchtest' AND delete <> 'Y' ORDER BY code"), {},
                     [&](const std::vector<xbase::value>& r) {
                         codes.emplace_back(xbase::rtrim(r[0].text()), r[1].text());
                         return true;
                     });
        tests_ = import_match::read_tests(codes, tests_available_);
        matched_ = import_match::fields_read(codes);
        seldom_ = import_match::fields_seldom_read(codes);
    }
    db::cursor* guests = &guest_cursor(s_);
    // the house and the words' fields are read only where a candidate may be judged by the
    // words it meets: not where each word that draws it decides the condition alone
    auto read = std::make_shared<const candidate_fields>(*guests, used, matched_, seldom_, rest->names(), true);
    // The condition is bound to the full list first, because decided_by can tell only after that
    // whether the shorter list below will do.
    rest->bind(read->names, used);
    bool alone = true;
    for (size_t i = 0; i < used.size(); ++i)
        alone = alone && rest->decided_by(i).has_value();
    if (alone) {
        // Each word settles the condition alone, so house and words' fields are left out of the
        // read. The positions have shifted with that, hence the second binding.
        read = std::make_shared<const candidate_fields>(*guests, used, matched_, seldom_, rest->names(), false);
        rest->bind(read->names, used);
    }
    // Made only now that `read` is final, as it keeps a reference to the list.
    const stored_rest later(*guests, *read);
    // One object serves all source guests; find_candidates empties it each time.
    candidates cs{read, &later, {}, {}};
    int count = 0;
    bool aborted = false;
    const int total = int(source_guests.size());
    for (const import_row& g : source_guests) {
        if (progress)
            progress(src.descript, QStringLiteral("s_guest"), QStringLiteral("%1/%2").arg(count + 1).arg(total));
        // A guest that already has a link is not sought again, but it still counts for the
        // progress and for the silent limit.
        if (!linked(framework::house_key(text(g, QStringLiteral("org")), text(g, QStringLiteral("firm"))), text(g, QStringLiteral("guest")))) {
            find_candidates(s_, here_.key(), g, *rest, used, cs);
            // An empty text means go on, nullopt that the pass is to be broken off. Without an
            // `ask` function a question counts as answered and the guest stays as it is.
            std::optional<QString> result = QString();
            // Each guest goes to the dialog with all its candidates, and the matching tests are
            // not run. A silent run can't ask, so it only counts the guest as skipped.
            if (o.show_every) {
                if (o.silent)
                    ++skipped_;
                else
                    result = ask ? ask(g, full_rows(s_, cs.records)) : std::optional<QString>(QString());
            } else if (cs.size() != 0) {
                // the source guest's forms made once for all its candidates
                const match_row source(fields_of(g));
                std::vector<import_match::candidate>& mc = cs.rows;
                // Gives the index of the accepted candidate, or a negative number when there is
                // none, and marks those that were rejected. The index holds for cs.records as
                // well.
                const int accepted = import_match::apply(tests_, tests_available_, mc, source);
                if (accepted >= 0) {
                    link(key_of(s_, cs.records[size_t(accepted)]), g);
                } else {
                    // the candidates no test rejected
                    const bool any_left = std::any_of(mc.begin(), mc.end(), [](const import_match::candidate& c) { return !c.rejected; });
                    if (!any_left) {
                        // Having every candidate rejected is the same as having found none: the
                        // guest is new.
                        insert(g);
                    } else if (o.silent) {
                        ++skipped_;
                    } else {
                        // Only the undecided candidates are read whole for the dialog, which
                        // spares reading those already ruled out.
                        std::vector<long long> left;
                        for (size_t i = 0; i < cs.size(); ++i)
                            if (!mc[i].rejected)
                                left.push_back(cs.records[i]);
                        result = ask ? ask(g, full_rows(s_, left)) : std::optional<QString>(QString());
                    }
                }
            } else {
                insert(g);
            }
            if (!result) {
                aborted = true;
                break;
            }
        }
        ++count;
        // the silent limit N stops after N-1 source guests (after the first when N is 1)
        if (o.silent && count + 1 >= qMax(1, o.stop_after)) {
            aborted = true;
            break;
        }
    }
    // What was stored before the break remains. The next run passes those guests over because of
    // their links.
    if (aborted)
        return -1;
    return count != 0 ? 0 : 1;
}

void guest_import::fix_guestma()
{
    struct pending {
        QString org, firm, guest, suborg, subfirm, subguestma;
    };
    // The list is complete before the first update, since the loop changes the table that it is
    // read from.
    std::vector<pending> list;
    s_.read_rows(QStringLiteral("SELECT org, firm, guest, suborg, subfirm, subguestma FROM s_guest_a WHERE fix_gma = ? AND subguestma <> ' '"),
                 {xbase::value(true)}, [&](const std::vector<xbase::value>& r) {
                     list.push_back({r[0].text(), r[1].text(), r[2].text(), r[3].text(), r[4].text(), r[5].text()});
                     return true;
                 });
    const int total = int(list.size());
    int done = 0;
    for (const pending& p : list) {
        if (progress)
            progress({}, QStringLiteral("s_guest.guestma"), QStringLiteral("%1 / %2").arg(done++).arg(total));
        // The master's number is translated through the links of the same source house. If the
        // master is 7 there and source guest 7 is linked to 340 here, the local guest gets 340.
        QString master;
        s_.read_rows(QStringLiteral("SELECT guest FROM s_guest_a WHERE suborg = ? AND subfirm = ? AND subguest = ?"),
                     {xbase::value(p.suborg), xbase::value(p.subfirm), xbase::value(p.subguestma)}, [&](const std::vector<xbase::value>& r) {
                         master = r[0].text();
                         return false;
                     });
        if (master.isEmpty())
            continue;  // its master has no link yet: the next run tries again
        // Master and mark change together or not at all. The mark is cleared only if a guest row
        // was updated, so a link whose guest is gone keeps it.
        db::transaction_guard t(s_, QStringLiteral("s_guest, s_guest_a"));
        if (s_.execute(QStringLiteral("UPDATE s_guest SET guestma = ? WHERE org = ? AND firm = ? AND guest = ?"),
                       {xbase::value(master), xbase::value(p.org), xbase::value(p.firm), xbase::value(p.guest)}) > 0)
            s_.execute(QStringLiteral("UPDATE s_guest_a SET fix_gma = ? WHERE org = ? AND firm = ? AND guest = ?"),
                       {xbase::value(false), xbase::value(p.org), xbase::value(p.firm), xbase::value(p.guest)});
        t.commit();
    }
}

void guest_import::calc_stays()
{
    // the guests of the form's house that have links: stays and last stay from their links
    db::transaction_guard t(s_, QStringLiteral("s_guest"));
    // The sums are set and not added, so a second run gives the same figures. A guest with two
    // links of 3 and 4 stays gets 7, and the later of the two last stays.
    std::vector<std::pair<QString, std::pair<long long, xbase::value>>> sums;
    s_.read_rows(QStringLiteral("SELECT guest, SUM(substays), MAX(sublaststay) FROM s_guest_a WHERE org = ? AND firm = ? GROUP BY guest"),
                 {xbase::value(here_.org()), xbase::value(here_.firm())}, [&](const std::vector<xbase::value>& r) {
                     sums.push_back({r[0].text(), {r[1].is_numeric() ? r[1].number().to_int() : 0, r[2]}});
                     return true;
                 });
    const int total = int(sums.size());
    int done = 0;
    for (const auto& [guest, v] : sums) {
        // Reported at 0, 100, 200 and so on, as a call per guest would slow the loop.
        if (progress && done % 100 == 0)
            progress({}, QStringLiteral("s_guest.stays"), QStringLiteral("%1 / %2").arg(done).arg(total));
        ++done;
        // A maximum that is no date, as when none of the links has one, is stored as the blank
        // date.
        s_.execute(QStringLiteral("UPDATE s_guest SET stays = ?, last_stay = ? WHERE org = ? AND firm = ? AND guest = ?"),
                   {xbase::value(v.first), v.second.is_date() ? v.second : xbase::value(xbase::date()), xbase::value(here_.org()),
                    xbase::value(here_.firm()), xbase::value(guest)});
    }
    t.commit();
}

int guest_import::run(const import_options& o, const ask_fn& ask)
{
    // Taken before anything is read: a row changed in a source while the import runs is newer than
    // this stamp and is read again next time.
    const xbase::datetime start = os::clock::now_value();
    tests_.clear();
    tests_available_ = false;
    int status = -1;
    std::vector<import_source> read;
    const std::vector<import_source> all = sources();
    if (all.empty()) {
        // nothing to read is said, not ended without a word; the field named as the house
        // form names it
        const QString field = n_.form_text(QStringLiteral("s_firm"), QStringLiteral("LA"), QStringLiteral("fuser12"));
        problem_ = QStringLiteral("No other installation to import from: no house names, in its \"%1\", the folder "
                                  "of one that is there and that this user may read")
                       .arg(field.isEmpty() ? QStringLiteral("fuser12") : field);
        return -1;
    }
    // The guests of all sources come first, as the later steps find local guests only through
    // links. A pass that ends with -1 ends the run before a stamp is set, so the next run covers
    // the same span again.
    for (const import_source& src : all) {
        status = guest_pass(src, o, ask);
        if (status == -1)
            return -1;
        read.push_back(src);
    }
    if (status == -1)
        return -1;
    if (progress)
        progress({}, QStringLiteral("s_guest.guestma"), {});
    // Needs the links of all sources, since a master may be imported after its guest.
    fix_guestma();
    if (progress)
        progress({}, QStringLiteral("s_guest.stays"), {});
    // Comes before the reservations: it sets the stay counts outright and would overwrite the
    // stays that write_guest_st adds.
    calc_stays();
    for (const import_source& src : read) {
        if (progress)
            progress(src.descript, QStringLiteral("s_reser"), {});
        // Reservations go before the history, whose rows then overwrite the stays written here for
        // the same house, ident, position and type.
        import_reservations(src);
        if (progress)
            progress(src.descript, QStringLiteral("s_guest_st"), {});
        if (import_history_rows(src))
            s_.execute(QStringLiteral("UPDATE s_firm SET fuser11 = ? WHERE org = ? AND firm = ?"),
                       {xbase::value(stamp_text(start)), xbase::value(src.org), xbase::value(src.firm)});
    }
    if (progress)
        progress({}, {}, {});
    return status;
}

namespace {

// A stamp is cut to its day; a missing field or another type gives the blank date.
xbase::date day_of(const xbase::value* v)
{
    if (v && v->is_datetime())
        return v->as_datetime().to_date();
    return v && v->is_date() ? v->as_date() : xbase::date();
}

// A missing field or one that is no number counts as 0.
long long whole(const xbase::value* v) { return v && v->is_numeric() ? v->number().to_int() : 0; }

}  // namespace

void guest_import::import_reservations(const import_source& src)
{
    struct reservation {
        import_row head;
        std::vector<import_row> paths;
        QString room;
    };
    std::vector<reservation> list;
    // Reservations, paths and rooms are read completely before the first stay is written, and an
    // error on the way means that none is.
    try {
        db::session other(open_source(src.folder, s_));
        // An empty stamp is replaced by second 1 in the query, so the first import needs no
        // statement of its own. The test on departure leaves out reservations whose departure is
        // still ahead.
        const xbase::datetime since = stamp_of(src.fuser11);
        for (import_row& head : select_rows(other, QStringLiteral("s_reser"), QStringLiteral("wdate > ? AND departure < ? ORDER BY org, firm, ident"),
                                            {xbase::value(since.empty() ? xbase::datetime::from_seconds(1) : since),
                                             xbase::value(os::clock::now_value())}))
            list.push_back({std::move(head), {}, {}});
        for (reservation& res : list) {
            const std::vector<xbase::value> key{xbase::value(text(res.head, QStringLiteral("org"))), xbase::value(text(res.head, QStringLiteral("firm"))),
                                                xbase::value(text(res.head, QStringLiteral("ident")))};
            res.paths = select_rows(other, QStringLiteral("s_reser_p"), QStringLiteral("org = ? AND firm = ? AND ident = ? ORDER BY position"), key);
            other.read_rows(QStringLiteral("SELECT room FROM s_reser_hq WHERE org = ? AND firm = ? AND ident = ? ORDER BY position, room"), key,
                            [&](const std::vector<xbase::value>& h) {
                                // Only the first row by position and room counts, and its first
                                // six characters stand as the room for all paths of the
                                // reservation.
                                res.room = h[0].text().left(6);
                                return false;
                            });
        }
    } catch (const db::error& e) {
        problem_ = e.message();
        return;
    }
    const int total = int(list.size());
    int done = 0;
    for (const reservation& res : list) {
        if (progress)
            progress(src.descript, QStringLiteral("s_reser"), QStringLiteral("%1/%2").arg(done++).arg(total));
        const QString type = s_.padded(QStringLiteral("s_reser"), QStringLiteral("regcode"), text(res.head, QStringLiteral("regcode")));
        // The character at index 40 of the code's control text steers the stay: blank or "N"
        // leaves it out, "2" also counts it on the guest, anything else only writes the rows.
        // control() belongs to the code just looked up, so the lookup has to come first; an
        // unknown code gives an empty mode.
        const QString mode = n_.code(QStringLiteral("regcode"), xbase::value(type)) ? n_.control().mid(40, 1) : QString();
        if (!text(res.head, QStringLiteral("st_reorg")).trimmed().isEmpty() || mode.trimmed().isEmpty() || mode == u"N")
            continue;
        const QString r = text(res.head, QStringLiteral("guest_r")), g = text(res.head, QStringLiteral("guest_g")),
                      i = text(res.head, QStringLiteral("guest_i"));
        const auto role = [&](const QString& guest, const char* staytype, const char* t) {
            write_guest_st(res.head, res.paths, res.room, mode, guest, QString::fromLatin1(staytype), QString::fromLatin1(t));
        };
        // The places of the stay type stand for guest_r, guest_g and guest_i, and the last
        // argument is the number of the first place filled. With r and i both 5 and g 8, guest 5
        // gets "Y Y" with "1" and guest 8 " Y " with "2". One call per distinct guest also keeps a
        // double role from counting the stay twice.
        if (r == g && g == i) {
            role(r, "YYY", "1");
        } else if (r == g) {
            role(r, "YY ", "1");
            role(i, "  Y", "3");
        } else if (r == i) {
            role(r, "Y Y", "1");
            role(g, " Y ", "2");
        } else if (g == i) {
            role(r, "Y  ", "1");
            role(g, " YY", "2");
        } else {
            role(r, "Y  ", "1");
            role(g, " Y ", "2");
            role(i, "  Y", "3");
        }
    }
}

void guest_import::write_guest_st(const import_row& head, const std::vector<import_row>& paths, const QString& room, const QString& mode,
                                  const QString& guest, const QString& staytype, const QString& type)
{
    // House and guest number are still the source's here. The rows are stored under the local
    // guest, with orgc and firmc naming the source's house.
    const QString org = text(head, QStringLiteral("org")), firm = text(head, QStringLiteral("firm"));
    std::vector<xbase::value> local;  // org, firm and guest of the guest here
    s_.read_rows(QStringLiteral("SELECT org, firm, guest FROM s_guest_a WHERE suborg = ? AND subfirm = ? AND subguest = ?"),
                 {xbase::value(org), xbase::value(firm), xbase::value(guest)}, [&](const std::vector<xbase::value>& l) {
                     local = l;
                     return false;
                 });
    // Without a link there is no guest here that the stay could belong to.
    if (local.empty())
        return;
    // A cursor of its own, because imp_st works on the same table in another order.
    db::cursor& by_reg = s_.find(QStringLiteral("imp_st_reg")) ? *s_.find(QStringLiteral("imp_st_reg"))
                                                               : s_.open(QStringLiteral("s_guest_st"), QStringLiteral("imp_st_reg"));
    by_reg.set_order(QStringLiteral("reg"));
    // a stay the source's own history brought in wins over its reservation
    if (by_reg.seek_fields({org, firm, text(head, QStringLiteral("reg"))}, db::seek_mode::exact) &&
        by_reg.text(QStringLiteral("user")).endsWith(u'*'))
        return;
    db::cursor* st = s_.find(QStringLiteral("imp_st"));
    if (!st)
        st = &s_.open(QStringLiteral("s_guest_st"), QStringLiteral("imp_st"));
    // The order is set on each call, as import_history_rows uses the cursor of this alias too.
    st->set_order(QStringLiteral("ident"));
    const QString ident = text(head, QStringLiteral("ident"));
    for (const import_row& p : paths) {
        const long long position = whole(find(p, QStringLiteral("position")));
        // One row per path. A stay written by an earlier run is found by source house, ident,
        // position and type and overwritten, so reading a reservation again does not double it.
        if (!st->seek_fields({org, firm, ident, xbase::decimal(position), type}, db::seek_mode::exact))
            st->append();
        const xbase::date arrival = day_of(find(p, QStringLiteral("arrival")));
        const long long number = whole(find(p, QStringLiteral("number")));
        st->replace(QStringLiteral("org"), local[0]);
        st->replace(QStringLiteral("firm"), local[1]);
        st->replace(QStringLiteral("guest"), local[2]);
        // Filled up with zeros to fixed widths: month 3 is stored as "03".
        st->replace(QStringLiteral("stayyear"), xbase::value(QString::number(arrival.year()).rightJustified(4, u'0')));
        st->replace(QStringLiteral("staymonth"), xbase::value(QString::number(arrival.to_qdate().month()).rightJustified(2, u'0')));
        st->replace(QStringLiteral("orgc"), xbase::value(org));
        st->replace(QStringLiteral("firmc"), xbase::value(firm));
        st->replace(QStringLiteral("reg"), xbase::value(text(head, QStringLiteral("reg"))));
        st->replace(QStringLiteral("regcode"), xbase::value(text(head, QStringLiteral("regcode"))));
        st->replace(QStringLiteral("ident"), xbase::value(ident));
        st->replace(QStringLiteral("arrival"), xbase::value(arrival));
        st->replace(QStringLiteral("departure"), xbase::value(day_of(find(p, QStringLiteral("departure")))));
        st->replace(QStringLiteral("number"), xbase::value(number));
        // Number times nights, so 2 with 3 nights gives 6.
        st->replace(QStringLiteral("total"), xbase::value(number * whole(find(p, QStringLiteral("nights")))));
        st->replace(QStringLiteral("boardtype"), xbase::value(text(p, QStringLiteral("boardtype"))));
        st->replace(QStringLiteral("room"), xbase::value(room));
        st->replace(QStringLiteral("ruser05h"), xbase::value(text(head, QStringLiteral("ruser05"))));
        st->replace(QStringLiteral("position"), xbase::value(position));
        st->replace(QStringLiteral("type"), xbase::value(type));
        st->replace(QStringLiteral("staytype"), xbase::value(staytype));
        st->replace(QStringLiteral("user"), xbase::value(state_.user.g_user));
        st->replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
        try {
            st->save_row(true);
        } catch (const db::error& e) {
            // The failed row is dropped and the next path is tried; problem_ keeps the latest
            // reason.
            st->revert_row();
            problem_ = e.message();
        }
    }
    if (mode != u"2")
        return;
    // the stay counted on the local guest, under its lock
    db::cursor* g = &guest_cursor(s_);
    g->set_order(QStringLiteral("lkey"));
    // If the guest is gone or can't be locked, the stay is not counted, but the rows written above
    // remain.
    if (!g->seek_fields(local, db::seek_mode::exact) || !g->lock())
        return;
    // Kept for unlock at the end, which goes by the record number.
    const long long row = g->recno();
    // Read again under the lock, so that a stay counted by another desk since the last read is not
    // lost.
    g->refresh_row();
    const xbase::date arrival = day_of(find(head, QStringLiteral("arrival")));
    const xbase::value last = g->get(QStringLiteral("last_stay"));
    const xbase::value stays = g->get(QStringLiteral("stays"));
    g->replace(QStringLiteral("stays"), xbase::value(whole(&stays) + 1));
    // The last stay moves forward only: an older reservation raises the count but leaves a later
    // date alone.
    if (!last.is_date() || last.as_date().empty() || last.as_date() < arrival)
        g->replace(QStringLiteral("last_stay"), xbase::value(arrival));
    try {
        g->save_row();
    } catch (const db::error& e) {
        g->revert_row();
        problem_ = e.message();
    }
    // Reached after a failed save as well, so the row does not stay locked.
    g->unlock(row);
}

bool guest_import::import_history_rows(const import_source& src)
{
    // Gives false after an error and also when the source had no newer rows; in both cases run()
    // leaves the stamp of the last import as it was.
    std::vector<import_row> rows;
    try {
        db::session other(open_source(src.folder, s_));
        const xbase::datetime since = stamp_of(src.fuser11);
        rows = select_rows(other, QStringLiteral("s_guest_st"), QStringLiteral("wdate > ? ORDER BY wdate"),
                           {xbase::value(since.empty() ? xbase::datetime::from_seconds(1) : since)});
    } catch (const db::error& e) {
        problem_ = e.message();
        return false;
    }
    db::cursor* st = s_.find(QStringLiteral("imp_st"));
    if (!st)
        st = &s_.open(QStringLiteral("s_guest_st"), QStringLiteral("imp_st"));
    st->set_order(QStringLiteral("ident"));
    // Taken over unchanged. Missing here are org, firm and guest, which come from the link, and
    // user, which is marked below.
    static const QStringList copied{QStringLiteral("stayyear"), QStringLiteral("staymonth"), QStringLiteral("orgc"), QStringLiteral("firmc"),
                                    QStringLiteral("reg"), QStringLiteral("arrival"), QStringLiteral("departure"), QStringLiteral("total"),
                                    QStringLiteral("number"), QStringLiteral("regcode"), QStringLiteral("boardtype"), QStringLiteral("staytype"),
                                    QStringLiteral("room"), QStringLiteral("infoh"), QStringLiteral("ruser05h"), QStringLiteral("ident"),
                                    QStringLiteral("position"), QStringLiteral("type"), QStringLiteral("cdate"), QStringLiteral("wdate")};
    const int total = int(rows.size());
    int done = 0;
    for (const import_row& r : rows) {
        if (progress)
            progress(src.descript, QStringLiteral("s_guest_st"), QStringLiteral("%1/%2").arg(done++).arg(total));
        std::vector<xbase::value> local;  // org, firm and guest of the guest here
        s_.read_rows(QStringLiteral("SELECT org, firm, guest FROM s_guest_a WHERE suborg = ? AND subfirm = ? AND subguest = ?"),
                     {xbase::value(text(r, QStringLiteral("org"))), xbase::value(text(r, QStringLiteral("firm"))),
                      xbase::value(text(r, QStringLiteral("guest")))},
                     [&](const std::vector<xbase::value>& l) {
                         local = l;
                         return false;
                     });
        const xbase::value* pos = find(r, QStringLiteral("position"));
        const long long position = pos && pos->is_numeric() ? pos->number().to_int() : 0;
        // Passed over are rows whose guest has no link here and positions outside 0 to 999. A
        // position that is no number was read as 0 above.
        if (local.empty() || position > 999 || position < 0)
            continue;
        // The same key as in write_guest_st, with the house the stay was made in, so a stay stored
        // from its reservation is found and replaced.
        if (!st->seek_fields({text(r, QStringLiteral("orgc")), text(r, QStringLiteral("firmc")), text(r, QStringLiteral("ident")),
                              xbase::decimal(position), text(r, QStringLiteral("type"))},
                             db::seek_mode::exact))
            st->append();
        for (const QString& f : copied)
            if (const xbase::value* v = find(r, f))
                st->replace(f, *v);
        // Columns of the link in the order of the SELECT: the local house and number take the
        // place of the source's.
        st->replace(QStringLiteral("org"), local[0]);
        st->replace(QStringLiteral("firm"), local[1]);
        st->replace(QStringLiteral("guest"), local[2]);
        // the importing user's code, marked in its last place
        st->replace(QStringLiteral("user"), xbase::value(st->padded(QStringLiteral("user"), text(r, QStringLiteral("user"))).chopped(1) + u'*'));
        // The star just set at the end of the user is what write_guest_st looks for by reg; a
        // later run then leaves this stay alone when it meets the reservation.
        try {
            st->save_row(true);
        } catch (const db::error& e) {
            st->revert_row();
            problem_ = e.message();
        }
    }
    return !rows.empty();
}

}  // namespace engines::guests
