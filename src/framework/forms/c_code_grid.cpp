#include "framework/forms/c_code_grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>

#include "framework/forms/form_builder.h"
#include "framework/forms/label_row.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvprompt.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace forms {

c_code_grid::shape c_code_grid::code_shape()
{
    return {{{QStringLiteral("pool"), 6}, {QStringLiteral("form"), 10}, {QStringLiteral("field"), 10}, {QStringLiteral("code"), 15}},
            {QStringLiteral("language"), QStringLiteral("descript"), QStringLiteral("abbr")},
            QStringLiteral("descript"),
            QStringLiteral("i_code"),
            QStringLiteral("X"),
            true};
}

c_code_grid::c_code_grid(nelvform& host, nelvbtns& bar, QString code_alias, QString alias, QString stored, QWidget* parent)
    : c_code_grid(code_shape(), host, bar, std::move(code_alias), std::move(alias), std::move(stored), parent)
{
}

c_code_grid::c_code_grid(shape s, nelvform& host, nelvbtns& bar, QString code_alias, QString alias, QString stored, QWidget* parent)
    : QWidget(parent), shape_(std::move(s)), host_(host), bar_(bar), code_alias_(std::move(code_alias)), alias_(std::move(alias)),
      stored_(std::move(stored))
{
    setObjectName(QStringLiteral("c_code_grid"));
    const int ncol = int(shape_.columns.size());
    grid = new QTableWidget(0, ncol, this);
    grid->setObjectName(QStringLiteral("i_Grid1"));
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->installEventFilter(this);
    cmd_add = new nelvcmdbutton(QStringLiteral("i_cmdAdd"), this);
    cmd_del = new nelvcmdbutton(QStringLiteral("i_cmdDel"), this);
    // the rows under their prompt, the buttons beside them
    using namespace forms;
    form_builder().place(*this, stack({label(shape_.prompt),
                                       forms::row(QString(), {widget(grid).stretch(1), stack({widget(cmd_add), widget(cmd_del), stretch()})})
                                           .stretch(1)})
                                    .margins(0, 0, 0, 0));
    connect(cmd_add, &QPushButton::clicked, this, &c_code_grid::add_row);
    connect(cmd_del, &QPushButton::clicked, this, &c_code_grid::delete_row);
    connect(grid, &QTableWidget::itemChanged, this, &c_code_grid::cell_changed);
    host_.on_start([this] {
        // captions and widths of the columns from the text table
        for (int i = 0; i < int(shape_.columns.size()); ++i) {
            const QString& f = shape_.columns[i];
            QString caption = f;
            int width = i == 1 ? 240 : 70;
            if (host_.nelv1.readlabel(QStringLiteral("LA"), f)) {
                caption = xbase::alltrim(forms::label_column(host_.nelv1, "header"));
                const int w = int(xbase::val(forms::label_column(host_.nelv1, "width")).to_int());
                if (w > 1)
                    width = w;
            }
            grid->setHorizontalHeaderItem(i, new QTableWidgetItem(caption));
            grid->setColumnWidth(i, width);
        }
        refill();
    });
}

db::cursor& c_code_grid::codes() const { return host_.session().at(code_alias_); }
db::cursor& c_code_grid::descriptions() const { return host_.session().at(alias_); }

QString c_code_grid::code_key() const
{
    db::cursor& c = codes();
    if (c.eof() || c.bof())
        return {};
    QString key;
    for (const auto& [f, width] : shape_.key)
        key += c.text(f);
    return key;
}

int c_code_grid::rows() const { return grid->rowCount(); }

