/*
 * Turns a layout file into a layout and back, and edits the elements of its bands. load reads the
 * file and from_json checks the content, throwing layout_error at the first thing it cannot
 * accept; to_json and save go the other way, using the same name tables. The editing methods share
 * an index of element ids, which ids() rebuilds when its counts no longer match the bands. add and
 * remove keep that index in step themselves, so that a long series of edits does not rebuild it
 * each time.
 */
#include "platform/report/layout.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>

namespace report {

namespace {

// One row of a table that ties an enum value to its word in the file. Reading and writing use the
// same rows, so changing a word here makes files that hold the old one unreadable.
template <typename E>
struct name_of {
    E value;
    const char* name;
};

constexpr name_of<band_type> band_names[] = {
    {band_type::title, "title"},           {band_type::page_header, "page_header"},
    {band_type::column_header, "column_header"}, {band_type::group_header, "group_header"},
    {band_type::detail, "detail"},         {band_type::group_footer, "group_footer"},
    {band_type::column_footer, "column_footer"}, {band_type::page_footer, "page_footer"},
    {band_type::summary, "summary"},
};
constexpr name_of<element_type> element_names[] = {
    {element_type::line, "line"}, {element_type::rectangle, "rectangle"},
    {element_type::text, "text"}, {element_type::picture, "picture"},
};
constexpr name_of<pen_style> pen_names[] = {
    {pen_style::solid, "solid"}, {pen_style::dash, "dash"}, {pen_style::dot, "dot"}, {pen_style::none, "none"},
};
constexpr name_of<alignment> align_names[] = {
    {alignment::left, "left"}, {alignment::right, "right"}, {alignment::center, "center"},
};
constexpr name_of<total_type> total_names[] = {
    {total_type::none, "none"}, {total_type::sum, "sum"}, {total_type::count, "count"},
    {total_type::average, "average"}, {total_type::minimum, "minimum"}, {total_type::maximum, "maximum"},
};
constexpr name_of<picture_scale> scale_names[] = {
    {picture_scale::clip, "clip"}, {picture_scale::fit, "fit"}, {picture_scale::stretch, "stretch"},
};

// A value without a row gives a null string, which from_name would refuse when the file is read
// again; a new enum value therefore needs a row in its table.
template <typename E, size_t N>
QString to_name(const name_of<E> (&table)[N], E v)
{
    for (const auto& n : table)
        if (n.value == v)
            return QString::fromLatin1(n.name);
    return {};
}

// A missing or null entry takes the fallback, but a wrong one throws. The comparison is
// case-sensitive, and a value that is not a string reads as an empty text, so it is refused as
// unknown.
template <typename E, size_t N>
E from_name(const name_of<E> (&table)[N], const QJsonValue& j, E fallback, const char* what)
{
    if (j.isUndefined() || j.isNull())
        return fallback;
    const QString s = j.toString();
    for (const auto& n : table)
        if (s == QLatin1String(n.name))
            return n.value;
    throw layout_error(QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(what), s));
}

// Fractions are rounded, so 12.6 becomes 13. A number written in quotes is not converted but
// refused.
int to_int(const QJsonObject& o, const char* key, int fallback = 0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isDouble())
        throw layout_error(QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key)));
    return qRound(v.toDouble());
}

