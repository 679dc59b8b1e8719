// form_builder: the one way a page is written. A page is declared as a tree of items and
// the builder lays it out:
//   stack    items one below the other (a dialog's body: its rows, a list it fills, its buttons)
//   column   rows of prompt and input lined up in two columns (the prompts, the inputs)
//   columns  two columns side by side
//   group    a framed column under a caption
//   row      inputs and controls side by side under one prompt
//   grid     cells in rows and columns
//   blocks   grids side by side in one grid: their rows line up, each made whole before the next
//   buttons  a row of buttons (right-aligned unless a stretch() among them says where the gap is)
//   fill     a list or box the page fills
//   deck     pages of which one shows at a time (a wizard's steps), without tabs
// Every input is declared once by its field: text(), picker() (with its description box
// d_<field> beside it), check(), memo(), count(). The builder names it i_<field>, binds it to
// alias.field, takes its prompt from the text row of the field, its width from the schema and
// its key length from the key tag (a field that is a whole part of the tag is a key input, its
// length the field's width; a date part written as yyyymmdd has the length 999); nothing of it
// is repeated beside the schema. The input's own rule (before its When, after its Valid, its
// refusal, after its refresh, a gate on the edit state) is declared with it and set on the
// control (a forms::hooked one), so no page subclasses a control for a step of its own.
// A control the page makes itself (a list, a button, a picker of its own kind) is placed by
// the tree as widget(); list columns take header and width from their text rows.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include <QSet>
#include <Qt>
#include <QString>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/hooked.h"
#include "platform/db/db_fwd.h"

class QFormLayout;
class QGridLayout;
class QLayout;
class QLineEdit;
class QTabWidget;
class QWidget;
class nelvingrid;

namespace forms {

// One item of a declared page. Made by the functions below, shaped by its setters.
class page_item {
public:
    enum class shape { stack, column, columns, group, row, grid, buttons, input, widget, fill, deck, stretch, spacing, stamps, keys };
    enum class input { text, picker, check, memo, count };

    // --- an input's look
    page_item& width(int px) { max_width_ = px; return *this; }         // at most px wide
    page_item& fixed_width(int px) { fixed_width_ = px; return *this; }
    page_item& min_width(int px) { min_width_ = px; return *this; }
    page_item& height(int px) { min_height_ = px; return *this; }       // at least px high
    page_item& prompt(const QString& row) { prompt_ = row; return *this; }  // another text row's prompt
    page_item& unbound() { bound_ = false; return *this; }               // shows and writes no field
    // Bound to another table of the form (a path's field on a page of its head, a field of the
    // form's row in a dialog over a work row), never a key input.
    page_item& in(const QString& alias) { alias_ = alias; return *this; }
    page_item& named(const QString& name) { name_ = name; return *this; }  // another object name (a deck's name)
    page_item& beside(QWidget* w) { beside_ = w; return *this; }         // a button to the input's right
    page_item& top(int n) { top_ = n; return *this; }                    // a count's highest value
    page_item& blank_zero(bool on) { blank_zero_ = on; return *this; }   // a count's (or a number box's) zero shown empty
    page_item& no_description() { description_ = false; return *this; }  // a picker without its d_ box

    // --- the input's own rule
    page_item& rule(input_rule r) { rule_ = std::move(r); return *this; }
    page_item& when(std::function<void()> f) { rule_.on_when = std::move(f); return *this; }
    page_item& entered(std::function<void()> f) { rule_.entered = std::move(f); return *this; }
    page_item& valid(std::function<void()> f) { rule_.on_valid = std::move(f); return *this; }
    page_item& refused(std::function<QString()> f) { rule_.refused = std::move(f); return *this; }
    page_item& refreshed(std::function<void()> f) { rule_.on_refreshed = std::move(f); return *this; }
    page_item& gate(std::function<bool()> f) { rule_.gate = std::move(f); return *this; }

