/*
 * Edits the codes of one list in c_code, with their descriptions from c_code_d and, where asked,
 * the prices of an article. A code's control text is divided into slots; load_slots spreads them
 * over the single row of the work table w_slots, to which the slot boxes are bound, and write_slot
 * puts a changed slot back into the record. Codes composed of parts take the same way through
 * write_code_part. Both write only in edit mode and on a current record. The page builders keep
 * references to the slots they are given, so those slots must live as long as the form.
 */
#include "desk_api/widgets/code_list_editor.h"

#include <QHeaderView>

#include "desk_api/popup_values.h"
#include "desk_api/reser_pool.h"
#include "framework/forms/bound_combo.h"
#include "framework/forms/child_rows_grid.h"
#include "framework/forms/i_article.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/c_code_grid.h"
#include "framework/forms/form_control.h"
#include "framework/forms/hooked.h"
#include "framework/forms/house_pickers.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvgrid.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace desk_api {

namespace {

const QString k_slots = QStringLiteral("w_slots");

}  // namespace

code_list_editor::code_list_editor(const QString& name, const QString& list, std::span<const engines::common::control_slot> slot_list,
                                   int code_length, QWidget* parent, list_columns columns,
                                   std::span<const engines::common::control_slot> code_parts)
    // the editor works on a house: the price rows it enters, the payment types and room
    // templates it offers are that house's
    : config_editor(name,
                    {.table = QStringLiteral("c_code"),
                     .alias = QStringLiteral("c_code1"),
                     .keycheck = QStringLiteral("c_code"),
                     .order = QStringLiteral("field"),
                     .house = true},
                    parent),
      code_parts_(code_parts),
      list_(list),
      code_length_(code_length),
      slots_(slot_list)
{
    // the list's codes only, in code order
    codes().set_scope(codes().padded(QStringLiteral("field"), list_));
    // the headers of pool and form order the list by key (tag lkey) and by form, within
    // the list's codes (the search cells take the orders within the scope), from its first row
    build.add_column(QStringLiteral("pool"), QStringLiteral("lkey"));
    if (columns.form)
        build.add_column(QStringLiteral("form"), QStringLiteral("form"));
    if (columns.field_description)
        build.add_shown_column(QStringLiteral("field"), [this](int row) { return list_description_in(row); }, 120);
    // The last column whose header reorders the list: 0 for pool alone, 1 when form is shown
    // beside it. A click further right leaves the row where it is.
    const int ordering = columns.form ? 1 : 0;
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, ordering](int column) {
        if (column > ordering)
            return;
        codes().go_top();
        grid->refresh_grid();
        bar->navrefresh();
    });
    build.add_column(QStringLiteral("code"));
    if (columns.description)
        build.add_shown_column(QStringLiteral("descript"), [this](int row) { return description_in(row); }, 200);
    if (columns.public_flag)
        build.add_column(QStringLiteral("public"));
    if (columns.control_with_description) {
        // The control text loses its trailing blanks before the description is added: "A1   " with
        // the description "Lunch" shows as "A1 Lunch". A control that is not text shows the
        // description alone. This column takes the place of the plain control column.
        build.add_shown_column(QStringLiteral("control"), [this](int row) {
            const xbase::value v = grid->model_().field_at(row, codes().field_index(QStringLiteral("control")));
            return (v.is_text() ? xbase::rtrim(v.text()) : QString()) + u' ' + description_in(row);
        }, 300);
    } else if (columns.control) {
        build.add_column(QStringLiteral("control"));
    }
    build.add_stamp_columns();

    // One table opened under several aliases, each with its own position. c_code_d1 is the bar's
    // child table and feeds the description grid and current_description; c_code_d2 serves
    // description_in alone, so filling the list does not move the rows of the current code.
    open_child(QStringLiteral("c_code_d"), QStringLiteral("c_code_d1"), QStringLiteral("xkey"));
    open_child(QStringLiteral("c_code_d"), QStringLiteral("c_code_d"), QStringLiteral("lkey"));
    // the list's descriptions in the user's language, looked up by key
    if (columns.description || columns.control_with_description)
        open_child(QStringLiteral("c_code_d"), QStringLiteral("c_code_d2"), QStringLiteral("lkey"));
    bar->childalias[0] = QStringLiteral("c_code_d1");

    // one row of the control text's slots, a field per slot
    QString row = QStringLiteral("table w_slots\n");
    // a number slot's box keeps one character more than the slot: a number too long for it
    // is refused (slot_refusal), never cut unseen
    for (const engines::common::control_slot& s : slots_)
        row += QStringLiteral("field %1 C %2\n").arg(QLatin1String(s.name)).arg(s.width + (s.number ? 1 : 0));
    // Code parts get their exact width, with no extra character for numbers. They share the row
    // with the control slots, so a part and a slot must not have the same name.
    for (const engines::common::control_slot& s : code_parts_)
        row += QStringLiteral("field %1 C %2\n").arg(QLatin1String(s.name)).arg(s.width);
    // The one row appended here stays for the life of the form; slot boxes, load_slots and
    // write_slot all work on it. The edited table is selected again afterwards.
    session().create_work(k_slots, db::table_def::parse(row, QStringLiteral("hqfix"))).append();
    session().select(edited_alias());

    // a new code's list: the one chosen, else the rule's default, else the editor's own list
    // (a copy keeps the list of the code it copies)
    bar->hooks.uniquekeybefore = [this] {
        if (codes().text(QStringLiteral("field")).trimmed().isEmpty())
            codes().replace(QStringLiteral("field"), xbase::value(list_));
    };
    // a new code without a key is refused as a used one is, naming the key's input
    bar->hooks.uniquekey = [this] {
        // With a composed code the finding goes to the first part's box, since the code box itself
        // is out of sight.
        if (const QString why = blank_key_refusal(); !why.isEmpty())
            nelv1.add_finding(key_input(), why, QStringLiteral("2"));
    };
    // For mode "C" the grid gets the key fields of the code it stands on; any other mode clears
    // them, so no key is left over from an earlier call. Without a description grid on the page
    // there is nothing to set.
    bar->hooks.addchildbefore = [this](const QString& mode) {
        if (descriptions)
            descriptions->s_key = mode == QLatin1String("C") ? descriptions->code_fields() : std::vector<xbase::value>{};
    };
}

