/*
 * Lays a layout's bands out over the rows of its driving cursor and hands the result out one page
 * at a time. The constructor runs the queries and compiles the bands; each next_page call then
 * pulls bands from next_band, a state machine that walks rows and groups, and render turns them
 * into page items. A band that does not fit waits in carry_ and is rendered again on the next
 * page. The evaluator reads fields from the cursor's current row, so the position of the cursor at
 * the moment a band is rendered matters throughout. finish closes the queries and puts the
 * caller's cursor back.
 */
#include "platform/report/paginator.h"

#include <QDir>

#include "platform/db/cursor.h"
#include "platform/os/install_path.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/report/filter_expression.h"
#include "platform/report/page_painter.h"
#include "platform/report/render_error.h"
#include "platform/report/render_evaluator.h"
#include "platform/xbase/convert.h"

namespace report {

namespace {

// Null prints as empty text even where a picture is set, so it is tested first. Without a picture,
// text loses its trailing blanks and other values take the session's default form.
QString shown_text(const xbase::value& v, const QString& picture, const xbase::settings& set, const QString& where)
{
    if (v.is_null())
        return {};
    if (!picture.isEmpty()) {
        try {
            return xbase::transform(v, picture, set);
        } catch (const xbase::type_error& e) {  // a picture function TRANSFORM does not build
            throw render_error(QStringLiteral("%1: %2 (%3)").arg(where, QString::fromUtf8(e.what()), picture));
        }
    }
    if (v.is_text())
        return xbase::rtrim(v.text());
    return xbase::to_text(v, set);
}

}  // namespace

paginator::paginator(std::shared_ptr<const layout> l, render_evaluator& ev, db::session* session,
                     db::cursor* driver, int layout_index)
    : layout_(std::move(l)), ev_(ev), session_(session), driver_(driver), caller_driver_(driver),
      layout_index_(layout_index)
{
    const layout& lay = *layout_;
    if (caller_driver_ && !caller_driver_->eof() && !caller_driver_->bof()) {
        // The caller's position is remembered only when the cursor stands on a row; at either end
        // there is no record to return to.
        saved_recno_ = caller_driver_->recno();
        restore_ = true;
    }
    ev_.set_driver(driver_);

    // Queries first: their parameters see the caller's variables, their rows the layout.
    for (const named_query& q : lay.queries) {
        if (!session_)
            throw render_error(QStringLiteral("query %1: no data session").arg(q.name));
        std::vector<xbase::value> params;
        for (const QString& p : q.parameters)
            params.push_back(ev_.run(ev_.compile(p, QStringLiteral("query ") + q.name), QStringLiteral("query ") + q.name));
        try {
            db::cursor& c = session_->query(q.name, q.sql, params);
            query_aliases_ << q.name;
            // A query named like the layout's source takes over as the driving cursor. The
            // evaluator is switched to it only after the loop, so parameters of later queries
            // still read the caller's row.
            if (q.name.compare(lay.source, Qt::CaseInsensitive) == 0)
                driver_ = &c;
        } catch (const db::error& e) {
            throw render_error(QStringLiteral("query %1: %2").arg(q.name, e.message()));
        }
    }
    ev_.set_driver(driver_);
    compile_source_filter();

    title_ = compile_band(band_type::title);
    page_header_ = compile_band(band_type::page_header);
    column_header_ = compile_band(band_type::column_header);
    detail_ = compile_band(band_type::detail);
    if (detail_)
        detail_->is_detail = true;
    column_footer_ = compile_band(band_type::column_footer);
    page_footer_ = compile_band(band_type::page_footer);
    summary_ = compile_band(band_type::summary);
    // The three vectors run parallel to lay.groups, outermost group first. A group without a
    // header or footer band gets a null entry, which keeps the indexes aligned.
    for (const group& g : lay.groups) {
        group_exprs_.push_back(ev_.compile(g.expression, QStringLiteral("group ") + g.name));
        group_headers_.push_back(compile_band(band_type::group_header, g.name));
        group_footers_.push_back(compile_band(band_type::group_footer, g.name));
    }
}

// The source filter works in two steps: the layout's expression is evaluated once and yields a
// text, and that text is the condition tested on each row. An empty or non-text result leaves the
// rows unfiltered.
void paginator::compile_source_filter()
{
    const layout& lay = *layout_;
    if (lay.source_filter.isEmpty() || !driver_)
        return;
    const QString where = QStringLiteral("source_filter");
    const xbase::value v = ev_.run(ev_.compile(lay.source_filter, where), where);
    const QString text = v.is_text() ? v.text().trimmed() : QString();
    if (text.isEmpty())
        return;
    // A typed condition: only the detail's fields and pure functions, never a variable, an
    // object or anything else the evaluator could reach.
    QStringList fields;
    for (const db::field_def& f : driver_->def().fields())
        fields << f.name.toLower();
    QString why;
    // The check has to come before the compile, since from there on the text is run like any
    // expression of the layout. A refused text ends the run with the reason in the message.
    if (!filter_expression::check(text, fields, &why))
        throw render_error(QStringLiteral("filter \"%1\": %2").arg(text, why));
    row_filter_ = ev_.compile(text, where);
}

// Leaves the cursor on the first row that passes the filter; false means there is none, and the
// report goes straight to its summary.
bool paginator::first_row()
{
    if (!driver_->go_top())
        return false;
    while (!ev_.test(row_filter_, QStringLiteral("source_filter")))
        if (!driver_->skip(1) || driver_->eof())
            return false;
    return true;
}

// Moves at least one row on before testing, so calling it on a matching row does not stay there.
bool paginator::next_row()
{
    do {
        if (!driver_->skip(1) || driver_->eof())
            return false;
    } while (!ev_.test(row_filter_, QStringLiteral("source_filter")));
    return true;
}

paginator::~paginator()
{
    try {
        finish();
    } catch (...) {
        // The cursor may have gone with its session; nothing to give back then.
    }
}

// Runs once, either after the last page or from the destructor when the rendering stops early. The
// flag is set before the work, so a failure halfway is not tried again.
void paginator::finish()
{
    if (finished_cleanup_)
        return;
    finished_cleanup_ = true;
    if (session_)
        for (const QString& a : query_aliases_)
            if (session_->is_open(a))
                session_->close(a);
    if (restore_ && caller_driver_)
        caller_driver_->go_record(saved_recno_);
}

paginator::compiled_band* paginator::compile_band(band_type t, const QString& group)
{
    const band* b = nullptr;
    // The first band of the type wins, and for group bands the name must match too, whatever its
    // case. A layout without such a band gives null, which callers take as nothing to print.
    for (const band& cand : layout_->bands)
        if (cand.type == t && (group.isEmpty() || cand.group.compare(group, Qt::CaseInsensitive) == 0)) {
            b = &cand;
            break;
        }
    if (!b)
        return nullptr;
    auto cb = std::make_unique<compiled_band>();
    cb->b = b;
    for (const element& e : b->elements) {
        compiled_element ce;
        ce.e = &e;
        ce.when = ev_.compile(e.print_when, e.id);
        if (e.type == element_type::text)
            ce.value = ev_.compile(e.expression, e.id);
        if (e.type == element_type::picture)
            ce.file = ev_.compile(e.file_expression, e.id);
        if (e.type == element_type::text && e.total != total_type::none) {
            // A total must be reset by "report", "page" or an existing group. A wrong name is
            // refused here, because reset_totals would simply never match it and the total would
            // run on unnoticed.
            if (e.reset.compare(QLatin1String("report"), Qt::CaseInsensitive) != 0
                && e.reset.compare(QLatin1String("page"), Qt::CaseInsensitive) != 0 && !layout_->find_group(e.reset))
                throw render_error(QStringLiteral("%1: total reset by the unknown group \"%2\"").arg(e.id, e.reset));
            accumulator a;
            a.type = e.total;
            a.reset = e.reset.toLower();
            a.value = ce.value;
            a.where = e.id;
            // Kept as an index because totals_ still grows while other bands are compiled, and a
            // pointer into it could go stale.
            ce.total = int(totals_.size());
            totals_.push_back(std::move(a));
        }
        cb->elements.push_back(std::move(ce));
    }
    // The bands live behind unique_ptr, so the raw pointers held in title_, detail_ and the group
    // vectors stay valid when all_bands_ grows.
    all_bands_.push_back(std::move(cb));
    return all_bands_.back().get();
}

std::vector<xbase::value> paginator::group_keys()
{
    std::vector<xbase::value> keys;
    keys.reserve(group_exprs_.size());
    for (size_t i = 0; i < group_exprs_.size(); ++i)
        keys.push_back(ev_.run(group_exprs_[i], QStringLiteral("group ") + layout_->groups[i].name));
    return keys;
}

// The scope must be in lower case, as compile_band stored it. Nothing calls this with "report", so
// those totals run through the whole report.
void paginator::reset_totals(const QString& scope)
{
    for (accumulator& a : totals_)
        if (a.reset == scope) {
            a.sum = a.sum - a.sum;  // zero, with the decimals the total has shown
            a.count = 0;
            a.low.reset();
            a.high.reset();
        }
}

// Makes suppressed repeats print again, at the top of each page and at each group start, where the
// reader has no earlier line to look back to.
void paginator::clear_repeats()
{
    for (auto& b : all_bands_)
        for (compiled_element& ce : b->elements)
            ce.has_last = false;
}

// Adds the current row to every total, so the cursor must still be on that row. Nulls count
// nowhere: the values 4, null, 8 give a count of 2 and an average of 6.
void paginator::accumulate()
{
    for (accumulator& a : totals_) {
        const xbase::value v = ev_.run(a.value, a.where);
        if (v.is_null())
            continue;
        ++a.count;
        if (a.type == total_type::count)
            continue;
        if (!v.is_numeric()) {
            if (a.type == total_type::sum || a.type == total_type::average)
                throw render_error(QStringLiteral("%1: a total of a value that is not a number").arg(a.where));
        } else {
            a.sum += v.number();
        }
        // Values of different kinds compare as not less either way, so the low and high found
        // first stay.
        auto less = [](const xbase::value& x, const xbase::value& y) {
            if (x.is_numeric() && y.is_numeric())
                return x.number() < y.number();
            if (x.is_date() && y.is_date())
                return x.as_date() < y.as_date();
            if (x.is_text() && y.is_text())
                return xbase::text_compare(x.text(), y.text()) < 0;
            return false;
        };
        if (!a.low || less(v, *a.low))
            a.low = v;
        if (!a.high || less(*a.high, v))
            a.high = v;
    }
}

xbase::value paginator::total_value(const accumulator& a) const
{
    switch (a.type) {
    case total_type::sum: return xbase::value(a.sum);
    case total_type::count: return xbase::value(a.count);
    case total_type::average:
        // The average over no values is a default decimal, which avoids a division by zero;
        // minimum and maximum are null in that case.
        return a.count ? xbase::value(a.sum / xbase::decimal(a.count)) : xbase::value(xbase::decimal());
    case total_type::minimum: return a.low ? *a.low : xbase::value();
    case total_type::maximum: return a.high ? *a.high : xbase::value();
    case total_type::none: break;
    }
    return {};
}

// Gives the next band to print, or nothing at the end. A break inside the switch only leaves the
// switch: the loop goes on with the new stage until a stage has something to return.
std::optional<paginator::pending> paginator::next_band()
{
    for (;;) {
        switch (stage_) {
        case stage::title:
            stage_ = stage::start;
            if (title_)
                return pending{title_, false};
            break;
        case stage::start:
            if (!driver_) {
                // No data: the detail prints once (a letter, a form letter without rows).
                stage_ = stage::summary;
                if (detail_)
                    return pending{detail_, false};
                break;
            }
            if (!first_row()) {
                stage_ = stage::summary;
                break;
            }
            keys_ = group_keys();
            header_index_ = 0;
            stage_ = stage::headers;
            break;
        case stage::headers:
            if (header_index_ < group_headers_.size()) {
                const size_t g = header_index_++;
                // A group's totals are cleared when its next header comes up, not after its
                // footer, so the footer can still print them.
                reset_totals(layout_->groups[g].name.toLower());
                clear_repeats();
                // The groups opened by the very first row ask for no new page. A group without a
                // header band still passes its page break on, as a pending entry with no band.
                const bool brk = layout_->groups[g].new_page && !first_group_start_;
                if (group_headers_[g])
                    return pending{group_headers_[g], brk};
                if (brk)
                    return pending{nullptr, true};
                break;
            }
            first_group_start_ = false;
            stage_ = stage::detail;
            break;
        case stage::detail:
            stage_ = stage::after_detail;
            // Counts only rows that passed the filter, and is set before the detail band is
            // rendered.
            ev_.set_row_count(++rows_);
            if (detail_)
                return pending{detail_, false};
            if (!totals_.empty())
                accumulate();  // totals of a layout that prints no detail line
            break;
        case stage::after_detail: {
            // Whether a group ends is known only after reading the next row, yet the footers must
            // show fields of the row just printed. Its record number takes the cursor back for
            // them.
            row_recno_ = driver_->recno();
            if (!next_row()) {
                at_end_ = true;
                footers_from_ = 0;
                driver_->go_record(row_recno_);
            } else {
                std::vector<xbase::value> next = group_keys();
                // Keys are compared from the outermost group inwards, and a change at one level
                // ends all groups inside it. With three groups and a change in key 1, footers 2
                // and 1 print, then headers 1 and 2, while group 0 goes on.
                size_t broken = next.size();
                for (size_t i = 0; i < next.size(); ++i)
                    if (!(next[i] == keys_[i])) {
                        broken = i;
                        break;
                    }
                if (broken == next.size()) {
                    stage_ = stage::detail;
                    break;
                }
                keys_ = std::move(next);
                footers_from_ = (long long)broken;
                driver_->go_record(row_recno_);
            }
            footer_index_ = (long long)group_footers_.size() - 1;
            stage_ = stage::footers;
            break;
        }
        case stage::footers:
            if (footer_index_ >= footers_from_) {
                compiled_band* f = group_footers_[size_t(footer_index_--)];
                if (f)
                    return pending{f, false};
                break;
            }
            if (at_end_) {
                next_row();  // past the last row, as after a scan
                stage_ = stage::summary;
                break;
            }
            // Steps forward again to the row that started the new group, so its headers and detail
            // read the new values.
            next_row();
            header_index_ = size_t(footers_from_);
            stage_ = stage::headers;
            break;
        case stage::summary:
            stage_ = stage::done;
            if (summary_)
                return pending{summary_, false};
            break;
        case stage::done:
            return std::nullopt;
        }
    }
}

// Adds the band's visible elements to the page at the given corner and returns the height used. It
// does not check whether the band fits; next_page decides that afterwards from the returned
// height.
int paginator::render(compiled_band& cb, int top, int left, page& out)
{
    const band& b = *cb.b;
    int grow = 0;
    const size_t first = out.items.size();
    for (compiled_element& ce : cb.elements) {
        const element& e = *ce.e;
        if (!ev_.test(ce.when, e.id))
            continue;
        page_item it;
        it.type = e.type;
        it.rect = QRect(left + e.x, top + e.y, e.width, e.height);
        switch (e.type) {
        case element_type::line:
        case element_type::rectangle:
            it.pen = e.pen;
            it.fill = e.fill;
            it.rounding = e.rounding;
            break;
        case element_type::text: {
            it.value = ce.total >= 0 ? total_value(totals_[size_t(ce.total)]) : ev_.run(ce.value, e.id);
            it.text = shown_text(it.value, e.picture_format, ev_.settings(), e.id);
            // merge rows separate their lines by CR LF: one line each, however the text is laid
            it.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            it.picture = e.picture_format;
            if (e.suppress_repeated) {
                // A repeated text drops the whole element, background included. The comparison
                // uses the shown text, so two values that look alike under the picture count as a
                // repeat.
                if (ce.has_last && ce.last_text == it.text)
                    continue;
                ce.last_text = it.text;
                ce.has_last = true;
            }
            it.font = e.font;
            it.color = e.color;
            it.background = e.background;
            it.align = e.align;
            if (e.stretch) {
                it.wrap = true;
                const int needed = page_painter::text_height(e.font, it.text, e.width);
                if (needed > e.height) {
                    it.rect.setHeight(needed);
                    // The band grows by what the text reaches below its bottom: in a band 2000
                    // high, a text at y 500 needing 1800 adds 300. The tallest overrun counts, and
                    // other elements stay where they are.
                    grow = std::max(grow, e.y + needed - b.height);
                }
            }
            break;
        }
        case element_type::picture: {
            const xbase::value f = ev_.run(ce.file, e.id);
            // A picture's name may come from data: it stays below the program folder.
            const QString name = f.is_text() ? xbase::alltrim(f.text()) : QString();
            const QString base = ev_.request().folder.isEmpty() ? QDir::currentPath() : ev_.request().folder;
            it.text = name.isEmpty() ? QString() : os::install_path::resolve(base, name);
            it.scale = e.scale;
            break;
        }
        }
        out.items.push_back(std::move(it));
    }
    (void)first;
    return b.height + std::max(0, grow);
}

// Fills one page and returns true, or false once the report has ended. Even a report without rows
// gives one page, since the end is noticed only while that page is being filled.
bool paginator::next_page(page& out)
{
    if (finished_)
        return false;
    const layout& lay = *layout_;
    out = page{};
    out.number = ++page_no_;
    out.layout_index = layout_index_;
    out.setup = lay.page;
    ev_.set_page_number(page_no_);
    reset_totals(QStringLiteral("page"));
    clear_repeats();

    int y = lay.page.top;
    const int left = lay.page.left;
    // The title opens the report, above the first page's header and column headings.
    if (stage_ == stage::title) {
        // The stage moves on here, so next_band does not give the title a second time.
        stage_ = stage::start;
        if (title_)
            y += render(*title_, y, left, out);
    }
    if (page_header_)
        y += render(*page_header_, y, left, out);
    if (column_header_)
        y += render(*column_header_, y, left, out);
    const int footer_h = (page_footer_ ? page_footer_->b->height : 0) + (column_footer_ ? column_footer_->b->height : 0);
    // Both footers are taken off the body in advance. A sheet 110000 high with a bottom margin of
    // 5000 and footers of 3000 and 2000 leaves the body down to 100000.
    const int body_bottom = lay.page.height - lay.page.bottom - footer_h;
    const int body_top = y;
    bool placed = false;

    const bool labels = lay.kind == layout_kind::label;
    const int across = labels ? std::max(1, lay.labels.across) : 1;
    const int printable = lay.page.width - lay.page.left - lay.page.right;
    // Without a width of their own, labels share the printable width: 75000 with three across and
    // gaps of 1500 gives (75000 - 3000) / 3 = 24000, so columns start 25500 apart.
    const int label_w = lay.labels.width > 0 ? lay.labels.width
                                             : (printable - lay.labels.column_gap * (across - 1)) / across;
    int col = 0, row_h = 0;
    // Ends a row of labels, full or not, and moves y below its tallest label. It does nothing when
    // no row is open, so it can be called before any other band and at the end of the page.
    auto close_label_row = [&] {
        if (col > 0) {
            y += row_h + lay.labels.row_gap;
            col = 0;
            row_h = 0;
        }
    };

    for (;;) {
        std::optional<pending> p = carry_ ? carry_ : next_band();
        carry_.reset();
        if (!p) {
            finished_ = true;
            break;
        }
        // A page break is needed only when this page already holds a body band. The flag is
        // cleared before the band is carried over, or the next page could break for it again.
        if (p->page_break && placed) {
            p->page_break = false;
            carry_ = p;
            break;
        }
        if (!p->band)
            continue;
        const bool as_label = labels && p->band->is_detail;
        if (!as_label)
            close_label_row();
        // The height is known only after rendering, so the band is drawn first and its items are
        // cut off again at this mark if it does not fit.
        const size_t mark = out.items.size();
        const int x = left + (as_label ? col * (label_w + lay.labels.column_gap) : 0);
        const int h = render(*p->band, y, x, out);
        const bool new_row = !as_label || col == 0;
        // A group's heading stays with its first row: one that leaves no room for a row
        // goes to the next page.
        const int kept_with = p->band->b->type == band_type::group_header && detail_ ? detail_->b->height : 0;
        // A band that is first on its page stays even when it is too high; otherwise it would be
        // carried from page to page without end. Labels are tested in the first column only, as
        // the others share its y.
        if (new_row && y + h + kept_with > body_bottom && placed) {
            out.items.resize(mark);
            carry_ = p;
            break;
        }
        // Counted only once the detail is placed: a carried band is rendered twice, and counting
        // before the check above would add its row twice. Layouts without a detail band count in
        // next_band instead.
        if (p->band->is_detail && !totals_.empty())
            accumulate();
        placed = true;
        if (as_label) {
            row_h = std::max(row_h, h);
            if (++col == across)
                close_label_row();
        } else {
            y += h;
        }
    }
    close_label_row();
    (void)body_top;

    // Footers go to fixed places, however little of the body is filled: the column footer at the
    // end of the body, the page footer below it on the bottom margin.
    if (column_footer_)
        render(*column_footer_, body_bottom, left, out);
    if (page_footer_)
        render(*page_footer_, lay.page.height - lay.page.bottom - page_footer_->b->height, left, out);
    // Cleaning up waits until the last footers are rendered, since their expressions may still
    // read the queries it closes.
    if (finished_)
        finish();
    return true;
}

}  // namespace report
