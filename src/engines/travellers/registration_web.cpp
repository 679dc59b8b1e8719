/*
 * Builds the JSON texts and the page address for the registration web service, reads the import
 * answer back, and moves passwords out of the settings rows. Outgoing texts run from
 * reservation_object and traveller_object through object_writer, which fixes the member order that
 * a QJsonObject would sort by key. Incoming JSON runs the other way, from read_answer through
 * field_value into typed traveller fields. The functions keep no state between calls; only the
 * sealing functions write anything, to the device file and to c_code.
 */
#include "engines/travellers/registration_web.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "framework/device_secrets.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::travellers {

namespace registration_web {

namespace {

using xbase::s;

// A JSON document needs an array or object at its top, so the text is wrapped in an array and the
// brackets are cut off again.
QByteArray quoted(const QString& text)
{
    // the JSON writer's own escapes, of one string
    const QByteArray a = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For the text a"b the writer gives ["a\"b"]; without its first and last byte that is "a\"b",
    // quotes included.
    return a.mid(1, a.size() - 2);
}

// An empty time gives an empty text, so the member is still written, as "". Otherwise each part is
// zero-padded, as in 2024-03-05T09:07:00.
QString stamp(const xbase::datetime& t)
{
    if (t.empty())
        return {};
    const xbase::date d = t.to_date();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// Dates are turned into a datetime first, so both kinds leave in the same form. Numbers fall
// through to an empty text, which is why traveller_object writes its numeric fields itself.
QString value_text(const xbase::value& v)
{
    if (v.is_date())
        return v.as_date().empty() ? QString() : stamp(xbase::datetime::from_parts(v.as_date()));
    if (v.is_datetime())
        return stamp(v.as_datetime());
    if (v.is_text())
        return xbase::rtrim(v.text());
    return {};
}

// An object of members written in the order given.
class object_writer {
public:
    object_writer& text(const char* key, const QString& v) { return raw(key, quoted(v)); }
    object_writer& number(const char* key, long long n) { return raw(key, QByteArray::number(n)); }
    // The value goes in as it stands, so it must already be valid JSON; the key is escaped here.
    // The buffer starts with "{", so a size above 1 means a member is already there and a comma is
    // due.
    object_writer& raw(const char* key, const QByteArray& v)
    {
        out_ += (out_.size() > 1 ? "," : "") + quoted(s(key)) + ':' + v;
        return *this;
    }
    // Returns a copy with the closing brace; the buffer itself stays open.
    QByteArray done() { return out_ + '}'; }

private:
    QByteArray out_ = "{";
};

// The order of these keys is the order of the members in the message, and each key is also the
// field name asked of the traveller. A key whose field is numeric needs a branch in
// traveller_object, or it is sent as an empty text.
const char* const guest_keys[] = {"no",     "jpurpose", "doctype", "docnum",  "docissu",    "docexp",  "lastname", "lastname2",
                                  "firstname", "strnum", "street", "zip",     "city",       "nation1", "nation2",  "gender",
                                  "birth",  "birthplace", "vplate", "vnation", "children",  "number",  "arrival",  "departure"};
const char* const participant_keys[] = {"no",      "lastname", "lastname2", "firstname", "gender", "birth",  "birthplace", "nation1",
                                        "nation2", "doctype",  "docnum",    "docissu",   "docexp", "arrival", "departure"};

QByteArray traveller_object(const traveller& t, const char* const* keys, size_t n)
{
    object_writer w;
    for (size_t i = 0; i < n; ++i) {
        const QString k = s(keys[i]);
        if (k == u"no")
            w.number(keys[i], t.no);
        else if (k == u"children" || k == u"number") {
            // A value that is not numeric is sent as 0, so the member stays a JSON number.
            const xbase::value v = t.get(k);
            w.number(keys[i], v.is_numeric() ? v.number().to_int() : 0);
        } else
            w.text(keys[i], value_text(t.get(k)));
    }
    return w.done();
}

// Both messages begin with the same five identifying members. The import request then adds only
// "pos" and the number under the key "anz", while the send message adds code, counts and dates.
// The counts go out as JSON strings here, unlike the traveller's.
QByteArray reservation_object(const reservation& r, bool for_import, const QString& pos)
{
    object_writer w;
    w.text("org", r.org).text("firm", r.firm).text("ident", r.ident).text("reg", r.reg.trimmed()).text("match2", xbase::rtrim(r.match2));
    if (for_import)
        return w.text("pos", pos.trimmed()).text("anz", QString::number(r.number)).done();
    return w.text("regcode", r.regcode)
        .text("number", QString::number(r.number))
        .text("count", QString::number(r.count))
        .text("arrival", stamp(r.arrival))
        .text("departure", stamp(r.departure))
        .done();
}

// Gives an answer's JSON value the type its field has in a traveller: a date, an int or a text. An
// empty string stands for a missing key and yields the empty value of that type. For text fields a
// JSON number 12 becomes "12", and null, booleans, arrays and objects become empty.
xbase::value field_value(const QString& field, const QJsonValue& v)
{
    // A date field left out of this list would be stored as plain text.
    static const QStringList dates = {s("docissu"), s("docexp"), s("birth"), s("arrival"), s("departure"), s("puser03")};
    if (dates.contains(field)) {
        const QString t = v.toString();
        return xbase::value(traveller_rules::iso2date(t));
    }
    if (field == u"children" || field == u"number")
        return xbase::value(int(v.toDouble()));
    return xbase::value(v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString());
}

}  // namespace

// Missing fields come back empty from value(), so a short row is accepted as long as the URL is
// there. Each comma separates, so no field can hold one itself.
std::optional<service> service::parse(const QString& control)
{
    const QStringList f = control.split(u',');
    service out;
    out.url = f.value(0).trimmed();
    out.login = f.value(1).trimmed();
    out.password = f.value(2).trimmed();
    out.flag = f.value(3).trimmed();
    if (out.url.isEmpty())
        return std::nullopt;
    return out;
}

QString service::secret_name(const QString& code)
{
    return QStringLiteral("scanweb.") + code.trimmed();
}

// With the control "u,joe,abc,Y" and nothing typed, abc goes to the device file and "u,joe,*,Y" is
// returned. A typed password wins over the one in the text.
std::optional<QString> service::seal_password(const QString& root, const QString& code, const QString& control,
                                              const QString& typed, QString& problem)
{
    QStringList f = control.split(u',');
    const QString inline_password = f.value(2).trimmed();
    // A third field made only of asterisks, of whatever length, is the mark of a sealed password
    // and is never sealed itself.
    const bool marked = !inline_password.isEmpty() && inline_password.count(u'*') == inline_password.size();
    const QString password = !typed.trimmed().isEmpty() ? typed.trimmed() : marked ? QString() : inline_password;
    if (password.isEmpty())
        return control;
    // The device file is written before the text loses its password; when that fails the caller
    // gets no text to store, and the old row can stay.
    if (!framework::device_secrets::write(root, secret_name(code), password, problem))
        return std::nullopt;
    // A row with fewer fields is filled up so that the third exists: "u" with a typed password
    // becomes "u,,*".
    while (f.size() < 3)
        f << QString();
    f[2] = QStringLiteral("*");
    return f.join(u',');
}

// Works in two passes: the rows with a clear password are collected while reading, and the updates
// run after the read has ended. Key values are kept as read, since they go back unchanged into the
// WHERE clause.
int service::seal_stored_passwords(db::session& s, QString& problem)
{
    struct row {
        std::vector<xbase::value> key;
        QString code, control;
    };
    std::vector<row> clear;
    s.read_rows(QStringLiteral("SELECT pool, form, field, code, control FROM c_code WHERE field = ?"),
                {xbase::value(s.padded(QStringLiteral("c_code"), QStringLiteral("field"), QStringLiteral("scanweb")))}, [&clear](const std::vector<xbase::value>& r) {
                    const QString control = xbase::rtrim(r[4].text());
                    // section counts from 0, so 2 is the third field, the same one seal_password
                    // replaces.
                    const QString password = control.section(u',', 2, 2).trimmed();
                    if (!password.isEmpty() && password.count(u'*') != password.size())
                        clear.push_back({{r[0], r[1], r[2], r[3]}, r[3].text(), control});
                    return true;
                });
    int sealed = 0;
    for (row& r : clear) {
        QString why;
        const std::optional<QString> stored = seal_password(s.inst().root(), r.code, r.control, QString(), why);
        if (!stored) {
            // Appends one line for each refused row and goes on with the next; text already in the
            // caller's string is kept.
            problem += QStringLiteral("scanweb %1: %2\n").arg(r.code.trimmed(), why);
            continue;
        }
        // The parameters follow the question marks: the new control, the four key values, then the
        // old control.
        std::vector<xbase::value> params{xbase::value(*stored)};
        params.insert(params.end(), r.key.begin(), r.key.end());
        // only the row as it was read: a row changed meanwhile is left to its writer
        params.push_back(xbase::value(r.control));
        if (s.execute(QStringLiteral("UPDATE c_code SET control = ? WHERE pool = ? AND form = ? AND field = ? AND code = ? "
                                     "AND RTRIM(control) = ?"),
                      params) > 0)
            ++sealed;
    }
    return sealed;
}

// The members follow the order of the calls below. "paths" is written even when empty, as [],
// whereas "participants" is left out when there are no further travellers.
QByteArray send_message(const reservation& r, const traveller& main, const std::vector<traveller>& further)
{
    object_writer w;
    w.raw("reservation", reservation_object(r, false, {}));
    QByteArray paths = "[";
    for (const path& p : r.paths) {
        object_writer o;
        o.text("position", QString::number(p.position))
            .text("arrival", stamp(p.arrival))
            .text("departure", stamp(p.departure))
            .text("number", QString::number(p.number));
        paths += (paths.size() > 1 ? "," : "") + o.done();
    }
    w.raw("paths", paths + ']');
    // The main guest is numbered 1 in a copy, whatever number the caller's traveller has.
    traveller m = main;
    m.no = 1;
    w.raw("guest", traveller_object(m, guest_keys, std::size(guest_keys)));
    if (!further.empty()) {
        QByteArray list = "[";
        for (const traveller& t : further)
            list += (list.size() > 1 ? "," : "") + traveller_object(t, participant_keys, std::size(participant_keys));
        w.raw("participants", list + ']');
    }
    return w.done();
}

QByteArray import_request(const reservation& r, const QString& pos)
{
    return object_writer().raw("reservation", reservation_object(r, true, pos)).done();
}

// Checks run from the outside in: readable JSON, the right reservation, a guest object, then the
// participants. The first failure ends the reading, and what was filled before it stays in the
// result, so `what` must be looked at first.
imported read_answer(const QByteArray& body, const reservation& r)
{
    imported out;
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(body, &e);
    if (e.error != QJsonParseError::NoError || !d.isObject()) {
        out.what = imported::failure::unreadable;
        return out;
    }
    const QJsonObject root = d.object();
    // the reservation's keys wherever the answer puts them: at the top or in "reservation"
    const QJsonObject res = root.value(s("reservation")).isObject() ? root.value(s("reservation")).toObject() : root;
    // Taken before the comparison, so the caller has it on a mismatch too.
    out.reg = res.value(s("reg")).toString();
    // The comparison is exact, without trimming. A missing key reads as an empty text and matches
    // only an empty value in `r`.
    if (res.value(s("org")).toString() != r.org || res.value(s("firm")).toString() != r.firm ||
        res.value(s("ident")).toString() != r.ident) {
        out.what = imported::failure::mismatch;
        return out;
    }
    if (!root.value(s("guest")).isObject()) {
        out.what = imported::failure::guest;
        return out;
    }
    const QJsonObject g = root.value(s("guest")).toObject();
    traveller main;
    main.no = 1;
    // The two counts are not taken from the answer. Other fields without a key are set to an empty
    // value of their type rather than skipped.
    for (const QString& f : traveller_rules::main_fields())
        if (f != u"children" && f != u"number")
            main.set(f, g.contains(f) ? field_value(f, g.value(f)) : field_value(f, QJsonValue(QString())));
    out.main = std::move(main);
    const QJsonValue list = root.value(s("participants"));
    // No "participants" key means no further travellers, but a key holding null or an object is a
    // failure.
    if (!list.isUndefined() && !list.isArray()) {
        out.what = imported::failure::participants;
        return out;
    }
    for (const QJsonValue& v : list.toArray()) {
        if (!v.isObject()) {
            out.what = imported::failure::participants;
            // One entry that is not an object discards the travellers read before it, so no
            // partial list is handed on; the main guest stays.
            out.further.clear();
            return out;
        }
        const QJsonObject o = v.toObject();
        traveller t;
        t.no = int(o.value(s("no")).toDouble());
        for (const QString& f : traveller_rules::further_fields())
            t.set(f, o.contains(f) ? field_value(f, o.value(f)) : field_value(f, QJsonValue(QString())));
        // Starts from 0 and ignores the order of the entries: numbers 2, 5, 3 give 5.
        out.highest = std::max(out.highest, t.no);
        out.further.push_back(std::move(t));
    }
    return out;
}

// The encoding keeps a value from breaking up the query: "A B&C" becomes A%20B%26C. The "?" is
// added here, so `base` must come without a query of its own.
QUrl open_url(const QString& base, const reservation& r)
{
    // each value percent-encoded, a blank as %20
    const auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    const QString query = s("org=") + enc(r.org) + s("&firm=") + enc(r.firm) + s("&ident=") + enc(r.ident) + s("&reg=") +
                          enc(r.reg.trimmed()) + s("&match2=") + enc(xbase::rtrim(r.match2));
    // Strict mode takes the text as it is and gives an empty, invalid QUrl when it is malformed,
    // where the tolerant mode would try to repair it.
    return QUrl(base.trimmed() + u'?' + query, QUrl::StrictMode);
}

}  // namespace registration_web

}  // namespace engines::travellers
