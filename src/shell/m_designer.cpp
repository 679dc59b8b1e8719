/*
 * Edits one report or label layout held in memory as layout_ and writes it to its file only on
 * save. The tree picks a band and an element, kept as the index band_ and the id selected_; the
 * show_ and fill_ methods copy from the layout into the boxes, and the apply_ methods copy back.
 * Steps that change the bands rebuild the tree, because its rows carry band indexes. Save and
 * preview first run all four apply steps, so text still being typed is included. run() shows the
 * window and blocks in a local event loop until closeEvent() ends it.
 */
#include "shell/m_designer.h"

#include <QCheckBox>
#include <QLabel>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTreeWidget>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvprompt.h"
#include "framework/globals.h"
#include "platform/os/install_path.h"
#include "platform/report/converter.h"

namespace shell {

// The extension in the filter follows the kind of layout. An empty result means the dialog was
// cancelled, and save() then leaves the window open.
std::function<QString(const QString&, report::layout_kind)> m_designer::ask_new_name = [](const QString& folder,
                                                                                          report::layout_kind kind) {
    const QString ext = QString::fromLatin1(kind == report::layout_kind::label ? report::layout::label_extension
                                                                                : report::layout::report_extension);
    return QFileDialog::getSaveFileName(nullptr, QString(), folder, QStringLiteral("*.") + ext);
};

// The job is handed over by unique_ptr, so whoever is set here owns it from then on.
std::function<void(std::unique_ptr<report::report_job>, const QString&, QWidget*)> m_designer::show_preview =
    [](std::unique_ptr<report::report_job> job, const QString& title, QWidget* parent) {
        report::converter::preview(std::move(job), title, parent);
    };

// `path` has two meanings: the folder for the new file when `create` is set, else the file to
// load. A load that fails throws out of the constructor, so the caller gets no half-built window.
m_designer::m_designer(const QString& title, const QString& path, bool create, report::layout_kind kind, QWidget* parent)
    : nelvform(QStringLiteral("output"), parent), create_(create)
{
    lorgfirm = false;
    if (create) {
        folder_ = path;
        layout_.kind = kind;
    } else {
        path_ = path;
        folder_ = QFileInfo(path).absolutePath();
        layout_ = report::layout::load(path);
        // Copies of the data environment as loaded; save() puts them back when
        // keep_data_environment is set, whatever the boxes changed in between.
        loaded_queries_ = layout_.queries;
        loaded_source_ = layout_.source;
    }
    bands = new QTreeWidget(this);
    bands->setObjectName(QStringLiteral("bands"));
    bands->setHeaderHidden(true);
    // the properties, each under its prompt
    std::vector<forms::page_item> props;
    const auto add = [&props](const char* name, QWidget* input) {
        props.push_back(forms::widget(QString::fromLatin1(name), input));
    };
    // A one-line box runs its step on editingFinished, so the layout takes a finished value and
    // not each keystroke.
    auto box = [this, &add](const char* name, void (m_designer::*step)()) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("i_") + QString::fromLatin1(name));
        add(name, e);
        connect(e, &QLineEdit::editingFinished, this, step);
        return e;
    };
    auto button = [this](const char* name, void (m_designer::*step)()) {
        auto* b = new nelvcmdbutton(QString::fromLatin1(name), this);
        // The save button passes no step: save() returns bool and does not fit the pointer type,
        // so it is connected through a lambda further down.
        if (step)
            connect(b, &QPushButton::clicked, this, step);
        return b;
    };
    // buttons side by side from the left
    auto row = [](std::initializer_list<QPushButton*> list) {
        std::vector<forms::page_item> items;
        for (QPushButton* b : list)
            items.push_back(forms::widget(b));
        items.push_back(forms::stretch());
        return forms::buttons(std::move(items));
    };
    // No signal is connected to these boxes. Their text reaches the layout when something else
    // calls apply_query(), as save() and preview() do.
    auto text_box = [this, &add](const char* name) {
        auto* e = new QPlainTextEdit(this);
        e->setObjectName(QStringLiteral("i_") + QString::fromLatin1(name));
        // Tab moves on to the next input instead of putting a tab character into the text.
        e->setTabChangesFocus(true);
        e->setMaximumHeight(90);
        add(name, e);
        return e;
    };
    auto choice = [this, &add](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("i_") + QString::fromLatin1(name));
        add(name, c);
        return c;
    };

    // the selected element
    i_x = box("x", &m_designer::apply);
    i_y = box("y", &m_designer::apply);
    i_width = box("width", &m_designer::apply);
    i_height = box("height", &m_designer::apply);
    i_expression = box("expression", &m_designer::apply);
    i_fontsize = new QSpinBox(this);
    i_fontsize->setObjectName(QStringLiteral("i_fontsize"));
    i_fontsize->setRange(4, 96);
    add("fontsize", i_fontsize);
    i_bold = new QCheckBox(this);
    i_bold->setObjectName(QStringLiteral("i_bold"));
    add("bold", i_bold);
    connect(i_fontsize, &QSpinBox::editingFinished, this, &m_designer::apply);
    connect(i_bold, &QCheckBox::toggled, this, &m_designer::apply);
    i_curpos = new QCheckBox(this);
    i_curpos->setObjectName(QStringLiteral("i_curpos"));
    // Set before the signal is connected, so the loaded value does not run the handler, which
    // needs d_position.
    i_curpos->setChecked(layout_.curpos);
    add("curpos", i_curpos);
    d_position = new QLabel(this);
    d_position->setObjectName(QStringLiteral("d_position"));
    d_position->setTextFormat(Qt::PlainText);
    props.push_back(forms::widget(d_position));
    connect(i_curpos, &QCheckBox::toggled, this, [this](bool on) {
        layout_.curpos = on;
        show_selected();
    });
    props.push_back(row({button("cmdaddtext", &m_designer::add_text), button("cmdremove", &m_designer::remove_selected)}));

    // the selected band, or the one to add
    i_bandtype = choice("bandtype");
    // This relies on the band types being numbered without gaps from title to summary. Each item
    // carries its enum value as data, which show_band() searches for and add_band() reads back.
    for (int t = int(report::band_type::title); t <= int(report::band_type::summary); ++t)
        i_bandtype->addItem(report::band_type_name(report::band_type(t)), t);
    i_bandgroup = box("bandgroup", &m_designer::apply_band);
    i_bandheight = box("bandheight", &m_designer::apply_band);
    props.push_back(row({button("cmdaddband", &m_designer::add_band), button("cmdremoveband", &m_designer::remove_band)}));

    // groups
    i_groups = choice("groups");
    i_groupname = box("groupname", &m_designer::apply_group);
    i_groupexpr = box("groupexpr", &m_designer::apply_group);
    i_newpage = new QCheckBox(this);
    i_newpage->setObjectName(QStringLiteral("i_newpage"));
    add("newpage", i_newpage);
    connect(i_newpage, &QCheckBox::toggled, this, &m_designer::apply_group);
    // From here on each change of the current index reloads the group boxes, so code that rebuilds
    // the list has to block the signal, as fill_groups() does.
    connect(i_groups, &QComboBox::currentIndexChanged, this, &m_designer::select_group);
    props.push_back(row({button("cmdaddgroup", &m_designer::add_group), button("cmdremovegroup", &m_designer::remove_group)}));

    // the data environment
    i_source = box("source", &m_designer::apply_query);
    i_queries = choice("queries");
    i_queryname = box("queryname", &m_designer::apply_query);
    i_sql = text_box("sql");
    i_parameters = text_box("parameters");
    connect(i_queries, &QComboBox::currentIndexChanged, this, &m_designer::select_query);
    props.push_back(row({button("cmdaddquery", &m_designer::add_query), button("cmdremovequery", &m_designer::remove_query)}));

    auto* scroll = new QScrollArea(this);
    auto* inner = new QWidget(scroll);
    forms::form_builder().place(*inner, forms::column(std::move(props)));
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* ok = button("cmdsave", nullptr);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    // the bands beside the properties, the buttons below them
    forms::form_builder().place(
        *this, forms::row(QString(), {forms::widget(bands).stretch(2),
                                      forms::stack({forms::widget(scroll).stretch(1),
                                                    row({button("cmdpreview", &m_designer::preview), ok, button("cmdcancel", &m_designer::cancel)})})
                                          .stretch(1)}));
    // The band is selected before the element. A band's own row carries no element id, so clicking
    // it selects the band and clears the element; an element's row takes its band from its parent.
    connect(bands, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        if (!it) {
            select(QString());
            select_band(-1);
            return;
        }
        QTreeWidgetItem* top = it->parent() ? it->parent() : it;
        select_band(top->data(0, Qt::UserRole + 1).toInt());
        select(it->data(0, Qt::UserRole).toString());
    });
    setWindowTitle(title);
    set_designed_size(900, 600);
    fill_tree();
    select_band(-1);
    fill_groups(0);
    fill_queries(0);
}

