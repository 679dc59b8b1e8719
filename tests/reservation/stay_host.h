// A small reservation form to host the stay page: the reservation tables open by alias as
// the reservation form has them, a page frame whose page 2 is made by the stay page's
// maker, and the record button bar. Tests stand it on a stored reservation and open it
// for editing.
#pragma once

#include <QVBoxLayout>

#include "engines/common/reservation_context.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/quiet_refresh.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "reservation/form/s_reser_rtype1.h"
#include "reservation/form/stay_page.h"

namespace stay_test {

class host_form : public nelvform {
public:
    host_form() : nelvform(QStringLiteral("s_reser"))
    {
        open_table(QStringLiteral("s_reser"), {}, QStringLiteral("lkey"));
        engines::common::reservation_context(session(), &nelv1, QStringLiteral("s_reser"), framework::g()).open_tables();
        open_table(QStringLiteral("s_closed"), {}, QStringLiteral("lkey"));
        session().select(QStringLiteral("s_reser"));
        forms::set_refresh_asks_nobody(*this);  // as the reservation form
        auto* layout = new QVBoxLayout(this);
        frame = new nelvpageframe(this);
        frame->add_page();
        frame->add_page();
        frame->set_page_maker(2, [this](QWidget* page) { forms::make_page<reservation::stay_page>(*this, page); });
        layout->addWidget(frame);
        bar = new nelvbtns(*this);
        layout->addWidget(bar);
    }

    // Stands on reservation `tag` and its path `position`, and shows page 2.
    bool stand_on(const QString& tag, int position = 1)
    {
        db::cursor& h = *cursor(QStringLiteral("s_reser"));
        db::cursor& p = *cursor(QStringLiteral("s_reser_p"));
        const std::vector<xbase::value> head{xbase::value(QStringLiteral("001")), xbase::value(QStringLiteral("001")),
                                             xbase::value(fixtures::house_fixture::ident(tag))};
        std::vector<xbase::value> path = head;
        path.push_back(xbase::value(xbase::decimal(position)));
        // As the bar's moves: the record sought by its key's fields inside the navigation's
        // read transaction, which refreshes the page shown; from another page the page's
        // activation does.
        bool found = false;
        bar->navrefresh_after([&] { found = h.seek_fields(head, db::seek_mode::exact) && p.seek_fields(path); });
        if (!found)
            return false;
        if (frame->currentIndex() != 1)
            frame->set_active_page(2);
        return true;
    }
    bool edit(const QString& tag, int position = 1)
    {
        if (!stand_on(tag, position))
            return false;
        bar->cmdedit_click(true);
        refresh_form();
        return bar->editmode();
    }

    reservation::stay_page& page() const { return *forms::find_page<reservation::stay_page>(*this); }
    template <class T = forms::form_control>
    T& control(const QString& name) const
    {
        forms::form_control* c = forms::find_control(&page(), name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return dynamic_cast<T&>(*c);
    }
    db::cursor& head() const { return *cursor(QStringLiteral("s_reser")); }
    db::cursor& path() const { return *cursor(QStringLiteral("s_reser_p")); }
    xbase::decimal path_number(const QString& field) const { return path().number(field); }

    nelvpageframe* frame = nullptr;
    nelvbtns* bar = nullptr;
};

// The installation of a house fixture for the forms of this test (a new installation: its
// seed texts and codes are there).
struct installed {
    explicit installed(fixtures::house_fixture& h)
    {
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), fixtures::house_fixture::schema()));
    }
    ~installed() { nelvform::set_installation({}); }
};

}  // namespace stay_test
