/*
 * Reads one sheet of a spreadsheet file into rows of plain text cells, whatever the file's format.
 * The file name's suffix picks one of four readers, which all fill the same result: rows on
 * success, or an error text with ok not set. The two zipped XML formats share the archive wrapper
 * and are parsed as a stream, the old binary format goes through freexl, and separated text is
 * decoded and split here. Blank rows between filled ones are kept as empty rows in the formats
 * that state or hold them, and cells at a row's end may be missing, so a caller must check a row's
 * length before it reads a column.
 */
#include "engines/common/workbook_reader.h"
#include "platform/xbase/code_page.h"
#include "platform/xbase/text_literal.h"

#include <algorithm>

#include <freexl.h>
#include <zip.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace engines::common {

namespace {

using xbase::s;

QString number_text(double v)
{
    if (v == double(qint64(v)) && qAbs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// --- .xlsx -------------------------------------------------------------------------------

class zip_file {
public:
    // A file that does not open raises nothing: the handle stays null, the reason is kept as text,
    // and the caller asks open() before it reads.
    explicit zip_file(const QString& name)
    {
        int err = 0;
        z_ = zip_open(name.toUtf8().constData(), ZIP_RDONLY, &err);
        if (!z_) {
            zip_error_t e;
            zip_error_init_with_code(&e, err);
            error_ = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
        }
    }
    ~zip_file()
    {
        // Discarding closes the archive without writing anything back; it was opened for reading
        // only.
        if (z_)
            zip_discard(z_);
    }
    bool open() const { return z_ != nullptr; }
    const QString& error() const { return error_; }
    // The entry's bytes; empty when it is not there.
    QByteArray read(const QString& entry) const
    {
        zip_stat_t st;
        // The buffer is sized by what the archive states, so an entry without a stated size reads
        // as empty, like a missing one.
        if (!z_ || zip_stat(z_, entry.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return {};
        zip_file_t* f = zip_fopen(z_, entry.toUtf8().constData(), 0);
        if (!f)
            return {};
        QByteArray out(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t n = zip_fread(f, out.data(), st.size);
        zip_fclose(f);
        // Cut to the bytes really read, as the buffer was not initialised; a failed read gives a
        // negative count and ends up empty.
        out.resize(n < 0 ? 0 : qsizetype(n));
        return out;
    }

private:
    zip_t* z_ = nullptr;
    QString error_;
};

// Turns the letters of a cell reference into a column counted from 0, as digits of base 26 with A
// as 1: "C7" gives 2, "AA1" gives 1 * 26 + 1 - 1 = 26. A reference without leading letters gives
// -1, and read_xlsx then leaves the cell out.
int column_of(const QString& ref)
{
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.toUpper().unicode() - u'A' + 1);
    }
    return c - 1;
}

bool date_format(int id, const QString& code)
{
    // These built-in formats are dates and times and are known by number alone; a workbook need
    // not spell out their codes.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    if (code.isEmpty())
        return false;
    // Quoted text and bracketed parts are taken out before looking for letters, since their
    // letters are no date fields: [Red]0.00 "days" leaves only 0.00 and is a number, while
    // dd/mm/yyyy is a date.
    QString plain;
    bool quoted = false;
    for (QChar c : code) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted)
            plain += c.toLower();
    }
    plain.remove(QRegularExpression(s("\\[[^\\]]*\\]")));
    return plain.contains(u'd') || plain.contains(u'y');
}

// Day 0 is 30 December 1899 because the 1900 system counts a 29 February 1900 that never was;
// serials from 61 on come out right. 45292 gives "2024-01-01" and 45292.5 gives "2024-01-01
// 12:00:00". The time is left off when it is midnight.
QString serial_date(double v)
{
    // the 1900 date system (the 1904 one is rare in registration sheets)
    const QDate d = QDate(1899, 12, 30).addDays(qint64(v));
    const int secs = int(qRound((v - qint64(v)) * 86400.0));
    QString t = d.toString(Qt::ISODate);
    if (secs > 0)
        t += u' ' + QTime(0, 0).addSecs(secs).toString(s("hh:mm:ss"));
    return t;
}

// Follows the workbook's own links to the sheet: name to relation id, relation id to part. Shared
// strings and styles must be loaded before the sheet is parsed, because its cells hold only
// indexes into them.
workbook_sheet read_xlsx(const QString& file, const QString& sheet)
{
    workbook_sheet out;
    const zip_file z(file);
    if (!z.open()) {
        out.error = z.error();
        return out;
    }
    // the sheet's part: its relation id in the workbook, the target of that relation
    QString rid;
    {
        QXmlStreamReader x(z.read(s("xl/workbook.xml")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet" && rid.isEmpty() &&
                (sheet.isEmpty() || x.attributes().value(s("name")).compare(sheet, Qt::CaseInsensitive) == 0))
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == u"id")
                        rid = a.value().toString();
    }
    QString target;
    {
        QXmlStreamReader x(z.read(s("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship" &&
                x.attributes().value(s("Id")) == rid)
                target = x.attributes().value(s("Target")).toString();
    }
    // A missing workbook or relations part reads as empty bytes and yields no id or target, so it
    // ends here as well.
    if (rid.isEmpty() || target.isEmpty()) {
        out.error = s("The workbook has no sheet \"%1\"").arg(sheet);
        return out;
    }
    // A target with a leading slash counts from the archive's root, any other from xl/:
    // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both lead to the same entry.
    if (target.startsWith(u'/'))
        target = target.mid(1);
    else
        target = s("xl/") + target;
    // A string may be cut into several formatted runs, each with its own text element; they are
    // joined into one. A workbook without this part just leaves the list empty.
    QStringList shared;
    {
        QXmlStreamReader x(z.read(s("xl/sharedStrings.xml")));
        QString text;
        bool in_si = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                in_si = true;
                text.clear();
            } else if (x.isStartElement() && x.name() == u"t" && in_si)
                text += x.readElementText();
            else if (x.isStartElement() && (x.name() == u"rPh"))
                x.skipCurrentElement();   // phonetic hints are no part of the text
            else if (x.isEndElement() && x.name() == u"si") {
                // An empty string is added too, otherwise the later strings would shift away from
                // the indexes the cells use.
                shared << text;
                in_si = false;
            }
        }
    }
    // the styles that show numbers as dates
    std::vector<bool> date_style;
    {
        QXmlStreamReader x(z.read(s("xl/styles.xml")));
        QHash<int, QString> formats;
        // Other groups of the stylesheet hold xf elements as well. Only those inside cellXfs are
        // numbered by a cell's style, so the flag keeps the rest out of the list.
        bool in_xfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"numFmt")
                formats.insert(x.attributes().value(s("numFmtId")).toInt(), x.attributes().value(s("formatCode")).toString());
            else if (x.isStartElement() && x.name() == u"cellXfs")
                in_xfs = true;
            else if (x.isEndElement() && x.name() == u"cellXfs")
                in_xfs = false;
            else if (in_xfs && x.isStartElement() && x.name() == u"xf") {
                const int id = x.attributes().value(s("numFmtId")).toInt();
                // The position in this list is the style index. The custom formats come earlier in
                // the stylesheet, so their codes are known by now; a format without a code is
                // judged by its number.
                date_style.push_back(date_format(id, formats.value(id)));
            }
        }
    }
    const QByteArray data = z.read(target);
    if (data.isEmpty()) {
        out.error = s("The sheet \"%1\" cannot be read").arg(sheet);
        return out;
    }
    QXmlStreamReader x(data);
    QStringList row;
    // Counts the rows already put out, so that sheet row n always lands at index n - 1.
    int row_no = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row") {
            const int r = x.attributes().value(s("r")).toInt();
            // After row 2, a row numbered 5 first adds two empty rows for 3 and 4. A row without a
            // number follows the one before it.
            const int want = r > 0 ? r : row_no + 1;
            while (row_no + 1 < want) {   // rows the sheet leaves out are empty rows
                out.rows.emplace_back();
                ++row_no;
            }
            row.clear();
        } else if (x.isEndElement() && x.name() == u"row") {
            out.rows.push_back(row);
            ++row_no;
        } else if (x.isStartElement() && x.name() == u"c") {
            const QString ref = x.attributes().value(s("r")).toString();
            const QString type = x.attributes().value(s("t")).toString();
            const int style = x.attributes().value(s("s")).toInt();
            // A cell without a reference takes the next free column.
            const int col = ref.isEmpty() ? int(row.size()) : column_of(ref);
            QString v, inline_text;
            // Runs to the cell's own end tag, which an empty cell also has. Only value and inline
            // text are collected, so the text of a formula is passed over and its stored result is
            // used.
            while (!(x.isEndElement() && x.name() == u"c") && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"v")
                    v = x.readElementText();
                else if (x.isStartElement() && x.name() == u"t")
                    inline_text += x.readElementText();
            }
            // The cell's type decides what the value means: for "s" it is an index, so 3 is the
            // fourth shared string, and an index past the list gives an empty text. Without one of
            // the named types it is a number.
            QString text;
            if (type == u"s")
                text = shared.value(v.toInt());
            else if (type == u"inlineStr")
                text = inline_text;
            else if (type == u"str" || type == u"e")
                text = v;
            else if (type == u"b")
                text = v == u"1" ? s("TRUE") : s("FALSE");
            else if (!v.isEmpty()) {
                // The same 45292 reads "2024-01-01" under a date style and "45292" under any
                // other. A style index outside the list counts as no date.
                const double d = v.toDouble();
                text = style >= 0 && size_t(style) < date_style.size() && date_style[size_t(style)] ? serial_date(d) : number_text(d);
            }
            // Columns the row leaves out are filled with empty cells: with only A present, a cell
            // in D adds two blanks and lands at index 3.
            while (row.size() < col)
                row << QString();
            if (col >= 0)
                row << text;
        }
    }
    // A broken sheet is refused even if rows were read before the break.
    if (x.hasError()) {
        out.error = x.errorString();
        return out;
    }
    out.ok = true;
    return out;
}