// Rebuilds the tree from the layout. UserRole holds the element's id and UserRole + 1 the band's
// index in layout_.bands, so the rows are out of date as soon as a band is added or removed.
// Signals are blocked because clear() would otherwise report the loss of the current item and
// reset selected_ and band_. The rebuilt tree has no current row of its own, while the two members
// keep what was selected.
void m_designer::fill_tree()
{
    const QSignalBlocker quiet(bands);
    bands->clear();
    for (size_t i = 0; i < layout_.bands.size(); ++i) {
        const report::band& b = layout_.bands[i];
        // A band that belongs to a group shows the group's name after its type, which tells the
        // headers of several groups apart.
        auto* top = new QTreeWidgetItem(bands, {report::band_type_name(b.type) + (b.group.isEmpty() ? QString() : u' ' + b.group)});
        top->setData(0, Qt::UserRole + 1, int(i));
        for (const report::element& e : b.elements) {
            auto* it = new QTreeWidgetItem(top, {e.id + QStringLiteral("  ") + (e.type == report::element_type::text ? e.expression : QString())});
            it->setData(0, Qt::UserRole, e.id);
            it->setData(0, Qt::UserRole + 1, int(i));
        }
    }
    bands->expandAll();
}

// An id the layout does not know becomes the empty one, so a stale row cannot leave selected_
// pointing at nothing.
void m_designer::select(const QString& id)
{
    selected_ = layout_.find(id) ? id : QString();
    show_selected();
}

