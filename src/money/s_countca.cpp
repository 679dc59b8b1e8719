/*
 * Builds the editor over the s_countca table: a list page from the columns added first, then a
 * page for one row, with the table's name serving as the cursor alias too. The input flags share
 * one gate, which asks may_set_flags about the signed-on user.
 */
#include "money/s_countca.h"

#include "framework/forms/nelvingrid.h"
#include "framework/globals.h"
#include "platform/db/session.h"

namespace money {

namespace {

const QString alias = QStringLiteral("s_countca");

}  // namespace

// Looks at the first two characters, so "30" and "45" pass while "29" and an empty level do not.
bool s_countca::may_set_flags()
{
    // levels are two-character codes, compared as text
    return framework::g().user.g_seclevel.left(2) >= QLatin1String("30");
}

s_countca::s_countca(QWidget* parent)
    : forms::config_editor(QStringLiteral("s_countca"), {.table = alias, .alias = alias, .keycheck = QStringLiteral("s_countca1")},
                           parent)
{
    // The installation's rows: no house in the caption, no switch of house.
    using namespace forms;
    build.add_columns({{"article", "lkey"}, {"pos"}, {"dfrom"}, {"dto"}, {"artd1"}});
    build.add_stamp_columns();

    // The five flags are built alike, so a change to their gate reaches them together.
    const auto flag = [](const char* field) { return picker(QString::fromLatin1(field)).gate([] { return may_set_flags(); }); };
    build.page(QStringLiteral("Page2"),
               columns(column({forms::text(QStringLiteral("article")).width(110), picker(QStringLiteral("pos")),
                               forms::text(QStringLiteral("dfrom")).width(150), forms::text(QStringLiteral("dto")).width(150),
                               forms::text(QStringLiteral("artd1")), forms::text(QStringLiteral("jquantity")).width(110),
                               forms::text(QStringLiteral("pricea")).width(130), picker(QStringLiteral("currency")),
                               forms::text(QStringLiteral("amount")).width(130)}),
                       column({flag("inp_qu"), flag("inp_de"), flag("inp_pr"), flag("inp_cu"), flag("inp_am"), stamps()})));
    set_designed_size(720, 420);
}

}  // namespace money
