#include "correspondence/s_spool.h"

#include "correspondence/letter_copy.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>

#include "engines/correspondence/f_spool.h"
#include "engines/correspondence/letter_output.h"
#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/output_menu.h"
#include "framework/forms/report_output.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace correspondence {

namespace {

using xbase::s;
const QString list_alias = QStringLiteral("w_list");
const QString rows_alias = QStringLiteral("w_spool");

// The list as the grid shows it; nr is the entry's place in entries().
const char* const list_layout =
    "table w_list\n"
    "field nr N 6 0\nfield prn C 1\nfield del C 1\nfield quantity N 6 0\nfield letterd C 40\nfield language C 2\n"
    "field firmd C 40\nfield guestdata C 80\nfield user C 10\nfield wdate T\n";

}  // namespace

s_spool::s_spool(QWidget* parent) : nelvform(s("s_spool"), parent)
{
    open_table(s("s_spool"));
    session().at(s("s_spool")).set_buffering(db::buffering::table);
    open_table(s("s_firm"), {}, s("lkey"));
    open_table(s("s_reser"), {}, s("lkey"));
    open_table(s("s_guest"), {}, s("lkey"));
    open_table(s("s_auto"), {}, s("ident1"));
    session().create_work(list_alias, db::table_def::parse(QString::fromLatin1(list_layout), s("hqvar")));
    session().create_work(rows_alias, s("s_spool"));

    using namespace forms;
    form_builder(*this, nullptr, QString())
        .place(*this,
               stack({row(s("spool_d"), {make<nelvcombobox>(s("i_spool_d")).into(i_spool_d).min_width(60).then<nelvcombobox>([](nelvcombobox* b) {
                                             b->alias = s("-");
                                         }),
                                         widget([this](QWidget* p) -> QWidget* {
                                             d_spool_d = new QLineEdit(p);
                                             d_spool_d->setObjectName(s("d_spool_d"));
                                             d_spool_d->setReadOnly(true);
                                             d_spool_d->setFocusPolicy(Qt::NoFocus);
                                             return d_spool_d;
                                         }).stretch(1),
                                         widget([this](QWidget* p) -> QWidget* {
                                             i_check = new QCheckBox(p);
                                             i_check->setObjectName(s("i_check"));
                                             return i_check;
                                         })}),
                      row(s("user"), {widget([this](QWidget* p) -> QWidget* {
                                          i_user = new QLineEdit(p);
                                          i_user->setObjectName(s("i_user"));
                                          i_user->setMaxLength(10);
                                          return i_user;
                                      }).width(110)}),
                      widget([this](QWidget* p) -> QWidget* {
                          s_spool1 = new nelvgridbase(s("s_spool1"), list_alias, p, s("s_spool"));
                          s_spool1->add_columns({{"prn", 40, "spool_prn"},
                                                 {"del", 40, "spool_del"},
                                                 {"quantity", 60},
                                                 {"letterd", 160, "letter"},
                                                 {"language", 50},
                                                 {"firmd", 140, "firm"},
                                                 {"guestdata", 260},
                                                 {"user", 80},
                                                 {"wdate", 130}});
                          s_spool1->read_only_rows();
                          return s_spool1;
                      }).stretch(1),
                      buttons({button("cmdPreview", cmdPreview), button("cmdPrint", cmdPrint), stretch(), button("cmdClose", cmdClose)})}));
    connect(cmdPreview, &QPushButton::clicked, this, [this] { preview(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { print_click(); });
    cmdPrint->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cmdPrint, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int answer = output_menu::popup004_export(nelv1, cmdPrint->mapToGlobal(at));
        if (answer == 1 || answer == 2 || answer == 5 || answer == 6)
            output(answer == 2 || answer == 6 ? s("Y") : s("N"), answer >= 5 ? s("Y") : s("N"), false);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(i_spool_d, &QComboBox::currentIndexChanged, this, [this] {
        d_spool_d->setText(xbase::rtrim(nelv1.code_descript(s("spool_d"), i_spool_d->currentText())));
        refresh_list();
    });
    connect(i_user, &QLineEdit::editingFinished, this, [this] { refresh_list(); });
    connect(i_check, &QCheckBox::toggled, this, [this](bool on) {
        for (size_t i = 0; i < recarray.size(); ++i) {
            recarray[i] = on;
            delarray[i] = false;
        }
        show_list();
    });
    connect(s_spool1, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) {
        if (at.column() == 0)
            tick_print(at.row());
        else if (at.column() == 1)
            tick_delete(at.row());
    });
    on_start([this] {
        for (nelvcmdbutton* b : {cmdPreview, cmdPrint, cmdClose})
            b->init_texts(nelv1);
        i_check->setText(nelv1.readlabel(s("LA"), s("check")) ? nelv1.label() : QString());
        i_user->setEnabled(!framework::g().user.g_r05);
        s_spool1->start();
        const QSignalBlocker quiet(i_spool_d);
        i_spool_d->fill();
        const int grouped_at = i_spool_d->findText(s("01"));
        i_spool_d->setCurrentIndex(grouped_at >= 0 ? grouped_at : 0);
        d_spool_d->setText(xbase::rtrim(nelv1.code_descript(s("spool_d"), i_spool_d->currentText())));
        refresh_list(false);
    });
    set_designed_size(900, 420);
    set_dialog_keys({.default_button = cmdPrint});
}

bool s_spool::grouped() const { return i_spool_d->currentText().trimmed() == u"01"; }

void s_spool::refresh_list(bool apply)
{
    if (apply)
        apply_deletes();
    const auto& g = framework::g();
    engines::correspondence::letter_queue::filter f;
    f.grouped = grouped();
    f.user = i_user->text();
    f.all_houses = !g.user.g_r_firm;
    f.house = g.user.g_userorg.trimmed().isEmpty() ? framework::house_key::program() : framework::house_key::user();
    entries_ = engines::correspondence::letter_queue(session()).list(f);
    recarray.assign(entries_.size(), i_check->isChecked());
    delarray.assign(entries_.size(), false);
    show_list();
}

void s_spool::show_list()
{
    db::session& ss = session();
    db::cursor& house = ss.at(s("s_firm"));
    db::cursor& reser = ss.at(s("s_reser"));
    db::cursor& guest = ss.at(s("s_guest"));
    std::vector<std::vector<xbase::value>> rows;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const auto& e = entries_[i];
        const bool found_house = house.seek_fields({e.org, e.firm}, db::seek_mode::exact);
        QString guestdata;
        if (!grouped()) {
            const QString match = reser.seek_fields({e.org, e.firm, e.ident}, db::seek_mode::exact) ? xbase::rtrim(reser.text(s("match1"))) : QString();
            const framework::house_key file = found_house ? framework::house_key::of_row(house, "orgc", "firmc") : framework::house_key(e.org, e.firm);
            const bool known = guest.seek_fields({file.org(), file.firm(), e.guest}, db::seek_mode::exact);
            guestdata = match + u'/' + e.reg.trimmed() + s(", ") + (known ? xbase::rtrim(guest.text(s("city"))) : QString()) + s(", ") +
                        (known ? xbase::rtrim(guest.text(s("name2"))) : QString());
        }
        rows.push_back({xbase::value(xbase::decimal(qint64(i))), xbase::value(recarray[i] ? s("X") : s(" ")),
                        xbase::value(delarray[i] ? s("X") : s(" ")),
                        xbase::value(grouped() ? xbase::decimal(e.sum_count) : xbase::decimal()),
                        xbase::value(xbase::rtrim(nelv1.code_descript(s("letter"), e.letter)).left(40)), xbase::value(e.language),
                        xbase::value(found_house ? house.text(s("descript")).left(40) : QString()), xbase::value(guestdata.left(80)),
                        xbase::value(e.user), xbase::value(e.wdate)});
    }
    ss.at(list_alias).refill(std::move(rows));
    ss.at(list_alias).go_top();
    if (s_spool1)
        s_spool1->refresh_grid();
}

