#include "plan/m_bfc.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "plan/room_filter.h"

namespace plan {

m_bfc::m_bfc(nelvform& host, const engines::room_filter& current, desk_api::room_filter_dialog::apply_fn apply)
    : nelvform(QStringLiteral("m_bfc"), &host), current_(current), apply_(std::move(apply))
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    lorgfirm = false;
    auto* lay = new QGridLayout(this);
    static const char* prompts[] = {"building", "floor", "corridor", "rtype"};
    static const char* prefix[] = {"chkb", "chkf", "chkc", "chkr"};
    static const int most[] = {8, 12, 16, 8};
    nelv& n = host.nelv1;
    QString nf_caption = QStringLiteral("*** cmdnf"), nf_tip;
    if (n.readlabel(QStringLiteral("FC"), QStringLiteral("cmdnf")))
        nf_caption = n.label();
    // The values of the house's rooms, whatever their validity.
    for (int g = 0; g < 3; ++g) {
        host.session().read_rows(QStringLiteral("SELECT DISTINCT %1 FROM s_room WHERE org = ? AND firm = ? ORDER BY %1")
                                     .arg(QString::fromLatin1(prompts[g])),
                                 {host.corg, host.cfirm}, [&](const std::vector<xbase::value>& r) {
                                     values_[size_t(g)].push_back(r[0].is_text() ? r[0].text() : QString());
                                     return true;
                                 });
    }
    const int types = framework::room_type_count(framework::g().inst.g_rtex);
    for (int t = 1; t <= types; ++t)
        values_[3].push_back(QString::number(t, 16).toUpper());
    for (int g = 0; g < 4; ++g) {
        const QString prompt = QString::fromLatin1(prompts[g]);
        lay->addWidget(new QLabel(n.readlabel(QStringLiteral("LA"), prompt) ? n.label() : QStringLiteral("*** ") + prompt, this), 0, g);
        auto* nf = new nelvcheckbox(QString::fromLatin1(prefix[g]) + QStringLiteral("nf"), this);
        nf->setText(nf_caption);
        nf->setChecked(true);
        lay->addWidget(nf, 1, g);
        boxes_[size_t(g)].push_back(nf);
        connect(nf, &QCheckBox::clicked, this, [this, g] {
            for (size_t i = 1; i < boxes_[size_t(g)].size(); ++i)
                boxes_[size_t(g)][i]->setChecked(false);
        });
        const int count = g == 3 ? int(values_[3].size()) : std::min<int>(most[g], int(values_[size_t(g)].size()));
        values_[size_t(g)].resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            auto* b = new nelvcheckbox(QString::fromLatin1(prefix[g]) + QString::number(i + 2), this);
            const QString v = values_[size_t(g)][size_t(i)];
            // The stored code as caption; room types by their description.
            b->setText(g == 3 ? n.code_descript(QStringLiteral("rtype"), v) : v);
            if (g == 3 && !n.code(QStringLiteral("rtype"), v))
                b->hide();
            lay->addWidget(b, i + 2, g);
            boxes_[size_t(g)].push_back(b);
            connect(b, &QCheckBox::clicked, this, [this, g] { boxes_[size_t(g)][0]->setChecked(false); });
        }
    }
    auto* set = new nelvcmdbutton(QStringLiteral("cmdset"), this);
    auto* exit = new nelvcmdbutton(QStringLiteral("cmdexit"), this);
    set->init_texts(n);
    exit->init_texts(n);
    set->setDefault(true);
    lay->addWidget(set, 20, 0);
    lay->addWidget(exit, 20, 3);
    connect(set, &QPushButton::clicked, this, [this] {
        setfilter();
        close();
    });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    parse_filter();
}

void m_bfc::parse_filter()
{
    // the boxes show the user's own filter; a filter of the room-type bar is none of theirs
    const room_filter& f = current_;
    if (f.k != room_filter::kind::user)
        return;
    for (int g = 0; g < 4; ++g) {
        if (f.values[size_t(g)].empty())
            continue;
        boxes_[size_t(g)][0]->setChecked(false);
        for (const QString& v : f.values[size_t(g)])
            for (size_t i = 0; i < values_[size_t(g)].size(); ++i)
                if (xbase::rtrim(values_[size_t(g)][i]) == xbase::rtrim(v))
                    boxes_[size_t(g)][i + 1]->setChecked(true);
    }
}

void m_bfc::setfilter()
{
    std::array<std::vector<QString>, 4> checked;
    for (int g = 0; g < 4; ++g)
        for (size_t i = 1; i < boxes_[size_t(g)].size(); ++i)
            if (boxes_[size_t(g)][i]->isChecked())
                checked[size_t(g)].push_back(values_[size_t(g)][i - 1]);
    if (apply_)
        apply_(room_filter::of(room_filter::kind::user, std::move(checked)));
}

void m_bfc::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        setfilter();
        close();
        return;
    }
    nelvform::keyPressEvent(e);
}

void m_bfc::changeEvent(QEvent* e)
{
    nelvform::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
}

}  // namespace plan
