#include "engines/sync/scan_bookings.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// The texts of a list, copied one after the other into blocks of their own, "&lt;" and
// "&gt;" decoded on the way: each text is a QString that shares its block (the block's count
// of users raised, a 0 after its last character as after any QString's), so the scan
// allocates a block now and then, not a text for every element. A text kept past the scan
// keeps its block; one that is changed gets a buffer of its own as any shared text does.
class text_blocks {
public:
    explicit text_blocks(qsizetype list_size) : block_size_(std::clamp<qsizetype>(list_size, 256, 16384)) {}

    QString take(QStringView raw)
    {
        const qsizetype need = raw.size() + 1;
        if (block_.constAllocatedCapacity() - used_ < need) {
            block_ = QString::DataPointer(QTypedArrayData<char16_t>::allocate(std::max(need, block_size_)));
            used_ = 0;
        }
        char16_t* const begin = block_.data() + used_;
        char16_t* out = begin;
        // the runs between the '&'s copied whole
        for (qsizetype from = 0;;) {
            const qsizetype amp = raw.indexOf(u'&', from);
            const qsizetype to = amp < 0 ? raw.size() : amp;
            std::memcpy(out, raw.utf16() + from, size_t(to - from) * sizeof(char16_t));
            out += to - from;
            if (amp < 0)
                break;
            const QStringView at = raw.sliced(amp);
            const bool lt = at.startsWith(u"&lt;"), gt = !lt && at.startsWith(u"&gt;");
            *out++ = lt ? u'<' : gt ? u'>' : u'&';
            from = amp + (lt || gt ? 4 : 1);
        }
        *out = u'\0';
        used_ += (out - begin) + 1;
        block_.d_ptr()->ref();
        return QString(QString::DataPointer(block_.d_ptr(), begin, out - begin));
    }

private:
    const qsizetype block_size_;
    QString::DataPointer block_;
    qsizetype used_ = 0;
};

// The element names met in a list, each made a text once: the stack points at them and the
// record's keys share them, where a text a tag would cost an allocation for every element. A
// list of ever new names (none of the channels writes one) stops adding after `most`; a name
// past those is kept in its place of the stack.
class name_texts {
public:
    name_texts() { seen_.reserve(most); }

    const QString& of(QStringView name, std::size_t slot)
    {
        for (const QString& s : seen_)
            if (s.size() == name.size() && s == name)
                return s;
        if (seen_.size() < most) {
            seen_.push_back(name.toString());  // within the reserve: the texts do not move
            return seen_.back();
        }
        past_most_[slot] = name.toString();
        return past_most_[slot];
    }

private:
    static constexpr std::size_t most = 64;
    std::vector<QString> seen_;
    std::array<QString, max_depth> past_most_;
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
    std::array<const QString*, max_depth> stack{};
    name_texts names;
    int depth = 1;  // the next free slot, from 1
    bool start_flag = false;
    QString text;
    text_blocks texts(list.size());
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
            text = texts.take(list.sliced(i, lt - i));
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
            stack[size_t(depth - 1)] = &names.of(name, size_t(depth - 1));
            if (start_flag)
                record.add(*stack[size_t(depth - 2)], QStringLiteral("START"));
            ++depth;
            if (name == u"booking")
                record.clear();
            start_flag = true;
            st = state::skip;
            continue;
        }
        const QStringView closed = name.sliced(1);
        --depth;
        if (depth < 1 || closed != *stack[size_t(depth - 1)])
            return bad_data(run);
        const QString& element = *stack[size_t(depth - 1)];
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
                record.add(element, std::move(text));
        }
        if (!start_flag)
            record.add(element, QStringLiteral("STOP"));
        text.clear();
        start_flag = false;
        st = state::skip;
    }
}

}  // namespace engines::sync