// Fills the element's boxes from the layout, or clears and disables them when nothing is selected.
// It only reads the layout, so it can be called after any change.
void m_designer::show_selected()
{
    const report::element* e = layout_.find(selected_);
    for (QWidget* w : std::initializer_list<QWidget*>{i_x, i_y, i_width, i_height, i_expression, i_fontsize, i_bold})
        w->setEnabled(e != nullptr);
    // Setting the check box would emit toggled and run apply() for a mere change of selection. The
    // line edits need no blocker, since setText() does not emit editingFinished.
    const QSignalBlocker q1(i_bold), q2(i_fontsize);
    i_x->setText(e ? QString::number(e->x) : QString());
    i_y->setText(e ? QString::number(e->y) : QString());
    i_width->setText(e ? QString::number(e->width) : QString());
    i_height->setText(e ? QString::number(e->height) : QString());
    i_expression->setText(e ? e->expression : QString());
    i_fontsize->setValue(e ? int(e->font.size) : 10);
    i_bold->setChecked(e && e->font.bold);
    // positions are in 1/10000 inch
    const auto at = [](int v) {
        // For example 15000 is shown as "1.50 in (3.81 cm)".
        return QStringLiteral("%1 in (%2 cm)").arg(v / 10000.0, 0, 'f', 2).arg(v * 2.54 / 10000.0, 0, 'f', 2);
    };
    if (!d_position)
        return;
    d_position->setVisible(layout_.curpos);
    d_position->setText(e && layout_.curpos ? at(e->x) + QStringLiteral(", ") + at(e->y) + QStringLiteral("; ") + at(e->width) +
                                                  QStringLiteral(" x ") + at(e->height)
                                            : QString());
}