// The cursor stands wherever the list stands, which can be before the first or behind the last
// row. Methods that read the current record through it test eof and bof first.
db::cursor& code_list_editor::codes() const { return *cursor(edited_alias()); }

// Searches the control slots only; the name of a code part gives null, as an unknown name does.
const engines::common::control_slot* code_list_editor::slot(const QString& name) const
{
    for (const engines::common::control_slot& s : slots_)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

// Reads the flags for form, field, hidden code and description grid while it puts the rows
// together, so they must be set before the call. The key parts are moved into the page and the
// member is emptied, so a second call would make a page without them.
forms::page_item code_list_editor::key_page(std::vector<forms::page_item> more, bool all_flags)
{
    using namespace forms;
    std::vector<page_item> rows{picker(QStringLiteral("pool")),
                                form_shown_ ? picker(QStringLiteral("form")) : keys({QStringLiteral("form")}),
                                field_shown_ ? picker(QStringLiteral("field")) : keys({QStringLiteral("field")})};
    if (code_hidden_) {
        // the code stays bound (the key the bar tests is the composed one), out of sight
        rows.push_back(keys({QStringLiteral("code")}));
        for (page_item& part : key_parts_)
            rows.push_back(std::move(part));
        key_parts_.clear();
    } else {
        // the box takes no more characters than the list's codes have
        rows.push_back(row(QStringLiteral("code"), {text(QStringLiteral("code"))
                                                        .refused([this] { return code_refusal(); })
                                                        .then<nelvtextbox>([this](nelvtextbox* b) { b->typed_width = code_length_; }),
                                                    code_name(QStringLiteral("d_code"))}));
    }
    if (descriptions_grid_)
        rows.push_back(widget([this](QWidget* page) -> QWidget* {
            // Made when the page is built, not when key_page is called. Until then, and in editors
            // without the grid, `descriptions` is null, which is why other methods test it.
            descriptions = new c_code_grid(*this, *bar, edited_alias(), QStringLiteral("c_code_d1"), QStringLiteral("c_code_d"), page);
            descriptions->setObjectName(QStringLiteral("c_code_grid2"));
            descriptions->key_refusal = [this] { return blank_key_refusal(); };
            return descriptions;
        }));
    rows.push_back(picker(QStringLiteral("disable")));
    if (all_flags) {
        rows.push_back(picker(QStringLiteral("delete")));
        rows.push_back(picker(QStringLiteral("public")));
    }
    for (page_item& m : more)
        rows.push_back(std::move(m));
    rows.push_back(stamps());
    return column(std::move(rows));
}

namespace {

// A description box whose text the editor sets (the code's description is no code of a list).
class shown_box : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    // Does nothing, so that a refresh of the form does not replace the text that show_names has
    // set.
    void on_refresh() override {}
};

}  // namespace

