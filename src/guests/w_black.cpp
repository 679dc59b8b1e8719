/*
 * Builds the exchange dialog and runs its actions against a guest_exchange made anew from the
 * directory box each time. An action first checks the directory: usable() stops at a refused one,
 * viewable() also wants a package in it. Import, and New over a package with rows, then ask with
 * the row counts before the engine moves anything. guarded() wraps the counting and the moving of
 * rows, so a store error there becomes a message and a false result. The view actions hand the
 * package's folder to the opened form through the global g_custom, set just before the form is
 * made and cleared after it.
 */
#include "guests/w_black.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>

#include "engines/guests/guest_exchange.h"
#include "framework/forms/config_editor.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "guests/s_black.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using namespace engines::guests;

namespace guests {

w_black::w_black(QWidget* parent) : nelvform(QStringLiteral("w_black"), parent)
{
    lorgfirm = false;  // one exchange for the installation
    using namespace forms;
    // The value kind is set on the finished box; export_click() depends on it, as it calls
    // as_date() on whatever value the box gives that is not null.
    const auto day = [](const char* name, nelvtextbox*& out) {
        return make<nelvtextbox>(QString::fromLatin1(name)).into(out).then<nelvtextbox>([](nelvtextbox* w) {
            w->value_kind = xbase::kind::date;
        });
    };
    const auto tick = [](const char* name, QCheckBox*& out) {
        return widget([name](QWidget* host) -> QWidget* {
                   auto* box = new QCheckBox(host);
                   box->setObjectName(QString::fromLatin1(name));
                   return box;
               })
            .into(out);
    };
    // The member pointers are filled while this layout is built and are null until then, so the
    // connects have to stay below it.
    form_builder().place(
        *this,
        stack({forms::grid({{label(QStringLiteral("dir")),
                             make<nelvcombobox>(QStringLiteral("i_dir")).into(i_dir).then<nelvcombobox>([](nelvcombobox* b) {
                                 b->alias = QStringLiteral("-");  // writes into no table
                                 b->setEditable(true);
                             }).span(2)},
                            {label(QStringLiteral("cdate")), day("i_cdate", i_cdate), day("i_cdate_t", i_cdate_t)},
                            {label(QStringLiteral("cub")), tick("i_cub", i_cub), button("cmd_cub", cmd_cub)},
                            {label(QStringLiteral("cug")), tick("i_cug", i_cug), button("cmd_cug", cmd_cug)}})
                   .column_stretch({0, 1, 1}),
               widget([this](QWidget* host) -> QWidget* {
                   d_result = new QLabel(host);
                   d_result->setObjectName(QStringLiteral("d_result"));
                   // Paths and store messages land in this label; as plain text, a "<" in them
                   // shows as typed and is not read as markup.
                   d_result->setTextFormat(Qt::PlainText);
                   d_result->setWordWrap(true);
                   return d_result;
               }),
               stretch(),
               buttons({button("cmdNew", cmdNew), button("cmdAdd", cmdAdd), button("cmdImport", cmdImport), stretch(),
                        button("cmdClose", cmdClose)})}));
    connect(cmdNew, &QPushButton::clicked, this, [this] { export_click(true); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { export_click(false); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { import_click(); });
    connect(cmd_cub, &QPushButton::clicked, this, [this] { view_blacklist(); });
    connect(cmd_cug, &QPushButton::clicked, this, [this] { view_guests(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    set_designed_size(520, 300);
    // Enter presses the focused button; no button stands for the others
    set_dialog_keys();
}

// Runs the base init first, then fills the inputs and leaves the focus on the directory. The
// combo's list is filled before its value is set.
void w_black::init()
{
    nelvform::init();
    // each input starts from the default of its field's rule
    i_dir->fill();
    // default_st tells whether the default_value() call just made found a usable default, so it is
    // read before the next such call. Without it, or with a default that is not text, the
    // directory starts empty.
    const xbase::value dir = nelv1.default_value(QStringLiteral("dir"), xbase::value(QString()));
    i_dir->set_value(nelv1.default_st && dir.is_text() ? dir : xbase::value(QString()));
    for (nelvtextbox* d : {i_cdate, i_cdate_t}) {
        // mid(2) cuts the "i_" off the object name to get the field name: "i_cdate_t" asks for the
        // default of "cdate_t". Renaming a box therefore changes the rule it reads.
        const xbase::value v = nelv1.default_value(d->objectName().mid(2), xbase::value(xbase::date()));
        d->set_value(nelv1.default_st ? v : xbase::value(xbase::date()));
    }
    for (QCheckBox* b : {i_cub, i_cug}) {
        const xbase::value v = nelv1.default_value(b->objectName().mid(2), xbase::value(false));
        // A box is ticked only by a default that is there, is a logical value and is true; a
        // number or a text leaves it unticked.
        b->setChecked(nelv1.default_st && v.is_logical() && v.logical());
    }
    i_dir->setFocus();
}

// Reads the directory box at the moment of the call, so a directory changed between two actions
// counts for the second. The const_cast is there because installation() is called from a const
// method.
guest_exchange w_black::exchange() const
{
    return guest_exchange(i_dir->currentText().trimmed(), const_cast<w_black*>(this)->installation(),
                          {framework::program_folder()});
}

// The message for a directory without a package, shared by export_click() for Add and by
// viewable().
void w_black::missing_files() { forms::messages::tell(nelv1, QStringLiteral("msgbox06"), forms::notice_icon::critical, this); }

// A directory that cannot hold a package is named in words.
bool w_black::usable(const guest_exchange& x)
{
    // An empty refusal means the directory will do; any other text is shown as the reason and ends
    // the action.
    if (const QString why = x.refusal(); !why.isEmpty()) {
        tell_failure(why);
        return false;
    }
    return true;
}

// Takes a finished text, unlike missing_files(), which names a message box of the form; the window
// title heads it.
void w_black::tell_failure(const QString& text)
{
    forms::messages::tell(windowTitle(), text, forms::notice_icon::critical, this, form_name());
}

// False has two sources the caller can't tell apart: the step itself gave false, as after a
// declined question, or a db::error was caught and shown. Other exceptions pass through.
bool w_black::guarded(const std::function<bool()>& step)
{
    try {
        return step();
    } catch (const db::error& e) {
        tell_failure(e.message());
        return false;
    }
}

// Replaces the marks in the box's text before asking: with 12 entries and 3 guests, "%s1% / %s2%"
// reads "12 / 3". Gives the user's answer.
bool w_black::ask_counts(const QString& box, const guest_exchange::counts& held)
{
    forms::question q = forms::messages::msgbox_texts(nelv1, box);
    q.source = form_name();
    q.message.replace(QStringLiteral("%s1%"), QString::number(held.entries)).replace(QStringLiteral("%s2%"), QString::number(held.guests));
    return forms::messages::ask(q, this);
}

// Clears the old result first, so an export that stops early doesn't leave the last one's counts
// on show.
bool w_black::export_click(bool renew)
{
    d_result->clear();
    const guest_exchange x = exchange();
    if (!usable(x))
        return false;
    // Only Add needs a package to be there. New goes on without one, and then has nothing to ask
    // about.
    if (!renew && !x.has_package()) {
        missing_files();
        return false;
    }
    // New empties the package's rows of the ticked kinds: asked first when it holds any
    if (renew && x.has_package() && !guarded([&] {
            // 0 entries and 0 guests pass without a question; 3 and 0 make a sum of 3, and the
            // answer to the box decides. A no and a store error both end the export here, before
            // export_rows() runs.
            const guest_exchange::counts held = x.summary(i_cub->isChecked(), i_cug->isChecked());
            return held.entries + held.guests == 0 || ask_counts(QStringLiteral("msgbox08"), held);
        }))
        return false;
    // An empty date box becomes an empty date, so the period can reach the engine with either end
    // blank.
    const auto day = [](const nelvtextbox* d) {
        const xbase::value v = d->value();
        return v.is_null() ? xbase::date() : v.as_date();
    };
    return guarded([&] {
        const guest_exchange::counts n =
            x.export_rows(renew, {day(i_cdate), day(i_cdate_t)}, i_cub->isChecked(), i_cug->isChecked(), session());
        // Each arg() fills the lowest mark left, so the values come in the order %1, %2, %3
        // although %3 stands first in the text. The path goes in last, so a "%1" within it is not
        // replaced.
        d_result->setText(QStringLiteral("Written to %3: blacklist entries %1, guests %2.")
                              .arg(n.entries)
                              .arg(n.guests)
                              .arg(QDir::toNativeSeparators(x.file())));
        return true;
    });
}

// Works only on a directory with a package; a no to the question gives false with no row read into
// the tables.
bool w_black::import_click()
{
    d_result->clear();
    const guest_exchange x = exchange();
    if (!viewable(x))
        return false;
    return guarded([&] {
        // the import overwrites entries and guests of the same identity: what it will read
        // is asked first
        if (!ask_counts(QStringLiteral("msgbox07"), x.summary(i_cub->isChecked(), i_cug->isChecked())))
            return false;
        const guest_exchange::counts n = x.import_rows(i_cub->isChecked(), i_cug->isChecked(), session(), framework::g().user.g_seclevel);
        // entries_off is a part of entries, not an addition to them: 10 with 2 reads "10 (2 of
        // them removing an entry)".
        d_result->setText(QStringLiteral("Read from %4: blacklist entries %1 (%2 of them removing an entry), guests %3.")
                              .arg(n.entries)
                              .arg(n.entries_off)
                              .arg(n.guests)
                              .arg(QDir::toNativeSeparators(x.file())));
        return true;
    });
}

// A view of the package: the directory usable and holding a package (beside an
// installation on the server the forms open the file in a side session of their own).
bool w_black::viewable(const guest_exchange& x)
{
    // The directory is checked before the package, so a refused directory gets its own reason and
    // not the message about missing files.
    if (!usable(x))
        return false;
    if (!x.has_package()) {
        missing_files();
        return false;
    }
    return true;
}

// Gives nullptr when the directory fails the checks, when making the form ends in a store error,
// or when the registry gives no form.
nelvform* w_black::view_blacklist()
{
    const guest_exchange x = exchange();
    if (!viewable(x))
        return nullptr;
    // Set before the form is made. The maker gets a folder and the live installation and builds
    // the store on that folder from the live table definitions; the package object shares
    // ownership of the store, so it lives as long as the package does.
    forms::config_editor::set_package_maker([](const QString& folder, std::shared_ptr<const db::installation> live) {
        struct package : forms::editor_package {
            std::shared_ptr<const db::installation> s;
            std::shared_ptr<const db::installation> store() const override { return s; }
        };
        auto p = std::make_shared<package>();
        p->s = exchange_store(folder, live->tables());
        return p;
    });
    // The package's folder is its file path without the last part: "/data/exch/p.dat" gives
    // "/data/exch".
    framework::g().run.g_custom = x.file().section(u'/', 0, -2);
    nelvform* f = nullptr;
    try {
        f = forms::form_registry::make(QStringLiteral("s_black"), {});
    } catch (const db::error& e) {
        // g_custom is global, so it is emptied on this path too; a form opened later would
        // otherwise find the folder still set.
        framework::g().run.g_custom.clear();
        tell_failure(e.message());
        return nullptr;
    }
    framework::g().run.g_custom.clear();
    if (f) {
        // The form deletes itself when closed, so the returned pointer holds only until then.
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show_form();
    }
    return f;
}

// Takes the same road as view_blacklist() but sets no package maker: the folder in g_custom is
// what the guest form is given.
nelvform* w_black::view_guests()
{
    const guest_exchange x = exchange();
    if (!viewable(x))
        return nullptr;
    // the guest form takes the folder as it opens (its exchange mode) and empties it
    framework::g().run.g_custom = x.file().section(u'/', 0, -2);
    nelvform* f = forms::form_registry::make(QStringLiteral("s_guest"), {});
    framework::g().run.g_custom.clear();
    if (f) {
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show_form();
    }
    return f;
}

}  // namespace guests