// Writes the element's boxes back. It edits a copy and compares it with the stored element, so a
// call without a change costs no rebuild of the tree; that matters because save() and preview()
// call it every time.
void m_designer::apply()
{
    report::element* found = layout_.find(selected_);
    if (!found)
        return;
    report::element e = *found;
    auto number = [](QLineEdit* box, int was) {
        bool ok = false;
        const int v = box->text().trimmed().toInt(&ok);
        // Text that is no whole number, or a negative one, keeps the old value: "12x" and "-5"
        // both leave a width of 15000 as it was.
        return ok && v >= 0 ? v : was;
    };
    e.x = number(i_x, e.x);
    e.y = number(i_y, e.y);
    e.width = number(i_width, e.width);
    e.height = number(i_height, e.height);
    e.expression = i_expression->text();
    e.font.size = i_fontsize->value();
    e.font.bold = i_bold->isChecked();
    if (e == *found)
        return;
    layout_.change(e);
    // the band grows to hold the element, as it does for a new one
    if (report::band* b = layout_.band_of(e.id))
        b->height = std::max(b->height, e.y + e.height);
    // The rows show the expressions, so they have to be rebuilt; the band's height box follows
    // because the band may have grown.
    fill_tree();
    show_band();
}

// Adds a text element of default size and selects it. The band of the selected element comes
// first, then the selected band, then the detail band.
void m_designer::add_text()
{
    report::element e;
    e.type = report::element_type::text;
    e.width = 15000;
    e.height = 2000;
    // The text of an element is an expression, so an empty one is written as a pair of quotes and
    // not as an empty string.
    e.expression = QStringLiteral("\"\"");
    // into the selected band (a group's band stays that group's), else the detail
    report::band* b = layout_.band_of(selected_);
    if (!b && band_ >= 0 && band_ < int(layout_.bands.size()))
        b = &layout_.bands[size_t(band_)];
    if (!b)
        b = &layout_.band_for(report::band_type::detail);
    // add() returns the stored element. Its id and position are read from there, since the local
    // `e` was never given any.
    const report::element& added = layout_.add(*b, e);
    b->height = std::max(b->height, added.y + added.height);
    const QString id = added.id;
    // The band's index is its distance from the start of the vector. It is set directly because
    // fill_tree() sends no selection signal.
    band_ = int(b - layout_.bands.data());
    fill_tree();
    select(id);
    show_band();
}

// The id is cleared together with the element, and the boxes are then emptied and disabled through
// show_selected(). The band stays selected and keeps its height.
void m_designer::remove_selected()
{
    if (selected_.isEmpty())
        return;
    layout_.remove(selected_);
    selected_.clear();
    fill_tree();
    show_selected();
}

// Saves and closes. False means that no name was given, the name was refused or the write failed;
// the window then stays open with the edits in it.
bool m_designer::save()
{
    // A box that still has the focus may not have reported its text yet, for instance when the
    // keyboard starts the save, so all four groups of boxes are read first.
    apply();
    apply_band();
    apply_group();
    apply_query();
    // Once a name is accepted it stays in path_, so another save after a failed write goes to the
    // same file without asking again.
    if (create_ && path_.isEmpty()) {
        const QString chosen = ask_new_name ? ask_new_name(folder_, layout_.kind) : QString();
        if (chosen.isEmpty())
            return false;
        // a new layout stays in the folder it was made for
        const QString name = QFileInfo(chosen).fileName();
        if (!os::install_path::is_plain_file_name(name))
            return false;
        path_ = QDir(folder_).filePath(name);
    }
    // This has to come after apply_query(), which has just copied the boxes into the layout. A new
    // layout has no loaded state to return to and keeps what was entered.
    if (keep_data_environment && !create_) {
        layout_.queries = loaded_queries_;
        layout_.source = loaded_source_;
    }
    try {
        layout_.save(path_);
    } catch (const std::exception& e) {
        forms::messages::tell(windowTitle(), QString::fromUtf8(e.what()), forms::notice_icon::warning, this);
        return false;
    }
    // run() returns this flag once the window has closed.
    saved_ = true;
    close();
    return true;
}

