// code_list_editor: the editor of one code list whose entries carry a positional control
// text (rate codes, guest categories, guarantee codes, desk definitions), on the
// configuration editor frame; the form libraries build their code-list editors on it.
// Its list shows the codes of that list only; page 2 takes the key, the descriptions and the
// flags; the control text's slots are inputs over a one-row work cursor `w_slots` (a field
// per slot, as wide as the slot), so the framework shows and takes them like any field: the
// row is filled from the code's control text at each refresh, and an input that takes a value
// writes its slot back through the list's accessor type, every other position unchanged.
#pragma once

#include <functional>
#include <span>

#include <QHash>
#include <QStringList>

#include "engines/common/code_slots.h"
#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"

namespace forms {
class c_code_grid;
}

class QLineEdit;

namespace desk_api {

// The list page's columns of a code-list editor besides pool, form, code, control and the
// stamps.
struct code_list_columns {
    bool description = false;  // the code's description in the user's language, after the code
    bool public_flag = true;   // the flag `public`
    bool control = true;       // the raw control text
    bool form = true;          // the form's name
    bool field_description = false;  // the description of the row's list in the list "field"
    // one column "control" of the trimmed control text, a blank and the description in the
    // user's language (in place of the raw control text)
    bool control_with_description = false;
};

class code_list_editor : public forms::config_editor {
    Q_OBJECT

public:
    using list_columns = code_list_columns;
    // `code_length`: the longest code the list's readers keep (0: the field's width).
    // `code_parts`: inputs that compose the code (slots over the code column, not the control
    // text), open only while a new code's key is.
    code_list_editor(const QString& name, const QString& list, std::span<const engines::common::control_slot> slot_list,
                     int code_length = 0, QWidget* parent = nullptr, list_columns columns = {},
                     std::span<const engines::common::control_slot> code_parts = {});

    const QString& list() const { return list_; }
    // The description in the user's language of the list's code in row `row` of the list
    // page (kept from one refresh of the form to the next).
    QString description_in(int row);
    forms::c_code_grid* descriptions = nullptr;  // c_code_grid2

