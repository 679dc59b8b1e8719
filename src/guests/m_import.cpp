#include "guests/m_import.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "engines/guest_rules.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/xbase/convert.h"

namespace guests {

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

QString field_text(const import_row& r, const QString& f)
{
    for (const auto& [n, v] : r)
        if (n == f)
            return v.is_text() ? v.text() : v.is_null() ? QString() : xbase::to_text(v, framework::settings().values);
    return {};
}

// One input: its box, the field it shows, whether it is a picker of the list of its name.
struct input {
    const char* box;
    const char* field;
    bool picker;
};
const input inputs[] = {{"guest", "guest", false},        {"name1", "name1", false},        {"name2", "lastname", false},  {"firstname", "firstname", false},
                        {"name3", "name3", false},        {"street", "street", false},   {"zip", "zip", false},
                        {"city", "city", false},          {"state", "state", true},      {"nation1", "nation1", true},
                        {"country", "country", false},    {"nation2", "nation2", true},  {"zip_city_c", "zip_city_c", true},
                        {"zip_city", "zip_city", false},  {"language", "language", true}, {"salut2", "salutation", false},
                        {"salut1", "salut1", false},      {"match1", "match1", false},   {"match2", "match2", false},
                        {"guestcode", "guestcode", true}, {"phone", "phone", false},     {"phone2", "phone2", false},
                        {"fax", "fax", false},            {"email", "email", false},     {"user01", "user01", true},
                        {"user02", "user02", true},       {"birth", "birth", false},     {"crmid", "crmid", false}};
// Fields a candidate without a value of its own shows from the source guest.
const QStringList completed{s("street"), s("zip"), s("city"), s("country"), s("phone"), s("phone2"), s("fax"), s("email")};

}  // namespace

QString import_line(const import_row& g, bool candidate)
{
    const auto t = [&](const char* f) { return field_text(g, s(f)).trimmed(); };
    QString line = (t("firstname") + u' ' + t("lastname")).trimmed();
    const QString zip_city = t("zip") + u' ' + t("city");
    if (candidate)
        line += s(", ") + t("name3") + s(", ") + t("street") + s(", ") + zip_city + s(", ") + t("note") + s(", ") + t("state") + s(", ") +
                t("country");
    else
        line += s(", ") + t("street") + s(", ") + zip_city + s(", ") + t("state") + s(", ") + t("country");
    return line;
}

m_import::m_import(nelvform& opener, guest_import& engine, const import_row& source, const std::vector<import_row>& candidates)
    : nelvform(QStringLiteral("m_import"), opener), engine_(engine), source_(source), candidates_(candidates)
{
    modal = true;
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    using namespace forms;
    std::vector<std::vector<page_item>> rows;
    std::vector<page_item> row;
    for (const input& in : inputs) {
        const QString name = s("i_") + s(in.box);
        page_item control = in.picker ? make<nelvcombobox>(name).then<nelvcombobox>([](nelvcombobox* b) {
            b->alias = s("-");  // writes into no table
            b->setEditable(true);
        })
                                      : make<nelvtextbox>(name);
        row.push_back(label(s(in.box)));
        row.push_back(std::move(control));
        if (row.size() == 4) {
            rows.push_back(std::move(row));
            row.clear();
        }
    }
    if (!row.empty())
        rows.push_back(std::move(row));
    const auto button = [](const char* name, nelvcmdbutton*& out) { return make<nelvcmdbutton>(s(name)).into(out); };
    form_builder().place(
        *this,
        stack({forms::grid({{label(s("currentry")), widget([this](QWidget* host) -> QWidget* {
                                 i_currentry = new QLineEdit(host);
                                 i_currentry->setObjectName(s("i_currentry"));
                                 i_currentry->setReadOnly(true);
                                 return i_currentry;
                             })}}).column_stretch({0, 1}),
               label(s("matches")),
               widget([this](QWidget* host) -> QWidget* {
                   i_matches = new QListWidget(host);
                   i_matches->setObjectName(s("i_matches"));
                   return i_matches;
               }),
               widget([this](QWidget* host) -> QWidget* {
                   auto* w = new QWidget(host);
                   addr_option1 = new QRadioButton(w);
                   addr_option1->setObjectName(s("addr_option1"));
                   addr_option2 = new QRadioButton(w);
                   addr_option2->setObjectName(s("addr_option2"));
                   auto* l = new QHBoxLayout(w);
                   l->setContentsMargins(0, 0, 0, 0);
                   l->addWidget(addr_option1);
                   l->addWidget(addr_option2);
                   l->addStretch();
                   return w;
               }),
               forms::grid(std::move(rows)).column_stretch({0, 1, 0, 1}),
               buttons({button("cmduse", cmduse), button("cmdnew", cmdnew), button("cmdskip", cmdskip), stretch(),
                        button("cmdcancel", cmdcancel)})}));
    auto* options = new QButtonGroup(this);
    options->addButton(addr_option1, 1);
    options->addButton(addr_option2, 2);
    addr_option1->setChecked(true);
    addr_option2->setEnabled(false);
    connect(options, &QButtonGroup::idClicked, this, [this](int id) {
        init_addr(id);
        cmdnew->setEnabled(id == 1);
    });
    connect(i_matches, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            choose(i_matches->item(row)->data(Qt::UserRole).toInt());
    });
    connect(i_matches, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        addr_option2->setChecked(true);
        init_addr(2);
        cmdnew->setEnabled(false);
    });
    connect(cmduse, &QPushButton::clicked, this, [this] { use_click(); });
    connect(cmdnew, &QPushButton::clicked, this, [this] { new_click(); });
    connect(cmdskip, &QPushButton::clicked, this, [this] { skip_click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cancel_click(); });
    for (const char* f : {"nation2", "nation1", "country", "zip", "city", "state", "zip_city_c"})
        if (auto* b = dynamic_cast<QComboBox*>(box(s(f))))
            connect(b->lineEdit(), &QLineEdit::editingFinished, this, [this, f] {
                if (QLatin1String(f) == QLatin1String("nation2") || QLatin1String(f) == QLatin1String("nation1"))
                    nation_changed();
                one_line();
            });
        else if (auto* t = dynamic_cast<QLineEdit*>(box(s(f))))
            connect(t, &QLineEdit::editingFinished, this, [this, f] {
                if (QLatin1String(f) == QLatin1String("country"))
                    nation_changed();
                one_line();
            });
    set_designed_size(760, 620);
}