// --- .xls --------------------------------------------------------------------------------

workbook_sheet read_xls(const QString& file, const QString& sheet)
{
    workbook_sheet out;
    const void* h = nullptr;
    if (freexl_open(file.toUtf8().constData(), &h) != FREEXL_OK) {
        // A failed open may still have handed out a handle, which has to be closed.
        if (h)
            freexl_close(h);
        out.error = s("The workbook cannot be opened as .xls");
        return out;
    }
    unsigned int count = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
    int index = -1;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        // The first sheet that matches is kept, and an empty name matches the first one. The loop
        // goes on to the end but no longer asks for names.
        if (index < 0 && freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) == FREEXL_OK && name &&
            (sheet.isEmpty() || QString::fromUtf8(name).compare(sheet, Qt::CaseInsensitive) == 0))
            index = int(i);
    }
    // From here on each way out closes the handle.
    if (index < 0 || freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) != FREEXL_OK) {
        freexl_close(h);
        out.error = s("The workbook has no sheet \"%1\"").arg(sheet);
        return out;
    }
    // Start at zero, so a sheet without dimensions gives no rows and still succeeds.
    unsigned int rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(h, &rows, &columns);
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            QString text;
            if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) {
                // freexl hands dates and times over as finished text, so they need no serial
                // conversion here. That text is copied now, before the handle is closed.
                switch (v.type) {
                case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: text = number_text(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: text = QString::fromUtf8(v.value.text_value); break;
                default: break;
                }
            }
            // A blank or unreadable cell is added as empty text, so that the columns behind it
            // keep their places.
            row << text;
        }
        // Only blanks at the row's end are cut. A wholly blank row stays as an empty row, which
        // keeps the row numbers those of the sheet.
        while (!row.isEmpty() && row.back().isEmpty())
            row.removeLast();
        out.rows.push_back(row);
    }
    freexl_close(h);
    out.ok = true;
    return out;
}