    // The input as a class of the page's (a control taking name and parent, usually a
    // forms::hooked one); the builder still names, binds and keys it.
    template <class T>
    page_item& as()
    {
        make_ = [](const QString& name, QWidget* parent) -> QWidget* { return new T(name, parent); };
        return *this;
    }
    // The input made by `make` (name, page) for a class whose constructor takes more.
    page_item& as(std::function<QWidget*(const QString&, QWidget*)> make)
    {
        make_ = std::move(make);
        return *this;
    }
    // The control made is handed to `out` (nullptr when it is not a T).
    template <class T>
    page_item& into(T*& out)
    {
        made_ = [&out](QWidget* w) { out = dynamic_cast<T*>(w); };
        return *this;
    }
    // The control made is handed to `f`, once the page holds it.
    // A second then() runs after the first.
    // then<T>: handed as the T it was made as (`f` does not run when it is not one).
    template <class T>
    page_item& then(std::function<void(T*)> f)
    {
        return then([f = std::move(f)](QWidget* w) {
            if (auto* t = dynamic_cast<T*>(w))
                f(t);
        });
    }
    page_item& then(std::function<void(QWidget*)> f)
    {
        if (then_)
            then_ = [first = std::move(then_), next = std::move(f)](QWidget* w) {
                first(w);
                next(w);
            };
        else
            then_ = std::move(f);
        return *this;
    }

    // --- place in the container
    page_item& stretch(int s) { stretch_ = s; return *this; }
    page_item& centred() { return align(Qt::AlignCenter); }
    page_item& align(Qt::Alignment a) { align_ = a; return *this; }
    page_item& indented() { indented_ = true; return *this; }            // in a column: under the inputs, no prompt
    page_item& span(int columns) { span_ = columns; return *this; }      // a grid cell over more columns
    page_item& tall(int rows) { rows_ = rows; return *this; }            // ... and over more rows
    // A grid cell at its own row and column, so that a grid declares its cells in the order
    // the focus takes them; the cells after it in its row follow it.
    page_item& at(int row, int column)
    {
        at_row_ = row;
        at_column_ = column;
        return *this;
    }
    page_item& margins(int left, int top, int right, int bottom)
    {
        margins_ = {left, top, right, bottom};
        return *this;
    }
    page_item& column_stretch(std::vector<int> s) { column_stretch_ = std::move(s); return *this; }  // a grid's
    page_item& row_stretch(std::vector<int> s) { row_stretch_ = std::move(s); return *this; }        // a grid's
    page_item& spacing(int px) { spacing_ = px; return *this; }
    // A grid's spacing across its columns and down its rows apart (-1 keeps the style's).
    page_item& spacing(int across, int down)
    {
        across_ = across;
        down_ = down;
        return *this;
    }
    // A grid's cells given column by column (each inner list a column, `tall` its cell's
    // rows): made in that order, so the focus goes down a column before the next one.
    page_item& by_columns() { by_columns_ = true; return *this; }
    // keys() of the parts of another tag than the builder's (the record's unique key where
    // the page types the key of another).
    page_item& key_tag(const QString& tag) { key_tag_ = tag; return *this; }

    shape kind() const { return shape_; }

private:
    friend class form_builder;
    friend page_item stack(std::vector<page_item>);
    friend page_item column(std::vector<page_item>);
    friend page_item columns(page_item, page_item);
    friend page_item group(const QString&, std::vector<page_item>);
    friend page_item row(const QString&, std::vector<page_item>);
    friend page_item row(QWidget*, std::vector<page_item>);
    friend page_item grid(std::vector<std::vector<page_item>>);
    friend page_item blocks(std::vector<page_item>);
    friend page_item buttons(std::vector<page_item>);
    friend page_item widget(QWidget*);
    friend page_item widget(std::function<QWidget*(QWidget*)>);
    template <class T, class... A>
    friend page_item make(const QString&, A...);
    friend page_item widget(const QString&, QWidget*);
    friend page_item fill(QWidget*);
    friend page_item deck(std::vector<page_item>);
    friend page_item stretch();
    friend page_item label(const QString&);
    friend page_item space(int);
    friend page_item stamps();
    friend page_item keys(std::vector<QString>);
    friend page_item text(const QString&);
    friend page_item picker(const QString&);
    friend page_item check(const QString&);
    friend page_item memo(const QString&);
    friend page_item count(const QString&);
    friend page_item buttons(std::initializer_list<QWidget*>);