void m_import::init()
{
    nelvform::init();
    for (const input& in : inputs)
        if (in.picker)
            if (auto* b = dynamic_cast<nelvcombobox*>(box(s(in.box))))
                b->fill();
    if (auto* g = dynamic_cast<QLineEdit*>(box(s("guest"))))
        g->setReadOnly(true);
    i_currentry->setText(import_line(source_, false));
    init_addr(1);
    // at most the first 999 candidates are listed
    for (int i = 0; i < int(candidates_.size()) && i < 999; ++i) {
        auto* item = new QListWidgetItem(import_line(candidates_[size_t(i)], true), i_matches);
        item->setData(Qt::UserRole, i);
    }
    cmduse->setEnabled(false);
    one_line();
    if (QWidget* first = box(s("name1")))
        first->setFocus();
}

QWidget* m_import::box(const QString& field) const { return findChild<QWidget*>(s("i_") + field); }

QString m_import::box_text(const QString& field) const
{
    if (auto* b = dynamic_cast<QComboBox*>(box(field)))
        return b->currentText();
    if (auto* t = dynamic_cast<QLineEdit*>(box(field)))
        return t->text();
    return {};
}

void m_import::set_box(const QString& field, const QString& value)
{
    if (auto* b = dynamic_cast<QComboBox*>(box(field)))
        b->setEditText(value.trimmed());
    else if (auto* t = dynamic_cast<QLineEdit*>(box(field)))
        t->setText(value.trimmed());
}

void m_import::init_addr(int option)
{
    const bool from_candidate = option == 2 && current_ >= 0;
    const import_row& from = from_candidate ? candidates_[size_t(current_)] : source_;
    for (const input& in : inputs) {
        QString v = field_text(from, s(in.field));
        if (from_candidate && completed.contains(s(in.field)) && v.trimmed().isEmpty())
            v = field_text(source_, s(in.field));
        set_box(s(in.box), v);
    }
}

void m_import::choose(int candidate)
{
    if (candidate < 0 || candidate >= int(candidates_.size()))
        return;
    current_ = candidate;
    init_addr(addr_option2->isChecked() ? 2 : 1);
    cmduse->setEnabled(true);
    addr_option2->setEnabled(true);
}

// The nation code follows the nationality's code row (characters 1-3 of its control text);
// a foreign nation code with a description names the country.
void m_import::nation_changed()
{
    const QString nationality = box_text(s("nation2")).trimmed();
    if (QApplication::focusWidget() != box(s("nation1")) && !nationality.isEmpty()) {
        const QString code = nelv1.code(s("nation2"), xbase::value(nationality)) ? nelv1.control().left(3) : QString(3, u' ');
        set_box(s("nation1"), code);
    }
    const QString nation = xbase::padr(box_text(s("nation1")).trimmed(), 3);
    const QString d = nelv1.code_descript(s("nation1"), xbase::value(nation.trimmed()), framework::g().inst.g_language).trimmed();
    if (!d.isEmpty() && nation != xbase::padr(framework::g().inst.g_home, 3))
        set_box(s("country"), d.toUpper());
}

void m_import::one_line()
{
    const QString format = box_text(s("zip_city_c")).trimmed();
    if (format.isEmpty() || !nelv1.code(s("zip_city_c"), xbase::value(format)))
        return;
    auto* line = dynamic_cast<QLineEdit*>(box(s("zip_city")));
    const auto made = one_line_address(format, box_text(s("nation1")), framework::g().inst.g_home, box_text(s("zip")), box_text(s("city")),
                                       box_text(s("state")));
    if (made && line && line->text() != *made)
        line->setText(*made);
    if (line)
        line->setReadOnly(made.has_value());
}

import_row m_import::shown() const
{
    import_row out;
    for (const input& in : inputs) {
        const QString f = s(in.field);
        if (f == u"birth" || f == u"crmid" || f == u"guest")
            continue;  // shown, never stored
        out.emplace_back(f, xbase::value(box_text(s(in.box))));
        if (f == u"lastname")
            out.emplace_back(s("name2"), xbase::value(box_text(s(in.box))));
    }
    return out;
}

void m_import::use_click()
{
    if (current_ < 0)
        return;
    const QString key = engine_.use(candidates_[size_t(current_)], source_, shown());
    finish(key);  // empty when it could not be stored: the source guest stays unlinked
}

void m_import::new_click()
{
    const QString key = engine_.insert_edited(source_, shown());
    if (key.isEmpty() && !engine_.problem().isEmpty())
        framework::run_log::write(form_name(), engine_.problem());
    finish(key);
}

void m_import::skip_click() { finish(QString()); }
void m_import::cancel_click() { finish(std::nullopt); }

void m_import::finish(std::optional<QString> result)
{
    status = std::move(result);
    done_ = true;
    close();
}

void m_import::keyPressEvent(QKeyEvent* e)
{
    forms::dialog_keys keys;
    keys.escape = [this] { cancel_click(); };
    if (!forms::take_dialog_key(*this, e, keys))
        nelvform::keyPressEvent(e);
}

}  // namespace guests