// HexRgb has the form #rrggbb, so any transparency of the colour is not stored.
QString colour_name(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

QColor to_colour(const QJsonValue& v, const QColor& fallback)
{
    if (v.isUndefined() || v.isNull())
        return fallback;
    QColor c = QColor::fromString(v.toString());
    if (!c.isValid())
        throw layout_error(QStringLiteral("unknown colour \"%1\"").arg(v.toString()));
    return c;
}

// No colour is a state of its own here, meaning no fill or no background. The black passed below
// is never used, because the missing and null cases have already returned.
std::optional<QColor> to_optional_colour(const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return to_colour(v, Qt::black);
}

QJsonObject pen_json(const pen_spec& p)
{
    return {{"color", colour_name(p.color)}, {"width", p.width}, {"style", to_name(pen_names, p.style)}};
}

// Starts from the default pen and replaces what the object holds, so an element without a "pen"
// entry, read as an empty object, gets the default pen.
pen_spec pen_from(const QJsonObject& o)
{
    pen_spec p;
    p.color = to_colour(o.value(QLatin1String("color")), p.color);
    p.width = to_int(o, "width", p.width);
    p.style = from_name(pen_names, o.value(QLatin1String("style")), p.style, "pen style");
    return p;
}

// Writes the place and size of any element, then just the fields that belong to its type. Values
// left over from another type, such as the pen of a text, are not stored and come back as
// defaults.
QJsonObject element_json(const element& e)
{
    QJsonObject o{{"id", e.id}, {"type", to_name(element_names, e.type)},
                  {"x", e.x}, {"y", e.y}, {"width", e.width}, {"height", e.height}};
    if (!e.print_when.isEmpty())
        o.insert(QLatin1String("print_when"), e.print_when);
    switch (e.type) {
    case element_type::line:
        o.insert(QLatin1String("pen"), pen_json(e.pen));
        break;
    case element_type::rectangle:
        o.insert(QLatin1String("pen"), pen_json(e.pen));
        // An explicit null stands for no fill; to_optional_colour reads it back as an empty
        // optional.
        o.insert(QLatin1String("fill"), e.fill ? QJsonValue(colour_name(*e.fill)) : QJsonValue());
        o.insert(QLatin1String("rounding"), e.rounding);
        break;
    case element_type::text: {
        o.insert(QLatin1String("expression"), e.expression);
        if (!e.picture_format.isEmpty())
            o.insert(QLatin1String("format"), e.picture_format);
        o.insert(QLatin1String("font"), QJsonObject{{"family", e.font.family}, {"size", e.font.size},
                                                    {"bold", e.font.bold}, {"italic", e.font.italic},
                                                    {"underline", e.font.underline},
                                                    {"strikeout", e.font.strikeout}});
        o.insert(QLatin1String("color"), colour_name(e.color));
        o.insert(QLatin1String("background"), e.background ? QJsonValue(colour_name(*e.background)) : QJsonValue());
        o.insert(QLatin1String("align"), to_name(align_names, e.align));
        // The reset goes into the file only along with a total, so the reset of an element without
        // one returns to its default after saving and loading.
        if (e.total != total_type::none) {
            o.insert(QLatin1String("total"), to_name(total_names, e.total));
            o.insert(QLatin1String("reset"), e.reset);
        }
        if (e.suppress_repeated)
            o.insert(QLatin1String("suppress_repeated"), true);
        if (e.stretch)
            o.insert(QLatin1String("stretch"), true);
        break;
    }
    case element_type::picture:
        o.insert(QLatin1String("file"), e.file_expression);
        o.insert(QLatin1String("scale"), to_name(scale_names, e.scale));
        break;
    }
    return o;
}

// Reads every field whatever the element's type, with defaults for those that are absent. A wrong
// word in a field the type does not use, such as an unknown "align" on a line, therefore still
// refuses the layout.
element element_from(const QJsonObject& o)
{
    element e;
    e.id = o.value(QLatin1String("id")).toString();
    e.type = from_name(element_names, o.value(QLatin1String("type")), element_type::text, "element type");
    e.x = to_int(o, "x");
    e.y = to_int(o, "y");
    e.width = to_int(o, "width");
    e.height = to_int(o, "height");
    // Zero is allowed as a size, and x and y may be negative.
    if (e.width < 0 || e.height < 0)
        throw layout_error(QStringLiteral("element \"%1\" has a negative size").arg(e.id));
    e.print_when = o.value(QLatin1String("print_when")).toString();
    e.pen = pen_from(o.value(QLatin1String("pen")).toObject());
    e.fill = to_optional_colour(o.value(QLatin1String("fill")));
    // Out-of-range values are pulled in rather than refused: 150 becomes 99 and -5 becomes 0.
    e.rounding = std::clamp(to_int(o, "rounding"), 0, 99);
    e.expression = o.value(QLatin1String("expression")).toString();
    e.picture_format = o.value(QLatin1String("format")).toString();
    const QJsonObject f = o.value(QLatin1String("font")).toObject();
    // Unlike the numbers read by to_int, a font entry of the wrong JSON type does not throw but
    // leaves the default in place.
    e.font.family = f.value(QLatin1String("family")).toString(e.font.family);
    e.font.size = f.value(QLatin1String("size")).toDouble(e.font.size);
    e.font.bold = f.value(QLatin1String("bold")).toBool();
    e.font.italic = f.value(QLatin1String("italic")).toBool();
    e.font.underline = f.value(QLatin1String("underline")).toBool();
    e.font.strikeout = f.value(QLatin1String("strikeout")).toBool();
    e.color = to_colour(o.value(QLatin1String("color")), e.color);
    e.background = to_optional_colour(o.value(QLatin1String("background")));
    e.align = from_name(align_names, o.value(QLatin1String("align")), e.align, "alignment");
    e.total = from_name(total_names, o.value(QLatin1String("total")), e.total, "total");
    e.reset = o.value(QLatin1String("reset")).toString(e.reset);
    e.suppress_repeated = o.value(QLatin1String("suppress_repeated")).toBool();
    e.stretch = o.value(QLatin1String("stretch")).toBool();
    e.file_expression = o.value(QLatin1String("file")).toString();
    e.scale = from_name(scale_names, o.value(QLatin1String("scale")), e.scale, "picture scale");
    return e;
}

}  // namespace

