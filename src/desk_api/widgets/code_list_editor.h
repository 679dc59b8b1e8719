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

#include "engines/code_slots.h"
#include "framework/forms/config_editor.h"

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
};

class code_list_editor : public forms::config_editor {
    Q_OBJECT

public:
    using list_columns = code_list_columns;
    // `code_length`: the longest code the list's readers keep (0: the field's width).
    code_list_editor(const QString& name, const QString& list, std::span<const engines::control_slot> slot_list,
                     int code_length = 0, QWidget* parent = nullptr, list_columns columns = {});

    const QString& list() const { return list_; }
    // The description in the user's language of the list's code in row `row` of the list
    // page (kept from one refresh of the form to the next).
    QString description_in(int row);
    forms::c_code_grid* descriptions = nullptr;  // c_code_grid2

    void refresh_form() override;
    // The slots of the work row written into the current code's control text.
    void write_slot(const engines::control_slot& s);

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
    forms::page_item slot_text(const engines::control_slot& s);
    forms::page_item slot_picker(const engines::control_slot& s);
    // A slot's text box whose value is kept in upper case.
    forms::page_item slot_upper(const engines::control_slot& s);
    // A slot's box whose list `fill` makes each time the box is entered (a combo of the
    // page's own: its rows are the texts `fill` returns, the first shown as empty).
    forms::page_item slot_list(const engines::control_slot& s, std::function<QStringList()> fill);
    const engines::control_slot* slot(const QString& name) const;
    // A read-only box whose text `text` gives at every refresh of the form (a name beside a
    // code); code_name is the one beside the key, showing the code's description.
    forms::page_item shown_name(const QString& name, std::function<QString()> text);
    forms::page_item code_name(const QString& name);
    void show_names();
    // The slot's text on the work row (what its input shows).
    QString slot_value(const engines::control_slot& s) const;
    // Puts `value` in the slot's work field and writes it into the control text.
    void set_slot(const engines::control_slot& s, const QString& value);
    db::cursor& codes() const;

private:
    void load_slots();
    std::vector<std::pair<QLineEdit*, std::function<QString()>>> shown_names_;
    // Why a typed code is refused: longer than the list's codes may be ("msgcodelen").
    QString code_refusal() const;
    QString list_;
    QHash<QString, QString> descriptions_;  // by code
    int code_length_ = 0;
    std::span<const engines::control_slot> slots_;
};

}  // namespace desk_api
