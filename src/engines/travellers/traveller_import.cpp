/*
 * Turns the text cells of two workbook sheets into typed traveller fields. The main guest's sheet
 * is searched label by label, while the group's sheet is read row by row, its cells matched to
 * fields by position. Both ways end in converted(), which cleans a cell and then reads it as text,
 * first character, date or bracketed code. One control filter lives through each fill, so its
 * count covers all the cells converted in that call.
 */
#include "engines/travellers/traveller_import.h"

#include <algorithm>

#include "engines/travellers/scan_fill.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/plain_text.h"
#include "platform/xbase/text_literal.h"

namespace engines::travellers {

namespace traveller_import {

namespace {

using xbase::s;

// How a cell is read: cut to the field's width, its first character only, a date, or the code in
// brackets.
enum class as { text, first, date, code };

struct label {
    const char* text;
    const char* field;
    as kind;
};

// Each label fills a different field, so the order of the entries does not matter. The texts are
// prefixes compared without case: "Country" fills nation1 and "Nationality" nation2.
const label labels[] = {
    {"last name", "lastname", as::text},        {"last2 name", "lastname2", as::text},
    {"first name", "firstname", as::text},      {"gender", "gender", as::first},
    {"birthday", "birth", as::date},            {"birthplace", "birthplace", as::text},
    {"nationality", "nation2", as::code},       {"document type", "doctype", as::first},
    {"document number", "docnum", as::text},    {"document issue date", "docissu", as::date},
    {"document expiry date", "docexp", as::date}, {"journey purpose", "jpurpose", as::first},
    {"country", "nation1", as::code},           {"city", "city", as::text},
    {"zip code", "zip", as::text},              {"street number", "strnum", as::text},
    {"street name", "street", as::text},        {"vehicle license plate", "vplate", as::text},
    {"vehicle country", "vnation", as::code},   {"room", "room", as::text},
    {"arrival", "arrival", as::date},           {"departure", "departure", as::date},
    {"check i/o", "pcheckio", as::text},        {"user 1", "puser01", as::text},
    {"user 2", "puser02", as::text},            {"user 3", "puser03", as::date},
    {"e-mail", "email", as::text}};

// Fields that a scan does not set are listed here; the others take the scan's width, and 40 when
// neither table has them.
int width(const QString& field)
{
    static const QHash<QString, int> w = {{s("strnum"), 10}, {s("birthplace"), 25}, {s("vplate"), 20}, {s("vnation"), 3},
                                          {s("room"), 6},    {s("pcheckio"), 1},    {s("puser01"), 10}, {s("puser02"), 30},
                                          {s("email"), 64},  {s("jpurpose"), 1}};
    return w.value(field, scan_fill::width(field));
}

// A workbook is outside text: a cell loses its control characters before it is read.
xbase::value converted(const QString& field, as kind, const QString& cell, const xbase::settings& dates, xbase::control_filter& plain)
{
    // Filtered before trimming, so blanks that stood behind a control character go too. From
    // "Spain (ESP)" the kind code gives "ESP", and from "M - male" the kind first gives "M".
    const QString t = plain.line(cell).trimmed();
    switch (kind) {
    case as::date: return xbase::value(date_of(t, dates));
    case as::first: return xbase::value(t.left(1));
    case as::code: return xbase::value(code_of(t).left(width(field)));
    default: return xbase::value(t.left(width(field)));
    }
}

}  // namespace

xbase::date date_of(const QString& cell, const xbase::settings& dates)
{
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return {};
    const xbase::date iso = traveller_rules::iso2date(t);
    // iso2date() does not look at the separators, so the hyphen is checked here: "2024-05-17
    // 00:00:00" is taken, while "2024/05/17" goes on to the installation's format.
    if (!iso.empty() && t.size() >= 10 && t.at(4) == u'-')
        return iso;
    // Drops a time after the first blank: "17.05.2024 14:30" is read as "17.05.2024".
    return xbase::ctod(t.section(u' ', 0, 0), dates);
}

// The last bracket counts, as a name may hold brackets itself: "Korea (Republic) (KOR)" gives
// "KOR". Without a complete pair the result is empty, and so is the field filled from it.
QString code_of(const QString& cell)
{
    const qsizetype open = cell.lastIndexOf(u'(');
    if (open < 0)
        return {};
    const qsizetype shut = cell.indexOf(u')', open + 1);
    return shut < 0 ? QString() : cell.mid(open + 1, shut - open - 1).trimmed();
}

// A label without a row leaves its field alone, whereas a row with an empty value empties it.
long long fill_main(const std::vector<QStringList>& rows, traveller& main, const xbase::settings& dates)
{
    xbase::control_filter plain;
    for (const label& l : labels) {
        const QString want = s(l.text);
        const QStringList* best = nullptr;
        for (size_t i = 1; i < rows.size(); ++i) {   // row 1: the sheet's heading
            const QStringList& r = rows[i];
            // value() gives an empty string past the end of a short row, and an empty label
            // matches nothing.
            const QString have = r.value(1).trimmed();
            if (!have.startsWith(want, Qt::CaseInsensitive))
                continue;
            // Strictly less, so of equal labels the first row stays. "User 1" wins over "User 1
            // note", since the shorter text sorts first.
            if (!best || have.compare(best->value(1).trimmed(), Qt::CaseInsensitive) < 0)
                best = &r;
        }
        if (best)
            main.set(s(l.field), converted(s(l.field), l.kind, best->value(2), dates, plain));
    }
    return plain.dropped();
}

outcome fill_further(const std::vector<QStringList>& rows, std::vector<traveller>& further, const xbase::settings& dates,
                     const QStringList& columns)
{
    outcome out;
    xbase::control_filter plain;
    // Fields not listed are read as text. Gender and doctype need no entry, because their width of
    // 1 already leaves just the first character.
    static const QHash<QString, as> kinds = {{s("birth"), as::date},   {s("docissu"), as::date}, {s("docexp"), as::date},
                                             {s("puser03"), as::date}, {s("arrival"), as::date}, {s("departure"), as::date},
                                             {s("nation1"), as::code}, {s("nation2"), as::code}};
    const QStringList& fields = columns.isEmpty() ? traveller_rules::further_fields() : columns;
    // Number 1 is the main guest, so the first row that counts becomes 2. `held` ends as the
    // highest number among the travellers, at least 1.
    int number = 1;
    int held = 1;
    for (const traveller& t : further)
        held = std::max(held, t.no);
    for (size_t i = 1; i < rows.size(); ++i) {   // row 1: the headings
        const QStringList& r = rows[i];
        const QString no = r.value(0).trimmed();
        if (no.isEmpty() || no.startsWith(s("no"), Qt::CaseInsensitive))
            continue;
        if (std::none_of(r.begin() + std::min<qsizetype>(1, r.size()), r.end(), [](const QString& c) { return !c.trimmed().isEmpty(); }))
            continue;
        // Only rows that pass both tests above take a number, and the cell's own number is not
        // used: rows marked 5 and 9 fill travellers 2 and 3.
        ++number;
        for (traveller& t : further) {
            if (t.no != number)
                continue;
            for (const QString& f : traveller_rules::further_fields())
                if (!fields.contains(f))
                    t.set(f, xbase::value(QString()));   // a hidden column: emptied
            // Cell 0 is the row's number, hence k + 1. A cell missing at the end of the row
            // empties its field.
            for (int k = 0; k < fields.size(); ++k)
                t.set(fields[k], converted(fields[k], kinds.value(fields[k], as::text), r.value(k + 1), dates, plain));
        }
    }
    out.controls_dropped = plain.dropped();
    // The main guest is included in taken: with travellers up to 3 and five rows, number ends at
    // 6, so taken is 3 and skipped 3. When all rows fit, both stay 0.
    if (number > held) {
        out.over = true;
        out.taken = held;
        out.skipped = number - held;
    }
    return out;
}

}  // namespace traveller_import

}  // namespace engines::travellers
