#include "money/s_countca.h"

#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "platform/db/session.h"

namespace money {

namespace {

const QString alias = QStringLiteral("s_countca");

}  // namespace

bool s_countca::may_set_flags()
{
    // levels are two-character codes, compared as text
    return framework::g().user.g_seclevel.left(2) >= QLatin1String("30");
}

s_countca::s_countca(QWidget* parent)
    : nelvform(QStringLiteral("s_countca"), parent), build(*this, *(pages = new nelvpageframe(this)), alias, QStringLiteral("lkey"))
{
    lorgfirm = false;  // the installation's rows: no house in the caption, no switch of house
    open_table(QStringLiteral("s_countca"), alias, QStringLiteral("lkey"));
    open_table(QStringLiteral("s_countca"), QStringLiteral("s_countca1"), QStringLiteral("lkey"));
    KeyCheck = QStringLiteral("s_countca1");
    session().select(alias);

    using namespace forms;
    build.page(QStringLiteral("Page1"), stack({widget([this](QWidget* list) -> QWidget* {
                   return grid = new nelvgrid(QStringLiteral("NelvGrid1"), alias, list);
               })}));
    build.set_grid(grid);
    build.add_column(QStringLiteral("article"), QStringLiteral("lkey"));
    build.add_column(QStringLiteral("pos"));
    build.add_column(QStringLiteral("dfrom"));
    build.add_column(QStringLiteral("dto"));
    build.add_column(QStringLiteral("artd1"));
    build.add_stamp_columns();

    const auto flag = [](const char* field) { return picker(QString::fromLatin1(field)).gate([] { return may_set_flags(); }); };
    build.page(QStringLiteral("Page2"),
               columns(column({forms::text(QStringLiteral("article")).width(110), picker(QStringLiteral("pos")),
                               forms::text(QStringLiteral("dfrom")).width(150), forms::text(QStringLiteral("dto")).width(150),
                               forms::text(QStringLiteral("artd1")), forms::text(QStringLiteral("jquantity")).width(110),
                               forms::text(QStringLiteral("pricea")).width(130), picker(QStringLiteral("currency")),
                               forms::text(QStringLiteral("amount")).width(130)}),
                       column({flag("inp_qu"), flag("inp_de"), flag("inp_pr"), flag("inp_cu"), flag("inp_am"), stamps()})));
    bar = new nelvbtns(*this);
    bar->alias = alias;
    build.place(*this, stack({fill(pages), widget(bar)}));
    set_designed_size(720, 420);
}

}  // namespace money
