// cash_condition: the expression of code "bar2" of list "germany" that tells a cash-payment
// line. Without that entry, or with an empty text, no line meets it. The shift's cash
// payments (paycash) and the cash part (":Bar") of a German receipt's process data are both
// the lines that meet it.
//
// The expression reads the line's fields by their bare names or as s_journal.<field>, the
// head's as s_jhead.<field>, and the globals of the state the caller runs under.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/condition_sql.h"
#include "platform/db/db_fwd.h"
#include "platform/expr/expr_fwd.h"
#include "platform/xbase/convert.h"

namespace engines::money {

class cash_condition {
public:
    // The control text of code "bar2" of list "germany", empty without it.
    static QString of(nelv& n);

    // The expression over the current rows of `line` and `head` (cursors that outlive this)
    // and the globals of `state` (which outlives this too).
    cash_condition(db::session& s, const QString& expression, db::cursor& line, db::cursor& head,
                   const framework::globals& state);
    ~cash_condition();
    cash_condition(const cash_condition&) = delete;
    cash_condition& operator=(const cash_condition&) = delete;

    // No expression: no line is cash.
    bool empty() const { return !program_; }
    // The current line (with its head as `head` stands) meets the expression.
    bool met() const;
    // The expression names a field of the head (s_jhead.<field>): `head` must stand on the
    // line's head when met() is asked.
    bool reads_head() const { return reads_head_; }
    // The expression as a condition over the statement's sources `line_alias` (s_journal)
    // and `head_alias` (s_jhead) where it has a form in SQL (db::condition_sql); FALSE
    // without expression. A line without head is not covered: the head's fields read blank
    // on it through the cursor.
    std::optional<db::sql_condition> sql(const QString& line_alias, const QString& head_alias) const;

private:
    QString expression_;
    xbase::settings settings_;
    db::cursor* line_ = nullptr;
    db::cursor* head_ = nullptr;
    std::unique_ptr<expr::context> eval_;
    std::unique_ptr<expr::program> program_;
    bool reads_head_ = false;
};

}  // namespace engines::money