QString band_type_name(band_type t)
{
    return to_name(band_names, t);
}

// suffix() is the part after the last dot, without the dot. Any other extension, or none, counts
// as a report.
layout_kind layout::kind_of(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String(label_extension), Qt::CaseInsensitive) == 0
               ? layout_kind::label
               : layout_kind::report;
}

layout layout::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw layout_error(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    try {
        // The file's extension decides the kind and overrides the "kind" entry that from_json has
        // read; that entry counts only when from_json is called directly.
        layout l = from_json(f.readAll());
        l.kind = kind_of(path);
        return l;
    } catch (const layout_error& e) {
        // from_json knows no file, so the name is put in front of its message here. The failure to
        // open is thrown outside the try block and so does not get the name twice.
        throw layout_error(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), e.message()));
    }
}

// Reads the parts in the order in which they refer to each other: queries before the source that
// names one, groups before the bands that name them. Nothing is returned unless the whole text
// passes.
layout layout::from_json(const QByteArray& json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (doc.isNull())
        throw layout_error(QStringLiteral("not a layout (%1 at %2)").arg(err.errorString()).arg(err.offset));
    // Valid JSON that is not an object, such as an array, gives an empty object here and fails the
    // format test.
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String("hq-layout"))
        throw layout_error(QStringLiteral("not a layout (format is not \"hq-layout\")"));
    // A missing version reads as 0 and is accepted.
    if (root.value(QLatin1String("version")).toInt() > format_version)
        throw layout_error(QStringLiteral("layout version %1 is newer than this program reads")
                               .arg(root.value(QLatin1String("version")).toInt()));
    layout l;
    l.kind = root.value(QLatin1String("kind")).toString() == QLatin1String("label") ? layout_kind::label
                                                                                      : layout_kind::report;
    l.title = root.value(QLatin1String("title")).toString();
    l.curpos = root.value(QLatin1String("curpos")).toBool();
    const QJsonObject p = root.value(QLatin1String("page")).toObject();
    l.page.width = to_int(p, "width", l.page.width);
    l.page.height = to_int(p, "height", l.page.height);
    l.page.left = to_int(p, "left", l.page.left);
    l.page.top = to_int(p, "top", l.page.top);
    l.page.right = to_int(p, "right", l.page.right);
    l.page.bottom = to_int(p, "bottom", l.page.bottom);
    // Some printable area must be left: a width of 100 with margins of 60 and 40 is refused, since
    // nothing remains between them.
    if (l.page.width <= l.page.left + l.page.right || l.page.height <= l.page.top + l.page.bottom)
        throw layout_error(QStringLiteral("the page leaves no room inside its margins"));
    const QJsonObject lb = root.value(QLatin1String("labels")).toObject();
    // At least one label across, so a missing, zero or negative count becomes 1.
    l.labels.across = std::max(1, to_int(lb, "across", 1));
    l.labels.width = to_int(lb, "width");
    l.labels.column_gap = to_int(lb, "column_gap");
    l.labels.row_gap = to_int(lb, "row_gap");
    for (const QJsonValue& g : root.value(QLatin1String("groups")).toArray()) {
        const QJsonObject o = g.toObject();
        l.groups.push_back({o.value(QLatin1String("name")).toString(), o.value(QLatin1String("expression")).toString(),
                            o.value(QLatin1String("new_page")).toBool()});
    }
    for (const QJsonValue& q : root.value(QLatin1String("queries")).toArray()) {
        const QJsonObject o = q.toObject();
        named_query nq{o.value(QLatin1String("name")).toString(), o.value(QLatin1String("sql")).toString(), {}};
        for (const QJsonValue& a : o.value(QLatin1String("parameters")).toArray())
            nq.parameters << a.toString();
        l.queries.push_back(std::move(nq));
    }
    l.source = root.value(QLatin1String("source")).toString();
    l.source_filter = root.value(QLatin1String("source_filter")).toString();
    // Runs after the queries are read, because find_query searches them. An empty source is
    // allowed.
    if (!l.source.isEmpty() && !l.find_query(l.source))
        throw layout_error(QStringLiteral("source \"%1\" names no query of the layout").arg(l.source));
    // Collects ids over all bands, not per band, because find and remove look an element up by id
    // alone.
    QStringList ids;
    for (const QJsonValue& bv : root.value(QLatin1String("bands")).toArray()) {
        const QJsonObject o = bv.toObject();
        band b;
        b.type = from_name(band_names, o.value(QLatin1String("type")), band_type::detail, "band");
        b.group = o.value(QLatin1String("group")).toString();
        b.height = to_int(o, "height");
        // Only group bands must name a known group; on other bands the name is kept unchecked.
        if ((b.type == band_type::group_header || b.type == band_type::group_footer) && !l.find_group(b.group))
            throw layout_error(QStringLiteral("band names the unknown group \"%1\"").arg(b.group));
        for (const QJsonValue& ev : o.value(QLatin1String("elements")).toArray()) {
            element e = element_from(ev.toObject());
            if (e.id.isEmpty() || ids.contains(e.id))
                throw layout_error(QStringLiteral("element id \"%1\" is empty or not unique").arg(e.id));
            ids << e.id;
            b.elements.push_back(std::move(e));
        }
        l.bands.push_back(std::move(b));
    }
    return l;
}

