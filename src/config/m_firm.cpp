#include "config/m_firm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>

#include "framework/forms/combo_list_target.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/form_builder.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace config {

namespace {

const QString list_alias = QStringLiteral("w_firmlist");

db::table_def list_layout()
{
    return db::table_def::parse(QStringLiteral("table w_firmlist\n"
                                               "field ordr C 40\nfield cmdsel C 3\nfield firm C 3\nfield descript C 40\n"
                                               "field address C 40\nfield city C 40\n"
                                               // type-ahead compares in upper case
                                               "tag firm = UPPER(firm)\ntag descript = UPPER(descript)\ntag city = UPPER(city)\n"
                                               "tag address = UPPER(address)\ntag orderfirm = UPPER(ordr)+UPPER(firm)\n"),
                                "temp");
}

const char* const sort_tags[] = {"firm", "descript", "city", "address", "orderfirm"};

// Collects the codes of a list in code order.
class code_collector : public nelv::list_target {
public:
    QStringList codes;
    void clear() override { codes.clear(); }
    int count() const override { return int(codes.size()); }
    void add_item(int item, int column, const QString& text) override
    {
        if (column == 1 && item > codes.size())
            codes << text;
    }
};

QString code_of(const QComboBox* b)
{
    const QVariant d = b->currentData();
    return framework::house_key(d.isValid() ? d.toString() : b->currentText(), QString()).org();
}

}  // namespace

m_firm::m_firm(const QString& org, const QString& firm, QWidget* parent) : nelvform(QStringLiteral("m_firm"), parent)
{
    lorgfirm = false;
    modal = true;
    const framework::house_key house(org, firm);
    l_org = house.org();
    l_firm = house.firm();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    db::cursor& w = session().create_work(list_alias, list_layout());
    w.set_order(QStringLiteral("firm"));
    session().select(w);

    using namespace forms;
    form_builder(*this, nullptr, list_alias)
        .place(*this, stack({row(QStringLiteral("org"), {widget([this](QWidget* host) -> QWidget* {
                                                              i_org = new QComboBox(host);
                                                              i_org->setObjectName(QStringLiteral("i_org"));
                                                              return i_org;
                                                          }),
                                                          make<nelvdescript>(QStringLiteral("d_org")).stretch(1).into(d_org)}),
                             widget([this](QWidget* host) -> QWidget* {
                                 return firmGrid = new nelvgrid(QStringLiteral("firmGrid"), list_alias, host);
                             }).stretch(1),
                             buttons({make<nelvcmdbutton>(QStringLiteral("cmdOk")).into(cmdOk),
                                      make<nelvcmdbutton>(QStringLiteral("cmdCancel")).into(cmdCancel)})}));
    firmGrid->add(QStringLiteral("Column1"), list_alias + QStringLiteral(".cmdsel"), 24);
    const char* fields[] = {"firm", "descript", "city", "address", "ordr"};
    const int widths[] = {50, 220, 140, 180, 120};
    for (int i = 0; i < 5; ++i) {
        nelvingrid& c = firmGrid->add(QStringLiteral("Column%1").arg(i + 2), list_alias + u'.' + QLatin1String(fields[i]), widths[i]);
        c.lInGridActive = true;
        c.cOrderTag = QLatin1String(sort_tags[i]);
        c.upper = true;
    }
    cmdOk->setDefault(true);

    connect(i_org, &QComboBox::activated, this, [this] { org_changed(code_of(i_org)); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(firmGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) { sort_by(logical + 1); });
    // The select column acts as the row's select button.
    connect(firmGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 0) {
            row_moved();
            if (cmdOk->isEnabled())
                ok();
        }
    });
    connect(firmGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (cmdOk->isEnabled())
            ok();
    });
    w.listen([this](const db::cursor_event& e) {
        if (e.kind == db::event_kind::moved && !filling_)
            row_moved();
    });
    set_designed_size(660, 380);
}

void m_firm::init()
{
    nelvform::init();
    i_org->clear();
    combo_list_target t(*i_org, false);
    nelv1.combobox(QStringLiteral("org"), t);
    int at = -1;
    for (int i = 0; i < i_org->count(); ++i)
        if (framework::house_key(i_org->itemData(i).toString(), QString()).org() == l_org)
            at = i;
    if (at < 0 && !l_org.trimmed().isEmpty()) {
        i_org->addItem(l_org.trimmed(), l_org);
        at = i_org->count() - 1;
    }
    i_org->setCurrentIndex(at);
    d_org->set_value(xbase::value(nelv1.code_descript(QStringLiteral("org"), xbase::value(l_org)).trimmed()));
    fill();
}

