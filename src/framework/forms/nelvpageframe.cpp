#include "framework/forms/nelvpageframe.h"

#include "framework/forms/label_row.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/xbase/convert.h"

nelvpageframe::nelvpageframe(QWidget* parent, const QString& name) : QTabWidget(parent)
{
    setObjectName(name);
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (nelvform* f = form(); f && f->isVisible())
            page_activated(true);
    });
}

QWidget* nelvpageframe::add_page(QWidget* page)
{
    if (!page)
        page = new QWidget;
    page->setObjectName(QStringLiteral("Page%1").arg(count() + 1));
    addTab(page, page->objectName());
    return page;
}

void nelvpageframe::read_texts()
{
    started_ = true;
    nelvform* f = form();
    if (!f)
        return;
    nelv& n = f->nelv1;
    comments.clear();
    for (int i = 0; i < count(); ++i) {
        if (n.readlabel(QStringLiteral("FC"), QStringLiteral("Page%1").arg(i + 1))) {
            setTabText(i, xbase::rtrim(n.label()));
            const QString header = xbase::rtrim(forms::label_column(n, "header"));
            comments << header;
            // A header naming a class tells which page content to build, not the user.
            setTabToolTip(i, header.mid(1, 1) == QLatin1String("_") ? QString() : header);
            if (xbase::alltrim(forms::label_column(n, "applyprops")) == QLatin1String("Y"))
                setTabEnabled(i, !nelv::security_applies(forms::label_column(n, "disabled"),
                                                         framework::g().user.g_seclevel));
        } else {
            setTabText(i, QStringLiteral("*** ") + objectName());
            comments << QString();
        }
    }
    pagenelv = 0;
    if (n.readlabel(QStringLiteral("FC"), QString()))
        pagenelv = int(xbase::val(forms::label_column(n, "width")).to_int());
    if (pagenelv > 0) {
        while (count() > pagenelv)
            delete QTabWidget::widget(count() - 1);
        while (count() < pagenelv)
            add_page();
    }
}

void nelvpageframe::on_refresh()
{
    if (!started_ || forms::house_refresh(form()))
        read_texts();
}

void nelvpageframe::page_activated(bool full)
{
    nelvform* f = form();
    if (!f)
        return;
    auto* bar = qobject_cast<nelvbtns*>(f->bar_widget());
    if (currentIndex() == 0) {
        // The list: the house row and the grid back on the current record.
        if (f->lorgfirm)
            f->position_house_row();
        f->refresh_form();
        return;
    }
    if (bar)
        bar->setallprop();
    if (full)
        f->refresh_form();
}