// --- .ods --------------------------------------------------------------------------------

workbook_sheet read_ods(const QString& file, const QString& sheet)
{
    workbook_sheet out;
    const zip_file z(file);
    if (!z.open()) {
        out.error = z.error();
        return out;
    }
    QXmlStreamReader x(z.read(s("content.xml")));
    bool in_sheet = false, found = false;
    QStringList row;
    while (!x.atEnd()) {
        x.readNext();
        // Once a table has matched, later ones are no longer looked at; an empty sheet name takes
        // the first table.
        if (x.isStartElement() && x.name() == u"table" && !found) {
            const QString name = x.attributes().value(s("urn:oasis:names:tc:opendocument:xmlns:table:1.0"), s("name")).toString();
            in_sheet = found = sheet.isEmpty() || name.compare(sheet, Qt::CaseInsensitive) == 0;
        } else if (x.isEndElement() && x.name() == u"table") {
            in_sheet = false;
        } else if (in_sheet && x.isStartElement() && x.name() == u"table-row") {
            row.clear();
            const int repeat = qBound(1, x.attributes().value(s("number-rows-repeated")).toInt(), 1000);
            // the row's cells
            while (!x.atEnd() && !(x.isEndElement() && x.name() == u"table-row")) {
                x.readNext();
                // Cells covered by a merged neighbour are read like the others, so that they hold
                // their column.
                if (!x.isStartElement() || (x.name() != u"table-cell" && x.name() != u"covered-table-cell"))
                    continue;
                const QXmlStreamAttributes a = x.attributes();
                const int times = qBound(1, a.value(s("number-columns-repeated")).toInt(), 1024);
                const QString type = a.value(s("value-type")).toString();
                QString text;
                if (type == u"float" || type == u"percentage" || type == u"currency")
                    text = number_text(a.value(s("value")).toDouble());
                else if (type == u"date")
                    text = a.value(s("date-value")).toString().replace(u'T', u' ');
                else if (type == u"boolean")
                    text = a.value(s("boolean-value")) == u"true" ? s("TRUE") : s("FALSE");
                QString paragraphs;
                // Runs to the end of this cell and gathers its paragraphs, joined by a line feed:
                // paragraphs "a" and "b" make one cell of two lines.
                while (!x.atEnd() && !(x.isEndElement() && (x.name() == u"table-cell" || x.name() == u"covered-table-cell"))) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == u"p") {
                        if (!paragraphs.isEmpty())
                            paragraphs += u'\n';
                        // Formatted pieces of a paragraph sit in child elements; without this
                        // option the parser would stop with an error at the first of them.
                        paragraphs += x.readElementText(QXmlStreamReader::IncludeChildElements);
                    }
                }
                if (type.isEmpty() || type == u"string")
                    text = paragraphs;
                for (int i = 0; i < times; ++i)
                    row << text;
            }
            while (!row.isEmpty() && row.back().isEmpty())
                row.removeLast();
            for (int i = 0; i < (row.isEmpty() ? qMin(repeat, 1) : repeat); ++i)
                out.rows.push_back(row);
        }
    }
    // Tested before the missing sheet, so a damaged or absent content part is reported as such.
    // The document is parsed to its end, and an error behind the wanted table fails the read too.
    if (x.hasError()) {
        out.error = x.errorString();
        return out;
    }
    if (!found) {
        out.error = s("The workbook has no sheet \"%1\"").arg(sheet);
        return out;
    }
    // Blank rows after the last filled one are dropped; those between filled rows stay.
    while (!out.rows.empty() && out.rows.back().isEmpty())
        out.rows.pop_back();
    out.ok = true;
    return out;
}

