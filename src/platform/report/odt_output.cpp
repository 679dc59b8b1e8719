/*
 * Writes rendered pages as an OpenDocument text in which each page with texts is one table whose
 * columns and rows reproduce the positions of its texts. odt_output::write collects the pages and
 * builds an odt_document from them; its constructor measures the tables and names the styles, and
 * content() and styles() then only write out what it gathered. Styles are shared through maps
 * keyed by their properties, so a table finds its styles again by the same keys. The document
 * keeps pointers to page items, so the pages must outlive it. The finished XML goes into a zip
 * archive at a temporary path, which is committed once the archive has closed without error.
 */
#include "platform/report/odt_output.h"

#include <cmath>
#include <map>

#include <QXmlStreamWriter>

#include <zip.h>

#include "platform/report/cell_grid.h"
#include "platform/report/part_file.h"
#include "platform/report/report_job.h"

namespace report {

namespace {

// Elements and attributes are written with these URIs; QXmlStreamWriter puts in the prefix that
// writeNamespace bound to the same URI, and makes one up for a URI that was not bound.
const QString ns_office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString ns_style = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString ns_text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString ns_table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString ns_fo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString ns_svg = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
const QString ns_manifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
// Used for both the mimetype entry and the manifest's root entry, which have to agree.
const QString odt_type = QStringLiteral("application/vnd.oasis.opendocument.text");

// Lengths are worked in twips (1/1440 inch) and written as points, which two decimals hold
// exactly: the word processor then adds up the rows of a page as the layout placed them.
int twips(int units) { return int(std::lround(units * 0.144)); }
// One twip is 0.05 pt, hence the two decimals: the default margin of 3937 units is 567 twips and
// is written as "28.35pt".
QString pt(int tw) { return QString::number(tw / 20.0, 'f', 2) + QStringLiteral("pt"); }
constexpr int end_line = 20;  // the line after the last table: 1 point

// The key under which texts share a character style, for instance "Arial|10|1000|#000000" for bold
// black Arial. It has to cover every item property that content() writes into a text style: texts
// with equal keys get the style of the first one, so a property left out here would be lost for
// the others.
QString font_key(const page_item& it)
{
    const font_spec& f = it.font;
    return QStringLiteral("%1|%2|%3%4%5%6|%7")
        .arg(f.family)
        .arg(f.size)
        .arg(int(f.bold))
        .arg(int(f.italic))
        .arg(int(f.underline))
        .arg(int(f.strikeout))
        .arg(it.color.name());
}

// One rendered page as a table: its columns and rows in twips.
struct page_table {
    const page* p = nullptr;
    grid_sheet grid;
    int master = 0;       // index of its page setup
    int margin_left = 0;  // from the left margin to the first column
    int margin_top = 0;   // from the top margin to the first row
    // Both stay empty for a page without texts; content() and table() test columns for that.
    std::vector<int> columns, rows;
    // Runs parallel to grid.cells, so one index serves both.
    std::vector<QString> paragraphs;  // paragraph style of each cell
};

// Turns one page into column widths, row heights and the offsets of the table from the page
// margins. Each edge is converted to twips before the subtraction, so that rounding does not add
// up: edges at 0, 1003, 2006 and 3009 units become 0, 144, 289 and 433, giving widths of 144, 145
// and 144, where rounding each width alone would give 432 in total.
page_table table_of(const page& p, int master)
{
    page_table t;
    t.p = &p;
    t.master = master;
    // A span of one page gives the grid of just this page. It is laid over the caller's page
    // rather than a copy, since cells refer to their items by pointer.
    t.grid = std::move(cell_grid::build(std::span<const page>(&p, 1), true).front());
    const page_setup& s = p.setup;
    const grid_sheet& g = t.grid;
    if (g.rows == 0 || g.column_x.empty())
        return t;
    const int left = twips(s.left), right = twips(s.width - s.right);
    const int top = twips(s.top), bottom = twips(s.height - s.bottom);
    // Clamped at 0: a text left of the margin does not pull the table out of the printable area.
    t.margin_left = std::max(0, twips(g.column_x.front()) - left);
    for (size_t c = 0; c + 1 < g.column_x.size(); ++c)
        t.columns.push_back(std::max(1, twips(g.column_x[c + 1]) - twips(g.column_x[c])));
    // The last column has no right neighbour and runs to the right margin. On the default page
    // that margin lies at 11339 twips, so a last column starting at 10080 is 1259 wide. The
    // minimum of 144 twips (0.1 inch) covers a column that starts close to the margin or beyond
    // it.
    t.columns.push_back(std::max(144, right - twips(g.column_x.back())));
    t.margin_top = std::max(0, twips(g.row_top.front()) - top);
    for (int r = 0; r + 1 < g.rows; ++r)
        t.rows.push_back(std::max(1, twips(g.row_top[size_t(r + 1)]) - twips(g.row_top[size_t(r)])));
    // The last row ends with its texts, inside the bottom margin by the height of the empty
    // line a word processor keeps after the document's last table (else it makes a page of
    // that line alone).
    const int last_top = twips(g.row_top.back());
    // The reserve of 22 twips comes off even where the row ends well above the margin: a row from
    // 15000 to 15240 becomes 218 high. At least 20 twips (1 point) remain.
    t.rows.push_back(std::max(20, std::min(twips(g.row_bottom.back()), bottom) - last_top - end_line - 2));
    return t;
}

// Names run "Standard", "Standard2", "Standard3". styles() defines the master pages under these
// names and content() refers to them, so both have to take the name from here.
QString master_name(int i) { return i == 0 ? QStringLiteral("Standard") : QStringLiteral("Standard%1").arg(i + 1); }

// A family name with blanks needs quotes in the font-family attribute: Times New Roman is written
// as 'Times New Roman'.
QString quoted_family(const QString& f) { return f.contains(u' ') ? u'\'' + f + u'\'' : f; }

// Text of a paragraph: runs of blanks, tabs and line ends as the format writes them (it
// folds plain white space), characters XML cannot carry left out.
void write_text(QXmlStreamWriter& w, const QString& s)
{
    // Collects plain characters until an element has to be written; flush() must run before each
    // such element, or the text would end up behind it.
    QString run;
    // True at the start of the text and after a line end, where a plain blank would be dropped by
    // the reader.
    bool line_start = true;
    auto flush = [&] {
        if (!run.isEmpty())
            w.writeCharacters(run);
        run.clear();
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u' ') {
            // Within a line the first blank of a run stays a character and the rest become one
            // text:s element: "a   b" gives "a ", an element with count 2, then "b". At the start
            // of a line all three would go into the element.
            qsizetype n = 1;
            while (i + n < s.size() && s[i + n] == u' ')
                ++n;
            // Leaves i on the last blank of the run; the loop's own increment then moves past it.
            i += n - 1;
            if (!line_start) {
                run += u' ';
                --n;
            }
            if (n > 0) {
                flush();
                w.writeEmptyElement(ns_text, QStringLiteral("s"));
                // The count is left out for a single blank, which is the format's default.
                if (n > 1)
                    w.writeAttribute(ns_text, QStringLiteral("c"), QString::number(n));
            }
        } else if (c == u'\t') {
            flush();
            w.writeEmptyElement(ns_text, QStringLiteral("tab"));
        } else if (c == u'\n') {
            flush();
            w.writeEmptyElement(ns_text, QStringLiteral("line-break"));
            line_start = true;
            // Skips the reset at the end of the loop, so that blanks after the break still count
            // as leading.
            continue;
        } else if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) {
            // A carriage return fails the test above and is dropped, so "\r\n" gives one line
            // break.
            run += c;
        }
        line_start = false;
    }
    flush();
}

