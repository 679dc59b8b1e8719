// config_editor: the list-and-edit form. A form bound to no house (unless it says so), over
// one edited table (its main alias, buffered, in `lkey` order) and a second cursor of the
// same table that is never edited and serves the duplicate-key check; page 1 the list,
// pages 2 and on the detail pages with one input per field, the record button bar below.
// An editor states its table, columns and inputs (and rows of its own above the pages, where
// it has them); the framework runs browse, edit, check and save. The configuration editors,
// the code-list editors and the settings forms of every form library share this one frame.
#pragma once

#include <functional>
#include <memory>

#include <QFormLayout>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/list_form.h"
#include "platform/db/db_fwd.h"

class QWidget;

namespace forms {

// A customisation package an editor can work on: the store that holds its tables. The
// configuration library makes it (from the folder g_custom names) through the maker it sets.
class editor_package {
public:
    virtual ~editor_package() = default;
    virtual std::shared_ptr<const db::installation> store() const = 0;
};

class config_editor : public list_form {
    Q_OBJECT

public:
    struct tables {
        QString table;       // edited table
        QString alias;       // its main alias
        QString keycheck;    // the second cursor (empty: no duplicate-key check)
        QString order = QStringLiteral("lkey");
        // The editor can work on a customisation package: opened while g_custom names a
        // package folder, it edits the package's table under its name followed by "_c"
        // (texts and rules found under that name) and empties g_custom.
        bool package = false;
        QString keycheck_order = QStringLiteral("lkey");
        // A house-scoped form: its house's rows, texts and rules; it opens the houses (s_firm).
        bool house = false;
    };
    using package_maker =
        std::function<std::shared_ptr<editor_package>(const QString& folder, std::shared_ptr<const db::installation> live)>;
    // Set by the library that keeps the packages, before it names a folder in g_custom.
    static void set_package_maker(package_maker make);
    config_editor(const QString& name, const tables& t, QWidget* parent = nullptr);

    // The package the editor works on; nullptr on the live table.
    const editor_package* package() const { return package_.get(); }

protected:
    // A further table of the editor (a child table of the bar), opened where the edited table
    // lies: on the package in package mode.
    db::cursor& open_child(const QString& table, const QString& alias, const QString& order);
    // The list page, for a line below the grid.
    QWidget* list_page() const;
    // The form's own rows above the pages (a chooser and a search line every page shares),
    // laid out once, after the pages, taking no stretch. Tab goes through the pages, the
    // bar, then these rows.
    void place_above(forms::page_item rows);

private:
    static QString form_name_for(const QString& name, const tables& t);
    static package_maker& maker();
    std::shared_ptr<editor_package> package_;
};

}  // namespace forms
