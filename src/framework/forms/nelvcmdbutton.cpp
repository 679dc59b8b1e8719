#include "framework/forms/nelvcmdbutton.h"

#include <QFile>
#include <QIcon>

#include "framework/forms/label_row.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"

nelvcmdbutton::nelvcmdbutton(const QString& name, QWidget* parent, const QString& second_name)
    : QPushButton(parent), name2(second_name)
{
    setObjectName(name);
    setAutoDefault(false);
}

xbase::value nelvcmdbutton::value() const { return xbase::value(text()); }

void nelvcmdbutton::read_faces(nelv& n)
{
    const auto column = [&](const char* f) { return forms::label_column(n, f); };
    if (n.readlabel(QStringLiteral("BC"), objectName())) {
        caption1 = xbase::rtrim(column("label"));
        tooltiptext1 = xbase::rtrim(column("header"));
        statusbartext1 = column("errorm");
        if (xbase::alltrim(column("applyprops")) == QLatin1String("Y")) {
            disabled = n.label_rule_applies(QStringLiteral("disabled"));
            invisible = n.label_rule_applies(QStringLiteral("invisible"));
            setVisible(!invisible);
        }
    } else {
        caption1 = QStringLiteral("* ") + objectName();
        tooltiptext1.clear();
        statusbartext1.clear();
    }
    if (xbase::alltrim(name2).isEmpty())
        return;
    if (n.readlabel(QStringLiteral("BC"), name2)) {
        caption2 = xbase::rtrim(column("label"));
        tooltiptext2 = xbase::rtrim(column("header"));
        statusbartext2 = column("errorm");
    } else {
        caption2 = QStringLiteral("* ") + xbase::alltrim(name2);
        tooltiptext2.clear();
        statusbartext2.clear();
    }
}

void nelvcmdbutton::init_texts()
{
    if (nelvform* f = form())
        init_texts(f->nelv1);
}

void nelvcmdbutton::init_texts(nelv& n)
{
    read_faces(n);
    show_face(1);
}

int nelvcmdbutton::face() const
{
    if (!xbase::alltrim(name2).isEmpty() && xbase::alltrim(text()) == xbase::alltrim(caption2))
        return 2;
    return 1;
}

QString nelvcmdbutton::tooltip_of(int which) const
{
    const QString text = which == 2 ? tooltiptext2 : tooltiptext1;
    QStringList keys;
    for (const QKeySequence& k : which == 2 ? keys2 : keys1)
        keys << k.toString(QKeySequence::NativeText);
    if (keys.isEmpty())
        return text;
    const QString shown = keys.join(QLatin1String(", "));
    return text.isEmpty() ? shown : text + QLatin1String(" (") + shown + u')';
}

void nelvcmdbutton::show_face(int which)
{
    const bool second = which == 2;
    setText(second ? caption2 : caption1);
    setToolTip(tooltip_of(second ? 2 : 1));
    setStatusTip(second ? statusbartext2 : statusbartext1);
}

void nelvcmdbutton::on_refresh()
{
    nelvform* f = form();
    if (!forms::house_refresh(f))
        return;
    const int showing = face();
    read_faces(f->nelv1);
    show_face(showing);
}

void nelvcmdbutton::set_picture(const QString& file, const QString& disabled_file)
{
    const auto found = [](const QString& f) {
        const QString path = f.isEmpty() ? QString() : os::install_path::resolve(framework::g().run.g_appdirectory, f);
        return !path.isEmpty() && QFile::exists(path) ? path : QString();
    };
    const QString normal = found(file), disabled = found(disabled_file);
    QIcon icon;
    if (!normal.isEmpty())
        icon.addFile(normal, {}, QIcon::Normal);
    if (!disabled.isEmpty())
        icon.addFile(disabled, {}, QIcon::Disabled);
    setIcon(icon);
}