    void refresh_form() override;
    void load() override;
    // The slots of the work row written into the current code's control text.
    void write_slot(const engines::common::control_slot& s);
    // The article block's parts: i_article (the slot), the picker i_article1, the name
    // d_article, the order button and, where the editor keeps prices, the price grid.
    i_article* article_picker = nullptr;
    forms::child_rows_grid* price_grid = nullptr;  // S_PRICE_GRID1
    // The name of the article in the slot, among the current house's articles.
    QString article_name() const;
    // The order button's menu at `where` (by number or by match code, the current one
    // checked); a changed order re-sorts the picker and shows the slot's article again.
    // True when the order changed.
    bool choose_article_order(const QPoint& where);

protected:
    // The key inputs (the code with its description in the user's language beside it), the
    // descriptions grid and the flag pickers of page 2 (disable, and with `all_flags` delete
    // and public), with `more` after them.
    forms::page_item key_page(std::vector<forms::page_item> more, bool all_flags = true);
    // The key once more on a later page, never typed there: code, pool and form, and the
    // code's description.
    forms::page_item key_shown(int page);
    // The current code's description in the user's language, from its descriptions as
    // edited (blank when it has none).
    QString current_description() const;
    // A slot's input on the work row: a text box, or a picker of the list of the slot's name.
    forms::page_item slot_text(const engines::common::control_slot& s);
    // Why the text typed into a number slot's box is refused (empty: taken): here, more
    // characters than the slot holds ("msgslotlen"); an editor whose slots have ranges
    // refuses what lies outside them.
    virtual QString slot_refusal(const engines::common::control_slot& s, const QString& typed) const;
    forms::page_item slot_picker(const engines::common::control_slot& s);
    // A slot's text box whose value is kept in upper case.
    forms::page_item slot_upper(const engines::common::control_slot& s);
    // A slot's box whose list `fill` makes each time the box is entered (a combo of the
    // page's own: its rows are the texts `fill` returns, the first shown as empty).
    forms::page_item slot_list(const engines::common::control_slot& s, std::function<QStringList()> fill);
    const engines::common::control_slot* slot(const QString& name) const;
    // The room-allocation templates of the current house (table s_roompa, which the editor
    // opens) a template box offers: an empty entry first (where any remain), then the names
    // in name order, without the system's own ("#SYSTEM#...") and those longer than `longest`.
    QStringList house_room_templates(int longest);
    // --- what an editor makes of the frame (called from its constructor)
    // The list holds every field name beginning with the list's name (else that name only).
    void list_by_prefix();
    // The editor works on a house: it names and offers that house's articles and prices,
    // and releases the idle hidden reservation forms when it opens (true unless said).
    void house_scoped(bool on);
    // The field input is shown (the key's list is chosen), not filled from the list's name.
    void show_field_input() { field_shown_ = true; }
    // The form input is hidden (a new code's form is the rule's default, else blank).
    void hide_form_input() { form_shown_ = false; }
    // The code input is hidden: the code is composed from the inputs `parts` (made with
    // code_part), shown in its place.
    void hide_code_input(std::vector<forms::page_item> parts)
    {
        code_hidden_ = true;
        key_parts_ = std::move(parts);
    }
    // No descriptions grid (the list's descriptions are kept by the generic code editor; a
    // copy starts without them).
    void no_descriptions_grid() { descriptions_grid_ = false; }
    // A blank code is a code of the list (the cash points' entry of any workstation and
    // user); elsewhere a new code without a key is refused.
    void blank_code_allowed() { blank_code_ok_ = true; }
    // The article block over the slot `s` (eight positions): text box, picker, name and
    // order button; with `prices` the dated prices of the article in the current house, a
    // child table of the bar saved with the code (the editor then starts on the default
    // house).
    forms::page_item article_block(const engines::common::control_slot& s, bool prices);
    // The price grid of the article block's article (an editor with prices places it below
    // the block).
    forms::page_item article_prices();
    // A slot shown in another form than it is stored (a number): `shown` makes the box's
    // text of the slot's characters, `stored` the slot's characters of what was typed
    // (nullopt: refused with `refusal`).
    forms::page_item converted_slot(const engines::common::control_slot& s, std::function<QString(const QString&)> shown,
                                    std::function<std::optional<QString>(const QString&)> stored, QString refusal = {});
    // A slot that takes the first `chars` characters typed (a transaction type's two of its
    // three positions, a flag's first non-blank character with `trim`).
    forms::page_item slot_first(const engines::common::control_slot& s, int chars, bool trim = false);
    // A code part's input (text box, or with `picker` the list of its name); `shape` makes
    // the part's characters of what was typed (padded or cut to the part when not given).
    forms::page_item code_part(const engines::common::control_slot& part, bool picker = false,
                               std::function<QString(const QString&)> shape = {});
    // A part's text after its input took it; the frame writes it into the code.
    void write_code_part(const engines::common::control_slot& part);
    // A read-only box whose text `text` gives at every refresh of the form (a name beside a
    // code); code_name is the one beside the key, showing the code's description.
    forms::page_item shown_name(const QString& name, std::function<QString()> text);
    forms::page_item code_name(const QString& name);
    void show_names();
    // The slot's text on the work row (what its input shows).
    QString slot_value(const engines::common::control_slot& s) const;
    // Puts `value` in the slot's work field and writes it into the control text.
    void set_slot(const engines::common::control_slot& s, const QString& value);
    db::cursor& codes() const;

private:
    void load_slots();
    const engines::common::control_slot* article_slot_ = nullptr;
    bool field_shown_ = false, code_hidden_ = false, descriptions_grid_ = true, form_shown_ = true, blank_code_ok_ = false;
    std::vector<forms::page_item> key_parts_;
    QHash<QString, std::function<QString(const QString&)>> part_shapes_;
    QString list_description_in(int row);
    std::span<const engines::common::control_slot> code_parts_;
    std::vector<std::pair<QLineEdit*, std::function<QString()>>> shown_names_;
    // Why a typed code is refused: longer than the list's codes may be ("msgcodelen").
    QString code_refusal() const;
    // Why a new code's key is refused before the duplicate test: it is blank ("msgblankkey",
    // naming the key's input); empty when it is taken.
    QString blank_key_refusal() const;
    // The input that takes the key: the code, or the first part of a composed one.
    QString key_input() const;
    QString list_;
    QHash<QString, QString> descriptions_;  // by code
    int code_length_ = 0;
    std::span<const engines::common::control_slot> slots_;
};

}  // namespace desk_api