// Leaves out optional parts that are empty or false, since from_json gives the same values when
// they are absent. The version written is the current one, whatever version the layout was read
// from.
QByteArray layout::to_json() const
{
    QJsonObject root{{"format", "hq-layout"}, {"version", format_version},
                     {"kind", kind == layout_kind::label ? "label" : "report"}};
    if (!title.isEmpty())
        root.insert(QLatin1String("title"), title);
    if (curpos)
        root.insert(QLatin1String("curpos"), true);
    root.insert(QLatin1String("page"), QJsonObject{{"width", page.width}, {"height", page.height},
                                                   {"left", page.left}, {"top", page.top},
                                                   {"right", page.right}, {"bottom", page.bottom}});
    // Label settings are stored for labels only; a report that has them loses them on saving.
    if (kind == layout_kind::label)
        root.insert(QLatin1String("labels"), QJsonObject{{"across", labels.across}, {"width", labels.width},
                                                         {"column_gap", labels.column_gap},
                                                         {"row_gap", labels.row_gap}});
    QJsonArray gs;
    for (const group& g : groups)
        gs.append(QJsonObject{{"name", g.name}, {"expression", g.expression}, {"new_page", g.new_page}});
    if (!gs.isEmpty())
        root.insert(QLatin1String("groups"), gs);
    QJsonArray qs;
    for (const named_query& q : queries)
        qs.append(QJsonObject{{"name", q.name}, {"sql", q.sql}, {"parameters", QJsonArray::fromStringList(q.parameters)}});
    if (!qs.isEmpty())
        root.insert(QLatin1String("queries"), qs);
    if (!source.isEmpty())
        root.insert(QLatin1String("source"), source);
    if (!source_filter.isEmpty())
        root.insert(QLatin1String("source_filter"), source_filter);
    QJsonArray bs;
    for (const band& b : bands) {
        QJsonObject o{{"type", band_type_name(b.type)}, {"height", b.height}};
        if (!b.group.isEmpty())
            o.insert(QLatin1String("group"), b.group);
        QJsonArray es;
        for (const element& e : b.elements)
            es.append(element_json(e));
        o.insert(QLatin1String("elements"), es);
        bs.append(o);
    }
    root.insert(QLatin1String("bands"), bs);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void layout::save(const QString& path) const
{
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure in any of
    // the three steps leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(to_json()) < 0 || !f.commit())
        throw layout_error(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), f.errorString()));
}