// The document between the rendered pages and its XML parts. The constructor does all the
// measuring and naming; the const methods afterwards look styles up with at(), which throws for a
// key the constructor did not register.
class odt_document {
public:
    explicit odt_document(const std::vector<page>& pages)
    {
        for (const page& p : pages) {
            // Pages with equal setups share one master page; the index found here links the table
            // to its entry in setups_.
            int m = 0;
            while (m < int(setups_.size()) && !(setups_[size_t(m)] == p.setup))
                ++m;
            if (m == int(setups_.size()))
                setups_.push_back(p.setup);
            tables_.push_back(table_of(p, m));
            // The reference holds for this pass only: the next push_back may move the tables.
            page_table& t = tables_.back();
            for (const grid_cell& c : t.grid.cells) {
                // A right-aligned or centred text ends where its element ends, not at the
                // edge of the last column it spans.
                const page_item& it = *c.item;
                // A left-aligned text keeps margin 0, so all of them share one paragraph style.
                int margin = 0;
                if (it.align != alignment::left) {
                    // Adds up the widths as they will be written, minimums included, to get the
                    // right edge of the last spanned column. With that edge at 5000 twips and the
                    // element ending at 4700, the paragraph gets a right margin of 300, written as
                    // "15.00pt".
                    int right = twips(t.grid.column_x.front());
                    for (int k = 0; k < c.column + c.span; ++k)
                        right += t.columns[size_t(k)];
                    margin = std::max(0, right - twips(it.rect.left() + it.rect.width()));
                }
                const auto key = std::make_pair(int(it.align), margin);
                auto found = paragraph_styles_.find(key);
                // The name takes its number from the map's size before the insertion, so styles
                // count P1, P2, P3 without gaps.
                if (found == paragraph_styles_.end())
                    found = paragraph_styles_.emplace(key, QStringLiteral("P%1").arg(paragraph_styles_.size() + 1)).first;
                // One entry for each cell, in the order of grid.cells; table() reads both with the
                // same index.
                t.paragraphs.push_back(found->second);
            }
            for (const grid_cell& c : t.grid.cells) {
                const QString key = font_key(*c.item);
                // Keeps a pointer to the first item with this key, not a copy; content() reads the
                // font and colour through it later.
                if (!text_styles_.contains(key))
                    text_styles_.emplace(key, std::make_pair(QStringLiteral("T%1").arg(text_styles_.size() + 1), c.item));
                ++family_use_[c.item->font.family];
            }
            // For a height already known emplace changes nothing and the new name is discarded, so
            // rows of equal height share a style across pages.
            for (int h : tables_.back().rows)
                row_styles_.emplace(h, QStringLiteral("R%1").arg(row_styles_.size() + 1));
        }
        // the font most texts use is the document's default
        default_font_ = QStringLiteral("Arial");
        // Only a strictly higher count replaces the choice, so on a tie the family that sorts
        // first wins. Without any text Arial stays.
        int most = 0;
        for (const auto& [family, n] : family_use_)
            if (n > most) {
                most = n;
                default_font_ = family;
            }
    }

