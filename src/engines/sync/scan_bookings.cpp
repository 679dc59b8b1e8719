#include "engines/sync/scan_bookings.h"

#include <array>
#include <utility>
#include <vector>

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "engines/sync/booking_record.h"
#include "engines/sync/run_errors.h"
#include "engines/sync/run_context.h"

namespace engines::sync {

namespace {

constexpr int max_depth = 10;

bool blank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

QString element_text(QStringView raw)
{
    QString t = raw.toString();
    if (t.contains(u'&')) {
        t.replace(QLatin1String("&lt;"), QLatin1String("<"));
        t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    }
    return t;
}

// The element names met in a list, each made a text once: the stack and the record's keys
// share them, where a text a tag would cost an allocation for every element. A list of
// ever new names (none of the channels writes one) stops adding after `most`.
class name_texts {
public:
    QString of(QStringView name)
    {
        for (const QString& s : seen_)
            if (s.size() == name.size() && s == name)
                return s;
        if (seen_.size() >= most)
            return name.toString();
        seen_.push_back(name.toString());
        return seen_.back();
    }

private:
    static constexpr std::size_t most = 64;
    std::vector<QString> seen_;
};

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

int scan_bookings(run_context& run, QStringView list, const scan_hooks& hooks)
{
    enum class state { skip, tag, text } st = state::tag;
    std::array<QString, max_depth> stack;
    name_texts names;
    int depth = 1;  // the next free slot, from 1
    bool start_flag = false;
    QString text;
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
            text = element_text(list.sliced(i, lt - i));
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
            if (depth > max_depth)
                return bad_data(run);
            stack[size_t(depth - 1)] = names.of(name);
            if (start_flag)
                record.add(stack[size_t(depth - 2)], QStringLiteral("START"));
            ++depth;
            if (name == u"booking")
                record.clear();
            start_flag = true;
            st = state::skip;
            continue;
        }
        const QStringView closed = name.sliced(1);
        --depth;
        if (depth < 1 || closed != stack[size_t(depth - 1)])
            return bad_data(run);
        const QString& element = stack[size_t(depth - 1)];
        if (hooks.ends_list ? hooks.ends_list(element) : element == u"bookings")
            return count;
        if (element == u"booking") {
            ++count;
            if (hooks.before_import)
                hooks.before_import(record);
            run.replace_status(prefix + QString::number(count));
            if (run.import_booking() < 0)
                return -1;
        }
        if (hooks.pending_marks_house && element == u"pending")
            run.hold_uploads(house);
        if (!text.isEmpty()) {
            if (hooks.entry)
                hooks.entry(record, element, text);
            else
                record.add(element, QVariant(std::move(text)));
        }
        if (!start_flag)
            record.add(element, QStringLiteral("STOP"));
        text.clear();
        start_flag = false;
        st = state::skip;
    }
}

}  // namespace engines::sync
