// Private state of nelv shared by its source files (lookups, validation, counters).
#pragma once

#include <optional>

#include <QHash>
#include <QLoggingCategory>

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"
#include "platform/xbase/convert.h"

Q_DECLARE_LOGGING_CATEGORY(lc_config)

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

    static nelv_rule read(const db::cursor& c);
    // The code list of the rule: apool+aform+afield when any is filled, else the list of
    // blank pool and form named like the rule's field.
    QString list_key() const;
    bool names_list() const;
};

struct nelv::impl {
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
inline QString name10(const QString& s) { return xbase::padr(s.toLower(), 10); }
QString language(const QString& lang);  // blank = the user's language, padded to 2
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
