#include "engines/sync/ntak_parts.h"

#include <algorithm>
#include <cstring>

#include <QCryptographicHash>

#include "framework/house_key.h"
#include "framework/nelv.h"
#include "engines/sync/ntak_report.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::sync::ntak {

namespace {
using xbase::s;
const xbase::value null_value;
}  // namespace

const xbase::value& named_row::at(const QString& name) const
{
    const auto i = names->constFind(name);
    return i == names->cend() ? null_value : values[size_t(*i)];
}

QString named_row::text(const QString& name) const
{
    const xbase::value& v = at(name);
    return v.is_text() ? v.text().trimmed() : QString();
}

xbase::decimal named_row::number(const QString& name) const
{
    const xbase::value& v = at(name);
    return v.is_numeric() ? v.number() : xbase::decimal();
}

configured_expression::row named_row::fields() const
{
    return [this](const QString& name) { return at(name); };
}

row_layout row_layout::of(const QStringList& columns, std::initializer_list<configured_expression*> expressions)
{
    bool every = false;
    QStringList named;
    for (const configured_expression* e : expressions) {
        every = every || e->any_field();
        named += e->fields();
    }
    row_layout out;
    auto names = std::make_shared<QHash<QString, int>>();
    out.at.assign(size_t(columns.size()), -1);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // (the columns' names are distinct)
        if (names->contains(columns[c]) || !(every || named.contains(columns[c])))
            continue;
        out.at[size_t(c)] = int(out.fields.size());
        names->insert(columns[c], int(out.fields.size()));
        out.fields << columns[c];
    }
    out.names = std::move(names);
    for (configured_expression* e : expressions)
        e->lay_out(out.fields);
    return out;
}

QString expression_text(configured_expression& e, const named_row& r)
{
    const std::optional<xbase::value> v = e.value(r.values);
    if (!v || v->is_null())
        return {};
    if (v->is_text())
        return v->text().trimmed();
    if (v->is_numeric())
        return v->number().to_qstring();
    if (v->is_date())
        return iso_date(v->as_date());
    if (v->is_logical())
        return v->logical() ? s("true") : s("false");
    return {};
}

std::optional<QString> hungary(nelv& n, const QString& code)
{
    if (!n.code(s("hungary"), xbase::value(code)))
        return std::nullopt;
    return n.control().trimmed();
}

settings settings::read(nelv& n, const framework::house_key& house)
{
    settings c;
    const QString unit = hungary(n, s("unit")).value_or(QString());
    if (hungary(n, s("unit"))) {
        c.unit_id = unit.section(u',', 0, 0).trimmed();
        c.unit_code = unit.section(u',', 1).trimmed().section(u' ', 0, 0);
    } else {
        c.unit_id = c.unit_code = house.key();
    }
    const auto joined = [&](std::initializer_list<const char*> codes) {
        QString t;
        for (const char* code : codes)
            t += hungary(n, s(code)).value_or(QString());
        return t;
    };
    c.exclres = joined({"exclres"});
    c.exclinc = joined({"exclinc"});
    c.exclpay = joined({"exclpay"});
    c.exclha = joined({"exclha"});
    c.status = joined({"status1", "status2"});
    c.income = joined({"income1", "income2", "income3"});
    c.incomeha = joined({"incomeha1", "incomeha2", "incomeha3"});
    c.pay = joined({"pay1", "pay2", "pay3"});
    const auto channel = hungary(n, s("channelNTAK"));
    c.has_channel = channel && !channel->isEmpty();
    c.channel = channel.value_or(QString());
    return c;
}

QString two_letters(nelv& n, QHash<QString, QString>& cache, const QString& nation)
{
    const QString code = nation.trimmed();
    if (code.size() == 2)
        return code;
    const auto hit = cache.constFind(code);
    if (hit != cache.cend())
        return *hit;
    const auto row = hungary(n, s("n1") + code);
    const QString out = row ? row->left(2) : code;
    cache.insert(code, out);
    return out;
}

xml_out::xml_out(const QString& root) : w_(&buf_)
{
    w_.writeStartDocument();
    w_.writeStartElement(root);
}

const QString& xml_out::element(const char* name)
{
    for (const auto& [literal, made] : names_)
        if (literal == name)
            return made;
    names_.emplace_back(name, QString::fromLatin1(name));
    return names_.back().second;
}

void xml_out::text(const char* name, const QString& value, bool cdata)
{
    w_.writeStartElement(element(name));
    if (cdata)
        w_.writeCDATA(value);   // a "]]>" inside is split over two sections by the writer
    else
        w_.writeCharacters(value);
    w_.writeEndElement();
}

QByteArray xml_out::finish()
{
    w_.writeEndDocument();
    return buf_;
}

QString room_id(const QString& room) { return xbase::rtrim(room).replace(u' ', u'_'); }

QString amount_text(const xbase::decimal& d) { return d.rescale(2).to_qstring(); }

namespace {
// yyyy-mm-dd of a date of the years 1 to 9999 into `out`; false for any other
bool write_iso(const xbase::date& d, char* out)
{
    if (d.jdn() < xbase::date::first_jdn || d.jdn() > xbase::date::last_jdn)
        return false;
    int y = 0, m = 0, day = 0;
    d.to_qdate().getDate(&y, &m, &day);
    if (y < 1 || y > 9999)
        return false;
    const auto digits = [](char* at, int n, int width) {
        for (int i = width - 1; i >= 0; --i, n /= 10)
            at[i] = char('0' + n % 10);
    };
    digits(out, y, 4);
    out[4] = '-';
    digits(out + 5, m, 2);
    out[7] = '-';
    digits(out + 8, day, 2);
    return true;
}
}  // namespace

QString iso_date(const xbase::date& d)
{
    if (d.empty())
        return {};
    char t[10];
    return write_iso(d, t) ? QString::fromLatin1(t, 10) : d.to_qdate().toString(s("yyyy-MM-dd"));
}

QString cons_time(const xbase::value& v)
{
    if (v.is_datetime() && !v.as_datetime().empty())
        return v.as_datetime().to_qdatetime().toString(s("yyyy-MM-dd HH:mm:ss"));
    if (v.is_date() && !v.as_date().empty()) {
        char t[19];
        if (!write_iso(v.as_date(), t))
            return iso_date(v.as_date()) + s(" 00:00:00");
        std::memcpy(t + 10, " 00:00:00", 9);
        return QString::fromLatin1(t, 19);
    }
    return {};
}

bool same_padded(const QString& a, const QString& b, int width)
{
    const qsizetype na = std::min<qsizetype>(a.size(), width), nb = std::min<qsizetype>(b.size(), width);
    const qsizetype common = std::min(na, nb);
    if (QStringView(a).left(common) != QStringView(b).left(common))
        return false;
    // what one has beyond the other must be blanks
    const QString& longer = na > nb ? a : b;
    for (qsizetype i = common; i < std::max(na, nb); ++i)
        if (longer[i] != u' ')
            return false;
    return true;
}

QStringList beds_of(const QString& info)
{
    QStringList out;
    for (QChar c : info.trimmed().left(9))
        out << QString(c);
    return out;
}

QString md5_upper(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

}  // namespace engines::sync::ntak