element* layout::find(const QString& id)
{
    // Casting const away is allowed here because this overload runs on a layout that is not const.
    return const_cast<element*>(std::as_const(*this).find(id));
}

const element* layout::find(const QString& id) const
{
    for (const band& b : bands)
        for (const element& e : b.elements)
            if (e.id == id)
                return &e;
    return nullptr;
}

band* layout::band_of(const QString& id)
{
    for (band& b : bands)
        for (const element& e : b.elements)
            if (e.id == id)
                return &b;
    return nullptr;
}

// Returns the first band of that type and group, or appends an empty one of height 0. Appending
// may move the bands in memory, so references to bands obtained earlier must not be used after
// this call.
band& layout::band_for(band_type type, const QString& group)
{
    for (band& b : bands)
        if (b.type == type && b.group == group)
            return b;
    bands.push_back({type, group, 0, {}});
    return bands.back();
}

const band* layout::find_band(band_type type, const QString& group) const
{
    // A null group matches any band of the type, while an empty but non-null one matches only
    // bands without a group.
    for (const band& b : bands)
        if (b.type == type && (group.isNull() || b.group == group))
            return &b;
    return nullptr;
}

element& layout::add(band_type type, element e, const QString& group)
{
    return add(band_for(type, group), std::move(e));
}

// Puts the element at the end of the band, which must belong to this layout, or the index counts
// would no longer fit. An empty id is replaced by a new one; a taken id throws before the band is
// changed. The reference returned holds until the band's elements move, for instance when another
// is added.
element& layout::add(band& b, element e)
{
    id_index& index = ids();
    // the index has room for as many ids as the band has room for elements
    const qsizetype room = qsizetype(index.elements + (b.elements.capacity() - b.elements.size()));
    // With 10 elements in all and this band holding 5 with capacity for 8, room is 13, so the set
    // need not grow before the band does.
    if (index.ids.capacity() < room)
        index.ids.reserve(room);
    if (e.id.isEmpty()) {
        // a new id is hashed once: its insert tells whether it was free
        for (qsizetype before = index.ids.size();;) {
            // If the id was already there, the insert leaves the size unchanged and the loop tries
            // the next one.
            e.id = next_id(index);
            index.ids.insert(e.id);
            if (index.ids.size() > before)
                break;
        }
    } else if (index.ids.contains(e.id)) {
        throw layout_error(QStringLiteral("element id \"%1\" is taken").arg(e.id));
    } else {
        index.ids.insert(e.id);
    }
    b.elements.push_back(std::move(e));
    // Keeps the count equal to the bands' total, so the next ids() call finds the index current
    // instead of rebuilding it.
    ++index.elements;
    return b.elements.back();
}

