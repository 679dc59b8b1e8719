// Private state of nelv shared by its source files (lookups, validation, counters).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QLoggingCategory>

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"
#include "platform/xbase/convert.h"

Q_DECLARE_LOGGING_CATEGORY(lc_config)

// A row a lookup found, as stored when it was read.
struct nelv_row {
    long long recno = 0;
    QString key;                        // the key it was sought by
    std::vector<xbase::value> values;   // by the cursor's field index

    static std::shared_ptr<const nelv_row> read(const db::cursor& c, const QString& key);
    QString text(const db::cursor& layout, const char* field) const;  // empty for an absent field
    xbase::decimal number(const db::cursor& layout, const char* field) const;
    xbase::datetime stamp(const db::cursor& layout, const char* field) const;
};

// The columns of the rule that the last readcheck() found, read once.
struct nelv_rule {
    QString pool, form, field;
    QString checktype, dis_error, nulla, range;
    QString afrom, ato;
    xbase::decimal nfrom, nto;
    xbase::datetime dfrom, dto;
    QString adefault;
    xbase::decimal ndefault;
    xbase::datetime ddefault;
    QString apool, aform, afield;
    QString errorf, errorp;

    static nelv_rule read(const db::cursor& layout, const nelv_row& row);
    // The code list of the rule: apool+aform+afield when any is filled, else the list of
    // blank pool and form named like the rule's field.
    QString list_key() const;
    bool names_list() const;
};

// The configuration tables whose lookups are kept (the counters are not: every draw
// writes them).
enum class nelv_table { label, check, check_d, code, code_d, pool };
constexpr int nelv_tables = 6;

// The lookups of one configuration table, kept while the table's file stays as it was
// (anyone's commit, this session's writes) and its cursor has no changes in its buffer:
// every key asked for, with the row found or none. They are the session's, shared by its
// nelv objects (all of them look up through the session's one cursor of the table), and
// go with the session's connection to the next session that takes it over
// (db::session::connection_kept): a form opened after another finds the texts that one
// read, checked against the file's stamp as the next lookup comes.
struct nelv_found {
    QHash<QString, std::shared_ptr<const nelv_row>> found;  // nullptr: no such row
    QSet<QString> ranges;      // leading parts of keys whose every row is in `found`
    QSet<QString> asked;       // leading parts one key of which was sought alone (key_range)
    bool stamped = false;
    unsigned long long stamp = 0;       // the file's, when the kept lookups were last checked
    unsigned long long own = 0;         // this session's part of it
    QStringList fields;                 // of the layout the rows were read with
    unsigned long long generation = 0;  // counts the clears: what was read from it before goes
    void clear()
    {
        found.clear();
        ranges.clear();
        asked.clear();
        stamped = false;
        ++generation;
    }
};

// One nelv object's hold on a table's kept lookups. A kept answer leaves the cursor where
// it is; the row the last lookup found becomes the cursor's current row when the owner
// asks for the cursor (`nelv::c_code()` ...), unless the cursor has moved meanwhile.
struct nelv_kept {
    db::cursor* c = nullptr;   // the cursor listened to
    int listener = 0;
    bool placing = false;      // the object moves the cursor itself
    std::shared_ptr<nelv_found> in;     // the session's, set with `c`
    unsigned long long checked_in = 0;  // the read transaction it was checked in
    unsigned long long checked_call = 0;  // the call (nelv::call) it was checked in
    // The last lookup's answer: its row, or none found (`missed`); both are dropped when
    // anything else moves or changes the cursor, which then shows what it stands on.
    std::shared_ptr<const nelv_row> row;
    bool missed = false;
};

// A file's stamp as one check asked it (nelv.cpp, check_stamp), with this session's own
// writes to it then: further checks of the same moment take it for the tables of that file.
struct asked_stamp {
    const db::cursor* of = nullptr;
    unsigned long long stamp = 0;
    unsigned long long own = 0;
    bool counted = false;  // the stamp is the table's change count (db::table_counted)
};

// The answer of one readcheck(): the rule row found through the pooled fallbacks (none when
// the field has no rule), the pool row readpool() found on the way, the rule's columns. Kept
// while the rule and pool lookups it came from stand (their nelv_found and its generation)
// and the owner's form, house and pool are those it was asked with.
struct nelv_rule_answer {
    std::shared_ptr<const nelv_row> row;
    bool scoped = false;                // readpool() ran
    bool pool_asked = false;            // and looked up the pool table
    std::shared_ptr<const nelv_row> pool_row;
    bool pool_missed = false;
    QString wpool;
    bool wpool_st = false;
    std::optional<nelv_rule> rule;
};

