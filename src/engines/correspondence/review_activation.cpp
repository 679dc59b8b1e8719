/*
 * Adds the configuration codes and label texts that switch a house's review requests on, or
 * records that the house declined. activate() first asks refusal() and then runs a fixed series of
 * save_code and save_label calls; each of these looks for its row before it writes, so the series
 * can be repeated for another house. Codes go to c_code with one description per language in
 * c_code_d, texts to c_label. Lookups go through config_, whose current row is shared state:
 * control() belongs to the last code found.
 */
#include "engines/correspondence/review_activation.h"

#include <QRegularExpression>

#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "platform/xbase/value.h"

namespace engines::correspondence {

using xbase::value;

namespace {

using xbase::s;

// The first column of the result without repeats, in the order of the query; values that are not
// text, such as nulls, are left out.
QStringList distinct(db::session& ss, const QString& sql)
{
    QStringList out;
    ss.read_rows(sql, {}, [&](const std::vector<value>& r) {
        if (r[0].is_text() && !out.contains(r[0].text()))
            out << r[0].text();
        return true;
    });
    return out;
}

// Levels are compared as text, which agrees with the numeric order as long as they have two
// digits.
bool expert(const framework::session_variables& u) { return u.g_seclevel >= QLatin1String("30"); }

}  // namespace

review_activation::review_activation(db::session& ss, nelv& config, const framework::house_key& house, const framework::globals& state)
    : s_(ss), state_(state), config_(config), house_(house)
{
}

bool review_activation::code_exists(const QString& field, const QString& code) { return config_.code(field, value(code)); }

// Any code under the house key ends the offer, whether activate() stored a location id or
// decline() stored "*NO".
bool review_activation::offered() { return !code_exists(s("tripadv"), house_.key()); }

bool review_activation::stored_omit(QString& list)
{
    if (!code_exists(s("tripadv"), s("regomit")))
        return false;
    // control() reads the row that code_exists has just found, so no other lookup may come between
    // the two. When the code is missing, the caller's list stays as it was.
    list = config_.control().trimmed();
    return true;
}

QStringList review_activation::code_languages()
{
    // Kept after the first query because activate() saves many codes in a row. The added
    // descriptions use only languages from this list, so they cannot make it outdated. An empty
    // result is not kept apart from "not yet read" and is queried again.
    if (code_languages_.isEmpty())
        code_languages_ = distinct(s_, s("SELECT DISTINCT language FROM c_code_d ORDER BY language"));
    return code_languages_;
}

QStringList review_activation::label_languages() { return distinct(s_, s("SELECT DISTINCT language FROM c_label ORDER BY language")); }

// Gives the name of the request field at fault, the location id being checked first, so the caller
// can tell which input to correct.
QString review_activation::refusal(const request& r) const
{
    if (r.locationid.trimmed().isEmpty())
        return s("locationid");
    // the consent field is a text field of the reservation kept for such answers
    static const QRegularExpression user_field(QStringLiteral("^ruser\\d\\d$"));
    const QString field = r.agrfield.trimmed().toLower();
    // The pattern wants exactly two digits after "ruser": "RUSER07" passes because it is lowered
    // first, "ruser7" and an empty field do not.
    if (!user_field.match(field).hasMatch())
        return s("agrfield");
    // The name alone is not enough: the installation's table definition must hold the column, and
    // as text, since the consent codes written by activate() are the texts "", "N" and "Y".
    const db::table_def* t = s_.inst().tables().find(s("s_reser"));
    const int i = t ? t->field_index(field) : -1;
    if (i < 0 || t->field(i).type != xbase::kind::text)
        return s("agrfield");
    return {};
}

void review_activation::audit(const QString& what)
{
    // Callers pass only field, code or language names. Control values stay out of the line, and a
    // new caller has to keep to that.
    framework::run_log::write(s("m_tripadv"), what + s(" by ") + state_.user.g_user.trimmed() + s(" for house ") + house_.org() + u'/' + house_.firm());
}

bool review_activation::save_code(const QString& field, const QString& code, const QString& control, const QString& description)
{
    // An existing code is left as a whole, its control, its descriptions and the run log included.
    // The false result is no error; activate() ignores it.
    if (code_exists(field, code))
        return false;
    const xbase::datetime now = os::clock::now_value();
    const QString user = state_.user.g_user;
    const QString codes = s("w_trip_code"), texts = s("w_trip_code_d");
    // Opened under a private alias and without buffering: the fields are written straight to the
    // row just appended, no save call is needed, and other cursors on c_code keep their position.
    db::cursor& c = s_.open(s("c_code"), codes, db::buffering::none);
    c.append();
    for (const auto& [name, v] : std::initializer_list<std::pair<const char*, value>>{
             {"pool", value(QString())}, {"form", value(QString())}, {"field", value(field)}, {"code", value(code)},
             {"control", value(control)}, {"user", value(user)}, {"wdate", value(now)}})
        c.replace(s(name), v);
    s_.close(codes);
    db::cursor& d = s_.open(s("c_code_d"), texts, db::buffering::none);
    // One description row for each language, all with the same text; the caller supplies no
    // translations here.
    for (const QString& language : code_languages()) {
        d.append();
        for (const auto& [name, v] : std::initializer_list<std::pair<const char*, value>>{
                 {"pool", value(QString())}, {"form", value(QString())}, {"field", value(field)}, {"code", value(code)},
                 {"language", value(language)}, {"descript", value(description)}, {"cnt", value(xbase::decimal(0))},
                 {"user", value(user)}, {"wdate", value(now)}})
            d.replace(s(name), v);
    }
    s_.close(texts);
    audit(s("code ") + field.trimmed() + u'/' + code.trimmed() + s(" added"));
    return true;
}

void review_activation::save_label(const QString& section, const QString& field, const QString& label, const QString& errorm,
                                   const QString& german_label, const QString& german_errorm)
{
    const xbase::datetime now = os::clock::now_value();
    const QString user = state_.user.g_user;
    const QString alias = s("w_trip_label");
    db::cursor& c = s_.open(s("c_label"), alias, db::buffering::none);
    // The seek below matches the fields in the order of this index: section, pool, form, field,
    // language. Without the order set first it could not find the row.
    c.set_order(s("lkey"));
    for (const QString& language : label_languages()) {
        // German texts go to every language code that begins with D, and only when a German label
        // was given; the German error text is then used too, even if empty. For msgbox89, "D" gets
        // "Nachricht" and the other languages "Message"; the consent field's label has no German
        // text and is the same everywhere.
        const bool german = language.startsWith(u'D') && !german_label.isEmpty();
        const QString l = german ? german_label : label, e = german ? german_errorm : errorm;
        // a label of the section, for no pool and no form
        if (c.seek_fields({section, QString(), QString(), field, language}, db::seek_mode::exact)) {
            // a text the installation keeps is changed only by an expert
            if (!expert(state_.user))
                continue;
            c.replace(s("label"), value(l));
            c.replace(s("errorm"), value(e));
            c.replace(s("cdate"), value(now));
            c.replace(s("user"), value(user));
            audit(s("text ") + section + u'/' + field.trimmed() + u'/' + language + s(" changed"));
            continue;
        }
        c.append();
        for (const auto& [name, v] : std::initializer_list<std::pair<const char*, value>>{
                 {"section", value(section)}, {"pool", value(QString())}, {"form", value(QString())}, {"field", value(field)},
                 {"language", value(language)}, {"label", value(l)}, {"errorm", value(e)}, {"wdate", value(now)}, {"user", value(user)}})
            c.replace(s(name), v);
        audit(s("text ") + section + u'/' + field.trimmed() + u'/' + language + s(" added"));
    }
    s_.close(alias);
}

bool review_activation::activate(const request& r)
{
    // Checked before the first write, so a refused request leaves no partial set of rows.
    if (!refusal(r).isEmpty())
        return false;
    // Lowered and trimmed as in refusal(), so the name that was checked is also the one stored in
    // "agreement" and used as the list name of the consent codes.
    const QString field = r.agrfield.trimmed().toLower();
    const QString t = s("tripadv");
    // The house key makes this row the house's own, while the tripadv codes after it are shared by
    // all houses. A house that already has a code keeps it, "*NO" included.
    save_code(t, house_.key(), r.locationid, s("Hostel unique ID"));
    save_code(t, s("active"), s("Y"), s("Interface active"));
    save_code(t, s("agreement"), s("s_reser.") + field, s("Field for guest's agreement"));
    // the key itself stays in the installation's secrets file
    save_code(t, s("apikey"), secret_mark(), s("API key"));
    save_code(t, s("daysback"), s("21"), s("Departures back to export"));
    save_code(t, s("guestomit"), QString(), s("Guest types to omit"));
    save_code(t, s("path1"), s("/api/partner/1.0/location_mappings"), s("Path for 'check status' rqst"));
    save_code(t, s("path2"), s("/api/partner/1.0/email_requests"), s("Path for 'create' request"));
    save_code(t, s("regomit"), r.regomit, s("Reservation types to omit"));
    save_code(t, s("server"), secret_mark(), s("Host name"));
    // The blank code stands for a reservation whose consent field is still empty, so that this
    // state has a description as well.
    save_code(field, QString(), QString(), s("Not yet asked"));
    save_code(field, s("N"), QString(), s("Not agreed"));
    save_code(field, s("Y"), QString(), s("Agreed to receive TripAdvisor email"));
    save_code(s("in_error"), s("901"), QString(), s("Invalid TripAdvisor settings"));
    save_code(s("in_error"), s("902"), QString(), s("TripAdvisor error: #1"));
    save_code(s("in_error"), s("903"), QString(), s("TripAdvisor HTTP error: #1"));
    save_code(s("in_error"), s("904"), QString(), s("TripAdvisor JSON error"));
    save_code(s("in_status"), s("901"), QString(), s("Guests uploaded to TripAdvisor for"));
    save_label(s("LA"), field, s("Guest email agreement:"), QString());
    save_label(s("FC"), s("msgbox89"), s("Message"), s("Please ask the guest to agree to review emails!"), s("Nachricht"),
               s("Bitte den Gast nach Zustimmung f\u00fcr Bewertungsemails fragen!"));
    return true;
}

void review_activation::decline()
{
    const QString code = house_.key();
    // A house that has a code, above all an activated one with its location id, is not turned into
    // a declined one.
    if (code_exists(s("tripadv"), code))
        return;
    save_code(s("tripadv"), code, s("*NO"), s("Hostel unique ID"));
}

}  // namespace engines::correspondence