    page_item(shape s) : shape_(s) {}
    static page_item of(input i, const QString& field);
    static page_item holding(shape s, std::vector<page_item> items, const QString& prompt = {});

    shape shape_;
    input input_ = input::text;
    QString field_;
    QString alias_;
    QString prompt_;
    QString name_;
    QString key_tag_;
    QWidget* widget_ = nullptr;
    QWidget* label_ = nullptr;
    QWidget* beside_ = nullptr;
    std::vector<page_item> items_;
    std::vector<std::vector<page_item>> cells_;
    std::vector<QString> fields_;
    std::function<QWidget*(const QString&, QWidget*)> make_;
    std::function<QWidget*(QWidget*)> maker_;
    std::function<void(QWidget*)> made_;
    std::function<void(QWidget*)> then_;
    input_rule rule_;
    std::vector<int> column_stretch_;
    std::vector<int> row_stretch_;
    int max_width_ = 0, fixed_width_ = 0, min_width_ = 0, min_height_ = 0;
    int top_ = -1;
    int blank_zero_ = -1;
    int stretch_ = 0;
    int span_ = 1;
    int spacing_ = -1;
    int across_ = -1, down_ = -1;
    bool by_columns_ = false;
    int at_row_ = -1, at_column_ = -1;
    bool bound_ = true;
    bool description_ = true;
    Qt::Alignment align_;
    int rows_ = 1;
    bool indented_ = false;
    struct { int left = -1, top = -1, right = -1, bottom = -1; } margins_;
};

// --- containers
page_item stack(std::vector<page_item> items);
page_item column(std::vector<page_item> items);
page_item columns(page_item left, page_item right);
page_item group(const QString& caption, std::vector<page_item> items);  // caption: a text row
page_item row(const QString& prompt, std::vector<page_item> items);     // prompt: a text row
page_item row(QWidget* prompt, std::vector<page_item> items);           // a prompt the page made
page_item grid(std::vector<std::vector<page_item>> cells);
// Grids side by side as one grid: row n of every block shares its height (a block's rows
// line up with its neighbour's), each block takes the columns after the one before it, and
// each is made whole before the next, so the focus goes down a block before it goes on.
// Stretches and spacing are the whole grid's, given on the blocks item.
page_item blocks(std::vector<page_item> grids);
page_item buttons(std::vector<page_item> items);
page_item buttons(std::initializer_list<QWidget*> buttons);

// --- inputs, each by its field
page_item text(const QString& field);
page_item picker(const QString& field);
page_item check(const QString& field);
page_item memo(const QString& field);
page_item count(const QString& field);  // a forms::count_spinner: 0 to 999 unless top(), zero shown
// The hidden key inputs that put the form's house into a new row's key (org, firm).
page_item keys(std::vector<QString> fields);

// --- the rest
page_item widget(QWidget* w);                        // a control of the page's own, spanning its row
// A control of the page's own, made by `maker` on the page when the tree is laid out (so
// that the page's controls are made in the order the tree declares them).
page_item widget(std::function<QWidget*(QWidget*)> maker);
// widget() of a T made as T(name, page, rest...).
template <class T, class... A>
page_item make(const QString& name, A... rest)
{
    return widget(std::function<QWidget*(QWidget*)>([name, rest...](QWidget* parent) -> QWidget* { return new T(name, parent, rest...); }));
}
page_item widget(const QString& prompt, QWidget* w);  // ... under the prompt of a text row
page_item fill(QWidget* w);                          // a list or box that takes the page's room
// Pages laid out each on a widget of its own, in a QStackedWidget that shows one at a time
// (the first until the window turns to another; into() hands the deck back).
page_item deck(std::vector<page_item> pages);
page_item label(const QString& row);                  // a prompt of its own (a grid's cell)
// A command button named `name` (its captions from the button's text rows), handed to `out`.
page_item button(const QString& name, nelvcmdbutton*& out);
// A read-only box named `name` that the page fills itself (a guest's name beside its number),
// out of the tab order.
QLineEdit* display_box(const QString& name, QWidget* parent);
page_item stretch();
page_item space(int px);
page_item stamps();                                  // the record stamps (user, cdate, wdate)

class form_builder {
public:
    // Builds on `form` into `pages` (a page frame; none for a form of one page), binding to
    // `alias`, whose tag `key_tag` gives the key.
    form_builder(nelvform& form, QTabWidget* pages, const QString& alias, const QString& key_tag = QStringLiteral("lkey"));
    form_builder(nelvform& form, QTabWidget& pages, const QString& alias, const QString& key_tag = QStringLiteral("lkey"))
        : form_builder(form, &pages, alias, key_tag)
    {
    }
    // A builder of a window that binds no field (a dialog of the shell): its items are
    // controls the window made and prompts it labelled.
    form_builder() = default;