// Registers the box together with the function that supplies its text. show_names later runs
// through all these pairs, so a box made here needs no refresh code of its own. The box takes no
// focus.
forms::page_item code_list_editor::shown_name(const QString& name, std::function<QString()> text)
{
    return forms::widget([this, name, text = std::move(text)](QWidget* page) -> QWidget* {
               auto* box = new shown_box(name, page);
               box->setFocusPolicy(Qt::NoFocus);
               shown_names_.emplace_back(box, text);
               return box;
           })
        .stretch(1);
}

forms::page_item code_list_editor::code_name(const QString& name)
{
    return shown_name(name, [this] { return current_description(); });
}

// Shows the key again on another page, closed to input. The page number is part of each name (page
// 2 gives i_code2, i_pool2, i_form2 and d_code2), so a search for i_code still finds the box of
// the key page.
forms::page_item code_list_editor::key_shown(int page)
{
    using namespace forms;
    const auto closed = [] { return false; };
    const QString n = QString::number(page);
    return row(QStringLiteral("code"), {text(QStringLiteral("code")).named(QStringLiteral("i_code") + n).gate(closed),
                                        text(QStringLiteral("pool")).named(QStringLiteral("i_pool") + n).gate(closed),
                                        text(QStringLiteral("form")).named(QStringLiteral("i_form") + n).gate(closed),
                                        code_name(QStringLiteral("d_code") + n)});
}

// Looks up the current code in the user's language by the five fields of the order xkey. No
// current record, no description table and no matching row all give an empty text.
QString code_list_editor::current_description() const
{
    const db::cursor& c = codes();
    db::cursor* d = cursor(QStringLiteral("c_code_d1"));
    if (c.eof() || c.bof() || !d)
        return {};
    const QString key = d->key_of({c.text(QStringLiteral("pool")), c.text(QStringLiteral("form")), c.text(QStringLiteral("field")),
                                   c.text(QStringLiteral("code")), framework::g().inst.g_language},
                                  QStringLiteral("xkey"));
    db::order_guard keep(*d);
    d->set_order(QStringLiteral("xkey"));
    return d->seek(key, db::seek_mode::exact) ? xbase::rtrim(d->text(QStringLiteral("descript"))) : QString();
}

namespace {

// A slot's box as wide as the slot's characters (the work row's fields are as wide as the
// slots, but a box in a column takes the column's room otherwise).
int box_width(const engines::common::control_slot& s) { return 12 + 9 * std::max(s.width, 3); }

}  // namespace

forms::page_item code_list_editor::slot_text(const engines::common::control_slot& s)
{
    forms::page_item box = forms::text(QString::fromLatin1(s.name)).in(k_slots).width(box_width(s)).valid([this, &s] { write_slot(s); });
    // The check reads the box, not the work row, because it judges what has been typed. Text slots
    // have no such check: their field is only as wide as the slot.
    if (s.number)
        box.refused([this, &s] {
            const auto* typed = findChild<nelvtextbox*>(QStringLiteral("i_") + QString::fromLatin1(s.name));
            return typed ? slot_refusal(s, typed->text()) : QString();
        });
    return box;
}