// Shows the unsaved state without touching the file. An error while the job is built or shown is
// reported in a message and leaves the designer open.
void m_designer::preview()
{
    apply();
    apply_band();
    apply_group();
    apply_query();
    // the layout as it stands in the designer, not as it lies in the file
    report::render_request req;
    req.session = &session();
    req.folder = framework::g().run.g_appdirectory;
    try {
        // The job gets its own copy of the layout, so edits made while the preview is open do not
        // reach it.
        auto job = std::make_unique<report::report_job>(
            std::move(req), std::vector<std::shared_ptr<const report::layout>>{std::make_shared<const report::layout>(layout_)});
        if (show_preview)
            show_preview(std::move(job), windowTitle(), this);
    } catch (const std::exception& e) {
        forms::messages::tell(windowTitle(), QString::fromUtf8(e.what()), forms::notice_icon::warning, this);
    }
}

// Bands

void m_designer::select_band(int index)
{
    // An index out of range becomes -1, so the other band methods only have to tell negative from
    // not negative.
    band_ = index >= 0 && index < int(layout_.bands.size()) ? index : -1;
    show_band();
}

// Without a selected band only the height is cleared and disabled. Type and group keep their
// contents, because they also describe the band that add_band() would make.
void m_designer::show_band()
{
    const report::band* b = band_ >= 0 ? &layout_.bands[size_t(band_)] : nullptr;
    const QSignalBlocker q(i_bandtype);
    i_bandheight->setEnabled(b != nullptr);
    if (b) {
        i_bandtype->setCurrentIndex(i_bandtype->findData(int(b->type)));
        i_bandgroup->setText(b->group);
    }
    i_bandheight->setText(b ? QString::number(b->height) : QString());
}

// Only the height is written back; the type and group boxes serve add_band() and do not alter an
// existing band. A height that is no whole number or is negative is ignored.
void m_designer::apply_band()
{
    if (band_ < 0)
        return;
    bool ok = false;
    const int h = i_bandheight->text().trimmed().toInt(&ok);
    report::band& b = layout_.bands[size_t(band_)];
    if (ok && h >= 0 && h != b.height)
        b.height = h;
}

void m_designer::add_band()
{
    const auto type = report::band_type(i_bandtype->currentData().toInt());
    // Only headers and footers of groups use the group box; for the other types its text is
    // ignored and the band gets an empty group.
    const bool grouped = type == report::band_type::group_header || type == report::band_type::group_footer;
    const QString group = grouped ? i_bandgroup->text().trimmed() : QString();
    // a group's band belongs to a group the layout has
    if (grouped && !layout_.find_group(group))
        return;
    report::band& b = layout_.band_for(type, group);
    // The position is worked out from the returned reference, so nothing here depends on where
    // band_for() keeps the band. The row of that index exists only after the tree is rebuilt.
    const int index = int(&b - layout_.bands.data());
    fill_tree();
    bands->setCurrentItem(bands->topLevelItem(index));
    select_band(index);
}

// The elements go with their band. The later bands move down by one index, so band_ is reset and
// the tree is rebuilt with new numbers before anything is selected again.
void m_designer::remove_band()
{
    if (band_ < 0)
        return;
    layout_.bands.erase(layout_.bands.begin() + band_);
    band_ = -1;
    selected_.clear();
    fill_tree();
    show_selected();
    show_band();
}

// Groups

void m_designer::fill_groups(int current)
{
    // Without the blocker, clear() and setCurrentIndex() would call select_group(), which calls
    // this method again.
    const QSignalBlocker q(i_groups);
    i_groups->clear();
    for (const report::group& g : layout_.groups)
        i_groups->addItem(g.name);
    // Removing the last of three groups asks for index 2 of two groups, and the clamp selects 1.
    // The empty list is handled first, because std::clamp needs an upper bound that is not below
    // the lower one.
    i_groups->setCurrentIndex(layout_.groups.empty() ? -1 : std::clamp(current, 0, int(layout_.groups.size()) - 1));
    show_group();
}