void s_spool::tick_print(int row)
{
    if (row < 0 || size_t(row) >= recarray.size())
        return;
    recarray[size_t(row)] = !recarray[size_t(row)];
    show_list();
}

void s_spool::tick_delete(int row)
{
    if (row < 0 || size_t(row) >= delarray.size())
        return;
    delarray[size_t(row)] = !delarray[size_t(row)];
    if (delarray[size_t(row)])
        recarray[size_t(row)] = false;
    show_list();
}

void s_spool::apply_deletes()
{
    std::vector<const engines::correspondence::letter_queue::entry*> gone;
    for (size_t i = 0; i < entries_.size() && i < delarray.size(); ++i)
        if (delarray[i])
            gone.push_back(&entries_[i]);
    if (!gone.empty())
        engines::correspondence::letter_queue(session()).remove(gone, framework::g().user.g_user, !framework::g().user.g_r05);
    delarray.assign(entries_.size(), false);
}

bool s_spool::render(const engines::correspondence::letter_queue::entry& e, const QString& mode, const QString& w_printer, const QString& w_export)
{
    const QString layout = report::layout_finder(framework::program_folder()).find(s("letters"), xbase::rtrim(e.letter), e.language);
    if (layout.isEmpty())
        return false;
    db::session& ss = session();
    engines::correspondence::letter_queue(ss).copy_rows(e, ss.at(rows_alias));
    forms::report_output out;
    out.form = this;
    out.request.session = &ss;
    out.request.folder = framework::program_folder();
    out.request.clock = [] { return os::clock::now(); };
    out.request.cursor = rows_alias;
    out.request.set(s("p_org"), e.org).set(s("p_firm"), e.firm).set(s("p_letter"), e.letter).set(s("p_language"), e.language);
    out.request.set(s("p_ident"), e.ident).set(s("w_printer"), w_printer);
    if (!w_export.isEmpty())
        out.request.set(s("w_export"), w_export);
    out.layouts = {layout};
    out.caption = windowTitle();
    const int digit = QRandomGenerator::global()->bounded(1, 10);
    if (grouped()) {
        out.callid = s("s_spool");
        QString name = windowTitle().toLower();
        for (QChar& c : name)
            if (QStringView(u"?/\\:<>\"*| ").contains(c))
                c = u'_';
        const QDateTime now = os::clock::now();
        out.file_name = name + u'-' + now.date().toString(s("yyyyMMdd")) + u'-' + QString::number((now.time().msecsSinceStartOfDay() + 500) / 1000) + u'-' +
                        QString::number(digit) + s(".pdf");
    } else {
        out.callid = s("m_letter");
        out.file_name = engines::correspondence::letter_file_name(e.reg, e.letter, os::clock::now(), digit);
    }
    ss.select(rows_alias);
    const letter_relations related(ss, rows_alias);
    const bool ran = out.run(mode);
    ss.at(rows_alias).refill({});
    return ran;
}

