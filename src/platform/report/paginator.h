// Lays one layout out into pages over the driving cursor, one page per call, so a preview
// shows its first page without rendering the rest. Bands print in the order title, (group
// headers, detail, group footers)..., summary; page header and column header open, column
// footer and page footer close each page. A band that does not fit goes to the next page and
// is evaluated there again (page number, repeated values, page totals come out right).
// Totals accumulate when a detail band is placed and reset per group, page or report.
//
// The driving cursor moves while pages are made; its record is given back when the
// paginator ends or is destroyed.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/db/db_fwd.h"
#include "platform/expr/program.h"
#include "platform/report/layout.h"
#include "platform/report/page.h"

namespace report {

class render_evaluator;

class paginator {
public:
    // `driver` = the cursor whose rows feed the detail band (may be null: the detail band
    // prints once, as for a letter). A layout with a source query runs its queries in
    // `session` and drives the detail with the source's rows instead.
    paginator(std::shared_ptr<const layout> l, render_evaluator& ev, db::session* session, db::cursor* driver,
              int layout_index = 0);
    ~paginator();
    paginator(const paginator&) = delete;
    paginator& operator=(const paginator&) = delete;

    // Renders the next page; false when the layout has no more. Throws render_error.
    bool next_page(page& out);
    bool finished() const { return finished_; }
    // Gives the driving cursor its record back and closes the layout's queries (also done by
    // the destructor and when the last page is made).
    void finish();

private:
    // The driver's first and next row the source filter holds true for (false at the end).
    bool first_row();
    bool next_row();
    void compile_source_filter();
    struct compiled_element {
        const element* e = nullptr;
        expr::program value, when, file;
        int total = -1;  // accumulator of a total element
        QString last_text;
        bool has_last = false;
    };
    struct compiled_band {
        const band* b = nullptr;
        std::vector<compiled_element> elements;
        bool is_detail = false;
    };
    struct accumulator {
        total_type type = total_type::none;
        QString reset;
        expr::program value;
        QString where;
        xbase::decimal sum;
        long long count = 0;
        std::optional<xbase::value> low, high;
    };
    struct pending {
        compiled_band* band = nullptr;
        bool page_break = false;
    };
    enum class stage { title, start, headers, detail, after_detail, footers, summary, done };

    std::optional<pending> next_band();
    compiled_band* compile_band(band_type t, const QString& group = {});
    int render(compiled_band& cb, int top, int left, page& out);
    void accumulate();
    void reset_totals(const QString& scope);
    void clear_repeats();
    std::vector<xbase::value> group_keys();
    xbase::value total_value(const accumulator& a) const;

    std::shared_ptr<const layout> layout_;
    render_evaluator& ev_;
    db::session* session_;
    db::cursor* driver_;
    db::cursor* caller_driver_;
    int layout_index_;
    long long saved_recno_ = 0;
    bool restore_ = false;
    QStringList query_aliases_;

    std::vector<std::unique_ptr<compiled_band>> all_bands_;
    compiled_band *title_ = nullptr, *page_header_ = nullptr, *column_header_ = nullptr, *detail_ = nullptr,
                  *column_footer_ = nullptr, *page_footer_ = nullptr, *summary_ = nullptr;
    std::vector<compiled_band*> group_headers_, group_footers_;
    std::vector<expr::program> group_exprs_;
    expr::program row_filter_;  // the layout's source filter; empty = every row
    long long rows_ = 0;
    std::vector<accumulator> totals_;

    stage stage_ = stage::title;
    std::vector<xbase::value> keys_;
    size_t header_index_ = 0;
    long long footer_index_ = 0, footers_from_ = 0;
    long long row_recno_ = 0;
    bool at_end_ = false;
    bool first_group_start_ = true;
    std::optional<pending> carry_;
    int page_no_ = 0;
    bool finished_ = false;
    bool finished_cleanup_ = false;
};

}  // namespace report
