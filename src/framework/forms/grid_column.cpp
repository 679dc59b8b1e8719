/*
 * Takes a column's caption, width and alignment from the text row of its field and passes them on
 * to the grid. init_labels looks the row up under the key label_field builds, then calls the
 * grid's column_changed, which finds the header section through column(). The column must already
 * be in the grid's list by then: before that column() gives -1 and column_changed returns without
 * effect.
 */
#include "framework/forms/grid_column.h"

#include "framework/forms/grid_view.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace forms {

grid_column::grid_column(grid_view& grid, const QString& name, const QString& source, int w)
    : QObject(&grid), control_source(source), width(w), grid_(grid)
{
    setObjectName(name);
}

grid_column::~grid_column() = default;

int grid_column::column() const
{
    const auto& cols = grid_.columns();
    const auto it = std::find(cols.begin(), cols.end(), this);
    return it == cols.end() ? -1 : int(it - cols.begin());
}

QString grid_column::label_field() const
{
    if (!header.trimmed().isEmpty())
        return header.trimmed().left(10);
    // Without a header, "alias.longfieldname" gives "longfieldn" and a source without a dot is
    // used whole.
    const int dot = control_source.indexOf(u'.');
    return (dot < 0 ? control_source : control_source.mid(dot + 1)).trimmed().left(10);
}

void grid_column::init_labels()
{
    if (header.startsWith(QLatin1String("*no")))
        return;
    nelvform* f = grid_.form();
    if (!f)
        return;
    nelv& n = f->nelv1;
    const QString field = label_field();
    if (n.readlabel(QStringLiteral("LA"), field)) {
        // the row as the lookup read it; the cursor placed on it only when none is kept
        const std::optional<xbase::value> align = n.found_label("alignright"), props = n.found_label("applyprops"),
                                          header = n.found_label("header"), wide = n.found_label("width");
        // All four values or none: if one is missing, every value is read from the label cursor
        // instead.
        if (align && props && header && wide) {
            const auto text = [](const xbase::value& v) { return v.is_text() ? v.text() : QString(); };
            const auto integer = [](const xbase::value& v) { return v.is_numeric() ? int(v.number().to_int()) : 0; };
            // A row value of 0 keeps the alignment set in code; the width below is taken whatever
            // applyprops says.
            if (text(*props) == QLatin1String("Y") && integer(*align) != 0)
                alignright = integer(*align);
            caption = xbase::rtrim(text(*header));
            width = integer(*wide);
        } else {
            db::cursor& l = n.c_label();
            const int row_align = int(l.get_integer(l.index_of(QStringLiteral("alignright"))));
            const bool props_apply = l.text(QStringLiteral("applyprops")) == QLatin1String("Y");
            if (props_apply && row_align != 0)
                alignright = row_align;
            caption = xbase::rtrim(l.text(QStringLiteral("header")));
            width = int(l.get_integer(l.index_of(QStringLiteral("width"))));
        }
    } else {
        // No row: the marked field name shows in the header, and the width stays as it was.
        caption = QStringLiteral("*** ") + xbase::rtrim(field);
    }
    grid_.column_changed(*this);
}

bool grid_column::refresh_labels()
{
    const int before = width;
    init_labels();
    return width != before;
}

}  // namespace forms