void s_spool::preview()
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (recarray[i])
            render(entries_[i], s("V"), s("V"), QString());
    removal_question();
}

void s_spool::print_click()
{
    if (grouped()) {
        engines::correspondence::f_spool rules(session(), nelv1, form_house(), framework::g());
        for (size_t i = 0; i < entries_.size(); ++i)
            if (recarray[i] && rules.rule_of(entries_[i].letter).filed) {
                forms::messages::tell(nelv1, s("msgbox60"), forms::notice_icon::information, this);
                return;
            }
    }
    const QString mode = output_menu::click_mode();
    output(mode == u"Y" || mode == u"A" ? s("Y") : s("N"), mode == u"E" || mode == u"A" ? s("Y") : s("N"), true);
}

void s_spool::output(const QString& printer, const QString& exported, bool filed)
{
    const QString mode = exported == u"Y" ? (printer == u"N" ? s("E") : s("A")) : (printer == u"N" ? s("N") : s("Y"));
    engines::correspondence::f_spool rules(session(), nelv1, form_house(), framework::g());
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!recarray[i])
            continue;
        const auto& e = entries_[i];
        render(e, mode, printer, exported);
        if (filed && !grouped() && rules.rule_of(e.letter).filed) {
            // the filed copy of a detail row is the letter dialog's, on the queued rows
            db::session& ss = session();
            db::cursor& reser = ss.at(s("s_reser"));
            if (!reser.seek_fields({e.org, e.firm, e.ident}, db::seek_mode::exact))
                continue;
            engines::correspondence::letter_queue(ss).copy_rows(e, ss.at(rows_alias));
            const QString layout = report::layout_finder(framework::program_folder()).find(s("letters"), xbase::rtrim(e.letter), e.language);
            const letter_copy c{e.org, e.firm, e.letter, e.language, e.ident, reser.text(s("reg")), reser.text(s("guest_r")),
                                xbase::rtrim(nelv1.code_descript(s("letter"), e.letter, framework::g().inst.g_language))};
            framework::outcome failed;
            file_letter_copy(ss, c, pdf_writer(ss, c, layout, rows_alias), &failed);
            forms::messages::tell(nelv1, failed, this, form_name());
            ss.at(rows_alias).refill({});
        }
    }
    framework::g().user.g_mail = false;
    removal_question();
}

void s_spool::removal_question()
{
    bool any = false;
    for (size_t i = 0; i < entries_.size(); ++i)
        any = any || recarray[i] || delarray[i];
    if (!any)
        return;
    activated_ = false;
    if (!forms::messages::ask(nelv1, s("msgbox03"), this))
        return;
    std::vector<const engines::correspondence::letter_queue::entry*> gone;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (recarray[i] || delarray[i])
            gone.push_back(&entries_[i]);
    engines::correspondence::letter_queue(session()).remove(gone, framework::g().user.g_user, !framework::g().user.g_r05);
    delarray.assign(entries_.size(), false);
    refresh_list(false);
}

bool s_spool::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        if (activated_)
            refresh_list();
        activated_ = true;
    }
    return nelvform::event(e);
}

void s_spool::closeEvent(QCloseEvent* e)
{
    apply_deletes();
    nelvform::closeEvent(e);
}

void s_spool::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space && s_spool1->hasFocus()) {
        const QModelIndex at = s_spool1->currentIndex();
        if (at.column() == 1)
            tick_delete(at.row());
        else
            tick_print(at.row());
        return;
    }
    nelvform::keyPressEvent(e);
}

}  // namespace correspondence
