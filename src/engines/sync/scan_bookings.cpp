/*
 * Walks the answer once with a three-state loop: skip passes white space and picks the next state,
 * text takes everything up to the next tag, tag handles a start or end tag. Start tags push their
 * name on a small stack, end tags pop it and add the element's entries to the run's booking
 * record. When a booking closes, the record is complete and the import runs at once, before the
 * scan goes on. Names and texts are views, so the record has to hold the strings behind them.
 */
#include "engines/sync/scan_bookings.h"

#include <array>

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "engines/sync/booking_record.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/run_context.h"

namespace engines::sync {

namespace {

constexpr int max_depth = 10;

bool blank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// A text with "&lt;" or "&gt;" decoded into a text of its own; the others are read in place.
QString decoded(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype from = 0;;) {
        const qsizetype amp = raw.indexOf(u'&', from);
        out += raw.sliced(from, (amp < 0 ? raw.size() : amp) - from);
        if (amp < 0)
            return out;
        const QStringView at = raw.sliced(amp);
        const bool lt = at.startsWith(u"&lt;"), gt = !lt && at.startsWith(u"&gt;");
        // Any other "&" is copied as it stands and reading goes on behind it: "a&lt;5&amp;" gives
        // "a<5&amp;".
        out += lt ? u'<' : gt ? u'>' : u'&';
        from = amp + (lt || gt ? 4 : 1);
    }
}

QString status_prefix(run_context& run)
{
    const QString text = run.config().code_descript(QStringLiteral("in_status"), xbase::value(QStringLiteral("3"))).trimmed();
    return run.connection().text(QStringLiteral("id")).trimmed() + QStringLiteral(": ") + text + QStringLiteral(": ");
}

int bad_data(run_context& run)
{
    run.error(0, in_error::bad_data, in_error::no_words());
    return -1;
}

}  // namespace

int scan_bookings(run_context& run, const QString& answer, const scan_hooks& hooks, qsizetype from)
{
    // The record holds the answer and its entries are views into it: the open elements' names
    // and the texts read are parts of the answer (a text with "&lt;" or "&gt;" is decoded into
    // one the record holds).
    const QStringView list = QStringView(answer).sliced(from);
    enum class state { skip, tag, text } st = state::tag;
    std::array<QStringView, max_depth> stack{};
    int depth = 1;  // the next free slot, from 1
    // True from a start tag to the next end tag: a start tag that meets it set is a first child,
    // an end tag that meets it set closes a leaf.
    bool start_flag = false;
    QStringView text;
    QString decoded_text;  // the text when it was decoded
    int count = 0;
    booking_record& record = run.booking();
    const QString prefix = status_prefix(run);
    const QString house = run.house();
    const qsizetype n = list.size();
    qsizetype i = 0;
    for (;;) {
        if (st == state::skip) {
            while (i < n && blank(list[i]))
                ++i;
            if (i >= n)
                return bad_data(run);
            st = list[i] == u'<' ? state::tag : state::text;
            continue;
        }
        if (st == state::text) {
            const qsizetype lt = list.indexOf(u'<', i);
            if (lt < 0)
                return bad_data(run);
            text = list.sliced(i, lt - i);
            // A null decoded_text means the text was not decoded; text may view this string, so it
            // has to last until the end tag is handled.
            decoded_text = text.contains(u'&') ? decoded(text) : QString();
            if (!decoded_text.isNull())
                text = decoded_text;
            i = lt;
            st = state::tag;
            continue;
        }
        const qsizetype gt = list.indexOf(u'>', i);
        if (i >= n || list[i] != u'<' || gt < 0)
            return bad_data(run);
        QStringView name = list.sliced(i + 1, gt - i - 1);
        i = gt + 1;
        if (hooks.cut_tag_at_blank)
            if (const qsizetype sp = name.indexOf(u' '); sp >= 0)
                name = name.first(sp);
        if (!name.startsWith(u'/')) {
            // depth is the next free slot, so 11 means ten elements are already open.
            if (depth > max_depth)
                return bad_data(run);
            stack[size_t(depth - 1)] = name;
            record.hold(answer);
            // In bookings, booking, id the tag id finds the flag set and marks booking, at depth -
            // 2, as started; a sibling after id finds it cleared and adds no mark.
            if (start_flag)
                record.add_mark(stack[size_t(depth - 2)], booking_record::mark::start);
            ++depth;
            // Comes after the mark, so the START of the enclosing list is wiped along with the
            // previous booking.
            if (name == u"booking")
                record.clear();
            start_flag = true;
            st = state::skip;
            continue;
        }
        const QStringView closed = name.sliced(1);
        --depth;
        // The depth test has to come first: an end tag with nothing open would otherwise index
        // below the stack.
        if (depth < 1 || closed != stack[size_t(depth - 1)])
            return bad_data(run);
        const QStringView element = stack[size_t(depth - 1)];
        // Whatever follows the list's end tag is not read.
        if (hooks.ends_list ? hooks.ends_list(element) : element == u"bookings")
            return count;
        if (element == u"booking") {
            ++count;
            if (hooks.before_import)
                hooks.before_import(record);
            run.replace_status(prefix + QString::number(count));
            // Runs before the STOP mark of booking is added below, so the import does not find
            // that mark in the record.
            if (run.import_booking() < 0)
                return -1;
        }
        if (hooks.pending_marks_house && element == u"pending")
            run.hold_uploads(house);
        record.hold(answer);
        if (!text.isEmpty()) {
            // The entry views the decoded string, and the local one is reset below; the record
            // must hold it for the view to stay valid.
            if (!decoded_text.isNull())
                record.hold(decoded_text);
            if (hooks.entry)
                hooks.entry(record, element, text);
            else
                record.add_view(element, text);
            record.hold(answer);
        }
        // A cleared flag means a child has closed inside this element, so the START set at its
        // first child gets its STOP; a leaf gets neither.
        if (!start_flag)
            record.add_mark(element, booking_record::mark::stop);
        text = {};
        decoded_text = QString();
        start_flag = false;
        st = state::skip;
    }
}

}  // namespace engines::sync