void c_code_grid::refill()
{
    filling_ = true;
    recnos_.clear();
    grid->setRowCount(0);
    const QString key = code_key();
    db::cursor& d = descriptions();
    if (!key.isEmpty()) {
        const QString prefix = key + shape_.separator;
        for (bool on = d.seek(prefix); on && !d.eof(); on = d.skip()) {
            const QString k = d.key_value().text();
            if (!k.startsWith(prefix))
                break;
            const int r = grid->rowCount();
            grid->insertRow(r);
            for (int i = 0; i < int(shape_.columns.size()); ++i)
                grid->setItem(r, i, new QTableWidgetItem(xbase::rtrim(d.text(shape_.columns[i]))));
            recnos_.push_back(d.recno());
        }
    }
    grid->setEditTriggers(bar_.editmode() ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    filling_ = false;
}

void c_code_grid::cell_changed(QTableWidgetItem* item)
{
    if (filling_ || !bar_.editmode() || item->row() >= int(recnos_.size()))
        return;
    db::cursor& d = descriptions();
    d.go_record(recnos_[std::size_t(item->row())]);
    QString v = item->text();
    if (item->column() == 0)
        v = xbase::padr(v.trimmed().toUpper().left(2), 2);  // a language code
    d.replace(shape_.columns[item->column()], xbase::value(v));
}

void c_code_grid::stamp_new_row(const QString& key)
{
    db::cursor& d = descriptions();
    int at = 0;
    for (const auto& [f, width] : shape_.key) {
        d.replace(f, xbase::value(key.mid(at, width)));
        at += width;
    }
    d.replace(QStringLiteral("user"), xbase::value(framework::g().user.g_user));
    d.replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
    d.replace(QStringLiteral("cdate"), xbase::value(xbase::datetime()));
    if (shape_.numbered)
        d.replace(QStringLiteral("cnt"), xbase::value(xbase::decimal(cnt++)));
}

bool c_code_grid::enter()
{
    if (!bar_.editmode() || !bar_.addmode() || !bar_.keymode())
        return true;
    bar_.setallprop();
    db::cursor* check = host_.cursor(host_.KeyCheck);
    if (check && !bar_.primarykey().isEmpty() && check->seek(bar_.primarykey()) && check->found()) {
        bar_.refuse_duplicate_key();
        if (QWidget* code = host_.findChild<QWidget*>(shape_.key_input))
            code->setFocus();
        return false;
    }
    const QString copied_from = xbase::alltrim(s_key).isEmpty() ? QString() : s_key;
    if (!copied_from.isEmpty()) {
        // the copied record's rows, as stored, under the new key
        const QString key = code_key();
        std::vector<std::vector<std::pair<QString, xbase::value>>> copied;
        db::cursor& from = host_.session().at(stored_);
        for (bool on = from.seek(s_key); on && !from.eof(); on = from.skip()) {
            if (!from.key_value().text().startsWith(s_key))
                break;
            std::vector<std::pair<QString, xbase::value>> row;
            for (int i = 0; i < from.field_count(); ++i)
                if (from.def().field(i).name != QLatin1String("pkey"))
                    row.emplace_back(from.def().field(i).name, from.get(i));
            copied.push_back(std::move(row));
        }
        db::cursor& d = descriptions();
        for (const auto& row : copied) {
            d.append();
            for (const auto& [name, v] : row)
                if (d.field_index(name) >= 0)
                    d.replace(name, v);
            stamp_new_row(key);
        }
        s_key.clear();
    }
    bar_.close_key();
    bar_.setallprop();
    refill();
    emit key_settled(copied_from);
    return true;
}

void c_code_grid::add_row()
{
    if (!bar_.editmode() || bar_.keymode())
        return;  // the key is still open: first enter the grid
    const QString key = code_key();
    if (key.isEmpty())
        return;
    descriptions().append();
    stamp_new_row(key);
    const long long rec = descriptions().recno();
    refill();
    for (int r = 0; r < grid->rowCount(); ++r)
        if (recnos_[std::size_t(r)] == rec) {
            grid->setCurrentCell(r, 0);  // the new row's language first
            grid->setFocus();
        }
}

void c_code_grid::delete_row()
{
    if (!bar_.editmode() || bar_.keymode())
        return;
    const int r = grid->currentRow();
    if (r < 0 || r >= int(recnos_.size()))
        return;
    db::cursor& d = descriptions();
    d.go_record(recnos_[std::size_t(r)]);
    if (d.is_added())
        d.revert_row();  // added in this edit: gone without trace
    else
        d.mark_deleted();  // removed when the code is saved
    refill();
}

bool c_code_grid::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grid && e->type() == QEvent::FocusIn)
        enter();
    return QWidget::eventFilter(watched, e);
}

}  // namespace forms
