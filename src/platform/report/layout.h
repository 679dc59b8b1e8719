// A report or label layout: page setup, bands and their elements, groups and the named
// queries a layout may select its own data with. Positions and sizes are in 1/10000 inch,
// relative to the top left corner of the element's band (x from the left margin).
//
// Stored as a JSON document (docs/report-layouts.md describes it); report layouts end in
// ".hqr", label layouts in ".hql". Layouts are data: they hold expressions for the sandboxed
// evaluator and SQL with bound parameters, never code.
#pragma once

#include <optional>
#include <stdexcept>
#include <vector>

#include <QColor>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace report {

class layout_error : public std::runtime_error {
public:
    explicit layout_error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

enum class band_type { title, page_header, column_header, group_header, detail, group_footer,
                       column_footer, page_footer, summary };
enum class element_type { line, rectangle, text, picture };
enum class pen_style { solid, dash, dot, none };
enum class alignment { left, right, center };
enum class total_type { none, sum, count, average, minimum, maximum };
enum class picture_scale { clip, fit, stretch };  // fit keeps the proportions

struct font_spec {
    QString family = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false, italic = false, underline = false, strikeout = false;
    friend bool operator==(const font_spec&, const font_spec&) = default;
};

struct pen_spec {
    QColor color = Qt::black;
    int width = 10;  // 1/10000 inch; 0 = the thinnest line the device draws
    pen_style style = pen_style::solid;
    friend bool operator==(const pen_spec&, const pen_spec&) = default;
};

struct element {
    QString id;  // unique within the layout
    element_type type = element_type::text;
    int x = 0, y = 0, width = 0, height = 0;
    // line, rectangle
    pen_spec pen;
    std::optional<QColor> fill;   // none = transparent
    int rounding = 0;             // rectangle corners, 0..99 (percent of the shorter side / 2)
    // text
    QString expression;           // of the evaluator
    QString picture_format;       // TRANSFORM picture, empty = the value's own text
    font_spec font;
    QColor color = Qt::black;
    std::optional<QColor> background;
    alignment align = alignment::left;
    total_type total = total_type::none;
    QString reset = QStringLiteral("report");  // "report", "page" or a group's name
    QString print_when;           // empty = always
    bool suppress_repeated = false;
    bool stretch = false;         // grows downwards with its text (and its band with it)
    // picture
    QString file_expression;
    picture_scale scale = picture_scale::fit;
    friend bool operator==(const element&, const element&) = default;
};

struct band {
    band_type type = band_type::detail;
    QString group;  // group header and footer: the group's name
    int height = 0;
    std::vector<element> elements;
    friend bool operator==(const band&, const band&) = default;
};

struct group {
    QString name;
    QString expression;
    bool new_page = false;  // each group starts on a new page
    friend bool operator==(const group&, const group&) = default;
};

// A query the layout runs for its own data: parameters are expressions whose values are
// bound in order to the "?" of the SQL.
struct named_query {
    QString name;
    QString sql;
    QStringList parameters;
    friend bool operator==(const named_query&, const named_query&) = default;
};

struct page_setup {
    int width = 82677, height = 116929;  // A4
    int left = 3937, top = 3937, right = 3937, bottom = 3937;
    friend bool operator==(const page_setup&, const page_setup&) = default;
};

// Labels: the detail band is one label; labels run across, then down.
struct label_setup {
    int across = 1;
    int width = 0;       // 0 = the printable width divided by across
    int column_gap = 0;
    int row_gap = 0;
    friend bool operator==(const label_setup&, const label_setup&) = default;
};

enum class layout_kind { report, label };

class layout {
public:
    static constexpr const char* report_extension = "hqr";
    static constexpr const char* label_extension = "hql";
    static constexpr int format_version = 1;

    layout_kind kind = layout_kind::report;
    QString title;
    // A setting of the designer kept with the layout: it shows where the selected element
    // stands, in inches and centimetres.
    bool curpos = false;
    page_setup page;
    label_setup labels;
    std::vector<group> groups;          // outermost first
    std::vector<named_query> queries;
    QString source;                     // a query's name: the detail runs over its rows
    // An expression giving a condition's text over the detail's fields (a filter a user
    // typed, as "p_this.filter"), evaluated once before the first page; the detail, its
    // groups and totals run over the rows it holds true for. Empty: every row.
    QString source_filter;
    std::vector<band> bands;

    // By extension (case-insensitive); anything else is a report.
    static layout_kind kind_of(const QString& path);

    // Throws layout_error with the file and what is wrong.
    static layout load(const QString& path);
    static layout from_json(const QByteArray& json);
    // Writes atomically (a partly written layout never replaces a good one).
    void save(const QString& path) const;
    QByteArray to_json() const;

    // Elements by unique id, wherever they sit.
    element* find(const QString& id);
    const element* find(const QString& id) const;
    band* band_of(const QString& id);
    // The band of that type (and group); created (empty, height 0) when missing.
    band& band_for(band_type type, const QString& group = {});
    const band* find_band(band_type type, const QString& group = {}) const;
    // Appends to the band; an empty id gets a new unique one. Throws layout_error when the id
    // is taken. Returns the stored element.
    element& add(band_type type, element e, const QString& group = {});
    element& add(band& b, element e);
    // Replaces the element of the same id; false when there is none.
    bool change(const element& e);
    bool remove(const QString& id);
    QString new_id() const;

    const group* find_group(const QString& name) const;
    const named_query* find_query(const QString& name) const;

    friend bool operator==(const layout&, const layout&) = default;

private:
    // The ids of every element, for add's check and the new ids: kept by add and remove,
    // made again when the bands were changed directly (their number or their elements').
    // A stored element's id is not rewritten in place (change keeps it).
    // New ids run on from a random start, so that a layout's ids stay unlike another's.
    struct id_index {
        QSet<QString> ids;
        size_t bands = 0, elements = 0;
        bool built = false;
        quint64 next = 0;
        bool started = false;
        friend bool operator==(const id_index&, const id_index&) { return true; }  // not the layout's data
    };
    mutable id_index index_;
    id_index& ids() const;
    // The next id of the run, taken or not.
    static QString next_id(id_index& index);
};

QString band_type_name(band_type t);

}  // namespace report