    const QString& alias() const { return alias_; }

    // --- the list ----------------------------------------------------------------
    void set_grid(nelvgrid* grid) { grid_ = grid; }
    // A column over `field`; `tag` makes it sortable from its header. `width` counts only
    // where no text row gives one.
    nelvingrid& add_column(const QString& field, const QString& tag = {}, int width = 80);
    // A column of a list's table of columns: the field, the tag its header orders by (none:
    // not sortable), and whether a typed search is held in capitals or read as a date.
    struct list_column {
        const char* field;
        const char* tag = nullptr;
        bool upper = false;
        bool ctod = false;
    };
    // The list's columns in their order, each as add_column makes it.
    void add_columns(std::initializer_list<list_column> columns);
    // A column bound to no field, its header from the text row `header`, each cell's text
    // given by `text` from the row (a name or description looked up by the row's code).
    nelvingrid& add_shown_column(const QString& header, std::function<QString(int row)> text, int width = 80);
    // The record stamps as the last columns (user, cdate, wdate).
    void add_stamp_columns();

    // --- pages -------------------------------------------------------------------
    // A page of the page frame (its object name Page<n>) titled by the text row `caption`,
    // laid out as `root`, below an optional heading (the page takes it).
    QWidget* page(const QString& caption, page_item root, QWidget* heading = nullptr);
    // An empty page of the page frame, for a page whose controls are made before its tree
    // (laid out with place()).
    QWidget* new_page(const QString& caption);
    // `root` laid out on `host` (a dialog, the form itself, a page a form made).
    void place(QWidget& host, page_item root);
    // `root` laid out into a layout the host has (the rows below a list).
    void place(QLayout& layout, QWidget& parent, page_item root);
    // `items` as rows of a column laid out before (the rows a dialog's subclass adds).
    void add_rows(QFormLayout& column, QWidget& parent, std::vector<page_item> items);
    // The column a page or host was laid out with last (its first column).
    QFormLayout* last_column() const { return last_column_; }

    // --- the table's fields ------------------------------------------------------
    // The field's width, 0 when the table lacks it.
    int field_width(const QString& field) const;
    // Whether the table carries `field` as a number (older tables lack some).
    bool has_number_field(const QString& field) const;
    // A box's display width for `chars` characters of its font.
    static int width_for(const QWidget& box, int chars);

private:
    const db::cursor* table() const;
    int field_width(const QString& field, const QString& alias) const;
    int part_length(const QString& field, const QString& tag) const;
    void mark_key(QWidget& input, const QString& field, const QString& tag = {});
    QString source(const QString& field) const;

    QLayout* lay(const page_item& item, QWidget& parent);
    // The cells of grid `item` from column `first` on; the columns they took.
    int lay_cells(QGridLayout& grid, const page_item& item, int first, QWidget& parent);
    void add_row(QFormLayout& column, const page_item& item, QWidget& parent);
    void add_to_line(QLayout& line, const page_item& item, QWidget& parent);
    QWidget* make_input(const page_item& item, QWidget& parent);
    void make_keys(const page_item& item, QWidget& parent);
    QWidget* prompt_for(const QString& row, QWidget& parent);
    QWidget* widget_of(const page_item& item, QWidget& parent);
    QWidget* make_deck(const page_item& item, QWidget& parent);
    static void shape_widget(QWidget& w, const page_item& item);
    static void set_margins(QLayout& l, const page_item& item);

    nelvform* form_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QString alias_;
    QString key_tag_;
    nelvgrid* grid_ = nullptr;
    int columns_ = 0;
    QSet<QString> keyed_;  // the key fields that have their input
    QFormLayout* last_column_ = nullptr;
};

}  // namespace forms
