// The evaluator of one rendering: layouts' expressions run in the sandboxed evaluator with
// the caller's variables, the whitelisted objects (`p_this.i_stat_10.value`), the fields of
// the cursor that drives the detail (bare names) and of every cursor of the caller's session
// (`alias.field`), `_pageno` and `_rows`. Nothing else is reachable from a layout.
#pragma once

#include <memory>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/expr/object_registry.h"
#include "platform/expr/program.h"
#include "platform/report/render_request.h"
#include "platform/xbase/value.h"

namespace report {

class render_evaluator {
public:
    explicit render_evaluator(const render_request& request);
    ~render_evaluator();
    render_evaluator(const render_evaluator&) = delete;
    render_evaluator& operator=(const render_evaluator&) = delete;

    // Throws render_error naming `where` (an element id, a group) when the text does not
    // compile.
    expr::program compile(const QString& text, const QString& where) const;
    // Runs a compiled expression; throws render_error naming `where` when it fails.
    xbase::value run(const expr::program& p, const QString& where);
    bool test(const expr::program& p, const QString& where);  // empty program = true

    // The cursor bare field names belong to (the driving cursor); may be null.
    void set_driver(db::cursor* c);
    db::cursor* driver() const { return driver_; }
    void set_page_number(int n);
    void set_row_count(long long n);  // `_rows`: the detail rows walked so far
    const xbase::settings& settings() const;
    const render_request& request() const { return request_; }

private:
    const render_request& request_;
    db::cursor* driver_ = nullptr;
    std::unique_ptr<expr::context> ctx_;
    expr::object_registry objects_{expr::object_registry::alone::name};
    xbase::value* pageno_ = nullptr;
    xbase::value* rows_ = nullptr;
};

}  // namespace report
