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
    leave_group();
}

void booking_record::add(const QString& key, const QVariant& value)
{
    entries_.push_back({normal_key(key), value});
}

void booking_record::add(const QString& key, QString&& text)
{
    entries_.push_back({normal_key(key), QVariant(QString())});
    std::swap(*static_cast<QString*>(entries_.back().value.data()), text);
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
            return entries_[i].value;
        }
    }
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
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

QString booking_record::guest_number_of(const QString& text)
{
    const QString t = text.trimmed();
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
            return entries_[i].value;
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
            out.push_back(entries_[i].value);
    return out;
}

bool booking_record::enter_group(const QString& name)
{
    const std::size_t from = in_group_ ? group_end_ : 0;
    in_group_ = false;
    read_to_.clear();
    const QString start = QStringLiteral("START"), stop = QStringLiteral("STOP");
    for (std::size_t i = from; i < entries_.size(); ++i) {
        if (entries_[i].key != name || entries_[i].value.toString() != start)
            continue;
        int depth = 1;
        std::size_t j = i + 1;
        for (; j < entries_.size(); ++j) {
            if (entries_[j].key != name)
                continue;
            const QString v = entries_[j].value.toString();
            if (v == start)
                ++depth;
            else if (v == stop && --depth == 0)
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