// Blanks around the input do not count: for a slot of width 5, "12345" and " 12345" pass and
// "123456" is refused. The work field of a number slot holds width + 1 characters, so the sixth
// digit is still there to be seen.
QString code_list_editor::slot_refusal(const engines::common::control_slot& s, const QString& typed) const
{
    if (typed.trimmed().size() <= s.width)
        return {};
    auto& n = const_cast<nelv&>(nelv1);
    // Used when the label table has no such message or a blank one. In either text #1 is replaced
    // by the slot's width.
    QString m = QStringLiteral("This box holds at most #1 characters.");
    if (n.readlabel(QStringLiteral("FC"), QStringLiteral("msgslotlen")))
        if (const QString row = xbase::rtrim(n.c_label().text(QStringLiteral("errorm"))); !row.isEmpty())
            m = row;
    return m.replace(QStringLiteral("#1"), QString::number(s.width));
}

forms::page_item code_list_editor::slot_picker(const engines::common::control_slot& s)
{
    return forms::picker(QString::fromLatin1(s.name)).in(k_slots).valid([this, &s] {
        write_slot(s);
        // the picked code's description beside it follows at once
        if (auto* d = forms::find_control(this, QStringLiteral("d_") + QString::fromLatin1(s.name)))
            d->refresh();
    });
}

forms::page_item code_list_editor::slot_upper(const engines::common::control_slot& s)
{
    return forms::text(QString::fromLatin1(s.name)).in(k_slots).width(box_width(s)).valid([this, &s] {
        db::cursor& w = *cursor(k_slots);
        const QString field = QString::fromLatin1(s.name);
        // The work row is changed first, because write_slot takes the value from there; typed
        // "ab1" reaches the control text as "AB1". The box still shows the typed letters and is
        // set last.
        w.replace(field, xbase::value(w.text(field).toUpper()));
        write_slot(s);
        if (auto* c = forms::find_control(this, QStringLiteral("i_") + field))
            c->set_value(xbase::value(w.text(field)));
    });
}

QString code_list_editor::slot_value(const engines::common::control_slot& s) const
{
    return cursor(k_slots)->text(QString::fromLatin1(s.name));
}

void code_list_editor::set_slot(const engines::common::control_slot& s, const QString& value)
{
    cursor(k_slots)->replace(QString::fromLatin1(s.name), xbase::value(value));
    // write_slot takes no value but reads the work row, so the row must be filled before this
    // call.
    write_slot(s);
}

QString code_list_editor::key_input() const
{
    return code_hidden_ && !code_parts_.empty() ? QString::fromLatin1(code_parts_.front().name) : QStringLiteral("code");
}

// An empty answer means no objection. The bar asks here for a new code, and the description and
// price grids ask before they work on rows, so none of them hangs on a code without a key. Editors
// that allow a blank code switch the test off with `blank_code_ok_`.
QString code_list_editor::blank_key_refusal() const
{
    const db::cursor& c = codes();
    if (blank_code_ok_ || c.eof() || c.bof() || !c.text(QStringLiteral("code")).trimmed().isEmpty())
        return {};
    auto& n = const_cast<nelv&>(nelv1);
    const QString input = key_input();
    // The prompt is taken before the message is read, because both readings go through the same
    // label row. If the input has no label, its name stands in: "code: a new record needs a key."
    const QString prompt = n.readlabel(QStringLiteral("LA"), input) ? xbase::alltrim(n.label()) : input;
    QString m = QStringLiteral("#1: a new record needs a key.");
    if (n.readlabel(QStringLiteral("FC"), QStringLiteral("msgblankkey")))
        if (const QString row = xbase::rtrim(n.c_label().text(QStringLiteral("errorm"))); !row.isEmpty())
            m = row;
    return m.replace(QStringLiteral("#1"), prompt);
}

