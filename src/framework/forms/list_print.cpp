/*
 * Adds a variant list to the record button bar and turns the bar's two print buttons into report
 * runs. A press ends in user(), which gathers what the layout may read of the form, has
 * layout_file() pick the first candidate found on disk and passes both to report_output. The same
 * lookup serves check_layout(), which switches the buttons off when it finds nothing. Both depend
 * on the text in x_printlist, which fill_variants() sets when the form starts.
 */
#include "framework/forms/list_print.h"

#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>

#include "framework/forms/combo_list_target.h"
#include "framework/forms/export_link.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/report_output.h"
#include "framework/error_handler.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/converter.h"
#include "platform/report/export_file_name.h"
#include "platform/report/layout.h"
#include "platform/report/layout_finder.h"
#include "platform/report/render_error.h"


// The bar must already hold cmdpr2 and cmdpv2, because both are connected here untested. As a
// child of the bar this object is deleted with it.
list_print::list_print(nelvbtns& bar) : QObject(&bar), bar_(bar)
{
    setObjectName(QStringLiteral("list_print"));
    x_printlist = new QComboBox(&bar);
    x_printlist->setObjectName(QStringLiteral("x_printlist"));
    x_printlist->setEditable(true);
    x_printlist->setMaximumWidth(48);
    // Placed directly after the preview button; in a bar whose layout is not a horizontal box the
    // list is left out of the layout.
    if (auto* row = qobject_cast<QHBoxLayout*>(bar.layout()))
        row->insertWidget(row->indexOf(bar.button(QStringLiteral("cmdpv2"))) + 1, x_printlist);
    QPushButton* pr = bar.button(QStringLiteral("cmdpr2"));
    QPushButton* pv = bar.button(QStringLiteral("cmdpv2"));
    connect(pr, &QPushButton::clicked, this, [this] { user(output_menu::click_mode()); });
    connect(pv, &QPushButton::clicked, this, [this] { user(QStringLiteral("V")); });
    // Without this policy Qt does not emit customContextMenuRequested.
    pr->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pr, &QWidget::customContextMenuRequested, this, [this, pr](const QPoint& at) {
        if (!pr->isEnabled())
            return;
        const QString mode = output_menu::mode_of(output_menu::popup004_export(bar_.form().nelv1, pr->mapToGlobal(at)));
        if (!mode.isEmpty())
            user(mode);
    });
    bar.form().on_start([this] { fill_variants(); });
    // no layout, no list: the buttons are off rather than failing at every press
    connect(&bar, &nelvbtns::buttons_refreshed, this, [this] { check_layout(); });
    // The form's Show event is watched for the layout check put off while the form was worked on
    // hidden.
    bar.form().installEventFilter(this);
}

void list_print::check_layout()
{
    // A form worked on hidden (a check-out of the pool's form) refreshes its bar at every
    // step; the layout is looked for on disk once it shows.
    if (forms::worked_hidden(bar_.form())) {
        layout_check_waits_ = true;
        return;
    }
    layout_check_waits_ = false;
    // Runs after the bar has refreshed its buttons and only takes away: a button is never switched
    // on here.
    if (layout_file().isEmpty())
        for (const char* name : {"cmdpr2", "cmdpv2"})
            if (QPushButton* b = bar_.button(QString::fromLatin1(name)))
                b->setEnabled(false);
}

bool list_print::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Show && watched == &bar_.form() && layout_check_waits_)
        check_layout();
    // The event is only observed; passing it to the base class lets the form handle it as usual.
    return QObject::eventFilter(watched, e);
}

QString list_print::layout_file(QString* last) const
{
    return report::layout_finder(framework::program_folder())
        .first_report(candidates(bar_.form().form_name(), x_printlist->currentText(), framework::g().inst.g_language, last));
}

void list_print::fill_variants()
{
    nelv& n = bar_.form().nelv1;
    combo_list_target t(*x_printlist, false);
    n.combobox(QStringLiteral("printlist"), t);
    const xbase::value d = n.default_value(QStringLiteral("printlist"), xbase::value(QString()));
    // Only the first character of the default counts: "2 long" selects variant "2". A default that
    // is not text selects the empty variant.
    x_printlist->setCurrentText(d.is_text() ? d.text().left(1).trimmed() : QString());
    QPushButton* pr = bar_.button(QStringLiteral("cmdpr2"));
    // isHidden() tells whether the button itself was hidden, even before the form is on screen,
    // when isVisible() would be false for all its children. The preview button and the variant
    // list follow cmdpr2.
    const bool shown = pr && !pr->isHidden();
    bar_.button(QStringLiteral("cmdpv2"))->setVisible(shown);
    x_printlist->setVisible(shown);
}