struct nelv_rule_answers {
    // held, so that another table's lookups are never taken for them at the same address
    std::shared_ptr<const nelv_found> check_in;
    unsigned long long check_generation = 0;
    std::shared_ptr<const nelv_found> pool_in;
    unsigned long long pool_generation = 0;
    QString corg, cfirm, cpool;
    bool cpool_st = false, pool_field_st = false, lorgfirm = false;
    QHash<QString, nelv_rule_answer> by_field;  // form name, field name as asked
};

// The configuration's state config_state() gave in one read transaction, with what
// it was made of: the four tables' cursors and kept lookups as they stood, the owner's form,
// house and pool. Every description box of a page asks it at every refresh.
struct nelv_state_asked {
    unsigned long long reading = 0, value = 0;
    std::array<const db::cursor*, 4> cursors{};
    std::array<const nelv_found*, 4> in{};
    std::array<unsigned long long, 4> stamps{};
    QString form_name, corg, cfirm, cpool;
    unsigned flags = 0;
};

struct nelv::impl {
    std::array<nelv_kept, nelv_tables> kept;
    nelv_state_asked state_asked;
    int calls = 0;                        // nelv::call objects alive
    unsigned long long call_number = 0;   // of the outermost one
    asked_stamp call_asked;               // the file's stamp asked in that call
    unsigned long long call_asked_number = 0;
    // The table's cursor, listened to (the lookups' own moves go unremarked).
    db::cursor& cursor(nelv& self, nelv_table t);
    // Seeks `key` (the first live row of it, or with `live` false the row), from what is
    // kept or from the table; the answer becomes the table's current row.
    bool find(nelv& self, nelv_table t, const QString& key, bool live = true);
    // What find() checks first: whether the table's kept lookups stand for it now (no
    // changes in its buffer), checked against the file's stamp as this moment asks.
    bool kept_current(nelv& self, nelv_table t);
    // readcheck()'s answers (see nelv.cpp)
    nelv_rule_answers rule_answers;
    bool kept_rule(nelv& self, const QString& field);
    void keep_rule(nelv& self, const QString& field, bool scoped);
    // Reads the rules of the form `key` belongs to into `k` (see nelv.cpp).
    bool key_range(nelv_kept& k, db::cursor& c, const QString& key);
    // A column of the table's current row: the last lookup's row, or the cursor's.
    QString text(nelv& self, nelv_table t, const char* field);
    // Puts the cursor on the row the last lookup found (the public cursor accessors).
    db::cursor& placed(nelv& self, nelv_table t);
    void forget(nelv_kept& k);          // the kept lookups of one table
    void release();                     // stops listening (the object ends)

    std::optional<nelv_rule> rule;      // set while read_check is true
    QString walk_list;                  // code_list(): the list being walked
    QString walk_code;                  // and the code last returned
    bool walk_active = false;

    resolver owner_resolver;
    std::unique_ptr<expr::context> ctx;
    xbase::value* w_value = nullptr;    // the variable inside ctx
    QHash<QString, expr::program> programs;

    // Result of a configuration expression: the value, or why it failed.
    struct eval_result {
        std::optional<xbase::value> value;
        QString error;
    };
    eval_result evaluate(nelv& self, const QString& text, const xbase::value& w);
};

namespace nelv_keys {

inline QString key(const QString& s, int width) { return xbase::padr(s, width); }

// The parts of one configuration table's keys, padded as the table declares them (0 for a
// part the table lacks). Form and field names are stored in lower case.
struct key_parts {
    int org = 0, firm = 0, section = 0, pool = 0, form = 0, field = 0, code = 0, language = 0;
    int bound = 0, page = 0;  // c_check's range bounds (afrom) and a finding's page (errorp)

    static const key_parts& of(nelv_table t);  // c_label ... c_pool
    static const key_parts& counters();        // c_number

    QString pool_part(const QString& s) const { return key(s, pool); }
    QString form_name(const QString& s) const { return key(s.toLower(), form); }
    QString field_name(const QString& s) const { return key(s.toLower(), field); }
    QString code_part(const QString& s) const { return key(s, code); }
    // pool + form + field as stored (the names as they stand)
    QString list(const QString& p, const QString& f, const QString& n) const { return key(p, pool) + key(f, form) + key(n, field); }
    // the blank pool and form of a list every form shares, then its field
    QString shared_list(const QString& name) const { return QString(pool + form, u' ') + field_name(name); }
};

QString language(const QString& lang);  // blank = the user's language, padded as c_label declares it
inline bool is_yes(const QString& flag) { return flag.startsWith(u'Y'); }
inline bool blank(const QString& s) { return xbase::alltrim(s).isEmpty(); }

// Seeks the exact key in the cursor's current (lkey) order and stands on the first row of
// that key whose `delete` is not "Y". False when there is none.
bool seek_live(db::cursor& c, const QString& key);
// The same for tables without a `delete` column.
bool seek_row(db::cursor& c, const QString& key);
bool marked(const db::cursor& c);
QString text(const db::cursor& c, const char* field);  // as stored; empty at eof or absent field

}  // namespace nelv_keys
