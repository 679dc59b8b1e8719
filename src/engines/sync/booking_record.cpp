/*
 * Stores a booking as a flat list of slots and answers reads by scanning it in order. Adding goes
 * through held() or hold(), which keep alive the texts that the slots' views point into, and
 * clear() drops views and texts together. The reads by key share range(), whose bounds
 * enter_group() sets, and value() and next() also share read_to_, the position reached per key.
 * The static functions turn a value's text into a date, decimal, whole number or guest number and
 * answer unusable input with an empty, zero or nullopt result.
 */
#include "engines/sync/booking_record.h"

#include <QRegularExpression>

namespace engines::sync {

QString booking_record::normal_key(const QString& key)
{
    // every "_" of such a key, as the download's element names may carry more than one
    // the seventh character first: most keys are told by it alone
    if (key.size() >= 7 && key.at(6) == QLatin1Char('_') && key.startsWith(QLatin1String("rtype"))) {
        QString k = key;
        k.replace(QLatin1Char('_'), QLatin1Char(','));
        return k;
    }
    return key;
}

void booking_record::clear()
{
    entries_.clear();
    held_.clear();
    variants_.clear();
    list_ = QString();
    leave_group();
}

void booking_record::hold(const QString& text)
{
    // Equal address and length mean the same shared buffer, so a scanner adding many views of one
    // list holds it once and no characters are compared.
    if (text.constData() == list_.constData() && text.size() == list_.size())
        return;
    // The former list moves to held_ rather than being overwritten, as earlier slots may still
    // view its buffer.
    if (!list_.isNull())
        held_.push_back(std::move(list_));
    list_ = text;
}

QStringView booking_record::held(QString text)
{
    // a QString moved keeps its buffer, so the views stay valid as the vector grows
    held_.push_back(std::move(text));
    return held_.back();
}

QStringView booking_record::held_key(QStringView key)
{
    // Only a key that needs the comma gets a text of its own; any other view is returned as it
    // came, so its buffer must already be held or be a literal.
    if (key.size() >= 7 && key.at(6) == u'_' && key.startsWith(u"rtype"))
        return held(normal_key(key.toString()));
    return key;
}

void booking_record::add(const QString& key, const QVariant& value)
{
    const QStringView k = held_key(held(key));
    if (value.typeId() == QMetaType::QString) {
        entries_.push_back({k, held(value.toString())});
    } else {
        // The value goes in first, so size() - 1 is its index. A slot with variant -1 is a text,
        // and value_at() and text_is() choose by that sign.
        variants_.push_back(value);
        entries_.push_back({k, {}, int(variants_.size() - 1)});
    }
}

void booking_record::add(const QString& key, QString&& text)
{
    const QStringView k = held_key(held(key));
    entries_.push_back({k, held(std::move(text))});
}

void booking_record::add_view(QStringView key, QStringView text) { entries_.push_back({held_key(key), text}); }

void booking_record::add_mark(QStringView key, mark m)
{
    static constexpr char16_t start[] = u"START", stop[] = u"STOP";
    add_view(key, m == mark::start ? QStringView(start) : QStringView(stop));
}

std::vector<booking_record::entry> booking_record::entries() const
{
    std::vector<entry> out;
    out.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        out.push_back({entries_[i].key.toString(), value_at(i)});
    return out;
}

QVariant booking_record::value_at(std::size_t i) const
{
    const slot& e = entries_[i];
    return e.variant >= 0 ? variants_[std::size_t(e.variant)] : QVariant(e.text.toString());
}

bool booking_record::text_is(std::size_t i, QStringView text) const
{
    const slot& e = entries_[i];
    return e.variant >= 0 ? variants_[std::size_t(e.variant)].toString() == text : e.text == text;
}

std::pair<std::size_t, std::size_t> booking_record::range() const
{
    if (in_group_)
        return {group_begin_, group_end_};
    return {0, entries_.size()};
}

QVariant booking_record::value(const QString& key)
{
    const QString k = normal_key(key);
    const auto [b, e] = range();
    for (std::size_t i = b; i < e; ++i) {
        if (entries_[i].key == k) {
            read_to_[k] = i + 1;
            return value_at(i);
        }
    }
    // A miss moves the position to the end of the range, so a following next() gives nullopt
    // instead of starting over.
    read_to_[k] = e;
    return QString();
}

xbase::date booking_record::date_of(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return xbase::date::from_qdate(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return xbase::date::from_qdate(v.toDateTime().date());
    const QString t = v.toString();
    if (t.isEmpty())
        return {};
    if (t.size() == 10 && t[4] == u'-' && t[7] == u'-') {
        bool y = false, m = false, d = false;
        const int year = t.left(4).toInt(&y), month = t.mid(5, 2).toInt(&m), day = t.mid(8, 2).toInt(&d);
        return y && m && d ? xbase::date::from_ymd(year, month, day) : xbase::date();
    }
    // seconds: digits only (a number whose value changes when its last digit goes)
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    if (!digits.match(t).hasMatch())
        return {};
    const long long seconds = t.toLongLong();
    if (seconds == 0)  // "0" reads the same without its last digit
        return {};
    // The division drops the time of day: "172800" gives 2 days and so 1970-01-03, and "172799"
    // gives 1970-01-02.
    return xbase::date::from_ymd(1970, 1, 1).add_days(seconds / 86400);
}

xbase::decimal booking_record::decimal_of(const QString& text, QChar point)
{
    const QString t = text.trimmed();
    QString n;
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        n += t[i++];
    bool dot = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            n += c;
        } else if (!dot && (c == u'.' || c == point)) {
            // Only the first point counts; a second one ends the number. With `point` a comma
            // "12,50 EUR" gives 12.50, with the default it stops at the comma and gives 12.
            dot = true;
            n += u'.';
        } else {
            break;
        }
    }
    if (n.endsWith(u'.'))
        n.chop(1);
    return xbase::decimal::parse(n).value_or(xbase::decimal());
}