QString code_list_editor::code_refusal() const
{
    const auto* box = findChild<nelvtextbox*>(QStringLiteral("i_code"));
    const QString typed = box ? box->value().text().trimmed() : QString();
    // A length of 0 or less sets no limit. With a length of 3, "ABC " passes, since blanks at the
    // ends are not counted, and "ABCD" is refused.
    if (code_length_ <= 0 || typed.size() <= code_length_)
        return {};
    auto& n = const_cast<nelv&>(nelv1);
    QString m = QStringLiteral("A code of this list has at most #1 characters.");
    if (n.readlabel(QStringLiteral("FC"), QStringLiteral("msgcodelen")))
        if (const QString row = xbase::rtrim(n.c_label().text(QStringLiteral("errorm"))); !row.isEmpty())
            m = row;
    return m.replace(QStringLiteral("#1"), QString::number(code_length_));
}

forms::page_item code_list_editor::slot_list(const engines::common::control_slot& s, std::function<QStringList()> fill)
{
    using box = forms::hooked<forms::bound_combo>;
    // The box does not exist yet when these functions are put together, so they share a pointer
    // that is filled once the page has made it.
    auto made = std::make_shared<box*>(nullptr);
    return forms::text(QString::fromLatin1(s.name))
        .in(k_slots)
        .width(box_width(s) + 24)
        .as([](const QString& name, QWidget* parent) -> QWidget* {
            return new box(name, parent, QString(), forms::bound_combo::pick::on_leaving, forms::bound_combo::entry::picked);
        })
        .then([made](QWidget* w) { *made = dynamic_cast<box*>(w); })
        .entered([made, fill = std::move(fill)] {
            box* b = *made;
            if (!b)
                return;
            // the list made anew; the value held stays shown, listed or not
            const QString kept = b->currentText();
            // Signals stay blocked while the list is emptied and filled, so that no handler takes
            // a passing entry for a choice. `fill` runs each time the box is entered, so the
            // entries are as new as its source.
            const bool was = b->blockSignals(true);
            b->clear();
            for (const QString& row : fill())
                b->addItem(row, QStringList{row});
            b->blockSignals(was);
            b->set_value(xbase::value(kept));
        })
        .valid([this, &s] { write_slot(s); });
}

// Fills the work row from the current record; without one, all slots and parts become blank. It
// writes to the work row directly and not through write_slot, so showing a record never changes
// it.
void code_list_editor::load_slots()
{
    db::cursor& w = *cursor(k_slots);
    const db::cursor& c = codes();
    const engines::common::control_text control(c.eof() || c.bof() ? QString() : c.text(QStringLiteral("control")));
    for (const engines::common::control_slot& s : slots_)
        w.replace(QString::fromLatin1(s.name), xbase::value(control.text(s)));
    const engines::common::control_text code(c.eof() || c.bof() ? QString() : c.text(QStringLiteral("code")));
    for (const engines::common::control_slot& s : code_parts_)
        w.replace(QString::fromLatin1(s.name), xbase::value(code.text(s)));
}

void code_list_editor::write_slot(const engines::common::control_slot& s)
{
    db::cursor& c = codes();
    if (c.eof() || c.bof() || !bar->editmode())
        return;
    // The whole control text is taken from the record, one slot is changed and the whole is
    // written back, so the other slots keep what the record holds even if the work row differs.
    engines::common::control_text control(c.text(QStringLiteral("control")));
    control.set(s, cursor(k_slots)->text(QString::fromLatin1(s.name)));
    c.replace(QStringLiteral("control"), xbase::value(control.str()));
    show_names();  // a name beside a slot follows it
}

void code_list_editor::show_names()
{
    for (const auto& [box, text] : shown_names_)
        box->setText(text());
}

