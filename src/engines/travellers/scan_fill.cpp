/*
 * Moves the values of one accepted scan into a traveller, files the scan's pictures and field list
 * as documents, and reads the list "scanmap". The fill works through the traveller itself:
 * document, dates and names are stored first, and a missing issue date and the nation codes are
 * then worked out from what was just stored, so the order of the steps matters. The filing runs in
 * two passes, first writing the files and then attaching those that were written. Text is cut by
 * one width table, which the workbook import falls back on too.
 */
#include "engines/travellers/scan_fill.h"

#include <QFileInfo>
#include <QSaveFile>

#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::travellers {

namespace scan_fill {

// A field outside the table gets 40, so a narrower field that a scan starts to fill needs an entry
// here.
int width(const QString& field)
{
    static const QHash<QString, int> w = {
        {QStringLiteral("doctype"), 1},   {QStringLiteral("docnum"), 20}, {QStringLiteral("lastname"), 40},
        {QStringLiteral("lastname2"), 40}, {QStringLiteral("firstname"), 20}, {QStringLiteral("nation1"), 3},
        {QStringLiteral("nation2"), 3},   {QStringLiteral("gender"), 1},  {QStringLiteral("street"), 40},
        {QStringLiteral("zip"), 8},       {QStringLiteral("city"), 25}};
    return w.value(field, 40);
}

void apply(const scan_result& scan, traveller& t, bool main, const mapping& m)
{
    // Cuts to the field's width before storing. An empty text is stored too, so a value from an
    // earlier scan does not linger in a field set here.
    const auto put = [&t](const QString& field, const QString& v) { t.set(field, xbase::value(v.left(width(field)))); };
    const QString type = scan.value(QStringLiteral("IDtype"));
    const bool spanish_nation = scan.value(QStringLiteral("_NationalityCode")).startsWith(QLatin1String("ESP"));
    const bool spanish_issuer = scan.value(QStringLiteral("_IssuingStateCode")).startsWith(QLatin1String("ESP"));
    // The holder's nation decides here, not the issuer: a Spanish one gives type 1 with the
    // personal number, any other type 4 with Id.
    if (type.startsWith(QLatin1String("DL-ID"))) {
        put(QStringLiteral("doctype"), spanish_nation ? QStringLiteral("1") : QStringLiteral("4"));
        put(QStringLiteral("docnum"), scan.value(spanish_nation ? QStringLiteral("_PersonalNumber") : QStringLiteral("Id")));
    } else if (type.startsWith(QLatin1String("Passport")) || type.startsWith(QLatin1String("Visa"))) {
        put(QStringLiteral("doctype"), QStringLiteral("2"));
        put(QStringLiteral("docnum"), scan.value(QStringLiteral("PassportNumber")));
    } else if (type.startsWith(QLatin1String("Licencia de conducir"))) {
        put(QStringLiteral("doctype"), QStringLiteral("3"));
        put(QStringLiteral("docnum"), scan.value(QStringLiteral("Id")));
    } else {
        // For any other kind only the number is set; doctype keeps what the traveller had.
        put(QStringLiteral("docnum"), scan.value(QStringLiteral("Id")));
    }
    // document numbers are kept in upper case
    t.set(QStringLiteral("docnum"), xbase::value(t.text(QStringLiteral("docnum")).toUpper()));
    // Dates bypass put(), which stores text. iso2date() gives an empty date for text that is too
    // short or not numeric, and that empty date replaces the old one.
    t.set(QStringLiteral("docissu"), xbase::value(traveller_rules::iso2date(scan.value(QStringLiteral("IssueISO")))));
    t.set(QStringLiteral("docexp"), xbase::value(traveller_rules::iso2date(scan.value(QStringLiteral("ExpireISO")))));
    t.set(QStringLiteral("birth"), xbase::value(traveller_rules::iso2date(scan.value(QStringLiteral("DOBISO")))));
    // The surnames go by the issuer, unlike the document type above. With a Spanish issuer the
    // first surname comes from MiddleName and the second from LastName; otherwise lastname2 is
    // emptied.
    if (spanish_issuer) {
        put(QStringLiteral("lastname"), scan.value(QStringLiteral("MiddleName")));
        put(QStringLiteral("lastname2"), scan.value(QStringLiteral("LastName")));
    } else {
        put(QStringLiteral("lastname"), scan.value(QStringLiteral("LastName")));
        put(QStringLiteral("lastname2"), QString());
    }
    put(QStringLiteral("firstname"), scan.value(QStringLiteral("FirstName")));
    // Without a configured element the nation is emptied. A delivered value is cut to three
    // characters here, so the lookups below see at most those three.
    put(QStringLiteral("nation1"), m.nation1_element.isEmpty() ? QString() : scan.value(m.nation1_element));
    put(QStringLiteral("nation2"), m.nation2_element.isEmpty() ? QString() : scan.value(m.nation2_element));
    const QString sex = scan.value(QStringLiteral("Sex"));
    put(QStringLiteral("gender"), sex == u"M" ? QStringLiteral("1") : sex == u"F" ? QStringLiteral("2") : QString());
    // Needs the three dates stored above. With no issue date from the scan, an expiry of
    // 2030-03-10 and a birth of 1980-06-01 give 2020-03-10; when no rule of derived_issue() fits,
    // the field stays empty.
    const xbase::value issue = t.get(QStringLiteral("docissu"));
    if (spanish_issuer && !m.docissu_hidden && (!issue.is_date() || issue.as_date().empty())) {
        const xbase::value e = t.get(QStringLiteral("docexp")), b = t.get(QStringLiteral("birth"));
        if (e.is_date() && b.is_date())
            t.set(QStringLiteral("docissu"), xbase::value(traveller_rules::derived_issue(e.as_date(), b.as_date())));
    }
    // The pairs hold pointers, so the lookup functions are not copied; one that is not set leaves
    // its nation as stored.
    for (const auto& [field, look] : {std::pair{QStringLiteral("nation1"), &m.nation1}, std::pair{QStringLiteral("nation2"), &m.nation2}}) {
        if (!*look)
            continue;
        if (const std::optional<QString> code = (*look)(t.text(field)))
            put(field, code->trimmed());
    }
    // Only the main guest has an address: further_fields() knows no street, zip or city.
    if (main) {
        put(QStringLiteral("street"), scan.value(QStringLiteral("Address")));
        put(QStringLiteral("zip"), scan.value(QStringLiteral("Zip")));
        put(QStringLiteral("city"), scan.value(QStringLiteral("City")));
    }
}

// The reservation `d` is a copy, so the titles set on it do not reach the caller. A piece that
// cannot be written is left out without stopping the others.
filed file_results(const scan_result& scan, const QString& prefix, const file_switches& on, document_store& store,
                   document_store::document d, const title_evaluator& title)
{
    filed out;
    struct piece { bool on; QString suffix, title; QByteArray bytes; QString expression, code; };
    // One line per scanned field in the scan's order, such as FirstName = "ANA", each ended by CR
    // LF.
    QByteArray lines;
    for (const auto& [name, text] : scan.lines)
        lines += (name + QStringLiteral(" = \"") + text + QStringLiteral("\"\r\n")).toUtf8();
    // an answer without scanned fields still gets titles
    QString names = (scan.value(QStringLiteral("FirstName")) + u' ' + scan.value(QStringLiteral("LastName"))).trimmed();
    if (names.isEmpty())
        names = QStringLiteral("Scan");
    // The pictures need their switch and some bytes, the field list only its switch, so it can be
    // written empty. The order here is also the order of out.files and of the attaching.
    const piece pieces[] = {{on.photo && !scan.photo.isEmpty(), QStringLiteral("_photo.jpg"), QStringLiteral(" - Photo"), scan.photo,
                             on.photo_title, QStringLiteral("photo")},
                            {on.fields, QStringLiteral("_scanflds.txt"), QStringLiteral(" - Scanner Fields"), lines, on.fields_title,
                             QStringLiteral("scanflds")},
                            {on.fullimg && !scan.fullimg.isEmpty(), QStringLiteral("_fullimg.jpg"), QStringLiteral(" - Full Image"),
                             scan.fullimg, on.fullimg_title, QStringLiteral("fullimg")}};
    for (const piece& p : pieces) {
        if (!p.on)
            continue;
        // whole or not at all: QSaveFile writes a temporary file and moves it into place
        QSaveFile f(prefix + p.suffix);
        // Only commit() puts the file in place. After a failed open, a short write or a failed
        // commit, a file already under that name stays as it was.
        if (!f.open(QIODevice::WriteOnly) || f.write(p.bytes) != p.bytes.size() || !f.commit())
            continue;
        out.files << prefix + p.suffix;
    }
    if (out.files.isEmpty())
        return out;
    for (int i = 0; i < 3; ++i) {
        const piece& p = pieces[i];
        if (!out.files.contains(prefix + p.suffix))
            continue;
        const QFileInfo info(prefix + p.suffix);
        // Set afresh for each document, for example "ANA LOPEZ - Photo", so that an own title of
        // the previous one does not carry over.
        d.title = names + p.title;
        if (title && !p.expression.trimmed().isEmpty())
            if (const std::optional<QString> own = title(p.expression, p.code))
                d.title = own->trimmed();
        const document_store::result r = store.attach(d, info.absolutePath(), info.fileName());
        // Other outcomes are not counted, so attached can be smaller than the number of files.
        if (r.what == document_store::outcome::added)
            ++out.attached;
    }
    return out;
}

std::vector<std::pair<QString, QString>> map_rows(db::session& s)
{
    std::vector<std::pair<QString, QString>> rows;
    s.read_rows(QStringLiteral("SELECT code, control FROM c_code WHERE field = ? ORDER BY code"),
                {xbase::value(s.padded(QStringLiteral("c_code"), QStringLiteral("field"), QStringLiteral("scanmap")))}, [&rows](const std::vector<xbase::value>& v) {
                    rows.emplace_back(xbase::rtrim(v[0].text()), v[1].text().trimmed());
                    return true;
                });
    return rows;
}

// The prefix becomes a LIKE pattern: "G " gives "G %", whose blank keeps a code such as "GX" out.
bool maps(db::session& s, const QString& prefix)
{
    bool any = false;
    s.read_rows(QStringLiteral("SELECT code FROM c_code WHERE field = ? AND code LIKE ?"),
                {xbase::value(s.padded(QStringLiteral("c_code"), QStringLiteral("field"), QStringLiteral("scanmap"))), xbase::value(prefix + u'%')},
                [&any](const std::vector<xbase::value>&) {
                    // One row settles the answer, so the callback returns false instead of asking
                    // for more.
                    any = true;
                    return false;
                });
    return any;
}

}  // namespace scan_fill

}  // namespace engines::travellers