// Returns the index of used ids, rebuilt first if the number of bands or elements differs from
// what it recorded. Elements put straight into a band are noticed this way, say 13 found against
// 12 recorded. A change that leaves both counts equal is not, so an element's id must not be
// altered in place.
layout::id_index& layout::ids() const
{
    size_t elements = 0;
    for (const band& b : bands)
        elements += b.elements.size();
    if (index_.built && index_.bands == bands.size() && index_.elements == elements)
        return index_;
    // Only the set of ids is rebuilt; the running number for new ids goes on, so next_id does not
    // start over.
    index_.ids.clear();
    index_.ids.reserve(qsizetype(elements));
    for (const band& b : bands)
        for (const element& e : b.elements)
            index_.ids.insert(e.id);
    index_.bands = bands.size();
    index_.elements = elements;
    index_.built = true;
    return index_;
}

// Replaces the element that has the same id, in its band and position. As the id stays the same,
// the index needs no update. False means that no such element exists.
bool layout::change(const element& e)
{
    element* old = find(e.id);
    if (!old)
        return false;
    *old = e;
    return true;
}

bool layout::remove(const QString& id)
{
    // Fetched before the erase, while the counts still match; afterwards the id and the count are
    // taken out by hand.
    id_index& index = ids();
    for (band& b : bands)
        for (auto it = b.elements.begin(); it != b.elements.end(); ++it)
            if (it->id == id) {
                b.elements.erase(it);
                index.ids.remove(id);
                --index.elements;
                // The erase has invalidated the iterator, so the loops must not go on; as ids are
                // unique, there is nothing more to find.
                return true;
            }
    return false;
}

// Draws a random start once and then counts upwards, so successive ids differ until all 36^9
// numbers are used up. It does not check whether the id is taken; add and new_id do that.
QString layout::next_id(id_index& index)
{
    // Ten characters of letters and digits beginning with "_", as the stored ids are.
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr quint64 ids_of_nine = 101559956668416ULL;  // 36^9
    if (!index.started) {
        index.next = QRandomGenerator::global()->bounded(ids_of_nine);
        index.started = true;
    }
    quint64 n = index.next;
    // Wraps to 0 after the highest number, which keeps every number within nine digits of base 36.
    index.next = (index.next + 1) % ids_of_nine;
    QString id(10, Qt::Uninitialized);
    QChar* text = id.data();
    text[0] = u'_';
    // Fills the digits from the right, with leading zeros: 37 is 1 * 36 + 1 and gives
    // "_000000011".
    for (int i = 9; i > 0; --i, n /= 36)
        text[i] = QChar(alphabet[n % 36]);
    return id;
}

// Gives an id that is free now but does not reserve it: it enters the index when an element with
// it is added. Two calls in a row still give different ids, because the running number has moved
// on.
QString layout::new_id() const
{
    id_index& index = ids();
    for (;;) {
        QString id = next_id(index);
        if (!index.ids.contains(id))
            return id;
    }
}

// Ignores case, whereas band_for and find_band compare group names exactly. The pointer leads into
// `groups` and holds only while that list is not changed.
const group* layout::find_group(const QString& name) const
{
    for (const group& g : groups)
        if (g.name.compare(name, Qt::CaseInsensitive) == 0)
            return &g;
    return nullptr;
}

const named_query* layout::find_query(const QString& name) const
{
    // Ignores case as well, so a source may be spelled differently from its query; of two names
    // that differ only in case, the first wins.
    for (const named_query& q : queries)
        if (q.name.compare(name, Qt::CaseInsensitive) == 0)
            return &q;
    return nullptr;
}

}  // namespace report