std::optional<long long> booking_record::integer_of(const QString& text)
{
    // Eighteen digits at most always fit a long long, so the conversion below cannot overflow.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

QString booking_record::guest_number_of(const QString& text)
{
    const QString t = text.trimmed();
    // "1234" becomes six blanks and 1234; of a longer number the last ten characters stay.
    return t.isEmpty() ? QString() : t.right(10).rightJustified(10, u' ');
}

std::optional<QVariant> booking_record::next(const QString& key)
{
    // each key reads on from its own last entry, whatever other keys were read meanwhile
    const QString k = normal_key(key);
    const auto [b, e] = range();
    const auto at = read_to_.find(k);
    for (std::size_t i = at == read_to_.end() ? b : std::max(at->second, b); i < e; ++i) {
        if (entries_[i].key == k) {
            read_to_[k] = i + 1;
            return value_at(i);
        }
    }
    read_to_[k] = e;
    return std::nullopt;
}

bool booking_record::has(const QString& key) const
{
    const QString k = normal_key(key);
    const auto [b, e] = range();
    for (std::size_t i = b; i < e; ++i)
        if (entries_[i].key == k)
            return true;
    return false;
}

std::vector<QVariant> booking_record::values(const QString& key) const
{
    const QString k = normal_key(key);
    const auto [b, e] = range();
    std::vector<QVariant> out;
    for (std::size_t i = b; i < e; ++i)
        if (entries_[i].key == k)
            out.push_back(value_at(i));
    return out;
}

bool booking_record::enter_group(const QString& name)
{
    // The search goes on from the current group's STOP entry, so groups nested in it are passed
    // over. After a false result in_group_ is off, and the next call begins at the first group
    // again.
    const std::size_t from = in_group_ ? group_end_ : 0;
    in_group_ = false;
    read_to_.clear();
    const QString start = QStringLiteral("START"), stop = QStringLiteral("STOP");
    for (std::size_t i = from; i < entries_.size(); ++i) {
        if (entries_[i].key != name || !text_is(i, start))
            continue;
        // Groups of the same name may nest: with START at 3 and 4 and STOP at 7 and 8, depth
        // returns to 0 at 8 and the range is [4, 8).
        int depth = 1;
        std::size_t j = i + 1;
        for (; j < entries_.size(); ++j) {
            if (entries_[j].key != name)
                continue;
            if (text_is(j, start))
                ++depth;
            else if (text_is(j, stop) && --depth == 0)
                break;
        }
        group_begin_ = i + 1;
        group_end_ = j;  // the STOP entry, or the end of an unclosed group
        in_group_ = true;
        read_to_.clear();
        return true;
    }
    return false;
}

void booking_record::leave_group()
{
    in_group_ = false;
    group_begin_ = group_end_ = 0;
    read_to_.clear();
}

}  // namespace engines::sync
