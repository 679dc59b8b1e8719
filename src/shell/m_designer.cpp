#include "shell/m_designer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvprompt.h"
#include "platform/os/install_path.h"

namespace shell {

std::function<QString(const QString&, report::layout_kind)> m_designer::ask_new_name = [](const QString& folder,
                                                                                          report::layout_kind kind) {
    const QString ext = QString::fromLatin1(kind == report::layout_kind::label ? report::layout::label_extension
                                                                                : report::layout::report_extension);
    return QFileDialog::getSaveFileName(nullptr, QString(), folder, QStringLiteral("*.") + ext);
};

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
        loaded_queries_ = layout_.queries;
        loaded_source_ = layout_.source;
    }
    auto* layout = new QHBoxLayout(this);
    bands = new QTreeWidget(this);
    bands->setObjectName(QStringLiteral("bands"));
    bands->setHeaderHidden(true);
    layout->addWidget(bands, 2);
    auto* side = new QVBoxLayout;
    auto* props = new QFormLayout;
    auto box = [this, props](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("i_") + QString::fromLatin1(name));
        props->addRow(new nelvprompt(QString::fromLatin1(name), this), e);
        connect(e, &QLineEdit::editingFinished, this, &m_designer::apply);
        return e;
    };
    i_x = box("x");
    i_y = box("y");
    i_width = box("width");
    i_height = box("height");
    i_expression = box("expression");
    i_fontsize = new QSpinBox(this);
    i_fontsize->setObjectName(QStringLiteral("i_fontsize"));
    i_fontsize->setRange(4, 96);
    props->addRow(new nelvprompt(QStringLiteral("fontsize"), this), i_fontsize);
    i_bold = new QCheckBox(this);
    i_bold->setObjectName(QStringLiteral("i_bold"));
    props->addRow(new nelvprompt(QStringLiteral("bold"), this), i_bold);
    connect(i_fontsize, &QSpinBox::editingFinished, this, &m_designer::apply);
    connect(i_bold, &QCheckBox::toggled, this, &m_designer::apply);
    side->addLayout(props);
    auto* buttons = new QHBoxLayout;
    auto* add = new nelvcmdbutton(QStringLiteral("cmdaddtext"), this);
    auto* remove = new nelvcmdbutton(QStringLiteral("cmdremove"), this);
    auto* ok = new nelvcmdbutton(QStringLiteral("cmdsave"), this);
    auto* cancel_btn = new nelvcmdbutton(QStringLiteral("cmdcancel"), this);
    for (QPushButton* b : {static_cast<QPushButton*>(add), static_cast<QPushButton*>(remove), static_cast<QPushButton*>(ok),
                           static_cast<QPushButton*>(cancel_btn)})
        buttons->addWidget(b);
    ok->setDefault(true);
    side->addStretch(1);
    side->addLayout(buttons);
    layout->addLayout(side, 1);
    connect(add, &QPushButton::clicked, this, &m_designer::add_text);
    connect(remove, &QPushButton::clicked, this, &m_designer::remove_selected);
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel_btn, &QPushButton::clicked, this, &m_designer::cancel);
    connect(bands, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        select(it ? it->data(0, Qt::UserRole).toString() : QString());
    });
    setWindowTitle(title);
    set_designed_size(900, 600);
    fill_tree();
}

void m_designer::fill_tree()
{
    const QSignalBlocker quiet(bands);
    bands->clear();
    for (const report::band& b : layout_.bands) {
        auto* top = new QTreeWidgetItem(bands, {report::band_type_name(b.type) + (b.group.isEmpty() ? QString() : u' ' + b.group)});
        for (const report::element& e : b.elements) {
            auto* it = new QTreeWidgetItem(top, {e.id + QStringLiteral("  ") + (e.type == report::element_type::text ? e.expression : QString())});
            it->setData(0, Qt::UserRole, e.id);
        }
    }
    bands->expandAll();
}

void m_designer::select(const QString& id)
{
    selected_ = layout_.find(id) ? id : QString();
    show_selected();
}

void m_designer::show_selected()
{
    const report::element* e = layout_.find(selected_);
    for (QWidget* w : std::initializer_list<QWidget*>{i_x, i_y, i_width, i_height, i_expression, i_fontsize, i_bold})
        w->setEnabled(e != nullptr);
    const QSignalBlocker q1(i_bold), q2(i_fontsize);
    i_x->setText(e ? QString::number(e->x) : QString());
    i_y->setText(e ? QString::number(e->y) : QString());
    i_width->setText(e ? QString::number(e->width) : QString());
    i_height->setText(e ? QString::number(e->height) : QString());
    i_expression->setText(e ? e->expression : QString());
    i_fontsize->setValue(e ? int(e->font.size) : 10);
    i_bold->setChecked(e && e->font.bold);
}

void m_designer::apply()
{
    report::element* found = layout_.find(selected_);
    if (!found)
        return;
    report::element e = *found;
    auto number = [](QLineEdit* box, int was) {
        bool ok = false;
        const int v = box->text().trimmed().toInt(&ok);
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
    fill_tree();
}

void m_designer::add_text()
{
    report::element e;
    e.type = report::element_type::text;
    e.width = 15000;
    e.height = 2000;
    e.expression = QStringLiteral("\"\"");
    report::band_type where = report::band_type::detail;
    if (const report::band* b = layout_.band_of(selected_))
        where = b->type;
    const report::element& added = layout_.add(where, e);
    report::band& b = layout_.band_for(where);
    b.height = std::max(b.height, added.y + added.height);
    const QString id = added.id;
    fill_tree();
    select(id);
}

void m_designer::remove_selected()
{
    if (selected_.isEmpty())
        return;
    layout_.remove(selected_);
    selected_.clear();
    fill_tree();
    show_selected();
}

bool m_designer::save()
{
    apply();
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
    saved_ = true;
    close();
    return true;
}

void m_designer::cancel()
{
    saved_ = false;
    close();
}

void m_designer::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() & Qt::ControlModifier) {
        save();
        return;
    }
    nelvform::keyPressEvent(e);
}

void m_designer::closeEvent(QCloseEvent* e)
{
    nelvform::closeEvent(e);
    if (e->isAccepted() && loop_)
        loop_->quit();
}

bool m_designer::run()
{
    const QString title = windowTitle();
    start();
    setWindowTitle(title);
    showMaximized();
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    return saved_;
}

}  // namespace shell
