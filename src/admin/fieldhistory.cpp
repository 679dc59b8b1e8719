/*
 * Shows the logged changes of one record in a grid and opens a single change in a viewfield
 * dialog. The constructor gets a cursor from the log engine, or makes an empty one with the
 * columns used here, and keeps only its alias. init and view_fields look the cursor up by that
 * alias, so the row selected in the grid is the one shown whole.
 */
#include "admin/fieldhistory.h"

#include <QScreen>

#include "admin/va_parts.h"
#include "admin/viewfield.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

using namespace engines::admin;

namespace admin {

namespace {
QString s(const char* t) { return QString::fromLatin1(t); }
}  // namespace

fieldhistory::fieldhistory(int log, const QString& table_field, const xbase::value& key, QWidget* parent)
    : nelvform(QStringLiteral("fieldhistory"), parent), log_(log)
{
    modal = true;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Runs before the layout is built, because the grid takes the alias when it is created. A
    // missing engine leaves the alias empty, as does a history that could not be built.
    if (varnak* v = engine_of(log))
        alias_ = v->BuildHistoryCursor(session(), table_field, key, {}, {});
    if (alias_.isEmpty()) {
        // nothing to show: an empty list of the same shape
        db::table_def t(s("hc"), s("temp"));
        // The grid, init() and view_fields() read these columns by name, so a column renamed or
        // dropped here must change there as well.
        t.add_field(db::field_def::datetime(s("tupd_when"))).add_field(db::field_def::text(s("cupd_who"), 20))
            .add_field(db::field_def::text(s("corig"), 100)).add_field(db::field_def::text(s("cupdated"), 100))
            .add_field(db::field_def::text(s("ctable"), 30)).add_field(db::field_def::text(s("cdatatype"), 1))
            .add_field(db::field_def::text(s("cfield"), 50)).add_field(db::field_def::integer(s("ilog_key")));
        alias_ = s("hc_none");
        // No row is appended, so init() finds the cursor at its end and disables the grid and the
        // View Fields button.
        session().create_work(alias_, t);
    }
    using namespace forms;
    form_builder build(*this, nullptr, QString());
    build.place(*this, stack({column({text(s("table")).unbound().width(200).into(i_table), text(s("field")).unbound().width(200).into(i_field)}),
                              widget([this](QWidget* p) -> QWidget* {
                                  grdHistory = new nelvgridbase(s("grdHistory"), alias_, p, s("fieldhistory"));
                                  grdHistory->add_columns(
                                      {{"tupd_when", 140, "when"}, {"cupd_who", 90, "who"}, {"corig", 200, "orig"}, {"cupdated", 200, "updated"}});
                                  grdHistory->read_only_rows();
                                  return grdHistory;
                              }).stretch(1),
                              buttons({button(s("cmdViewFields"), cmdViewFields), stretch(),
                                       button(s("cmdClose"), cmdClose)})}));
    i_table->setReadOnly(true);
    i_field->setReadOnly(true);
    connect(cmdViewFields, &QPushButton::clicked, this, [this] { view_fields(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    set_designed_size(700, 400);
    set_dialog_keys({.escape = [this] { close(); }, .enter = [this] { view_fields(); }});
}

void fieldhistory::init()
{
    nelvform::init();
    grdHistory->start();
    cmdViewFields->init_texts(nelv1);
    cmdClose->init_texts(nelv1);
    db::cursor& c = session().at(alias_);
    // Going to the top settles two things: whether there is a row at all, and which row supplies
    // the table and field names. Where the history covers several fields, the field box shows that
    // of the first row.
    c.go_top();
    const bool any = !c.eof();
    i_table->set_value(xbase::value(any ? c.text(s("ctable")) : QString()));
    i_field->set_value(xbase::value(any ? c.text(s("cfield")) : QString()));
    grdHistory->setEnabled(any);
    cmdViewFields->setEnabled(any);
    // Moves the window back from the screen's centre by half its size: a window of 700 by 400 goes
    // 350 left and 200 up. Without a screen it stays where it is.
    if (const QScreen* sc = screen())
        move(sc->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    (any ? static_cast<QWidget*>(grdHistory) : cmdClose)->setFocus();
}

void fieldhistory::view_fields()
{
    // Enter calls this directly and not through the button, so disabling the button does not cover
    // an empty history and the end test is needed.
    db::cursor& c = session().at(alias_);
    if (c.eof())
        return;
    // Only the type and field name are trimmed; the old and new values go over as the cursor gives
    // them. The log key identifies the row to the viewer.
    auto* f = new viewfield(log_, c.text(s("cdatatype")).trimmed(), c.text(s("cfield")).trimmed(), c.text(s("corig")), c.text(s("cupdated")),
                (long long)c.number(s("ilog_key")).to_int(), this);
    // shown modal and left open: it deletes itself when closed
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->start();
    f->show_form();
}

}  // namespace admin