void m_designer::select_group(int index)
{
    fill_groups(index);
}

void m_designer::show_group()
{
    const int i = i_groups->currentIndex();
    const report::group* g = i >= 0 ? &layout_.groups[size_t(i)] : nullptr;
    // A changed check mark would otherwise run apply_group() while the boxes are merely being
    // filled.
    const QSignalBlocker q(i_newpage);
    i_groupname->setText(g ? g->name : QString());
    i_groupexpr->setText(g ? g->expression : QString());
    i_newpage->setChecked(g && g->new_page);
    i_groupexpr->setEnabled(g != nullptr);
    i_newpage->setEnabled(g != nullptr);
}

// Writes the group's boxes back. An empty name, or one that another group has, leaves the old name
// in place, while the expression and the page setting are still taken.
void m_designer::apply_group()
{
    const int i = i_groups->currentIndex();
    if (i < 0)
        return;
    report::group& g = layout_.groups[size_t(i)];
    const QString name = i_groupname->text().trimmed();
    if (!name.isEmpty() && name != g.name && !layout_.find_group(name)) {
        // the group's bands and the totals that reset on it follow the new name
        for (report::band& b : layout_.bands) {
            if (b.group == g.name)
                b.group = name;
            for (report::element& e : b.elements)
                if (e.reset == g.name)
                    e.reset = name;
        }
        // Renamed last, because the loop above compares with the old name through g.name. Renaming
        // "group1" to "city" first would leave its bands and totals on "group1".
        g.name = name;
        i_groups->setItemText(i, name);
        fill_tree();
    }
    g.expression = i_groupexpr->text().trimmed();
    g.new_page = i_newpage->isChecked();
}

void m_designer::add_group()
{
    // a new group under a free name, renamed in its boxes
    apply_group();
    QString name;
    // Counting starts one above the number of groups: with two groups "group3" is tried first,
    // then "group4" if that is taken. The empty name makes the loop run at least once.
    for (int n = int(layout_.groups.size()) + 1; name.isEmpty() || layout_.find_group(name); ++n)
        name = QStringLiteral("group%1").arg(n);
    layout_.groups.push_back({name, {}, false});
    // A group starts with both its bands, so its header and footer are in the tree at once.
    layout_.band_for(report::band_type::group_header, name);
    layout_.band_for(report::band_type::group_footer, name);
    fill_tree();
    // The new group is the last one, and selecting it loads its name into the box for renaming.
    fill_groups(int(layout_.groups.size()) - 1);
}

// Removes a group with its bands and their elements, and repairs what referred to it: totals
// elsewhere, the selected band and the selected element.
void m_designer::remove_group()
{
    const int i = i_groups->currentIndex();
    if (i < 0)
        return;
    // A copy, because the erase destroys or overwrites the group this name belongs to, and the
    // name is still needed for the bands and totals.
    const QString name = layout_.groups[size_t(i)].name;
    layout_.groups.erase(layout_.groups.begin() + i);
    std::erase_if(layout_.bands, [&name](const report::band& b) { return !b.group.isEmpty() && b.group == name; });
    // A total in a remaining band that restarted with this group now resets on "report", so no
    // element names a group that is gone.
    for (report::band& b : layout_.bands)
        for (report::element& e : b.elements)
            if (e.reset == name)
                e.reset = QStringLiteral("report");
    band_ = -1;
    // The selected element may have stood in one of the removed bands; one in another band stays
    // selected.
    if (!layout_.find(selected_))
        selected_.clear();
    fill_tree();
    show_selected();
    show_band();
    // The same index now names the group that followed, or the new last one after the clamp.
    fill_groups(i);
}

// The data environment

void m_designer::fill_queries(int current)
{
    // The list is rebuilt silently, since a signal from it would run select_query() and apply
    // boxes that do not match the list yet.
    const QSignalBlocker q(i_queries);
    i_queries->clear();
    for (const report::named_query& nq : layout_.queries)
        i_queries->addItem(nq.name);
    i_queries->setCurrentIndex(layout_.queries.empty() ? -1 : std::clamp(current, 0, int(layout_.queries.size()) - 1));
    i_source->setText(layout_.source);
    show_query();
}