// --- .csv --------------------------------------------------------------------------------

constexpr char16_t unreadable_mark = 0xFFFD;

// The file's text: UTF-8 or UTF-16 by their byte-order mark, else UTF-8 when the bytes are
// UTF-8 (or mostly: multi-byte characters with a few bytes that are none), else the
// installation's code page. A byte that the chosen encoding does not read becomes U+FFFD, so
// that its row is refused rather than read with a character changed.
QString decoded(const QByteArray& bytes, const QString& code_page, QString& encoding)
{
    // The byte-order mark is cut off before decoding, because with this flag it would be kept as a
    // character at the front of the first cell.
    const auto with = [&](QStringDecoder::Encoding e, const char* name, qsizetype bom) {
        encoding = QString::fromLatin1(name);
        QStringDecoder d(e, QStringDecoder::Flag::ConvertInitialBom);
        return QString(d(bytes.mid(bom)));
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return with(QStringDecoder::Utf8, "UTF-8", 3);
    if (bytes.startsWith("\xFF\xFE"))
        return with(QStringDecoder::Utf16LE, "UTF-16", 2);
    if (bytes.startsWith("\xFE\xFF"))
        return with(QStringDecoder::Utf16BE, "UTF-16", 2);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(bytes);
    // One properly read character beyond ASCII is enough to settle on UTF-8. A single byte FC for
    // a u with umlaut reads only as the mark, so such a file goes on to the code page.
    if (!utf8.hasError() || std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F && c != unreadable_mark; })) {
        encoding = QStringLiteral("UTF-8");
        return text;
    }
    const xbase::code_page& page = xbase::code_page::by_name(code_page);
    encoding = page.name();
    QString out = page.decode(bytes);
    for (QChar& c : out)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)   // a byte the page has no character for
            c = QChar(unreadable_mark);
    return out;
}

