/*
 * Looks up cities and post codes in the table s_zip and carries the result into a form's controls.
 * zip2city and city2zip bring the country into its stored form, collect the matching rows and pass
 * them to answer. On request answer fills a combo box's list and writes a single match into the
 * controls. The result is the number of matches, 0 for none, or -1 when the country has no codes
 * at all, so a caller can tell an unknown code from a country that cannot be checked.
 */
#include "framework/forms/zip.h"

#include <algorithm>
#include <vector>

#include <QComboBox>
#include <QWidget>

#include "framework/forms/form_control.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

// The country as the post codes store it; none is the home country.
QString country_of(const db::session& s, const QString& country)
{
    const QString c = country.trimmed().isEmpty() ? framework::g().inst.g_home : country;
    return s.padded(QStringLiteral("s_zip"), QStringLiteral("country"), c);
}

QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

// A combo box shows the text; any other control takes it as its value.
void put(forms::form_control* c, const QString& text)
{
    if (!c)
        return;
    if (auto* box = qobject_cast<QComboBox*>(c->widget())) {
        // setEditText acts only on an editable box. On any other box setCurrentText selects the
        // entry with this text, and changes nothing when there is none.
        box->setEditText(text);
        box->setCurrentText(text);
        return;
    }
    c->set_value(text);
}

QString shown(forms::form_control* c)
{
    if (!c)
        return {};
    if (auto* box = qobject_cast<QComboBox*>(c->widget()))
        return box->currentText();
    const xbase::value v = c->value();
    return v.is_text() ? v.text() : QString();
}

}  // namespace

// Compares the country as given, without trimming or padding; answer passes the form that
// country_of returned.
bool zip::country_has_codes(const QString& country)
{
    long long n = 0;
    s_.read_rows(QStringLiteral("SELECT COUNT(*) FROM s_zip WHERE country = ?"), {country},
                 [&](const std::vector<xbase::value>& r) {
                     n = r[0].is_numeric() ? r[0].number().to_int() : 0;
                     return false;
                 });
    return n > 0;
}

int zip::zip2city(const QString& country_in, const QString& code_in, bool exact, bool set, bool clear, bool fill,
                  forms::form_control* city_control, forms::form_control* code_control,
                  forms::form_control* state_control)
{
    const QString country = country_of(s_, country_in);
    // Only the first word is searched: "SW1A 1AA" looks for "SW1A". answer puts the rest back.
    const QString code = code_in.section(u' ', 0, 0, QString::SectionSkipEmpty).trimmed();
    // For these two countries a prefix would find too much, as "W1" also begins "W11", so the code
    // is compared whole even when exact is false.
    const bool whole = exact || country == u"GB " || country == u"UK ";
    std::vector<row> rows;
    const auto take = [&](const std::vector<xbase::value>& r) {
        rows.push_back({text_of(r[0]), text_of(r[1]), text_of(r[2])});
        return true;
    };
    // The searched text is a bound value: a prefix compares by length, never by pattern.
    if (whole)
        s_.read_rows(QStringLiteral("SELECT zip, city, state FROM s_zip WHERE country = ? AND zip = ? ORDER BY city, zip"),
                     {country, s_.padded(QStringLiteral("s_zip"), QStringLiteral("zip"), code)}, take);
    else
        s_.read_rows(QStringLiteral("SELECT zip, city, state FROM s_zip WHERE country = ? AND SUBSTR(zip, 1, ?) = ? "
                                    "ORDER BY city, zip"),
                     {country, xbase::value(int(code.size())), code}, take);
    // The city control is passed twice: as the one that gets the list of matches and as the one
    // that gets the city.
    return answer(country, rows, set, clear, fill, city_control, city_control, code_control, state_control, false);
}

int zip::city2zip(const QString& country_in, const QString& city_in, bool exact, bool set, bool clear, bool fill,
                  forms::form_control* code_control, forms::form_control* city_control,
                  forms::form_control* state_control)
{
    Q_UNUSED(exact);  // a city is always searched from its start, without regard to case
    const QString country = country_of(s_, country_in);
    const QString city = xbase::upper(city_in.trimmed());
    std::vector<row> rows;
    s_.read_rows(QStringLiteral("SELECT zip, city, state FROM s_zip WHERE country = ? ORDER BY zip, city"), {country},
                 [&](const std::vector<xbase::value>& r) {
                     // The case is evened out on both sides here, which is why the query reads all
                     // rows of the country. An empty city matches each of them.
                     if (xbase::upper(text_of(r[1])).startsWith(city))
                         rows.push_back({text_of(r[0]), text_of(r[1]), text_of(r[2])});
                     return true;
                 });
    return answer(country, rows, set, clear, fill, code_control, city_control, code_control, state_control, true);
}

int zip::answer(const QString& country, const std::vector<row>& rows, bool set, bool clear, bool fill,
                forms::form_control* list_control, forms::form_control* city_control,
                forms::form_control* code_control, forms::form_control* state_control, bool by_city)
{
    if (rows.empty()) {
        // Only the control that would have shown the list is emptied; what the user typed in the
        // others stays.
        if (set && clear)
            put(list_control, QString());
        return country_has_codes(country) ? 0 : -1;
    }
    auto* box = list_control ? qobject_cast<QComboBox*>(list_control->widget()) : nullptr;
    if (box && fill)
        box->clear();
    if (box && fill) {
        int n = 0;
        for (const row& r : rows) {
            // The list is cut at the limit and ends with a message entry that has no column data.
            // The return value still counts all the rows.
            if (n == max_box_entries) {
                box->addItem(too_many_entries_msg);
                break;
            }
            // The column being looked for comes first in the entry. The separate parts also go
            // along as the item's data, so they can be read without splitting the text.
            const QStringList cols = by_city ? QStringList{r.zip.trimmed(), r.city.trimmed(), r.state.trimmed()}
                                             : QStringList{r.city.trimmed(), r.zip.trimmed(), r.state.trimmed()};
            box->addItem(cols.join(QStringLiteral("  ")), cols);
            ++n;
        }
    }
    if (rows.size() == 1 && set) {
        const row& r = rows.front();
        QString code = r.zip;
        // Read before the controls are overwritten. In zip2city a typed "SW1A 1AA" with the stored
        // code "SW1A" gives "SW1A" + " " + "1AA".
        const QString typed = shown(code_control);
        // The second half of a two-part post code stays as typed.
        if (typed.trimmed().contains(u' ') && (country == u"GB " || country == u"UK " || country == u"NL "))
            code = xbase::rtrim(r.zip) + u' ' + typed.trimmed().section(u' ', 1).trimmed();
        put(city_control, r.city);
        put(code_control, code);
        put(state_control, r.state);
        // All three values are set before the first confirm, so a check that compares the controls
        // finds the new values together.
        for (forms::form_control* c : {city_control, code_control, state_control})
            if (c)
                forms::confirm(*c);
    }
    return int(rows.size());
}
