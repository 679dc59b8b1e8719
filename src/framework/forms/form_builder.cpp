/*
 * Turns a tree of `page_item` values into widgets and nested Qt layouts. The free functions only
 * describe: they fill items, and nothing is laid out until `page` or `place` hands a root to
 * `lay`. From there the work recurses through one of three helpers, according to the layout being
 * filled: `add_row` for form layouts, `add_to_line` for boxes, `lay_cells` for grids. Leaves come
 * from `make_input` or `widget_of`, and an item's `then_` step runs once its widget is in the
 * layout. The builder remembers which key fields already have an input, so the order in which the
 * tree is laid matters.
 */
#include "framework/forms/form_builder.h"

#include <algorithm>
#include <stdexcept>

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/forms/count_spinner.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvrecordinfo.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/table_def.h"

namespace forms {

// --- the items ---------------------------------------------------------------------

page_item page_item::of(input i, const QString& field)
{
    // An input starts as a kind and a field name; the control itself is made later by
    // `make_input`, when its parent is known.
    page_item p(shape::input);
    p.input_ = i;
    p.field_ = field;
    return p;
}

page_item page_item::holding(shape s, std::vector<page_item> items, const QString& prompt)
{
    page_item p(s);
    p.items_ = std::move(items);
    p.prompt_ = prompt;
    return p;
}

page_item stack(std::vector<page_item> items) { return page_item::holding(page_item::shape::stack, std::move(items)); }
page_item column(std::vector<page_item> items) { return page_item::holding(page_item::shape::column, std::move(items)); }
page_item columns(page_item left, page_item right)
{
    return page_item::holding(page_item::shape::columns, {std::move(left), std::move(right)});
}
page_item group(const QString& caption, std::vector<page_item> items)
{
    return page_item::holding(page_item::shape::group, std::move(items), caption);
}
page_item row(const QString& prompt, std::vector<page_item> items)
{
    return page_item::holding(page_item::shape::row, std::move(items), prompt);
}
// The prompt widget may still be without a parent; it joins the page when the row is laid.
page_item row(QWidget* prompt, std::vector<page_item> items)
{
    page_item p = page_item::holding(page_item::shape::row, std::move(items));
    p.label_ = prompt;
    return p;
}
page_item buttons(std::vector<page_item> items) { return page_item::holding(page_item::shape::buttons, std::move(items)); }

page_item grid(std::vector<std::vector<page_item>> cells)
{
    page_item p(page_item::shape::grid);
    p.cells_ = std::move(cells);
    return p;
}

// Shares the grid shape with `grid`, but fills `items_` instead of `cells_`. `lay` tells the two
// apart by whether `items_` is empty.
page_item blocks(std::vector<page_item> grids)
{
    page_item p(page_item::shape::grid);
    p.items_ = std::move(grids);
    return p;
}

page_item buttons(std::initializer_list<QWidget*> list)
{
    std::vector<page_item> items;
    for (QWidget* b : list)
        items.push_back(widget(b));
    return buttons(std::move(items));
}

page_item text(const QString& field) { return page_item::of(page_item::input::text, field); }
page_item picker(const QString& field) { return page_item::of(page_item::input::picker, field); }
page_item check(const QString& field) { return page_item::of(page_item::input::check, field); }
page_item memo(const QString& field) { return page_item::of(page_item::input::memo, field); }
page_item count(const QString& field) { return page_item::of(page_item::input::count, field); }

page_item keys(std::vector<QString> fields)
{
    page_item p(page_item::shape::keys);
    p.fields_ = std::move(fields);
    return p;
}

page_item widget(QWidget* w)
{
    page_item p(page_item::shape::widget);
    p.widget_ = w;
    return p;
}

// The maker is called when the item is laid, with the parent the widget must get. It has to return
// a widget, because the result is dereferenced.
page_item widget(std::function<QWidget*(QWidget*)> maker)
{
    page_item p(page_item::shape::widget);
    p.maker_ = std::move(maker);
    return p;
}

page_item widget(const QString& prompt, QWidget* w)
{
    page_item p = widget(w);
    p.prompt_ = prompt;
    return p;
}

// The stretch of 1 lets the widget take the spare room of a box layout, where a plain `widget`
// item has no such claim set here.
page_item fill(QWidget* w)
{
    page_item p(page_item::shape::fill);
    p.widget_ = w;
    p.stretch_ = 1;
    return p;
}

page_item deck(std::vector<page_item> pages) { return page_item::holding(page_item::shape::deck, std::move(pages)); }

// A row without items is the mark for a bare prompt, which `add_to_line` and `lay_cells` place
// without a layout around it.
page_item label(const QString& row_name) { return row(row_name, {}); }

page_item button(const QString& name, nelvcmdbutton*& out) { return make<nelvcmdbutton>(name).into(out); }

QLineEdit* display_box(const QString& name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

page_item stretch()
{
    page_item p(page_item::shape::stretch);
    p.stretch_ = 1;
    return p;
}

page_item space(int px)
{
    page_item p(page_item::shape::spacing);
    p.spacing_ = px;
    return p;
}

page_item stamps() { return page_item(page_item::shape::stamps); }

// --- the builder -------------------------------------------------------------------

form_builder::form_builder(nelvform& form, QTabWidget* pages, const QString& alias, const QString& key_tag)
    : form_(&form), pages_(pages), alias_(alias), key_tag_(key_tag)
{
}

// Null without a form or an alias, so callers check the result; this lets a builder without a form
// still lay out plain widgets.
const db::cursor* form_builder::table() const { return form_ && !alias_.isEmpty() ? form_->cursor(alias_) : nullptr; }

QString form_builder::source(const QString& field) const { return alias_ + u'.' + field; }

int form_builder::field_width(const QString& field) const { return field_width(field, alias_); }

// Gives 0 for an unknown table or field, which callers read as "no width known".
int form_builder::field_width(const QString& field, const QString& alias) const
{
    const db::cursor* c = form_ && !alias.isEmpty() ? form_->cursor(alias) : nullptr;
    const int i = c ? c->def().field_index(field) : -1;
    return i < 0 ? 0 : c->def().field(i).width;
}

// Looks for the field among the parts of an index key and returns how much of the key it supplies,
// or 0 when it is not a part. With the key "a+dtos(b)+str(c)", field a gives its own width, b
// gives 999 and c gives 0. An empty tag name means the builder's own key tag.
int form_builder::part_length(const QString& field, const QString& tag_name) const
{
    const db::cursor* c = table();
    const db::tag_def* tag = c ? c->def().tag(tag_name.isEmpty() ? key_tag_ : tag_name) : nullptr;
    if (!tag)
        return 0;
    // the key's parts that are whole fields; a date written as yyyymmdd (DTOS, DTOC(,1)) is
    // typed as a date; any other part that converts a field (STR) is no input's
    for (const QString& part : tag->key.split(u'+')) {
        // Lower case and no blanks, so that "DTOS( B )" and "dtos(b)" compare equal.
        const QString p = part.trimmed().toLower().remove(u' ');
        if (p == field.toLower())
            return field_width(field);
        if (p == QStringLiteral("dtos(") + field.toLower() + u')' || p == QStringLiteral("dtoc(") + field.toLower() + QStringLiteral(",1)"))
            return 999;
    }
    return 0;
}

bool form_builder::has_number_field(const QString& field) const
{
    const db::cursor* c = table();
    const int i = c ? c->def().field_index(field) : -1;
    return i >= 0 && (c->def().field(i).type == xbase::kind::number || c->def().field(i).type == xbase::kind::integer);
}

// Measures a run of zeros in the box's own font and adds 12 pixels, so the box's font must be set
// before this is asked.
int form_builder::width_for(const QWidget& box, int chars)
{
    return box.fontMetrics().horizontalAdvance(QString(chars, u'0')) + 12;
}

void form_builder::mark_key(QWidget& input, const QString& field, const QString& tag)
{
    const int length = part_length(field, tag);
    form_control* c = control_of(&input);
    // the key is typed once: a second input of a key field (a copy shown on another page) is none
    if (length <= 0 || !c || keyed_.contains(field.toLower()))
        return;
    // Stored in lower case, so spellings of a field that differ only in case count as one.
    keyed_.insert(field.toLower());
    c->keyfield = true;
    c->keylength = length;
}

// `grid_` must be set before any column is added. The number in the column's name runs on across
// this method and `add_shown_column`, which keeps the names distinct within one builder. A tag
// makes the column active and gives it that order; without one these settings are left alone.
nelvingrid& form_builder::add_column(const QString& field, const QString& tag, int width)
{
    nelvingrid& c = grid_->add(QStringLiteral("Column%1").arg(++columns_), source(field), width);
    if (!tag.isEmpty()) {
        c.lInGridActive = true;
        c.cOrderTag = tag;
    }
    return c;
}

// The empty source leaves the column without a field; its text comes from the function for each
// row. Whatever the function captures must live as long as the grid's model can call it.
nelvingrid& form_builder::add_shown_column(const QString& header, std::function<QString(int row)> text, int width)
{
    nelvingrid& c = grid_->add(QStringLiteral("Column%1").arg(++columns_), QString(), width);
    c.header = header;
    grid_->model_().set_column_text(c.column(), std::move(text));
    return c;
}

void form_builder::add_columns(std::initializer_list<list_column> columns)
{
    for (const list_column& l : columns) {
        // A null tag becomes an empty string, which `add_column` takes as no order.
        nelvingrid& c = add_column(QString::fromLatin1(l.field), l.tag ? QString::fromLatin1(l.tag) : QString());
        c.upper = l.upper;
        c.ctod = l.ctod;
    }
}

void form_builder::add_stamp_columns() { add_columns({{"user"}, {"cdate"}, {"wdate"}}); }

QWidget* form_builder::new_page(const QString& caption)
{
    auto* page = new QWidget;
    // The count is read before the page is added, so the first page of an empty tab widget is
    // "Page1".
    page->setObjectName(QStringLiteral("Page%1").arg(pages_->count() + 1));
    pages_->addTab(page, caption);
    return page;
}

QWidget* form_builder::page(const QString& caption, page_item root, QWidget* heading)
{
    QWidget* page = new_page(caption);
    last_column_ = nullptr;
    // Without a heading the root's layout can be the page's own. A heading, or the two-column
    // shape with its stretch below, needs a vertical box around the root.
    if (!heading && root.kind() != page_item::shape::columns) {
        place(*page, std::move(root));
        return page;
    }
    auto* v = new QVBoxLayout(page);
    if (heading)
        v->addWidget(heading);
    v->addLayout(lay(root, *page));
    // two columns stay at the top of their page
    if (root.kind() == page_item::shape::columns)
        v->addStretch(1);
    return page;
}

// The host must not have a layout yet: Qt keeps the first one and ignores a second. The children
// are created on the host while the tree is laid, before the layout is set.
void form_builder::place(QWidget& host, page_item root)
{
    last_column_ = nullptr;
    QLayout* l = lay(root, host);
    host.setLayout(l);
    set_margins(*l, root);
}

// The root's stretch has an effect only when the target is a box layout. Unlike the overload for a
// host widget, this one leaves `last_column_` as it is, so several parts can be added to one page.
void form_builder::place(QLayout& layout, QWidget& parent, page_item root)
{
    if (auto* box = qobject_cast<QBoxLayout*>(&layout))
        box->addLayout(lay(root, parent), root.stretch_);
    else
        layout.addItem(lay(root, parent));
}

void form_builder::add_rows(QFormLayout& column, QWidget& parent, std::vector<page_item> items)
{
    for (const page_item& i : items)
        add_row(column, i, parent);
}

void form_builder::set_margins(QLayout& l, const page_item& item)
{
    // The left margin decides for all four: below 0 means the item sets none and Qt's defaults
    // stay.
    const auto& m = item.margins_;
    if (m.left >= 0)
        l.setContentsMargins(m.left, m.top, m.right, m.bottom);
    // In a spacing item the same number is the size of the gap itself, so it must not become the
    // spacing of a layout.
    if (item.spacing_ >= 0 && item.kind() != page_item::shape::spacing)
        l.setSpacing(item.spacing_);
    // Follows the general spacing because `setSpacing` on a grid sets both directions; here either
    // one can then be overridden.
    if (auto* g = qobject_cast<QGridLayout*>(&l)) {
        if (item.across_ >= 0)
            g->setHorizontalSpacing(item.across_);
        if (item.down_ >= 0)
            g->setVerticalSpacing(item.down_);
    }
}

// A value of 0 leaves that limit alone. The fixed width comes after the maximum because it sets
// both width limits and so replaces it.
void form_builder::shape_widget(QWidget& w, const page_item& item)
{
    if (item.max_width_ > 0)
        w.setMaximumWidth(item.max_width_);
    if (item.fixed_width_ > 0)
        w.setFixedWidth(item.fixed_width_);
    if (item.min_width_ > 0)
        w.setMinimumWidth(item.min_width_);
    if (item.min_height_ > 0)
        w.setMinimumHeight(item.min_height_);
}

// A control the page made without a parent joins the page where the tree places it, so the
// page's children (its focus chain) follow the tree.
static QWidget* adopted(QWidget* w, QWidget& parent)
{
    if (w && !w->parentWidget())
        w->setParent(&parent);
    return w;
}

QWidget* form_builder::widget_of(const page_item& item, QWidget& parent)
{
    // A deck is built here, an existing widget is taken over, and otherwise the maker must be set.
    QWidget* w = item.kind() == page_item::shape::deck ? make_deck(item, parent)
                 : item.widget_                        ? adopted(item.widget_, parent)
                                                       : item.maker_(&parent);
    shape_widget(*w, item);
    // Runs before the widget is in a layout, while for inputs `made_` runs after placing. Work
    // that needs the final place belongs in `then_`, which the callers run.
    if (item.made_)
        item.made_(w);
    return w;
}

// Each item becomes one page of the stack in the order given, with its children on that page's own
// widget. `QStackedWidget` shows the first page added until another is chosen.
QWidget* form_builder::make_deck(const page_item& item, QWidget& parent)
{
    auto* deck = new QStackedWidget(&parent);
    deck->setObjectName(item.name_);
    for (const page_item& p : item.items_) {
        auto* page = new QWidget(deck);
        QLayout* l = lay(p, *page);
        page->setLayout(l);
        set_margins(*l, p);
        deck->addWidget(page);
    }
    return deck;
}

QWidget* form_builder::prompt_for(const QString& row, QWidget& parent) { return new nelvprompt(row, &parent); }

// Makes the control, binds it to its field, hands it its rule, then applies the settings of its
// kind. The caller places it and runs the `made_` and `then_` steps. Throws `std::logic_error`
// when the page description does not fit: no form, a control that is no `form_control`, or a rule
// on a control that cannot hold one.
QWidget* form_builder::make_input(const page_item& item, QWidget& parent)
{
    if (!form_)
        throw std::logic_error("an input by its field needs the builder of a form");
    // An input without a name of its own is called after its field: field "code" gives "i_code".
    const QString name = item.name_.isEmpty() ? QStringLiteral("i_") + item.field_ : item.name_;
    QWidget* w = nullptr;
    if (item.make_)
        w = item.make_(name, &parent);
    else
        switch (item.input_) {
        case page_item::input::text: w = new hooked<nelvtextbox>(name, &parent); break;
        case page_item::input::picker: w = new hooked<nelvcombobox>(name, &parent); break;
        case page_item::input::check: w = new hooked<nelvcheckbox>(name, &parent); break;
        case page_item::input::memo: w = new hooked<nelveditbox>(name, &parent); break;
        case page_item::input::count: w = new hooked<count_spinner>(name, &parent, QString()); break;
        }
    form_control* c = control_of(w);
    if (!c)
        throw std::logic_error("an input of a page is a form control");
    // A code picker writes its field itself, in its Valid, where it sees the change it
    // confirms (the description beside it, the pickers chained to it): it is bound by its
    // name to the table it lists and writes, whichever the form selects. A control source
    // would have the confirmation write the field first and the picker see no change.
    const QString alias = item.alias_.isEmpty() ? alias_ : item.alias_;
    if (auto* b = dynamic_cast<nelvcombobox*>(w)) {
        // An alias the control already carries, for instance from its own maker, is kept.
        if (item.bound_ && b->alias.isEmpty())
            b->alias = alias;
    } else {
        // An unbound input gets an empty source, so it reads and writes no field.
        c->control_source = item.bound_ ? alias + u'.' + item.field_ : QString();
    }
    if (!item.rule_.empty()) {
        auto* own = dynamic_cast<input_rule*>(w);
        if (!own)
            throw std::logic_error("an input with a rule of its own is a forms::hooked control");
        *own = item.rule_;
    }
    // Goes by the kind the item declares, even when a maker of its own produced the control; hence
    // the casts that are checked before use.
    switch (item.input_) {
    case page_item::input::picker:
        // a code field: as wide as its codes; a wider field (free text) fits its list
        if (const int width = field_width(item.field_, alias); width > 0 && width <= 16) {
            auto* b = qobject_cast<QComboBox*>(w);
            // A one-character code still gets room for two.
            b->setMinimumContentsLength(std::max(width, 2));
            // With this policy the minimum length sets the width, so long entries in the list do
            // not widen the box.
            b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        }
        // A picker can hold part of the key just as a text box can, so it goes on to the key
        // marking.
        [[fallthrough]];
    case page_item::input::text:
        // The key tag belongs to the builder's own table. An input bound to another alias, or to
        // nothing, is therefore not marked, even if its field has the same name.
        if (item.bound_ && item.alias_.isEmpty())
            mark_key(*w, item.field_);
        if (auto* box = dynamic_cast<nelvtextbox*>(w); box && item.blank_zero_ > 0)
            box->blank_zero = true;
        break;
    case page_item::input::count:
        if (auto* s = dynamic_cast<count_spinner*>(w)) {
            if (item.top_ >= 0)
                s->top = item.top_;
            // For a counter, 0 switches the blank off and a value above 0 switches it on, while a
            // negative one keeps the control's default. A text box is only ever switched on.
            if (item.blank_zero_ >= 0)
                s->set_blank_zero(item.blank_zero_ != 0);
        }
        break;
    default: break;
    }
    shape_widget(*w, item);
    return w;
}

QLayout* form_builder::lay(const page_item& item, QWidget& parent)
{
    using shape = page_item::shape;
    QLayout* out = nullptr;
    switch (item.kind()) {
    case shape::column: {
        auto* f = new QFormLayout;
        // Keeps the first form column met since the last reset. It is set before the rows are
        // added, so an outer column wins over one nested in it.
        if (!last_column_)
            last_column_ = f;
        for (const page_item& i : item.items_)
            add_row(*f, i, parent);
        out = f;
        break;
    }
    case shape::columns: {
        // each column on a widget of its own, so both take half the page whatever their prompts
        auto* h = new QHBoxLayout;
        for (size_t n = 0; n < item.items_.size(); ++n) {
            auto* side = new QWidget(&parent);
            side->setLayout(lay(item.items_[n], *side));
            if (n > 0)
                h->addSpacing(16);
            // Equal stretch shares the width; the 16 pixels go before each side but the first.
            h->addWidget(side, 1);
        }
        out = h;
        break;
    }
    case shape::group: {
        auto* box = new QGroupBox(&parent);
        box->setObjectName(QStringLiteral("g_") + item.prompt_);
        auto* f = new QFormLayout(box);
        // The caption is a prompt in the first row, not the group box's title, so it gets its
        // words the way other prompts do.
        f->addRow(prompt_for(item.prompt_, *box));
        for (const page_item& i : item.items_)
            add_row(*f, i, *box);
        auto* v = new QVBoxLayout;
        v->addWidget(box);
        out = v;
        break;
    }
    case shape::grid: {
        auto* g = new QGridLayout;
        if (item.items_.empty()) {
            lay_cells(*g, item, 0, parent);
        } else {
            // blocks: each in the columns after the one before it
            int first = 0;
            // Each block returns the number of columns it used: blocks 2 and 3 columns wide start
            // at columns 0 and 2, and a next one would start at 5.
            for (const page_item& block : item.items_)
                first += lay_cells(*g, block, first, parent);
        }
        // The positions count over the whole grid, across its blocks; an entry of 0 leaves the
        // column as it is.
        for (size_t c = 0; c < item.column_stretch_.size(); ++c)
            if (item.column_stretch_[c] > 0)
                g->setColumnStretch(int(c), item.column_stretch_[c]);
        for (size_t r = 0; r < item.row_stretch_.size(); ++r)
            if (item.row_stretch_[r] > 0)
                g->setRowStretch(int(r), item.row_stretch_[r]);
        out = g;
        break;
    }
    case shape::row: {
        auto* h = new QHBoxLayout;
        // a row outside a column carries its prompt first
        if (item.label_ || !item.prompt_.isEmpty())
            h->addWidget(item.label_ ? adopted(item.label_, parent) : prompt_for(item.prompt_, parent));
        for (const page_item& i : item.items_)
            add_to_line(*h, i, parent);
        out = h;
        break;
    }
    case shape::buttons: {
        auto* h = new QHBoxLayout;
        const bool gap = std::any_of(item.items_.begin(), item.items_.end(), [](const page_item& i) { return i.kind() == shape::stretch; });
        // Without a stretch item of its own the row of buttons is pushed to the right; one stretch
        // among the items leaves the distribution to the page.
        if (!gap)
            h->addStretch(1);
        for (const page_item& i : item.items_)
            add_to_line(*h, i, parent);
        out = h;
        break;
    }
    case shape::stack:
    default: {
        auto* v = new QVBoxLayout;
        // A single leaf is laid as a stack of one, so `lay` can return a layout for it too. A new
        // container shape needs its own case in this switch: otherwise it would come here, go to
        // `add_to_line`, and be sent back to `lay` without end.
        const std::vector<page_item> one{item};
        for (const page_item& i : item.kind() == shape::stack ? item.items_ : one)
            add_to_line(*v, i, parent);
        out = v;
        break;
    }
    }
    set_margins(*out, item);
    return out;
}

// Places the cells of one block from column `first` on and returns the block's width in columns.
// With `by_columns_` the outer lists are columns and their cells run downwards; the row and column
// are swapped only where `r` and `column` are worked out.
int form_builder::lay_cells(QGridLayout& g, const page_item& item, int first, QWidget& parent)
{
    using shape = page_item::shape;
    int width = 0;
    for (size_t n = 0; n < item.cells_.size(); ++n) {
        int line = int(n);  // a row, or a column of a grid given by columns
        int at = 0;         // along the line: a row's column, a column's row
        for (const page_item& cell : item.cells_[n]) {
            // a cell at its own place; the cells after it in its line follow it
            if (cell.at_row_ >= 0) {
                // A placed cell changes `line` as well, so the cells after it continue in that
                // line, not in the one their list stands for.
                line = item.by_columns_ ? cell.at_column_ : cell.at_row_;
                at = item.by_columns_ ? cell.at_row_ : cell.at_column_;
            }
            const int r = item.by_columns_ ? at : line, column = item.by_columns_ ? line : at;
            const int c = first + column;
            if (cell.kind() == shape::widget || cell.kind() == shape::fill || cell.kind() == shape::deck) {
                QWidget* w = widget_of(cell, parent);
                g.addWidget(w, r, c, cell.rows_, cell.span_, cell.align_);
                if (cell.then_)
                    cell.then_(w);
            } else if (cell.kind() == shape::input) {
                QWidget* w = make_input(cell, parent);
                g.addWidget(w, r, c, cell.rows_, cell.span_, cell.align_);
                if (cell.made_)
                    cell.made_(w);
                if (cell.then_)
                    cell.then_(w);
            } else if (cell.kind() == shape::row && cell.items_.empty()) {
                g.addWidget(cell.label_ ? adopted(cell.label_, parent) : prompt_for(cell.prompt_, parent), r, c, cell.rows_, cell.span_,
                            cell.align_);
            } else if (cell.kind() != shape::spacing) {
                // Any container becomes a nested layout in its cell. A spacing cell adds nothing
                // but still moves the position on, which leaves the place empty.
                g.addLayout(lay(cell, parent), r, c, cell.rows_, cell.span_);
            }
            // Counts the span: a cell in column 1 that spans 2 makes the block at least 3 wide.
            // The position then advances by the span, or by the rows covered when filling
            // downwards.
            width = std::max(width, column + cell.span_);
            at += item.by_columns_ ? cell.rows_ : cell.span_;
        }
    }
    return width;
}

void form_builder::add_to_line(QLayout& line, const page_item& item, QWidget& parent)
{
    using shape = page_item::shape;
    // The cast is unchecked, so callers must pass a horizontal or vertical box layout.
    auto& box = static_cast<QBoxLayout&>(line);
    const Qt::Alignment align = item.align_;
    switch (item.kind()) {
    case shape::input: {
        QWidget* w = make_input(item, parent);
        box.addWidget(w, item.stretch_, align);
        // The description beside the code takes the stretch of 1, so the picker keeps its width
        // and the text gets the rest.
        if (item.input_ == page_item::input::picker && item.description_)
            box.addWidget(new nelvdescript(QStringLiteral("d_") + item.field_, &parent), 1);
        if (item.made_)
            item.made_(w);
        if (item.then_)
            item.then_(w);
        break;
    }
    case shape::widget:
    case shape::fill:
    case shape::deck: {
        QWidget* w = widget_of(item, parent);
        box.addWidget(w, item.stretch_, align);
        if (item.then_)
            item.then_(w);
        break;
    }
    case shape::row:
        // a prompt by itself
        if (item.items_.empty()) {
            box.addWidget(item.label_ ? adopted(item.label_, parent) : prompt_for(item.prompt_, parent), item.stretch_, item.align_);
            break;
        }
        box.addLayout(lay(item, parent), item.stretch_);
        break;
    case shape::stretch: box.addStretch(item.stretch_); break;
    case shape::spacing: box.addSpacing(item.spacing_); break;
    case shape::stamps: box.addWidget(new nelvrecordinfo(&parent, alias_)); break;
    case shape::keys: make_keys(item, parent); break;
    default: box.addLayout(lay(item, parent), item.stretch_); break;
    }
}

void form_builder::make_keys(const page_item& item, QWidget& parent)
{
    // hidden inputs: no row of their own
    for (const QString& field : item.fields_) {
        auto* box = new nelvtextbox(QStringLiteral("i_") + field, &parent, source(field));
        // A field that already has a marked input is not marked again. The position of the keys
        // item in the tree thus decides whether the hidden box or a visible input carries the key.
        mark_key(*box, field, item.key_tag_);
        // Since it sits in no layout, the box would otherwise show in the corner of its parent.
        box->hide();
    }
}

// Adds one item as a row of a form layout, with its prompt in the label column where it has one.
// Shapes that need a layout of their own go back to `lay`.
void form_builder::add_row(QFormLayout& column, const page_item& item, QWidget& parent)
{
    using shape = page_item::shape;
    switch (item.kind()) {
    case shape::keys: make_keys(item, parent); return;
    case shape::input: {
        QWidget* w = make_input(item, parent);
        // Without a prompt row of its own the field's name is used to find the prompt.
        const QString prompt_row = item.prompt_.isEmpty() ? item.field_ : item.prompt_;
        // A picker's description goes first: `beside_` is considered only for inputs that show
        // none.
        if (item.input_ == page_item::input::picker && item.description_) {
            auto* line = new QHBoxLayout;
            line->addWidget(w);
            line->addWidget(new nelvdescript(QStringLiteral("d_") + item.field_, &parent), 1);
            column.addRow(prompt_for(prompt_row, parent), line);
        } else if (item.beside_) {
            auto* line = new QHBoxLayout;
            line->addWidget(w, 1);
            line->addWidget(adopted(item.beside_, parent));
            column.addRow(prompt_for(prompt_row, parent), line);
        } else {
            column.addRow(prompt_for(prompt_row, parent), w);
        }
        if (item.made_)
            item.made_(w);
        if (item.then_)
            item.then_(w);
        return;
    }
    case shape::row: {
        QWidget* prompt = item.label_ ? adopted(item.label_, parent) : prompt_for(item.prompt_, parent);
        // one control under a prompt is the row's input itself
        if (item.items_.size() == 1 && item.items_[0].kind() == shape::widget && item.items_[0].stretch_ == 0) {
            // Without a box in between, the form layout pairs the prompt directly with the
            // control. An item with a stretch goes into a line instead, where the stretch can
            // work.
            QWidget* w = widget_of(item.items_[0], parent);
            column.addRow(prompt, w);
            if (item.items_[0].then_)
                item.items_[0].then_(w);
            return;
        }
        auto* line = new QHBoxLayout;
        for (const page_item& i : item.items_)
            add_to_line(*line, i, parent);
        column.addRow(prompt, line);
        return;
    }
    case shape::widget:
    case shape::fill:
    case shape::deck: {
        QWidget* w = widget_of(item, parent);
        // An empty label puts the widget in the input column, in line with the inputs above; added
        // without any label, it spans both columns.
        if (item.indented_)
            column.addRow(QString(), w);
        else if (item.prompt_.isEmpty())
            column.addRow(w);
        else
            column.addRow(prompt_for(item.prompt_, parent), w);
        if (item.then_)
            item.then_(w);
        return;
    }
    case shape::stamps: column.addRow(new nelvrecordinfo(&parent, alias_)); return;
    case shape::stretch:
    case shape::spacing: {
        // A form layout has no stretch or gap items, so a small vertical box carries them as a
        // row.
        auto* v = new QVBoxLayout;
        if (item.kind() == shape::stretch)
            v->addStretch(item.stretch_);
        else
            v->addSpacing(item.spacing_);
        column.addRow(v);
        return;
    }
    // Nested columns, grids, groups and the like take the full width of the row.
    default: column.addRow(lay(item, parent)); return;
    }
}

}  // namespace forms