    // Writes content.xml: first the automatic styles, then the body that refers to them. The names
    // carry the page's number counted from 1 (Tab1, Tab1.C1, PB2), and table() has to build them
    // in the same way.
    QByteArray content() const
    {
        QByteArray out;
        QXmlStreamWriter w(&out);
        start(w, QStringLiteral("document-content"));
        w.writeStartElement(ns_office, QStringLiteral("automatic-styles"));
        for (size_t i = 0; i < tables_.size(); ++i) {
            const page_table& t = tables_[i];
            if (t.columns.empty()) {
                // A page without texts has no table to carry the page break, so a paragraph style
                // with the master page takes its place.
                style(w, QStringLiteral("PB%1").arg(i + 1), QStringLiteral("paragraph"), master_name(t.master));
                w.writeEndElement();
                continue;
            }
            int width = 0;
            for (int c : t.columns)
                width += c;
            // The master page in the style makes the word processor start a new page before the
            // table. This is what separates the pages, also where two in a row have the same
            // setup.
            style(w, QStringLiteral("Tab%1").arg(i + 1), QStringLiteral("table"), master_name(t.master));
            w.writeEmptyElement(ns_style, QStringLiteral("table-properties"));
            w.writeAttribute(ns_style, QStringLiteral("width"), pt(width));
            // Left alignment with an explicit width and margin keeps the table at its measured
            // place instead of stretching it between the page margins.
            w.writeAttribute(ns_table, QStringLiteral("align"), QStringLiteral("left"));
            w.writeAttribute(ns_fo, QStringLiteral("margin-left"), pt(t.margin_left));
            w.writeAttribute(ns_fo, QStringLiteral("margin-top"), pt(t.margin_top));
            w.writeAttribute(ns_fo, QStringLiteral("margin-bottom"), pt(0));
            w.writeEndElement();
            for (size_t c = 0; c < t.columns.size(); ++c) {
                style(w, QStringLiteral("Tab%1.C%2").arg(i + 1).arg(c + 1), QStringLiteral("table-column"));
                w.writeEmptyElement(ns_style, QStringLiteral("table-column-properties"));
                w.writeAttribute(ns_style, QStringLiteral("column-width"), pt(t.columns[c]));
                w.writeEndElement();
            }
        }
        for (const auto& [h, name] : row_styles_) {
            style(w, name, QStringLiteral("table-row"));
            w.writeEmptyElement(ns_style, QStringLiteral("table-row-properties"));
            w.writeAttribute(ns_style, QStringLiteral("row-height"), pt(h));
            // Fixes the height. A row that grew with its text would push down the rows below it
            // and could carry the last ones over to another page.
            w.writeAttribute(ns_style, QStringLiteral("use-optimal-row-height"), QStringLiteral("false"));
            w.writeAttribute(ns_fo, QStringLiteral("keep-together"), QStringLiteral("always"));
            w.writeEndElement();
        }
        style(w, QStringLiteral("Cell"), QStringLiteral("table-cell"));
        w.writeEmptyElement(ns_style, QStringLiteral("table-cell-properties"));
        // Cells have neither padding nor border, because either would shift the text away from the
        // measured column and row edges.
        w.writeAttribute(ns_fo, QStringLiteral("padding"), pt(0));
        w.writeAttribute(ns_fo, QStringLiteral("border"), QStringLiteral("none"));
        w.writeAttribute(ns_style, QStringLiteral("vertical-align"), QStringLiteral("top"));
        w.writeEndElement();
        style(w, QStringLiteral("PEnd"), QStringLiteral("paragraph"));
        w.writeEmptyElement(ns_style, QStringLiteral("paragraph-properties"));
        // Line height and font size are both set to 1 point, so that the closing paragraph fits
        // the space table_of took off the last row.
        w.writeAttribute(ns_fo, QStringLiteral("line-height"), pt(end_line));
        w.writeAttribute(ns_fo, QStringLiteral("margin-top"), pt(0));
        w.writeAttribute(ns_fo, QStringLiteral("margin-bottom"), pt(0));
        w.writeEmptyElement(ns_style, QStringLiteral("text-properties"));
        w.writeAttribute(ns_fo, QStringLiteral("font-size"), pt(end_line));
        w.writeEndElement();
        for (const auto& [key, name] : paragraph_styles_) {
            // The key holds the alignment as an int; this turns it back into the enum value.
            const auto align = alignment(key.first);
            style(w, name, QStringLiteral("paragraph"));
            w.writeEmptyElement(ns_style, QStringLiteral("paragraph-properties"));
            // Start and end stand for left and right in text that runs from left to right.
            w.writeAttribute(ns_fo, QStringLiteral("text-align"), align == alignment::right    ? QStringLiteral("end")
                                                                  : align == alignment::center ? QStringLiteral("center")
                                                                                               : QStringLiteral("start"));
            w.writeAttribute(ns_fo, QStringLiteral("margin-top"), pt(0));
            w.writeAttribute(ns_fo, QStringLiteral("margin-bottom"), pt(0));
            w.writeAttribute(ns_fo, QStringLiteral("margin-right"), pt(key.second));
            w.writeEndElement();
        }
        for (const auto& [key, style_item] : text_styles_) {
            // The first item with this key stands for all the texts that use the style.
            const page_item& it = *style_item.second;
            style(w, style_item.first, QStringLiteral("text"));
            w.writeEmptyElement(ns_style, QStringLiteral("text-properties"));
            w.writeAttribute(ns_style, QStringLiteral("font-name"), it.font.family);
            w.writeAttribute(ns_fo, QStringLiteral("font-family"), quoted_family(it.font.family));
            // Format 'g' leaves out trailing zeros: 10 becomes "10pt" and 10.5 becomes "10.5pt".
            w.writeAttribute(ns_fo, QStringLiteral("font-size"), QString::number(it.font.size, 'g', 6) + QStringLiteral("pt"));
            w.writeAttribute(ns_fo, QStringLiteral("font-weight"), it.font.bold ? QStringLiteral("bold") : QStringLiteral("normal"));
            w.writeAttribute(ns_fo, QStringLiteral("font-style"), it.font.italic ? QStringLiteral("italic") : QStringLiteral("normal"));
            // The underline attributes are left out altogether for plain text, since no other
            // style here sets one that would have to be undone.
            if (it.font.underline) {
                w.writeAttribute(ns_style, QStringLiteral("text-underline-style"), QStringLiteral("solid"));
                w.writeAttribute(ns_style, QStringLiteral("text-underline-width"), QStringLiteral("auto"));
                w.writeAttribute(ns_style, QStringLiteral("text-underline-color"), QStringLiteral("font-color"));
            }
            if (it.font.strikeout)
                w.writeAttribute(ns_style, QStringLiteral("text-line-through-style"), QStringLiteral("solid"));
            w.writeAttribute(ns_fo, QStringLiteral("color"), it.color.name());
            w.writeEndElement();
        }
        w.writeEndElement();  // automatic-styles

        w.writeStartElement(ns_office, QStringLiteral("body"));
        w.writeStartElement(ns_office, QStringLiteral("text"));
        // Passes the page number from 1, matching the i + 1 in the style names above.
        for (size_t i = 0; i < tables_.size(); ++i)
            table(w, tables_[i], int(i + 1));
        // The paragraph after the last table, in the small style that keeps it on the same page.
        w.writeEmptyElement(ns_text, QStringLiteral("p"));
        w.writeAttribute(ns_text, QStringLiteral("style-name"), QStringLiteral("PEnd"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();  // document-content
        w.writeEndDocument();
        return out;
    }

    // Writes styles.xml: the default paragraph style, and for each distinct page setup a page
    // layout with the master page that uses it. content() names these master pages, so both parts
    // have to come from the same object.
    QByteArray styles() const
    {
        QByteArray out;
        QXmlStreamWriter w(&out);
        start(w, QStringLiteral("document-styles"));
        w.writeStartElement(ns_office, QStringLiteral("styles"));
        w.writeStartElement(ns_style, QStringLiteral("default-style"));
        w.writeAttribute(ns_style, QStringLiteral("family"), QStringLiteral("paragraph"));
        // Zero margins by default, so that a paragraph adds no height of its own to a row.
        w.writeEmptyElement(ns_style, QStringLiteral("paragraph-properties"));
        w.writeAttribute(ns_fo, QStringLiteral("margin-top"), pt(0));
        w.writeAttribute(ns_fo, QStringLiteral("margin-bottom"), pt(0));
        w.writeEmptyElement(ns_style, QStringLiteral("text-properties"));
        w.writeAttribute(ns_style, QStringLiteral("font-name"), default_font_);
        w.writeAttribute(ns_fo, QStringLiteral("font-family"), quoted_family(default_font_));
        w.writeAttribute(ns_fo, QStringLiteral("font-size"), QStringLiteral("10pt"));
        w.writeEndElement();
        w.writeEndElement();  // styles
        w.writeStartElement(ns_office, QStringLiteral("automatic-styles"));
        for (size_t m = 0; m < setups_.size(); ++m) {
            const page_setup& s = setups_[m];
            w.writeStartElement(ns_style, QStringLiteral("page-layout"));
            // The layout is named "pm" with the index from 1; the master page of the same index
            // refers to it below.
            w.writeAttribute(ns_style, QStringLiteral("name"), QStringLiteral("pm%1").arg(m + 1));
            w.writeEmptyElement(ns_style, QStringLiteral("page-layout-properties"));
            w.writeAttribute(ns_fo, QStringLiteral("page-width"), pt(twips(s.width)));
            w.writeAttribute(ns_fo, QStringLiteral("page-height"), pt(twips(s.height)));
            // Only states the orientation. Width and height are already those of the page as it
            // lies and are not swapped; a square page counts as portrait.
            w.writeAttribute(ns_style, QStringLiteral("print-orientation"),
                             s.width > s.height ? QStringLiteral("landscape") : QStringLiteral("portrait"));
            w.writeAttribute(ns_fo, QStringLiteral("margin-top"), pt(twips(s.top)));
            w.writeAttribute(ns_fo, QStringLiteral("margin-bottom"), pt(twips(s.bottom)));
            w.writeAttribute(ns_fo, QStringLiteral("margin-left"), pt(twips(s.left)));
            w.writeAttribute(ns_fo, QStringLiteral("margin-right"), pt(twips(s.right)));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeStartElement(ns_office, QStringLiteral("master-styles"));
        for (size_t m = 0; m < setups_.size(); ++m) {
            w.writeEmptyElement(ns_style, QStringLiteral("master-page"));
            w.writeAttribute(ns_style, QStringLiteral("name"), master_name(int(m)));
            w.writeAttribute(ns_style, QStringLiteral("page-layout-name"), QStringLiteral("pm%1").arg(m + 1));
        }
        w.writeEndElement();
        w.writeEndElement();  // document-styles
        w.writeEndDocument();
        return out;
    }

    // Lists the package's parts with their media types. It is static because the list is the same
    // whatever the pages hold.
    static QByteArray manifest()
    {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        // A namespace written before the start element is declared on that element, here the root.
        w.writeNamespace(ns_manifest, QStringLiteral("manifest"));
        w.writeStartElement(ns_manifest, QStringLiteral("manifest"));
        w.writeAttribute(ns_manifest, QStringLiteral("version"), QStringLiteral("1.2"));
        const std::pair<QString, QString> entries[] = {{QStringLiteral("/"), odt_type},
                                                       {QStringLiteral("content.xml"), QStringLiteral("text/xml")},
                                                       {QStringLiteral("styles.xml"), QStringLiteral("text/xml")}};
        for (const auto& [path, type] : entries) {
            w.writeEmptyElement(ns_manifest, QStringLiteral("file-entry"));
            w.writeAttribute(ns_manifest, QStringLiteral("full-path"), path);
            // The entry "/" stands for the package as a whole and carries the format version; the
            // single parts do not.
            if (path == u"/")
                w.writeAttribute(ns_manifest, QStringLiteral("version"), QStringLiteral("1.2"));
            w.writeAttribute(ns_manifest, QStringLiteral("media-type"), type);
        }
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

private:
    // The root element with the namespaces and the fonts the document uses.
    void start(QXmlStreamWriter& w, const QString& root) const
    {
        // The bindings have to come before the root element opens, so that they are declared there
        // and hold for the whole part.
        w.writeStartDocument();
        w.writeNamespace(ns_office, QStringLiteral("office"));
        w.writeNamespace(ns_style, QStringLiteral("style"));
        w.writeNamespace(ns_text, QStringLiteral("text"));
        w.writeNamespace(ns_table, QStringLiteral("table"));
        w.writeNamespace(ns_fo, QStringLiteral("fo"));
        w.writeNamespace(ns_svg, QStringLiteral("svg"));
        w.writeStartElement(ns_office, root);
        w.writeAttribute(ns_office, QStringLiteral("version"), QStringLiteral("1.2"));
        fonts(w);
    }

    // Opens a style:style element; the caller writes its properties and closes it.
    static void style(QXmlStreamWriter& w, const QString& name, const QString& family, const QString& master = {})
    {
        // The start element stays open so that callers can nest property elements in it; each call
        // therefore needs its own writeEndElement.
        w.writeStartElement(ns_style, QStringLiteral("style"));
        w.writeAttribute(ns_style, QStringLiteral("name"), name);
        w.writeAttribute(ns_style, QStringLiteral("family"), family);
        // Only table and paragraph styles that begin a page pass a master; on other styles the
        // attribute is left out.
        if (!master.isEmpty())
            w.writeAttribute(ns_style, QStringLiteral("master-page-name"), master);
    }

    // Declares every family in use. Both XML parts get the same list, because a style's font-name
    // refers to a declaration in its own part.
    void fonts(QXmlStreamWriter& w) const
    {
        w.writeStartElement(ns_office, QStringLiteral("font-face-decls"));
        std::map<QString, int> families = family_use_;
        // Adds the default family when no text uses it, as in a document of empty pages; an
        // existing entry stays as it is.
        families.emplace(default_font_, 0);
        for (const auto& [family, n] : families) {
            w.writeEmptyElement(ns_style, QStringLiteral("font-face"));
            w.writeAttribute(ns_style, QStringLiteral("name"), family);
            w.writeAttribute(ns_svg, QStringLiteral("font-family"), quoted_family(family));
        }
        w.writeEndElement();
    }

    // Writes page n as a table, walking the grid row by row and column by column and emitting an
    // empty cell where no text starts.
    void table(QXmlStreamWriter& w, const page_table& t, int n) const
    {
        if (t.columns.empty()) {  // a page without texts stays a page
            w.writeEmptyElement(ns_text, QStringLiteral("p"));
            w.writeAttribute(ns_text, QStringLiteral("style-name"), QStringLiteral("PB%1").arg(n));
            return;
        }
        w.writeStartElement(ns_table, QStringLiteral("table"));
        w.writeAttribute(ns_table, QStringLiteral("name"), QStringLiteral("Page%1").arg(n));
        w.writeAttribute(ns_table, QStringLiteral("style-name"), QStringLiteral("Tab%1").arg(n));
        for (size_t c = 0; c < t.columns.size(); ++c) {
            w.writeEmptyElement(ns_table, QStringLiteral("table-column"));
            w.writeAttribute(ns_table, QStringLiteral("style-name"), QStringLiteral("Tab%1.C%2").arg(n).arg(c + 1));
        }
        // Index of the next text to place. It moves forward only, so the cells must come sorted by
        // row and then column: one out of order would never match and would hold back all the
        // texts after it.
        size_t next = 0;
        const std::vector<grid_cell>& cells = t.grid.cells;
        for (int r = 0; r < t.grid.rows; ++r) {
            w.writeStartElement(ns_table, QStringLiteral("table-row"));
            // The constructor registered every row height, so the lookup finds its style.
            w.writeAttribute(ns_table, QStringLiteral("style-name"), row_styles_.at(t.rows[size_t(r)]));
            for (int c = 0; c < int(t.columns.size()); ++c) {
                w.writeStartElement(ns_table, QStringLiteral("table-cell"));
                w.writeAttribute(ns_table, QStringLiteral("style-name"), QStringLiteral("Cell"));
                int covered = 0;
                if (next < cells.size() && cells[next].row == r && cells[next].column == c) {
                    const page_item& it = *cells[next].item;
                    // Number of further columns the text spans. The attribute below has to be
                    // written before any child element, while the start tag is still open.
                    covered = cells[next].span - 1;
                    if (covered > 0)
                        w.writeAttribute(ns_table, QStringLiteral("number-columns-spanned"), QString::number(covered + 1));
                    w.writeAttribute(ns_office, QStringLiteral("value-type"), QStringLiteral("string"));
                    w.writeStartElement(ns_text, QStringLiteral("p"));
                    // Moves on to the next text; the item and its span were read above, before the
                    // step.
                    w.writeAttribute(ns_text, QStringLiteral("style-name"), t.paragraphs[next++]);
                    w.writeStartElement(ns_text, QStringLiteral("span"));
                    w.writeAttribute(ns_text, QStringLiteral("style-name"), text_styles_.at(font_key(it)).first);
                    write_text(w, it.text);
                    w.writeEndElement();
                    w.writeEndElement();
                }
                w.writeEndElement();
                // Each spanned column still needs a placeholder, and c moves along with it. With 5
                // columns and a text spanning 3 from column 1, columns 2 and 3 are written as
                // covered and the outer loop goes on at column 4, so every row comes to 5 cells.
                for (; covered > 0; --covered, ++c)
                    w.writeEmptyElement(ns_table, QStringLiteral("covered-table-cell"));
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }

    // A page_table's master is an index into this list.
    std::vector<page_setup> setups_;
    // In page order, one for each page; the position gives the number in the style and table
    // names.
    std::vector<page_table> tables_;
    std::map<QString, std::pair<QString, const page_item*>> text_styles_;  // by font_key
    std::map<int, QString> row_styles_;                                     // by height
    std::map<std::pair<int, int>, QString> paragraph_styles_;               // by alignment, right margin
    std::map<QString, int> family_use_;
    QString default_font_;
};

}  // namespace

// Builds all parts in memory first and opens the archive only afterwards, so a stopped or empty
// job returns before any output is created. Errors are reported in the result's error text, with
// written left unset by the early returns.
file_result odt_output::write(report_job& job, const options& o)
{
    file_result r;
    const std::vector<page> pages = job.collect(o.range, r);
    if (r.stopped || pages.empty())
        return r;
    // Holds pointers into the pages, which therefore stay alive in this function until the
    // document is done.
    const odt_document doc(pages);
    // These byte arrays have to live until zip_close: libzip does not copy the buffers it is given
    // and reads them only when the archive is closed.
    const QByteArray mimetype = odt_type.toLatin1();
    const QByteArray manifest = odt_document::manifest(), styles = doc.styles(), content = doc.content();

    part_file part(o.file);
    int err = 0;
    zip_t* z = zip_open(part.path().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
        r.error = QStringLiteral("%1: cannot be created").arg(o.file);
        return r;
    }
    // The media type comes first and uncompressed, so that readers recognise the file.
    const std::pair<const char*, const QByteArray*> entries[] = {
        {"mimetype", &mimetype}, {"META-INF/manifest.xml", &manifest}, {"styles.xml", &styles}, {"content.xml", &content}};
    for (const auto& [name, data] : entries) {
        // The last argument 0 leaves the ownership of the buffer with the QByteArray.
        zip_source_t* src = zip_source_buffer(z, data->constData(), zip_uint64_t(data->size()), 0);
        const zip_int64_t i = src ? zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8) : -1;
        // After a successful zip_file_add the archive owns the source; only after a failed one
        // must it be freed here.
        if (i < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(z);
            r.error = QStringLiteral("%1: the document could not be written").arg(o.file);
            return r;
        }
        // Compares addresses, not contents, to pick out the mimetype entry.
        if (data == &mimetype)
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    // The archive is actually written here, so a full disk, for example, shows up now. A failed
    // close leaves the handle open: the error text is read from it first, then zip_discard
    // releases it.
    if (zip_close(z) != 0) {
        r.error = QStringLiteral("%1: %2").arg(o.file, QString::fromUtf8(zip_strerror(z)));
        zip_discard(z);
        return r;
    }
    // Must come after zip_close, since before that the file at the temporary path does not hold
    // the archive yet.
    r.written = part.commit(&r.error);
    return r;
}

}  // namespace report
