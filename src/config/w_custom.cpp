/*
 * Runs the customisation package form: it collects folder, key ranges, dates and ticked groups
 * from the inputs and hands them to a custom_package, which does the table work. New and Add share
 * fill(), Import has a path of its own, and the group buttons open an editor on the package in
 * place of the live tables. The package object is made anew from the folder input for each action,
 * so nothing is kept between clicks except the result in last. Missing files, too low a level and
 * database errors each end in a message, and the action stops there.
 */
#include "config/w_custom.h"

#include <QCheckBox>
#include <QDir>

#include "config/c_check.h"
#include "config/c_code.h"
#include "config/c_label.h"
#include "config/c_number.h"
#include "config/c_pool.h"
#include "framework/error_handler.h"
#include "framework/globals.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using namespace engines::common;

namespace config {

namespace {

// Levels are compared as text, so "05" sorts below "30" and "31" above it; the order matches the
// numbers as long as levels have two digits.
const QString& admin_level()
{
    static const QString l = QStringLiteral("30");
    return l;
}

}  // namespace

w_custom::w_custom(QWidget* parent) : nelvform(QStringLiteral("w_custom"), parent)
{
    lorgfirm = false;
    using namespace forms;
    // the inputs write into no table
    const auto range_picker = [](const char* name, nelvcombobox*& out) {
        return make<nelvcombobox>(QString::fromLatin1(name)).into(out).then<nelvcombobox>([](nelvcombobox* w) { w->alias = QStringLiteral("-"); });
    };
    // The kind makes the text box hold a date, which selection() later reads with as_date().
    const auto day = [](const char* name, nelvtextbox*& out) {
        return make<nelvtextbox>(QString::fromLatin1(name)).into(out).then<nelvtextbox>([](nelvtextbox* w) {
            w->value_kind = xbase::kind::date;
        });
    };
    std::vector<std::vector<page_item>> groups;
    // Groups count from 1 in object names, labels and package calls, but the arrays count from 0:
    // group 1 is i_cu1 and lies in i_cu[0].
    for (int g = 1; g <= custom_package::group_count; ++g)
        groups.push_back({widget([this, g](QWidget* host) -> QWidget* {
                              auto* box = new QCheckBox(host);
                              box->setObjectName(QStringLiteral("i_cu%1").arg(g));
                              box->setChecked(true);
                              return i_cu[g - 1] = box;
                          }),
                          forms::label(QStringLiteral("cu%1").arg(g)),
                          make<nelvcmdbutton>(QStringLiteral("cmd_cu%1").arg(g)).into(cmd_cu[g - 1])});
    form_builder().place(
        *this,
        stack({forms::grid({{forms::label(QStringLiteral("pool")), range_picker("i_pool", i_pool), range_picker("i_pool_t", i_pool_t)},
                            {forms::label(QStringLiteral("form")), range_picker("i_form", i_form), range_picker("i_form_t", i_form_t)},
                            {forms::label(QStringLiteral("field")), range_picker("i_field", i_field), range_picker("i_field_t", i_field_t)},
                            {forms::label(QStringLiteral("cdate")), day("i_cdate", i_cdate), day("i_cdate_t", i_cdate_t)},
                            {forms::label(QStringLiteral("dir")), range_picker("i_dir", i_dir).span(2)}})
                   .column_stretch({0, 1, 1}),
               forms::grid(std::move(groups)).column_stretch({0, 1}), stretch(),
               buttons({make<nelvcmdbutton>(QStringLiteral("cmdNew")).into(cmdNew), make<nelvcmdbutton>(QStringLiteral("cmdAdd")).into(cmdAdd),
                        make<nelvcmdbutton>(QStringLiteral("cmdImport")).into(cmdImport), stretch(),
                        make<nelvcmdbutton>(QStringLiteral("cmdClose")).into(cmdClose)})}));
    // The pointers are filled while the layout above is placed, so the connects have to follow it.
    // Each button hands on its group number, captured by value because the loop variable ends with
    // the loop.
    for (int g = 1; g <= custom_package::group_count; ++g)
        connect(cmd_cu[g - 1], &QPushButton::clicked, this, [this, g] { cmd_cu_click(g); });
    connect(cmdNew, &QPushButton::clicked, this, &w_custom::cmdnew_click);
    connect(cmdAdd, &QPushButton::clicked, this, &w_custom::cmdadd_click);
    connect(cmdImport, &QPushButton::clicked, this, &w_custom::cmdimport_click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    set_designed_size(560, 480);
}

void w_custom::init()
{
    nelvform::init();
    // each input starts from the default of its rule, and stays empty without one
    for (nelvcombobox* b : {i_pool, i_pool_t, i_form, i_form_t, i_field, i_field_t, i_dir}) {
        b->fill();
        // default_st tells whether the call just made found a default, so it has to be read before
        // the next default_value(). A default that is not text is ignored for these pickers.
        const xbase::value v = nelv1.default_value(b->field(), xbase::value(QString()));
        b->set_value(nelv1.default_st && v.is_text() ? v : xbase::value(QString()));
    }
    for (nelvtextbox* d : {i_cdate, i_cdate_t}) {
        // The field name is the object name without its "i_": "i_cdate_t" asks for the default of
        // "cdate_t".
        const xbase::value v = nelv1.default_value(d->objectName().mid(2), xbase::value(xbase::date()));
        d->set_value(nelv1.default_st ? v : xbase::value(xbase::date()));
    }
    // The folder input and the Import and Close buttons are left out of the list on purpose of the
    // level rule: users below it may still import.
    const bool admin = administrator();
    for (QWidget* w : std::initializer_list<QWidget*>{i_pool, i_pool_t, i_form, i_form_t, i_field, i_field_t, i_cdate,
                                                      i_cdate_t, cmdNew, cmdAdd})
        w->setEnabled(admin);
    // package() reads the folder input, so this loop has to come after the pickers have received
    // their defaults.
    for (int g = 1; g <= custom_package::group_count; ++g) {
        // document codes are not kept by this program: nothing to carry or edit
        const bool known = package().group_known(g);
        // A group the package does not know is unticked and locked, so ticked() reports false for
        // it. For known groups the tick stays visible below the administrators' level but cannot
        // be changed.
        i_cu[g - 1]->setChecked(known);
        i_cu[g - 1]->setEnabled(admin && known);
        cmd_cu[g - 1]->setEnabled(admin && editable_group(g));
    }
}

bool w_custom::administrator() const { return framework::g().user.g_seclevel >= admin_level(); }

// These are the groups that have an editor. The range has to match the cases in cmd_cu_click(),
// which relies on it to end up with an editor.
bool w_custom::editable_group(int group) const { return group >= 2 && group <= 6; }

// Built from the folder as it reads now, so a folder changed between two clicks counts from the
// next action on.
custom_package w_custom::package() const { return custom_package(i_dir->currentText().trimmed(), installation()); }

// The values are matched by position: the from and to of pool, form and field, then the two dates.
// An empty date input gives an empty date and not a null value.
custom_package::selection w_custom::selection() const
{
    const auto date_of = [](const nelvtextbox* d) {
        const xbase::value v = d->value();
        return v.is_null() ? xbase::date() : v.as_date();
    };
    return {i_pool->currentText(), i_pool_t->currentText(), i_form->currentText(), i_form_t->currentText(),
            i_field->currentText(), i_field_t->currentText(), date_of(i_cdate), date_of(i_cdate_t)};
}

custom_package::ticks w_custom::ticked() const
{
    custom_package::ticks t{};
    for (int g = 0; g < custom_package::group_count; ++g)
        t[g] = i_cu[g]->isChecked();
    return t;
}

// Returns true when the user was refused and has already been told, so callers simply leave.
bool w_custom::refuse_below_level()
{
    if (administrator())
        return false;
    forms::messages::tell(nelv1, QStringLiteral("msgbox07"), forms::notice_icon::critical, this);
    return true;
}

// An error without a table name is shown as it stands; one with a table name is wrapped in the
// longer sentence with the folder, the table and the cause.
void w_custom::refuse(const db::error& e)
{
    // The package's own refusals are sentences; a failure of the table layer names its table
    // and cause, which a user reads better inside a sentence saying what to do.
    const QString text = e.table().isEmpty()
                             ? e.cause()
                             : QStringLiteral("The customisation package in %1 could not be used (%2: %3). Check that the "
                                              "folder is reachable and the package file is not damaged or in use, or build "
                                              "the package again with New.")
                                   .arg(QDir::toNativeSeparators(i_dir->currentText().trimmed()), e.table(), e.cause());
    forms::messages::tell(windowTitle(), text, forms::notice_icon::critical, this, form_name());
}

void w_custom::missing_files() { forms::messages::tell(nelv1, QStringLiteral("msgbox06"), forms::notice_icon::critical, this); }

void w_custom::fill(bool renew)
{
    // Cleared before any test, so after a refusal or an error last does not still show the result
    // of an earlier run.
    last = {};
    if (refuse_below_level())
        return;
    const custom_package p = package();
    // The folder has to be named before anything else happens, because New would otherwise go on
    // to make_empty() without one.
    if (xbase::alltrim(i_dir->currentText()).isEmpty()) {
        missing_files();
        return;
    }
    try {
        // New lays down empty package tables before the completeness test; Add skips this and
        // needs a package that is already there.
        if (renew)
            const_cast<custom_package&>(p).make_empty();
        if (!p.complete()) {
            missing_files();
            return;
        }
        // Assigned only when the fill returns. If it throws, last keeps the empty value set at the
        // start.
        last = p.fill(renew, selection(), ticked(), session());
    } catch (const db::error& e) {
        refuse(e);
        return;
    }
    // The fill can also report missing files itself, and the user then gets the same notice as
    // from the test before it.
    if (last.what == custom_package::outcome::incomplete)
        missing_files();
}

void w_custom::cmdnew_click() { fill(true); }
void w_custom::cmdadd_click() { fill(false); }

// There is no refusal by level here, since importing is open to every user; the level only decides
// which groups are taken.
void w_custom::cmdimport_click()
{
    last = {};
    const custom_package p = package();
    if (xbase::alltrim(i_dir->currentText()).isEmpty() || !p.complete()) {
        missing_files();
        return;
    }
    // below the administrators' level the package is taken whole, whatever is ticked
    custom_package::ticks t = ticked();
    // This sets every tick, including those of groups the form shows as unticked and locked.
    if (!administrator())
        t.fill(true);
    try {
        last = p.import(t, session());
    } catch (const db::error& e) {
        refuse(e);
    }
}

forms::config_editor* w_custom::cmd_cu_click(int group)
{
    // The level and the group are tested again here because the method is public and can be called
    // without its button.
    if (refuse_below_level() || !editable_group(group))
        return nullptr;
    const custom_package p = package();
    bool present = false;
    try {
        // The folder is tested first, so the package is not asked about a group when no folder is
        // named.
        present = !xbase::alltrim(i_dir->currentText()).isEmpty() && p.group_present(group);
    } catch (const db::error& e) {
        refuse(e);
        return nullptr;
    }
    if (!present) {
        missing_files();
        return nullptr;
    }
    // Tells the editor base how to turn a folder into a package store. The function captures
    // nothing of this form, so it stays usable after the form is closed.
    forms::config_editor::set_package_maker([](const QString& folder, std::shared_ptr<const db::installation> live) {
        struct package : forms::editor_package {
            // The package is held by value, so it lives as long as the shared object the editor
            // gets.
            custom_package p;
            package(const QString& f, std::shared_ptr<const db::installation> l) : p(f, std::move(l)) {}
            std::shared_ptr<const db::installation> store() const override { return p.store(); }
        };
        return std::make_shared<package>(folder, std::move(live));
    });
    // The folder is set globally just while the editor is constructed. It has to be cleared on the
    // failing path as well as the normal one, or an editor opened later would find it still set.
    framework::g().run.g_custom = p.folder();
    forms::config_editor* e = nullptr;
    try {
        switch (group) {
        case 2: e = new c_label(); break;
        case 3: e = new c_code(); break;
        case 4: e = new c_check(); break;
        case 5: e = new c_number(); break;
        case 6: e = new c_pool(); break;
        // Not reached, because editable_group() has let only 2 to 6 through; e is therefore set
        // when the switch ends without an error.
        default: break;
        }
    } catch (const db::error& err) {
        framework::g().run.g_custom.clear();
        refuse(err);
        return nullptr;
    }
    framework::g().run.g_custom.clear();
    // The editor has no parent, so it deletes itself when closed. The returned pointer is good
    // only until then, and callers must not delete it.
    e->setAttribute(Qt::WA_DeleteOnClose);
    e->start();
    e->show_form();
    return e;
}

}  // namespace config