void m_designer::select_query(int index)
{
    apply_query();
    fill_queries(index);
}

void m_designer::show_query()
{
    const int i = i_queries->currentIndex();
    const report::named_query* nq = i >= 0 ? &layout_.queries[size_t(i)] : nullptr;
    i_queryname->setText(nq ? nq->name : QString());
    i_sql->setPlainText(nq ? nq->sql : QString());
    // The parameters are shown one to a line, the form apply_query() splits again.
    i_parameters->setPlainText(nq ? nq->parameters.join(u'\n') : QString());
    i_sql->setEnabled(nq != nullptr);
    i_parameters->setEnabled(nq != nullptr);
}

// Copies the source and the selected query's boxes into the layout. The source is taken even when
// there is no query to write to.
void m_designer::apply_query()
{
    layout_.source = i_source->text().trimmed();
    const int i = i_queries->currentIndex();
    if (i < 0 || i >= int(layout_.queries.size()))
        return;
    report::named_query& nq = layout_.queries[size_t(i)];
    const QString name = i_queryname->text().trimmed();
    // A name that is empty or already used by another query is not taken, so find_query() stays
    // unambiguous; the SQL text and the parameters are still stored.
    if (!name.isEmpty() && name != nq.name && !layout_.find_query(name)) {
        // The source refers to a query by name and follows the rename: with source "query1",
        // renaming that query to "guests" changes both. The comparison has to come before nq.name
        // is overwritten.
        if (layout_.source == nq.name)
            layout_.source = name;
        nq.name = name;
        i_queries->setItemText(i, name);
        i_source->setText(layout_.source);
    }
    nq.sql = i_sql->toPlainText().trimmed();
    QStringList params;
    // Blank lines are dropped and the rest trimmed, so a trailing line break adds no empty
    // parameter.
    for (const QString& p : i_parameters->toPlainText().split(u'\n'))
        if (!p.trimmed().isEmpty())
            params << p.trimmed();
    nq.parameters = params;
}

void m_designer::add_query()
{
    // The boxes are stored first, because fill_queries() loads the new query over them.
    apply_query();
    QString name;
    for (int n = int(layout_.queries.size()) + 1; name.isEmpty() || layout_.find_query(name); ++n)
        name = QStringLiteral("query%1").arg(n);
    layout_.queries.push_back({name, {}, {}});
    fill_queries(int(layout_.queries.size()) - 1);
}

void m_designer::remove_query()
{
    const int i = i_queries->currentIndex();
    if (i < 0)
        return;
    // A source that named this query would point to nothing after the erase, so it is emptied
    // while the name can still be read.
    if (layout_.source == layout_.queries[size_t(i)].name)
        layout_.source.clear();
    layout_.queries.erase(layout_.queries.begin() + i);
    fill_queries(i);
}

void m_designer::cancel()
{
    saved_ = false;
    close();
}

// Escape cancels; a key that take_dialog_key() does not take goes on to the base form.
void m_designer::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Enter saves
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (!forms::take_dialog_key(*this, e,
                                {.escape = [this] { cancel(); }, .enter = [this] { save(); }, .enter_if = [ctrl] { return ctrl; },
                                 .buttons = false, .plain_enter = false}))
        nelvform::keyPressEvent(e);
}

void m_designer::closeEvent(QCloseEvent* e)
{
    nelvform::closeEvent(e);
    // The base form may refuse to close, and the loop has to go on then. loop_ is null when the
    // window was not opened through run().
    if (e->isAccepted() && loop_)
        loop_->quit();
}

// Shows the window and returns only after it has closed, with whether the layout was saved.
bool m_designer::run()
{
    const QString title = windowTitle();
    start();
    // The caller's title is put back, so a title set by start() does not stay.
    setWindowTitle(title);
    showMaximized();
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    // The loop lives on this stack frame, so the pointer must not outlast it; a later close event
    // would otherwise use a destroyed object.
    loop_ = nullptr;
    return saved_;
}

}  // namespace shell