QString code_list_editor::description_in(int row)
{
    const db::cursor& c = codes();
    const auto at = [&](const char* field) {
        // The fields come from the grid's row, not from the current record, since the list asks
        // for the texts of many rows while the cursor stands on one.
        const xbase::value v = grid->model_().field_at(row, c.field_index(QString::fromLatin1(field)));
        return v.is_text() ? v.text() : QString();
    };
    // the row's own list: an editor over lists of one prefix (the meal components' type1,
    // type2, ...) holds rows of several
    const std::vector<xbase::value> fields{xbase::value(at("pool")), xbase::value(at("form")), xbase::value(at("field")),
                                           xbase::value(at("code")), xbase::value(framework::g().inst.g_language)};
    const QString key = at("pool") + u'|' + at("form") + u'|' + at("field") + u'|' + at("code");
    // Each code is looked up once between two refreshes. A code without a description is kept as
    // an empty text and is not searched again either; refresh_form empties the store.
    if (const auto known = descriptions_.constFind(key); known != descriptions_.cend())
        return *known;
    QString text;
    if (db::cursor* d = cursor(QStringLiteral("c_code_d2"))) {
        db::order_guard keep(*d);
        d->set_order(QStringLiteral("lkey"));
        if (d->seek_fields(fields, db::seek_mode::exact))
            text = xbase::rtrim(d->text(QStringLiteral("descript")));
    }
    descriptions_.insert(key, text);
    return text;
}

// The order counts. The work row is loaded before the base class refreshes the boxes bound to it,
// and the stored descriptions are dropped before the list can ask for them. The names come last,
// as the article's name is read from the slots.
void code_list_editor::refresh_form()
{
    descriptions_.clear();
    load_slots();
    config_editor::refresh_form();
    if (descriptions)
        descriptions->refill();
    if (article_picker && article_slot_) {
        // The house is set before init_picker, and the article is chosen only after it, once the
        // picker has been set up for that house.
        article_picker->house_org = corg;
        article_picker->house_firm = cfirm;
        article_picker->init_picker();
        article_picker->set_article(slot_value(*article_slot_));
        article_picker->setEnabled(bar->editmode());
    }
    if (price_grid)
        price_grid->refill();
    show_names();
}

void code_list_editor::load()
{
    // reservation forms kept hidden for the menus give way, so that the next one reads the
    // list as it is edited here
    if (lorgfirm)
        reser_pool::as_reser().release_reser_hide();
    config_editor::load();
}

// The constructor limits the list to its name padded to the field's full width, which admits that
// one list. The trimmed name admits all lists that begin with it: "type" lets in type1 and type2.
void code_list_editor::list_by_prefix() { codes().set_scope(list_.trimmed()); }

void code_list_editor::house_scoped(bool on) { lorgfirm = on; }

QString code_list_editor::list_description_in(int row)
{
    const db::cursor& c = codes();
    const xbase::value v = grid->model_().field_at(row, c.field_index(QStringLiteral("field")));
    return v.is_text() ? xbase::rtrim(nelv1.code_descript(QStringLiteral("field"), v)) : QString();
}

// Collects the template names of the form's house for a slot of `longest` characters. Longer names
// are left out, since the slot could not hold them whole, and so are those starting with #SYSTEM#.
// Returning true from the scan goes on to the next row in both cases.
QStringList code_list_editor::house_room_templates(int longest)
{
    QStringList out;
    db::cursor& t = *cursor(QStringLiteral("s_roompa"));
    const framework::house_key house = form_house();
    t.scan_key({house.org(), house.firm()}, [&](db::cursor&) {
        const QString name = t.text(QStringLiteral("descript")).trimmed();
        if (name.startsWith(QLatin1String("#SYSTEM#")) || name.size() > longest)
            return true;
        out << name;
        return true;
    });
    // The blank first entry lets the user choose no template. A house without templates gets an
    // empty list and no blank entry.
    if (!out.isEmpty())
        out.prepend(QString());
    session().select(edited_alias());
    return out;
}

QString code_list_editor::article_name() const
{
    db::cursor* a = cursor(QStringLiteral("s_article"));
    if (!article_slot_ || !a)
        return {};
    // The slot is read from the work row, so the name follows a typed code at once. A blank slot,
    // or an article the form's house does not have, gives an empty name.
    const QString article = slot_value(*article_slot_);
    if (article.trimmed().isEmpty())
        return {};
    db::order_guard keep(*a);
    a->set_order(QStringLiteral("lkey"));
    return a->seek_fields({form_house().org(), form_house().firm(), article}, db::seek_mode::exact) ? xbase::rtrim(a->text(QStringLiteral("artd1"))) : QString();
}

