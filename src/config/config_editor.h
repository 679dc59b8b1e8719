// config_editor: the common shape of the configuration editors. A form bound to no house,
// over one edited table (its main alias, buffered, in `lkey` order) and a second cursor of
// the same table that is never edited and serves the duplicate-key check; page 1 the list,
// pages 2 and on the detail pages with one input per field, the record button bar below.
// An editor states its table, columns and inputs; the framework runs browse, edit, check
// and save.
#pragma once

#include <memory>

#include <QFormLayout>

#include "framework/forms/nelvform.h"

class nelvbtns;
class nelvcheckbox;
class nelvcombobox;
class nelveditbox;
class nelvgrid;
class nelvingrid;
class nelvpageframe;
class nelvtextbox;
class QWidget;

namespace config {

class custom_package;

class config_editor : public nelvform {
    Q_OBJECT

public:
    struct tables {
        QString table;       // edited table
        QString alias;       // its main alias
        QString keycheck;    // the second cursor
        QString order = QStringLiteral("lkey");
        // The editor can work on a customisation package: opened while g_custom names a
        // package folder, it edits the package's table under its name followed by "_c"
        // (texts and rules found under that name) and empties g_custom.
        bool package = false;
    };
    config_editor(const QString& name, const tables& t, QWidget* parent = nullptr);

    nelvpageframe* pages = nullptr;
    nelvgrid* grid = nullptr;   // NelvGrid1 on the list page
    nelvbtns* bar = nullptr;    // Nelvbtns1

    const QString& edited_alias() const { return alias_; }
    // The package the editor works on; nullptr on the live table.
    const custom_package* package() const { return package_.get(); }

protected:
    // A list column over `field`; `tag` makes it sortable from its header.
    nelvingrid& add_column(const QString& field, int width, const QString& tag = {});
    // The record stamps as the last list columns (user, cdate, wdate).
    void add_stamp_columns();
    // A further table of the editor (a child table of the bar), opened where the edited table
    // lies: on the package in package mode.
    db::cursor& open_child(const QString& table, const QString& alias, const QString& order);
    // A detail page (2, 3, ...) titled by the text row `caption`.
    QFormLayout* add_page(const QString& caption);
    // A text box i_<field> with its prompt; a key input when key_length > 0. An empty
    // `field` of the table leaves the box unbound. An editor whose input adds a rule of its
    // own passes its box in `box`, made with the name i_<field>; `beside` (a button) goes to
    // its right.
    nelvtextbox* add_text(QFormLayout* page, const QString& field, int key_length = 0, bool bound = true,
                          nelvtextbox* box = nullptr, QWidget* beside = nullptr);
    // A code picker i_<field> with its prompt and description box d_<field>; `box` as above.
    nelvcombobox* add_picker(QFormLayout* page, const QString& field, int key_length = 0, nelvcombobox* box = nullptr);
    // A check box i_<field> (a logical field) captioned by its prompt text.
    nelvcheckbox* add_check(QFormLayout* page, const QString& field);
    // A multi-line input i_<field> with its prompt.
    nelveditbox* add_memo(QFormLayout* page, const QString& field);
    // The list page, for a line below the grid.
    QWidget* list_page() const;
    // The record stamps (user, cdate, wdate) on the page.
    void add_record_info(QFormLayout* page);
    // Whether the edited table carries `field` as a number (older tables lack some).
    bool has_number_field(const QString& field) const;

private:
    static QString form_name_for(const QString& name, const tables& t);
    QWidget* page_widget(QFormLayout* page) const;
    std::shared_ptr<custom_package> package_;
    QString alias_;
    int columns_ = 0;
};

}  // namespace config
