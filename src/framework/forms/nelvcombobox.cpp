#include "framework/forms/nelvcombobox.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QHeaderView>
#include <QMainWindow>
#include <QApplication>

#include "data/schema_loader.h"
#include "framework/forms/edit_menu.h"
#include "framework/forms/label_row.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/user_steps.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

// The picker's list as nelv::combobox fills it: column 1 the code, column 2 the description.
class model_target : public nelv::list_target {
public:
    model_target(QStandardItemModel& m, bool rev) : m_(m), reverse_(rev) {}
    void clear() override { m_.removeRows(0, m_.rowCount()); }
    int count() const override { return m_.rowCount(); }
    void add_item(int item, int column, const QString& text) override
    {
        while (m_.rowCount() < item)
            m_.appendRow({new QStandardItem, new QStandardItem});
        m_.item(item - 1, column - 1)->setText(text);
    }
    bool reverse() const override { return reverse_; }

private:
    QStandardItemModel& m_;
    bool reverse_;
};

int main_window_height()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w->height();
    return 0;
}

}  // namespace

nelvcombobox::nelvcombobox(const QString& name, QWidget* parent) : QComboBox(parent)
{
    setObjectName(name);
    model_ = new QStandardItemModel(0, 2, this);
    setModel(model_);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(main_window_height() > 620 ? 20 : 15);
}

void nelvcombobox::showPopup()
{
    if (!view_made_) {
        view_made_ = true;
        auto* view = new QTreeView(this);
        view->setRootIsDecorated(false);
        view->header()->hide();
        view->setAllColumnsShowFocus(true);
        setView(view);
        view->setColumnWidth(0, 120);
        view->setColumnWidth(1, 296);
        view->setMinimumWidth(120 + 296 + 20);
    }
    QComboBox::showPopup();
}

QString nelvcombobox::field() const { return objectName().mid(2, 10).toLower(); }

db::cursor* nelvcombobox::table() const
{
    nelvform* f = form();
    if (!f)
        return nullptr;
    return xbase::alltrim(alias).isEmpty() ? f->selected() : f->cursor(xbase::alltrim(alias));
}

xbase::value nelvcombobox::field_value() const
{
    db::cursor* c = table();
    if (!c || c->eof() || c->bof())
        return xbase::value(QString());
    const int i = c->field_index(field());
    return i < 0 ? xbase::value(QString()) : c->get(i);
}

int nelvcombobox::list_count() const { return model_->rowCount(); }

QStringList nelvcombobox::codes() const
{
    QStringList out;
    const int col = reverse ? 1 : 0;
    for (int r = 0; r < model_->rowCount(); ++r)
        out << model_->item(r, col)->text();
    return out;
}

QString nelvcombobox::description() const
{
    const QString code = xbase::rtrim(currentText());
    const int code_col = reverse ? 1 : 0;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (xbase::rtrim(model_->item(r, code_col)->text()) == code)
            return model_->item(r, 1 - code_col)->text();
    return {};
}

void nelvcombobox::fill()
{
    filled_ = true;
    nelvform* f = form();
    if (!f)
        return;
    // a chained picker without its sibling lists the codes that begin with blanks
    static const QString blank_code = data::schema_loader::blank_of(QStringLiteral("c_code"), QStringLiteral("code"));
    QString prefix = blank_code;
    int length = 0;
    if (selectfieldlength > 0) {
        if (forms::form_control* s = forms::find_control(parentWidget(), selectfield))
            prefix = s->display_text();
        length = selectfieldlength;
    }
    // the language as the code descriptions store it
    static const int lang_w = data::schema_loader::declared_width(QStringLiteral("c_code_d"), QStringLiteral("language"));
    const QString lang = xbase::padr(language, lang_w);
    const QString shown = currentText();
    model_target target(*model_, reverse);
    blockSignals(true);
    f->nelv1.combobox(field(), target, prefix, length, lang);
    if (offered) {
        const int col = reverse ? 1 : 0;
        for (int r = model_->rowCount() - 1; r >= 0; --r)
            if (!offered(xbase::rtrim(model_->item(r, col)->text())))
                model_->removeRow(r);
    }
    setModelColumn(reverse ? 1 : 0);
    setCurrentIndex(-1);
    setEditText(shown);
    blockSignals(false);
}

void nelvcombobox::set_value(const xbase::value& v)
{
    const QString code = v.is_text() ? xbase::rtrim(v.text()) : xbase::to_text(v);
    blockSignals(true);
    const int i = findText(code);
    setCurrentIndex(i);
    setEditText(code);
    blockSignals(false);
}

void nelvcombobox::set_list_only(bool on)
{
    list_only_ = on;
    cbolist = on ? QStringLiteral("Y") : QString();
}

void nelvcombobox::apply_edit_state(bool enabled, bool read_only)
{
    forms::form_control::apply_edit_state(enabled, read_only);
    // A list-only picker offers no typing while it is open for input.
    if (list_only_ && isEditable() == enabled) {
        const QString shown = currentText();
        setEditable(!enabled);
        setEditText(shown);
    }
}

void nelvcombobox::on_refresh()
{
    nelvform* f = form();
    if (f)
        show_error_mark(f->nelv1);
    if (!filled_ || selectfieldlength > 0 || forms::house_refresh(f))
        fill();
    const xbase::value stored = field_value();
    const QString v = xbase::rtrim(stored.is_text() ? stored.text() : QString());
    if (v != xbase::rtrim(currentText())) {
        set_value(xbase::value(v));
        newvalue = true;
    } else {
        newvalue = false;
    }
}

void nelvcombobox::empty_dependent()
{
    nelvform* f = form();
    if (!f || xbase::alltrim(selectrefreshfield).isEmpty())
        return;
    if (auto* dep = dynamic_cast<nelvcombobox*>(forms::find_control(f, xbase::alltrim(selectrefreshfield)))) {
        dep->set_value(xbase::value(QString()));
        dep->fill();
        if (auto* d = dynamic_cast<nelvdescript*>(forms::find_control(f, QStringLiteral("d_") + dep->field())))
            d->set_value(xbase::value(QString()));
    }
}

bool nelvcombobox::valid()
{
    const QString stored = field_value().is_text() ? field_value().text() : QString();
    const QString shown = currentText();
    nelvform* f = form();
    if (xbase::rtrim(stored) != xbase::rtrim(shown))
        empty_dependent();
    if (xbase::rtrim(shown) != xbase::rtrim(stored)) {
        newvalue = true;
        if (db::cursor* c = table(); c && c->on_row()) {
            try {
                c->replace(field(), xbase::value(shown));
            } catch (const db::error& e) {
                return refuse(e);
            }
        }
        if (f)
            if (auto* d = dynamic_cast<nelvdescript*>(forms::find_control(f, QStringLiteral("d_") + field())))
                d->set_value(xbase::value(description()));
    } else {
        newvalue = false;
    }
    return true;
}

void nelvcombobox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    forms::user_steps::focus_in(*this, e);
}

void nelvcombobox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    forms::user_steps::focus_out(*this, e);
}

// The typing style's right click offers the editing commands on its text.
void nelvcombobox::contextMenuEvent(QContextMenuEvent* e)
{
    if (!isEditable()) {
        QComboBox::contextMenuEvent(e);
        return;
    }
    e->accept();
    forms::edit_menu::popup015(QStringLiteral(" "), lineEdit() ? static_cast<QWidget*>(lineEdit()) : this, e->globalPos());
}