// For form "m_guest_list", variant "2" and language "EN" the order is z_guest_list2EN,
// z_guest_list2, z_guest2EN, z_guest2, each under reports\. The caller takes the first that
// exists, so the full name beats the shortened one and the user's language beats the neutral
// layout. last_name ends as "z_guest2", without folder or language.
QStringList list_print::candidates(const QString& form_name, const QString& variant, const QString& language,
                                   QString* last_name)
{
    const QString form = form_name.trimmed();
    const QString var = variant.trimmed();
    const QString lang = language.trimmed();
    QStringList out;
    auto add = [&](const QString& base) {
        const QString name = QStringLiteral("z") + base.mid(1) + var;
        if (!lang.isEmpty())
            out << QStringLiteral("reports\\") + name + lang;
        out << QStringLiteral("reports\\") + name;
        if (last_name)
            *last_name = name;
    };
    add(form);
    const qsizetype first = form.indexOf(u'_');
    const qsizetype second = first < 0 ? -1 : form.indexOf(u'_', first + 1);
    // With fewer than two "_" second is -1 and the full name is the only base.
    if (second > 0)
        add(form.left(second));
    return out;
}

void list_print::tell_missing(nelvform& form, const QString& name)
{
    forms::question q = forms::messages::notice_texts(form.nelv1, QStringLiteral("msgbox46"));
    if (q.message != QLatin1String("***"))  // a missing row shows "***" alone
        q.message = q.message.trimmed() + u' ' + report::layout_finder::with_extension(name);
    forms::messages::tell(q.caption, q.message, forms::notice_icon::warning, &form, form.form_name());
}

QString list_print::export_file_name(const QString& caption)
{
    return report::export_file_name::make(report::export_file_name::stem_of_caption(caption), os::clock::now());
}

void list_print::user(const QString& mode)
{
    nelvform& form = bar_.form();
    // The properties are functions, not copies, so they return the form's caption and house as
    // they are at the moment of reading.
    auto w_this = std::make_shared<report::exposed_object>(form.form_name());
    w_this->property(QStringLiteral("caption"), [&form] { return xbase::value(form.caption()); });
    w_this->property(QStringLiteral("name"), [&form] { return xbase::value(form.form_name()); });
    w_this->property(QStringLiteral("corg"), [&form] { return xbase::value(form.corg); });
    w_this->property(QStringLiteral("cfirm"), [&form] { return xbase::value(form.cfirm); });
    if (expose)
        expose(*w_this);
    // Fetched before the layout is looked up, so the form's function runs even when the layout
    // turns out to be missing.
    const std::vector<std::pair<QString, xbase::value>> vars = variables ? variables() : std::vector<std::pair<QString, xbase::value>>{};

    QString last;
    const QString file = layout_file(&last);
    if (file.isEmpty()) {
        tell_missing(form, last);
        return;
    }

    db::session& s = form.session();
    db::cursor* sel = s.selected();
    // The row is remembered because a report run may move the cursor; 0 stands for no row.
    const long long recno = sel && sel->on_row() ? sel->recno() : 0;

    forms::report_output out;
    out.form = &form;
    out.request.session = &s;
    out.request.folder = framework::program_folder();
    out.request.clock = [] { return os::clock::now(); };
    out.request.expose(QStringLiteral("w_this"), w_this);
    out.request.expose(QStringLiteral("p_this"), w_this);
    // Only the two export modes expose p_self, an object that carries just the name of the print
    // button.
    if (mode == QLatin1String("E") || mode == QLatin1String("A"))
        out.request.expose(QStringLiteral("p_self"), std::make_shared<report::exposed_object>(QStringLiteral("cmdpr2")));
    for (const auto& [name, v] : vars)
        out.request.set(name, v);
    out.layouts = {file};
    out.callid = form.form_name().trimmed();
    out.file_name = export_file_name(form.caption());
    out.run(mode);
    // a layout's own query was selected while it ran: the list's cursor is the form's again
    if (sel && s.find(sel->alias()) == sel) {
        s.select(*sel);
        // With 0 there was no row to return to, so the cursor's position is left alone.
        if (recno != 0)
            sel->go_record(recno);
    }
}