// Comma- or semicolon-separated text (whichever the first line holds more of) in the
// encoding `decoded` recognises, with double quotes around cells that hold a separator, a
// quote (doubled) or a line end.
workbook_sheet read_csv(const QString& file, const QString& code_page)
{
    workbook_sheet out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = f.errorString();
        return out;
    }
    const QString text = decoded(f.readAll(), code_page, out.encoding);
    const QString first = text.section(u'\n', 0, 0);
    // A tie goes to the comma: "a;b;c,d" holds two semicolons against one comma and is split at
    // semicolons.
    const QChar sep = first.count(u';') > first.count(u',') ? u';' : u',';
    QStringList row;
    QString cell;
    // The second flag tells that the current row has begun, even if its cells are still empty; the
    // end of the file needs it.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote stands for one, and the step forward skips its second half: "a
            // ""b""" in the file becomes a "b" in the cell.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"' && cell.isEmpty()) {
            quoted = true;  // only at a cell's start; a quote within a cell is a character
            any = true;
        } else if (c == sep) {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end, and so does a CR alone. Inside quotes neither gets
            // here, so a cell may run over several lines.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            row << cell;
            cell.clear();
            out.rows.push_back(row);
            row.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    // Adds a last line that has no line end. After a final line end nothing has begun, so no extra
    // row appears.
    if (any || !cell.isEmpty()) {
        row << cell;
        out.rows.push_back(row);
    }
    for (size_t i = 0; i < out.rows.size(); ++i) {
        QStringList& r = out.rows[i];
        while (!r.isEmpty() && r.back().isEmpty())
            r.removeLast();
        // The row stays in the result and its number, counted from 1, is reported. Blank rows
        // count, but a quoted cell over several lines is still one row.
        if (std::any_of(r.begin(), r.end(), [](const QString& c) { return c.contains(QChar(unreadable_mark)); }))
            out.unreadable.push_back(int(i) + 1);
    }
    out.ok = true;
    return out;
}

}  // namespace

// The suffix is compared in lower case, and a name with any other suffix or none is tried as
// .xlsx. The sheet name means nothing for separated text, and the code page matters only there.
workbook_sheet read_workbook_sheet(const QString& file, const QString& sheet, const QString& code_page)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == u"xls")
        return read_xls(file, sheet);
    if (suffix == u"ods")
        return read_ods(file, sheet);
    if (suffix == u"csv" || suffix == u"txt")
        return read_csv(file, code_page);
    return read_xlsx(file, sheet);
}

}  // namespace engines::common
