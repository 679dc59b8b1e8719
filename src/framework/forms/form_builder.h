// form_builder: the one way forms build their pages of inputs. A page is a column of rows,
// each a prompt (its text row named after the field) and an input: a text box, a code picker
// with its description box, a check box, a multi-line box; the record stamps close a page.
// Inputs are bound to fields of one table (its alias); a field that is a part of the table's
// key tag is a key input whose key length is the field's width, so no width or length is
// repeated beside the schema; a second input of a key field (a copy on another page) is no
// key input. List columns take header and width from their text rows; a
// width is given only for a column that has none.
#pragma once

#include <QSet>
#include <QString>

class QFormLayout;
class QLayout;
class QTabWidget;
class QWidget;
class nelvcheckbox;
class nelvcombobox;
class nelveditbox;
class nelvform;
class nelvgrid;
class nelvingrid;
class nelvtextbox;

namespace db {
class cursor;
}

namespace forms {

class form_builder {
public:
    // Builds on `form` into `pages`, binding to `alias`, whose tag `key_tag` gives the key.
    form_builder(nelvform& form, QTabWidget& pages, const QString& alias, const QString& key_tag = QStringLiteral("lkey"));

    const QString& alias() const { return alias_; }

    // --- the list ----------------------------------------------------------------
    void set_grid(nelvgrid* grid) { grid_ = grid; }
    // A column over `field`; `tag` makes it sortable from its header. `width` counts only
    // where no text row gives one.
    nelvingrid& add_column(const QString& field, const QString& tag = {}, int width = 80);
    // The record stamps as the last columns (user, cdate, wdate).
    void add_stamp_columns();

    // --- pages -------------------------------------------------------------------
    // A page (its object name Page<n>) titled by the text row `caption`, below an optional
    // heading (the page takes it).
    QFormLayout* add_page(const QString& caption, QWidget* heading = nullptr);
    // A page of two columns of rows below an optional heading (the page takes it).
    struct two_columns {
        QFormLayout* left;
        QFormLayout* right;
    };
    two_columns add_two_column_page(const QString& caption, QWidget* heading = nullptr);
    // A row of its own: the prompt of text row `prompt` and the input (or a row of them).
    void add_row(QFormLayout* page, const QString& prompt, QWidget* input);
    void add_row(QFormLayout* page, const QString& prompt, QLayout* inputs);

    // --- inputs (i_<field>, bound to alias.field unless `bound` is false) ------------
    // A text box; a form whose input adds a rule of its own passes its box in `box`, made
    // with the name i_<field>; `beside` (a button) goes to its right.
    nelvtextbox* add_text(QFormLayout* page, const QString& field, bool bound = true, nelvtextbox* box = nullptr,
                          QWidget* beside = nullptr);
    // A code picker with its description box d_<field>, wide enough for the longest code
    // the field holds (a field wider than 16 characters holds no code: the picker fits its
    // list); `box` as above.
    nelvcombobox* add_picker(QFormLayout* page, const QString& field, nelvcombobox* box = nullptr);
    // A check box (a logical field) captioned by its prompt text.
    nelvcheckbox* add_check(QFormLayout* page, const QString& field, bool bound = true);
    // A multi-line input.
    nelveditbox* add_memo(QFormLayout* page, const QString& field);
    // The record stamps (user, cdate, wdate).
    void add_record_info(QFormLayout* page);

    // --- the table's fields ------------------------------------------------------
    // The field's width, 0 when the table lacks it.
    int field_width(const QString& field) const;
    // The field's width when it is a part of the key tag, else 0.
    int key_length(const QString& field) const;
    // Whether the table carries `field` as a number (older tables lack some).
    bool has_number_field(const QString& field) const;
    // A box's display width for `chars` characters of its font.
    static int width_for(const QWidget& box, int chars);

private:
    const db::cursor* table() const;
    void mark_key(QWidget& input, const QString& field);
    QString source(const QString& field) const;

    nelvform& form_;
    QTabWidget& pages_;
    QString alias_;
    QString key_tag_;
    nelvgrid* grid_ = nullptr;
    int columns_ = 0;
    QSet<QString> keyed_;  // the key fields that have their input
};

}  // namespace forms
