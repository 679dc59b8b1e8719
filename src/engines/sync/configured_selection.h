// configured_selection: stored rows chosen by a condition that configuration holds (the
// tourism report's "exclres", "exclinc", "exclpay" ...). The rows are read by SQL written in
// the code, its values bound (the house, a time stamp), never put into its text; the
// configured condition then runs on each row in the evaluator's sandbox, over that row's
// fields alone (no files, processes, macros or EVALUATE()). A condition that does not compile
// or fails on a row selects nothing and says why, so no row is reported by mistake.
//
// configured_expression is the one runner of such a condition or expression: compiled once,
// run on one row at a time, the row given as its fields by name (a cursor's current record)
// or as values by position (rows a report put together itself, holding only the fields the
// expressions name: fields(), lay_out()).
//
// A field name that configuration gives (the reservation field a booking's value goes to,
// the field a report reads) is taken only when it names a text column of s_reser.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/expr/expr_fwd.h"
#include "platform/xbase/value.h"

namespace xbase {
struct settings;
}

namespace engines::sync {

class configured_expression {
public:
    // A field of the current row by its name (lower case); null when the row has none.
    using row = std::function<xbase::value(const QString& field)>;

    // An empty (or blank) text configures nothing.
    configured_expression(const QString& text, const xbase::settings& set);
    ~configured_expression();
    configured_expression(const configured_expression&) = delete;   // its names are bound to it
    configured_expression& operator=(const configured_expression&) = delete;

    bool configured() const { return configured_; }
    bool compiled() const { return bool(program_); }
    // Why it did not compile, or why its last run failed.
    const QString& problem() const { return problem_; }

    // Its value on `r` (a bare name or `table.name` is the row's field `name`); nothing when
    // none is configured, it does not compile or it fails on this row.
    std::optional<xbase::value> value(const row& r);
    // The condition holds on `r`: true when none is configured; false when it does not
    // compile, fails or gives anything but a logical true.
    bool met(const row& r);

    // The fields the text names (lower case, a table's name before one left out, each once),
    // so that a caller may make values of those alone; any_field() when the text may name
    // others only as it runs (a macro, EVALUATE()).
    const QStringList& fields() const { return fields_; }
    bool any_field() const { return any_field_; }

    // Rows handed over as their values by position: `layout` names them (lower case), a name
    // it does not hold is null. Each name is looked up once, at the first run after this.
    void lay_out(const QStringList& layout);
    // value() and met() on such a row.
    std::optional<xbase::value> value(const std::vector<xbase::value>& values);
    bool met(const std::vector<xbase::value>& values);

private:
    class field_binding;
    std::optional<xbase::value> run();

    bool configured_ = false;
    bool any_field_ = false;
    QString problem_;
    QStringList fields_, layout_;
    const row* current_ = nullptr;
    const std::vector<xbase::value>* values_ = nullptr;
    std::unique_ptr<expr::context> eval_;
    std::unique_ptr<expr::program> program_;
};

class configured_selection {
public:
    configured_selection(db::session& s, QString alias) : s_(s), alias_(std::move(alias)) {}

    // `sql` with `params` read into the cursor `alias`; the record numbers of its rows for
    // which `condition` holds (every row when it is empty), in the cursor's order. Empty with
    // `problem` set when the condition fails.
    std::vector<long long> select(const QString& sql, const std::vector<xbase::value>& params, const QString& condition,
                                  QString* problem = nullptr);
    db::cursor& rows();

    // `configured` (blanks around it dropped, any case) when it names a text column of
    // s_reser, in lower case; empty otherwise.
    static QString reser_text_field(const db::session& s, const QString& configured);

private:
    db::session& s_;
    QString alias_;
};

}  // namespace engines::sync