bool code_list_editor::choose_article_order(const QPoint& where)
{
    // the two-entry menu, the current order checked; choosing it again changes nothing
    if (!desk_api::popup_values::popup014(nelv1, where))
        return false;
    // The picker is put into the new order, then given the slot's article again, so the choice
    // shown matches the record.
    if (article_picker && article_slot_) {
        article_picker->order(framework::g().inst.g_ar_order);
        article_picker->set_article(slot_value(*article_slot_));
    }
    return true;
}

// Builds the row of box, picker, name and order button for the article slot. The slot and the
// picker are kept in single members that refresh_form, article_name and the price grid read, so an
// editor can have one such block only; a second call would take them over.
forms::page_item code_list_editor::article_block(const engines::common::control_slot& s, bool prices)
{
    using namespace forms;
    article_slot_ = &s;
    open_table(QStringLiteral("s_article"), QStringLiteral("s_article"), QStringLiteral("lkey"));
    if (prices) {
        open_child(QStringLiteral("s_pricelist"), QStringLiteral("s_pricelist"), QStringLiteral("lkey"));
        bar->childalias[1] = QStringLiteral("s_pricelist");
        // an editor with prices starts on the desk's house (the user's, else the
        // installation's default), the house its caption names
        on_start([this] {
            corg = forms::house_pickers::start_org();
            cfirm = forms::house_pickers::start_firm();
        });
    }
    session().select(edited_alias());
    const QString name = QString::fromLatin1(s.name);
    // Made at once with the form as parent, unlike the picker, which is made when the page is
    // built; the row only gives it its place.
    auto* order = new nelvcmdbutton(QStringLiteral("cmdorderar"), this);
    order->setFocusPolicy(Qt::NoFocus);
    connect(order, &QPushButton::clicked, this, [this, order] { choose_article_order(order->mapToGlobal(order->rect().bottomLeft())); });
    std::vector<page_item> parts{
        forms::text(name).in(k_slots).width(box_width(s)).valid([this, &s] {
            write_slot(s);
            // A full refresh, because picker, name and price rows all depend on the code just
            // typed.
            refresh_form();
        }),
        widget([this, &s](QWidget* page) -> QWidget* {
            article_picker = new i_article(QStringLiteral("i_article1"), page);
            article_picker->setMinimumWidth(150);
            // `activated` is sent for a choice by the user and not when set_article changes the
            // picker, so the refresh below does not call this handler again.
            connect(article_picker, &QComboBox::activated, this, [this, &s] {
                if (!bar->editmode())
                    return;
                set_slot(s, article_picker->article());
                refresh_form();
            });
            return article_picker;
        }),
        shown_name(QStringLiteral("d_") + name, [this] { return article_name(); }), widget(order)};
    return row(name, std::move(parts));
}

forms::page_item code_list_editor::article_prices()
{
    return forms::widget([this](QWidget* page) -> QWidget* {
        price_grid = forms::child_rows_grid::price_grid(*this, *bar, QStringLiteral("s_pricelist"), page);
        price_grid->setObjectName(QStringLiteral("S_PRICE_GRID1"));
        price_grid->key_refusal = [this] { return blank_key_refusal(); };
        price_grid->current_fields = [this] {
            const framework::house_key house = form_house();
            // The key of the price rows, worked out at each request so that it follows the house
            // and the article slot. Without an article block the article is blank.
            return std::vector<xbase::value>{house.org(), house.firm(), article_slot_ ? slot_value(*article_slot_) : QString()};
        };
        price_grid->setMinimumHeight(120);
        return price_grid;
    });
}

// Makes the input of one part of a composed code. `shape`, if given, is kept under the part's name
// and applied by write_code_part before the part is stored.
forms::page_item code_list_editor::code_part(const engines::common::control_slot& part, bool picker,
                                             std::function<QString(const QString&)> shape)
{
    if (shape)
        part_shapes_.insert(QString::fromLatin1(part.name), std::move(shape));
    // All three conditions must hold, so the parts of a code can be typed only while a new record
    // is given its key; an existing code cannot be changed through them.
    auto open = [this] { return bar->editmode() && bar->addmode() && bar->keymode(); };
    const QString name = QString::fromLatin1(part.name);
    if (picker)
        return forms::picker(name).in(k_slots).gate(open).valid([this, &part] { write_code_part(part); });
    return forms::text(name).in(k_slots).width(box_width(part)).gate(open).valid([this, &part] { write_code_part(part); });
}

