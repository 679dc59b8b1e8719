#include "framework/forms/nelvpageframe.h"

#include <algorithm>

#include <QStackedWidget>

#include "framework/forms/grid_view.h"
#include "framework/forms/label_row.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/xbase/convert.h"

nelvpageframe::nelvpageframe(QWidget* parent, const QString& name) : QTabWidget(parent)
{
    setObjectName(name);
    stack_ = findChild<QStackedWidget*>(QStringLiteral("qt_tabwidget_stackedwidget"), Qt::FindDirectChildrenOnly);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        make_page(index + 1);
        nelvform* f = form();
        if (f && f->isVisible())
            page_activated(true);
        else if (f && !activating_)
            f->refresh_waiting_grids();  // set_active_page runs the whole activation after this
    });
}

void nelvpageframe::set_page_maker(int page, page_maker maker)
{
    makers_[page] = std::move(maker);
    if (page == currentIndex() + 1)
        make_page(page);
}

bool nelvpageframe::page_made(int page) const
{
    auto it = made_.find(page);
    return it != made_.end() && it->second;
}

bool nelvpageframe::make_page(int page)
{
    if (page < 1 || page > count())
        return false;
    auto it = makers_.find(page);
    if (it == makers_.end() || page_made(page))
        return true;
    if (making_)
        return false;   // a maker that activates another page: that one is made on its own turn
    made_[page] = true;
    making_ = true;
    it->second(QTabWidget::widget(page - 1));
    making_ = false;
    return true;
}

void nelvpageframe::change_page(int page)
{
    const int index = page - 1;
    // The stack holds the drawing of every control of every page while it turns, a walk over
    // all of them there and back. A frame nobody sees draws nothing: its stack turns first
    // under a hold of its own alone, which leaves every page as the turn under the whole
    // hold leaves it, and the tab follows with its change and its signal as ever.
    if (stack_ && index != currentIndex() && !isVisible() && stack_->updatesEnabled()) {
        stack_->setAttribute(Qt::WA_UpdatesDisabled);
        stack_->setCurrentIndex(index);
        stack_->setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    setCurrentIndex(index);
    if (stack_ && stack_->currentIndex() != currentIndex())  // a tab bar that kept its tab
        stack_->setCurrentIndex(currentIndex());
}

bool nelvpageframe::set_active_page(int page)
{
    if (page < 1 || page > count())
        return false;
    if (currentIndex() == page - 1) {
        make_page(page);
        page_activated(true);
        return true;
    }
    // The tab change makes the page; a hidden form gets its activation here, as a shown
    // one gets it from the change itself.
    activating_ = true;
    change_page(page);
    activating_ = false;
    if (nelvform* f = form(); !f || !f->isVisible())
        page_activated(true);
    return true;
}

bool nelvpageframe::turn_to_page(int page)
{
    if (nelvform* f = form(); page < 1 || page > count() || !f || f->isVisible())
        return set_active_page(page);
    activating_ = true;
    change_page(page);
    activating_ = false;
    make_page(page);
    return true;
}

bool nelvpageframe::activate_page_alone(int page)
{
    nelvform* f = form();
    // (a form worked on hidden: its grids wait for its show, so the page's own are left too)
    if (page < 2 || page > count() || !f || !forms::worked_hidden(*f))
        return set_active_page(page);
    turn_to_page(page);
    page_activated_alone(page);
    return true;
}

void nelvpageframe::page_activated_alone(int page)
{
    nelvform* f = form();
    if (!f || page < 1 || page > count())
        return;
    QWidget* content = QTabWidget::widget(page - 1);
    if (auto* bar = qobject_cast<nelvbtns*>(f->bar_widget()))
        bar->setallprop(content);
    f->refresh_controls(content);
}

QWidget* nelvpageframe::add_page(QWidget* page)
{
    if (!page)
        page = new QWidget;
    page->setObjectName(QStringLiteral("Page%1").arg(count() + 1));
    addTab(page, page->objectName());
    return page;
}

void nelvpageframe::keep_pages(int n)
{
    while (count() > std::max(n, 0)) {
        made_.erase(count());
        delete QTabWidget::widget(count() - 1);
    }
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
        keep_pages(pagenelv);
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