QString m_firm::order_field() const
{
    code_collector codes;
    const_cast<m_firm*>(this)->nelv1.combobox(QStringLiteral("dordsearch"), codes);
    if (codes.codes.isEmpty())
        return {};
    const QString name = codes.codes.first().trimmed().toLower();
    const db::cursor* f = const_cast<m_firm*>(this)->cursor(QStringLiteral("s_firm"));
    const int i = f ? f->def().field_index(name) : -1;
    // only a text field of the house can order the list
    return i >= 0 && f->def().field(i).type == xbase::kind::text ? name : QString();
}

void m_firm::fill()
{
    filling_ = true;
    db::cursor& w = *cursor(list_alias);
    db::cursor& f = *cursor(QStringLiteral("s_firm"));
    w.go_top();
    while (!w.eof()) {
        w.mark_deleted();
        w.skip(1);
    }
    w.save();
    const QString ordr = order_field();
    const auto text = [&f](const char* n) { return f.text(QString::fromLatin1(n)); };
    f.scan_key({l_org}, [&](db::cursor&) {
        if (!framework::house_access::allowed_for_user(framework::house_key(l_org, text("firm")).key()))
            return true;
        w.append();
        w.replace(QStringLiteral("ordr"), xbase::value(ordr.isEmpty() ? QString() : f.get(ordr).text().left(40)));
        w.replace(QStringLiteral("firm"), xbase::value(text("firm")));
        w.replace(QStringLiteral("descript"), xbase::value(text("descript")));
        w.replace(QStringLiteral("address"), xbase::value(text("addr3")));
        w.replace(QStringLiteral("city"), xbase::value(text("addr4")));
        return true;
    });
    w.save();
    w.set_order(QStringLiteral("firm"));
    if (!w.seek(l_firm.toUpper(), db::seek_mode::exact)) {
        w.go_top();
        l_firm = w.eof() ? QStringLiteral("   ") : w.text(QStringLiteral("firm"));
    }
    filling_ = false;
    cmdOk->setEnabled(!l_firm.trimmed().isEmpty() && !w.eof());
    firmGrid->refresh_grid();
}

void m_firm::org_changed(const QString& org)
{
    const QString o = session().padded(QStringLiteral("s_firm"), QStringLiteral("org"), org);
    if (o == l_org)
        return;
    cmdOk->setEnabled(false);
    l_org = o;
    for (int i = 0; i < i_org->count(); ++i)
        if (session().padded(QStringLiteral("s_firm"), QStringLiteral("org"), i_org->itemData(i).toString()) == o)
            i_org->setCurrentIndex(i);
    d_org->set_value(xbase::value(nelv1.code_descript(QStringLiteral("org"), xbase::value(o)).trimmed()));
    fill();
}

void m_firm::sort_by(int column)
{
    if (column < 2 || column > 6)
        return;
    db::cursor& w = *cursor(list_alias);
    filling_ = true;
    w.set_order(QLatin1String(sort_tags[column - 2]));
    w.go_top();
    filling_ = false;
    row_moved();
    QHeaderView* h = firmGrid->horizontalHeader();
    for (int i = 0; i < h->count(); ++i) {
        QFont font = h->font();
        font.setBold(i == column - 1);
        firmGrid->model()->setHeaderData(i, Qt::Horizontal, font, Qt::FontRole);
    }
    firmGrid->refresh_grid();
}

void m_firm::row_moved()
{
    db::cursor& w = *cursor(list_alias);
    if (w.eof() || w.bof())
        return;
    l_firm = w.text(QStringLiteral("firm"));
    cmdOk->setEnabled(!l_firm.trimmed().isEmpty());
}

QStringList m_firm::listed() const
{
    QStringList out;
    db::cursor& w = *const_cast<m_firm*>(this)->cursor(list_alias);
    const long long here = w.eof() ? 0 : w.recno();
    const_cast<m_firm*>(this)->filling_ = true;
    for (bool on = w.go_top(); on && !w.eof(); on = w.skip(1))
        out << w.text(QStringLiteral("firm"));
    if (here)
        w.go_record(here);
    const_cast<m_firm*>(this)->filling_ = false;
    return out;
}

void m_firm::ok()
{
    if (!cmdOk->isEnabled())
        return;
    answered_ = true;
    close();
}

void m_firm::cancel()
{
    l_org = QStringLiteral("# #");
    l_firm = QStringLiteral(" # ");
    answered_ = true;
    close();
}

void m_firm::closeEvent(QCloseEvent* e)
{
    // Only OK, a row's select button or Cancel close the picker.
    if (!answered_) {
        e->ignore();
        return;
    }
    nelvform::closeEvent(e);
}

QString m_firm::choose(const QString& org, const QString& firm)
{
    if (framework::g().run.g_autostart)
        return QStringLiteral("# # # ");
    m_firm picker(org, firm);
    picker.start();
    picker.show_form();
    QEventLoop loop;
    while (!picker.answered() && picker.isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return picker.answered() ? picker.result() : QStringLiteral("# # # ");
}

}  // namespace config