void code_list_editor::write_code_part(const engines::common::control_slot& part)
{
    db::cursor& c = codes();
    if (c.eof() || c.bof() || !bar->editmode())
        return;
    engines::common::control_text code(c.text(QStringLiteral("code")));
    const QString typed = cursor(k_slots)->text(QString::fromLatin1(part.name));
    const auto shape = part_shapes_.constFind(QString::fromLatin1(part.name));
    // With a shape that makes capitals, a typed "ab" goes into the code as "AB"; without a shape
    // it goes in as typed.
    code.set(part, shape != part_shapes_.cend() ? (*shape)(typed) : typed);
    // Only the first 15 characters are stored, so the parts have to lie within them. The code box
    // is set from the record afterwards, also when hidden, because the bar tests the key there.
    c.replace(QStringLiteral("code"), xbase::value(code.str().left(15)));
    if (auto* box = forms::find_control(this, QStringLiteral("i_code")))
        box->set_value(xbase::value(c.text(QStringLiteral("code"))));
    // The part's own box is set from the composed text, so it shows the shaped value and not what
    // was typed.
    if (auto* box = forms::find_control(this, QStringLiteral("i_") + QString::fromLatin1(part.name)))
        box->set_value(xbase::value(code.text(part)));
    show_names();
}

}  // namespace desk_api

namespace desk_api {

// A box whose text differs from what the slot holds. `shown` turns the slot's value into the
// displayed text and `stored` turns it back, or gives nullopt for input it cannot convert. If
// `stored` makes "15" of "1.5", `shown` must make "1.5" of "15", or a mere refresh would display
// another value. The box is bound to no field, so it is filled and read here.
forms::page_item code_list_editor::converted_slot(const engines::common::control_slot& s, std::function<QString(const QString&)> shown,
                                                  std::function<std::optional<QString>(const QString&)> stored, QString refusal)
{
    const QString name = QString::fromLatin1(s.name);
    auto typed = [this, name] {
        const auto* box = forms::find_control(this, QStringLiteral("i_") + name);
        return box ? box->value().text() : QString();
    };
    return forms::text(name)
        .unbound()
        .width(box_width(s) + 30)
        .refreshed([this, name, &s, shown] {
            if (auto* box = forms::find_control(this, QStringLiteral("i_") + name))
                box->set_value(xbase::value(shown(slot_value(s))));
        })
        .refused([typed, stored, refusal] { return stored(typed()) ? QString() : (refusal.isEmpty() ? QStringLiteral("***") : refusal); })
        .valid([this, &s, typed, stored, shown, name] {
            const std::optional<QString> v = stored(typed());
            // Input that cannot be converted leaves both the slot and the record as they were.
            if (!v)
                return;
            set_slot(s, *v);
            // Shows the stored value converted back, so the box takes the usual form of the value
            // even if it was typed another way.
            if (auto* box = forms::find_control(this, QStringLiteral("i_") + name))
                box->set_value(xbase::value(shown(slot_value(s))));
        });
}

// Keeps the first `chars` characters of the input. With 2 characters, " abc" becomes "ab" when
// trimmed and " a" when not, as the trimming comes before the cut. The box is then set to what the
// slot holds.
forms::page_item code_list_editor::slot_first(const engines::common::control_slot& s, int chars, bool trim)
{
    return forms::text(QString::fromLatin1(s.name)).in(k_slots).width(box_width(s)).valid([this, &s, chars, trim] {
        QString v = slot_value(s);
        if (trim)
            v = v.trimmed();
        set_slot(s, v.left(chars));
        if (auto* box = forms::find_control(this, QStringLiteral("i_") + QString::fromLatin1(s.name)))
            box->set_value(xbase::value(slot_value(s)));
    });
}

}  // namespace desk_api
